//
// TkService.cpp
//

#include "ZT_TovakWeb/Entities/TkService.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkService::_colNames{
	&Names::ID_TK_SERVICE,
	&Names::NAME,
	&Names::TAG,
	&Names::DESCRIPTION,
	&Names::TYPE,
	&Names::CONFIG_FILE,
	&Names::LOG_CMD,
	&Names::INSTALL_CMD,
	&Names::SERVICE_NAME,
	&Names::CRON_SCHEDULE,
	&Names::CRON_CMD,
	&Names::RC_CMD,
	&Names::RC_ORDER,
	&Names::START_CMD,
	&Names::STOP_CMD,
	&Names::RESTART_CMD,
	&Names::STATUS_CMD,
	&Names::ENABLE_CMD,
	&Names::DISABLE_CMD};
const int TkService::_COL_ID_TK_SERVICE = 0;
const int TkService::_COL_NAME = 1;
const int TkService::_COL_TAG = 2;
const int TkService::_COL_DESCRIPTION = 3;
const int TkService::_COL_TYPE = 4;
const int TkService::_COL_CONFIG_FILE = 5;
const int TkService::_COL_LOG_CMD = 6;
const int TkService::_COL_INSTALL_CMD = 7;
const int TkService::_COL_SERVICE_NAME = 8;
const int TkService::_COL_CRON_SCHEDULE = 9;
const int TkService::_COL_CRON_CMD = 10;
const int TkService::_COL_RC_CMD = 11;
const int TkService::_COL_RC_ORDER = 12;
const int TkService::_COL_START_CMD = 13;
const int TkService::_COL_STOP_CMD = 14;
const int TkService::_COL_RESTART_CMD = 15;
const int TkService::_COL_STATUS_CMD = 16;
const int TkService::_COL_ENABLE_CMD = 17;
const int TkService::_COL_DISABLE_CMD = 18;

TkService::TkService(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkService::~TkService() = default;

const std::string& TkService::getTableName() const
{
	return Names::TK_SERVICE;
}

const std::vector<const std::string*>& TkService::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
