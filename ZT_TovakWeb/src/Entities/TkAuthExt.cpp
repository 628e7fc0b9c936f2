//
// TkAuthExt.cpp
//

#include "ZT_TovakWeb/Entities/TkAuthExt.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkAuthExt::_colNames{
	&Names::ID_TK_AUTH_EXT,
	&Names::PRI_URI,
	&Names::PRI_CERT,
	&Names::PRI_PUB_KEY,
	&Names::SEC_URI,
	&Names::SEC_CERT,
	&Names::SEC_PUB_KEY};
const int TkAuthExt::_COL_ID_TK_AUTH_EXT = 0;
const int TkAuthExt::_COL_PRI_URI = 1;
const int TkAuthExt::_COL_PRI_CERT = 2;
const int TkAuthExt::_COL_PRI_PUB_KEY = 3;
const int TkAuthExt::_COL_SEC_URI = 4;
const int TkAuthExt::_COL_SEC_CERT = 5;
const int TkAuthExt::_COL_SEC_PUB_KEY = 6;

TkAuthExt::TkAuthExt(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthExt::~TkAuthExt() = default;

const std::string& TkAuthExt::getTableName() const
{
	return Names::TK_AUTH_EXT;
}

const std::vector<const std::string*>& TkAuthExt::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
