//
// TkServiceLoRaWANSettable.cpp
//

#include "Entities/TkServiceLoRaWANSettable.h"

#include "Entities/TkServiceLoRaWANRules.h"
#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Binds a settable row to its column names, their positions and the property table that exposes
// them over BACnet/WS. The constructor sizes the row from _colNames, getIdSettable() reads by a
// _COL_ index, and descriptor() ties the same indexes to property names, read modes and limits.
// Names and indexes must therefore stay in step: position 3 holds Names::PORT and _COL_PORT is 3.
// The list stores addresses of the Names strings, not copies, so those strings must outlive it.
const std::vector<const std::string*> TkServiceLoRaWANSettable::_colNames{
	&Names::ID_SETTABLE,
	&Names::ID_PROFILE,
	&Names::NAME,
	&Names::PORT,
	&Names::PREPEND,
	&Names::APPEND,
	&Names::DEFAULT_VALUE,
	&Names::VALUE_LENGTH};
// Each index is a position in _colNames. The compiler does not check the match, so a name inserted
// in the middle means renumbering every constant after it.
const int TkServiceLoRaWANSettable::_COL_ID_SETTABLE = 0;
const int TkServiceLoRaWANSettable::_COL_ID_PROFILE = 1;
const int TkServiceLoRaWANSettable::_COL_NAME = 2;
const int TkServiceLoRaWANSettable::_COL_PORT = 3;
const int TkServiceLoRaWANSettable::_COL_PREPEND = 4;
const int TkServiceLoRaWANSettable::_COL_APPEND = 5;
const int TkServiceLoRaWANSettable::_COL_DEFAULT_VALUE = 6;
const int TkServiceLoRaWANSettable::_COL_VALUE_LENGTH = 7;

TkServiceLoRaWANSettable::TkServiceLoRaWANSettable(bool isNew):
	RowClass(isNew)
{
	// Taking the count from the list, 8 here, lets a column added to _colNames widen the row
	// without a second number to keep in step.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkServiceLoRaWANSettable::~TkServiceLoRaWANSettable() = default;

const std::string& TkServiceLoRaWANSettable::getTableName() const
{
	return Names::SETTABLE;
}

const std::vector<const std::string*>& TkServiceLoRaWANSettable::getColNames() const
{
	return _colNames;
}

int TkServiceLoRaWANSettable::getIdSettable() const
{
	return requiredColumn<int>(*this, _COL_ID_SETTABLE);
}

const RowDescriptor& TkServiceLoRaWANSettable::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built on the first call and then shared, so the returned reference stays valid between
	// calls. Designated initializers must follow the declaration order of the struct members. The
	// key alone is limited to USE_BODIES. PREPEND, APPEND and DEFAULT_VALUE set emptyIsNull while
	// NAME does not, and only PORT and VALUE_LENGTH carry a minimum and a maximum.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_SETTABLE},
		.displayNameColumn = _COL_ID_SETTABLE, .type = C::OBJECT_4242_TOVAK_SYSTEM_SERVICE_LORAWAN_SETTABLE,
		.properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_SETTABLE, .shown = P::SHOWN_INT,
				.read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_ID_PROFILE, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PROFILE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::LINE_TEXT},
			{.name = C::PROPERTY_PORT, .baseType = M::BASE_UNSIGNED, .column = _COL_PORT, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL, .kind = P::KIND_INTEGER,
				.minimum = LoRaWANRules::FIRST_APPLICATION_PORT, .maximum = LoRaWANRules::LAST_APPLICATION_PORT},
			{.name = C::PROPERTY_PREPEND, .baseType = M::BASE_STRING, .column = _COL_PREPEND, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::OCTETS, .emptyIsNull = true},
			{.name = C::PROPERTY_APPEND, .baseType = M::BASE_STRING, .column = _COL_APPEND, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .hook = &LoRaWANRules::OCTETS, .emptyIsNull = true},
			{.name = C::PROPERTY_DEFAULT_VALUE, .baseType = M::BASE_STRING, .column = _COL_DEFAULT_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL, .emptyIsNull = true},
			{.name = C::PROPERTY_VALUE_LENGTH, .baseType = M::BASE_UNSIGNED, .column = _COL_VALUE_LENGTH, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL, .kind = P::KIND_INTEGER, .minimum = 0,
				.maximum = LoRaWANRules::LONGEST_PAYLOAD},
		}, .policy = &LoRaWANRules::FAMILY, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
