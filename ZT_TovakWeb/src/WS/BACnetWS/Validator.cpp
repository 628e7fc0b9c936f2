//
// Validator.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/Validator.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_TovakWeb/WS/ConstBACnetBaseTypes.h"
#include "ZT_TovakWeb/WS/ConstErrorTexts.h"
#include "ZT_TovakWeb/WS/ConstMarkupHelper.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"
#include "../WebLog.h"

#include <bacnet-stack/names.h>

#include <Poco/NumberParser.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Log definition number that refuse() writes with each refusal.
const unsigned int Validator::LOG_DEF_VALUE_REFUSED = 3034;

namespace
{
	// Parses in 64 bits before comparing, so 300 against a limit of 255 is refused and not wrapped
	// to 44.
	bool unsignedAtMost(const std::string& text, Poco::UInt64 limit)
	{
		Poco::UInt64 value = 0;
		return Poco::NumberParser::tryParseUnsigned64(text, value, ',') && value <= limit;
	}

	// 1023 is 2^10 - 1 and, below, 4194303 is 2^22 - 1: the highest numbers the two bit fields
	// hold.
	const Poco::UInt64 LAST_OBJECT_TYPE = 1023;
	const Poco::UInt64 LAST_INSTANCE = 4194303;

	bool isObjectIdentifier(const std::string& value)
		/// An object identifier has ten bits for its type and 22 for its instance: larger numbers would
		/// name another object once packed.
	{
		// Expects a type and an instance: "8,1234" and "device,1234" pass, while "8" and
		// "8,4194304" are refused.
		const std::vector<std::string> pieces = ParseHelper().splitString(value, ",", true);
		if (pieces.size() != 2 || !unsignedAtMost(pieces[1], LAST_INSTANCE))
			return false;
		unsigned int type = 0;
		// The type may be a number or a name known to bacnet-stack. The index found is not used,
		// just whether the lookup succeeded.
		return unsignedAtMost(pieces[0], LAST_OBJECT_TYPE) || bactext_object_type_index(pieces[0].c_str(), &type);
	}
}

// Exactly one digit is taken; words such as "true" are refused.
bool Validator::validateBooleanValue(const std::string& text)
{
	return text == "1" || text == "0";
}

bool Validator::validateUnsignedValue(const std::string& text)
{
	Poco::UInt64 value = 0;
	return Poco::NumberParser::tryParseUnsigned64(text, value, ',');
}

bool Validator::validateSignedValue(const std::string& text)
{
	Poco::Int64 value = 0;
	return Poco::NumberParser::tryParse64(text, value, ',');
}

// The decimal separator is a point whatever the locale.
bool Validator::validateRealValue(const std::string& text)
{
	double value = 0;
	return Poco::NumberParser::tryParseFloat(text, value, '.', ',');
}

bool Validator::validateUnsigned8Value(const std::string& text)
{
	return unsignedAtMost(text, 255);
}

bool Validator::validateUnsigned16Value(const std::string& text)
{
	return unsignedAtMost(text, 65535);
}

bool Validator::validateUnsigned32Value(const std::string& text)
{
	return validateUnsignedValue(text);
}

// Checks one member of a reference, chosen by its property name. The result starts as accepted and
// a branch can only turn it into a refusal; a name that is none of those listed is refused too.
void Validator::validateDeviceObjectPropertyReference(const std::string& property, const std::string& value,
	Result& result)
{
	result = Result(true, std::string());
	if (property == ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER || property == ConstMarkupHelper::PROPERTY_DEVICE_IDENTIFIER)
	{
		if (!isObjectIdentifier(value))
			refuse(ConstErrorTexts::BACNET_WRITE_NOT_OBJECT_IDENTIFIER, result);
	}
	else if (property == ConstMarkupHelper::PROPERTY_PROPERTY_IDENTIFIER)
	{
		// A property may come as a number or by name; the name is looked up when the text is no
		// number.
		if (!validateUnsigned32Value(value) && bactext_property_id(value.c_str()) < 0)
			refuse(ConstErrorTexts::BACNET_WRITE_NOT_PROPERTY_IDENTIFIER, result);
	}
	else if (property == ConstBACnetBaseTypes::PROP_PROPERTY_ARRAY_INDEX)
	{
		// Signed, so "-1" passes as an index.
		if (!validateSignedValue(value))
			refuse(ConstErrorTexts::BACNET_WRITE_NOT_ARRAY_INDEX, result);
	}
	else
		refuse(ConstErrorTexts::BACNET_WRITE_NOT_REFERENCE_MEMBER, result);
}

