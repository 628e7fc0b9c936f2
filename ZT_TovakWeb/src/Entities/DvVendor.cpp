//
// DvVendor.cpp
//

#include "ZT_TovakWeb/Entities/DvVendor.h"

#include "ZT_TovakWeb/Entities/DvProduct.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvVendor;

const RowDescriptor& DvVendor::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_DV_VENDOR},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_PERIPHERIAL_VENDOR, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.required = true},
			{.name = C::PROPERTY_VENDOR_ID, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_LENIENT, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .required = true},
		}, .policy = &RowWrapper::CATALOGUE,
		.collections = {nestedRows<DvProduct, ZT::Peripherals::Entity::DvProduct, Row>(C::PROPERTY_PRODUCTS, false, true,
			&Row::addProduct)}};
	return table;
}

DvVendor::DvVendor():
	Row(false)
{
}

DvVendor::~DvVendor() = default;

void DvVendor::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvVendor::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvVendor::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvVendor::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvVendor::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvVendor::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
