//
// DvXProperty.cpp
//

#include "Entities/DvXProperty.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvXProperty;

// Shows extended-property definitions over REST and takes no changes to them. descriptor()
// supplies the table for the markup, while the mapper and the two body parsers ignore their
// arguments and report failure. The two halves agree: no property in the table has a read mode,
// and no parser ever touches a row.
const RowDescriptor& DvXProperty::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Each entry pairs READ_NOT with uses 0, so a new column needs both to stay read-only. The
	// node is named from the key column and takes its display name from the name column: a
	// definition with key 7 is named "7". Identifiers, sort, structure and the internal-use flag
	// are shown as integers, names and texts as text. The default value is shown as its stored
	// text, whatever data type the definition names.
	static const RowDescriptor table{.headType = M::BASE_COMPOSITION, .nameColumns = {_COL_ID_DV_X_PROPERTY},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_X_PROPERTY, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_X_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_PARENT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PARENT_PROPERTY,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_TABLE_IDENTIFIER, .baseType = M::BASE_STRING, .column = _COL_ID_TABLE,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_SORT, .baseType = M::BASE_UNSIGNED, .column = _COL_SORT, .shown = P::SHOWN_INT,
				.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_DATATYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DATATYPE,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_DATATYPE_NAME, .baseType = M::BASE_STRING, .column = _COL_DATATYPE_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_APP_TAG_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_APP_TAG,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_STRUCTURE, .baseType = M::BASE_UNSIGNED, .column = _COL_STRUCTURE,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_TOOLTIP, .baseType = M::BASE_STRING, .column = _COL_TOOLTIP, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_DEFAULT_VALUE, .baseType = M::BASE_STRING, .column = _COL_DEFAULT_VALUE,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_ENG_UNIT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_ENG_UNIT,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_ENG_UNIT_NAME, .baseType = M::BASE_STRING, .column = _COL_ENG_UNIT_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_INTERNAL_USE_ONLY, .baseType = M::BASE_UNSIGNED, .column = _COL_INTERNAL_USE_ONLY,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
		}, .policy = &RowWrapper::APPS_AND_BACNET};
	return table;
}

// The false is the isNew flag: the object stands for a row that is already stored.
DvXProperty::DvXProperty():
	WrittenRow(false)
{
}

DvXProperty::~DvXProperty() = default;

// The answer is the same for a property that the table lists and for an unknown one, so false does
// not tell a caller which of the two it was.
bool DvXProperty::propertyMapper(Row&, const std::string&, const std::string&)
{
	return false;
}

// The body is not even parsed, so malformed and well-formed JSON get the same false.
bool DvXProperty::parseJSON(const std::string&, Row&)
{
	return false;
}

bool DvXProperty::parseXML(const std::string&, Row&)
{
	return false;
}

} } } // namespace ZT::TovakWeb::Entity
