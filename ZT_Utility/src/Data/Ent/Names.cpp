//
// Names.cpp
//

#include "ZT_Utility/Data/Ent/Names.h"

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

const std::string Names::DB_REVISION("db_revision");
const std::string Names::ID_DB_REVISION("id_db_revision");
const std::string Names::TS_REVISION("ts_revision");

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT
