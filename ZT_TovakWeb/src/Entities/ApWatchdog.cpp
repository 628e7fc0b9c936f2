//
// ApWatchdog.cpp
//

#include "ZT_TovakWeb/Entities/ApWatchdog.h"

#include "ZT_TovakWeb/Entities/ApWatchdogShutdownMethod.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApWatchdog;

ApWatchdog::ApWatchdog():
	Row(false)
{
}

ApWatchdog::~ApWatchdog() = default;

const RowDescriptor& ApWatchdog::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_AP_WATCHDOG}, nullptr, _COL_NAME,
		C::OBJECT_4242_AP_WATCHDOG, nullptr,
		{
			{C::PROPERTY_ID_AP_WATCHDOG, M::BASE_UNSIGNED, _COL_ID_AP_WATCHDOG, P::SHOWN_INT, P::READ_KEY,
				P::USE_BODIES, nullptr, false},
			{C::PROPERTY_ID_DV_CONTROLLER, M::BASE_UNSIGNED, _COL_ID_DV_CONTROLLER, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_PERIPHERALS_CONTROLLERS, false},
			{C::PROPERTY_ACTIVE, M::BASE_UNSIGNED, _COL_ACTIVE, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_FREQUENCY_SEC, M::BASE_UNSIGNED, _COL_FRECUENCY_SEC, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_SUBSCRIBERS_TIMEOUT_SEC, M::BASE_UNSIGNED, _COL_SUBSCRIBERS_TIMEOUT_SEC, P::SHOWN_UNSIGNED, P::READ_UNSIGNED_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_DESCRIPTION, M::BASE_STRING, _COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_TEXT,
				P::USE_ALL, nullptr, false},
		},
		{}, &RowWrapper::APPS_AND_BACNET,
		{nestedRows<ApWatchdogShutdownMethod, ZT::Apps::Entity::ApWatchdogShutdownMethod, Row>(C::PROPERTY_SHUTDOWN_METHODS,
			false, true, &Row::addAppWatchdogShutdownMethod)}};
	return table;
}

void ApWatchdog::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool ApWatchdog::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool ApWatchdog::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool ApWatchdog::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool ApWatchdog::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool ApWatchdog::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
