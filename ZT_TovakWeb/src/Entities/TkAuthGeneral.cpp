//
// TkAuthGeneral.cpp
//

#include "ZT_TovakWeb/Entities/TkAuthGeneral.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkAuthGeneral::_colNames{
	&Names::ID_TK_AUTH_GENERAL,
	&Names::DEV_UUID};
const int TkAuthGeneral::_COL_ID_TK_AUTH_GENERAL = 0;
const int TkAuthGeneral::_COL_DEV_UUID = 1;

TkAuthGeneral::TkAuthGeneral(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthGeneral::~TkAuthGeneral() = default;

const std::string& TkAuthGeneral::getTableName() const
{
	return Names::TK_AUTH_GENERAL;
}

const std::vector<const std::string*>& TkAuthGeneral::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
