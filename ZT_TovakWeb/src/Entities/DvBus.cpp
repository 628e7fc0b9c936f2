//
// DvBus.cpp
//

#include "ZT_TovakWeb/Entities/DvBus.h"

#include "PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvBus;

const RowDescriptor& DvBus::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_BUS}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_BUS, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES, nullptr,
				false},
			{C::PROPERTY_OBJECT_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BUS_ID, M::BASE_UNSIGNED, _COL_BUS_ID, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BUSTYPE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS_TYPE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL,
				C::URL_PERIPHERALS_BUSTYPES, false},
			{C::PROPERTY_CONTROLLER_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_CONTROLLER, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_ALL, C::URL_PERIPHERALS_CONTROLLERS, false},
			{C::PROPERTY_BUS_TOPOLOGY_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS_TOPOLOGY, P::SHOWN_INT, P::READ_INT_LENIENT,
				P::USE_ALL, C::URL_PERIPHERALS_BUS_TOPOLOGIES, false},
			{C::PROPERTY_ENABLED, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_NUMBER, P::USE_ALL, nullptr,
				false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET,
		{extendedPropertyValuesRefused()}};
	return table;
}

DvBus::DvBus():
	Row(false)
{
}

DvBus::~DvBus() = default;

void DvBus::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvBus::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvBus::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvBus::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvBus::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvBus::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
