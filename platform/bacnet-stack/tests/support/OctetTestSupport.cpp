//
// OctetTestSupport.cpp
//

#include "OctetTestSupport.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace BACnetStackTest
{

// Converts between octets and hexadecimal text and runs a decoder over cut-off encodings;
// expectPrefixesSafe() uses toHex() to show the encoding in its failure messages.
Octets hex(const std::string& text)
{
	std::string digits;
	for (char c : text)
		if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
	// Checked after the blanks are dropped: "21 4" leaves three digits, and the last could not
	// form an octet.
	if (digits.size() % 2) throw std::invalid_argument("odd number of hexadecimal digits: " + text);
	Octets out;
	for (size_t i = 0; i < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
	return out;
}

std::string toHex(const uint8_t* octets, size_t length)
{
	std::string out;
	char buf[4];
	for (size_t i = 0; i < length; ++i)
	{
		std::snprintf(buf, sizeof buf, "%02X", octets[i]);
		if (i) out += ' ';
		out += buf;
	}
	return out;
}

std::string toHex(const Octets& octets)
{
	return toHex(octets.data(), octets.size());
}

void expectPrefixesSafe(const Octets& encoding, const Decoder& decoder, bool mustReject)
{
	// Stops short of the full size, so the complete encoding is not tried. Prefix 0 gives the
	// decoder a null pointer with length 0, which it has to answer without reading.
	for (size_t k = 0; k < encoding.size(); ++k)
	{
		// An exact-size block: one octet more read is a heap overflow the sanitizer reports.
		std::unique_ptr<uint8_t[]> block(k ? new uint8_t[k] : nullptr);
		if (k) std::memcpy(block.get(), encoding.data(), k);
		const int result = decoder(block.get(), static_cast<uint32_t>(k));
		if (mustReject)
			EXPECT_LT(result, 0) << "prefix of " << k << " octets of " << toHex(encoding);
		else
			EXPECT_LE(result, static_cast<int>(k)) << "prefix of " << k << " octets of " << toHex(encoding);
	}
}

} // namespace BACnetStackTest
