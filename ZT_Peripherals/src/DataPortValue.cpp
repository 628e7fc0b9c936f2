//
// DataPortValue.cpp
//

#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/NumericString.h>

#include <cmath>
#include <limits>
#include <typeinfo>

namespace ZT {
namespace Peripherals {

using ZT::Utility::BitBuffer;
using ZT::Utility::ConvertIt;
using ZT::Utility::Message2;
using ZT::Utility::OctetBuffer;

namespace
{
	// Holds one bus value as a type tag, a null flag and a Poco::Any, and converts it from and to
	// text, octets, bits and Poco::Dynamic::Var. The setters apply scale and then offset on the
	// way in, and getOctetBuffer() takes them off in reverse order on the way out. The tag decides
	// which C++ type the content should have: unsigned int for VT_UNSIGNED, VT_ENUMERATED and
	// VT_ERROR, for example. Typed getters return matching content directly and otherwise, if
	// allowed to convert, go through the IfPossible methods. Refusals are mostly
	// Poco::BadCastException with one of the codes below.
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
		/// Exception texts carry only the parameters; the definition travels as the code.

	const int ERROR_TEXT = 609;
	// Used for refused octets and refused Vars in both directions. The code also serves as a
	// marker: setVar() and getVar() recognise their own refusal by it and rethrow it unchanged.
	const int ERROR_VARIANT = 610;
	const int ERROR_OCTETS = 611;
	const int ERROR_GETTER = 612;

	// Getter numbers and target types of the getter failures.
	enum Getter
	{
		// The number goes into the exception text as its first parameter, so renumbering a getter
		// changes what a reader of the message is told.
		GET_BOOLEAN = 10,
		GET_UINT32 = 11,
		GET_INT32 = 12,
		GET_DOUBLE = 13,
		GET_FLOAT = 14,
		GET_STRING = 15,
		GET_INT_IF_POSSIBLE = 16,
		GET_DOUBLE_IF_POSSIBLE = 17,
		GET_STRING_IF_POSSIBLE = 18
	};

	// Being noreturn, it can stand at the end of getIntIfPossible(), getDoubleIfPossible() and
	// getStringIfPossible() in place of a return value.
	[[noreturn]] void throwGetter(Getter getter, DataPortValue::ValueType type, DataPortValue::ValueType target)
	{
		throw Poco::BadCastException(Message2(NO_DEFINITION, static_cast<int>(getter), static_cast<int>(type),
			static_cast<int>(target)).exMsg(), ERROR_GETTER);
	}

	// Float to integer conversions saturate (NaN gives 0), as the controller's ARM core does,
	// instead of leaving out-of-range values undefined.
	template <typename Int>
	Int saturate(double value)
	{
		// NaN must be caught first: it fails both range comparisons below and would reach the
		// cast, which is undefined for it.
		if (std::isnan(value))
			return 0;
		if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
			return std::numeric_limits<Int>::min();
		// For long long the maximum rounds up to 2^63 as a double, so the comparison has to
		// include equality; 2^63 itself no longer fits the type.
		if (value >= static_cast<double>(std::numeric_limits<Int>::max()))
			return std::numeric_limits<Int>::max();
		// Truncates toward zero. Callers that want rounding add the half beforehand, see
		// roundHalfAwayFromZero().
		return static_cast<Int>(value);
	}

	// Scale comes first, then offset, each step truncating to an integer: raw 7 with scale 0.5 and
	// offset 10 becomes 3, then 13. A negative result saturates to 0.
	unsigned int scaleUnsigned(unsigned int raw, float offset, float scale)
	{
		// The neutral scale 1 and offset 0 are skipped not just for speed: a detour through float
		// would round integers above 2^24.
		if (scale != 1.0f)
			raw = saturate<unsigned int>(static_cast<float>(raw) * scale);
		if (offset != 0.0f)
			raw = saturate<unsigned int>(static_cast<float>(raw) + offset);
		return raw;
	}

	int scaleSigned(int raw, float offset, float scale)
	{
		if (scale != 1.0f)
			raw = saturate<int>(static_cast<float>(raw) * scale);
		if (offset != 0.0f)
			raw = saturate<int>(static_cast<float>(raw) + offset);
		return raw;
	}

	template <typename Real>
	Real scaleReal(Real raw, float offset, float scale)
	{
		if (scale != 1.0f)
			raw *= scale;
		if (offset != 0.0f)
			raw += offset;
		return raw;
	}

	// The inverse of scaleReal(), so the offset goes first: with scale 2 and offset 10, raw 5 is
	// stored as 20 and comes back as (20 - 10) / 2 = 5.
	template <typename Real>
	Real unscaleReal(Real value, float offset, float scale)
	{
		if (offset != 0.0f)
			value -= offset;
		// A scale of 0 cannot be undone and is treated like 1, which avoids a division by zero.
		if (scale != 0.0f && scale != 1.0f)
			value /= scale;
		return value;
	}

