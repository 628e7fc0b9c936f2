//
// LgLogParam.cpp
//

#include "ZT_TovakWeb/Entities/LgLogParam.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> LgLogParam::_colNames{
	&Names::ID_LG_LOG,
	&Names::PARAM_NR,
	&Names::VALUE};
const int LgLogParam::_COL_ID_LG_LOG = 0;
const int LgLogParam::_COL_PARAM_NR = 1;
const int LgLogParam::_COL_VALUE = 2;

LgLogParam::LgLogParam(bool isNew):
	Lg(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogParam::~LgLogParam() = default;

const std::string& LgLogParam::getTableName() const
{
	return Names::LG_LOG_PARAM;
}

const std::vector<const std::string*>& LgLogParam::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
