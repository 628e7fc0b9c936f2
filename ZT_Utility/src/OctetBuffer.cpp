//
// OctetBuffer.cpp
//

#include "ZT_Utility/OctetBuffer.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <vector>

namespace ZT {
namespace Utility {

namespace {

// Holds a run of octets on top of Poco::Buffer and converts it to and from hex text, raw strings,
// integers and floating-point values. It also treats the buffer as one long big-endian bit string,
// with octet 0 the most significant, for shifts and bitwise operators. The integer setters meet in
// the unsigned long long setUInt, which replaces the whole content, and the numeric getters meet
// in getUIntXX. The compound operators work in place, and the plain ones apply them to a copy.
// mergeBits combines these pieces to write a bit field into an existing buffer.
const char LOWER_DIGITS[] = "0123456789abcdef";
const char UPPER_DIGITS[] = "0123456789ABCDEF";

/// The definition number of a Message2 that only carries the parameters of an exception text.
const unsigned int NO_LOG_DEFINITION = 0xFFFFFFFFu;

/// The exception code of compound bitwise operators on operands of different sizes.
const int SIZE_MISMATCH_CODE = 499;

// The caller must have checked that c is a hex digit; whatever is not a decimal digit or a
// lowercase letter is taken as uppercase.
int hexValue(char c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	return c - 'A' + 10;
}

void checkSameSize(const OctetBuffer& left, const OctetBuffer& right, char op)
{
	if (left.size() != right.size())
	{
		// The text carries the operator's character code and both sizes: '&' on 4 and 2 octets
		// gives "@|38|4|2".
		const Message2 message(NO_LOG_DEFINITION, static_cast<int>(op), static_cast<unsigned int>(left.size()),
			static_cast<unsigned int>(right.size()));
		throw Poco::RangeException(message.exMsg(), SIZE_MISMATCH_CODE);
	}
}

void reportSize(const char* what, unsigned int size)
{
	std::cout << what << size << std::endl;
}

/// Checks that the count octets from offset on lie inside a buffer of the size.
void checkRange(int offset, std::size_t count, std::size_t size, const char* where)
{
	// The offset is compared first, so the subtraction cannot wrap. An offset equal to the size is
	// refused even for a count of 0. In 4 octets, offset 2 allows a count of 2 but not 3.
	if (offset < 0 || static_cast<std::size_t>(offset) >= size || count > size - static_cast<std::size_t>(offset))
		throw Poco::RangeException(where);
}

/// Shifts the whole buffer by that many bits towards octet 0 or away from it, in the big-endian
/// bit order; the same as repeating a one-bit step, without the repetition.
void shiftBits(OctetBuffer& buffer, unsigned int bits, bool towardsFirst)
{
	const std::size_t size = buffer.size();
	unsigned char* p = buffer.begin();
	if (size == 0) return;
	if (bits >= 8 * size)
	{
		std::memset(p, 0, size);
		return;
	}
	// A shift splits into whole octets and remaining bits, and each result octet is put together
	// from two neighbours. Shifting 12 34 56 by 12 bits towards octet 0 gives octets 1 and rest 4:
	// the first result octet takes the low half of 34 and the high half of 56, and the buffer
	// becomes 45 60 00.
	const std::size_t octets = bits / 8;
	const unsigned int rest = bits % 8;
	// The octet that lies the distance away from octet i on the side the bits come from, 0 past the ends.
	const auto from = [&](std::size_t i, std::size_t distance) -> unsigned int
	{
		if (towardsFirst) return i + distance < size ? p[i + distance] : 0;
		return i >= distance ? p[i - distance] : 0;
	};
	// Walking with the shift reads every octet before it is overwritten.
	for (std::size_t k = 0; k < size; ++k)
	{
		const std::size_t i = towardsFirst ? k : size - 1 - k;
		const unsigned int nearer = from(i, octets);
		const unsigned int farther = from(i, octets + 1);
		if (rest == 0)
			p[i] = static_cast<unsigned char>(nearer);
		else if (towardsFirst)
			p[i] = static_cast<unsigned char>(nearer << rest | farther >> (8 - rest));
		else
			p[i] = static_cast<unsigned char>(nearer >> rest | farther << (8 - rest));
	}
}

} // namespace

OctetBuffer::OctetBuffer():
	Poco::Buffer<unsigned char>(std::size_t(0))
{
}

// The octets start as 0, whereas Poco::Buffer leaves new storage uninitialised.
OctetBuffer::OctetBuffer(unsigned int length):
	OctetBuffer(length, 0)
{
}

OctetBuffer::OctetBuffer(unsigned int length, unsigned char fill):
	Poco::Buffer<unsigned char>(std::size_t(length))
{
	if (length > 0) std::memset(begin(), fill, length);
}

OctetBuffer::OctetBuffer(const unsigned char* pData, unsigned int length):
	Poco::Buffer<unsigned char>(pData, std::size_t(length))
{
}

OctetBuffer::OctetBuffer(const std::string& hex):
	OctetBuffer()
{
	setHexString(hex);
}

OctetBuffer::OctetBuffer(const OctetBuffer& other):
	Poco::Buffer<unsigned char>(other)
{
}

OctetBuffer::~OctetBuffer()
{
}

OctetBuffer& OctetBuffer::operator = (const OctetBuffer& other)
{
	Poco::Buffer<unsigned char>::operator = (other);
	return *this;
}

// Writes two digits per octet, high half first, so 0A becomes "0a". The returned reference is out
// itself.
std::string& OctetBuffer::getHexString(std::string& out, bool upperCase) const
{
	const char* digits = upperCase ? UPPER_DIGITS : LOWER_DIGITS;
	out.clear();
	out.reserve(2 * size());
	for (const unsigned char* p = begin(); p != end(); ++p)
	{
		out += digits[*p >> 4];
		out += digits[*p & 0x0F];
	}
	return out;
}

// Yields hex text; getString yields the raw octets.
OctetBuffer::operator std::string() const
{
	std::string text;
	return getHexString(text, false);
}

// Parses into a separate buffer and swaps it in at the end, so malformed text throws and leaves
// the content as it was. An odd number of digits is refused, and an empty string gives an empty
// buffer.
OctetBuffer& OctetBuffer::setHexString(const std::string& hex)
{
	if (hex.size() % 2 != 0) throw Poco::SyntaxException();
	OctetBuffer parsed(static_cast<unsigned int>(hex.size() / 2));
	for (std::size_t i = 0; i < parsed.size(); ++i)
	{
		const char high = hex[2 * i];
		const char low = hex[2 * i + 1];
		// The casts matter because isxdigit is undefined for negative char values.
		if (!std::isxdigit(static_cast<unsigned char>(high)) || !std::isxdigit(static_cast<unsigned char>(low)))
			throw Poco::SyntaxException();
		parsed.begin()[i] = static_cast<unsigned char>(hexValue(high) << 4 | hexValue(low));
	}
	swap(parsed);
	return *this;
}

std::string OctetBuffer::getString() const
{
	return std::string(reinterpret_cast<const char*>(begin()), size());
}

OctetBuffer& OctetBuffer::setString(const std::string& text)
{
	OctetBuffer octets(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()));
	swap(octets);
	return *this;
}

// A negative length means up to the end, and a length that is too large is cut: from 5 octets, pos
// 3 with length 4 yields 2. A pos past the end empties dest, while a pos exactly at the end or a
// length of 0 leaves dest unchanged.
OctetBuffer& OctetBuffer::getOctets(OctetBuffer& dest, unsigned int pos, int length) const
{
	if (pos > size())
	{
		dest.resize(0);
		return dest;
	}
	if (pos == size() || length == 0) return dest;
	std::size_t count = size() - pos;
	if (length > 0 && static_cast<std::size_t>(length) < count) count = static_cast<std::size_t>(length);
	if (&dest == this)
	{
		// The slice overlaps the destination's storage: take it out first.
		const std::vector<unsigned char> slice(begin() + pos, begin() + pos + count);
		dest.assign(slice.data(), count);
	}
	else
	{
		dest.assign(begin() + pos, count);
	}
	return dest;
}

void OctetBuffer::left(OctetBuffer& dest, int count) const
{
	// The cast turns a negative count into a very large one, so it copies the whole buffer, just
	// as a count beyond the size does.
	if (static_cast<unsigned int>(count) < size())
		getOctets(dest, 0, count);
	else if (&dest != this)
		dest = *this;
}

void OctetBuffer::right(OctetBuffer& dest, int count) const
{
	// The last count octets start at size minus count: 2 out of 5 start at position 3.
	if (static_cast<unsigned int>(count) < size())
		getOctets(dest, static_cast<unsigned int>(size() - static_cast<unsigned int>(count)), count);
	else if (&dest != this)
		dest = *this;
}

// Overwrites octets in place and does not grow the buffer. A negative length takes the whole
// source.
void OctetBuffer::setOctets(const OctetBuffer& source, unsigned int pos, int length)
{
	const std::size_t count = length < 0 ? source.size() : static_cast<std::size_t>(length);
	// Both ends are checked: a length beyond the source would read past the source's storage.
	if (count > source.size() || pos > size() || count > size() - pos) throw Poco::RangeException();
	// memmove, since source may be this same buffer and the ranges may overlap.
	if (count > 0) std::memmove(begin() + pos, source.begin(), count);
}

// The count is first cut to the buffer size, and a count of 0 or less reads nothing and returns 0
// if the offset is valid. The octets 01 02 read as 258 in big-endian order and as 513 in
// little-endian order.
std::uint64_t OctetBuffer::getUIntXX(int offset, bool bigEndian, int count) const
{
	const std::size_t octets = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), size());
	// A range past the end is refused like an offset outside the buffer.
	checkRange(offset, octets, size(), "ZT::Utility::OctetBuffer::getUIntXX");
	const std::size_t toRead = std::min<std::size_t>(octets, 8);
	const unsigned char* first = begin() + offset;
	std::uint64_t value = 0;
	for (std::size_t k = 0; k < toRead; ++k)
	{
		const unsigned char octet = bigEndian ? first[k] : first[octets - 1 - k];
		value = value << 8 | octet;
	}
	return value;
}

