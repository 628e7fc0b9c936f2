//
// BnDeviceObjectProperty.cpp
//

#include "Entities/BnDeviceObjectProperty.h"

#include "Entities/BnDeviceObject.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/Entity/Names.h"
#include "ZT_Utility/Data/EntityRead.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "bacnet-stack/names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
using Poco::RemotingNG::JSONRPC::JSValue;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::TovakWeb::BACnetWS::Database;
using ZT::Utility::Data::Entity;

namespace
{
	// Shows and stores the properties of a BACnet object, whose values need a treatment chosen by
	// data type. The row's reference to a property-in-object entry is the pivot: typingOf() looks
	// up the data type and structure by it, and markupStoredValue() and storeValue() both act on
	// the answer. The reference therefore has to be in the row before a value is stored. When
	// shown, a value may also come from a related value row. retrieve() reads one row by its key
	// through the caller's server object.
	const Poco::Int64 NO_PORT = -1;

	// BACnet leaves property numbers from 512 up to vendors, so the standard has no names for
	// them.
	const int FIRST_PROPRIETARY_PROPERTY = 512;
	// Has to match the stack's text character for character, because propertyName() recognises a
	// reserved number by comparing with it.
	const char* const RESERVED_NAME = "Reserved for Use by ASHRAE";

	/// The stack's name of the property; a proprietary one by the catalogue's name where it has one,
	/// a reserved one by its number.
	std::string propertyName(const Entity& row)
	{
		const Poco::Nullable<int> property = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTY_TYPE);
		if (property.isNull())
			return std::string();
		std::string name = bactext_property_name(static_cast<unsigned>(property.value()));
		if (property.value() >= FIRST_PROPRIETARY_PROPERTY)
		{
			// The catalogue is asked only for numbers from 512 up. When it has no name, the one
			// from the stack stays.
			const std::string own = Database::getBACnetPropertyName(property.value());
			if (!own.empty())
				name = own;
		}
		// Property 77 keeps the stack's "object-name". A number that the stack calls reserved is
		// shown as its digits, so that two such properties can be told apart.
		return name == RESERVED_NAME ? std::to_string(property.value()) : name;
	}

	struct Typing
	{
		int dataType = -1;
		int structure = -1;
			///< -1 for a row without a properties-in-object row: a primitive value.

		bool isComplex() const
		{
			// Either test is enough: a data type that isDataTypeImplemented() accepts, or a
			// structure above 0. A structure of 0 or -1 does not by itself make the value complex.
			return BaseHandlerHelper::isDataTypeImplemented(dataType) || structure > 0;
		}
	};

	// Each call makes two lookups with the same key, so a caller that needs both parts keeps the
	// result in a local, as markupStoredValue() and storeValue() do.
	Typing typingOf(int propertyInObject)
	{
		Typing typing;
		typing.dataType = Database::getBACnetDataTypeFromBACnetPropertyInObjectID(propertyInObject);
		typing.structure = Database::getStructureFromBACnetPropertyInObjectID(propertyInObject);
		return typing;
	}

	Typing typingOf(const Entity& row)
	{
		const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
		// Without a reference there is nothing to look up, and both members keep their default of
		// -1.
		return propertyInObject.isNull() ? Typing() : typingOf(propertyInObject.value());
	}

	void markupPropertyInObject(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const std::string key = RowWrapper::textOf(row, property.column);
		if (key.empty())
			RowWrapper::markupNull(property, factory, top);
		else
			RowWrapper::markupValue(property, factory, top, key,
				RowWrapper::link(factory, ConstMarkupHelper::URL_BACNET_CONFIGS_PROPERTIES_IN_OBJECT_TYPE, key),
				factory._metadataCategories.empty() ? std::string() : propertyName(row));
	}

	void markupPropertyName(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		RowWrapper::markupValue(property, factory, top, propertyName(row), std::string(), std::string(), RowWrapper::readOnly(factory));
	}

	void markupIsComplex(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		// Follows the same isComplex() test that storeValue() branches on, so the flag tells a
		// client which form of value a write of this row takes.
		RowWrapper::markupValue(property, factory, top, typingOf(row).isComplex() ? "1" : "0", std::string(),
			std::string(), RowWrapper::readOnly(factory));
	}

	void markupStoredValue(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const Typing typing = typingOf(row);
		// isEmpty() is true only for a column that holds no value at all, so a stored text of
		// length zero still counts as the row's own value and goes to decodeValue(). The fallback
		// below differs: there an empty text is shown as null.
		if (!row.vars.at(static_cast<std::size_t>(property.column)).isEmpty())
		{
			std::string text = RowWrapper::textOf(row, property.column);
			BaseHandlerHelper::decodeValue(factory, text, typing.dataType, typing.structure, top);
			return;
		}
		// A row without its own value shows the one of its value row, where it has one.
		std::string text;
		try
		{
			using Value = ZT::BACnet::Entity::BnDeviceObjectPropertyValue;
			const Value* pValue = readingRelated<Row>(row).getBnDeviceObjectPropertyValue();
			if (pValue && !pValue->vars.at(static_cast<std::size_t>(Value::_COL_VALUE)).isEmpty())
				text = RowWrapper::textOf(*pValue, Value::_COL_VALUE);
		}
		catch (const Poco::Exception&)
		{
			// A failed read of the value row ends as a null value, and the rest of the row is
			// still written.
			text.clear();
		}
		if (text.empty())
			RowWrapper::markupNull(property, factory, top);
		else
			BaseHandlerHelper::decodeValue(factory, text, typing.dataType, typing.structure, top);
	}

	void storePropertyInObject(const PropertyDescriptor&, Entity& row, const std::string& text, const JSValue*)
	{
		// 0 is the lowest number passed as a bound, unlike the port hooks, which allow negative
		// ones. storeValue() reads this reference back to choose its treatment, so it has to be
		// stored first.
		static_cast<Row&>(row).setIdBnPropertiesInObject(static_cast<int>(RowWrapper::integerOf(text, 0,
			std::numeric_limits<int>::max())));
	}

	/// A plain write of the port: the decimal number as given (the empty text, NULL, never reaches it). The
	/// server and the bus side read -1 as no port, as they read NULL.
	void storePort(const PropertyDescriptor& property, Entity& row, const std::string& text, const JSValue*)
	{
		// A negative number is kept here, so "-1" is stored as -1, whereas storePortInBody() turns
		// the same text into NULL.
		row.setVar(property.column, static_cast<int>(RowWrapper::integerOf(text, std::numeric_limits<int>::min(),
			std::numeric_limits<int>::max())), true);
	}

	/// The port in a body: the empty text and a negative number leave the property without a port (NULL).
	void storePortInBody(const PropertyDescriptor& property, Entity& row, const std::string& text, const JSValue*)
	{
		// The test for empty text comes first, so integerOf() is not called without digits. ""
		// becomes -1 and then NULL, "-5" becomes NULL too, "0" is stored as 0 and "12" as 12.
		const int port = text.empty() ? -1 : static_cast<int>(RowWrapper::integerOf(text,
			std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
		if (text.empty() || port < 0)
			row.setNullableVar<int>(property.column, Poco::Nullable<int>());
		else
			row.setNullableVar<int>(property.column, Poco::Nullable<int>(port));
	}

	/// The value through the codec of the row's data type: a primitive value is kept as its text (the
	/// empty text as NULL), a constructed one is taken as JSON (a JSON body's member as it is, any other
	/// text parsed as a JSON document).
	void storeValue(const PropertyDescriptor& property, Entity& row, const std::string& text, const JSValue* member)
	{
		Row& propertyRow = static_cast<Row&>(row);
		const Typing typing = typingOf(propertyRow.getIdBnPropertiesInObject());
		if (!typing.isComplex())
		{
			const ZT::BACnet::ValueContainer value = RowWrapper::primitiveValueOf(property.name, text, member);
			if (text.empty())
				row.setVar(property.column, Poco::Dynamic::Var(), true);
			else
				propertyRow.setValue(value);
			return;
		}
		propertyRow.setValue(BaseHandlerHelper::encodeComplexValue(text, member, typing.dataType, typing.structure,
			RowWrapper::textOf(row, property.column)));
	}

	const PropertyHook PROPERTY_IN_OBJECT{markupPropertyInObject, storePropertyInObject};
	const PropertyHook PROPERTY_NAME{markupPropertyName, nullptr};
	const PropertyHook IS_COMPLEX{markupIsComplex, nullptr};
	const PropertyHook VALUE{markupStoredValue, storeValue, true};
	// The two port hooks leave markup to the table's shown mode and differ only in how they store
	// a negative or empty port.
	const PropertyHook PORT{nullptr, storePort};
	const PropertyHook PORT_IN_BODY{nullptr, storePortInBody};
}

const RowDescriptor& BnDeviceObjectProperty::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Some properties have several entries for one column because each way in has its own rule.
	// The device object reference uses the strict hook for the mapper, the lenient one for JSON,
	// and a plain grouped integer without a hook for XML; the port has one entry for the mapper
	// and one for bodies. Only the first entry of each is shown, so the property is not written
	// twice. USE_XML_LAST on the value keeps it behind the property-in-object reference that
	// storeValue() depends on.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_BN_DEVICE_OBJECT_PROPERTY},
		.type = C::OBJECT_4242_BACNET_OBJECT_PROPERTY, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_DEVICE_OBJECT_PROPERTY, .shown = P::SHOWN_INT, .read = P::READ_KEY,
				.uses = P::USE_BODIES},
			{.name = C::PROPERTY_DEVICE_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_DEVICE_OBJECT, .shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = P::USE_MAPPER,
				.link = C::URL_BACNET_CONFIGS_OBJECTS, .hook = &BnDeviceObject::REFERENCE, .references = "bn_device_object"},
			{.name = C::PROPERTY_DEVICE_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_DEVICE_OBJECT, .shown = P::SHOWN_NOT, .read = P::READ_NOT, .uses = P::USE_JSON,
				.hook = &BnDeviceObject::REFERENCE_IN_BODY, .references = "bn_device_object", .belowOne = P::BELOW_ONE_IS_NONE},
			{.name = C::PROPERTY_DEVICE_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_DEVICE_OBJECT, .shown = P::SHOWN_NOT, .read = P::READ_INT_GROUPED,
				.uses = P::USE_XML},
			{.name = C::PROPERTY_PROPERTY_IN_OBJECT_TYPE_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_PROPERTIES_IN_OBJECT, .shown = P::SHOWN_INT, .read = P::READ_NOT,
				.uses = P::USE_ALL, .hook = &PROPERTY_IN_OBJECT, .references = "bn_properties_in_object"},
			{.name = C::PROPERTY_PROPERTY_IN_OBJECT_TYPE_NAME, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .uses = 0, .hook = &PROPERTY_NAME},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_INTEGER, .column = _COL_ID_DV_PORT,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = P::USE_MAPPER, .link = C::URL_PERIPHERALS_PORTS,
				.hook = &PORT, .references = "dv_port", .none = NO_PORT, .emptyIsNull = true},
			{.name = C::PROPERTY_PORT_IDENTIFIER, .baseType = M::BASE_INTEGER, .column = _COL_ID_DV_PORT,
				.shown = P::SHOWN_NOT, .read = P::READ_NOT, .uses = P::USE_BODIES, .hook = &PORT_IN_BODY},
			{.name = C::PROPERTY_POLL_RATE, .baseType = M::BASE_UNSIGNED, .column = _COL_POLL_RATE_SEC,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED_OR_NULL, .uses = P::USE_ALL},
			{.name = C::PROPERTY_PROPERTY_IDENTIFIER, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_BN_PROPERTY_TYPE, .shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_VALUE, .baseType = M::BASE_STRING, .column = _COL_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = P::USE_ALL | P::USE_XML_LAST, .hook = &VALUE},
			{.name = C::PROPERTY_IS_COMPLEX, .baseType = M::BASE_UNSIGNED, .column = -1, .shown = P::SHOWN_DERIVED,
				.read = P::READ_NOT, .uses = 0, .hook = &IS_COMPLEX},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .displayNameHook = propertyName, .source = __FILE__};
	return table;
}

// Changes the caller's server object: the condition set here stays in it after the call, so a
// server used again needs its own condition set first.
int BnDeviceObjectProperty::retrieve(Row& row, int id, ZT::Utility::Data::EntityServer& server)
{
	server.extraWhere = ZT::BACnet::Entity::Names::ID_BN_DEVICE_OBJECT_PROPERTY + "=?";
	// The condition has one placeholder, so the list must hold exactly one value. Values left from
	// an earlier query would otherwise come before the key and be bound in its place.
	server.extraWhereValues.clear();
	server.extraWhereValues.emplace_back(id);
	return ZT::Utility::Data::readRow(row, server);
}

BnDeviceObjectProperty::BnDeviceObjectProperty():
	RowClass(false)
{
}

BnDeviceObjectProperty::~BnDeviceObjectProperty() = default;

} } } // namespace ZT::TovakWeb::Entity
