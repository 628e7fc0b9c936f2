#pragma once

#include "ScopedTimeZone.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>

namespace ZT {
namespace Test {

/// Helpers of the tests of the constructed BACnet types: their wire forms in hexadecimal, chains of decoded
/// application values, truncated input and the markup they write.

/// The lower-case hexadecimal form of what the value's encode() writes ("<encode failed>" when it fails).
std::string encodedHex(const ZT::BACnet::DataType::BACnetComplex& value);

/// The octets of a hexadecimal text.
std::string octetsOf(const std::string& hex);

/// Decodes each proper prefix of the encoding (given in hexadecimal) into a fresh value made by `make`, each
/// prefix in a buffer of exactly its size so that a read beyond it is caught by the address sanitizer.
/// A prefix whose length is in `complete` is itself a whole, shorter production and must decode to exactly
/// its length; every other prefix must be refused with a negative result.
::testing::AssertionResult refusesTruncation(const std::string& hex,
	const std::function<ZT::BACnet::DataType::BACnetComplex*()>& make, const std::set<unsigned int>& complete = {});

/// A chain of application values, linked as the stack links decoded values.
class ValueChain
{
public:
	/// Appends a value set by `set` (application-tagged) and returns it for further changes.
	ZT::BACnet::DataApplicationValue& add(const std::function<void(ZT::BACnet::DataApplicationValue&)>& set);

	/// Appends a value set by `set` as sent under the context tag.
	ZT::BACnet::DataApplicationValue& addContext(unsigned char contextTag,
		const std::function<void(ZT::BACnet::DataApplicationValue&)>& set);

	/// The first value.
	const ZT::BACnet::DataApplicationValue& first() const;

	/// The value at the index.
	const ZT::BACnet::DataApplicationValue* at(std::size_t index) const;

private:
	std::deque<ZT::BACnet::DataApplicationValue> _values;
};

enum class MarkupFormat { XML, COMPACT_JSON };

/// The document the writer of the format makes of `write` inside a root Collection named "doc", without
/// name resolution.
std::string markupDocument(MarkupFormat format,
	const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& write);

/// Whether the document is well formed for its format (xmllint, jq).
::testing::AssertionResult isWellFormed(MarkupFormat format, const std::string& document);

} // namespace Test
} // namespace ZT
