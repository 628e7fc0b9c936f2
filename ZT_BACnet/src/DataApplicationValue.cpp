//
// DataApplicationValue.cpp
//

#include "ZT_BACnet/DataApplicationValue.h"

#include "ZT_BACnet/Utility/ConvertIt.h"
#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_Utility/ConvertIt.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/names.h>

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumericString.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ZT {
namespace BACnet {

using ZT::Utility::ConvertIt;

namespace {

// Both bounds are tested in double before the cast, because casting a number outside the target's
// range is undefined in C++. For uint32_t, -3.7 truncates to -3 and gives 0, and 1e10 gives
// 4294967295.
template <class Integer>
Integer truncateClamped(double number)
	/// Truncates toward zero into the range of Integer; NaN gives 0.
{
	// NaN compares false with both bounds and would otherwise fall through to the undefined cast.
	if (std::isnan(number))
		return 0;
	const double truncated = std::trunc(number);
	if (truncated <= static_cast<double>(std::numeric_limits<Integer>::min()))
		return std::numeric_limits<Integer>::min();
	if (truncated >= static_cast<double>(std::numeric_limits<Integer>::max()))
		return std::numeric_limits<Integer>::max();
	return static_cast<Integer>(truncated);
}

// Refusal shared by the applyTag() conversions that have no rule. It has the same exception type
// as an unreadable text in setText(), so one handler covers both.
[[noreturn]] void throwApplyTag()
{
	throw Poco::BadCastException("DataApplicationValue::ApplyTag()");
}

} // namespace

// The braces zero the whole stack record, the payload union included; init() sets only the fields
// around it.
DataApplicationValue::DataApplicationValue():
	BACnet_Application_Data_Value{},
	_null(true)
{
	init();
}

// Makes a typed null: the tag names a type while _null stays true. encode() then writes a NULL,
// and a later setter or applyTag() may still change the type.
DataApplicationValue::DataApplicationValue(BACNET_APPLICATION_TAG tag_):
	BACnet_Application_Data_Value{},
	_null(true)
{
	init();
	tag = static_cast<uint8_t>(tag_);
}

// Takes over a record of the C stack, whose only sign of a null is its tag; _null is derived from
// that.
DataApplicationValue::DataApplicationValue(const BACnet_Application_Data_Value& value_):
	BACnet_Application_Data_Value(value_),
	_null(value_.tag == BACNET_APPLICATION_TAG_NULL)
{
	// The copy stands alone. Keeping the link would leave it pointing into a chain whose lifetime
	// it does not control.
	next = nullptr;
}

// Turns the stack's linked list into a vector in the same order. Each element goes through the
// constructor above, which cuts its link, so the vector alone holds the sequence. A null first
// gives an empty vector.
std::vector<DataApplicationValue> DataApplicationValue::copyStackChain(const BACnet_Application_Data_Value* first)
{
	std::vector<DataApplicationValue> values;
	for (const BACnet_Application_Data_Value* record = first; record; record = record->next)
		values.emplace_back(*record);
	return values;
}

// Copies the record as it stands, next included, unlike the conversion from a stack record.
DataApplicationValue::DataApplicationValue(const DataApplicationValue& other):
	BACnet_Application_Data_Value(other),
	_null(other._null)
{
}

DataApplicationValue::~DataApplicationValue()
{
}

DataApplicationValue& DataApplicationValue::operator = (const DataApplicationValue& other)
{
	if (this != &other)
	{
		// The stack's copy function works on the C record and knows nothing of _null, so the flag
		// is carried over separately.
		_null = other._null;
		bacapp_copy(this, &other);
	}
	return *this;
}

// Leaves the payload untouched, so the constructors that call it must have zeroed the record
// before.
void DataApplicationValue::init()
{
	context_specific = false;
	tag = BACNET_APPLICATION_TAG_NULL;
	next = nullptr;
	_null = true;
}

// Goes by the flag and not by the tag: a value built from the REAL tag alone is null although its
// tag is REAL.
bool DataApplicationValue::isNull() const
{
	return _null;
}

// Returns the number of octets written, 0 without a buffer, and -1 for a tag that has no case
// here. The buffer's size is not passed in, so the caller must provide room for the largest value
// it may hold.
int DataApplicationValue::encode(unsigned char* buffer) const
{
	if (!buffer)
		return 0;
	// Must come before the switch: a typed null has a real type in its tag and would otherwise be
	// sent as a zero of that type.
	if (_null)
		return encode_application_null(buffer);
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		return encode_application_boolean(buffer, value.boolean);
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		return encode_application_unsigned(buffer, value.unsigned_int);
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		return encode_application_signed(buffer, value.signed_int);
	case BACNET_APPLICATION_TAG_REAL:
		return encode_application_real(buffer, value.real);
	case BACNET_APPLICATION_TAG_DOUBLE:
		return encode_application_double(buffer, value.double_real);
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		return encode_application_octet_string(buffer, &value.octet_string);
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		return encode_application_character_string(buffer, &value.character_string);
	case BACNET_APPLICATION_TAG_BIT_STRING:
		return encode_application_bitstring(buffer, &value.bit_string);
	case BACNET_APPLICATION_TAG_ENUMERATED:
		return encode_application_enumerated(buffer, value.enumerated);
	case BACNET_APPLICATION_TAG_DATE:
		return encode_application_date(buffer, &value.date);
	case BACNET_APPLICATION_TAG_TIME:
		return encode_application_time(buffer, &value.time);
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		return encode_application_object_id(buffer, value.object_id.type, value.object_id.instance);
	default:
		return -1;
	}
}

int DataApplicationValue::decode(const unsigned char* buffer, unsigned int length)
{
	// The stack writes straight into this object's base record, so the previous value is replaced
	// and _null has to be derived anew from the decoded tag. When -1 is returned for a date or
	// time, the refused fields are still in the record; the caller must go by the result.
	const int result = bacapp_decode_application_data(buffer, length, this);
	_null = tag == BACNET_APPLICATION_TAG_NULL;
	// A date or time with a field outside its range is no BACnet value: it is refused like octets that do not
	// decode, so that it is never stored (its text would not read back to it) nor written back to a device.
	if (result > 0 && ((tag == BACNET_APPLICATION_TAG_DATE && !DataType::Date::fieldsInRange(value.date)) ||
		(tag == BACNET_APPLICATION_TAG_TIME && !DataType::Time::fieldsInRange(value.time))))
		return -1;
	return result;
}

// Like the other setters, changes tag, payload and _null together. The payload is a union read
// according to the tag, so a tag without its matching member would make readers interpret foreign
// bytes.
void DataApplicationValue::setBool(bool value_)
{
	tag = BACNET_APPLICATION_TAG_BOOLEAN;
	value.boolean = value_;
	_null = false;
}

void DataApplicationValue::setUInt(unsigned int value_)
{
	tag = BACNET_APPLICATION_TAG_UNSIGNED_INT;
	value.unsigned_int = value_;
	_null = false;
}

void DataApplicationValue::setInt(int value_)
{
	tag = BACNET_APPLICATION_TAG_SIGNED_INT;
	value.signed_int = value_;
	_null = false;
}

void DataApplicationValue::setReal(float value_)
{
	tag = BACNET_APPLICATION_TAG_REAL;
	value.real = value_;
	_null = false;
}

void DataApplicationValue::setDouble(double value_)
{
	tag = BACNET_APPLICATION_TAG_DOUBLE;
	value.double_real = value_;
	_null = false;
}

void DataApplicationValue::setEnum(unsigned int value_)
{
	tag = BACNET_APPLICATION_TAG_ENUMERATED;
	value.enumerated = value_;
	_null = false;
}

void DataApplicationValue::setOctetString(const DataType::OctetString& value_)
{
	tag = BACNET_APPLICATION_TAG_OCTET_STRING;
	// An empty value is passed as a null pointer with length 0, so that no pointer into an empty
	// buffer reaches the stack.
	octetstring_init(&value.octet_string, value_.size() ? value_.begin() : nullptr, value_.size());
	_null = false;
}

void DataApplicationValue::setCharString(const std::string& value_)
{
	tag = BACNET_APPLICATION_TAG_CHARACTER_STRING;
	// Handed over as a C string without a length, so the text ends at its first NUL character.
	characterstring_init_ansi(&value.character_string, value_.c_str());
	_null = false;
}

void DataApplicationValue::setBitString(const DataType::BitString& value_)
{
	tag = BACNET_APPLICATION_TAG_BIT_STRING;
	// Limits the count to what the stack's fixed buffer can hold, before the octet count is
	// derived from it.
	const unsigned int bits = std::min(value_.getBitsUsed(), static_cast<unsigned int>(MAX_BITSTRING_BYTES * 8));
	bitstring_init(&value.bit_string);
	// Rounds up to whole octets: 10 bits need (10 + 7) / 8 = 2, 8 bits need 1, and 0 bits need
	// none.
	const unsigned int octets = (bits + 7) / 8;
	for (unsigned int i = 0; i < octets && i < value_.size(); ++i)
		bitstring_set_octet(&value.bit_string, static_cast<uint8_t>(i), value_[i]);
	// Set by hand because storing whole octets does not tell the stack how many bits of the last
	// one count. With 10 bits, two octets are stored but only two bits of the second are in use.
	value.bit_string.bits_used = static_cast<uint8_t>(bits);
	_null = false;
}

// The fields are taken as they stand; the range test for dates and times sits in decode().
void DataApplicationValue::setDate(const DataType::Date& value_)
{
	tag = BACNET_APPLICATION_TAG_DATE;
	value.date.year = value_.year;
	value.date.month = value_.month;
	value.date.day = value_.day;
	value.date.weekday = value_.weekday;
	_null = false;
}

void DataApplicationValue::setTime(const DataType::Time& value_)
{
	tag = BACNET_APPLICATION_TAG_TIME;
	value.time.hour = value_.hour;
	value.time.minute = value_.minute;
	value.time.second = value_.second;
	value.time.hundredths = value_.hundredths;
	_null = false;
}

void DataApplicationValue::setObjectIdentifier(DataType::ObjectIdentifier value_)
{
	tag = BACNET_APPLICATION_TAG_OBJECT_ID;
	value.object_id = value_;
	_null = false;
}

// Relies on BACnetDataType numbering the application types exactly as the tags do. A typed null
// reports the type in its tag.
BACnetDataType DataApplicationValue::getBACnetDataType() const
{
	return static_cast<BACnetDataType>(tag);
}

bool DataApplicationValue::isNumeric() const
{
	return tag == BACNET_APPLICATION_TAG_UNSIGNED_INT || tag == BACNET_APPLICATION_TAG_SIGNED_INT ||
		tag == BACNET_APPLICATION_TAG_REAL || tag == BACNET_APPLICATION_TAG_DOUBLE;
}

// Throws BadCastException for a null, for a text that is no number, and for types without a
// numeric reading such as dates or bit strings.
double DataApplicationValue::toDouble() const
{
	if (_null)
		throw Poco::BadCastException("DataApplicationValue::toDouble() of a NULL");
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		return value.boolean ? 1.0 : 0.0;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		return value.unsigned_int;
	case BACNET_APPLICATION_TAG_ENUMERATED:
		return value.enumerated;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		return value.signed_int;
	case BACNET_APPLICATION_TAG_REAL:
		return value.real;
	case BACNET_APPLICATION_TAG_DOUBLE:
		return value.double_real;
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
	{
		std::string text;
		double number = 0.0;
		// The point is the decimal mark and the comma only groups digits: "1,234.5" reads as
		// 1234.5. The call to getCharString() also fills text, which the exception below reports.
		if (!Poco::strToDouble(getCharString(text), number, '.', ','))
			throw Poco::BadCastException("DataApplicationValue::toDouble() of the text", text);
		return number;
	}
	default:
		throw Poco::BadCastException("DataApplicationValue::toDouble() of tag " + Poco::NumberFormatter::format(tag));
	}
}

double DataApplicationValue::getDouble(bool convert) const
{
	if (convert)
		return toDouble();
	poco_assert(tag == BACNET_APPLICATION_TAG_DOUBLE);
	return value.double_real;
}

float DataApplicationValue::getReal(bool convert) const
{
	if (convert)
		return static_cast<float>(toDouble());
	poco_assert(tag == BACNET_APPLICATION_TAG_REAL);
	return value.real;
}

// Fills the caller's object and returns it. A NULL tag gives an empty string of octets; a tag of
// another type fails the assertion.
DataType::OctetString& DataApplicationValue::getOctetString(DataType::OctetString& value_) const
{
	poco_assert(tag == BACNET_APPLICATION_TAG_OCTET_STRING || tag == BACNET_APPLICATION_TAG_NULL);
	if (tag == BACNET_APPLICATION_TAG_NULL)
	{
		value_.resize(0);
		return value_;
	}
	Utility::ConvertIt::setOctetBuffer(value.octet_string, value_);
	return value_;
}

std::string& DataApplicationValue::getCharString(std::string& value_) const
{
	poco_assert(tag == BACNET_APPLICATION_TAG_CHARACTER_STRING || tag == BACNET_APPLICATION_TAG_NULL);
	if (tag == BACNET_APPLICATION_TAG_NULL)
	{
		value_.clear();
		return value_;
	}
	return Utility::ConvertIt::setStdString(value.character_string, value_);
}

DataType::BitString& DataApplicationValue::getBitString(DataType::BitString& value_) const
{
	poco_assert(tag == BACNET_APPLICATION_TAG_BIT_STRING || tag == BACNET_APPLICATION_TAG_NULL);
	if (tag == BACNET_APPLICATION_TAG_NULL)
	{
		value_.resize(0);
		// The bit count is kept apart from the octets, so emptying the buffer alone would leave a
		// stale count.
		value_.setBitsUsed(0);
		return value_;
	}
	Utility::ConvertIt::setBitBuffer(value.bit_string, value_);
	return value_;
}

std::string& DataApplicationValue::getString(std::string& text, bool* ok) const
{
	if (ok)
		*ok = true;
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_NULL:
		text = "NULL";
		break;
	case BACNET_APPLICATION_TAG_BOOLEAN:
		ConvertIt::setBool(value.boolean, text);
		break;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		ConvertIt::setUInt(value.unsigned_int, text);
		break;
	case BACNET_APPLICATION_TAG_ENUMERATED:
		ConvertIt::setUInt(value.enumerated, text);
		break;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		ConvertIt::setInt(value.signed_int, text);
		break;
	case BACNET_APPLICATION_TAG_REAL:
		ConvertIt::setExactReal(value.real, true, text);
		break;
	case BACNET_APPLICATION_TAG_DOUBLE:
		ConvertIt::setExactReal(value.double_real, false, text);
		break;
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		Utility::ConvertIt::setStdString(value.octet_string, text);
		break;
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		Utility::ConvertIt::setStdString(value.character_string, text);
		break;
	case BACNET_APPLICATION_TAG_BIT_STRING:
		text.clear();
		for (unsigned int bit = 0; bit < value.bit_string.bits_used; ++bit)
		{
			if (bit)
				text += ',';
			text += bitstring_bit(&value.bit_string, static_cast<uint8_t>(bit)) ? "true" : "false";
		}
		break;
	case BACNET_APPLICATION_TAG_DATE:
		DataType::Date::getString(value.date, text);
		break;
	case BACNET_APPLICATION_TAG_TIME:
		DataType::Time::getString(value.time, text);
		break;
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		DataType::ObjectIdentifier(DataType::ObjectIdentifier::createObjectIdentifier(
			static_cast<BACNET_OBJECT_TYPE>(value.object_id.type), value.object_id.instance)).getString(text);
		break;
	default:
		text.clear();
		if (ok)
			*ok = false;
		break;
	}
	return text;
}

void DataApplicationValue::setText(BACNET_APPLICATION_TAG tag_, const std::string& text, bool emptyIsNull)
{
	if (text.empty() && (emptyIsNull || tag_ != BACNET_APPLICATION_TAG_CHARACTER_STRING))
	{
		tag = BACNET_APPLICATION_TAG_NULL;
		_null = true;
		return;
	}

	_null = false;
	tag = static_cast<uint8_t>(tag_);
	bool ok = true;
	switch (tag_)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		value.boolean = ConvertIt::getBool(text, &ok);
		break;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		value.unsigned_int = ConvertIt::getUInt(text, &ok);
		break;
	case BACNET_APPLICATION_TAG_ENUMERATED:
		value.enumerated = ConvertIt::getUInt(text, &ok);
		break;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		value.signed_int = ConvertIt::getInt(text, &ok);
		break;
	case BACNET_APPLICATION_TAG_REAL:
	{
		// A finite number beyond the range of a REAL has no REAL to become; infinity and NaN are REALs.
		const double number = ConvertIt::getReal(text, &ok);
		ok = ok && !(std::isfinite(number) && ZT::Utility::ConvertIt::beyondSingle(number));
		value.real = ok ? static_cast<float>(number) : 0.0f;
		break;
	}
	case BACNET_APPLICATION_TAG_DOUBLE:
		value.double_real = ConvertIt::getReal(text, &ok);
		break;
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		ok = Utility::ConvertIt::getBACnetOctetString(text, value.octet_string);
		break;
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		ok = Utility::ConvertIt::getBACnetCharacterString(text, value.character_string);
		break;
	case BACNET_APPLICATION_TAG_BIT_STRING:
		ok = Utility::ConvertIt::getBACnetBitString(text, value.bit_string);
		break;
	case BACNET_APPLICATION_TAG_DATE:
		try
		{
			Utility::ConvertIt::getBACnetDate(text, value.date);
		}
		catch (Poco::SyntaxException&)
		{
			ok = false;
		}
		break;
	case BACNET_APPLICATION_TAG_TIME:
		try
		{
			Utility::ConvertIt::getBACnetTime(text, value.time);
		}
		catch (Poco::SyntaxException&)
		{
			ok = false;
		}
		break;
	case BACNET_APPLICATION_TAG_OBJECT_ID:
	{
		// Stored identifiers come as "type,instance" (the form getString writes, the type possibly by
		// name) or, from older stores, as the packed number.
		uint32_t packed = 0;
		if (text.find(',') != std::string::npos)
		{
			try
			{
				packed = DataType::ObjectIdentifier(text);
			}
			catch (Poco::InvalidArgumentException&)
			{
				ok = false;
			}
			catch (Poco::SyntaxException&)
			{
				ok = false;
			}
		}
		else
			packed = ConvertIt::getUInt(text, &ok);
		value.object_id = DataType::ObjectIdentifier(packed);
		break;
	}
	default:
		ok = false;
		break;
	}

	if (!ok)
	{
		throw Poco::BadCastException("DataApplicationValue::setText(" + Poco::NumberFormatter::format(static_cast<unsigned>(tag_)) +
			",\"" + text + "\") tagToSet=\"" + bactext_application_tag_name(tag_) + "\"");
	}
}

// Writes the value as one closed element. Object identifiers go to their own class, which has its
// own markup; the other types are written as the text from getString().
void DataApplicationValue::markup(WS::MarkupFactory& factory, const std::string& name, bool array,
	BACnetDataType dataType) const
{
	if (tag == BACNET_APPLICATION_TAG_OBJECT_ID)
	{
		DataType::ObjectIdentifier(DataType::ObjectIdentifier::createObjectIdentifier(
			static_cast<BACNET_OBJECT_TYPE>(value.object_id.type), value.object_id.instance)).markup(factory, name, array);
		return;
	}
	std::string text;
	// The cast holds only as long as BaseType numbers its types like the application tags.
	factory.markup(static_cast<WS::MarkupFactory::BaseType>(tag), name, getString(text), true, array, dataType);
}

// Compares without converting: the unsigned 1 and the REAL 1.0 differ because their tags do. REAL
// and DOUBLE are compared exactly, with no tolerance, so a NaN is unequal even to itself.
bool DataApplicationValue::operator == (const DataApplicationValue& other) const
{
	if (_null != other._null || tag != other.tag)
		return false;
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		return value.boolean == other.value.boolean;
	case BACNET_APPLICATION_TAG_REAL:
		return value.real == other.value.real;
	case BACNET_APPLICATION_TAG_DOUBLE:
		return value.double_real == other.value.double_real;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		return value.unsigned_int == other.value.unsigned_int;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		return value.signed_int == other.value.signed_int;
	case BACNET_APPLICATION_TAG_ENUMERATED:
		return value.enumerated == other.value.enumerated;
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		return octetstring_value_same(&value.octet_string, &other.value.octet_string);
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		return characterstring_same(&value.character_string, &other.value.character_string);
	case BACNET_APPLICATION_TAG_BIT_STRING:
		return bitstring_same(&value.bit_string, &other.value.bit_string);
	case BACNET_APPLICATION_TAG_DATE:
		// The stack's date and time comparisons return an ordering, where 0 means equal, unlike
		// the string comparisons above, which return true for equal.
		return datetime_compare_date(&value.date, &other.value.date) == 0;
	case BACNET_APPLICATION_TAG_TIME:
		return datetime_compare_time(&value.time, &other.value.time) == 0;
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		return value.object_id.type == other.value.object_id.type &&
			value.object_id.instance == other.value.object_id.instance;
	default:
		return false;
	}
}

bool DataApplicationValue::operator != (const DataApplicationValue& other) const
{
	return !(*this == other);
}

// Changes the type of the held value and converts its payload, or throws if there is no rule for
// the pair of types. Integers keep their 32-bit pattern, floating-point numbers are truncated and
// clamped, and character strings are parsed by setText().
void DataApplicationValue::applyTag(BACNET_APPLICATION_TAG newTag)
{
	if (newTag == tag)
		return;
	// A null has no payload to convert, so it takes any new tag and stays null.
	if (_null)
	{
		tag = static_cast<uint8_t>(newTag);
		return;
	}
	if (newTag == BACNET_APPLICATION_TAG_NULL)
	{
		// Only the flag changes; tag and payload stay. From here on isNull() is true and encode()
		// writes a NULL.
		_null = true;
		return;
	}

	// Into the string types: the value must be a character string that reads as the new type.
	if (newTag == BACNET_APPLICATION_TAG_OCTET_STRING || newTag == BACNET_APPLICATION_TAG_BIT_STRING ||
		newTag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
	{
		// The local copy is needed because setText() overwrites the union the characters are
		// stored in. The check of the source type is the assertion inside getCharString().
		std::string text;
		getCharString(text);
		setText(newTag, text, newTag != BACNET_APPLICATION_TAG_CHARACTER_STRING);
		return;
	}
	// Refuses dates, times and object identifiers as targets, which leaves six types for the code
	// below.
	if (newTag != BACNET_APPLICATION_TAG_BOOLEAN && newTag != BACNET_APPLICATION_TAG_UNSIGNED_INT &&
		newTag != BACNET_APPLICATION_TAG_SIGNED_INT && newTag != BACNET_APPLICATION_TAG_REAL &&
		newTag != BACNET_APPLICATION_TAG_DOUBLE && newTag != BACNET_APPLICATION_TAG_ENUMERATED)
		throwApplyTag();

	if (tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
	{
		if (newTag == BACNET_APPLICATION_TAG_ENUMERATED)
			throwApplyTag();
		std::string text;
		// With emptyIsNull set, an empty text ends as a plain NULL and not as a zero of the new
		// type.
		setText(newTag, getCharString(text), true);
		return;
	}

	// From the numbers and booleans. The source's payload is read before any setter overwrites it.
	const bool fromFloat = tag == BACNET_APPLICATION_TAG_REAL || tag == BACNET_APPLICATION_TAG_DOUBLE;
	// Enumerations, dates, times, object identifiers, octet strings and bit strings cannot be
	// converted from.
	if (tag != BACNET_APPLICATION_TAG_BOOLEAN && tag != BACNET_APPLICATION_TAG_UNSIGNED_INT &&
		tag != BACNET_APPLICATION_TAG_SIGNED_INT && !fromFloat)
		throwApplyTag();
	const double number = fromFloat ? (tag == BACNET_APPLICATION_TAG_REAL ? value.real : value.double_real) : 0.0;
	// Lets integers wrap where floating-point numbers clamp: the signed -1 has the pattern
	// 4294967295 and becomes that unsigned number, whereas the REAL -1.0 becomes the unsigned 0.
	uint32_t pattern = 0; // booleans and integers as 32-bit pattern
	if (tag == BACNET_APPLICATION_TAG_BOOLEAN)
		pattern = value.boolean ? 1 : 0;
	else if (tag == BACNET_APPLICATION_TAG_UNSIGNED_INT)
		pattern = value.unsigned_int;
	else if (tag == BACNET_APPLICATION_TAG_SIGNED_INT)
		pattern = static_cast<uint32_t>(value.signed_int);
	// The pattern alone does not show its sign. A signed source must go back through int32_t
	// before it is widened, or -1 would become the REAL 4294967296 instead of -1.0.
	const bool fromSigned = tag == BACNET_APPLICATION_TAG_SIGNED_INT;

	switch (newTag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
		// The test is against zero without truncation, so 0.4 is true although it would become 0
		// as an integer.
		setBool(fromFloat ? number != 0.0 : pattern != 0);
		break;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		setUInt(fromFloat ? truncateClamped<uint32_t>(number) : pattern);
		break;
	case BACNET_APPLICATION_TAG_ENUMERATED:
		setEnum(fromFloat ? truncateClamped<uint32_t>(number) : pattern);
		break;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		setInt(fromFloat ? truncateClamped<int32_t>(number) : static_cast<int32_t>(pattern));
		break;
	case BACNET_APPLICATION_TAG_REAL:
		setReal(fromFloat ? static_cast<float>(number)
			: (fromSigned ? static_cast<float>(static_cast<int32_t>(pattern)) : static_cast<float>(pattern)));
		break;
	default: // DOUBLE
		setDouble(fromFloat ? number : (fromSigned ? static_cast<double>(static_cast<int32_t>(pattern)) : static_cast<double>(pattern)));
		break;
	}
}

// Returns whether the value has the expected type; on a mismatch the stack's validators put the
// error class and code into error. Character strings have a validator of their own, called with
// the largest signed 32-bit length so that length is no practical limit.
bool DataApplicationValue::validateValueType(BACNET_APPLICATION_TAG expected, DataErrorRef& error, bool nullAllowed) const
{
	if (expected == BACNET_APPLICATION_TAG_CHARACTER_STRING)
		return WPValidateString(this, 0x7FFFFFFF, nullAllowed, &error.errorClass, &error.errorCode);
	// A permitted NULL is checked against its own tag and so passes. Without nullAllowed, a NULL
	// where a REAL is expected is compared with REAL and refused.
	const uint8_t checkedTag = (tag == BACNET_APPLICATION_TAG_NULL && nullAllowed) ? static_cast<uint8_t>(BACNET_APPLICATION_TAG_NULL)
		: static_cast<uint8_t>(expected);
	return WPValidateArgType(this, checkedTag, &error.errorClass, &error.errorCode);
}

} } // namespace ZT::BACnet
