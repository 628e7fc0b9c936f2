//
// RpReportLookup.cpp
//

#include "Entities/RpReportLookup.h"

#include "Entities/Names.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/RpTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps a row of rp_report_lookup, which links one report row to one report column, onto numbered
// columns and client properties. Names and _COL_ numbers pair up by position: the key is 0, the
// two links are 1 and 2, and the text columns follow from 3 to 5. The constructor takes the row's
// width from this list, and descriptor() refers to the columns through the constants.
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
	RowClass(isNew)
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

int RpReportLookup::getIdRpReportLookup() const
{
	// Goes through intColumn, so a key that is still NULL throws and does not come back as 0.
	return intColumn(_COL_ID_RP_REPORT_LOOKUP);
}

int RpReportLookup::getIdRpReportRow() const
{
	// Column 1 holds the key of an rp_report_row entry; a NULL link throws here just as a NULL key
	// does.
	return intColumn(_COL_ID_RP_REPORT_ROW);
}

const RowDescriptor& RpReportLookup::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Written out in full because the layout differs from twinTable's: column 2 is a second link
	// here, where the twins hold the key identifier. Both links are required, start at 1 and name
	// the table they refer to, so a link of 0 lies below the declared minimum. The last three
	// properties take the nullable text hook, so a blank last value is stored as NULL.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_RP_REPORT_LOOKUP},
		.displayNameColumn = _COL_ID_RP_REPORT_LOOKUP, .type = C::OBJECT_4242_REPORT_LOOKUP, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_RP_REPORT_LOOKUP,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_REPORT_ROW_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_RP_REPORT_ROW,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.minimum = 1, .required = true, .references = "rp_report_row"},
			{.name = C::PROPERTY_REPORT_COLUMN_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_RP_REPORT_COLUMN,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.minimum = 1, .required = true, .references = "rp_report_column"},
			{.name = C::PROPERTY_KEY_IDENTIFIER, .baseType = M::BASE_STRING, .column = _COL_KEY_IDENTIFIER,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
			{.name = C::PROPERTY_LAST_TS, .baseType = M::BASE_STRING, .column = _COL_LAST_TS,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
			{.name = C::PROPERTY_LAST_VALUE, .baseType = M::BASE_STRING, .column = _COL_LAST_VALUE,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
		}, .policy = &RpTables::POLICY, .source = "src/Entities/RpReportLookup"};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
