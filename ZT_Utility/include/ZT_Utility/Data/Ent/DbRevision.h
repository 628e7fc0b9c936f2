//
// DbRevision.h
//
// The row of db_revision.
//

#ifndef ZT_Utility_Data_Ent_DbRevision_INCLUDED
#define ZT_Utility_Data_Ent_DbRevision_INCLUDED

#include "ZT_Utility/Data/Ent/Db.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

class DbRevision: public Db
	/// A row of db_revision: row 1 holds the date of the newest revision block applied.
{
public:
	static const std::vector<const std::string*> _colNames;
		/// id_db_revision, ts_revision.
	static const unsigned int _COL_TS_REVISION;

	explicit DbRevision(bool isNew = false);
	~DbRevision() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Utility::Data::Ent::DbRevision)

#endif // ZT_Utility_Data_Ent_DbRevision_INCLUDED
