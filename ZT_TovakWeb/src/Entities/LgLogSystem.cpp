//
// LgLogSystem.cpp
//

#include "ZT_TovakWeb/Entities/LgLogSystem.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> LgLogSystem::_colNames{
	&Names::ID_LG_LOG_SYSTEM,
	&Names::ID_PARENT_LOG_SYSTEM,
	&Names::MIN_PRIORITY,
	&Names::MAX_LOGS,
	&Names::ROTATION,
	&Names::NAME,
	&Names::DESCRIPTION};
const int LgLogSystem::_COL_ID_LG_LOG_SYSTEM = 0;
const int LgLogSystem::_COL_ID_PARENT_LOG_SYSTEM = 1;
const int LgLogSystem::_COL_MIN_PRIORITY = 2;
const int LgLogSystem::_COL_MAX_LOGS = 3;
const int LgLogSystem::_COL_ROTATION = 4;
const int LgLogSystem::_COL_NAME = 5;
const int LgLogSystem::_COL_DESCRIPTION = 6;

LgLogSystem::LgLogSystem(bool isNew):
	Lg(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogSystem::~LgLogSystem() = default;

const std::string& LgLogSystem::getTableName() const
{
	return Names::LG_LOG_SYSTEM;
}

const std::vector<const std::string*>& LgLogSystem::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
