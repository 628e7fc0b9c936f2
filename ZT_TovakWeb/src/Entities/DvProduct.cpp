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
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_PRODUCT},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_PRODUCT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.required = true},
			{.name = C::PROPERTY_PRODUCT_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_PRODUCT,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_BUSTYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_BUS_TYPE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_BUSTYPES,
				.references = "dv_bus_type"},
			{.name = C::PROPERTY_VENDOR_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_VENDORS,
				.references = "dv_vendor"},
			{.name = C::PROPERTY_VERSION, .baseType = M::BASE_STRING, .column = _COL_VERSION, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::CATALOGUE,
		.collections = {nestedRows<DvProperty, ZT::Peripherals::Entity::DvProperty, Row>(C::PROPERTY_PROPERTIES, false, true,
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
