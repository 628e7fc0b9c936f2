//
// DataPortValue.h
//
// The typed value of one peripheral port.
//

#ifndef ZT_Peripherals_DataPortValue_INCLUDED
#define ZT_Peripherals_DataPortValue_INCLUDED

#include "ZT_Peripherals/ValueReliability.h"

#include "ZT_Utility/BitBuffer.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Any.h>
#include <Poco/Dynamic/Var.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace Peripherals {

class DataPortValue
	/// The value of a peripheral port as it travels between the bus drivers, the peripheral
	/// workers, the BACnet server and the web service. Its types follow the BACnet application
	/// tags, plus the error value (VT_ERROR), which says that the port has no valid value and
	/// carries a ValueReliability code.
	///
	/// It converts from and to text, raw register octets (with byte order, scale and offset), bit
	/// fields and Poco::Dynamic::Var. Decoding applies raw × scale + offset, encoding
	/// (value − offset) ÷ scale; a scale of 1 and an offset of 0 change nothing.
	///
	/// Failures meant for users are Poco::BadCastException with a Message2 text and the log
	/// definition as code: 609 text, 610 octets or variant, 611 octet encoding, 612 getters. A
	/// value whose setter failed is to be discarded.
	///
	/// The content of an error value (and of an enumerated value) is always held unsigned.
	///
	/// Octet-register value: an unsigned whose bits 0 to 7 are values and bits 8 to 15 the mask
	/// of the bits meant; debounced bits, pulses and single-bit writes travel in this form.
{
public:
	enum ValueType: std::int32_t
		/// The type of a value, numbered like the BACnet application tags.
	{
		VT_NULL = 0,
		VT_BOOLEAN = 1,            /// bool
		VT_UNSIGNED = 2,           /// unsigned 32-bit
		VT_SIGNED = 3,             /// signed 32-bit
		VT_REAL = 4,               /// float
		VT_DOUBLE = 5,             /// double
		VT_OCTET_STRING = 6,       /// ZT::Utility::OctetBuffer
		VT_CHARACTER_STRING = 7,   /// std::string
		VT_BIT_STRING = 8,         /// ZT::Utility::BitBuffer
		VT_ENUMERATED = 9,         /// unsigned 32-bit
		VT_DATE = 10,              /// Poco::Timestamp
		VT_TIME = 11,              /// Poco::Timestamp
		VT_ERROR = 255,            /// The ValueReliability code, unsigned 32-bit.
		VT_RAW_FLOAT = 99998,      /// Decoding only: four octets of an IEEE 754 single, stored as VT_REAL.
		VT_RAW_DOUBLE = 99999      /// Decoding only: eight octets of an IEEE 754 double, stored as VT_DOUBLE.
	};

	explicit DataPortValue(ValueType type = VT_NULL);
		/// Creates a null value of the type, without content.

	explicit DataPortValue(const Poco::Dynamic::Var& var);
		/// Creates the value with setVar(var).

	DataPortValue(const DataPortValue& other) = default;
	DataPortValue& operator = (const DataPortValue& other) = default;

	virtual ~DataPortValue();

	ValueType getValueType() const;
		/// Returns the type.

	const Poco::Any& getContent() const;
		/// Returns the content; empty while the value is null.

	void setValue(const Poco::Any& any, ValueType type);
		/// Takes a copy of any as content and the type; null exactly when any is empty.

	void setError22(ValueReliability reliability);
		/// Makes the value an error value with the reliability code.

	static bool isNumeric(ValueType type);
		/// False for VT_NULL and the string types (6, 7, 8), true for every other type.

	static int octetCnt(ValueType type);
		/// The register size of the type in octets: 1 boolean; 4 the numbers, enumerated and
		/// error; 8 date and time; -1 otherwise.

	void setString(const std::string& text, ValueType type, float offset, float scale);
		/// Parses the text as the type. An empty text gives null (type 0), except for the octet and
		/// character strings (empty strings) and the bit string (no bits). Throws code 609 with the
		/// text and the type when the text does not convert or the type is unknown.

	void setOctetBuffer(const ZT::Utility::OctetBuffer& octets, ValueType type, float offset, float scale, bool msbFirst);
		/// Decodes register octets as the type. Numbers come from the first eight octets at most,
		/// the first most significant with msbFirst; VT_RAW_FLOAT and VT_RAW_DOUBLE read an IEEE 754
		/// number least significant octet first. An unknown type, or fewer octets than a raw float
		/// or double needs, throws code 610 with the octets in hexadecimal and the type.

	void setBitBuffer(const ZT::Utility::BitBuffer& bits, ValueType type, float offset, float scale, bool msbFirst);
		/// Right-aligns the bits in use as one most-significant-first number and decodes them with
		/// setOctetBuffer.

	void setVar(const Poco::Dynamic::Var& var);
		/// Takes the type from the variant: bool 1, signed integer 3, unsigned integer 2, other
		/// numbers 4, text 7; an empty or other variant gives null (type 0). An integer outside
		/// the 32-bit type becomes a double (5); a number beyond a single's range becomes an
		/// error value with reliability over-range (2) or under-range (3). Never throws for a
		/// number.

	void setVar(const Poco::Dynamic::Var& var, ValueType type, float offset, float scale);
		/// Converts the variant to the type (not the octet or bit string); a failure throws code 610
		/// with the variant's text and the type.

	static void makeOctetRegisterValue(int& registerValue, unsigned int pattern);
		/// Merges an octet-register pattern into an 8-bit register value: the bits under the
		/// pattern's mask come from the pattern, the others stay; the result has no mask.

	void initAsOctetRegisterValue();
		/// A value of type 0 becomes an unsigned 0; a null value of another type gets the content 0.

	void setAsOctetRegisterValue(unsigned int pattern, bool merge);
		/// Stores the pattern (with its mask), or with merge the current value merged with it.

	void setOctetBit(unsigned char bit, bool on, bool merge);
		/// setAsOctetRegisterValue of the one bit with its mask bit. A bit above 7 throws
		/// Poco::RangeException "DataPortValue::setOctetBit()".

	ZT::Utility::OctetBuffer& getOctetBuffer(ZT::Utility::OctetBuffer& out, int octets, float offset, float scale, bool msbFirst) const;
		/// Encodes the value into register octets, numbers into octets octets (4, or 8 for a double,
		/// date or time, when octets is below 1); reals are rounded half away from zero. An unknown
		/// type or a content of another kind throws code 611 with the type.

	ZT::Utility::BitBuffer& getBitBuffer(ZT::Utility::BitBuffer& out, unsigned int bits, float offset, float scale, bool msbFirst) const;
		/// getOctetBuffer with bits as the octet count, then bits in use; 4294967295 keeps the bit
		/// count of a stored bit string.

	bool getBoolean(bool convert) const;
	unsigned int getUInt32(bool convert) const;
	int getInt32(bool convert) const;
	float getFloat(bool convert) const;
	double getDouble(bool convert) const;
	std::string getString(bool convert) const;
		/// Return the content when it is of the kind asked for; otherwise, with convert, the
		/// conversion of getIntIfPossible, getDoubleIfPossible or getStringIfPossible; else throw
		/// code 612.

	int getIntIfPossible() const;
		/// The value as an integer (reals truncated, texts parsed, octets as a number); code 612
		/// when it has none.

	double getDoubleIfPossible() const;
		/// The value as a double; code 612 when it has none.

	std::string getStringIfPossible() const;
		/// The text form: "null" for a null value, decimal numbers, the shortest text of a real,
		/// upper-case hexadecimal octets. Date and time throw Poco::NotImplementedException.

	Poco::Dynamic::Var getVar() const;
		/// The value as a variant (empty for type 0). Octet and bit strings and failures throw code
		/// 610; date and time Poco::NotImplementedException.

	unsigned int getMask() const;
		/// Bits 8 to 15 of getUInt32(true): the mask of an octet-register value.

	unsigned int getMaskedValue() const;
		/// Bits 0 to 7 of getUInt32(true): the value bits of an octet-register value.

	std::string getHexString(bool convert) const;
	Poco::Timestamp getDate(bool convert) const;
	Poco::Timestamp getTime(bool convert) const;
	ZT::Utility::BitBuffer getBitString(bool convert) const;
		/// Not implemented: each throws Poco::NotImplementedException with its name.

	bool operator == (const DataPortValue& other) const;
		/// Equal when null flag, type and content are equal; two values of type 0 are equal, a
		/// content of another kind than its type compares unequal.

	bool isNull;
		/// Set while the value holds no content.

protected:
	ValueType _valueType;
	Poco::Any _content;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_DataPortValue_INCLUDED
