//
// BnGw.cpp
//

#include "Entities/BnGw.h"

#include "Entities/BnDevice.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/Entity/BnDevice.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::BACnet::Entity::BnGw;

// Describes a bn_gw row to the REST service as data instead of code: one constant table links each
// public property to a column, a way to show it and a way to read it. The members that show, parse
// and store the row come from RowClass and walk this table, so a change here changes them all
// together. The class itself adds just its construction. A body's nested devices go through the
// BnDevice class and are attached to the gateway row by addDevice.
const RowDescriptor& BnGw::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built on the first call and shared by later ones. The initialisers must follow the
	// declaration order of the members of RowDescriptor and PropertyDescriptor, or the code does
	// not compile. The JSON order is a list of its own, with the name ahead of the device, so a
	// new property belongs in both lists. DNET is bounded to 0 through 65535, the range of a
	// 16-bit number. The autoconfigured flag is marked READ_NOT and relies on its hook instead.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_BN_GW},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_BACNET_GATEWAY, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_GW,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_BACNET_CONFIGS_DEVICES,
				.references = "bn_device"},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BUS_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSES,
				.references = "dv_bus"},
			{.name = C::PROPERTY_DNET, .baseType = M::BASE_UNSIGNED, .column = _COL_DNET, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 65535},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_LOAD_AUTOCONFIGURED, .baseType = M::BASE_UNSIGNED,
				.column = _COL_LOAD_AUTOCONFIGURED, .shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_NOT,
				.uses = P::USE_ALL, .hook = &RowWrapper::OPTIONAL_FLAG},
		},
		.jsonOrder = {C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_NAME, C::PROPERTY_DEVICE_IDENTIFIER, C::PROPERTY_BUS_IDENTIFIER,
			C::PROPERTY_DNET, C::PROPERTY_ENABLED, C::PROPERTY_LOAD_AUTOCONFIGURED},
		.policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<BnDevice, ZT::BACnet::Entity::BnDevice, Row>(C::PROPERTY_DEVICES, true, true, &Row::addDevice)},
		.source = __FILE__};
	return table;
}

BnGw::BnGw():
	RowClass(false)
{
}

BnGw::~BnGw() = default;

} } } // namespace ZT::TovakWeb::Entity
