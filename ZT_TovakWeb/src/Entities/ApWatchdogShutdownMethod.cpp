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
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD}, nullptr, _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD,
		C::OBJECT_4242_AP_WATCHDOG_SHUTDOWN_METHOD, nullptr,
		{
			{C::PROPERTY_ID_AP_WATCHDOG_SHUTDOWN_METHOD, M::BASE_UNSIGNED, _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD, P::SHOWN_INT, P::READ_KEY,
				P::USE_BODIES, nullptr, false},
			{C::PROPERTY_ID_AP_WATCHDOG, M::BASE_UNSIGNED, _COL_ID_AP_WATCHDOG, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_ORDER, M::BASE_UNSIGNED, _COL_ORDER, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_TYPE, M::BASE_UNSIGNED, _COL_TYPE, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_HEARTBEAT_MS, M::BASE_UNSIGNED, _COL_HEARTBEAT_MS, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_TIMEOUT_SHUTDOWN_FAIL_MS, M::BASE_UNSIGNED, _COL_TIMOUT_SHUTDOWN_FAIL_MS, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_GPIO_HEARTBEAT_HARD_RESET, M::BASE_UNSIGNED, _COL_GPIO_HEARTBEAT_HARD_RESET, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_GPIO_ENABLE_HARD_RESET, M::BASE_UNSIGNED, _COL_GPIO_ENABLE_HARD_RESET, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_GPIO_ACTIVE_STATE, M::BASE_UNSIGNED, _COL_GPIO_ACTIVE_STATE, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
		},
		{}, &RowWrapper::APPS_AND_BACNET};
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
