//
// Validator.cpp
//

#include "WS/BACnetWS/Core/Validator.h"

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/StoredValueCheck.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Networking/NetworkingTree.h"
#include "WS/ConfigValue.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"
#include "WS/WebLog.h"

#include "ZT_Utility/ConvertIt.h"

#include <bacnet-stack/names.h>

#include <Poco/DateTime.h>
#include <Poco/Format.h>
#include <Poco/NumberParser.h>

#include <climits>
#include <map>
#include <regex>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Decides whether a text or a record may be stored or applied: BACnet values, references and rows,
// and the settings of network and clock. The outcome is a bool for a single text, or a Result of
// flag and message, which refuse fills and logs. The network settings are checked in two ways: a
// whole record, where fields can be compared with each other, and one property by name, looked up
// in a table of rules. The whole-record checks stop at the first fault. Some BACnet checks only
// ever turn a Result to refused, so their caller must start it as accepted.
const unsigned int Validator::LOG_DEF_VALUE_REFUSED = 3034;
const char* const Validator::NO_SUCH_PROPERTY = "No such property";

namespace
{
	bool unsignedAtMost(const std::string& text, Poco::UInt64 limit)
	{
		return ConfigValue::isUnsigned(text, limit);
	}

	// The largest number that ten bits hold, 2^10 - 1; the instance limit below is 2^22 - 1. Both
	// limits are themselves allowed.
	const Poco::UInt64 LAST_OBJECT_TYPE = 1023;
	const Poco::UInt64 LAST_INSTANCE = 4194303;

	bool isObjectIdentifier(const std::string& value)
		/// An object identifier has ten bits for its type and 22 for its instance: larger numbers would
		/// name another object once packed.
	{
		const std::vector<std::string> segments = ParseHelper().splitString(value, ",", true);
		// Exactly two parts are needed, so "2" alone fails, as does "2,4194304" with an instance
		// one too large.
		if (segments.size() != 2 || !unsignedAtMost(segments[1], LAST_INSTANCE))
			return false;
		unsigned int type = 0;
		// The type may be a number or a name known to the BACnet stack, so "2,5" and
		// "analog-value,5" both pass. The index found for a name is not used further.
		return unsignedAtMost(segments[0], LAST_OBJECT_TYPE) || bactext_object_type_index(segments[0].c_str(), &type);
	}
}

// The digits alone count: "true" and "false" are refused. The rule tables use this check through
// isBoolean, and the whole DDNS record turns its flag into one of these digits to pass it.
bool Validator::validateBooleanValue(const std::string& text)
{
	return text == "1" || text == "0";
}

bool Validator::validateUnsignedValue(const std::string& text)
{
	return ConfigValue::isUnsigned(text);
}

// Only whether Poco can read the text as a 64-bit number counts; the number itself is dropped. The
// comma is the thousands separator, so "1,000" reads as 1000.
bool Validator::validateSignedValue(const std::string& text)
{
	Poco::Int64 value = 0;
	return Poco::NumberParser::tryParse64(text, value, ',');
}

// The point is the decimal separator and the comma the thousands separator, whatever the locale:
// "1,234.5" is read as 1234.5.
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

// Sets no limit of its own: the bound is the one that ConfigValue::isUnsigned applies when it is
// given none.
bool Validator::validateUnsigned32Value(const std::string& text)
{
	return validateUnsignedValue(text);
}

// Checks one member of a reference, chosen by its name. The result is started as accepted here, so
// the caller need not prepare it; a name that is no member of a reference is refused as well.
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
		// A number passes without a look at the stack's table of names; only a text that is no
		// number must be a property name found there.
		if (!validateUnsigned32Value(value) && bactext_property_id(value.c_str()) < 0)
			refuse(ConstErrorTexts::BACNET_WRITE_NOT_PROPERTY_IDENTIFIER, result);
	}
	else if (property == ConstBACnetBaseTypes::PROP_PROPERTY_ARRAY_INDEX)
	{
		// Signed, unlike the property identifier, so a negative index such as -1 passes.
		if (!validateSignedValue(value))
			refuse(ConstErrorTexts::BACNET_WRITE_NOT_ARRAY_INDEX, result);
	}
	else
		refuse(ConstErrorTexts::BACNET_WRITE_NOT_REFERENCE_MEMBER, result);
}

namespace
{
	const char* const VALUE_NOT_READABLE = "Value not readable as the property's data type";
	const char* const OBJECT_NAME_TAKEN = "Another object of the device has this Object_Name";
	const char* const NOT_OF_THE_OBJECTS_TYPE = "Names no property of the object's type";
	const char* const PROPERTY_HAS_ITS_ROW = "The object has a row of this property";
}

