//
// TkModule.cpp
//

#include "ZT_TovakWeb/Entities/TkModule.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> TkModule::_colNames{
	&Names::ID_TK_MODULE,
	&Names::NAME,
	&Names::DESCRIPTION};
const int TkModule::_COL_ID_TK_MODULE = 0;
const int TkModule::_COL_NAME = 1;
const int TkModule::_COL_DESCRIPTION = 2;

TkModule::TkModule(bool isNew):
	Tk(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkModule::~TkModule() = default;

const std::string& TkModule::getTableName() const
{
	return Names::TK_MODULE;
}

const std::vector<const std::string*>& TkModule::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