	// Does only half of the rounding; the truncating cast in saturate() completes it. 2.5 becomes
	// 3.0 and then 3, -2.5 becomes -3.0 and then -3, 2.4 becomes 2.9 and then 2.
	double roundHalfAwayFromZero(double value)
	{
		return value + (value < 0 ? -0.5 : 0.5);
	}

	// Asks for the C++ type actually stored, not for _valueType, so that a following AnyCast to T
	// cannot throw.
	template <typename T>
	bool holds(const Poco::Any& any)
	{
		return !any.empty() && any.type() == typeid(T);
	}

	double parseDecimal(const std::string& text, bool& ok)
	{
		double value = 0;
		// The reading with a decimal point wins; the one with a decimal comma is tried only when
		// the first fails.
		ok = Poco::strToDouble(text, value, '.', ',') || Poco::strToDouble(text, value, ',', '.');
		return value;
	}

	// The numeric content of an octet or bit string: its first octets as a big-endian number.
	std::uint64_t octetsAsNumber(const DataPortValue& value)
	{
		OctetBuffer octets;
		// Scale 1 and offset 0 leave the content as it is. An exception for empty or mismatched
		// content passes to the calling getter, which turns it into its own failure.
		value.getOctetBuffer(octets, -1, 0, 1, true);
		return octets.getUIntXX(0, true, 8);
	}
}

// Gives a typed null: the type is known but there is no content yet. initAsOctetRegisterValue()
// keeps such a type, while it turns VT_NULL into VT_UNSIGNED.
DataPortValue::DataPortValue(ValueType type):
	isNull(true),
	_valueType(type)
{
}

DataPortValue::DataPortValue(const Poco::Dynamic::Var& var):
	isNull(true),
	_valueType(VT_NULL)
{
	setVar(var);
}

DataPortValue::~DataPortValue()
{
}

DataPortValue::ValueType DataPortValue::getValueType() const
{
	return _valueType;
}

const Poco::Any& DataPortValue::getContent() const
{
	return _content;
}

// The content is not checked against the type. The caller must pass the C++ type that belongs to
// it, such as float for VT_REAL, or later conversions fail with a bad cast.
void DataPortValue::setValue(const Poco::Any& any, ValueType type)
{
	_valueType = type;
	_content = any;
	isNull = any.empty();
}

void DataPortValue::setError22(ValueReliability reliability)
{
	isNull = false;
	_valueType = VT_ERROR;
	// Stored as unsigned int because the getters cast VT_ERROR content to exactly that type; the
	// enum type itself in the Any would not match.
	_content = static_cast<unsigned int>(reliability);
}

bool DataPortValue::isNumeric(ValueType type)
{
	switch (type)
	{
	case VT_NULL:
	case VT_OCTET_STRING:
	case VT_CHARACTER_STRING:
	case VT_BIT_STRING:
		return false;
	// Everything not listed counts as numeric, including dates, times, errors and any type added
	// to the enum later.
	default:
		return true;
	}
}

int DataPortValue::octetCnt(ValueType type)
{
	switch (type)
	{
	case VT_BOOLEAN:
		return 1;
	case VT_UNSIGNED:
	case VT_SIGNED:
	case VT_REAL:
	case VT_DOUBLE:
	case VT_ENUMERATED:
	case VT_ERROR:
		return 4;
	case VT_DATE:
	case VT_TIME:
		return 8;
	default:
		// Means no fixed size: strings, null and the raw floating-point types end up here.
		return -1;
	}
}

void DataPortValue::setString(const std::string& text, ValueType type, float offset, float scale)
{
	isNull = false;
	// Empty text is a real value only for octet and character strings. A bit string becomes one of
	// zero bits, and any other type becomes an untyped null, whatever type was asked for.
	if (text.empty() && type != VT_OCTET_STRING && type != VT_CHARACTER_STRING)
	{
		if (type == VT_BIT_STRING)
		{
			_valueType = VT_BIT_STRING;
			_content = BitBuffer(0u);
		}
		else
		{
			isNull = true;
			_valueType = VT_NULL;
			_content = Poco::Any();
		}
		return;
	}

	bool ok = true;
	switch (type)
	{
	case VT_NULL:
		isNull = true;
		_content = Poco::Any();
		break;
	case VT_BOOLEAN:
		_content = ConvertIt::getBool(text, &ok);
		break;
	case VT_UNSIGNED:
		// The text is read as a whole raw number first and scaled afterwards, so offset and scale
		// have the same meaning as for octets.
		_content = scaleUnsigned(ConvertIt::getUInt(text, &ok), offset, scale);
		break;
	case VT_SIGNED:
		_content = scaleSigned(ConvertIt::getInt(text, &ok), offset, scale);
		break;
	case VT_REAL:
		_content = scaleReal(static_cast<float>(ConvertIt::getReal(text, &ok)), offset, scale);
		break;
	case VT_DOUBLE:
		_content = scaleReal(ConvertIt::getReal(text, &ok), offset, scale);
		break;
	case VT_OCTET_STRING:
		try
		{
			_content = OctetBuffer(text);
		}
		catch (const Poco::SyntaxException&)
		{
			ok = false;
		}
		break;
	case VT_CHARACTER_STRING:
		_content = text;
		break;
	case VT_BIT_STRING:
		try
		{
			// A bit number past what any bit string holds is refused, not grown into, as is an item that
			// names no bit.
			_content = BitBuffer(text);
		}
		catch (const Poco::RangeException&)
		{
			ok = false;
		}
		catch (const Poco::SyntaxException&)
		{
			ok = false;
		}
		break;
	case VT_ENUMERATED:
		// Keeps the number as given and ignores offset and scale, whereas setOctetBuffer() and the
		// typed setVar() reduce an enumeration to 0 or 1.
		_content = ConvertIt::getUInt(text, &ok);
		break;
	case VT_DATE:
	case VT_TIME:
		{
			Poco::Int64 micros = 0;
			// The text is a count of microseconds since 1970, the unit of Poco::Timestamp, not a
			// formatted date; commas are accepted as thousands separators.
			ok = Poco::NumberParser::tryParse64(text, micros, ',');
			if (ok)
				_content = Poco::Timestamp(micros);
		}
		break;
	case VT_ERROR:
		// Read as signed and stored as unsigned, so "-1" is kept as 4294967295;
		// getStringIfPossible() turns it back into "-1".
		_content = static_cast<unsigned int>(ConvertIt::getInt(text, &ok));
		break;
	// The raw floating-point types describe octet layouts and have no text form, so they are
	// refused here.
	default:
		ok = false;
		break;
	}
	if (!ok)
		throw Poco::BadCastException(Message2(NO_DEFINITION, text, static_cast<int>(type)).exMsg(), ERROR_TEXT);
	_valueType = type;
}

// Reads the octets as one number of up to eight octets and stores it in the form the type asks
// for. msbFirst sets the octet order of that number; the raw floating-point types do not use it.
void DataPortValue::setOctetBuffer(const OctetBuffer& octets, ValueType type, float offset, float scale, bool msbFirst)
{
	const std::size_t size = octets.size();
	if (size == 0 && type != VT_OCTET_STRING && type != VT_CHARACTER_STRING)
	{
		// Empty input takes the same path as empty text, so both give a bit string of zero bits or
		// a null.
		setString(std::string(), type == VT_BIT_STRING ? VT_BIT_STRING : VT_NULL, 0, 1);
		return;
	}

	const auto refuse = [&]()
	{
		std::string hex;
		throw Poco::BadCastException(Message2(NO_DEFINITION, octets.getHexString(hex, false), static_cast<int>(type)).exMsg(),
			ERROR_VARIANT);
	};
	// Checked before any member changes and before getFloat() or getDouble() would read past the
	// end of a short buffer.
	if ((type == VT_RAW_FLOAT && size < sizeof(float)) || (type == VT_RAW_DOUBLE && size < sizeof(double)))
		refuse();

	isNull = false;
	// Size 0 gets this far only for octet and character strings, which do not use the number.
	const std::uint64_t number = size == 0 ? 0 : octets.getUIntXX(0, msbFirst, 8);
	// The raw signed number: one octet is not sign-extended, two are a 16-bit number, more the
	// low 32 bits (or, for reals, all 64 bits of more than four octets).
	const auto rawSigned = [&](bool wide) -> long long
	{
		// With the most significant octet first, the single octet FF gives 255, but FF FE gives
		// -2.
		if (size == 1)
			return static_cast<long long>(number & 0xFF);
		if (size == 2)
			return static_cast<std::int16_t>(number & 0xFFFF);
		if (wide && size > 4)
			return static_cast<long long>(number);
		return static_cast<std::int32_t>(number & 0xFFFFFFFFu);
	};

	ValueType stored = type;
	switch (type)
	{
	case VT_NULL:
		isNull = true;
		_content = Poco::Any();
		break;
	case VT_BOOLEAN:
		_content = number != 0;
		break;
	case VT_UNSIGNED:
		_content = scaleUnsigned(static_cast<unsigned int>(number), offset, scale);
		break;
	case VT_SIGNED:
		_content = scaleSigned(static_cast<int>(rawSigned(false)), offset, scale);
		break;
	case VT_REAL:
		_content = offset + static_cast<float>(rawSigned(true)) * scale;
		break;
	case VT_DOUBLE:
		_content = static_cast<double>(offset + static_cast<float>(rawSigned(true)) * scale);
		break;
	case VT_OCTET_STRING:
		_content = octets;
		break;
	case VT_CHARACTER_STRING:
		_content = octets.getString();
		break;
	case VT_BIT_STRING:
		_content = BitBuffer(octets, static_cast<unsigned int>(size * 8));
		break;
	case VT_ENUMERATED:
		// Every nonzero number becomes 1; offset and scale do not apply.
		_content = number != 0 ? 1u : 0u;
		break;
	case VT_DATE:
	case VT_TIME:
		_content = Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(number));
		break;
	case VT_ERROR:
		_content = static_cast<unsigned int>(number);
		break;
	case VT_RAW_FLOAT:
		_content = offset + scale * octets.getFloat(0, false, false);
		// The raw types exist only as input formats. The value is kept as an ordinary VT_REAL or
		// VT_DOUBLE, so the getters need no case for them.
		stored = VT_REAL;
		break;
	case VT_RAW_DOUBLE:
		_content = static_cast<double>(offset) + static_cast<double>(scale) * octets.getDouble(0, false, false);
		stored = VT_DOUBLE;
		break;
	default:
		refuse();
	}
	_valueType = stored;
}

void DataPortValue::setBitBuffer(const BitBuffer& bits, ValueType type, float offset, float scale, bool msbFirst)
{
	const unsigned int count = bits.getBitsUsed();
	OctetBuffer octets;
	bits.left(octets, static_cast<int>((count + 7) / 8));
	// Moves the bits down to the low end so that they read as a number: 12 bits take 2 octets with
	// 4 bits to spare, hence a shift by 4. Without it the number would come out 16 times too
	// large.
	if (count % 8 != 0)
		octets >>= 8 - count % 8;
	setOctetBuffer(octets, type, offset, scale, msbFirst);
}

void DataPortValue::setVar(const Poco::Dynamic::Var& var)
{
	isNull = false;
	if (var.isEmpty())
	{
		isNull = true;
		_valueType = VT_NULL;
		_content = Poco::Any();
	}
	else if (var.isBoolean())
	{
		_valueType = VT_BOOLEAN;
		_content = var.convert<bool>();
	}
	else if (var.isInteger())
	{
		// An integer beyond the 32-bit types (a meter counter, say) is a legitimate value: it is
		// kept as a double, exact up to 2^53, instead of failing the conversion.
		if (var.isSigned())
		{
			const Poco::Int64 number = var.convert<Poco::Int64>();
			if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
			{
				_valueType = VT_SIGNED;
				_content = static_cast<int>(number);
			}
			else
			{
				_valueType = VT_DOUBLE;
				_content = static_cast<double>(number);
			}
		}
		else
		{
			const Poco::UInt64 number = var.convert<Poco::UInt64>();
			if (number <= std::numeric_limits<unsigned int>::max())
			{
				_valueType = VT_UNSIGNED;
				_content = static_cast<unsigned int>(number);
			}
			else
			{
				_valueType = VT_DOUBLE;
				_content = static_cast<double>(number);
			}
		}
	}
	else if (var.isNumeric())
	{
		// A number no single can hold has no valid value: it is refused with the reliability that
		// says so, not with an exception that a bus would have to survive.
		const double number = var.convert<double>();
		if (ZT::Utility::ConvertIt::beyondSingle(number))
			setError22(number > 0 ? VR_OVER_RANGE : VR_UNDER_RANGE);
		else
		{
			_valueType = VT_REAL;
			_content = static_cast<float>(number);
		}
	}
	else if (var.isString())
	{
		setString(var.convert<std::string>(), VT_CHARACTER_STRING, 0, 1);
	}
	else
	{
		isNull = true;
		_valueType = VT_NULL;
		_content = Poco::Any();
	}
}

// Converts to a given type instead of choosing one. Octet strings, bit strings and the raw types
// have no conversion from a Var and are refused.
void DataPortValue::setVar(const Poco::Dynamic::Var& var, ValueType type, float offset, float scale)
{
	isNull = false;
	if (var.isEmpty() || type == VT_NULL)
	{
		isNull = true;
		_valueType = VT_NULL;
		_content = Poco::Any();
		return;
	}
	const auto refuse = [&]()
	{
		std::string text;
		// Some Vars cannot be turned into text. That failure is swallowed so that the caller still
		// gets the refusal itself, with an empty text.
		try
		{
			text = var.toString();
		}
		catch (const Poco::Exception&)
		{
		}
		throw Poco::BadCastException(Message2(NO_DEFINITION, text, static_cast<int>(type)).exMsg(), ERROR_VARIANT);
	};
	try
	{
		switch (type)
		{
		case VT_BOOLEAN:
			_content = var.convert<bool>();
			break;
		case VT_UNSIGNED:
			_content = scaleUnsigned(var.convert<unsigned int>(), offset, scale);
			break;
		case VT_SIGNED:
			_content = scaleSigned(var.convert<int>(), offset, scale);
			break;
		case VT_REAL:
			_content = scaleReal(var.convert<float>(), offset, scale);
			break;
		case VT_DOUBLE:
			_content = scaleReal(var.convert<double>(), offset, scale);
			break;
		case VT_CHARACTER_STRING:
			_content = var.convert<std::string>();
			break;
		case VT_ENUMERATED:
			_content = var.convert<int>() != 0 ? 1u : 0u;
			break;
		case VT_DATE:
		case VT_TIME:
			// Goes through an unsigned number, so a negative count, a time before 1970, is
			// refused.
			_content = Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(var.convert<Poco::UInt64>()));
			break;
		case VT_ERROR:
			_content = static_cast<unsigned int>(var.convert<int>());
			break;
		default:
			refuse();
		}
	}
	catch (const Poco::BadCastException& e)
	{
		// The refusal from the default case is thrown inside this try block; it already carries
		// its message and must not be wrapped again.
		if (e.code() == ERROR_VARIANT)
			throw;
		refuse();
	}
	catch (const Poco::Exception&)
	{
		// Range and syntax errors of the conversion become the same exception, so callers have one
		// type and code to handle.
		refuse();
	}
	_valueType = type;
}

