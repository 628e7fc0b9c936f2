//
// RpReport.cpp
//

#include "Entities/RpReport.h"

#include "Entities/Names.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/RpTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps a row of rp_report onto numbered columns and onto the properties clients see. The entries
// here and the _COL_ numbers below pair up by position, so a column that is added or moved must
// change in both, and needs an entry in descriptor() to become a property. The constructor sizes
// the row from this list, the accessors reach single columns by number, and descriptor() offers
// the whole set as one table.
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
	RowClass(isNew)
{
	// The count follows _colNames, 7 here, so a new name widens the row with no second number to
	// keep in step.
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

int RpReport::getIdRpReport() const
{
	return intColumn(_COL_ID_RP_REPORT);
}

void RpReport::setIncludeUnits(Poco::UInt32 value)
{
	// The limit of 0 to 1 for this column is declared in descriptor() and is not tested here, so
	// calling code must keep to it.
	setVar(_COL_INCLUDE_UNITS, Poco::Dynamic::Var(value), true);
}

const RowDescriptor& RpReport::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built once, at the first call, and then shared by reference. Name is the one text property
	// without the NULLABLE_TEXT hook, so an empty name is not turned into NULL by it as an empty
	// tag or style is.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_RP_REPORT},
		.displayNameColumn = _COL_ID_RP_REPORT, .type = C::OBJECT_4242_REPORT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_RP_REPORT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_KEY_IDENTIFIER, .baseType = M::BASE_STRING, .column = _COL_KEY_IDENTIFIER,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
			{.name = C::PROPERTY_TYPE, .baseType = M::BASE_UNSIGNED, .column = _COL_TYPE,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TAG, .baseType = M::BASE_STRING, .column = _COL_TAG,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
			{.name = C::PROPERTY_STYLE, .baseType = M::BASE_STRING, .column = _COL_STYLE,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &RpTables::NULLABLE_TEXT},
			{.name = C::PROPERTY_INCLUDE_UNITS, .baseType = M::BASE_UNSIGNED, .column = _COL_INCLUDE_UNITS,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 1},
		}, .policy = &RpTables::POLICY, .source = "src/Entities/RpReport"};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
