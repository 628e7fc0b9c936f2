//
// ApAppInstance.cpp
//

#include "Entities/ApAppInstance.h"

#include "Entities/ApAppPropertyInstance.h"

#include "WS/ConstMarkupHelper.h"

#include "bacnet-stack/config.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApAppInstance;

// Describes a row of ap_app_instance, and the property instances nested below it, to the RowClass
// base. The constructor adds no state of its own; what sets this class apart is the table of
// descriptor(), which gives columns, links to other tables, a range and the child collection. The
// children are described by the table of their own class, ApAppPropertyInstance.
ApAppInstance::ApAppInstance():
	RowClass(false)
{
}

ApAppInstance::~ApAppInstance() = default;

const RowDescriptor& ApAppInstance::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Each column that points to another table carries both a link, for the REST side, and the
	// name of the table it refers to. Program and scheduler both refer to bn_device_object and are
	// read by the OR_NULL form, since either may be left out. A BACnet instance number has 22
	// bits, so its maximum is 2^22 - 1 = 4194303. The two start flags have an unsigned base type
	// but are shown and read as booleans. Nested property instances are attached to the parent
	// through Row::addPropertyInstance, a method of the data entity, not of this wrapper.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_APP_INSTANCE},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_APPS_APP_INSTANCE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP_INSTANCE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_APP_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .link = C::URL_APPS_APPS,
				.references = "ap_app"},
			{.name = C::PROPERTY_CONTROLLER_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_CONTROLLERS, .references = "dv_controller"},
			{.name = C::PROPERTY_INSTANCE_NR, .baseType = M::BASE_UNSIGNED, .column = _COL_INSTANCE_NR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.maximum = BACNET_MAX_INSTANCE},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_START_AT_STARTUP, .baseType = M::BASE_UNSIGNED, .column = _COL_START_AT_STARTUP,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_START_NOW, .baseType = M::BASE_UNSIGNED, .column = _COL_START_NOW,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PROGRAM_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_PROGRAM,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_BACNET_CONFIGS_OBJECTS, .references = "bn_device_object"},
			{.name = C::PROPERTY_SCHEDULER_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_SCHEDULER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
				.link = C::URL_BACNET_CONFIGS_OBJECTS, .references = "bn_device_object"},
		}, .policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<ApAppPropertyInstance, ZT::Apps::Entity::ApAppPropertyInstance, Row>(C::PROPERTY_PROPERTY_INSTANCES,
			false, true, &Row::addPropertyInstance)}, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
