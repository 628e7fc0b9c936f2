//
// BitBuffer.h
//
// A bit string held in an octet buffer.
//

#ifndef ZT_Utility_BitBuffer_INCLUDED
#define ZT_Utility_BitBuffer_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <string>

namespace ZT {
namespace Utility {

class BitBuffer: public OctetBuffer
	/// A bit string (a BACnet bit string, the bits of a port value): the octets and the number of
	/// bits in use.
	///
	/// Bit i is bit i mod 8 of octet i / 8, bit 0 of an octet being its least significant bit;
	/// this is the opposite of the big-endian order of OctetBuffer's shifts.
	///
	/// The storage always holds at least (bits used + 7) / 8 octets; it may hold more after the
	/// bit count was lowered.
{
public:
	explicit BitBuffer(unsigned int bits);
		/// Creates storage for that many bits, all 0, with no bit in use.

	BitBuffer(const OctetBuffer& octets, unsigned int bitsUsed);
		/// Creates a copy of all the octets with that many bits in use; storage the bits need
		/// beyond the octets given is added as 0.

	BitBuffer(const unsigned char* pData, unsigned int bitsUsed);
		/// Creates a copy of the (bitsUsed + 7) / 8 octets at pData with that many bits in use.

	explicit BitBuffer(const std::string& text);
		/// Creates the bits that the text names with setString: as many as the highest bit
		/// number named plus one, those not named 0.

	BitBuffer(const BitBuffer& other) = default;
		/// Creates a copy with its own storage and the same bit count.

	virtual ~BitBuffer();

	BitBuffer& operator = (const BitBuffer& other) = default;
		/// Takes a copy of the other's octets and its bit count.

	unsigned int getBitsUsed() const;
		/// Returns the number of bits in use.

	void setBitsUsed(unsigned int bits);
		/// Sets the number of bits in use. Storage is grown, keeping the old octets, when it holds
		/// fewer than (bits + 7) / 8 octets; octets newly covered by the count are set to 0.
		/// Lowering the count changes no octet.

	void setBits(const OctetBuffer& source, unsigned int bits);
		/// Sets the bit count, then copies the first (bits + 7) / 8 octets of source to the start.
		/// A source shorter than that throws Poco::RangeException.

	void setBits(const unsigned char* pSource, unsigned int bits);
		/// As above from raw memory, which must hold (bits + 7) / 8 octets.

	bool getBit(unsigned int bit) const;
		/// Returns the bit; false for a bit beyond the storage, whatever the bit count.

	void setBit(unsigned int bit, bool value);
		/// Sets or clears the bit, first growing the bit count to bit + 1 when needed.

	std::string getString(std::string& out) const;
		/// Writes the bits in use as "true" and "false" separated by "," (true,false,true) into
		/// out and returns a copy; no bits give the empty text.

	BitBuffer& setString(const std::string& text, unsigned int maxBits = MAX_TEXT_BITS);
		/// Applies a list of decimal integers separated by ";": an item n >= 0 sets bit n, an item
		/// -n clears bit n, growing the bit count to cover it. Items are trimmed; an empty item or
		/// one that is no decimal integer (a word, "0x10") throws Poco::SyntaxException, a bit
		/// number of maxBits or more Poco::RangeException, both before any bit is changed (each
		/// number grows the storage to it). Bits not named keep their values.

	static const unsigned int MAX_TEXT_BITS = 1024;
		/// The most bits a text may name: every bit string a port or a BACnet property holds
		/// stays far below it.

private:
	unsigned int _bitsUsed;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_BitBuffer_INCLUDED
