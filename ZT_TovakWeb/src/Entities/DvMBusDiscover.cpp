//
// DvMBusDiscover.cpp
//

#include "ZT_TovakWeb/Entities/DvMBusDiscover.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvMBusDiscover;

const RowDescriptor& DvMBusDiscover::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	const auto text = [](const char* name, int column)
	{
		return P{.name = name, .baseType = M::BASE_STRING, .column = column, .shown = P::SHOWN_TEXT,
			.read = P::READ_TEXT, .uses = P::USE_ALL};
	};
	const auto number = [](const char* name, int column, const char* link)
	{
		return P{.name = name, .baseType = M::BASE_UNSIGNED, .column = column, .shown = P::SHOWN_INT,
			.read = P::READ_INT_LENIENT, .uses = P::USE_ALL, .link = link};
	};
	const auto device = [](const char* name, int column)
	{
		return P{.name = name, .baseType = M::BASE_UNSIGNED, .column = column, .shown = P::SHOWN_INT,
			.read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL,
			.link = ConstMarkupHelper::URL_PERIPHERALS_DEVICES};
	};
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_MBUS_DISCOVER}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_MBUS_DISCOVER, nullptr,
		{
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_MBUS_DISCOVER,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			text(C::PROPERTY_OBJECT_NAME, _COL_NAME),
			number(C::PROPERTY_BUS_IDENTIFIER, _COL_ID_DV_BUS, C::URL_PERIPHERALS_BUSES),
			number(C::PROPERTY_ACTION, _COL_ACTION, nullptr),
			number(C::PROPERTY_LAST_ACTION_PERFORMED, _COL_LAST_ACTION_PERFORMED, nullptr),
			text(C::PROPERTY_ADDRESS, _COL_ADDRESS),
			device(C::PROPERTY_DEVICE_IDENTIFIER, _COL_ID_DV_DEVICE),
			device(C::PROPERTY_DEVICE_TEMPLATE_IDENTIFIER, _COL_ID_DV_DEVICE_TEMPLATE),
			text(C::PROPERTY_MANUFACTURER, _COL_MANUFACTURER),
			text(C::PROPERTY_PRODUCT_NAME, _COL_PRODUCT_NAME),
			text(C::PROPERTY_VERSION, _COL_VERSION),
			text(C::PROPERTY_MEDIUM, _COL_MEDIUM),
			text(C::PROPERTY_STATUS, _COL_STATUS),
			number(C::PROPERTY_COMPLETE, _COL_COMPLETE, nullptr),
			{.name = C::PROPERTY_TS_COMPLETE, .baseType = M::BASE_STRING, .column = _COL_TS_COMPLETE,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0, .hook = &RowWrapper::UTC_TIME},
			{.name = C::PROPERTY_PAYLOAD, .baseType = M::BASE_STRING, .column = -1, .shown = P::SHOWN_DERIVED,
				.read = P::READ_NOT, .uses = 0, .hook = &RowWrapper::TRUNCATED},
		},
		{},
		&RowWrapper::APPS_AND_BACNET};
	return table;
}

DvMBusDiscover::DvMBusDiscover():
	Row(false)
{
}

DvMBusDiscover::~DvMBusDiscover() = default;

void DvMBusDiscover::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvMBusDiscover::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvMBusDiscover::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvMBusDiscover::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvMBusDiscover::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvMBusDiscover::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
