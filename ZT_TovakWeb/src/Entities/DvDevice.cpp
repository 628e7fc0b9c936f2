//
// DvDevice.cpp
//

#include "Entities/DvDevice.h"

#include "Entities/DvInterrupt.h"
#include "Entities/DvPort.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvDevice;

// Gives the wrapper code its whole picture of a device: which column backs each property, how it
// is shown and read, and which child rows a body may bring. Nested ports go into the row through
// addDvPort and nested interrupts through addDvInterrupt, while the collection entry ahead of them
// stands for the refused extended-property values.
const RowDescriptor& DvDevice::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Template and enabled are both shown as SHOWN_BOOL_DIGIT and are both KIND_BOOLEAN, yet they
	// are read by different modes, READ_BOOL_ONE and READ_BOOL_NUMBER, so neither entry can be
	// copied over the other. The key alone is limited to USE_BODIES.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_DEVICE},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_DEVICE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TEMPLATE, .baseType = M::BASE_UNSIGNED, .column = _COL_TEMPLATE,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_PRODUCT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PRODUCTS,
				.references = "dv_product"},
			{.name = C::PROPERTY_BUS_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSES,
				.references = "dv_bus"},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_NUMBER, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
		}, .policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {extendedPropertyValuesRefused(),
			nestedRows<DvPort, ZT::Peripherals::Entity::DvPort, Row>(C::PROPERTY_PORTS, false, true, &Row::addDvPort),
			nestedRows<DvInterrupt, ZT::Peripherals::Entity::DvInterrupt, Row>(C::PROPERTY_INTERRUPTS, false, true,
				&Row::addDvInterrupt)}, .source = __FILE__};
	return table;
}

// The false passed to the base is what leaves the row not marked new.
DvDevice::DvDevice():
	RowClass(false)
{
}

// Defined here, not in the class, so the header needs only the declaration.
DvDevice::~DvDevice() = default;

} } } // namespace ZT::TovakWeb::Entity
