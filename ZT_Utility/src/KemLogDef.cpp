//
// KemLogDef.cpp
//

#include "ZT_Utility/KemLogDef.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace Utility {

// Reads one log definition by its id from the shared session: 1 means found, 0 no such row, -1 no
// session or an exception.
KemLogDef::KemLogDef()
{
}

KemLogDef::~KemLogDef()
{
}

int KemLogDef::get(int id, Data& data)
{
	try
	{
		if (!ZT::Utility::Data::pDB)
			return -1;
		unsigned int priority = 0;
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << "SELECT id_lg_log_system,priority,shortcut,text FROM lg_log_def WHERE id_lg_log_def=?",
			into(data.logSystemId), into(priority), into(data.shortcut), into(data.text), use(id), now;
		// Without a matching row priority keeps its 0, so a stored 0 also counts as not found.
		if (priority == 0)
			return 0;
		data.priority = priority;
		data.id = id;
		return 1;
	}
	catch (...)
	{
		return -1;
	}
}

} } // namespace ZT::Utility