// The lowest octets of the value are kept: 0x1234 in 2 octets is stored as 12 34 big-endian or 34
// 12 little-endian, and in 1 octet as 34. A size above 8 is reported and cut to 8, because
// shifting a 64-bit value by 64 or more is undefined.
void OctetBuffer::setUInt(unsigned long long value, unsigned int size, bool bigEndian)
{
	if (size > 8)
	{
		reportSize("INVALID UINT64 SIZE:", size);
		size = 8;
	}
	resize(size, false);
	for (unsigned int i = 0; i < size; ++i)
	{
		const unsigned char octet = static_cast<unsigned char>(value >> (8 * i));
		begin()[bigEndian ? size - 1 - i : i] = octet;
	}
}

void OctetBuffer::setInt(long long value, unsigned int size, bool bigEndian)
{
	if (size > 8)
	{
		reportSize("INVALID INT64 SIZE:", size);
		size = 8;
	}
	// The conversion to unsigned keeps the two's complement bits, so -2 in 2 octets becomes FF FE
	// in big-endian order.
	setUInt(static_cast<unsigned long long>(value), size, bigEndian);
}

void OctetBuffer::setInt(int value, unsigned int size, bool bigEndian)
{
	if (size > 4)
	{
		reportSize("INVALID INT32 SIZE:", size);
		size = 4;
	}
	setUInt(static_cast<unsigned long long>(static_cast<long long>(value)), size, bigEndian);
}