// The pattern carries a mask in its high octet and the new bits in its low one. Register 0x0F with
// pattern 0xF0A5 keeps 0x0F outside the mask, takes 0xA0 inside it and becomes 0xAF. Register bits
// above the low octet are dropped.
void DataPortValue::makeOctetRegisterValue(int& registerValue, unsigned int pattern)
{
	const unsigned int mask = (pattern >> 8) & 0xFF;
	registerValue = static_cast<int>((static_cast<unsigned int>(registerValue) & (~mask & 0xFF)) | (pattern & mask));
}

void DataPortValue::initAsOctetRegisterValue()
{
	if (_valueType == VT_NULL)
	{
		_valueType = VT_UNSIGNED;
		_content = 0u;
	}
	else if (isNull)
	{
		if (_valueType == VT_UNSIGNED)
			_content = 0u;
		else
			_content = 0;
	}
	isNull = false;
}

// With merge the pattern is applied to the current value and a plain octet remains. Without it the
// whole pattern is stored, mask included, for getMask() and getMaskedValue() to take apart later.
void DataPortValue::setAsOctetRegisterValue(unsigned int pattern, bool merge)
{
	initAsOctetRegisterValue();
	if (merge)
	{
		int current;
		// The content decides here rather than _valueType, because this method stores an unsigned
		// int whatever the type says.
		if (holds<unsigned int>(_content))
			current = static_cast<int>(Poco::AnyCast<unsigned int>(_content));
		else if (holds<int>(_content))
			current = Poco::AnyCast<int>(_content);
		else
			current = getIntIfPossible();
		makeOctetRegisterValue(current, pattern);
		_content = static_cast<unsigned int>(current);
	}
	else
	{
		_content = pattern;
	}
}

