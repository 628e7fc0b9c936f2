//
// RpReportRow.cpp
//

#include "Entities/RpReportRow.h"

#include "Entities/Names.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/RpTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Binds a row of rp_report_row to its six columns, in the same order as RpReportColumn. Names and
// _COL_ numbers pair up by position, and the property table comes from RpTables::twinTable, which
// repeats the numbers as literals. A column added to this class alone would leave it out of step
// with that shared table.
const std::vector<const std::string*> RpReportRow::_colNames{
	&Names::ID_RP_REPORT_ROW,
	&Names::ID_RP_REPORT,
	&Names::KEY_IDENTIFIER,
	&Names::NAME,
	&Names::TAG,
	&Names::SORT_ORDER};
const int RpReportRow::_COL_ID_RP_REPORT_ROW = 0;
const int RpReportRow::_COL_ID_RP_REPORT = 1;
const int RpReportRow::_COL_KEY_IDENTIFIER = 2;
const int RpReportRow::_COL_NAME = 3;
const int RpReportRow::_COL_TAG = 4;
const int RpReportRow::_COL_SORT_ORDER = 5;

RpReportRow::RpReportRow(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

RpReportRow::~RpReportRow() = default;

const std::string& RpReportRow::getTableName() const
{
	return Names::RP_REPORT_ROW;
}

const std::vector<const std::string*>& RpReportRow::getColNames() const
{
	return _colNames;
}

int RpReportRow::getIdRpReportRow() const
{
	return intColumn(_COL_ID_RP_REPORT_ROW);
}

void RpReportRow::setSortOrder(Poco::UInt32 value)
{
	setVar(_COL_SORT_ORDER, Poco::Dynamic::Var(value), true);
}

const RowDescriptor& RpReportRow::descriptor()
{
	// Made at the first call and kept, so the reference returned stays valid for later callers.
	static const RowDescriptor table = RpTables::twinTable(ConstMarkupHelper::OBJECT_4242_REPORT_ROW,
		"src/Entities/RpReportRow");
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
