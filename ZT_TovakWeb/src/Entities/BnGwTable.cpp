//
// BnGwTable.cpp
//

#include "ZT_TovakWeb/Entities/BnGwTable.h"

#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::BnGwTable;

BnGwTable::BnGwTable():
	Row(false)
{
}

BnGwTable::~BnGwTable() = default;

const RowDescriptor& BnGwTable::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The bus driver adds rows and fills instance, MAC and alternative id itself; a row it left partly
	// empty is still shown. The instance number only goes into a new row; the protocol never refuses.
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_BN_GW_TABLE}, nullptr, _COL_MAC_ADDRESS,
		C::OBJECT_4242_BACNET_GATEWAY_TABLE, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_GW_TABLE, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			{C::PROPERTY_GATEWAY_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_GW, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				C::URL_BACNET_CONFIGS_GATEWAYS, false},
			{C::PROPERTY_DEVICE_INSTANCE_NR, M::BASE_INTEGER, _COL_INSTANCE_NR, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_BODIES | P::USE_NEW_ROW_ONLY, nullptr, false},
			{C::PROPERTY_MAC_ADDRESS, M::BASE_UNSIGNED, _COL_MAC_ADDRESS, P::SHOWN_UNSIGNED_64, P::READ_UNSIGNED_64_GROUPED,
				P::USE_ALL, nullptr, false},
			{C::PROPERTY_ALTERNATIVE_ID, M::BASE_UNSIGNED, _COL_ALTERNATIVE_ID, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL,
				nullptr, false},
			{C::PROPERTY_PROTOCOL, M::BASE_INTEGER, _COL_PROTOCOL, P::SHOWN_INT, P::READ_INT_LENIENT, P::USE_ALL, nullptr, false},
			{C::PROPERTY_RETRIES, M::BASE_UNSIGNED, _COL_RETRIES, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_ACTION, M::BASE_UNSIGNED, _COL_ACTION, P::SHOWN_INT, P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
		},
		{C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_DEVICE_INSTANCE_NR, C::PROPERTY_GATEWAY_IDENTIFIER,
			C::PROPERTY_MAC_ADDRESS, C::PROPERTY_ALTERNATIVE_ID, C::PROPERTY_PROTOCOL, C::PROPERTY_RETRIES,
			C::PROPERTY_ACTION},
		&RowWrapper::APPS_AND_BACNET};
	return table;
}

void BnGwTable::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool BnGwTable::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool BnGwTable::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool BnGwTable::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
