//
// ApWatchdogShutdownMethod.cpp
//

#include "ZT_TovakWeb/Entities/ApWatchdogShutdownMethod.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApWatchdogShutdownMethod;

ApWatchdogShutdownMethod::ApWatchdogShutdownMethod():
	Row(false)
{
}

ApWatchdogShutdownMethod::~ApWatchdogShutdownMethod() = default;

const RowDescriptor& ApWatchdogShutdownMethod::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD},
		.displayNameColumn = _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .type = C::OBJECT_4242_AP_WATCHDOG_SHUTDOWN_METHOD,
		.properties = {
			{.name = C::PROPERTY_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD, .shown = P::SHOWN_INT, .read = P::READ_KEY,
				.uses = P::USE_BODIES},
			{.name = C::PROPERTY_ID_AP_WATCHDOG, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_WATCHDOG,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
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
		}, .policy = &RowWrapper::APPS_AND_BACNET};
	return table;
}

void ApWatchdogShutdownMethod::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool ApWatchdogShutdownMethod::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool ApWatchdogShutdownMethod::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool ApWatchdogShutdownMethod::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool ApWatchdogShutdownMethod::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool ApWatchdogShutdownMethod::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