void DataPortValue::setOctetBit(unsigned char bit, bool on, bool merge)
{
	// A higher bit number would shift the mask out of the octet that makeOctetRegisterValue()
	// reads.
	if (bit > 7)
		throw Poco::RangeException("DataPortValue::setOctetBit()");
	// Sets the mask bit and, for on, the value bit in one shift: bit 3 gives 0x808 for on and
	// 0x800 for off. Merged into 0x01, on gives 0x09.
	setAsOctetRegisterValue((on ? 0x101u : 0x100u) << bit, merge);
}

// Writes the raw form back, undoing offset and then scale. Integers take 4 octets and doubles and
// times 8 unless a positive count is given; a boolean takes 1 and strings keep their own length.
// Integer scaling can lose digits: raw 7 at scale 0.5 is stored as 3 and goes out as 6.
OctetBuffer& DataPortValue::getOctetBuffer(OctetBuffer& out, int octets, float offset, float scale, bool msbFirst) const
{
	const unsigned int count = octets > 0 ? static_cast<unsigned int>(octets) : 4;
	const unsigned int wideCount = octets > 0 ? static_cast<unsigned int>(octets) : 8;
	try
	{
		switch (_valueType)
		{
		case VT_NULL:
			out.resize(0);
			break;
		case VT_BOOLEAN:
			out.setUInt(Poco::AnyCast<bool>(_content) ? 1u : 0u, 1, msbFirst);
			break;
		case VT_UNSIGNED:
			{
				unsigned int u = Poco::AnyCast<unsigned int>(_content);
				if (offset != 0.0f)
					u = saturate<unsigned int>(static_cast<float>(u) - offset);
				if (scale != 0.0f && scale != 1.0f)
					u = saturate<unsigned int>(static_cast<float>(u) / scale);
				out.setUInt(u, count, msbFirst);
			}
			break;
		case VT_SIGNED:
			{
				int i = Poco::AnyCast<int>(_content);
				if (offset != 0.0f)
					i = saturate<int>(static_cast<float>(i) - offset);
				if (scale != 0.0f && scale != 1.0f)
					i = saturate<int>(static_cast<float>(i) / scale);
				out.setInt(i, count, msbFirst);
			}
			break;
		case VT_REAL:
			{
				const float f = unscaleReal(Poco::AnyCast<float>(_content), offset, scale);
				// Passing through long long keeps the low 32 bits of values above the int range:
				// 3000000000 goes out as B2D05E00 instead of saturating at 7FFFFFFF.
				out.setInt(static_cast<int>(static_cast<std::uint32_t>(
					saturate<long long>(roundHalfAwayFromZero(f)))), count, msbFirst);
			}
			break;
		case VT_DOUBLE:
			{
				const double d = unscaleReal(Poco::AnyCast<double>(_content), offset, scale);
				out.setInt(saturate<long long>(roundHalfAwayFromZero(d)), wideCount, msbFirst);
			}
			break;
		case VT_OCTET_STRING:
			out = Poco::AnyCast<OctetBuffer>(_content);
			break;
		case VT_CHARACTER_STRING:
			// A typed null string gives an empty buffer; for the other typed nulls the AnyCast
			// throws and the value is refused below.
			out.setString(_content.empty() ? std::string() : Poco::AnyCast<std::string>(_content));
			break;
		case VT_BIT_STRING:
			{
				const BitBuffer& bits = Poco::RefAnyCast<BitBuffer>(_content);
				bits.left(out, static_cast<int>((bits.getBitsUsed() + 7) / 8));
			}
			break;
		case VT_ENUMERATED:
			out.setUInt(Poco::AnyCast<unsigned int>(_content), count, msbFirst);
			break;
		case VT_DATE:
		case VT_TIME:
			out.setInt(static_cast<long long>(Poco::AnyCast<Poco::Timestamp>(_content).epochMicroseconds()), wideCount, msbFirst);
			break;
		case VT_ERROR:
			out.setInt(static_cast<int>(Poco::AnyCast<unsigned int>(_content)), count, msbFirst);
			break;
		default:
			throw Poco::BadCastException();
		}
	}
	catch (const Poco::BadCastException&)
	{
		// Replaces the bare cast error, from an AnyCast or from the default case, with one that
		// names the value type and carries its own code.
		throw Poco::BadCastException(Message2(NO_DEFINITION, static_cast<int>(_valueType)).exMsg(), ERROR_OCTETS);
	}
	return out;
}

