//
// BnDevice.cpp
//

#include "ZT_TovakWeb/Entities/BnDevice.h"

#include "ZT_TovakWeb/Entities/BnDeviceObject.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnGw.h"


namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::BACnet::Entity::BnDevice;
using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::Data::Entity;

namespace
{
	const int OBJECT_TYPE_DEVICE = 8;

	void markupDeviceIdentifier(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		RowWrapper::markupValue(property, factory, top, BnDevice::deviceInstance(readingRelated<Row>(row)), std::string(),
			std::string(), RowWrapper::readOnly(factory));
	}

	void markupGateway(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const Poco::Nullable<int> gateway = row.getNullableVar<int>(property.column);
		if (gateway.isNull())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		const std::string key = std::to_string(gateway.value());
		std::string name;
		if (!factory._metadataCategories.empty())
		{
			try
			{
				const ZT::BACnet::Entity::BnGw* pGateway = readingRelated<Row>(row).getBnGw();
				if (pGateway)
				{
					const Poco::Nullable<std::string> text = pGateway->getNullableVar<std::string>(ZT::BACnet::Entity::BnGw::_COL_NAME);
					name = text.isNull() ? std::string() : text.value();
				}
			}
			catch (const Poco::Exception&)
			{
				// A gateway that cannot be read leaves the display name empty; the row is still shown.
			}
		}
		RowWrapper::markupValue(property, factory, top, key, RowWrapper::link(factory, ConstMarkupHelper::URL_BACNET_CONFIGS_GATEWAYS, key),
			name);
	}

	const PropertyHook DEVICE_IDENTIFIER{markupDeviceIdentifier, nullptr};
	const PropertyHook GATEWAY{markupGateway, nullptr};

	std::string displayName(const Entity& row)
	{
		return BnDevice::deviceInstance(readingRelated<Row>(row));
	}
}

std::string BnDevice::deviceInstance(Row& row)
{
	std::map<int, ZT::BACnet::Entity::BnDeviceObject>* objects = row.getBnDeviceObjects();
	if (!objects)
		return std::string();
	using Object = ZT::BACnet::Entity::BnDeviceObject;
	for (const auto& entry : *objects)
	{
		const Poco::Nullable<int> type = entry.second.getNullableVar<int>(Object::_COL_ID_BN_OBJECT_TYPE);
		if (type.isNull() || type.value() != OBJECT_TYPE_DEVICE)
			continue;
		const Poco::Nullable<int> instance = entry.second.getNullableVar<int>(Object::_COL_INSTANCE_NR);
		return instance.isNull() ? std::string() : std::to_string(instance.value());
	}
	return std::string();
}

const RowDescriptor& BnDevice::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{M::BASE_OBJECT, nullptr, {_COL_ID_BN_DEVICE}, nullptr, -1,
		C::OBJECT_4242_BACNET_DEVICE, nullptr,
		{
			{C::PROPERTY_OBJECT_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_DEVICE, P::SHOWN_INT, P::READ_KEY, P::USE_BODIES,
				nullptr, false},
			{C::PROPERTY_DEVICE_IDENTIFIER, M::BASE_UNSIGNED, -1, P::SHOWN_DERIVED, P::READ_NOT, 0, nullptr, false,
				&DEVICE_IDENTIFIER},
			{C::PROPERTY_GATEWAY_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_BN_GATEWAY, P::SHOWN_INT, P::READ_INT_GROUPED_OR_NULL,
				P::USE_ALL, nullptr, false, &GATEWAY},
			{C::PROPERTY_CREATED, M::BASE_STRING, _COL_ID_CREATED, P::SHOWN_TEXT, P::READ_NOT, 0, nullptr, false, &RowWrapper::UTC_TIME},
			{C::PROPERTY_MAX_COMMIT_TIMEOUT_SEC, M::BASE_UNSIGNED, _COL_MAX_COMMIT_TIMEOUT_SEC, P::SHOWN_INT,
				P::READ_INT_GROUPED, P::USE_ALL, nullptr, false},
			{C::PROPERTY_ENABLED, M::BASE_UNSIGNED, _COL_ENABLED, P::SHOWN_BOOL_DIGIT, P::READ_BOOL_ONE, P::USE_ALL, nullptr,
				false},
			{C::PROPERTY_TEMPLATE, M::BASE_UNSIGNED, _COL_TEMPLATE, P::SHOWN_BOOL_DIGIT, P::READ_NOT, P::USE_ALL, nullptr,
				false, &RowWrapper::OPTIONAL_FLAG},
			{C::PROPERTY_CONTROLLER_IDENTIFIER, M::BASE_UNSIGNED, _COL_ID_DV_CONTROLLER, P::SHOWN_INT, P::READ_INT_GROUPED,
				P::USE_ALL, C::URL_PERIPHERALS_CONTROLLERS, false},
		},
		{C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_GATEWAY_IDENTIFIER, C::PROPERTY_MAX_COMMIT_TIMEOUT_SEC,
			C::PROPERTY_CONTROLLER_IDENTIFIER, C::PROPERTY_ENABLED, C::PROPERTY_TEMPLATE},
		&RowWrapper::APPS_AND_BACNET,
		{nestedRows<BnDeviceObject, ZT::BACnet::Entity::BnDeviceObject, Row>(C::PROPERTY_OBJECTS, false, true,
			&Row::addObject)},
		displayName};
	return table;
}

BnDevice::BnDevice():
	Row(false)
{
}

BnDevice::~BnDevice() = default;

void BnDevice::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
{
	RowWrapper::markup(descriptor(), *this, factory, top, path);
}

bool BnDevice::propertyMapper(Row& row, const std::string& property, const std::string& text)
{
	return RowWrapper::propertyMapper(descriptor(), row, property, text);
}

bool BnDevice::parseJSON(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), body, row, __FILE__, &keys);
}

bool BnDevice::parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseJSON(descriptor(), value, row, __FILE__, &keys);
}

bool BnDevice::parseXML(const std::string& body, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), body, row, __FILE__, &keys);
}

bool BnDevice::parseXML(Poco::XML::NodeIterator& it, Row& row, RowWrapper::Keys& keys)
{
	return RowWrapper::parseXML(descriptor(), it, row, __FILE__, &keys);
}

} } } // namespace ZT::TovakWeb::Entity