void OctetBuffer::setUInt(unsigned int value, unsigned int size, bool bigEndian)
{
	if (size > 4)
	{
		reportSize("INVALID UINT32 SIZE:", size);
		size = 4;
	}
	setUInt(static_cast<unsigned long long>(value), size, bigEndian);
}

float OctetBuffer::getFloat(int offset, bool bigEndian, bool trace) const
{
	// Needed in addition to the check in getUIntXX, which cuts the count to the buffer size and
	// would accept a 2-octet buffer at offset 0.
	checkRange(offset, sizeof(float), size(), "ZT::Utility::OctetBuffer::getFloat");
	const std::uint32_t bits = static_cast<std::uint32_t>(getUIntXX(offset, bigEndian, sizeof(float)));
	float value;
	// Copying the bits avoids reading an integer through a float pointer, which is undefined. The
	// octets 3F 80 00 00 in big-endian order give 1.0.
	std::memcpy(&value, &bits, sizeof value);
	if (trace) std::cout << "OctetBuffer::getFloat " << offset << ": " << value << std::endl;
	return value;
}

double OctetBuffer::getDouble(int offset, bool bigEndian, bool trace) const
{
	checkRange(offset, sizeof(double), size(), "ZT::Utility::OctetBuffer::getDouble");
	const std::uint64_t bits = getUIntXX(offset, bigEndian, sizeof(double));
	double value;
	std::memcpy(&value, &bits, sizeof value);
	if (trace) std::cout << "OctetBuffer::getDouble " << offset << ": " << value << std::endl;
	return value;
}

// Brings a field selected by the mask down to the lowest bit: mask 00 F0 has 4 trailing zeros, so
// 12 34 becomes 01 23. The bits outside the mask are not cleared. A mask of zeros counts as 8 bits
// per octet, which clears a buffer no longer than the mask.
void OctetBuffer::shiftRightByMask(OctetBuffer mask)
{
	// The trailing zero bits of the mask, counted from the lowest bit of its last octet.
	unsigned int zeros = 0;
	for (std::size_t i = mask.size(); i-- > 0;)
	{
		const unsigned char octet = mask.begin()[i];
		if (octet == 0)
		{
			zeros += 8;
			continue;
		}
		for (unsigned char bits = octet; (bits & 1) == 0; bits >>= 1) ++zeros;
		break;
	}
	if (zeros > 0) *this >>= zeros;
}