BitBuffer& DataPortValue::getBitBuffer(BitBuffer& out, unsigned int bits, float offset, float scale, bool msbFirst) const
{
	OctetBuffer octets;
	getOctetBuffer(octets, static_cast<int>(bits), offset, scale, msbFirst);
	unsigned int count = bits;
	// This value becomes -1 in the call above and so selects the default octet counts. The length
	// then comes from the value: a bit string of 12 bits stays at 12 and is not padded to 16.
	if (bits == 0xFFFFFFFFu)
	{
		count = holds<BitBuffer>(_content) ? Poco::RefAnyCast<BitBuffer>(_content).getBitsUsed()
			: static_cast<unsigned int>(octets.size() * 8);
	}
	out = BitBuffer(octets, count);
	return out;
}

bool DataPortValue::getBoolean(bool convert) const
{
	if (holds<bool>(_content))
		return Poco::AnyCast<bool>(_content);
	if (!convert)
		throwGetter(GET_BOOLEAN, _valueType, VT_BOOLEAN);
	// The detour through int truncates first, so a real of 0.5 counts as false.
	return getIntIfPossible() != 0;
}

unsigned int DataPortValue::getUInt32(bool convert) const
{
	// Enumerations and errors are stored as unsigned int too, so they pass here even with convert
	// off.
	if (holds<unsigned int>(_content))
		return Poco::AnyCast<unsigned int>(_content);
	if (!convert)
		throwGetter(GET_UINT32, _valueType, VT_UNSIGNED);
	// A negative number keeps its bit pattern: -1 becomes 4294967295.
	return static_cast<unsigned int>(getIntIfPossible());
}

