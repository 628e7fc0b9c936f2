//
// DvProperty.cpp
//

#include "ZT_TovakWeb/Entities/DvProperty.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvProperty;

const RowDescriptor& DvProperty::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_DV_PROPERTY}, nullptr, _COL_NAME,
		C::OBJECT_4242_PERIPHERIAL_PRODUCT_PROPERTY, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PROPERTY, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES, nullptr, false},
			{C::PROPERTY_OBJECT_NAME, M::BASE_STRING, _COL_NAME, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_PRODUCT_PROPERTY_ID, M::BASE_INTEGER, _COL_PROPERTY_ID, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_DATATYPE_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DATATYPE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, C::URL_PERIPHERALS_DATATYPES, false},
			{C::PROPERTY_PRODUCT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_PRODUCT, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, C::URL_PERIPHERALS_PRODUCTS, false},
			{C::PROPERTY_DESCRIPTION, M::BASE_STRING, _COL_DESCRIPTION, P::SHOWN_TEXT, P::READ_TEXT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_RW, M::BASE_UNSIGNED, _COL_RW, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BUFFER_SIZE, M::BASE_UNSIGNED, _COL_BUFFER_SIZE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BIT_OFFSET, M::BASE_UNSIGNED, _COL_BIT_OFFSET, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_BIT_COUNT, M::BASE_INTEGER, _COL_BIT_COUNT, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_MSB_FIRST, M::BASE_UNSIGNED, _COL_MSB_FIRST, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_SWAP_BYTES_IN_WORD, M::BASE_UNSIGNED, _COL_SWAP_BYTES_IN_WORD, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_SCALE_OFFSET, M::BASE_REAL, _COL_SCALE_OFFSET, P::SHOWN_REAL, P::READ_REAL_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_SCALE_SCALE, M::BASE_REAL, _COL_SCALE_SCALE, P::SHOWN_REAL, P::READ_REAL_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_TIMEOUT_READS, M::BASE_INTEGER, _COL_TIMEOUT_READ, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_TIMEOUT_WRITES, M::BASE_INTEGER, _COL_TIMEOUT_WRITE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_MAX_POLL_RATES, M::BASE_INTEGER, _COL_MAX_POLL_RATE, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
		},
		{},
		&RowWrapper::CATALOGUE,
		{}};
	return table;
}

DvProperty::DvProperty():
	Row(false)
{
}

DvProperty::~DvProperty() = default;

void DvProperty::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool DvProperty::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool DvProperty::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool DvProperty::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool DvProperty::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool DvProperty::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
