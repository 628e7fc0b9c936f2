//
// DvController.cpp
//

#include "Entities/DvController.h"

#include "Entities/DvBus.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvController;

// Describes a dv_controller row to the REST service through one constant property table, which the
// members inherited from RowClass walk to show and parse it. Controllers can form a tree, as the
// parent property refers back to dv_controller. Buses nested in a body are handled by the DvBus
// class and attached to the controller row by addDvBus, so the two classes have to fit together.
const RowDescriptor& DvController::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The parent may be below one in a new row, which leaves room for a controller without a
	// parent. The seven hardware properties are read with READ_INT_GROUPED_OR_NULL, so a board
	// that is left out stays NULL and does not turn into a reference to key 0. The four plugin
	// slots are separate columns that refer to the same table, hw_bb_plugin, and share one link.
	// The nested entry names the REST class, the stored row class and the parent row class in that
	// order, and addDvBus must accept the second of them.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_CONTROLLER},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_CONTROLLER, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PARENT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PARENT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_CONTROLLERS,
				.kind = P::KIND_INTEGER, .references = "dv_controller", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_ACTIVE, .baseType = M::BASE_UNSIGNED, .column = _COL_ACTIVE,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_NUMBER, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_ID_HW_UI, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_UI, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL, .link = C::URL_PERIPHERALS_HW_UIS, .references = "hw_ui"},
			{.name = C::PROPERTY_ID_HW_CPU, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_CPU,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_HW_CPUS, .references = "hw_cpu"},
			{.name = C::PROPERTY_ID_HW_BB, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_BB, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL, .link = C::URL_PERIPHERALS_HW_BBS, .references = "hw_bb"},
			{.name = C::PROPERTY_ID_HW_BB_PLUGIN1, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_BB_PLUGIN1,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_HW_BB_PLUGINS, .references = "hw_bb_plugin"},
			{.name = C::PROPERTY_ID_HW_BB_PLUGIN2, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_BB_PLUGIN2,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_HW_BB_PLUGINS, .references = "hw_bb_plugin"},
			{.name = C::PROPERTY_ID_HW_BB_PLUGIN3, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_BB_PLUGIN3,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_HW_BB_PLUGINS, .references = "hw_bb_plugin"},
			{.name = C::PROPERTY_ID_HW_BB_PLUGIN4, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_HW_BB_PLUGIN4,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_HW_BB_PLUGINS, .references = "hw_bb_plugin"},
		}, .policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<DvBus, ZT::Peripherals::Entity::DvBus, Row>(C::PROPERTY_BUSES, false, true, &Row::addDvBus)},
		.source = __FILE__};
	// Callers share this one constant table, which lives until the program ends.
	return table;
}

// Passing false to the base leaves the row not marked new; the class has no members of its own to
// set.
DvController::DvController():
	RowClass(false)
{
}

DvController::~DvController() = default;

} } } // namespace ZT::TovakWeb::Entity