int DataPortValue::getInt32(bool convert) const
{
	if (holds<int>(_content))
		return Poco::AnyCast<int>(_content);
	if (!convert)
		throwGetter(GET_INT32, _valueType, VT_SIGNED);
	return getIntIfPossible();
}

float DataPortValue::getFloat(bool convert) const
{
	if (holds<float>(_content))
		return Poco::AnyCast<float>(_content);
	if (!convert)
		throwGetter(GET_FLOAT, _valueType, VT_REAL);
	return static_cast<float>(getDoubleIfPossible());
}

double DataPortValue::getDouble(bool convert) const
{
	// A VT_REAL holds a float and does not match, so reading it as double needs convert.
	if (holds<double>(_content))
		return Poco::AnyCast<double>(_content);
	if (!convert)
		throwGetter(GET_DOUBLE, _valueType, VT_DOUBLE);
	return getDoubleIfPossible();
}

std::string DataPortValue::getString(bool convert) const
{
	if (holds<std::string>(_content))
		return Poco::AnyCast<std::string>(_content);
	if (!convert)
		throwGetter(GET_STRING, _valueType, VT_CHARACTER_STRING);
	return getStringIfPossible();
}

// Converts by _valueType. Empty or mismatched content makes the AnyCast throw, which the catch
// swallows, so that each failure ends in the one throwGetter() at the bottom.
int DataPortValue::getIntIfPossible() const
{
	try
	{
		switch (_valueType)
		{
		case VT_BOOLEAN:
			return Poco::AnyCast<bool>(_content) ? 1 : 0;
		case VT_UNSIGNED:
		case VT_ENUMERATED:
		case VT_ERROR:
			return static_cast<int>(Poco::AnyCast<unsigned int>(_content));
		case VT_SIGNED:
			return Poco::AnyCast<int>(_content);
		case VT_REAL:
			return saturate<int>(Poco::AnyCast<float>(_content));
		case VT_DOUBLE:
			return saturate<int>(Poco::AnyCast<double>(_content));
		case VT_OCTET_STRING:
		case VT_BIT_STRING:
			// Takes the low 32 bits of the number formed by the first octets, so FF FF FF FF gives
			// -1.
			return static_cast<int>(static_cast<std::uint32_t>(octetsAsNumber(*this)));
		case VT_CHARACTER_STRING:
			{
				bool ok = false;
				const double value = parseDecimal(Poco::AnyCast<std::string>(_content), ok);
				if (ok)
					return saturate<int>(value);
			}
			break;
		case VT_DATE:
		case VT_TIME:
			// Keeps only the low 32 bits of the microseconds, which wrap around about every 72
			// minutes.
			return static_cast<int>(static_cast<std::uint32_t>(Poco::AnyCast<Poco::Timestamp>(_content).epochMicroseconds()));
		default:
			break;
		}
	}
	catch (const Poco::Exception&)
	{
	}
	throwGetter(GET_INT_IF_POSSIBLE, _valueType, VT_SIGNED);
}

