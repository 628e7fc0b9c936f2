//
// fuzz_constructed_types.cpp
//
// libFuzzer target for the constructed types as they read a peer's octets: the first input octet chooses the
// type, the rest is its production (bare, or wrapped in a context tag for decodeContext). A value that decodes
// is shown (display text, markup that must parse), encodes, and its encoding decodes again to the same encoding;
// its hexadecimal text form reads back to the same text.
//

#include "DataModelFuzzing.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetAddressBinding.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"

#include <Poco/Exception.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using DataModelFuzzing::require;
using ZT::BACnet::DataType::BACnetComplex;

namespace
{

using Maker = std::function<std::unique_ptr<BACnetComplex>()>;

template <class T>
Maker maker()
{
	return [] { return std::unique_ptr<BACnetComplex>(new T()); };
}

const std::vector<Maker>& makers()
{
	static const std::vector<Maker> all = {
		maker<ZT::BACnet::DataType::BACnetDateTime>(),
		maker<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>(),
		maker<ZT::BACnet::DataType::BACnetDeviceObjectReference>(),
		maker<ZT::BACnet::DataType::BACnetObjectPropertyReference>(),
		maker<ZT::BACnet::DataType::BACnetRecipient>(),
		maker<ZT::BACnet::DataType::BACnetAddress>(),
		maker<ZT::BACnet::DataType::BACnetAddressBinding>(),
		maker<ZT::BACnet::DataType::BACnetLogRecord>(),
		maker<ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded>(),
	};
	return all;
}

std::string encodingOf(const BACnetComplex& value)
{
	std::vector<unsigned char> buffer(BACnetComplex::MAX_ENCODING);
	const int length = value.encode(buffer.data());
	return length > 0 ? std::string(buffer.begin(), buffer.begin() + length) : std::string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || size > 1 + BACnetComplex::MAX_ENCODING)
		return 0;
	const Maker& make = makers()[(data[0] & 0x7F) % makers().size()];
	const bool context = (data[0] & 0x80) != 0;
	// A copy of exactly the rest's size, so that a read beyond it is caught.
	const std::vector<unsigned char> octets(data + 1, data + size);

	std::unique_ptr<BACnetComplex> value = make();
	int used = -1;
	try
	{
		used = context ? value->decodeContext(octets.data(), static_cast<unsigned int>(octets.size()), 3)
		               : value->decode(octets.data(), static_cast<unsigned int>(octets.size()));
	}
	catch (Poco::NotImplementedException&)
	{
		// A type that has no wire form of its own (the address binding): it reads nothing.
	}
	if (used <= 0)
		return 0;
	require(static_cast<size_t>(used) <= octets.size(), "a decoder consumes no more than it is given");

	std::string text;
	value->getString(text);
	DataModelFuzzing::requireWellFormedMarkup([&](ZT::BACnet::WS::MarkupFactory& factory) {
		value->markup(factory, "value", false);
	});

	const std::string encoding = encodingOf(*value);
	if (encoding.empty())
		return 0;
	std::unique_ptr<BACnetComplex> again = make();
	const std::vector<unsigned char> encoded(encoding.begin(), encoding.end());
	require(again->decode(encoded.data(), static_cast<unsigned int>(encoded.size())) ==
		static_cast<int>(encoded.size()), "an encoding decodes whole");
	require(encodingOf(*again) == encoding, "an encoding decodes to the same encoding");

	std::unique_ptr<BACnetComplex> readBack = make();
	std::string written;
	if (readBack->setString(value->getString(written)))
	{
		std::string reread;
		DataModelFuzzing::requireEqual(written, readBack->getString(reread), "a text form reads back to itself");
	}
	return 0;
}
