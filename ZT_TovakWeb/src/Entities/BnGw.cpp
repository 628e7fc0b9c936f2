//
// BnGw.cpp
//

#include "ZT_TovakWeb/Entities/BnGw.h"

#include "ZT_TovakWeb/Entities/BnDevice.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include "ZT_BACnet/Entity/BnDevice.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::BACnet::Entity::BnGw;

const RowDescriptor& BnGw::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_BN_GW}, nullptr, _COL_NAME,
		C::OBJECT_4242_BACNET_GATEWAY, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_GW, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			{C::PROPERTY_DEVICE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_DEVICE, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				C::URL_BACNET_CONFIGS_DEVICES, false},
			{C::PROPERTY_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BUS_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				C::URL_PERIPHERALS_BUSES, false},
			{C::PROPERTY_DNET, M::BASE_UNSIGNED, _COL_DNET, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_ENABLED, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr,
				false},
			{C::PROPERTY_LOAD_AUTOCONFIGURED, M::BASE_UNSIGNED, _COL_LOAD_AUTOCONFIGURED, P::SHOWN_BOOL_DIGIT, P::READ_NOT,
				P::USE_ALL, nullptr, false, &RowWrapper::OPTIONAL_FLAG},
		},
		{C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_NAME, C::PROPERTY_DEVICE_IDENTIFIER, C::PROPERTY_BUS_IDENTIFIER,
			C::PROPERTY_DNET, C::PROPERTY_ENABLED, C::PROPERTY_LOAD_AUTOCONFIGURED},
		&RowWrapper::APPS_AND_BACNET,
		{nestedRows<BnDevice, ZT::BACnet::Entity::BnDevice, Row>(C::PROPERTY_DEVICES, true, true, &Row::addDevice)}};
	return table;
}

BnGw::BnGw():
	Row(false)
{
}

BnGw::~BnGw() = default;

void BnGw::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool BnGw::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool BnGw::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool BnGw::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool BnGw::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool BnGw::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