// Judges a stored text against the data type of its catalogue row. The result is only touched by a
// refusal: when the catalogue gives no usable descriptor the method returns with the result as it
// came, so the caller must have started it as accepted. A negative object means that there is no
// stored object to look up neighbouring values in.
void Validator::validateObjectPropertyValue(int propertyInObject, const std::string& value, Result& result, int object)
{
	// The descriptor as the server's decoder takes it from the catalogue; the row's reference check answers
	// for a catalogue row that is not there.
	const int objectType = Database::getBACnetObjectTypeOfPropertyInObject(propertyInObject);
	const int propertyType = Database::getBACnetPropertyType(propertyInObject);
	ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
	if (objectType < 0 || propertyType < 0
		|| !ZT::BACnet::ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectType),
			static_cast<BACNET_PROPERTY_ID>(propertyType), descriptor))
		return;
	// Empty text and "NULL" are the same here. They are refused only if every condition below
	// holds: the type is neither Null nor a character string, the descriptor does not allow empty,
	// and managedInternally is even and not 4. With managedInternally at 2 the text is refused,
	// while 3 and 4 let it go on to the check.
	const bool none = value.empty() || value == "NULL";
	// The start reads no value as nothing where the object computes the value on read; an object that takes
	// a number or a flag from its stored text at its start (a trend log's buffer size) has none to take.
	if (none && descriptor.tag != BACNET_APPLICATION_TAG_NULL && descriptor.tag != BACNET_APPLICATION_TAG_CHARACTER_STRING
		&& !descriptor.emptyAllowed && (descriptor.managedInternally & 1) == 0 && descriptor.managedInternally != 4)
	{
		refuse(VALUE_NOT_READABLE, "no value where the object takes one", result);
		return;
	}
	std::string reason;
	// Lets the check read other stored properties of the same object when the value depends on
	// them. Without an object it answers with no value and leaves the database alone.
	const ZT::BACnet::StoredValueCheck::StoredText sibling = [object](BACNET_PROPERTY_ID property) {
		return object < 0 ? std::nullopt : Database::getStoredBACnetPropertyText(object, static_cast<int>(property));
	};
	// Anything but ACCEPTED is a refusal. The reason is filled by the check and copied into the
	// result's message, so the local string may end with this method.
	if (ZT::BACnet::StoredValueCheck::check(static_cast<BACNET_OBJECT_TYPE>(objectType),
			static_cast<BACNET_PROPERTY_ID>(propertyType), descriptor, value, sibling, reason)
		!= ZT::BACnet::StoredValueCheck::ACCEPTED)
		refuse(VALUE_NOT_READABLE, reason.c_str(), result);
}

// Takes the keys and the value out of a row for the check above, then adds the check of an
// object's name. The result must come in as accepted: an untouched value returns early without
// setting it, and the name check runs only while the flag is still true. The bit of a changed
// column lies at _BIT_NR_COL_START plus the column's number.
void Validator::validateObjectPropertyValue(const ZT::BACnet::Entity::BnDeviceObjectProperty& row, Result& result)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	using Entity = ZT::Utility::Data::Entity;
	// A stored row keeps the value that it has unless the write changes it; a new row is stored with its value.
	if (!Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW)
		&& !Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + static_cast<unsigned int>(Row::_COL_VALUE)))
		return;
	const Poco::Nullable<std::string> value = row.getNullableVar<std::string>(Row::_COL_VALUE);
	const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
	const Poco::Nullable<int> object = row.getNullableVar<int>(Row::_COL_ID_BN_DEVICE_OBJECT);
	// A null value is judged like an empty text, and a null object becomes -1, which turns off the
	// look at sibling properties. Without a catalogue key there is no type to judge by, so the
	// value is not checked.
	if (!propertyInObject.isNull())
		validateObjectPropertyValue(propertyInObject.value(), value.isNull() ? std::string() : value.value(), result,
			object.isNull() ? -1 : object.value());
	// A new row's object key may only name it in the body; the insert of its object checks its name.
	if (std::get<0>(result) && !Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW) && !propertyInObject.isNull()
		&& !object.isNull() && !value.isNull() && Database::getBACnetPropertyType(propertyInObject.value()) == PROP_OBJECT_NAME)
		validateObjectName(Database::getDeviceOfBACnetObject(object.value()), object.value(), value.value(), result);
}

// Checks a change of the catalogue row that an object's property refers to. The stored argument is
// the key before the write, and requested is the key that the write asked for, negative when it
// asked for none. If 15 was requested and the row still holds 12, the write is refused, because
// the key was not taken over.
void Validator::validateObjectPropertyCatalogueRow(const ZT::BACnet::Entity::BnDeviceObjectProperty& row, int stored,
	int requested, Result& result)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	result = Result(true, std::string());
	const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
	const Poco::Nullable<int> object = row.getNullableVar<int>(Row::_COL_ID_BN_DEVICE_OBJECT);
	// The row takes no key that names no catalogue row: it keeps its own, which is no write of the one asked.
	if (requested >= 0 && (propertyInObject.isNull() || propertyInObject.value() != requested))
	{
		refuse(NOT_OF_THE_OBJECTS_TYPE, ConstMarkupHelper::PROPERTY_PROPERTY_IN_OBJECT_TYPE_IDENTIFIER, result);
		return;
	}
	// An unchanged key ends the check here. It must come before the search for an existing row,
	// which could otherwise find this very row and refuse it as a duplicate.
	if (propertyInObject.isNull() || object.isNull() || propertyInObject.value() == stored)
		return;
	// The server reads a row by its catalogue row, of its object's type: any other names no property of the object.
	const int type = Database::getBACnetObjectTypeOfPropertyInObject(propertyInObject.value());
	// The test for a negative type comes first: two lookups that both came back negative would
	// compare equal and let the row through.
	if (type < 0 || type != Database::getBACnetObjectTypeOfObject(object.value()))
		refuse(NOT_OF_THE_OBJECTS_TYPE, ConstMarkupHelper::PROPERTY_PROPERTY_IN_OBJECT_TYPE_IDENTIFIER, result);
	else if (Database::getDoesBACnetPropertyExist(propertyInObject.value(), object.value()))
		refuse(PROPERTY_HAS_ITS_ROW, ConstMarkupHelper::PROPERTY_PROPERTY_IN_OBJECT_TYPE_IDENTIFIER, result);
}

// Sets the result only when the name is taken. A free name leaves an earlier refusal standing, so
// this can follow other checks on the same result.
void Validator::validateObjectName(int device, int object, const std::string& name, Result& result)
{
	if (Database::getIsObjectNameTaken(device, object, name))
		refuse(OBJECT_NAME_TAKEN, result);
}

// For a write of the port alone: the object and the catalogue row are looked up from the key of
// the stored property, and only the port comes from the request.
void Validator::validateBACnetConfigsObjectProperty(int property, int port, Result& result)
{
	const int object = Database::getBACnetObjectKeyIDFromBACnetPropertyID(property);
	validatePortOfProperty(port, Database::getBACnetPropertyInObjectKeyIDFromBACnetPropertyID(property),
		[object](int candidate) { return Database::getDoesPortExistUnderBACnetDevice(candidate, object); }, result);
}

