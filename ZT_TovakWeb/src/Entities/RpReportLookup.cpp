//
// RpReportLookup.cpp
//

#include "ZT_TovakWeb/Entities/RpReportLookup.h"

#include "ZT_TovakWeb/Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

const std::vector<const std::string*> RpReportLookup::_colNames{
	&Names::ID_RP_REPORT_LOOKUP,
	&Names::ID_RP_REPORT_ROW,
	&Names::ID_RP_REPORT_COLUMN,
	&Names::KEY_IDENTIFIER,
	&Names::LAST_TS,
	&Names::LAST_VALUE};
const int RpReportLookup::_COL_ID_RP_REPORT_LOOKUP = 0;
const int RpReportLookup::_COL_ID_RP_REPORT_ROW = 1;
const int RpReportLookup::_COL_ID_RP_REPORT_COLUMN = 2;
const int RpReportLookup::_COL_KEY_IDENTIFIER = 3;
const int RpReportLookup::_COL_LAST_TS = 4;
const int RpReportLookup::_COL_LAST_VALUE = 5;

RpReportLookup::RpReportLookup(bool isNew):
	Rp(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

RpReportLookup::~RpReportLookup() = default;

const std::string& RpReportLookup::getTableName() const
{
	return Names::RP_REPORT_LOOKUP;
}

const std::vector<const std::string*>& RpReportLookup::getColNames() const
{
	return _colNames;
}

} } } // namespace ZT::TovakWeb::Entity