// Writes value into the bits selected by mask, with the mask laid at octetOffset. With AA BB,
// value 05, bitPos 3, octetOffset 1 and mask F0, the value is shifted to 50 and the buffer becomes
// AA 5B. A value longer than the mask, or a mask reaching past the end, throws before this buffer
// is touched.
void OctetBuffer::mergeBits(OctetBuffer value, int bitPos, unsigned int octetOffset, const OctetBuffer& mask)
{
	if (mask.size() > value.size())
	{
		// Right-align the value in a window as long as the mask.
		const std::size_t oldSize = value.size();
		// A value of 05 under a 2-octet mask grows to 05 00 and is then shifted to 00 05. The
		// added octets must be zeroed because resize leaves them uninitialised.
		const std::size_t added = mask.size() - oldSize;
		value.resize(mask.size(), true);
		std::memset(value.begin() + oldSize, 0, added);
		value >>= static_cast<unsigned int>(8 * added);
	}
	// bitPos counts from the high bit of an octet and names the place of the value's lowest bit: 7
	// means no shift, 0 a shift by 7.
	value <<= static_cast<unsigned int>(7 - bitPos % 8);
	value &= mask;

	// Mask and value are spread over buffers of this buffer's full size, since the bitwise
	// operators demand equal sizes. The bits outside the mask stay 0 and so leave the content
	// there unchanged.
	OctetBuffer keep(static_cast<unsigned int>(size()), 0);
	keep.setOctets(mask, octetOffset, -1);
	OctetBuffer put(static_cast<unsigned int>(size()), 0);
	put.setOctets(value, octetOffset, -1);

	*this &= ~keep;
	*this |= put;
}

std::ostream& operator << (std::ostream& stream, const OctetBuffer& buffer)
{
	std::string text;
	return stream << buffer.getHexString(text, false);
}

// Reads one whitespace-delimited word. Malformed hex throws Poco::SyntaxException; it does not set
// the stream's fail state.
std::istream& operator >> (std::istream& stream, OctetBuffer& buffer)
{
	std::string word;
	stream >> word;
	buffer.setHexString(word);
	return stream;
}

OctetBuffer& operator &= (OctetBuffer& left, const OctetBuffer& right)
{
	// Checked before the loop, so a size mismatch leaves the left operand unchanged.
	checkSameSize(left, right, '&');
	for (std::size_t i = 0; i < left.size(); ++i) left.begin()[i] &= right.begin()[i];
	return left;
}

OctetBuffer& operator |= (OctetBuffer& left, const OctetBuffer& right)
{
	checkSameSize(left, right, '|');
	for (std::size_t i = 0; i < left.size(); ++i) left.begin()[i] |= right.begin()[i];
	return left;
}

OctetBuffer& operator ^= (OctetBuffer& left, const OctetBuffer& right)
{
	checkSameSize(left, right, '^');
	for (std::size_t i = 0; i < left.size(); ++i) left.begin()[i] ^= right.begin()[i];
	return left;
}

OctetBuffer operator & (const OctetBuffer& left, const OctetBuffer& right)
{
	OctetBuffer result(left);
	result &= right;
	return result;
}

OctetBuffer operator | (const OctetBuffer& left, const OctetBuffer& right)
{
	OctetBuffer result(left);
	result |= right;
	return result;
}

OctetBuffer operator ^ (const OctetBuffer& left, const OctetBuffer& right)
{
	OctetBuffer result(left);
	result ^= right;
	return result;
}

OctetBuffer operator ~ (const OctetBuffer& buffer)
{
	OctetBuffer result(buffer);
	// The operand is promoted to int before the inversion, so the result is cut back to one octet.
	for (std::size_t i = 0; i < result.size(); ++i) result.begin()[i] = static_cast<unsigned char>(~result.begin()[i]);
	return result;
}

// The length stays fixed: bits pushed out at octet 0 are lost and zeros follow at the end, so 80
// 01 shifted by 1 becomes 00 02.
OctetBuffer& operator <<= (OctetBuffer& buffer, unsigned int bits)
{
	shiftBits(buffer, bits, true);
	return buffer;
}

// Zeros enter at octet 0 whatever the top bit was: 80 01 shifted by 1 becomes 40 00.
OctetBuffer& operator >>= (OctetBuffer& buffer, unsigned int bits)
{
	shiftBits(buffer, bits, false);
	return buffer;
}

OctetBuffer operator << (const OctetBuffer& buffer, unsigned int bits)
{
	OctetBuffer result(buffer);
	result <<= bits;
	return result;
}

OctetBuffer operator >> (const OctetBuffer& buffer, unsigned int bits)
{
	OctetBuffer result(buffer);
	result >>= bits;
	return result;
}

} } // namespace ZT::Utility
