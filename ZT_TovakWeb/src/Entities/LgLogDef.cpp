//
// LgLogDef.cpp
//

#include "ZT_TovakWeb/Entities/LgLogDef.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> LgLogDef::_colNames{
	&Names::ID_LG_LOG_DEF,
	&Names::ID_LG_LOG_SYSTEM,
	&Names::PRIORITY,
	&Names::TEXT,
	&Names::SHORTCUT,
	&Names::DESCRIPTION};
const int LgLogDef::_COL_ID_LG_LOG_DEF = 0;
const int LgLogDef::_COL_ID_LG_LOG_SYSTEM = 1;
const int LgLogDef::_COL_PRIORITY = 2;
const int LgLogDef::_COL_TEXT = 3;
const int LgLogDef::_COL_SHORTCUT = 4;
const int LgLogDef::_COL_DESCRIPTION = 5;

LgLogDef::LgLogDef(bool isNew):
	Lg(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogDef::~LgLogDef() = default;

const std::string& LgLogDef::getTableName() const
{
	return Names::LG_LOG_DEF;
}

const std::vector<const std::string*>& LgLogDef::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
