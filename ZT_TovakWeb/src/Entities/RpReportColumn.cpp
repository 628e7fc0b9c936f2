//
// RpReportColumn.cpp
//

#include "Entities/RpReportColumn.h"

#include "Entities/Names.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/RpTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Binds a row of rp_report_column to its six columns, the key first and the owning report second.
// Names and _COL_ numbers pair up by position, and the same order is written as literals in
// RpTables::twinTable, which supplies the property table. Moving a column here therefore also
// means changing that table, and RpReportRow with it.
const std::vector<const std::string*> RpReportColumn::_colNames{
	&Names::ID_RP_REPORT_COLUMN,
	&Names::ID_RP_REPORT,
	&Names::KEY_IDENTIFIER,
	&Names::NAME,
	&Names::TAG,
	&Names::SORT_ORDER};
const int RpReportColumn::_COL_ID_RP_REPORT_COLUMN = 0;
const int RpReportColumn::_COL_ID_RP_REPORT = 1;
const int RpReportColumn::_COL_KEY_IDENTIFIER = 2;
const int RpReportColumn::_COL_NAME = 3;
const int RpReportColumn::_COL_TAG = 4;
const int RpReportColumn::_COL_SORT_ORDER = 5;

RpReportColumn::RpReportColumn(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

RpReportColumn::~RpReportColumn() = default;

const std::string& RpReportColumn::getTableName() const
{
	return Names::RP_REPORT_COLUMN;
}

const std::vector<const std::string*>& RpReportColumn::getColNames() const
{
	return _colNames;
}

int RpReportColumn::getIdRpReportColumn() const
{
	return intColumn(_COL_ID_RP_REPORT_COLUMN);
}

void RpReportColumn::setSortOrder(Poco::UInt32 value)
{
	setVar(_COL_SORT_ORDER, Poco::Dynamic::Var(value), true);
}

const RowDescriptor& RpReportColumn::descriptor()
{
	// The static keeps this class's own copy of the shared layout, with its own node type and
	// source.
	static const RowDescriptor table = RpTables::twinTable(ConstMarkupHelper::OBJECT_4242_REPORT_COLUMN,
		"src/Entities/RpReportColumn");
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
