//
// TkAuthInt.cpp
//

#include "ZT_TovakWeb/Entities/TkAuthInt.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkAuthInt::_colNames{
	&Names::ID_TK_AUTH_INT,
	&Names::ACTIVE,
	&Names::USER,
	&Names::PASS,
	&Names::ID,
	&Names::SECRET,
	&Names::DURATION};
const int TkAuthInt::_COL_ID_TK_AUTH_INT = 0;
const int TkAuthInt::_COL_ACTIVE = 1;
const int TkAuthInt::_COL_USER = 2;
const int TkAuthInt::_COL_PASS = 3;
const int TkAuthInt::_COL_ID = 4;
const int TkAuthInt::_COL_SECRET = 5;
const int TkAuthInt::_COL_DURATION = 6;

TkAuthInt::TkAuthInt(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthInt::~TkAuthInt() = default;

const std::string& TkAuthInt::getTableName() const
{
	return Names::TK_AUTH_INT;
}

const std::vector<const std::string*>& TkAuthInt::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