// For a whole row whose object is stored: the keys come from the row itself, and a null key is
// passed on as -1. A null port thereby counts as no port and is accepted.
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

// Tests the port against a controller given by the caller in place of the row's object, so it also
// serves a row whose object key cannot be looked up.
void Validator::validateBACnetConfigsObjectProperty(const ZT::BACnet::Entity::BnDeviceObjectProperty& row,
	int controller, Result& result)
{
	using Row = ZT::BACnet::Entity::BnDeviceObjectProperty;
	const Poco::Nullable<int> port = row.getNullableVar<int>(Row::_COL_ID_DV_PORT);
	const Poco::Nullable<int> propertyInObject = row.getNullableVar<int>(Row::_COL_ID_BN_PROPERTIES_IN_OBJECT);
	validatePortOfProperty(port.isNull() ? -1 : port.value(), propertyInObject.isNull() ? -1 : propertyInObject.value(),
		[controller](int candidate) { return Database::getDoesPortExistUnderController(candidate, controller); }, result);
}

// The common part of the three checks above, which differ only in how they find out whether the
// port is there. The port -1 stands for none and is accepted before any lookup. Otherwise the
// property must be one that takes a port, and only then is portIsThere asked.
void Validator::validatePortOfProperty(int port, int propertyInObject, const std::function<bool(int)>& portIsThere,
	Result& result)
{
	result = Result(true, std::string());
	if (port == -1)
		return;
	if (Database::getPortConnectFromBACnetPropertiesInObject(propertyInObject) != 1)
		refuse(ConstErrorTexts::BACNET_CONFIGS_PORT_NOT_SET_TO_PROPERTY, result);
	else if (!portIsThere(port))
		refuse(ConstErrorTexts::BACNET_CONFIGS_PORT_NOT_EXISTS, result);
}

namespace
{
	using Texts = ConstErrorTexts;
	using Accepts = bool (*)(const std::string&);

	/// The check of one property written alone: its name, what it accepts and the text of a refusal.
	struct Rule
	{
		const char* property;
		// A plain function pointer with one argument. Checks that need limits or combine several
		// conditions therefore get a small wrapper below, so that they fit into a table.
		Accepts accepts;
		const char* text;
	};

	bool isBoolean(const std::string& text)
	{
		return Validator::validateBooleanValue(text);
	}

	bool isIPv4(const std::string& text)
	{
		return ConfigValue::isIPv4(text);
	}

	// For fields that may be left out, such as a second DNS server.
	bool isIPv4OrEmpty(const std::string& text)
	{
		return text.empty() || ConfigValue::isIPv4(text);
	}

	bool isNetmask(const std::string& text)
	{
		return ConfigValue::isNetmask(text);
	}

	bool isInternetInterface(const std::string& text)
	{
		return text == "ETHERNET" || text == "ETHERNET2" || text == "MODEM" || text == "WIRELESS";
	}

	// Differs from the internet side in two values: "MODEM" is refused, and "BOTH" is a choice of
	// its own.
	bool isLanInterface(const std::string& text)
	{
		return text == "ETHERNET" || text == "ETHERNET2" || text == "WIRELESS" || text == "BOTH";
	}

	bool isHardwareMode(const std::string& text)
	{
		return text == "a" || text == "b" || text == "g";
	}

	const int LAST_CHANNEL_2_4_GHZ = 14;
	const int LAST_CHANNEL_5_GHZ = 196;

	// A channel written alone cannot be compared with the hardware mode, so the higher limit holds
	// for all modes. Channel 36 passes here, but the whole record refuses it when the mode is "g".
	bool isChannel(const std::string& text)
	{
		return ConfigValue::isSigned(text, 1, LAST_CHANNEL_5_GHZ);
	}

	bool isUnsigned8(const std::string& text)
	{
		return ConfigValue::isUnsigned(text, 255);
	}

	// The limit lets a text that passes fit into an int.
	bool isLeaseTime(const std::string& text)
	{
		return ConfigValue::isUnsigned(text, INT_MAX);
	}

	bool isPort(const std::string& text)
	{
		return ConfigValue::isSigned(text, 1, 65535);
	}

	// A network name and pass phrase stand as one word in the files of hostapd and ifupdown, and between
	// double quotes in wpa_supplicant's.

	bool isWordSSID(const std::string& text)
	{
		return ConfigValue::isSSID(text) && ConfigValue::isWord(text);
	}

	/// hostapd's file is split at "=" alone: a name of several words stays whole.
	bool isAccessPointSSID(const std::string& text)
	{
		return ConfigValue::isSSID(text) && ConfigValue::isSpacedWord(text);
	}

	bool isWordPassphrase(const std::string& text)
	{
		return ConfigValue::isPassphrase(text) && ConfigValue::isWord(text);
	}

	// A double quote inside the name would end the quoted string in the file early. The name need
	// not be a single word here, as it must be in isWordSSID.
	bool isQuotedSSID(const std::string& text)
	{
		return ConfigValue::isSSID(text) && text.find('"') == std::string::npos;
	}

	// Uses isPSK where the access point uses isPassphrase, and bars the double quote for the same
	// reason as the name.
	bool isQuotedPassphrase(const std::string& text)
	{
		return ConfigValue::isPSK(text) && text.find('"') == std::string::npos;
	}

	bool isHostNameOrEmpty(const std::string& text)
	{
		return text.empty() || ConfigValue::isHostName(text);
	}

	bool isPingAddress(const std::string& text)
	{
		return text.empty() || ConfigValue::isIPv4(text) || ConfigValue::isHostName(text);
	}

	bool isPINOrEmpty(const std::string& text)
	{
		return text.empty() || ConfigValue::isPIN(text);
	}

	bool isAPNOrEmpty(const std::string& text)
	{
		return text.empty() || ConfigValue::isAPN(text);
	}

	bool isPhoneNumber(const std::string& text)
	{
		return ConfigValue::isPhoneNumber(text);
	}

