//
// TkAuthGroupUuid.cpp
//

#include "ZT_TovakWeb/Entities/TkAuthGroupUuid.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkAuthGroupUuid::_colNames{
	&Names::ID_TK_AUTH_GROUP_UUID,
	&Names::GROUP_UUID};
const int TkAuthGroupUuid::_COL_ID_TK_AUTH_GROUP_UUID = 0;
const int TkAuthGroupUuid::_COL_GROUP_UUID = 1;

TkAuthGroupUuid::TkAuthGroupUuid(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthGroupUuid::~TkAuthGroupUuid() = default;

const std::string& TkAuthGroupUuid::getTableName() const
{
	return Names::TK_AUTH_GROUP_UUID;
}

const std::vector<const std::string*>& TkAuthGroupUuid::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
