//
// ApWatchdogShutdownMethod.cpp
//

#include "Entities/ApWatchdogShutdownMethod.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApWatchdogShutdownMethod;

// Supplies the property table by which the shared row classes show and read one kind of database
// row. Apart from the constructor and destructor there is one method, descriptor(), and no logic
// special to this row: no entry carries a hook, so values pass between property and column just as
// their shown and read modes say.
ApWatchdogShutdownMethod::ApWatchdogShutdownMethod():
	RowClass(false)
{
}

ApWatchdogShutdownMethod::~ApWatchdogShutdownMethod() = default;

// The function-local static is built on the first call and lives until the program ends, so a
// caller may keep the reference.
const RowDescriptor& ApWatchdogShutdownMethod::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Designated initializers have to follow the member order of RowDescriptor and
	// PropertyDescriptor, so a new field goes in at its declared place, not simply at the end. The
	// key is limited to USE_BODIES and read as READ_KEY, whereas the other columns have USE_ALL
	// and are read as grouped integers.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD},
		.displayNameColumn = _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .type = C::OBJECT_4242_AP_WATCHDOG_SHUTDOWN_METHOD,
		.properties = {
			{.name = C::PROPERTY_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .shown = P::SHOWN_INT, .read = P::READ_KEY,
				.uses = P::USE_BODIES},
			{.name = C::PROPERTY_ID_AP_WATCHDOG, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_WATCHDOG,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.references = "ap_watchdog", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_ORDER, .baseType = M::BASE_UNSIGNED, .column = _COL_ORDER, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TYPE, .baseType = M::BASE_UNSIGNED, .column = _COL_TYPE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_HEARTBEAT_MS, .baseType = M::BASE_UNSIGNED, .column = _COL_HEARTBEAT_MS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TIMEOUT_SHUTDOWN_FAIL_MS, .baseType = M::BASE_UNSIGNED,
				.column = _COL_TIMOUT_SHUTDOWN_FAIL_MS, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_ALL},
			{.name = C::PROPERTY_GPIO_HEARTBEAT_HARD_RESET, .baseType = M::BASE_UNSIGNED,
				.column = _COL_GPIO_HEARTBEAT_HARD_RESET, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_ALL},
			{.name = C::PROPERTY_GPIO_ENABLE_HARD_RESET, .baseType = M::BASE_UNSIGNED,
				.column = _COL_GPIO_ENABLE_HARD_RESET, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_ALL},
			{.name = C::PROPERTY_GPIO_ACTIVE_STATE, .baseType = M::BASE_UNSIGNED, .column = _COL_GPIO_ACTIVE_STATE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
