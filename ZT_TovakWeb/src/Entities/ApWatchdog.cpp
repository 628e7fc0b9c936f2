//
// ApWatchdog.cpp
//

#include "Entities/ApWatchdog.h"

#include "Entities/ApWatchdogShutdownMethod.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApWatchdog;

// Describes a row of ap_watchdog, with its shutdown methods nested below it, to the RowClass base.
// The scalar properties and the child collection all stand in the one table that descriptor()
// returns, so a column added to the entity reaches this REST form through an entry there.
ApWatchdog::ApWatchdog():
	RowClass(false)
{
}

ApWatchdog::~ApWatchdog() = default;

const RowDescriptor& ApWatchdog::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The two durations in seconds use the unsigned pair, SHOWN_UNSIGNED with
	// READ_UNSIGNED_GROUPED; keep both halves of a pair in step, so that a value is read back in
	// the form in which it was shown. The active property takes the plain integer pair, not a
	// boolean one. Shutdown methods reach the parent row through
	// Row::addAppWatchdogShutdownMethod.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_WATCHDOG},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_AP_WATCHDOG, .properties = {
			{.name = C::PROPERTY_ID_AP_WATCHDOG, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_WATCHDOG,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_ID_DV_CONTROLLER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_CONTROLLERS, .references = "dv_controller"},
			{.name = C::PROPERTY_ACTIVE, .baseType = M::BASE_UNSIGNED, .column = _COL_ACTIVE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_FREQUENCY_SEC, .baseType = M::BASE_UNSIGNED, .column = _COL_FRECUENCY_SEC,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SUBSCRIBERS_TIMEOUT_SEC, .baseType = M::BASE_UNSIGNED,
				.column = _COL_SUBSCRIBERS_TIMEOUT_SEC, .shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED,
				.uses = P::USE_ALL},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<ApWatchdogShutdownMethod, ZT::Apps::Entity::ApWatchdogShutdownMethod, Row>(C::PROPERTY_SHUTDOWN_METHODS,
			false, true, &Row::addAppWatchdogShutdownMethod)}, .source = __FILE__};
	// The table is static, so the reference stays valid after the call and callers need no copy.
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
