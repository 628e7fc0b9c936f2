//
// DvPort.cpp
//

#include "Entities/DvPort.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvPort;

// Describes a port for markup and for reading bodies, on its own or as a row nested in a device's
// body. Ports do not nest further here: a child names its parent by number, and the only
// collection entry is the one that refuses extended-property values.
const RowDescriptor& DvPort::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Three columns hold keys under different rules. Parent port and set port both reference
	// dv_port, the table the row itself belongs to, and carry BELOW_ONE_IS_NONE, so a value such
	// as 0 stands for no port and not for a key. The device carries BELOW_ONE_IN_NEW_ROW instead,
	// as it does for interrupts, the other rows that a device's body can bring along. The key's
	// base type is BASE_INTEGER, where the device and interrupt tables have BASE_UNSIGNED.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PORT},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_PORT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_INTEGER, .column = _COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_DEVICES,
				.references = "dv_device", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_PRODUCT_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_PROPERTY, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PRODUCT_PROPERTIES,
				.references = "dv_property"},
			{.name = C::PROPERTY_PARENT_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_PORT_PARENT, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT,
				.uses = P::USE_ALL, .link = C::URL_PERIPHERALS_PORTS,
				.kind = P::KIND_INTEGER, .references = "dv_port", .belowOne = P::BELOW_ONE_IS_NONE},
			{.name = C::PROPERTY_SET_PORT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_SET,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS,
				.kind = P::KIND_INTEGER, .references = "dv_port", .belowOne = P::BELOW_ONE_IS_NONE},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_NUMBER, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .collections = {extendedPropertyValuesRefused()},
		.source = __FILE__};
	return table;
}

// The base's false argument keeps a fresh port from being marked new.
DvPort::DvPort():
	RowClass(false)
{
}

DvPort::~DvPort() = default;

} } } // namespace ZT::TovakWeb::Entity
