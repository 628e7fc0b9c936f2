//
// BnDeviceObject.cpp
//

#include "Entities/BnDeviceObject.h"

#include "Entities/BnDevice.h"
#include "Entities/BnDeviceObjectProperty.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "bacnet-stack/names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::BACnet::Entity::BnDeviceObject;
using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::Data::Entity;

namespace
{
	// Shows and reads a BACnet object row, adding names and links that the row itself does not
	// hold. objectName() builds a name from the type's text and the instance, or with metadata
	// takes it from the object's stored property 77, BACnet's Object_Name. The markup hooks add
	// links, and look up related names only when metadata is wanted. On the way in,
	// storeReference() throws on a key below 1 while storeReferenceIfAny() skips it, and the table
	// assigns them to separate entries for the same column.
	const int PROPERTY_OBJECT_NAME = 77;

	std::string typeName(const Entity& row)
	{
		const Poco::Nullable<int> type = row.getNullableVar<int>(Row::_COL_ID_BN_OBJECT_TYPE);
		// The text comes from the BACnet stack's own list. A row without a type gives the empty
		// text, so no lookup is made with a number that is not there.
		return type.isNull() ? std::string() : std::string(bactext_object_type_name(static_cast<unsigned>(type.value())));
	}

	/// The type's name and the instance; with metadata the stored Object_Name where the object has one.
	std::string objectName(const Entity& row, bool metadata)
	{
		std::string standard = typeName(row);
		standard += ',';
		standard += RowWrapper::textOf(row, Row::_COL_INSTANCE_NR);
		if (!metadata)
			return standard;
		try
		{
			ZT::BACnet::Entity::BnDeviceObjectProperty* pName =
				readingRelated<Row>(row).findBnDeviceObjectProperty(static_cast<BACNET_PROPERTY_ID>(PROPERTY_OBJECT_NAME));
			if (!pName)
				return standard;
			using Property = ZT::BACnet::Entity::BnDeviceObjectProperty;
			if (!pName->vars.at(static_cast<std::size_t>(Property::_COL_VALUE)).isEmpty())
				return RowWrapper::textOf(*pName, Property::_COL_VALUE);
			const ZT::BACnet::Entity::BnDeviceObjectPropertyValue* pValue = pName->getBnDeviceObjectPropertyValue();
			using Value = ZT::BACnet::Entity::BnDeviceObjectPropertyValue;
			if (pValue && !pValue->vars.at(static_cast<std::size_t>(Value::_COL_VALUE)).isEmpty())
				return RowWrapper::textOf(*pValue, Value::_COL_VALUE);
		}
		catch (const Poco::Exception&)
		{
			// A name that cannot be read leaves the standard one.
		}
		return standard;
	}

	void markupObjectName(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		// Without metadata categories the standard name is shown even where a name is stored,
		// which spares the search for the name property.
		RowWrapper::markupValue(property, factory, top, objectName(row, !factory._metadataCategories.empty()),
			std::string(), std::string(), RowWrapper::readOnly(factory));
	}

	void markupTypeName(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		RowWrapper::markupValue(property, factory, top, typeName(row), std::string(), std::string(), RowWrapper::readOnly(factory));
	}

	void markupType(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const std::string type = RowWrapper::textOf(row, property.column);
		// An empty text means that there is no type, and it is shown as null before a link could
		// be built from it. The name beside the link is filled in only with metadata.
		if (type.empty())
			RowWrapper::markupNull(property, factory, top);
		else
			RowWrapper::markupValue(property, factory, top, type,
				RowWrapper::link(factory, ConstMarkupHelper::URL_BACNET_CONFIGS_OBJECT_TYPES, type),
				factory._metadataCategories.empty() ? std::string() : typeName(row));
	}

	void markupDevice(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const std::string device = RowWrapper::textOf(row, property.column);
		if (device.empty())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		std::string instance;
		// The device's instance serves as the display name of the link. It takes a read of the
		// related device, so it is fetched only when metadata is wanted; the key and the link do
		// not depend on it.
		if (!factory._metadataCategories.empty())
		{
			try
			{
				ZT::BACnet::Entity::BnDevice* pDevice = readingRelated<Row>(row).getBnDevice();
				if (pDevice)
					instance = BnDevice::deviceInstance(*pDevice);
			}
			catch (const Poco::Exception&)
			{
				// A device that cannot be read leaves the display name empty.
			}
		}
		RowWrapper::markupValue(property, factory, top, device,
			RowWrapper::link(factory, ConstMarkupHelper::URL_BACNET_CONFIGS_DEVICES, device), instance);
	}