// For a property already in the database: its object and its catalogue row are looked up from the
// property's id, then the common check runs with the object as the port's owner.
void Validator::validateBACnetConfigsObjectProperty(int property, int port, Result& result)
{
	const int object = Database::getBACnetObjectKeyIDFromBACnetPropertyID(property);
	validatePortOfProperty(port, Database::getBACnetPropertyInObjectKeyIDFromBACnetPropertyID(property),
		[object](int candidate) { return Database::getDoesPortExistUnderBACnetDevice(candidate, object); }, result);
}

// Takes the ids from the row itself. NULL becomes -1, which for the port means that none is set.
void Validator::validateBACnetConfigsObjectProperty(const ZT::BACnet::Entity::BnDeviceObjectProperty& row,
	Result& result)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	const Poco::Nullable<int> port = row.getNullableVar<int>(Row::_COL_ID_DV_PORT);
	const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
	const Poco::Nullable<int> object = row.getNullableVar<int>(Row::_COL_ID_BN_DEVICE_OBJECT);
	// A row without catalogue row or object cannot name a port that belongs to it.
	const int owner = object.isNull() ? -1 : object.value();
	validatePortOfProperty(port.isNull() ? -1 : port.value(), propertyInObject.isNull() ? -1 : propertyInObject.value(),
		[owner](int candidate) { return Database::getDoesPortExistUnderBACnetDevice(candidate, owner); }, result);
}

// Here the port must belong to the given controller, so the row's device object is not read.
void Validator::validateBACnetConfigsObjectProperty(const ZT::BACnet::Entity::BnDeviceObjectProperty& row,
	int controller, Result& result)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	const Poco::Nullable<int> port = row.getNullableVar<int>(Row::_COL_ID_DV_PORT);
	const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
	validatePortOfProperty(port.isNull() ? -1 : port.value(), propertyInObject.isNull() ? -1 : propertyInObject.value(),
		[controller](int candidate) { return Database::getDoesPortExistUnderController(candidate, controller); }, result);
}

// Common end of the three overloads, which differ in how they find the ids and in the portIsThere
// test they pass.
void Validator::validatePortOfProperty(int port, int propertyInObject, const std::function<bool(int)>& portIsThere,
	Result& result)
{
	result = Result(true, std::string());
	// No port is a valid setting and needs no database query.
	if (port == -1)
		return;
	// The property must be one that connects to a port before the port itself is looked up. When
	// both conditions fail, the refusal therefore names the property as the reason.
	if (Database::getPortConnectFromBACnetPropertiesInObject(propertyInObject) != 1)
		refuse(ConstErrorTexts::BACNET_CONFIGS_PORT_NOT_SET_TO_PROPERTY, result);
	else if (!portIsThere(port))
		refuse(ConstErrorTexts::BACNET_CONFIGS_PORT_NOT_EXISTS, result);
}

// Logs and sets the result in one place, so a refusal made through here leaves a log entry with
// the same text the caller receives.
void Validator::refuse(const char* text, Result& result)
{
	writeLog(LOG_DEF_VALUE_REFUSED, text);
	result = Result(false, text);
}

} } } // namespace ZT::TovakWeb::BACnetWS