	bool isUserNameOrEmpty(const std::string& text)
	{
		return text.empty() || ConfigValue::isUserName(text);
	}

	bool isServicePassword(const std::string& text)
	{
		return ConfigValue::isServicePassword(text);
	}

	bool isProtocol(const std::string& text)
	{
		return ConfigValue::isWord(text);
	}

	// One character from 0 to 3. A whole record passes its number as text, so 10 or -1 fails by
	// its length alone.
	bool isServiceProvider(const std::string& text)
	{
		return text.size() == 1 && text[0] >= '0' && text[0] <= '3';
	}

	bool isPriority(const std::string& text)
	{
		return ConfigValue::isUnsigned(text, 255);
	}

	bool isZone(const std::string& text)
	{
		return ConfigValue::isZone(text);
	}

	// 11 is the number that validateDateTimeValue calls TIME, so the text must be hours, minutes
	// and seconds, as in "03:15:00".
	bool isTimeOfDay(const std::string& text)
	{
		return Validator::validateDateTimeValue(11, text);
	}

	bool isDateTime(const std::string& text)
	{
		return Validator::validateDateTime(text);
	}

	template <std::size_t N>
	void checkProperty(const Rule (&rules)[N], const std::string& property, const std::string& value,
		Validator::Result& result, const std::function<void(const char*)>& refuse)
	{
		// The first rule with the property's name decides, and the search ends there. The size of
		// the table comes from the array itself, so a new rule needs no count. The refusal goes
		// through the function passed in, which also logs it.
		result = Validator::Result(true, std::string());
		for (const Rule& rule: rules)
		{
			if (property == rule.property)
			{
				if (!rule.accepts(value))
					refuse(rule.text);
				return;
			}
		}
		// An unknown name is set directly and not through the refuse function, so it leaves no
		// entry in the log.
		result = Validator::Result(false, Validator::NO_SUCH_PROPERTY);
	}

	/// The segments of a date or a time: digits only, as many as asked.
	bool numbers(const std::string& text, const char* separators, std::vector<int>& values)
	{
		// Clears what an earlier call left, so the count at the end covers this text alone. On
		// false the vector may hold only the first parts and must not be read.
		values.clear();
		for (const std::string& piece: ParseHelper().splitString(text, separators, true))
		{
			// Must come before std::stoi, which throws on a text that is no number or is too large
			// for an int.
			if (!ConfigValue::isUnsigned(piece, 9999))
				return false;
			values.push_back(std::stoi(piece));
		}
		// Callers index the elements 0 to 2 without a test of their own and rely on this count:
		// "12:30" gives two parts and is refused.
		return values.size() == 3;
	}

	// Reads "2021-10-15 12:34:56", with the year first. The moment is only assigned when the whole
	// text is right, so on false it keeps what it had.
	bool dateTimeOf(const std::string& text, Poco::DateTime& moment)
	{
		if (ConfigValue::hasControlCharacter(text))
			return false;
		const std::vector<std::string> segments = ParseHelper().splitString(text, " ", true);
		std::vector<int> date;
		std::vector<int> time;
		if (segments.size() != 2 || !numbers(segments[0], "-", date) || !numbers(segments[1], ":", time))
			return false;
		// The parts are well-formed numbers by now, but may still name no real day: 2021-02-30 is
		// stopped here. This must precede assign, which expects a valid date and time. Years
		// before 1970 are refused too.
		if (date[0] < 1970 || !Poco::DateTime::isValid(date[0], date[1], date[2], time[0], time[1], time[2]))
			return false;
		moment.assign(date[0], date[1], date[2], time[0], time[1], time[2]);
		return true;
	}
}

// The order of the two tests matters: the first makes sure that std::stoi gets a number that fits
// an int, and only then is the database asked whether the enumeration has it.
bool Validator::validateEnumeratedValue(int dataType, const std::string& text)
{
	return ConfigValue::isUnsigned(text, INT_MAX) && Database::doesEnumValueExist(dataType, std::stoi(text));
}

// One character for each bit, as many as the data type has: with a size of 4, "0110" passes and
// "011" does not. An empty text has no wrong character and is decided by the size alone.
bool Validator::validateBitStringValue(int dataType, const std::string& text)
{
	if (text.find_first_not_of("01") != std::string::npos)
		return false;
	return static_cast<int>(text.size()) == Database::getBitStringSize(dataType);
}

// A time alone gets a fixed day in front, so "12:30:00" is checked as "1.1.2015 12:30:00" by the
// same steps as a text with a date.
bool Validator::validateDateTimeValue(int dataType, const std::string& text)
{
	const int DATE = 10;
	const int TIME = 11;
	const int DATE_TIME = 1026;
	// Other data types pass unexamined. True therefore means no objection, not that the text is a
	// date or a time.
	if (dataType != DATE && dataType != TIME && dataType != DATE_TIME)
		return true;
	// Day.month.year and hours:minutes:seconds, each part a number, together a real moment.
	const std::vector<std::string> segments = ParseHelper().splitString(dataType == TIME ? "1.1.2015 " + text : text,
		" ", true);
	std::vector<int> date;
	std::vector<int> time;
	// The day comes first in this form, so the year is date[2], the reverse of dateTimeOf. The
	// vectors may be indexed because numbers has already made sure of three parts each. "31.2.2020
	// 10:00:00" splits well and fails only at isValid.
	return !ConfigValue::hasControlCharacter(text) && segments.size() == 2 && numbers(segments[0], ".", date)
		&& numbers(segments[1], ":", time) && Poco::DateTime::isValid(date[2], date[1], date[0], time[0], time[1], time[2]);
}

// Shares the range of the port-forward rules, 1 to 65535, so 0 is refused.
bool Validator::validateHttpPort(const std::string& text)
{
	return isPort(text);
}

bool Validator::validateIP(const std::string& text)
{
	return ConfigValue::isIPv4(text);
}

bool Validator::validateMAC(const std::string& text)
{
	return ConfigValue::isMAC(text);
}

