//
// RpReport.cpp
//

#include "ZT_TovakWeb/Entities/RpReport.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> RpReport::_colNames{
	&Names::ID_RP_REPORT,
	&Names::KEY_IDENTIFIER,
	&Names::TYPE,
	&Names::NAME,
	&Names::TAG,
	&Names::STYLE,
	&Names::INCLUDE_UNITS};
const int RpReport::_COL_ID_RP_REPORT = 0;
const int RpReport::_COL_KEY_IDENTIFIER = 1;
const int RpReport::_COL_TYPE = 2;
const int RpReport::_COL_NAME = 3;
const int RpReport::_COL_TAG = 4;
const int RpReport::_COL_STYLE = 5;
const int RpReport::_COL_INCLUDE_UNITS = 6;

RpReport::RpReport(bool isNew):
	Rp(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

RpReport::~RpReport() = default;

const std::string& RpReport::getTableName() const
{
	return Names::RP_REPORT;
}

const std::vector<const std::string*>& RpReport::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
