//
// DvProduct.cpp
//

#include "ZT_TovakWeb/Entities/DvProduct.h"

#include "ZT_TovakWeb/Entities/DvProperty.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvProduct;

const RowDescriptor& DvProduct::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_PRODUCT}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_PRODUCT, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PRODUCT, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES, nullptr, false},
			{C::PROPERTY_OBJECT_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_PRODUCT_ID, M::BASE_UNSIGNED, _COL_ID_PRODUCT, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_DESCRIPTION, M::BASE_STRING, _COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BUSTYPE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_BUS_TYPE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, C::URL_PERIPHERALS_BUSTYPES, false},
			{C::PROPERTY_VENDOR_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_VENDOR, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, C::URL_PERIPHERALS_VENDORS, false},
			{C::PROPERTY_VERSION, M::BASE_STRING, _COL_VERSION, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
		},
		{},
		&RowWrapper::CATALOGUE,
		{nestedRows<DvProperty, ZT::Peripherals::Entity::DvProperty, Row>(C::PROPERTY_PROPERTIES, false, true,
			&Row::addDvProperty)}};
	return table;
}

DvProduct::DvProduct():
	Row(false)
{
}

DvProduct::~DvProduct() = default;

void DvProduct::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvProduct::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvProduct::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvProduct::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvProduct::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvProduct::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