bool Validator::validateSSID(const std::string& text)
{
	return ConfigValue::isSSID(text);
}

bool Validator::validateSSIDPass(const std::string& text)
{
	return ConfigValue::isPassphrase(text);
}

bool Validator::validateHostName(const std::string& text)
{
	return ConfigValue::isHostName(text);
}

bool Validator::validateUserName(const std::string& text)
{
	return ConfigValue::isUserName(text);
}

bool Validator::validatePIN(const std::string& text)
{
	return ConfigValue::isPIN(text);
}

bool Validator::validatePhoneNumber(const std::string& text)
{
	return ConfigValue::isPhoneNumber(text);
}

bool Validator::validateTimeZone(const std::string& text)
{
	return ConfigValue::isZone(text);
}

bool Validator::validateDateTime(const std::string& text)
{
	Poco::DateTime moment;
	return dateTimeOf(text, moment);
}

// Brings an accepted moment to one fixed width: "2021-3-5 7:8:9" becomes "2021-03-05 07:08:09". A
// text that validateDateTime would refuse gives an empty string, which the caller must test for.
std::string Validator::normalDateTime(const std::string& text)
{
	Poco::DateTime moment;
	if (!dateTimeOf(text, moment))
		return std::string();
	return Poco::format("%04d-%02d-%02d %02d:%02d:%02d", moment.year(), moment.month(), moment.day(), moment.hour(),
		moment.minute(), moment.second());
}

// The addresses of a port count only while its static flag is set; otherwise they may hold
// anything. The gateway may stay empty even then. The field's name goes into the message, since
// several fields share one text.
void Validator::validateNetworkSetup(const NetworkingNetworkSetup& node, Result& result)
{
	const NetworkingNetworkSetup::Properties& p = node.properties;
	result = Result(true, std::string());
	if (!isInternetInterface(p.internetInterface))
		refuse(Texts::NETWORKING_NOT_INTERNET, result);
	else if (p.staticIP && !isIPv4(p.ip))
		refuse(Texts::NOT_IP, "ip", result);
	else if (p.staticIP && !isNetmask(p.subnetMask))
		refuse(Texts::NOT_IP, "subnetmask", result);
	else if (p.staticIP && !isIPv4OrEmpty(p.gateway))
		refuse(Texts::NOT_IP, "gateway", result);
	else if (p.staticIPPort2 && !isIPv4(p.ipPort2))
		refuse(Texts::NOT_IP, "ip port 2", result);
	else if (p.staticIPPort2 && !isNetmask(p.subnetMaskPort2))
		refuse(Texts::NOT_IP, "subnetmask port 2", result);
	else if (p.staticIPPort2 && !isIPv4OrEmpty(p.gatewayPort2))
		refuse(Texts::NOT_IP, "gateway port 2", result);
}

// Judges the property without the rest of the record, so an address must be right even if the port
// is not static. A gateway written alone must be an address; empty is accepted only in the whole
// record.
void Validator::validateNetworkSetup(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"internet-interface", &isInternetInterface, Texts::NETWORKING_NOT_INTERNET},
		{"static-ip", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"router-setup", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"static-ip-port-2", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"ip", &isIPv4, Texts::NOT_IP},
		{"subnet-mask", &isNetmask, Texts::NOT_IP},
		{"gateway", &isIPv4, Texts::NOT_IP},
		{"ip-port-2", &isIPv4, Texts::NOT_IP},
		{"subnet-mask-port-2", &isNetmask, Texts::NOT_IP},
		{"gateway-port-2", &isIPv4, Texts::NOT_IP},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// The DHCP range is checked last because it is computed from the router's address and netmask,
// which must have passed before.
void Validator::validateRouterSetup(const NetworkingRouterSetup& node, Result& result)
{
	const NetworkingRouterSetup::Properties& p = node.properties;
	result = Result(true, std::string());
	if (!isIPv4(p.routerIp))
		refuse(Texts::NOT_IP, "router", result);
	else if (!isNetmask(p.subnetMask))
		refuse(Texts::NOT_IP, "subnetmask", result);
	else if (!isLanInterface(p.lanInterface))
		refuse(Texts::NETWORKING_NOT_LAN, result);
	else if (p.dhcpLeaseTime < 0)
		refuse(Texts::NETWORKING_NOT_DHCP_LEASE_TIME, result);
	else if (!isIPv4(p.dhcpDns1))
		refuse(Texts::NOT_IP, "dns1", result);
	else if (!isIPv4OrEmpty(p.dhcpDns2))
		refuse(Texts::NOT_IP, "dns2", result);
	else
		validateDHCPRange(node, result);
}

// Usable on its own, since it starts the result itself. It expects a router address and a netmask
// that are already checked.
void Validator::validateDHCPRange(const NetworkingRouterSetup& node, Result& result)
{
	const NetworkingRouterSetup::Properties& p = node.properties;
	result = Result(true, std::string());
	const std::int64_t first = p.dhcpStartAddress;
	// The last address counts the first one in: start 100 with 50 clients ends at 149, not 150.
	// The sum is made in 64 bits because a large client count plus the start could overflow an
	// int.
	const std::int64_t last = first + static_cast<std::int64_t>(p.dhcpMaxClients) - 1;
	if (first < 1 || first > 254)
		refuse(Texts::NETWORKING_NOT_DHCP_START, result);
	else if (p.dhcpMaxClients < 1 || !ConfigValue::isDHCPRange(p.routerIp, p.subnetMask, first, last))
		refuse(Texts::NETWORKING_NOT_DHCP_MAX, result);
}

