//
// EntityRead.h
//
// Reading one row through the entity engine.
//

#ifndef ZT_Utility_Data_EntityRead_INCLUDED
#define ZT_Utility_Data_EntityRead_INCLUDED

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

namespace ZT {
namespace Utility {
namespace Data {

template <class Row>
int readRow(Row& row, EntityServer& server)
	/// Reads the row that the server's extra condition selects into row, through the main session.
	/// A row read is clean afterwards (status 0); without a row the object is unchanged. A second
	/// matching row makes the read fail with Poco's extraction exception. Returns the rows read.
{
	poco_check_ptr(pDB);
	Poco::Data::Statement select(*pDB);
	select << server.getSelectString(row), Poco::Data::Keywords::into(row);
	const int count = server.sqlSelectAndExecute(select);
	if (count > 0)
		row.status = 0;
	return count;
}

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_EntityRead_INCLUDED
