//
// DvPort.cpp
//

#include "ZT_TovakWeb/Entities/DvPort.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvPort;

const RowDescriptor& DvPort::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_PORT}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_PORT, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_INTEGER, _COL_ID_DV_PORT, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES, nullptr,
				false},
			{C::PROPERTY_OBJECT_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_DEVICE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_DEVICE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL,
				C::URL_PERIPHERALS_DEVICES, false},
			{C::PROPERTY_PRODUCT_PROPERTY_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PROPERTY, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_ALL, C::URL_PERIPHERALS_PRODUCT_PROPERTIES, false},
			{C::PROPERTY_PARENT_PORT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PORT_PARENT, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_ALL, C::URL_PERIPHERALS_PORTS, false},
			{C::PROPERTY_SET_PORT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PORT_SET, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_ALL, C::URL_PERIPHERALS_PORTS, false},
			{C::PROPERTY_ENABLED, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_NUMBER, P::USE_ALL, nullptr,
				false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET,
		{extendedPropertyValuesRefused()}};
	return table;
}

DvPort::DvPort():
	Row(false)
{
}

DvPort::~DvPort() = default;

void DvPort::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvPort::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvPort::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvPort::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvPort::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvPort::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
