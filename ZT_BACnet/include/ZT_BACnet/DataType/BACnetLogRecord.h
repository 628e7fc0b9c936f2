//
// BACnetLogRecord.h
//
// One entry of a trend log.
//

#ifndef ZT_BACnet_DataType_BACnetLogRecord_INCLUDED
#define ZT_BACnet_DataType_BACnetLogRecord_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;
class ValueContainer;

namespace DataType {

class BACnetLogRecord: public BACnetComplex
	/// BACnetLogRecord: timestamp [0] (a BACnetDateTime in local time), log-datum [1] (a choice of log
	/// status, boolean, real, enumerated, unsigned, signed, bit string, null, failure, time change or any)
	/// and the optional status-flags [2].
	///
	/// The trend logs create records from sampled values, keep them in their files and answer ReadRange
	/// with them; the BACnet client decodes the records of remote trend logs.
	///
	/// The time stamp is UTC and always whole hundredths of a second. The kind is the context tag of the
	/// chosen datum, KIND_NONE when there is none. The status-flags octet has bit 7 set when the record
	/// carries status flags, and in-alarm, fault, overridden and out-of-service in bits 0 to 3.
{
public:
	enum Kind
		/// The datum choices, numbered by their context tags.
	{
		KIND_LOG_STATUS = 0,
		KIND_BOOLEAN = 1,
		KIND_REAL = 2,
		KIND_ENUMERATED = 3,
		KIND_UNSIGNED = 4,
		KIND_SIGNED = 5,
		KIND_BIT_STRING = 6,
		KIND_NULL = 7,
		KIND_FAILURE = 8,
		KIND_TIME_CHANGE = 9,
		KIND_ANY = 10,
		KIND_NONE = 127 ///< The record holds no datum.
	};

	/// Bit 7 of the status-flags octet: the record carries status flags.
	static const uint8_t STATUS_FLAGS_PRESENT = 0x80;

	class Datum
		/// The eight octets that hold the datum of any kind: octet 0 for the log status (bit 0
		/// log-disabled, bit 1 buffer-purged, bit 2 log-interrupted) and the boolean; octets 0 to 3 for a
		/// real or time change, an enumerated, unsigned or signed number, or up to four octets of bits
		/// with their count in octet 4; octets 0-1 the error code and 2-3 the error class of a failure.
	{
	public:
		Datum();
			/// Creates all-zero octets.

		uint16_t getErrorClass() const;
		uint16_t getErrorCode() const;
		void setErrorClass(uint16_t errorClass);
		void setErrorCode(uint16_t errorCode);
		void setError(uint16_t errorClass, uint16_t errorCode);
			/// The class and code of a failure; each setter keeps the other half.

		void setBitString(const unsigned char* source, unsigned int count, unsigned int length);
			/// Copies min(length, 4) octets of source and stores min(count, 4) as the octets used.

		unsigned int getBitStringOctets() const;
			/// The octets used by a bit-string datum, 0 to 4.

		float getReal() const;
		void setReal(float value);
		uint32_t getUInt() const;
		void setUInt(uint32_t value);
		int32_t getInt() const;
		void setInt(int32_t value);
			/// The 32-bit number in octets 0 to 3.

		unsigned char getOctet(unsigned int index) const;
		void setOctet(unsigned int index, unsigned char octet);
			/// One of the eight octets; an index beyond them reads 0 and writes nothing.

	private:
		template <typename T>
		T load(unsigned int offset) const;

		template <typename T>
		void store(unsigned int offset, T value);

		static const unsigned int SIZE = 8;
		unsigned char _octets[SIZE];
	};

	class BitString
		/// Up to 32 bits (bit n is bit n % 8 of octet n / 8) with a length octet whose high nibble is the
		/// number of octets used and whose low nibble the number of unused bits of the last one.
	{
	public:
		/// The most bits the string holds.
		static const unsigned int CAPACITY = 32;

		BitString();
			/// Creates the string with length octet 0.

		explicit BitString(const unsigned char* octets);
			/// Takes the bits from octets 0 to 3 and the length octet from octet 4.

		virtual ~BitString();

		unsigned int getBytesUsed() const;
			/// The high nibble of the length octet.

		unsigned int getBitsNotUsed() const;
			/// The low nibble of the length octet.

		unsigned int getBitsUsed() const;
			/// Octets used times 8 less the unused bits.

		bool setBitsUsed(unsigned int bits);
			/// Makes the length octet (bits / 8 + 1) octets with 8 - bits % 8 unused bits (0 bits are one
			/// octet with 8 unused). False, and nothing changed, for more than CAPACITY bits.

		bool setBits(const std::string& text);
			/// Sets one bit per comma-separated word: true for the word "true" (letter case and blanks
			/// around words do not count), false for any other; the bit count becomes the number of
			/// words. False, and nothing changed, for more than CAPACITY words.

		unsigned char getLength() const;
			/// The length octet.

		const unsigned char* getBits() const;
			/// The four octets of bits.

	private:
		unsigned char _length;
		unsigned char _bits[CAPACITY / 8];
	};

	struct LogDatumDef
		/// How a datum kind is written: its CSML base type (or for the failure and any kinds, the data type
		/// of the choice) and the choice's name.
	{
		int type;
		std::string name;
	};

	static const LogDatumDef logDatumDefs[KIND_ANY + 1];
		/// The datum kinds 0 to 10, indexed by kind.

	BACnetLogRecord();
		/// Creates a record of the current time without datum and without status flags.

	BACnetLogRecord(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the record from a chain of decoded values: the Date and Time of the time stamp (the Date
		/// is required: a Poco assertion failure otherwise), the datum, and status flags given as a bit
		/// string under context tag 2. Stores the first value not taken in *next when next is not null.

	~BACnetLogRecord() override;

	const Poco::Timestamp& getTimestamp() const;
		/// The time stamp (UTC).

	const Poco::Timestamp& setTimestamp(const Poco::Timestamp& timestamp);
		/// Stores the time stamp cut to whole hundredths of a second (toward zero) and returns it.

	uint8_t getKind() const;
	void setKind(uint8_t kind);
		/// The datum kind (Kind).

	const Datum& getDatum() const;
	Datum& getDatum();
		/// The datum.

	uint8_t getStatusFlags() const;
	void setStatusFlags(uint8_t statusFlags);
		/// The status-flags octet.

	void setReal(float value);
		/// Makes the datum the real value.

	float getReal(bool convert) const;
		/// The real or time-change datum. With convert also a boolean (1 or 0), an enumerated, unsigned or
		/// signed number. Throws Poco::BadCastException "BACnetLogRecord::getReal()" for any other kind.

	bool assignAppValue(const DataApplicationValue& value);
		/// Makes the datum the value: NULL (also a NULL of another type), Boolean, Unsigned, Signed, Real,
		/// Bit string (at most four octets) or Enumerated. Any other tag is refused with a line on standard
		/// error: false, and the record unchanged.

	bool assignValue(const ValueContainer& value);
		/// Makes the datum the single primitive the container holds, as assignAppValue() does. False, and
		/// the record unchanged, for a list or a constructed value.

	static bool compare(const BACnetLogRecord& first, const BACnetLogRecord& second);
		/// Whether first is older than second.

	std::string getDateTimeString() const;
		/// The hexadecimal form of the time stamp as a BACnetDateTime in local time (twenty digits).

	std::string getValueString() const;
		/// The datum as text: the log-status bits and bit strings as "true"/"false" lists, numbers and NULL
		/// as application values write them, a failure as the error's text.

	std::string getStatusFlagsString() const;
		/// The four status flags as a "true"/"false" list (in-alarm first); empty without status flags.

	std::string& getString(std::string& text) const override;
		/// Makes text getDateTimeString(), a blank, getValueString() and, with status flags, " status:"
		/// and getStatusFlagsString(). Returns text.

	int encode(unsigned char* buffer) const override;
		/// Writes the record. A failure datum is announced with a console line.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads a record. Returns -997 without opening tag 1, -998 without closing tag 1, -999 for an
		/// any-value datum, -996 for a datum tag that no choice has, and -1 for a time stamp that names no
		/// calendar time or the stack's negative result for malformed or truncated input; the record is then
		/// left as it was.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes a Sequence of that name holding the time stamp, the Choice of the datum and, with status
		/// flags, the BitString "status-flags". Throws Poco::InvalidArgumentException for a record without
		/// a writable datum (any-value or none).

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_LOG_RECORD.

	int encodeDatum(unsigned char* buffer, unsigned char tag) const;
		/// Writes the datum of the record's kind as a choice under the context tag (a trend log of several
		/// properties numbers its choices differently); nothing for any-value and no datum. The octets
		/// written.

	int decodeDatum(const unsigned char* content, unsigned int remaining, uint32_t lengthValue);
		/// Reads the datum of the record's kind (already set) from the content behind its tag, whose
		/// length/value field is lengthValue. The octets consumed, or a negative result (any-value: -999).

private:
	int decodeParts(const unsigned char* buffer, unsigned int length);
		/// Reads the record's parts into this record, as decode() describes.

	Poco::Timestamp _timestamp;
	Datum _datum;
	uint8_t _kind;
	uint8_t _statusFlags;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetLogRecord_INCLUDED
