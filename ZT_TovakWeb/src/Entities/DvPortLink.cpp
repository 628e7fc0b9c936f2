//
// DvPortLink.cpp
//

#include "ZT_TovakWeb/Entities/DvPortLink.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvPortLink;

namespace
{
	std::string keyText(const ZT::Utility::Data::Entity& row)
	{
		return std::to_string(static_cast<const Row&>(row).getIdDvPortLink());
	}
}

const RowDescriptor& DvPortLink::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PORT_LINK},
		.type = C::OBJECT_4242_PERIPHERIAL_PORT_LINK, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_LINK,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_PORT_FROM_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_FROM,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS},
			{.name = C::PROPERTY_BIT_FROM, .baseType = M::BASE_UNSIGNED, .column = _COL_BIT_FROM, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PORT_TO_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PORT_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_PORTS},
			{.name = C::PROPERTY_BIT_TO, .baseType = M::BASE_INTEGER, .column = _COL_BIT_TO, .shown = P::SHOWN_INT,
				.read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ON_VALUE_TO, .baseType = M::BASE_UNSIGNED, .column = _COL_ON_VALUE_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_OFF_VALUE_TO, .baseType = M::BASE_UNSIGNED, .column = _COL_OFF_VALUE_TO,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = keyText};
	return table;
}

DvPortLink::DvPortLink():
	Row(false)
{
}

DvPortLink::~DvPortLink() = default;

void DvPortLink::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvPortLink::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvPortLink::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvPortLink::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvPortLink::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvPortLink::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
