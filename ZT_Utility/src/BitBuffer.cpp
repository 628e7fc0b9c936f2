//
// BitBuffer.cpp
//

#include "ZT_Utility/BitBuffer.h"

#include <Poco/Exception.h>
#include <Poco/String.h>

#include <utility>
#include <vector>

#include <climits>
#include <cstring>
#include <string>

namespace ZT {
namespace Utility {

namespace {

/// The octets that hold the bits, without the overflow of (bits + 7) / 8 near the top.
std::size_t octetsFor(unsigned int bits)
{
	return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

/// An item of a bit list: a decimal integer, an optional '-' and digits only. Anything else (a word, an
/// empty item, a hexadecimal number) names no bit.
int bitItem(const std::string& item)
{
	const std::size_t digits = !item.empty() && item[0] == '-' ? 1 : 0;
	if (item.size() == digits || item.size() > digits + 10
			|| item.find_first_not_of("0123456789", digits) != std::string::npos)
		throw Poco::SyntaxException("not a bit number", item.substr(0, 40));
	const long long value = std::stoll(item);
	if (value < INT_MIN || value > INT_MAX)
		throw Poco::RangeException("bit number out of range", item);
	return static_cast<int>(value);
}

} // namespace

BitBuffer::BitBuffer(unsigned int bits):
	OctetBuffer(static_cast<unsigned int>(octetsFor(bits)), 0),
	_bitsUsed(0)
{
}

BitBuffer::BitBuffer(const OctetBuffer& octets, unsigned int bitsUsed):
	OctetBuffer(octets),
	_bitsUsed(bitsUsed)
{
	// Keep the storage covering the bit count, so that setBit never writes past it.
	const std::size_t needed = octetsFor(bitsUsed);
	if (needed > size())
	{
		const std::size_t oldSize = size();
		resize(needed, true);
		std::memset(begin() + oldSize, 0, needed - oldSize);
	}
}

BitBuffer::BitBuffer(const unsigned char* pData, unsigned int bitsUsed):
	OctetBuffer(pData, static_cast<unsigned int>(octetsFor(bitsUsed))),
	_bitsUsed(bitsUsed)
{
}

BitBuffer::BitBuffer(const std::string& text):
	BitBuffer(0u)
{
	setString(text);
}

BitBuffer::~BitBuffer()
{
}

unsigned int BitBuffer::getBitsUsed() const
{
	return _bitsUsed;
}

void BitBuffer::setBitsUsed(unsigned int bits)
{
	const std::size_t oldOctets = octetsFor(_bitsUsed);
	const std::size_t newOctets = octetsFor(bits);
	if (newOctets > size()) resize(newOctets, true);
	_bitsUsed = bits;
	if (newOctets > oldOctets) std::memset(begin() + oldOctets, 0, newOctets - oldOctets);
}

void BitBuffer::setBits(const OctetBuffer& source, unsigned int bits)
{
	if (octetsFor(bits) > source.size()) throw Poco::RangeException("ZT::Utility::BitBuffer::setBits");
	setBits(source.begin(), bits);
}

void BitBuffer::setBits(const unsigned char* pSource, unsigned int bits)
{
	setBitsUsed(bits);
	const std::size_t octets = octetsFor(bits);
	if (octets > 0) std::memmove(begin(), pSource, octets);
}

bool BitBuffer::getBit(unsigned int bit) const
{
	const std::size_t octet = bit / 8;
	if (octet >= size()) return false;
	return (begin()[octet] >> (bit % 8) & 1) != 0;
}

void BitBuffer::setBit(unsigned int bit, bool value)
{
	if (_bitsUsed <= bit)
	{
		// A count of bit + 1 does not fit the counter for the highest bit number.
		if (bit == 0xFFFFFFFFu) throw Poco::RangeException("ZT::Utility::BitBuffer::setBit");
		setBitsUsed(bit + 1);
	}
	unsigned char& octet = begin()[bit / 8];
	const unsigned char mask = static_cast<unsigned char>(1u << (bit % 8));
	if (value)
		octet = static_cast<unsigned char>(octet | mask);
	else
		octet = static_cast<unsigned char>(octet & ~mask);
}

std::string BitBuffer::getString(std::string& out) const
{
	out.clear();
	for (unsigned int i = 0; i < _bitsUsed; ++i)
	{
		if (i > 0) out += ',';
		out += getBit(i) ? "true" : "false";
	}
	return out;
}

BitBuffer& BitBuffer::setString(const std::string& text, unsigned int maxBits)
{
	if (text.empty()) return *this;
	// Bit number and value of each item: -n clears bit n, computed unsigned so that the lowest int has a bit
	// number too. All are checked before the first is applied.
	std::vector<std::pair<unsigned int, bool>> items;
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type end = text.find(';', start);
		const int item = bitItem(Poco::trim(text.substr(start, end - start)));
		const unsigned int bit = item >= 0 ? static_cast<unsigned int>(item) : 0u - static_cast<unsigned int>(item);
		if (bit >= maxBits)
			throw Poco::RangeException("bit " + std::to_string(bit) + " of a bit string of at most " + std::to_string(maxBits) + " bits");
		items.emplace_back(bit, item >= 0);
		if (end == std::string::npos) break;
		start = end + 1;
	}
	for (const auto& item: items) setBit(item.first, item.second);
	return *this;
}

} } // namespace ZT::Utility
