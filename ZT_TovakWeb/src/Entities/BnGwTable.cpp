//
// BnGwTable.cpp
//

#include "Entities/BnGwTable.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::BnGwTable;

// Describes a bn_gw_table row to the REST service through one constant property table, which the
// members inherited from RowClass walk to show and parse it. The row type comes from the
// Peripherals library, although the gateway it refers to is a BACnet entity. The constructor
// passes false so that the row is not marked new.
BnGwTable::BnGwTable():
	RowClass(false)
{
}

// Defined here and not in the header, so the destructor is compiled once, in this file.
BnGwTable::~BnGwTable() = default;

// The key stands ahead of the device instance number in both the property list and the JSON order,
// which matters because the instance number depends on the key having been met. The MAC address
// needs its own 64-bit forms for showing and reading: a value such as 4294967296 (2 to the power
// 32) does not fit a 32-bit int. The gateway is the one property that refers to another table,
// bn_gw.
const RowDescriptor& BnGwTable::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The bus driver adds rows and fills instance, MAC and alternative id itself; a row it left partly
	// empty is still shown. The instance number only goes into a new row; the protocol never refuses.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_BN_GW_TABLE},
		.displayNameColumn = _COL_MAC_ADDRESS, .type = C::OBJECT_4242_BACNET_GATEWAY_TABLE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_GW_TABLE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_GATEWAY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_GW,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_BACNET_CONFIGS_GATEWAYS, .references = "bn_gw"},
			{.name = C::PROPERTY_DEVICE_INSTANCE_NR, .baseType = M::BASE_INTEGER, .column = _COL_INSTANCE_NR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_BODIES | P::USE_NEW_ROW_ONLY},
			{.name = C::PROPERTY_MAC_ADDRESS, .baseType = M::BASE_UNSIGNED, .column = _COL_MAC_ADDRESS,
				.shown = P::SHOWN_UNSIGNED_64, .read = P::READ_UNSIGNED_64_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ALTERNATIVE_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_ALTERNATIVE_ID,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PROTOCOL, .baseType = M::BASE_INTEGER, .column = _COL_PROTOCOL,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_RETRIES, .baseType = M::BASE_UNSIGNED, .column = _COL_RETRIES, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ACTION, .baseType = M::BASE_UNSIGNED, .column = _COL_ACTION, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
		},
		.jsonOrder = {C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_DEVICE_INSTANCE_NR, C::PROPERTY_GATEWAY_IDENTIFIER,
			C::PROPERTY_MAC_ADDRESS, C::PROPERTY_ALTERNATIVE_ID, C::PROPERTY_PROTOCOL, C::PROPERTY_RETRIES,
			C::PROPERTY_ACTION},
		.policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	// The reference stays valid until the program ends, since the table is a static local; callers
	// need no copy.
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
