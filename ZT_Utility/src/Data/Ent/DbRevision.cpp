//
// DbRevision.cpp
//

#include "ZT_Utility/Data/Ent/DbRevision.h"

#include "ZT_Utility/Data/Ent/Names.h"

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

// Describes the revision table to the entity base. The order of this list is the column order, so
// _COL_TS_REVISION must stay the position of TS_REVISION in it.
const std::vector<const std::string*> DbRevision::_colNames{&Names::ID_DB_REVISION, &Names::TS_REVISION};
const unsigned int DbRevision::_COL_TS_REVISION = 1;

DbRevision::DbRevision(bool isNew):
	Db(isNew)
{
	// Makes room for index 1; setVar() would throw on it otherwise.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DbRevision::~DbRevision() = default;

const std::string& DbRevision::getTableName() const
{
	return Names::DB_REVISION;
}

const std::vector<const std::string*>& DbRevision::getColNames() const
{
	return _colNames;
}

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT
