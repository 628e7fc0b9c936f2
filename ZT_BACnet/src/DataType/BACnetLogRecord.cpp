//
// BACnetLogRecord.cpp
//

#include "ZT_BACnet/DataType/BACnetLogRecord.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include "ZT_Utility/BitBuffer.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/names.h>
#include <bacnet-stack/strings.h>

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <algorithm>
#include <cstring>
#include <iostream>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// Context tags of the record's fields.
const uint8_t TIMESTAMP_TAG = 0;
const uint8_t DATUM_TAG = 1;
const uint8_t STATUS_FLAGS_TAG = 2;

/// Bits of the log status and of the status flags.
const unsigned int LOG_STATUS_BITS = 3;
// The flags fill the low bits of their octet, as the log status does, and the masks below match
// these two counts.
const unsigned int STATUS_FLAG_BITS = 4;
const uint8_t LOG_STATUS_MASK = 0x07;
const uint8_t STATUS_FLAG_MASK = 0x0F;

/// The octets of bits a datum holds.
const unsigned int DATUM_BIT_OCTETS = 4;

/// One hundredth of a second in microseconds, the resolution of a BACnet time.
const Poco::Timestamp::TimeDiff HUNDREDTH = 10000;

/// Results of decode().
const int DECODE_NO_OPENING_TAG = -997;
const int DECODE_NO_CLOSING_TAG = -998;
// Returned for an any-value datum, which decodeDatum() does not read.
const int DECODE_ANY_VALUE = -999;
const int DECODE_UNKNOWN_DATUM = -996;

BACnet_Bit_String makeBitString(const unsigned char* octets, unsigned int count, unsigned int unusedBits)
	/// The stack's bit string of count octets whose last one has unusedBits unused bits.
{
	BACnet_Bit_String bits;
	// The bit string is a local without initial values, so it has to be initialised before octets
	// are set.
	bitstring_init(&bits);
	for (unsigned int i = 0; i < count; ++i)
		bitstring_set_octet(&bits, static_cast<uint8_t>(i), octets[i]);
	// One octet with 4 unused bits gives a string of 4 bits, as the status flags need.
	bitstring_set_bits_used(&bits, static_cast<uint8_t>(count), static_cast<uint8_t>(unusedBits));
	return bits;
}

std::string bitsText(const unsigned char* octets, unsigned int bits)
	/// The bits as a "true"/"false" list.
{
	std::string text;
	ZT::Utility::BitBuffer(octets, bits).getString(text);
	return text;
}

std::string applicationValueText(uint8_t kind, const BACnetLogRecord::Datum& datum)
	/// The text an application value of the kind's type writes for the datum.
{
	// Going through an application value gives a logged value the same text as a live one. The
	// value stays as constructed for KIND_NULL.
	DataApplicationValue value;
	switch (kind)
	{
	case BACnetLogRecord::KIND_BOOLEAN: value.setBool(datum.getOctet(0) != 0); break;
	case BACnetLogRecord::KIND_REAL:
	case BACnetLogRecord::KIND_TIME_CHANGE: value.setReal(datum.getReal()); break;
	case BACnetLogRecord::KIND_ENUMERATED: value.setEnum(datum.getUInt()); break;
	case BACnetLogRecord::KIND_UNSIGNED: value.setUInt(datum.getUInt()); break;
	case BACnetLogRecord::KIND_SIGNED: value.setInt(datum.getInt()); break;
	default: break; // a NULL
	}
	std::string text;
	return value.getString(text);
}

uint16_t errorNumber(const DataApplicationValue& value)
	/// The error class or code of a failure datum given in a chain.
{
	// The number is accepted as unsigned or enumerated; another type ends in the exception that
	// Poco's assertion throws.
	if (value.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT && value.tag != BACNET_APPLICATION_TAG_ENUMERATED)
		Poco::Bugcheck::assertion("tag == BACNET_APPLICATION_TAG_UNSIGNED_INT || tag == BACNET_APPLICATION_TAG_ENUMERATED",
			__FILE__, __LINE__);
	// Both accepted types share the storage of the value union, so one member serves for both. The
	// low 16 bits are kept, the width of the datum's error fields.
	return static_cast<uint16_t>(value.value.unsigned_int);
}

int decodeFailure(const unsigned char* content, unsigned int length, uint16_t& errorClass, uint16_t& errorCode)
	/// Reads the error class and code of a failure datum (each an application-tagged number) and the
	/// closing tag behind them. Returns the octets consumed, or the stack's negative result.
{
	int consumed = 0;
	// The class precedes the code, as encodeDatum() writes them.
	for (uint16_t* number: {&errorClass, &errorCode})
	{
		uint32_t lengthValue = 0;
		// The tag number is not asked for; the length is what decode_unsigned() needs to find the
		// end of the number.
		const int tagLength = decode_tag_number_and_value(content + consumed, length - consumed, nullptr, &lengthValue);
		if (tagLength < 0)
			return tagLength;
		consumed += tagLength;
		uint32_t value = 0;
		const int valueLength = decode_unsigned(content + consumed, length - consumed, lengthValue, &value);
		if (valueLength < 0)
			return valueLength;
		consumed += valueLength;
		*number = static_cast<uint16_t>(value);
	}
	// This tag belongs to the failure itself. It is counted here so that the callers next meet the
	// closing tag of whatever surrounds the datum.
	const int closing = decode_tag_number_and_value(content + consumed, length - consumed, nullptr, nullptr);
	return closing < 0 ? closing : consumed + closing;
}

} // namespace

// Datum

BACnetLogRecord::Datum::Datum(): _octets{}
{
}

// Reads a value from the raw octets in the byte order of the machine. Copying avoids the alignment
// and aliasing rules that a pointer cast would break. There is no bounds check: the offset plus
// the size of T has to stay within the datum.
template <typename T>
T BACnetLogRecord::Datum::load(unsigned int offset) const
{
	T value;
	std::memcpy(&value, _octets + offset, sizeof(value));
	return value;
}

template <typename T>
void BACnetLogRecord::Datum::store(unsigned int offset, T value)
{
	std::memcpy(_octets + offset, &value, sizeof(value));
}

uint16_t BACnetLogRecord::Datum::getErrorClass() const
{
	// A failure keeps its code in octets 0 and 1 and its class in octets 2 and 3. setErrorClass()
	// and setErrorCode() use the same places, so either can be set without touching the other.
	return load<uint16_t>(2);
}

uint16_t BACnetLogRecord::Datum::getErrorCode() const
{
	return load<uint16_t>(0);
}

void BACnetLogRecord::Datum::setErrorClass(uint16_t errorClass)
{
	store(2, errorClass);
}

void BACnetLogRecord::Datum::setErrorCode(uint16_t errorCode)
{
	store(0, errorCode);
}

void BACnetLogRecord::Datum::setError(uint16_t errorClass, uint16_t errorCode)
{
	setErrorClass(errorClass);
	setErrorCode(errorCode);
}

// Keeps up to four octets of bits and puts their count into the octet behind them. A source of 6
// octets is cut to 4 and the count becomes 4. Octets beyond a shorter source keep what they held
// before.
void BACnetLogRecord::Datum::setBitString(const unsigned char* source, unsigned int count, unsigned int length)
{
	const unsigned int copied = std::min(length, DATUM_BIT_OCTETS);
	// With nothing to copy, the source is not touched.
	if (copied > 0)
		std::memcpy(_octets, source, copied);
	_octets[DATUM_BIT_OCTETS] = static_cast<unsigned char>(std::min(count, DATUM_BIT_OCTETS));
}

unsigned int BACnetLogRecord::Datum::getBitStringOctets() const
{
	// The count octet can also be written through setOctet(), so it is limited again on reading.
	return std::min<unsigned int>(_octets[DATUM_BIT_OCTETS], DATUM_BIT_OCTETS);
}

float BACnetLogRecord::Datum::getReal() const
{
	// Real, unsigned and signed values share the first four octets. The datum does not know which
	// one was stored; the record's kind has to tell.
	return load<float>(0);
}

void BACnetLogRecord::Datum::setReal(float value)
{
	store(0, value);
}

uint32_t BACnetLogRecord::Datum::getUInt() const
{
	return load<uint32_t>(0);
}

void BACnetLogRecord::Datum::setUInt(uint32_t value)
{
	store(0, value);
}

int32_t BACnetLogRecord::Datum::getInt() const
{
	return load<int32_t>(0);
}

void BACnetLogRecord::Datum::setInt(int32_t value)
{
	store(0, value);
}

unsigned char BACnetLogRecord::Datum::getOctet(unsigned int index) const
{
	// An index beyond the datum reads as 0, and setOctet() ignores such an index.
	return index < SIZE ? _octets[index] : 0;
}

void BACnetLogRecord::Datum::setOctet(unsigned int index, unsigned char octet)
{
	if (index < SIZE)
		_octets[index] = octet;
}

// BitString

BACnetLogRecord::BitString::BitString():
	_length(0),
	_bits{}
{
}

// Takes the layout of a datum: the octets of bits first and the packed length right behind them,
// so the source needs one octet more than the bits.
BACnetLogRecord::BitString::BitString(const unsigned char* octets):
	_length(octets[sizeof(_bits)])
{
	std::memcpy(_bits, octets, sizeof(_bits));
}

BACnetLogRecord::BitString::~BitString()
{
}

unsigned int BACnetLogRecord::BitString::getBytesUsed() const
{
	// The length octet is packed: the high four bits count the octets, the low four bits count the
	// unused bits.
	return _length >> 4;
}

unsigned int BACnetLogRecord::BitString::getBitsNotUsed() const
{
	return _length & 0x0F;
}

unsigned int BACnetLogRecord::BitString::getBitsUsed() const
{
	// A length octet of 0x24 means 2 octets with 4 unused bits, which is 12 bits.
	return getBytesUsed() * 8 - getBitsNotUsed();
}

bool BACnetLogRecord::BitString::setBitsUsed(unsigned int bits)
{
	if (bits > CAPACITY)
		return false;
	// 12 bits give 2 octets with 4 unused bits, stored as 0x24. A multiple of eight gets a further
	// octet with all 8 bits unused: 8 bits are stored as 0x28, which getBitsUsed() reads as 16 - 8
	// = 8, while getBytesUsed() gives 2.
	const unsigned int octets = bits / 8 + 1;
	_length = static_cast<unsigned char>((octets << 4) | (8 - bits % 8));
	return true;
}

bool BACnetLogRecord::BitString::setBits(const std::string& text)
{
	// Lower case makes the comparison below ignore case, and trimming allows blanks around the
	// commas.
	const Poco::StringTokenizer words(Poco::toLower(text), ",", Poco::StringTokenizer::TOK_TRIM);
	// The bits live in four octets: a longer list would write beyond them.
	if (words.count() > CAPACITY)
		return false;
	setBitsUsed(static_cast<unsigned int>(words.count()));
	// Clears the old bits, since the loop below sets bits but clears none.
	std::memset(_bits, 0, sizeof(_bits));
	for (std::size_t bit = 0; bit < words.count(); ++bit)
	{
		// The first word is the lowest bit of the first octet: "false,true,true" gives 0x06. A
		// word other than "true" leaves its bit clear.
		if (words[bit] == "true")
			_bits[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
	}
	return true;
}

unsigned char BACnetLogRecord::BitString::getLength() const
{
	return _length;
}

const unsigned char* BACnetLogRecord::BitString::getBits() const
{
	return _bits;
}

// BACnetLogRecord

const BACnetLogRecord::LogDatumDef BACnetLogRecord::logDatumDefs[KIND_ANY + 1] = {
	{WS::MarkupFactory::BASE_BIT_STRING, "log-status"},
	{WS::MarkupFactory::BASE_BOOLEAN, "boolean-value"},
	{WS::MarkupFactory::BASE_REAL, "real-value"},
	{WS::MarkupFactory::BASE_ENUMERATED, "enum-value"},
	{WS::MarkupFactory::BASE_UNSIGNED, "unsigned-value"},
	{WS::MarkupFactory::BASE_INTEGER, "signed-value"},
	{WS::MarkupFactory::BASE_BIT_STRING, "bitstring-value"},
	{WS::MarkupFactory::BASE_NULL, "null-value"},
	{BACNET_DT_ERROR, "failure"},
	{WS::MarkupFactory::BASE_REAL, "time-change"},
	{BACNET_DT_ANY, "any-value"}
};

BACnetLogRecord::BACnetLogRecord():
	_kind(KIND_NONE),
	_statusFlags(0)
{
	// The record starts with the current time, KIND_NONE and no status flags.
	setTimestamp(Poco::Timestamp());
}

BACnetLogRecord::BACnetLogRecord(const DataApplicationValue& first, const DataApplicationValue** next):
	_kind(KIND_NONE),
	_statusFlags(0)
{
	ComplexSupport::requireTag(first, BACNET_APPLICATION_TAG_DATE, "tag == BACNET_APPLICATION_TAG_DATE");
	const DataApplicationValue* examined = nullptr;
	// Takes the date and, if one follows, the time; examined then points at the value behind them.
	const BACnetDateTime dateTime(first, &examined);
	setTimestamp(dateTime.getTimestamp());

	// In a chain the context tag of the datum is compared with the kind numbers, which are also
	// the tags that encode() writes.
	if (examined && examined->context_specific && examined->context_tag == KIND_LOG_STATUS)
	{
		DataType::BitString bits;
		examined->getBitString(bits);
		// An empty bit string leaves the zeroed datum, so the status has no bit set.
		if (bits.size() > 0)
			_datum.setOctet(0, bits[0]);
		_kind = KIND_LOG_STATUS;
		examined = ComplexSupport::nextOf(*examined);
	}
	else if (examined && examined->context_specific && examined->context_tag == KIND_FAILURE)
	{
		_kind = KIND_FAILURE;
		// A failure takes two values of the chain, the class first. If the chain ends after the
		// class, the code stays 0.
		_datum.setErrorClass(errorNumber(*examined));
		examined = ComplexSupport::nextOf(*examined);
		if (examined)
		{
			_datum.setErrorCode(errorNumber(*examined));
			examined = ComplexSupport::nextOf(*examined);
		}
	}
	else if (examined && examined->context_specific && examined->context_tag == KIND_TIME_CHANGE)
	{
		_kind = KIND_TIME_CHANGE;
		_datum.setReal(examined->getReal(false));
		examined = ComplexSupport::nextOf(*examined);
	}
	else if (examined)
	{
		// The application type decides the kind here. If the type cannot be logged, the kind stays
		// KIND_NONE, and the value is stepped over all the same.
		assignAppValue(*examined);
		examined = ComplexSupport::nextOf(*examined);
	}

	// The flags are optional. A value that does not fit, or an empty bit string, is not consumed
	// and is reported to the caller.
	if (ComplexSupport::isContextValue(examined, STATUS_FLAGS_TAG, BACNET_APPLICATION_TAG_BIT_STRING) &&
		bitstring_bytes_used(&examined->value.bit_string) > 0)
	{
		// The extra bit tells flags that are present but all clear from flags that are absent.
		_statusFlags = STATUS_FLAGS_PRESENT | (bitstring_octet(&examined->value.bit_string, 0) & STATUS_FLAG_MASK);
		examined = ComplexSupport::nextOf(*examined);
	}
	ComplexSupport::report(next, examined);
}

BACnetLogRecord::~BACnetLogRecord()
{
}

const Poco::Timestamp& BACnetLogRecord::getTimestamp() const
{
	return _timestamp;
}

const Poco::Timestamp& BACnetLogRecord::setTimestamp(const Poco::Timestamp& timestamp)
{
	// Cuts to hundredths, which is what the encoding can carry: 987654 microseconds become 980000.
	// The cut value is returned.
	_timestamp = Poco::Timestamp(timestamp.epochMicroseconds() / HUNDREDTH * HUNDREDTH);
	return _timestamp;
}

uint8_t BACnetLogRecord::getKind() const
{
	return _kind;
}

void BACnetLogRecord::setKind(uint8_t kind)
{
	// The datum is not converted or cleared, so the caller has to store one that matches the new
	// kind.
	_kind = kind;
}

const BACnetLogRecord::Datum& BACnetLogRecord::getDatum() const
{
	return _datum;
}

// Gives write access to the datum without changing the kind; setKind() has to be called along with
// it if the type changes.
BACnetLogRecord::Datum& BACnetLogRecord::getDatum()
{
	return _datum;
}

uint8_t BACnetLogRecord::getStatusFlags() const
{
	return _statusFlags;
}

void BACnetLogRecord::setStatusFlags(uint8_t statusFlags)
{
	// Stored as given: without the STATUS_FLAGS_PRESENT bit, encode() and getStatusFlagsString()
	// treat the flags as absent.
	_statusFlags = statusFlags;
}

void BACnetLogRecord::setReal(float value)
{
	_datum.setReal(value);
	_kind = KIND_REAL;
}

// Returns real and time-change data directly and converts booleans and numbers if asked to. The
// remaining cases leave the switch and throw, among them a number when convert is false.
float BACnetLogRecord::getReal(bool convert) const
{
	switch (_kind)
	{
	case KIND_REAL:
	case KIND_TIME_CHANGE:
		return _datum.getReal();
	case KIND_BOOLEAN:
		if (convert)
			return _datum.getOctet(0) != 0 ? 1.0f : 0.0f;
		break;
	case KIND_ENUMERATED:
	case KIND_UNSIGNED:
		// A float holds whole numbers exactly up to 16777216, so larger ones may be rounded:
		// 16777217 becomes 16777216.
		if (convert)
			return static_cast<float>(_datum.getUInt());
		break;
	case KIND_SIGNED:
		if (convert)
			return static_cast<float>(_datum.getInt());
		break;
	default:
		break;
	}
	throw Poco::BadCastException("BACnetLogRecord::getReal()");
}

// Takes over the payload and sets the kind from the application type. A type that cannot be logged
// returns false and leaves both kind and datum unchanged.
bool BACnetLogRecord::assignAppValue(const DataApplicationValue& value)
{
	// A NULL of another type (a relinquished value) carries no payload worth logging.
	if (value.isNull())
	{
		_kind = KIND_NULL;
		return true;
	}
	switch (value.tag)
	{
	case BACNET_APPLICATION_TAG_NULL:
		_kind = KIND_NULL;
		return true;
	case BACNET_APPLICATION_TAG_BOOLEAN:
		// Writes octet 0 alone; the others keep their old content, which no reader of a boolean
		// looks at.
		_datum.setOctet(0, value.value.boolean ? 1 : 0);
		_kind = KIND_BOOLEAN;
		return true;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		_datum.setUInt(value.value.unsigned_int);
		_kind = KIND_UNSIGNED;
		return true;
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		_datum.setInt(value.value.signed_int);
		_kind = KIND_SIGNED;
		return true;
	case BACNET_APPLICATION_TAG_REAL:
		_datum.setReal(value.value.real);
		_kind = KIND_REAL;
		return true;
	case BACNET_APPLICATION_TAG_BIT_STRING:
	{
		const unsigned int octets = bitstring_bytes_used(&value.value.bit_string);
		// The datum holds whole octets, at most four, so a longer bit string is cut.
		_datum.setBitString(value.value.bit_string.value, octets, octets);
		_kind = KIND_BIT_STRING;
		return true;
	}
	case BACNET_APPLICATION_TAG_ENUMERATED:
		_datum.setUInt(value.value.enumerated);
		_kind = KIND_ENUMERATED;
		return true;
	default:
		std::cerr << "BACnetLogRecord::assignAppValue: Trying to log invalid TL-type: "
			<< static_cast<unsigned>(value.tag) << std::endl;
		return false;
	}
}

bool BACnetLogRecord::assignValue(const ValueContainer& value)
{
	// Structures and values that are not primitive have no datum kind here and are refused before
	// the record is touched.
	if (value.getStructure() != 0 || !value.isPrimitive())
		return false;
	DataApplicationValue primitive;
	return assignAppValue(value.getValue(primitive));
}

bool BACnetLogRecord::compare(const BACnetLogRecord& first, const BACnetLogRecord& second)
{
	// A strict comparison by time, as the standard sorting functions need; records with the same
	// time count as equivalent.
	return first._timestamp < second._timestamp;
}

std::string BACnetLogRecord::getDateTimeString() const
{
	BACnetDateTime dateTime;
	// The stamp is converted to local time here, so the text shows wall-clock time.
	dateTime.setTimestamp(_timestamp);
	std::string text;
	return dateTime.getString(text);
}

std::string BACnetLogRecord::getValueString() const
{
	switch (_kind)
	{
	case KIND_LOG_STATUS:
	{
		const unsigned char status = _datum.getOctet(0);
		return bitsText(&status, LOG_STATUS_BITS);
	}
	case KIND_BOOLEAN:
	case KIND_REAL:
	case KIND_ENUMERATED:
	case KIND_UNSIGNED:
	case KIND_SIGNED:
	case KIND_TIME_CHANGE:
	case KIND_NULL:
		return applicationValueText(_kind, _datum);
	case KIND_BIT_STRING:
	{
		unsigned char octets[DATUM_BIT_OCTETS];
		for (unsigned int i = 0; i < DATUM_BIT_OCTETS; ++i)
			octets[i] = _datum.getOctet(i);
		// The datum counts octets and not bits, so two octets are shown as 16 bits.
		return bitsText(octets, _datum.getBitStringOctets() * 8);
	}
	case KIND_FAILURE:
	{
		std::string text;
		return DataError(static_cast<BACNET_ERROR_CLASS>(_datum.getErrorClass()),
			static_cast<BACNET_ERROR_CODE>(_datum.getErrorCode())).getString(text);
	}
	case KIND_ANY:
		return "\"ANY\" type not supported";
	// KIND_NONE and numbers beyond the known kinds end here.
	default:
		return "UNEXPECTED";
	}
}

std::string BACnetLogRecord::getStatusFlagsString() const
{
	// The empty text is the sign for getString() and markup() to leave the flags out.
	if (!(_statusFlags & STATUS_FLAGS_PRESENT))
		return std::string();
	const unsigned char flags = _statusFlags & STATUS_FLAG_MASK;
	return bitsText(&flags, STATUS_FLAG_BITS);
}

std::string& BACnetLogRecord::getString(std::string& text) const
{
	text = getDateTimeString();
	text += ' ';
	text += getValueString();
	const std::string flags = getStatusFlagsString();
	if (!flags.empty())
	{
		text += " status:";
		text += flags;
	}
	return text;
}

int BACnetLogRecord::encode(unsigned char* buffer) const
{
	using ComplexSupport::at;

	BACnetDateTime dateTime;
	dateTime.setTimestamp(_timestamp);
	int length = bacapp_encode_context_datetime(buffer, TIMESTAMP_TAG, &dateTime);
	length += encode_opening_tag(at(buffer, length), DATUM_TAG);
	// The kind doubles as the context tag of the datum in a log record, which is why decodeParts()
	// can take the tag as the kind.
	length += encodeDatum(at(buffer, length), _kind);
	length += encode_closing_tag(at(buffer, length), DATUM_TAG);
	if (_statusFlags & STATUS_FLAGS_PRESENT)
	{
		const unsigned char flags = _statusFlags & STATUS_FLAG_MASK;
		// Four flags in one octet leave 8 - 4 = 4 unused bits.
		const BACnet_Bit_String bits = makeBitString(&flags, 1, 8 - STATUS_FLAG_BITS);
		length += encode_context_bitstring(at(buffer, length), STATUS_FLAGS_TAG, &bits);
	}
	if (_kind == KIND_FAILURE)
		std::cout << "--------C) ENCODING TL_TYPE_ERROR" << std::endl;
	return length;
}

// Writes the datum under the given tag. The tag is a parameter because BACnetLogMultipleRecord
// numbers its choices one below the kind, while encode() here uses the kind itself. A kind without
// a case writes nothing and returns 0.
int BACnetLogRecord::encodeDatum(unsigned char* buffer, unsigned char tag) const
{
	using ComplexSupport::at;

	int length = 0;
	switch (_kind)
	{
	case KIND_LOG_STATUS:
	{
		const unsigned char status = _datum.getOctet(0);
		// Three status bits leave 8 - 3 = 5 unused bits.
		const BACnet_Bit_String bits = makeBitString(&status, 1, 8 - LOG_STATUS_BITS);
		length = encode_context_bitstring(buffer, tag, &bits);
		break;
	}
	case KIND_BOOLEAN:
		length = encode_context_boolean(buffer, tag, _datum.getOctet(0) != 0);
		break;
	case KIND_REAL:
	case KIND_TIME_CHANGE:
		length = encode_context_real(buffer, tag, _datum.getReal());
		break;
	case KIND_ENUMERATED:
		length = encode_context_enumerated(buffer, tag, _datum.getUInt());
		break;
	case KIND_UNSIGNED:
		length = encode_context_unsigned(buffer, tag, _datum.getUInt());
		break;
	case KIND_SIGNED:
		length = encode_context_signed(buffer, tag, _datum.getInt());
		break;
	case KIND_BIT_STRING:
	{
		unsigned char octets[DATUM_BIT_OCTETS];
		for (unsigned int i = 0; i < DATUM_BIT_OCTETS; ++i)
			octets[i] = _datum.getOctet(i);
		const BACnet_Bit_String bits = makeBitString(octets, _datum.getBitStringOctets(), 0);
		length = encode_context_bitstring(buffer, tag, &bits);
		break;
	}
	case KIND_NULL:
		length = encode_context_null(buffer, tag);
		break;
	case KIND_FAILURE:
		// A failure is constructed: its own pair of tags surrounds two application-tagged numbers,
		// the layout decodeFailure() reads.
		length = encode_opening_tag(buffer, tag);
		length += encode_application_enumerated(at(buffer, length), _datum.getErrorClass());
		length += encode_application_enumerated(at(buffer, length), _datum.getErrorCode());
		length += encode_closing_tag(at(buffer, length), tag);
		break;
	default:
		break;
	}
	return length;
}

int BACnetLogRecord::decode(const unsigned char* buffer, unsigned int length)
{
	// Read into a copy, so that input that does not decode leaves no half-read record behind.
	BACnetLogRecord decoded(*this);
	const int result = decoded.decodeParts(buffer, length);
	if (result >= 0)
		*this = decoded;
	return result;
}

// Changes the fields while it reads, so it has to run on the copy made by decode() and not on a
// record in use. Returns the octets consumed or a negative result.
int BACnetLogRecord::decodeParts(const unsigned char* buffer, unsigned int length)
{
	Poco::Timestamp time;
	int position = ComplexSupport::decodeContextTimestamp(buffer, length, TIMESTAMP_TAG, time);
	if (position < 0)
		return position;
	setTimestamp(time);

	if (!decode_is_opening_tag_number(buffer + position, length - position, DATUM_TAG))
		return DECODE_NO_OPENING_TAG;
	++position;

	uint8_t tag = 0;
	uint32_t lengthValue = 0;
	int part = decode_tag_number_and_value(buffer + position, length - position, &tag, &lengthValue);
	if (part < 0)
		return part;
	// decodeDatum() chooses by this kind; a tag that is not a known kind is refused there.
	_kind = tag;
	position += part;

	part = decodeDatum(buffer + position, length - static_cast<unsigned int>(position), lengthValue);
	if (part < 0)
		return part;
	position += part;

	if (!decode_is_closing_tag_number(buffer + position, length - position, DATUM_TAG))
		return DECODE_NO_CLOSING_TAG;
	++position;

	// The copy may still carry the flags of the old record, and the input may have none.
	_statusFlags = 0;
	part = decode_tag_number_and_value(buffer + position, length - position, &tag, &lengthValue);
	// A length of 2 is one octet for the number of unused bits and one for the flags. If something
	// else follows, it is not counted in the result and stays for the caller, such as the start of
	// the next record in a list.
	if (part > 0 && tag == STATUS_FLAGS_TAG && lengthValue == 2)
	{
		BACnet_Bit_String bits;
		const int flagsLength = decode_bitstring(buffer + position + part, length - position - part, lengthValue,
			&bits);
		if (flagsLength < 0)
			return flagsLength;
		_statusFlags = STATUS_FLAGS_PRESENT | (bitstring_octet(&bits, 0) & STATUS_FLAG_MASK);
		// The tag's octets are added here because part was not yet counted.
		position += part + flagsLength;
	}
	return position;
}

// Reads the content behind a tag already taken, for the kind set before the call. A negative
// result may leave a zero datum behind; decodeParts() and BACnetLogMultipleRecord both drop the
// record then.
int BACnetLogRecord::decodeDatum(const unsigned char* content, unsigned int remaining, uint32_t lengthValue)
{
	int part = 0;
	// Starting from zeroed octets keeps remains of an earlier, longer datum out of this one.
	_datum = Datum();
	switch (_kind)
	{
	case KIND_LOG_STATUS:
	{
		BACnet_Bit_String bits;
		part = decode_bitstring(content, remaining, lengthValue, &bits);
		// After a failed read the bit string has no usable content, so it is not looked at.
		if (part >= 0)
			_datum.setOctet(0, bitstring_octet(&bits, 0) & LOG_STATUS_MASK);
		break;
	}
	case KIND_BOOLEAN:
	{
		bool value = false;
		// A context-tagged boolean has its value in a content octet, unlike an application-tagged
		// one, which has it in the tag.
		part = decode_context_boolean_value(content, remaining, lengthValue, &value);
		_datum.setOctet(0, value ? 1 : 0);
		break;
	}
	case KIND_REAL:
	case KIND_TIME_CHANGE:
	{
		float value = 0;
		part = decode_real(content, remaining, lengthValue, &value);
		_datum.setReal(value);
		break;
	}
	case KIND_ENUMERATED:
	case KIND_UNSIGNED:
	{
		uint32_t value = 0;
		part = _kind == KIND_ENUMERATED ? decode_enumerated(content, remaining, lengthValue, &value) :
			decode_unsigned(content, remaining, lengthValue, &value);
		_datum.setUInt(value);
		break;
	}
	case KIND_SIGNED:
	{
		int32_t value = 0;
		part = decode_signed(content, remaining, lengthValue, &value);
		_datum.setInt(value);
		break;
	}
	case KIND_BIT_STRING:
	{
		BACnet_Bit_String bits;
		part = decode_bitstring(content, remaining, lengthValue, &bits);
		if (part >= 0)
		{
			const unsigned int octets = bitstring_bytes_used(&bits);
			_datum.setBitString(bits.value, octets, octets);
		}
		break;
	}
	// A null has no content, so no octets are consumed.
	case KIND_NULL:
		break;
	case KIND_FAILURE:
	{
		uint16_t errorClass = 0;
		uint16_t errorCode = 0;
		part = decodeFailure(content, remaining, errorClass, errorCode);
		_datum.setError(errorClass, errorCode);
		break;
	}
	case KIND_ANY:
		return DECODE_ANY_VALUE;
	default:
		// No choice of the datum has this tag, so its length cannot be trusted to skip it: reading on at the
		// same position would take the datum's own content for the closing tag and the status flags, and keep a
		// record that no markup can show.
		std::cout << "C) BACnetLogRecord::decode() UNKNOWN!!!" << std::endl;
		return DECODE_UNKNOWN_DATUM;
	}
	return part;
}

void BACnetLogRecord::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	using WS::MarkupFactory;

	std::string fieldName;
	// Opens the sequence that the last closeOpenMarkup() ends. The choice opened below is closed
	// first, right behind the datum, so that the status flags land in the sequence and not in the
	// choice.
	factory.markup(MarkupFactory::BASE_SEQUENCE, name, false, array, BACNET_DT_NULL);
	BACnetDateTime dateTime;
	dateTime.setTimestamp(_timestamp);
	dateTime.markup(factory, MarkupFactory::dbGetBnTypeContextName(BACNET_DT_LOG_RECORD, TIMESTAMP_TAG, fieldName),
		false);
	factory.markup(MarkupFactory::BASE_CHOICE,
		MarkupFactory::dbGetBnTypeContextName(BACNET_DT_LOG_RECORD, DATUM_TAG, fieldName), false, false,
		BACNET_DT_NULL);
	// Keeps the index within the kinds that can be shown: an any-value has a table entry but no
	// content here.
	if (_kind > KIND_TIME_CHANGE)
		throw Poco::InvalidArgumentException();
	// A failure has two parts, so DataError writes it; the other kinds are a single value with its
	// text.
	if (_kind == KIND_FAILURE)
		DataError(static_cast<BACNET_ERROR_CLASS>(_datum.getErrorClass()),
			static_cast<BACNET_ERROR_CODE>(_datum.getErrorCode())).markup(factory, logDatumDefs[_kind].name, false);
	else
		factory.markup(static_cast<MarkupFactory::BaseType>(logDatumDefs[_kind].type), logDatumDefs[_kind].name,
			getValueString(), true, false, BACNET_DT_NULL);
	factory.closeOpenMarkup();
	const std::string flags = getStatusFlagsString();
	if (!flags.empty())
		factory.markup(MarkupFactory::BASE_BIT_STRING, bactext_property_name(PROP_STATUS_FLAGS), flags, true, false,
			BACNET_DT_NULL);
	factory.closeOpenMarkup();
}

BACnetDataType BACnetLogRecord::getBACnetDataType() const
{
	return BACNET_DT_LOG_RECORD;
}

} } } // namespace ZT::BACnet::DataType
