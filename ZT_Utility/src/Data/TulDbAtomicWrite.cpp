//
// TulDbAtomicWrite.cpp
//

#include "ZT_Utility/Data/TulDbAtomicWrite.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <unordered_map>

namespace ZT {
namespace Utility {
namespace Data {

namespace {

// Nested savepoints may share the name: ROLLBACK TO and RELEASE act on the innermost one.
const char* const SAVEPOINT_NAME = "tovak_atomic_write";
const int TAG_ATOMIC_WRITE = 778;

} // namespace

namespace {

/// How many atomic writes of the calling thread are open, by session serial: only the outermost one commits.
int& openOnThisThread(const TulDbSession& session)
{
	thread_local std::unordered_map<Poco::UInt64, int> open;
	return open[session.serial()];
}

} // namespace

TulDbAtomicWrite::TulDbAtomicWrite(TulDbSession& session, Origin origin):
	_session(session)
{
	// Counted from before it waits for the session, which a commit holds: a client's write that comes in during
	// a commit is in the group of the next one.
	if (origin == Origin::client)
		_incoming.emplace(session);
	_exclusive.emplace(session);
	_session.checkSpaceForWrites();
	if (origin == Origin::client)
	{
		_stored = !_session.holdsWrites();
		// The outermost write is answered by the commit it waits for.
		_held.emplace(session, _stored && openOnThisThread(_session) == 0);
		// Released into a transaction rather than committed by its own RELEASE, the write is committed with the
		// others of its group, by one synchronisation to disk, and the session is not held across it.
		if (_stored)
			_openedTransaction = _session.joinTransaction();
	}
	else if (_session.holdsWrites())
	{
		// The hold keeps a transaction open, which the savepoint joins; the daemon's write needs a commit
		// of its own to leave it.
		_session.begin(nullptr, TAG_ATOMIC_WRITE);
		_paired = true;
	}
	try
	{
		run(std::string("SAVEPOINT ") + SAVEPOINT_NAME);
	}
	catch (...)
	{
		closePair();
		endOpenedTransaction();
		throw;
	}
	++openOnThisThread(_session);
}

TulDbAtomicWrite::~TulDbAtomicWrite()
{
	if (_committed)
		return;
	--openOnThisThread(_session);
	try
	{
		run(std::string("ROLLBACK TO ") + SAVEPOINT_NAME);
		run(std::string("RELEASE ") + SAVEPOINT_NAME);
	}
	catch (...)
	{
		// The failure that brought us here is what the caller reports.
	}
	closePair();
	endOpenedTransaction();
}

void TulDbAtomicWrite::endOpenedTransaction()
{
	if (_incoming)
		_incoming->arrived();
	if (!_openedTransaction)
		return;
	// Nothing but this write ran in the transaction it opened, and the write is undone: none is left open behind it.
	_openedTransaction = false;
	try
	{
		_session.endEmptyTransaction();
	}
	catch (const Poco::Exception&)
	{
		// The failure that brought us here is what the caller reports.
	}
}

void TulDbAtomicWrite::commit()
{
	run(std::string("RELEASE ") + SAVEPOINT_NAME);
	_committed = true;
	if (_incoming)
		_incoming->arrived();
	closePair();
	const bool outermost = --openOnThisThread(_session) == 0;
	if (!_stored || !outermost)
		return;
	// Released inside a transaction that others keep open, the write is not on disk yet, and is stored only if
	// that transaction is committed. The commit waits for the writers inside their pairs, whose statements need
	// the session meanwhile.
	const Poco::UInt64 transaction = _session.writesTransaction();
	_held->keep();
	_held.reset();
	_exclusive.reset();
	_session.commitWrites(transaction);
}

void TulDbAtomicWrite::closePair()
{
	if (!_paired)
		return;
	_paired = false;
	try
	{
		_session.commit(0, TAG_ATOMIC_WRITE, false);
	}
	catch (const Poco::Exception&)
	{
		// The write stays pending with the others; a storage fault says so once.
	}
}

void TulDbAtomicWrite::run(const std::string& sql)
{
	Poco::Data::Statement statement(_session);
	statement << sql, Poco::Data::Keywords::now;
}

} } } // namespace ZT::Utility::Data
