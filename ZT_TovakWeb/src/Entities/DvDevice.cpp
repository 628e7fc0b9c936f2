//
// DvDevice.cpp
//

#include "ZT_TovakWeb/Entities/DvDevice.h"

#include "ZT_TovakWeb/Entities/DvInterrupt.h"
#include "ZT_TovakWeb/Entities/DvPort.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvDevice;

const RowDescriptor& DvDevice::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_DEVICE}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_DEVICE, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_DEVICE, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			{C::PROPERTY_OBJECT_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_TEMPLATE, M::BASE_UNSIGNED, _COL_TEMPLATE, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr,
				false},
			{C::PROPERTY_PRODUCT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PRODUCT, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL,
				C::URL_PERIPHERALS_PRODUCTS, false},
			{C::PROPERTY_BUS_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL,
				C::URL_PERIPHERALS_BUSES, false},
			{C::PROPERTY_ENABLED, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_NUMBER, P::USE_ALL, nullptr,
				false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET,
		{extendedPropertyValuesRefused(),
			nestedRows<DvPort, ZT::Peripherals::Entity::DvPort, Row>(C::PROPERTY_PORTS, false, true, &Row::addDvPort),
			nestedRows<DvInterrupt, ZT::Peripherals::Entity::DvInterrupt, Row>(C::PROPERTY_INTERRUPTS, false, true,
				&Row::addDvInterrupt)}};
	return table;
}

DvDevice::DvDevice():
	Row(false)
{
}

DvDevice::~DvDevice() = default;

void DvDevice::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvDevice::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvDevice::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvDevice::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvDevice::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvDevice::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
