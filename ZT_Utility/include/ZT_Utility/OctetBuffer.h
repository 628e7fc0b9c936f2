//
// OctetBuffer.h
//
// The byte string of the system.
//

#ifndef ZT_Utility_OctetBuffer_INCLUDED
#define ZT_Utility_OctetBuffer_INCLUDED

#include <Poco/Buffer.h>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ZT {
namespace Utility {

class OctetBuffer: public Poco::Buffer<unsigned char>
	/// A byte string: encoded APDUs, register contents of field devices, BACnet octet strings and
	/// the bit fields that a port occupies inside a device register.
	///
	/// Every constructor makes a buffer that owns its storage; an operation that has to change the
	/// size of a buffer that does not own its storage throws Poco::InvalidAccessException
	/// "Cannot resize buffer which does not own its storage.".
	///
	/// The whole-buffer bit operations (shifts, shiftRightByMask, mergeBits) are big-endian: octet
	/// 0 is the most significant octet and bit 7 the most significant bit of an octet.
	///
	/// The text form is two hexadecimal digits per octet, octet 0 first, without separators.
{
public:
	OctetBuffer();
		/// Creates an empty buffer.

	explicit OctetBuffer(unsigned int length);
		/// Creates a buffer of that many octets, all 0.

	OctetBuffer(unsigned int length, unsigned char fill);
		/// Creates a buffer of that many octets, each set to fill.

	OctetBuffer(const unsigned char* pData, unsigned int length);
		/// Creates a buffer holding a copy of that many octets.

	explicit OctetBuffer(const std::string& hex);
		/// Creates a buffer from its hexadecimal text form; see setHexString.

	OctetBuffer(const OctetBuffer& other);
		/// Creates a buffer with its own storage holding a copy of the other's octets.

	virtual ~OctetBuffer();

	OctetBuffer& operator = (const OctetBuffer& other);
		/// Gives this buffer its own storage holding a copy of the other's octets.

	std::string& getHexString(std::string& out, bool upperCase) const;
		/// Writes the hexadecimal text form into out (lower case unless upperCase) and returns it.

	operator std::string() const;
		/// Returns the lower-case hexadecimal text form.

	OctetBuffer& setHexString(const std::string& hex);
		/// Replaces the contents by the octets of a hexadecimal text (digits of either case). An
		/// odd length or a character that is not a hexadecimal digit throws Poco::SyntaxException
		/// and leaves the buffer unchanged. The empty text gives an empty buffer.

	std::string getString() const;
		/// Returns the octets as characters, one each (NUL characters included).

	OctetBuffer& setString(const std::string& text);
		/// Makes the buffer the text's characters, one octet each.

	OctetBuffer& getOctets(OctetBuffer& dest, unsigned int pos, int length) const;
		/// Replaces the contents of dest with the octets from pos on; a negative length, or one
		/// that runs past the end, means up to the end. A pos beyond the size empties dest; an
		/// empty range (pos equal to the size, or length 0) leaves dest as it was. dest may be
		/// this buffer. Returns dest.

	void left(OctetBuffer& dest, int count) const;
		/// Makes dest the first count octets, or a copy of the whole buffer when count is not
		/// smaller than the size (a negative count counts as a huge one).

	void right(OctetBuffer& dest, int count) const;
		/// Makes dest the last count octets, or a copy of the whole buffer when count is not
		/// smaller than the size (a negative count counts as a huge one).

	void setOctets(const OctetBuffer& source, unsigned int pos, int length);
		/// Copies the first length octets of source (all of it for a negative length) into this
		/// buffer from pos on, without resizing. A range that does not fit into this buffer, or a
		/// length beyond the source's size, throws Poco::RangeException.

	std::uint64_t getUIntXX(int offset, bool bigEndian, int count) const;
		/// Reads an unsigned number from the count octets (capped at the size) from offset on:
		/// big-endian with the octet at offset most significant, little-endian with the octet at
		/// offset least significant. Of more than 8 octets only the 8 most significant are read;
		/// a count of 0 or less gives 0. An offset outside the buffer, or octets that run past
		/// its end, throw Poco::RangeException "ZT::Utility::OctetBuffer::getUIntXX".

	void setUInt(unsigned long long value, unsigned int size, bool bigEndian);
		/// Makes the buffer size octets holding the low-order octets of the value, the least
		/// significant last when bigEndian, first otherwise. A size above 8 is reported on the
		/// console ("INVALID UINT64 SIZE:") and 8 is used.

	void setInt(long long value, unsigned int size, bool bigEndian);
		/// As setUInt for a two's-complement value; a size above 8 is reported as "INVALID INT64
		/// SIZE:" and 8 is used.

	void setInt(int value, unsigned int size, bool bigEndian);
		/// As setUInt for the value sign-extended to 64 bits; a size above 4 is reported as
		/// "INVALID INT32 SIZE:" and 4 is used.

	void setUInt(unsigned int value, unsigned int size, bool bigEndian);
		/// As setUInt for a 32-bit value; a size above 4 is reported as "INVALID UINT32 SIZE:" and
		/// 4 is used.

	float getFloat(int offset, bool bigEndian, bool trace) const;
		/// Reads an IEEE-754 single from the 4 octets at offset in the given byte order; with trace
		/// set, the octets and the value are written to standard output. Octets outside the
		/// buffer throw Poco::RangeException.

	double getDouble(int offset, bool bigEndian, bool trace) const;
		/// Reads an IEEE-754 double from the 8 octets at offset, as getFloat does.

	void shiftRightByMask(OctetBuffer mask);
		/// Shifts this buffer right by the number of trailing zero bits of the mask (all of the
		/// mask's bits for a zero mask), so that the bits the mask selects become right-aligned.
		/// An empty mask changes nothing.

	void mergeBits(OctetBuffer value, int bitPos, unsigned int octetOffset, const OctetBuffer& mask);
		/// Writes a port value into its bit field: the mask marks the field's bits in a window of
		/// mask.size() octets starting at octetOffset; bitPos modulo 8 is the place of the value's
		/// lowest bit in the window's last octet, counted from its most significant bit. Bits
		/// outside the mask keep their values. Throws Poco::RangeException when the window does
		/// not fit into this buffer or the value is longer than the mask.
};

std::ostream& operator << (std::ostream& stream, const OctetBuffer& buffer);
	/// Writes the lower-case hexadecimal text form.

std::istream& operator >> (std::istream& stream, OctetBuffer& buffer);
	/// Reads one whitespace-delimited word and sets the buffer from it as hexadecimal text.

OctetBuffer& operator &= (OctetBuffer& left, const OctetBuffer& right);
OctetBuffer& operator |= (OctetBuffer& left, const OctetBuffer& right);
OctetBuffer& operator ^= (OctetBuffer& left, const OctetBuffer& right);
	/// Combines the right operand into the left octet by octet. Operands of different sizes throw
	/// Poco::RangeException with code 499 and leave the left operand unchanged.

OctetBuffer operator & (const OctetBuffer& left, const OctetBuffer& right);
OctetBuffer operator | (const OctetBuffer& left, const OctetBuffer& right);
OctetBuffer operator ^ (const OctetBuffer& left, const OctetBuffer& right);
	/// Returns a copy of the left operand combined with the right one.

OctetBuffer operator ~ (const OctetBuffer& buffer);
	/// Returns a copy with every octet inverted.

OctetBuffer& operator <<= (OctetBuffer& buffer, unsigned int bits);
OctetBuffer& operator >>= (OctetBuffer& buffer, unsigned int bits);
	/// Shifts the whole buffer by that many bits towards octet 0 (<<=) or away from it (>>=);
	/// vacated bits are 0 and the size does not change.

OctetBuffer operator << (const OctetBuffer& buffer, unsigned int bits);
OctetBuffer operator >> (const OctetBuffer& buffer, unsigned int bits);
	/// Returns a shifted copy.

} } // namespace ZT::Utility

#endif // ZT_Utility_OctetBuffer_INCLUDED