	/// A reference to a stored row: taken only when it names one (1 or more), refused otherwise.
	void storeReference(const PropertyDescriptor& property, Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		// The bounds passed are those of int, to match the cast below. "17" is stored as 17, while
		// "0" and "-3" fail the test for 1 or more and throw before the column is changed.
		const Poco::Int64 key = RowWrapper::integerOf(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
		if (key < 1)
			throw Poco::InvalidArgumentException("no row is named", property.name);
		row.setVar(property.column, static_cast<int>(key), true);
	}

	/// The same in a body, where a reference that names no row is passed over.
	void storeReferenceIfAny(const PropertyDescriptor& property, Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		// A body that gives 0 here leaves the column as it was and raises no error, where
		// storeReference() alone would refuse it.
		if (RowWrapper::integerOf(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) >= 1)
			storeReference(property, row, text, member);
	}

	// In each hook the first function writes the property and the second stores it; nullptr marks
	// a side that the hook does not take over. The descriptor table holds pointers to these
	// objects, so they need static lifetime.
	const PropertyHook OBJECT_NAME{markupObjectName, nullptr};
	const PropertyHook TYPE_NAME{markupTypeName, nullptr};
	const PropertyHook TYPE{markupType, nullptr};
	const PropertyHook DEVICE{markupDevice, storeReference};
	const PropertyHook DEVICE_IN_BODY{nullptr, storeReferenceIfAny};

	std::string displayName(const Entity& row)
	{
		// The display name asks for the stored name every time, unlike the object name property,
		// which does so only with metadata.
		return objectName(row, true);
	}
}

// These two carry a store function but no markup function, so another class's table can use them
// and still show the column its own way. BnDeviceObjectProperty points to them for its reference
// to the device object.
const PropertyHook BnDeviceObject::REFERENCE{nullptr, storeReference};
const PropertyHook BnDeviceObject::REFERENCE_IN_BODY{nullptr, storeReferenceIfAny};

namespace
{
	const long long WILDCARD_INSTANCE = 4194303;
		// The highest instance names every object of its type in a Who-Has or a reference: no object has it.
}

const RowDescriptor& BnDeviceObject::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	using Property = ZT::BACnet::Entity::BnDeviceObjectProperty;
	// The device identifier is listed twice for one column: the first entry is shown and serves
	// the mapper with the strict hook, the second is hidden and serves bodies with the lenient
	// one. Merging them would give both paths the same answer to a key below 1. The instance may
	// run from 0 to 4194302, one below the wildcard. The cast on addBnDeviceObjectProperty selects
	// the overload that takes a property by reference.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_BN_DEVICE_OBJECT},
		.type = C::OBJECT_4242_BACNET_OBJECT, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DEVICE_OBJECT,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_OBJECT_NAME, .baseType = M::BASE_STRING, .column = -1, .shown = P::SHOWN_DERIVED,
				.read = P::READ_NOT, .uses = 0, .hook = &OBJECT_NAME},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DEVICE,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = P::USE_MAPPER, .hook = &DEVICE,
				.references = "bn_device"},
			{.name = C::PROPERTY_DEVICE_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_BN_DEVICE,
				.shown = P::SHOWN_NOT, .read = P::READ_NOT, .uses = P::USE_BODIES, .hook = &DEVICE_IN_BODY,
				.references = "bn_device", .belowOne = P::BELOW_ONE_IS_NONE},
			{.name = C::PROPERTY_OBJECT_TYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_OBJECT_TYPE, .shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_ALL, .hook = &TYPE,
				.required = true, .references = "bn_object_type"},
			{.name = C::PROPERTY_OBJECT_TYPE_NAME, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .uses = 0, .hook = &TYPE_NAME},
			{.name = C::PROPERTY_OBJECT_INSTANCE_NR, .baseType = M::BASE_UNSIGNED, .column = _COL_INSTANCE_NR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = WILDCARD_INSTANCE - 1, .required = true},
			{.name = C::PROPERTY_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
			{.name = C::PROPERTY_COV_ENABLED, .baseType = M::BASE_UNSIGNED, .column = _COL_COV_ENABLED,
				.shown = P::SHOWN_BOOL_DIGIT, .read = P::READ_BOOL_ONE, .uses = P::USE_ALL,
				.kind = P::KIND_BOOLEAN},
		},
		.jsonOrder = {C::PROPERTY_OBJECT_IDENTIFIER, C::PROPERTY_DEVICE_IDENTIFIER, C::PROPERTY_OBJECT_TYPE_IDENTIFIER,
			C::PROPERTY_OBJECT_INSTANCE_NR, C::PROPERTY_COV_ENABLED, C::PROPERTY_ENABLED},
		.policy = &RowWrapper::APPS_AND_BACNET,
		.collections = {nestedRows<BnDeviceObjectProperty, Property, Row>(C::PROPERTY_PROPERTIES, false, true,
			static_cast<bool (Row::*)(Property&)>(&Row::addBnDeviceObjectProperty))},
		.displayNameHook = displayName, .source = __FILE__};
	return table;
}

BnDeviceObject::BnDeviceObject():
	RowClass(false)
{
}

BnDeviceObject::~BnDeviceObject() = default;

} } } // namespace ZT::TovakWeb::Entity
