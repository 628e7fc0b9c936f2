//
// LgLog.cpp
//

#include "ZT_TovakWeb/Entities/LgLog.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> LgLog::_colNames{
	&Names::ID_LG_LOG,
	&Names::ID_DV_CONTROLLER,
	&Names::ID_LG_LOG_DEF,
	&Names::TS};
const int LgLog::_COL_ID_LG_LOG = 0;
const int LgLog::_COL_ID_DV_CONTROLLER = 1;
const int LgLog::_COL_ID_LG_LOG_DEF = 2;
const int LgLog::_COL_TS = 3;

LgLog::LgLog(bool isNew):
	Lg(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLog::~LgLog() = default;

const std::string& LgLog::getTableName() const
{
	return Names::LG_LOG;
}

const std::vector<const std::string*>& LgLog::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
