//
// DvDevInit.cpp
//

#include "ZT_TovakWeb/Entities/DvDevInit.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvDevInit;

const RowDescriptor& DvDevInit::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	const auto number = [](const char* name, int column, const char* link)
	{
		return P{name, M::BASE_UNSIGNED, column, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, link, false};
	};
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_DEV_INIT}, nullptr, _COL_VALUE,
		C::OBJECT_4242_PERIPHERIAL_INIT, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_DEV_INIT, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			number(C::PROPERTY_PORT_IDENTIFIER, _COL_ID_DV_PORT, C::URL_PERIPHERALS_PORTS),
			number(C::PROPERTY_ORDER, _COL_INIT_ORDER, nullptr),
			number(C::PROPERTY_BEFORE_READ_WRITE, _COL_BEFORE_RW, nullptr),
			number(C::PROPERTY_READ_WRITE, _COL_RW, nullptr),
			number(C::PROPERTY_PORT_2_WRITE_2_IDENTIFIER, _COL_ID_DV_PORT_2_WRITE_2, C::URL_PERIPHERALS_PORTS),
			{C::PROPERTY_VALUE, M::BASE_STRING, _COL_VALUE, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			number(C::PROPERTY_TIMEOUT, _COL_TIMEOUT, nullptr),
			number(C::PROPERTY_SLEEP_BEFORE, _COL_SLEEP_BEFORE, nullptr),
			number(C::PROPERTY_SLEEP_AFTER, _COL_SLEEP_AFTER, nullptr),
			{C::PROPERTY_ENABLE, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr,
				false},
			{C::PROPERTY_DESCRIPTION, M::BASE_STRING, _COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
		},
		{},
		&RowWrapper::APPS_AND_BACNET};
	return table;
}

DvDevInit::DvDevInit():
	Row(false)
{
}

DvDevInit::~DvDevInit() = default;

void DvDevInit::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvDevInit::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvDevInit::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvDevInit::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvDevInit::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvDevInit::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
