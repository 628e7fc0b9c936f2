//
// BnDevice.cpp
//

#include "Entities/BnDevice.h"

#include "Entities/BnDeviceObject.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstMarkupHelper.h"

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
	// Turns a device row into its REST form and works out the one value that has no column, the
	// instance number of the device's own BACnet object. The table in descriptor() names hooks
	// where a plain column read is not enough, such as the derived instance and the gateway with
	// its link and name. The device identifier and the display name both come from
	// deviceInstance(), which asks the database for a stored row and searches the row's object map
	// for any other. Hooks receive a const Entity and reach related rows through
	// readingRelated<Row>().
	const int OBJECT_TYPE_DEVICE = 8;

	void markupDeviceIdentifier(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		// The table gives this property column -1 and READ_NOT, so the value is worked out anew
		// each time it is shown.
		RowWrapper::markupValue(property, factory, top, BnDevice::deviceInstance(readingRelated<Row>(row)), std::string(),
			std::string(), RowWrapper::readOnly(factory));
	}

	void markupGateway(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const Poco::Nullable<int> gateway = row.getNullableVar<int>(property.column);
		if (gateway.isNull())
		{
			// A device without a gateway is written as null and leaves here, before a link is
			// built from a key it does not have.
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		const std::string key = std::to_string(gateway.value());
		std::string name;
		// The name is wanted only with metadata, so a request without metadata categories is
		// spared the gateway lookup. The key and the link are written either way.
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
	// A stored device is asked for its one instance: loading every object of it only to find that one made
	// the device list several times slower.
	if (row.getPK() >= 1 && !RowWrapper::isNew(row))
		return ZT::TovakWeb::BACnetWS::Database::getBACnetDeviceInstance(row.getPK());
	// Reached for a row that is new or has a key below 1, for which a query by key would be of no
	// use. A null map counts as having no objects.
	std::map<int, ZT::BACnet::Entity::BnDeviceObject>* objects = row.getBnDeviceObjects();
	if (!objects)
		return std::string();
	using Object = ZT::BACnet::Entity::BnDeviceObject;
	// std::map runs in ascending key order, so the device object with the lowest key decides.
	// Given key 3 of type 0, key 7 of type 8 with instance 1200, and key 9 of type 8, the result
	// is "1200" and key 9 is not reached.
	for (const auto& entry : *objects)
	{
		const Poco::Nullable<int> type = entry.second.getNullableVar<int>(Object::_COL_ID_BN_OBJECT_TYPE);
		if (type.isNull() || type.value() != OBJECT_TYPE_DEVICE)
			continue;
		const Poco::Nullable<int> instance = entry.second.getNullableVar<int>(Object::_COL_INSTANCE_NR);
		// A device object without an instance ends the search with the empty text; later objects
		// are not tried.
		return instance.isNull() ? std::string() : std::to_string(instance.value());
	}
	return std::string();
}

const RowDescriptor& BnDevice::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The table keeps the addresses of the hooks, so they have to be objects that live as long as
	// it does, not locals. jsonOrder is a list separate from properties and leaves out the device
	// identifier and the creation time. Objects nested in a body reach the row through
	// Row::addObject.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_BN_DEVICE},
		.type = C::OBJECT_4242_BACNET_DEVICE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .uses = 0, .hook = &DEVICE_IDENTIFIER},
			{.name = C::PROPERTY_GATEWAY_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_GATEWAY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL, .hook = &GATEWAY,
				.references = "bn_gw", .belowOne = P::BELOW_ONE_IN_NEW_ROW},
			{.name = C::PROPERTY_CREATED, .baseType = M::BASE_STRING, .column = _COL_ID_CREATED,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_MAPPER, .hook = &RowWrapper::UTC_TIME},
			{.name = C::PROPERTY_MAX_COMMIT_TIMEOUT_SEC, .baseType = M::BASE_UNSIGNED,
				.column = _COL_MAX_COMMIT_TIMEOUT_SEC, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 2147483647},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_TEMPLATE, .baseType = M::BASE_UNSIGNED, .column = _COL_TEMPLATE,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_NOT, .uses = P::USE_ALL,
				.hook = &RowWrapper::OPTIONAL_FLAG},
			{.name = C::PROPERTY_CONTROLLER_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.link = C::URL_PERIPHERALS_CONTROLLERS,
				.references = "dv_controller"},
		},
		.jsonOrder = {C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_GATEWAY_IDENTIFIER, C::PROPERTY_MAX_COMMIT_TIMEOUT_SEC,
			C::PROPERTY_CONTROLLER_IDENTIFIER, C::PROPERTY_ENABLED, C::PROPERTY_TEMPLATE},
		.policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<BnDeviceObject, ZT::BACnet::Entity::BnDeviceObject, Row>(C::PROPERTY_OBJECTS, false, true,
			&Row::addObject)},
		.displayNameHook = displayName, .source = __FILE__};
	return table;
}

BnDevice::BnDevice():
	RowClass(false)
{
}

BnDevice::~BnDevice() = default;

} } } // namespace ZT::TovakWeb::Entity
