//
// OctetTestSupport.h
//
// Helpers of the layer's tests: octet vectors from hexadecimal text and back, and the check that a
// decoder stays inside every prefix of a valid encoding.
//

#ifndef BACnetStack_OctetTestSupport_INCLUDED
#define BACnetStack_OctetTestSupport_INCLUDED

#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BACnetStackTest
{

using Octets = std::vector<uint8_t>;

/// Octets from hexadecimal text; blanks are ignored ("21 48" or "2148").
Octets hex(const std::string& text);

/// Upper-case hexadecimal text of octets, one blank between octets.
std::string toHex(const Octets& octets);
std::string toHex(const uint8_t* octets, size_t length);

/// A decoder under test: the input and its length, the result of the decoder.
using Decoder = std::function<int(const uint8_t*, uint32_t)>;

/// Gives the decoder every proper prefix of encoding, each in a heap block of exactly its size (so that
/// the address sanitizer catches any read beyond it), and expects either a failure or a result no larger
/// than the prefix. With mustReject, every proper prefix has to fail.
void expectPrefixesSafe(const Octets& encoding, const Decoder& decoder, bool mustReject);

} // namespace BACnetStackTest

#endif // BACnetStack_OctetTestSupport_INCLUDED
