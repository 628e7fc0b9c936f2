//
// TulDbAtomicWrite.cpp
//

#include "ZT_Utility/Data/TulDbAtomicWrite.h"

#include <Poco/Data/Statement.h>

namespace ZT {
namespace Utility {
namespace Data {

namespace {

// Nested savepoints may share the name: ROLLBACK TO and RELEASE act on the innermost one.
const char* const SAVEPOINT_NAME = "tovak_atomic_write";

} // namespace

TulDbAtomicWrite::TulDbAtomicWrite(TulDbSession& session):
	_exclusive(session),
	_session(session)
{
	_session.checkSpaceForWrites();
	run(std::string("SAVEPOINT ") + SAVEPOINT_NAME);
}

TulDbAtomicWrite::~TulDbAtomicWrite()
{
	if (_committed)
		return;
	try
	{
		run(std::string("ROLLBACK TO ") + SAVEPOINT_NAME);
		run(std::string("RELEASE ") + SAVEPOINT_NAME);
	}
	catch (...)
	{
		// The failure that brought us here is what the caller reports.
	}
}

void TulDbAtomicWrite::commit()
{
	run(std::string("RELEASE ") + SAVEPOINT_NAME);
	_committed = true;
}

void TulDbAtomicWrite::run(const std::string& sql)
{
	Poco::Data::Statement statement(_session);
	statement << sql, Poco::Data::Keywords::now;
}

} } } // namespace ZT::Utility::Data