// Start address and client count are only held to 0 to 255 here, as they cannot be set against the
// subnet one by one. A start of 0 or 255 passes this table and is refused by validateDHCPRange.
void Validator::validateRouterSetup(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"router-ip", &isIPv4, Texts::NOT_IP},
		{"subnet-mask", &isNetmask, Texts::NOT_IP},
		{"lan-interface", &isLanInterface, Texts::NETWORKING_NOT_LAN},
		{"dhcp-start-address", &isUnsigned8, Texts::NETWORKING_NOT_DHCP_START},
		{"dhcp-max-clients", &isUnsigned8, Texts::NETWORKING_NOT_DHCP_MAX},
		{"dhcp-lease-time", &isLeaseTime, Texts::NETWORKING_NOT_DHCP_LEASE_TIME},
		{"dhcp-dns1", &isIPv4, Texts::NOT_IP},
		{"dhcp-dns2", &isIPv4OrEmpty, Texts::NOT_IP},
		{"ip-to-mac", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"dhcp-enabled", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

void Validator::validateAccessPointSetup(const NetworkingAPSetup& node, Result& result)
{
	const NetworkingAPSetup::Properties& p = node.properties;
	// Any mode but "a" gets the lower limit, even an unknown one; that does no harm, as the mode
	// is refused before the channel is compared. In mode "g" channel 14 is the last to pass, while
	// in mode "a" channel 36 passes too.
	const int lastChannel = p.hardwareMode == "a" ? LAST_CHANNEL_5_GHZ : LAST_CHANNEL_2_4_GHZ;
	result = Result(true, std::string());
	// With secure at 1 a pass phrase is required. Otherwise the password may be empty, but one
	// that is given must still be well formed, since it is part of the same record.
	if (!isAccessPointSSID(p.ssid))
		refuse(Texts::NOT_SSID, result);
	else if (p.secure == 1 ? !isWordPassphrase(p.password) : !p.password.empty() && !isWordPassphrase(p.password))
		refuse(Texts::NOT_SSID_PASS, result);
	else if (p.secure != 0 && p.secure != 1)
		refuse(Texts::NOT_SSID_OPEN_OR_SECURE, result);
	else if (!isHardwareMode(p.hardwareMode))
		refuse(Texts::NOT_SSID_HW_MODE, result);
	else if (p.channel < 1 || p.channel > lastChannel)
		refuse(Texts::NOT_SSID_CHANNEL, result);
}

void Validator::validateAccessPointSetup(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"ssid", &isAccessPointSSID, Texts::NOT_SSID},
		{"password", &isWordPassphrase, Texts::NOT_SSID_PASS},
		{"secure", &isBoolean, Texts::NOT_SSID_OPEN_OR_SECURE},
		{"hardware-mode", &isHardwareMode, Texts::NOT_SSID_HW_MODE},
		{"channel", &isChannel, Texts::NOT_SSID_CHANNEL},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// The password is judged only when the network is to be connected: then secure at 1 requires one,
// and any other value lets it be empty. The values of secure itself are checked afterwards,
// whether or not connect is set.
void Validator::validateWifiNetwork(const NetworkingWifiNetwork& node, Result& result)
{
	const NetworkingWifiNetwork::Properties& p = node.properties;
	result = Result(true, std::string());
	if (!isQuotedSSID(p.ssid))
		refuse(Texts::NOT_SSID, result);
	else if (p.connect && (p.secure == 1 ? !isQuotedPassphrase(p.password) : !p.password.empty() && !isQuotedPassphrase(p.password)))
		refuse(Texts::NOT_SSID_PASS, result);
	else if (p.secure != 0 && p.secure != 1)
		refuse(Texts::NOT_SSID_OPEN_OR_SECURE, result);
	else if (p.priority < 0)
		refuse(Texts::BACNET_CONFIGS_NOT_UNSIGNED, result);
}

// The connect and secure flags are not in view here, so a password written alone is held to the
// full rule whatever they say.
void Validator::validateWifiNetwork(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"ssid", &isQuotedSSID, Texts::NOT_SSID},
		{"password", &isQuotedPassphrase, Texts::NOT_SSID_PASS},
		{"priority", &isPriority, Texts::BACNET_CONFIGS_NOT_UNSIGNED},
		{"secure", &isBoolean, Texts::NOT_SSID_OPEN_OR_SECURE},
		{"connect", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// This record has no flag for an open network, so the pass phrase is always checked, and the
// gateway may not be empty, unlike in the network setup. Name and pass phrase must each be one
// word.
void Validator::validateWirelessStaticIP(const NetworkingWirelessStaticIP& node, Result& result)
{
	const NetworkingWirelessStaticIP::Properties& p = node.properties;
	result = Result(true, std::string());
	if (!isWordSSID(p.ssid))
		refuse(Texts::NOT_SSID, result);
	else if (!isWordPassphrase(p.passphrase))
		refuse(Texts::NOT_SSID_PASS, result);
	else if (!isIPv4(p.staticIp))
		refuse(Texts::NOT_IP, result);
	else if (!isNetmask(p.subnetMask))
		refuse(Texts::NOT_IP, "subnetmask", result);
	else if (!isIPv4(p.gateway))
		refuse(Texts::NOT_IP, "gateway", result);
}

void Validator::validateWirelessStaticIP(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"ssid", &isWordSSID, Texts::NOT_SSID},
		{"passphrase", &isWordPassphrase, Texts::NOT_SSID_PASS},
		{"static-ip", &isIPv4, Texts::NOT_IP},
		{"subnet-mask", &isNetmask, Texts::NOT_IP},
		{"gateway", &isIPv4, Texts::NOT_IP},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

namespace
{
	// Used for the whole record and for a single property alike, so both accept the same values.
	// The order of the rows is the order in which faults are reported. A row added here also needs
	// its entry in the map of validateMobileSetup, or the lookup there throws.
	const Rule MOBILE_RULES[] = {
		{"pin", &isPINOrEmpty, Texts::NETWORKING_NOT_PIN},
		{"apn", &isAPNOrEmpty, Texts::NETWORKING_NOT_APN},
		{"phone-number", &isPhoneNumber, Texts::NETWORKING_NOT_PHONE_NUMBER},
		{"user-name", &isUserNameOrEmpty, Texts::NETWORKING_NOT_USER},
		{"password", &isServicePassword, Texts::NETWORKING_NOT_PASS},
		{"primary-ping", &isPingAddress, Texts::NOT_VALID_PING_ADDRESS},
		{"secondary-ping", &isPingAddress, Texts::NOT_VALID_PING_ADDRESS},
		{"protocol", &isProtocol, Texts::NETWORKING_NOT_PROTOCOL},
	};

	// Empty names pass this table, because a service that is switched off may leave them out;
	// validateDDNSService asks for them once the service is enabled. Each row needs its entry in
	// the map there.
	const Rule DDNS_RULES[] = {
		{"enabled", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"host-name", &isHostNameOrEmpty, Texts::NETWORKING_NOT_HOSTNAME},
		{"zone-name", &isHostNameOrEmpty, Texts::NETWORKING_NOT_ZONENAME},
		{"service-provider", &isServiceProvider, Texts::NETWORKING_NOT_SERVICEPROVIDER},
		{"server", &isHostNameOrEmpty, Texts::NETWORKING_NOT_SERVER},
		{"user-name", &isUserNameOrEmpty, Texts::NETWORKING_NOT_USER},
		{"password", &isServicePassword, Texts::NETWORKING_NOT_PASS},
	};

	/// A whole record checked by the rules of its properties, in the rules' order.
	template <std::size_t N>
	void checkWhole(const Rule (&rules)[N], const std::function<std::string(const char*)>& valueOf,
		Validator::Result& result, const std::function<void(const char*)>& refuse)
	{
		// Asks valueOf for each rule's property in turn and ends at the first refusal, so the
		// result carries one message only. The result needs no preparation by the caller.
		result = Validator::Result(true, std::string());
		for (const Rule& rule: rules)
		{
			if (!rule.accepts(valueOf(rule.property)))
			{
				refuse(rule.text);
				return;
			}
		}
	}
}

void Validator::validateMobileSetup(const NetworkingMobileSetup& node, Result& result)
{
	const NetworkingMobileSetup::Properties& p = node.properties;
	// Holds pointers into the record in place of copies; they are used only within this call,
	// while the record is alive.
	const std::map<std::string, const std::string*> fields = {{"pin", &p.pin}, {"apn", &p.apn},
		{"phone-number", &p.phoneNumber}, {"user-name", &p.userName}, {"password", &p.password},
		{"primary-ping", &p.primaryPing}, {"secondary-ping", &p.secondaryPing}, {"protocol", &p.protocol}};
	checkWhole(MOBILE_RULES, [&](const char* name) { return *fields.at(name); }, result,
		[&](const char* text) { refuse(text, result); });
}

void Validator::validateMobileSetup(const std::string& property, const std::string& value, Result& result)
{
	checkProperty(MOBILE_RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

void Validator::validateDDNSService(const NetworkingDDNSService& node, Result& result)
{
	const NetworkingDDNSService::Properties& p = node.properties;
	// Holds texts, because the rules are written for the texts of a request: the flag becomes "1"
	// or "0", and provider 2 becomes "2". Unlike the mobile setup it cannot point into the record
	// for these two.
	const std::map<std::string, std::string> fields = {{"enabled", p.enabled ? "1" : "0"}, {"host-name", p.hostName},
		{"zone-name", p.zoneName}, {"service-provider", std::to_string(p.serviceProvider)}, {"server", p.server},
		{"user-name", p.userName}, {"password", p.password}};
	checkWhole(DDNS_RULES, [&](const char* name) { return fields.at(name); }, result,
		[&](const char* text) { refuse(text, result); });
	// A service that runs needs the names it registers and the server it registers them with.
	if (std::get<0>(result) && p.enabled)
	{
		if (p.hostName.empty())
			refuse(Texts::NETWORKING_NOT_HOSTNAME, result);
		else if (p.zoneName.empty())
			refuse(Texts::NETWORKING_NOT_ZONENAME, result);
		else if (p.server.empty())
			refuse(Texts::NETWORKING_NOT_SERVER, result);
	}
}

// The table alone decides here. Whether the service is enabled is not known, so an empty host
// name, zone name or server is accepted.
void Validator::validateDDNSService(const std::string& property, const std::string& value, Result& result)
{
	checkProperty(DDNS_RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

namespace
{
	/// A client's own address: a group address (the lowest bit of the first octet set, the broadcast
	/// address among them) never asks a DHCP server for a lease.
	bool isClientMAC(const std::string& text)
	{
		// The MAC check comes first, so the two characters read are hexadecimal digits and
		// std::stoi cannot throw. "02" gives 2, its lowest bit is clear and it passes; "01" and
		// the "ff" of the broadcast address are odd and fail.
		return ConfigValue::isMAC(text) && (std::stoi(text.substr(0, 2), nullptr, 16) & 1) == 0;
	}
}

// Checks the form of one entry by itself; the overload with the other entries builds on it.
void Validator::validateIPtoMAC(const NetworkingIPtoMAC& node, Result& result)
{
	result = Result(true, std::string());
	if (!isIPv4(node.properties.ip))
		refuse(Texts::NOT_IP, result);
	else if (!isClientMAC(node.properties.mac))
		refuse(Texts::NOT_MAC, result);
}

// Adds to the form of the entry what depends on its surroundings: the router's subnet and the
// leases already given. The others must not contain the entry itself, or it would be refused as
// leased already.
void Validator::validateIPtoMAC(const NetworkingIPtoMAC& node, const std::vector<NetworkingIPtoMAC>& others,
	const NetworkingRouterSetup& router, Result& result)
{
	validateIPtoMAC(node, result);
	if (!std::get<0>(result))
		return;
	const NetworkingRouterSetup::Properties& lan = router.properties;
	// The subnet is compared only when the router's own address and netmask are well formed;
	// otherwise there is no subnet to hold the entry against, and the test is passed over.
	if (isIPv4(lan.routerIp) && isNetmask(lan.subnetMask)
		&& !ConfigValue::isHostIn(node.properties.ip, lan.routerIp, lan.subnetMask))
	{
		refuse(Texts::NOT_IP, "not a host of the router's subnet", result);
		return;
	}
	for (const NetworkingIPtoMAC& other: others)
	{
		// Compared as text, and by the IP address alone: two entries may carry the same MAC
		// address without a refusal here.
		if (other.properties.ip == node.properties.ip)
		{
			refuse(Texts::NOT_IP, "leased already", result);
			return;
		}
	}
}

void Validator::validateIPtoMAC(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"ip", &isIPv4, Texts::NOT_IP},
		{"mac", &isClientMAC, Texts::NOT_MAC},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// The record holds its ports as numbers, so the range is compared directly where the single
// property uses isPort; both allow 1 to 65535.
void Validator::validatePortForward(const NetworkingPortForward& node, Result& result)
{
	const NetworkingPortForward::Properties& p = node.properties;
	result = Result(true, std::string());
	if (!isIPv4(p.ip))
		refuse(Texts::NOT_IP, result);
	else if (p.fromPort < 1 || p.fromPort > 65535)
		refuse(Texts::NOT_HTTP_PORT, "from", result);
	else if (p.toPort < 1 || p.toPort > 65535)
		refuse(Texts::NOT_HTTP_PORT, "to", result);
}

// "0" is accepted as well as "1": only the form is checked here, and what the value sets off is up
// to the caller.
void Validator::validateRouterRestart(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"restart", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

void Validator::validatePortForward(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"ip", &isIPv4, Texts::NOT_IP},
		{"from-port", &isPort, Texts::NOT_HTTP_PORT},
		{"to-port", &isPort, Texts::NOT_HTTP_PORT},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// One setting holds several servers with spaces between them. Control characters are ruled out
// over the whole text before it is split, and a single bad server refuses the whole list.
void Validator::validateDNSSetting(const NetworkingDNSsetting& node, Result& result)
{
	result = Result(true, std::string());
	if (ConfigValue::hasControlCharacter(node.properties.dns))
	{
		refuse(Texts::NOT_IP, result);
		return;
	}
	for (const std::string& server: ParseHelper().splitString(node.properties.dns, " ", true))
	{
		if (!ConfigValue::isDNSServer(server))
		{
			refuse(Texts::NOT_IP, result);
			return;
		}
	}
}

void Validator::validateNtpSetup(const NTPSetup& node, Result& result)
{
	const NTPSetup::Properties& p = node.properties;
	// Each server is kept with its property name, so that the refusal can say which one is wrong.
	const std::pair<const char*, const std::string*> candidates[] = {{"candidate1", &p.candidate1},
		{"candidate2", &p.candidate2}, {"candidate3", &p.candidate3}, {"candidate4", &p.candidate4}};
	result = Result(true, std::string());
	if (!isZone(p.timeZone))
	{
		refuse(Texts::NTP_NOT_TIMEZONE, result);
		return;
	}
	bool any = false;
	for (const auto& candidate: candidates)
	{
		if (!isHostNameOrEmpty(*candidate.second))
		{
			refuse(Texts::NETWORKING_NOT_SERVER, candidate.first, result);
			return;
		}
		// Remembers whether one of the four is filled. Empty ones are allowed in any position, so
		// a record with only candidate3 passes; with all four empty the refusal names candidate1.
		any = any || !candidate.second->empty();
	}
	// Without a server the board would never set its clock again.
	if (!any)
		refuse(Texts::NETWORKING_NOT_SERVER, "candidate1", result);
}

void Validator::validateNtpSetup(const std::string& property, const std::string& value, Result& result)
{
	static const Rule RULES[] = {
		{"enabled", &isBoolean, Texts::NETWORKING_NOT_BOOLEAN2},
		{"time-zone", &isZone, Texts::NTP_NOT_TIMEZONE},
		{"sync-when", &isTimeOfDay, Texts::BACNET_CONFIGS_NOT_DATETIME},
	};
	static const char* const CANDIDATES[] = {"candidate1", "candidate2", "candidate3", "candidate4"};
	// The servers are kept out of the table because their refusal names the field, for which a
	// rule has no place. An empty text passes, since the other three are not known here.
	for (const char* candidate: CANDIDATES)
	{
		if (property == candidate)
		{
			result = Result(true, std::string());
			if (!isHostNameOrEmpty(value))
				refuse(Texts::NETWORKING_NOT_SERVER, candidate, result);
			return;
		}
	}
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// The record is judged by its local time only, through the rule of that property, so both ways of
// writing the clock accept the same form.
void Validator::validateCurrentDateTime(const NTPCurrentDateTime& node, Result& result)
{
	validateCurrentDateTime("current-local-date-time", node.properties.currentLocalDateTime, result);
}

void Validator::validateCurrentDateTime(const std::string& property, const std::string& value, Result& result)
{
	// Local and UTC time have the same form, year first and no earlier than 1970.
	static const Rule RULES[] = {
		{"current-local-date-time", &isDateTime, Texts::NTP_NOT_DATETIME},
		{"current-utc-date-time", &isDateTime, Texts::NTP_NOT_DATETIME},
	};
	checkProperty(RULES, property, value, result, [&](const char* text) { refuse(text, result); });
}

// Puts the field in brackets after the text, as in "... (gateway)", and gives the log and the
// result the same message. Neither pointer may be null, because both are made into a std::string.
void Validator::refuse(const char* text, const char* field, Result& result)
{
	const std::string refused = std::string(text) + " (" + field + ")";
	writeLog(LOG_DEF_VALUE_REFUSED, refused);
	result = Result(false, refused);
}

// For checks where the text alone tells what is wrong. It replaces the whole result, so a later
// refusal would overwrite an earlier one; callers avoid that by stopping at the first.
void Validator::refuse(const char* text, Result& result)
{
	writeLog(LOG_DEF_VALUE_REFUSED, text);
	result = Result(false, text);
}

} } } // namespace ZT::TovakWeb::BACnetWS