double DataPortValue::getDoubleIfPossible() const
{
	try
	{
		switch (_valueType)
		{
		case VT_BOOLEAN:
			return Poco::AnyCast<bool>(_content) ? 1.0 : 0.0;
		case VT_UNSIGNED:
		case VT_ENUMERATED:
		case VT_ERROR:
			return Poco::AnyCast<unsigned int>(_content);
		case VT_SIGNED:
			return Poco::AnyCast<int>(_content);
		case VT_REAL:
			return Poco::AnyCast<float>(_content);
		case VT_DOUBLE:
			return Poco::AnyCast<double>(_content);
		case VT_OCTET_STRING:
		case VT_BIT_STRING:
			// Narrowed to a signed 32-bit number first so that the result agrees with
			// getIntIfPossible(); FF FF FF FF gives -1.0 in both.
			return static_cast<std::int32_t>(static_cast<std::uint32_t>(octetsAsNumber(*this)));
		case VT_CHARACTER_STRING:
			{
				bool ok = false;
				const double value = parseDecimal(Poco::AnyCast<std::string>(_content), ok);
				if (ok)
					return value;
			}
			break;
		case VT_DATE:
		case VT_TIME:
			return static_cast<double>(Poco::AnyCast<Poco::Timestamp>(_content).epochMicroseconds());
		default:
			break;
		}
	}
	catch (const Poco::Exception&)
	{
	}
	throwGetter(GET_DOUBLE_IF_POSSIBLE, _valueType, VT_DOUBLE);
}

std::string DataPortValue::getStringIfPossible() const
{
	// Tested before the type, so a typed null also gives this text instead of a failed cast.
	if (isNull)
		return "null";
	switch (_valueType)
	{
	case VT_BOOLEAN:
		return getBoolean(true) ? "1" : "0";
	case VT_UNSIGNED:
	case VT_ENUMERATED:
		{
			std::string text;
			return ConvertIt::setUInt(getUInt32(true), text);
		}
	case VT_SIGNED:
	case VT_ERROR:
		{
			std::string text;
			return ConvertIt::setInt(getInt32(true), text);
		}
	case VT_REAL:
		{
			char buffer[POCO_MAX_FLT_STRING_LEN];
			// The last two arguments bound plain decimal notation: outside about 1e-6 to 1e6 an
			// exponent is written. The double case below widens this to 15 digits either way.
			Poco::floatToStr(buffer, POCO_MAX_FLT_STRING_LEN, getFloat(true), -6, 6);
			return buffer;
		}
	case VT_DOUBLE:
		{
			char buffer[POCO_MAX_FLT_STRING_LEN];
			Poco::doubleToStr(buffer, POCO_MAX_FLT_STRING_LEN, getDouble(true), -15, 15);
			return buffer;
		}
	case VT_OCTET_STRING:
	case VT_BIT_STRING:
		{
			OctetBuffer octets;
			std::string text;
			try
			{
				if (_valueType == VT_OCTET_STRING)
					octets = Poco::AnyCast<OctetBuffer>(_content);
				else
					octets = Poco::AnyCast<BitBuffer>(_content);
			}
			catch (const Poco::BadCastException&)
			{
				throwGetter(GET_STRING_IF_POSSIBLE, _valueType, VT_CHARACTER_STRING);
			}
			return octets.getHexString(text, true);
		}
	case VT_CHARACTER_STRING:
		if (holds<std::string>(_content))
			return Poco::AnyCast<std::string>(_content);
		break;
	case VT_DATE:
	case VT_TIME:
		throw Poco::NotImplementedException("DataPortValue::getStringIfPossible()");
	default:
		break;
	}
	throwGetter(GET_STRING_IF_POSSIBLE, _valueType, VT_CHARACTER_STRING);
}

