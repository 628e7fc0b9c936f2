//
// DvBus.cpp
//

#include "Entities/DvBus.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvBus;

// Describes a dv_bus row to the REST service through one constant property table, which the
// members inherited from RowClass walk to show and parse it. A bus refers to its type, its
// controller and its topology, each with a link for the reader and the name of the table it points
// into. DvController uses this class to handle the buses nested in its own bodies, so a change
// here also reaches those.
const RowDescriptor& DvBus::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Of the three references, just the controller carries BELOW_ONE_IN_NEW_ROW; the type and the
	// topology have no such exception. The single collection entry is there to refuse
	// extended-property values, not to read them.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_BUS},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_BUS, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BUS_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_BUS_ID, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_BUSTYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS_TYPE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSTYPES,
				.references = "dv_bus_type"},
			{.name = C::PROPERTY_CONTROLLER_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_CONTROLLERS,
				.references = "dv_controller", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_BUS_TOPOLOGY_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_DV_BUS_TOPOLOGY, .shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT,
				.uses = P::USE_ALL, .link = C::URL_PERIPHERALS_BUS_TOPOLOGIES,
				.references = "dv_bus_topology"},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_NUMBER, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .collections = {extendedPropertyValuesRefused()},
		.source = __FILE__};
	return table;
}

// The false keeps the row from being marked new.
DvBus::DvBus():
	RowClass(false)
{
}

DvBus::~DvBus() = default;

} } } // namespace ZT::TovakWeb::Entity
