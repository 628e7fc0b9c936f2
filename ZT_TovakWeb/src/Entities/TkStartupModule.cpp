//
// TkStartupModule.cpp
//

#include "ZT_TovakWeb/Entities/TkStartupModule.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkStartupModule::_colNames{
	&Names::ID_TK_STARTUP_MODULE,
	&Names::ID_DV_CONTROLLER,
	&Names::ID_TK_MODULE};
const int TkStartupModule::_COL_ID_TK_STARTUP_MODULE = 0;
const int TkStartupModule::_COL_ID_DV_CONTROLLER = 1;
const int TkStartupModule::_COL_ID_TK_MODULE = 2;

TkStartupModule::TkStartupModule(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkStartupModule::~TkStartupModule() = default;

const std::string& TkStartupModule::getTableName() const
{
	return Names::TK_STARTUP_MODULE;
}

const std::vector<const std::string*>& TkStartupModule::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
