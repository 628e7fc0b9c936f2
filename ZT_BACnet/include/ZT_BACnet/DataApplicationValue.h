//
// DataApplicationValue.h
//
// One primitive BACnet value, as the protocol stack encodes and decodes it, with a null flag.
//

#ifndef ZT_BACnet_DataApplicationValue_INCLUDED
#define ZT_BACnet_DataApplicationValue_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/DataObjectIdentifier.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_BACnet/DataType/Time.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/enums.h>

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {

namespace WS {
class MarkupFactory;
}

class DataApplicationValue: public BACnet_Application_Data_Value
	/// One value of an application tag 0 to 12 (NULL, BOOLEAN, UNSIGNED, SIGNED, REAL, DOUBLE, OCTET STRING,
	/// CHARACTER STRING, BIT STRING, ENUMERATED, DATE, TIME, OBJECT IDENTIFIER), usable as the stack's record
	/// by every stack codec, and a null flag.
	///
	/// With the null flag set the value is a BACnet NULL whatever the tag says; the tag then names the type
	/// the value would have (a typed NULL, as a relinquished slot of a priority array).
	///
	/// Text forms (as stored in the configuration database and read from REST bodies): "NULL"; booleans
	/// "1"/"0"; numbers in decimal; reals with six significant digits; octet strings as upper-case
	/// hexadecimal; character strings as they are; bit strings as "true"/"false" lists; dates year-month-day
	/// and times hour:minute:second.hundredths (unspecified fields "*"); object identifiers type,instance.
	///
	/// Typed reads of the wrong tag are programming errors and fail a Poco assertion; text that does not
	/// parse and conversions that cannot be made throw Poco::BadCastException.
{
public:
	DataApplicationValue();
		/// Creates a NULL (see init()).

	explicit DataApplicationValue(BACNET_APPLICATION_TAG tag);
		/// Creates a NULL of that type: the tag is set and the null flag stays set until a value is set.

	explicit DataApplicationValue(const BACnet_Application_Data_Value& value);
		/// Copies context flag, context tag, tag and value of one stack record; the null flag is set exactly
		/// when the tag is NULL. The next link is not taken over: the records that the stack's decoders link
		/// are plain records, not application values, and must never be walked as such. A whole decoded
		/// chain is copied with copyStackChain() (or stored with ValueContainer::setStackValue()).

	static std::vector<DataApplicationValue> copyStackChain(const BACnet_Application_Data_Value* first);
		/// Copies the chain of stack records that starts at first, as the stack's decoders link them through
		/// next (ReadProperty and ReadPropertyMultiple acknowledgements, COV notification slots), into
		/// application values of their own, in chain order and not linked. Empty for a null first.

	DataApplicationValue(const DataApplicationValue& other);
		/// Copies every member, the next link included.

	virtual ~DataApplicationValue();

	DataApplicationValue& operator = (const DataApplicationValue& other);
		/// Copies the null flag and the tagged value (context flag and tag included); the next link stays.

	void init();
		/// Makes the value a NULL: context flag cleared, tag NULL, next link null, null flag set.

	bool isNull() const;
		/// Whether the null flag is set.

	int encode(unsigned char* buffer) const;
		/// Writes the value application-tagged at buffer (a NULL when the null flag is set). Returns the
		/// number of octets written, 0 for a null buffer and -1 for a tag without an encoding.

	int decode(const unsigned char* buffer, unsigned int length);
		/// Reads one application-tagged value from the length octets at buffer. Returns the octets
		/// consumed, or a negative number; also -1 for a date or time with a field outside its range
		/// (DataType::Date::fieldsInRange(), DataType::Time::fieldsInRange()).

	void setBool(bool value);
	void setUInt(unsigned int value);
	void setInt(int value);
	void setReal(float value);
	void setDouble(double value);
	void setEnum(unsigned int value);
	void setOctetString(const DataType::OctetString& value);
	void setCharString(const std::string& value);
		/// The text up to its first NUL, as ANSI X3.4.
	void setBitString(const DataType::BitString& value);
		/// At most 15 octets and 120 bits are kept.
	void setDate(const DataType::Date& value);
	void setTime(const DataType::Time& value);
	void setObjectIdentifier(DataType::ObjectIdentifier value);
		/// Each setter sets its tag, the payload, and clears the null flag.

	BACnetDataType getBACnetDataType() const;
		/// The tag, as a data-type code.

	bool isNumeric() const;
		/// Whether the tag is UNSIGNED, SIGNED, REAL or DOUBLE.

	double toDouble() const;
		/// The value as a number: BOOLEAN 1 or 0, the numbers, ENUMERATED, and a CHARACTER STRING that
		/// holds a number (point as decimal, comma as thousands separator). Throws Poco::BadCastException
		/// for a NULL or any other value.

	double getDouble(bool convert) const;
		/// With convert: toDouble(). Without: the DOUBLE as it is (a Poco assertion failure for another tag).

	float getReal(bool convert) const;
		/// With convert: toDouble() narrowed. Without: the REAL as it is (a Poco assertion failure for
		/// another tag).

	DataType::OctetString& getOctetString(DataType::OctetString& value) const;
	std::string& getCharString(std::string& value) const;
	DataType::BitString& getBitString(DataType::BitString& value) const;
		/// Copy the payload into the destination and return it; a NULL tag empties the destination, any
		/// other tag fails a Poco assertion.

	std::string& getString(std::string& text, bool* ok = nullptr) const;
		/// Makes text the value's text form by its tag (the null flag is not looked at) and returns it. ok
		/// (may be null) tells whether the tag has a text form.

	void setText(BACNET_APPLICATION_TAG tag, const std::string& text, bool emptyIsNull);
		/// Sets the value of that tag from its text form. An empty text gives a NULL, except for a
		/// CHARACTER STRING when emptyIsNull is false (an empty string). Object identifiers are read as
		/// "type,instance" (a type name such as device,1234 is accepted) or as the packed number. Throws
		/// Poco::BadCastException for a text that does not read as the tag's form, or a tag outside 1 to 12.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array, BACnetDataType dataType) const;
		/// Writes the value as one closed element of its base type, named name; dataType lets the writer
		/// name enumerated values.

	bool operator == (const DataApplicationValue& other) const;
		/// Equal when null flags, tags and values agree. NULLs (and unknown tags) are never equal, not even
		/// to themselves; NaN is never equal.

	bool operator != (const DataApplicationValue& other) const;

	void applyTag(BACNET_APPLICATION_TAG tag);
		/// Converts the value to another tag (numbers and booleans among each other, text into any type
		/// with a text form). A NULL only changes its tag. Throws Poco::BadCastException
		/// "DataApplicationValue::ApplyTag()" for a conversion that cannot be made.

	bool validateValueType(BACNET_APPLICATION_TAG expected, DataErrorRef& error, bool nullAllowed) const;
		/// Checks a value received in a WriteProperty against the tag the property expects; a NULL passes
		/// when nullAllowed is set (for a CHARACTER STRING: an empty string does). On failure sets the
		/// error class and code and returns false.

private:
	bool _null;
};

} } // namespace ZT::BACnet

#endif // ZT_BACnet_DataApplicationValue_INCLUDED
