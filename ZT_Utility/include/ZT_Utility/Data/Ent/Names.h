//
// Names.h
//
// Table and column names of the utility library's own tables.
//

#ifndef ZT_Utility_Data_Ent_Names_INCLUDED
#define ZT_Utility_Data_Ent_Names_INCLUDED

#include <string>

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

class Names
	/// Table and column names of the utility library's own tables.
{
public:
	static const std::string DB_REVISION;    /// "db_revision"
	static const std::string ID_DB_REVISION; /// "id_db_revision"
	static const std::string TS_REVISION;    /// "ts_revision"
};

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_Ent_Names_INCLUDED