// Only VT_NULL gives an empty Var. A typed null without content fails in its getter and is
// refused, so callers should look at isNull first.
Poco::Dynamic::Var DataPortValue::getVar() const
{
	const auto refuse = [&]() -> Poco::Dynamic::Var
	{
		throw Poco::BadCastException(Message2(NO_DEFINITION, std::string("DataPorytValue::getVar()"),
			static_cast<int>(_valueType)).exMsg(), ERROR_VARIANT);
	};
	try
	{
		switch (_valueType)
		{
		case VT_NULL:
			return Poco::Dynamic::Var();
		case VT_BOOLEAN:
			return getBoolean(true);
		case VT_UNSIGNED:
			return getUInt32(true);
		case VT_SIGNED:
		case VT_ENUMERATED:
		case VT_ERROR:
			// Enumerations and errors leave as signed integers, matching the typed setVar(), which
			// reads both with convert<int>().
			return getInt32(true);
		case VT_REAL:
			return getFloat(true);
		case VT_DOUBLE:
			return getDouble(true);
		case VT_CHARACTER_STRING:
			return getString(true);
		case VT_DATE:
		case VT_TIME:
			throw Poco::NotImplementedException("DataPortValue::getTime()");
		default:
			return refuse();
		}
	}
	catch (const Poco::BadCastException& e)
	{
		// As in setVar(), the own refusal passes unchanged, while a getter failure is replaced by
		// it.
		if (e.code() == ERROR_VARIANT)
			throw;
		return refuse();
	}
}

// Meaningful for a pattern stored without merge: 0xF0A5 gives the mask 0xF0 here and 0xA5 from
// getMaskedValue(). After a merge the upper octet is 0.
unsigned int DataPortValue::getMask() const
{
	return (getUInt32(true) >> 8) & 0xFF;
}

unsigned int DataPortValue::getMaskedValue() const
{
	return getUInt32(true) & 0xFF;
}

std::string DataPortValue::getHexString(bool) const
{
	throw Poco::NotImplementedException("DataPortValue::getHexString()");
}

Poco::Timestamp DataPortValue::getDate(bool) const
{
	throw Poco::NotImplementedException("DataPortValue::getDate()");
}

Poco::Timestamp DataPortValue::getTime(bool) const
{
	throw Poco::NotImplementedException("DataPortValue::getTime()");
}

BitBuffer DataPortValue::getBitString(bool) const
{
	throw Poco::NotImplementedException("DataPortValue::getBitString()");
}

// Values of different types are unequal even if their numbers agree: VT_SIGNED 1 does not equal
// VT_UNSIGNED 1.
bool DataPortValue::operator == (const DataPortValue& other) const
{
	if (isNull != other.isNull || _valueType != other._valueType)
		return false;
	if (_valueType == VT_NULL)
		return true;

	// The argument only conveys the C++ type to compare as; its value is not used. Missing
	// content, or content of another type, makes the values unequal.
	const auto same = [&](auto kind) -> bool
	{
		using Kind = decltype(kind);
		if (!holds<Kind>(_content) || !holds<Kind>(other._content))
			return false;
		return Poco::RefAnyCast<Kind>(_content) == Poco::RefAnyCast<Kind>(other._content);
	};
	const auto sameOctets = [&](auto kind) -> bool
	{
		using Kind = decltype(kind);
		if (!holds<Kind>(_content) || !holds<Kind>(other._content))
			return false;
		const Kind& mine = Poco::RefAnyCast<Kind>(_content);
		const Kind& theirs = Poco::RefAnyCast<Kind>(other._content);
		// The sizes must match first, or std::equal would read past the end of a shorter
		// right-hand side.
		return mine.size() == theirs.size() && std::equal(mine.begin(), mine.end(), theirs.begin());
	};
	switch (_valueType)
	{
	case VT_BOOLEAN:
		return same(bool());
	case VT_UNSIGNED:
	case VT_ENUMERATED:
	case VT_ERROR:
		return same(0u);
	case VT_SIGNED:
		return same(0);
	case VT_REAL:
		// An exact comparison without tolerance; a NaN is unequal even to itself.
		return same(0.0f);
	case VT_DOUBLE:
		return same(0.0);
	case VT_DATE:
	case VT_TIME:
		return same(Poco::Timestamp(0));
	case VT_OCTET_STRING:
		return sameOctets(OctetBuffer());
	case VT_BIT_STRING:
		return sameOctets(BitBuffer(0u));
	case VT_CHARACTER_STRING:
		return same(std::string());
	default:
		return false;
	}
}

} } // namespace ZT::Peripherals
