//
// fuzz_markup_writer.cpp
//
// libFuzzer target for the markup writers: a sequence of elements and ends, each with a base type, flags and
// free texts (names, values and attribute texts may hold any byte, as a remote device's or a REST client's
// texts do), written with the XML and JSON writers in every mode. Every document must parse.
//

#include "DataModelFuzzing.h"

#include <fuzzer/FuzzedDataProvider.h>

using ZT::BACnet::WS::MarkupFactory;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 4096)
		return 0;
	DataModelFuzzing::requireWellFormedMarkup([&](MarkupFactory& factory) {
		FuzzedDataProvider input(data, size);
		// Elements left open by this sequence: only those may be ended, the document's root stays open.
		int open = 0;
		for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step)
		{
			const uint8_t operation = input.ConsumeIntegral<uint8_t>();
			if (operation % 8 == 7)
			{
				if (open > 0)
				{
					factory.closeOpenMarkup();
					--open;
				}
				continue;
			}
			const auto baseType = static_cast<MarkupFactory::BaseType>(input.ConsumeIntegralInRange<int>(0, 37));
			const bool close = input.ConsumeBool();
			const bool array = input.ConsumeBool();
			const bool truncated = input.ConsumeBool();
			const bool omitEmptyValue = input.ConsumeBool();
			const int error = input.ConsumeIntegralInRange<int>(0, 3);
			const std::string name = input.ConsumeRandomLengthString(16);
			const std::string value = input.ConsumeRandomLengthString(24);
			const std::string errorText = error ? input.ConsumeRandomLengthString(16) : std::string();
			const std::string comment = input.ConsumeBool() ? input.ConsumeRandomLengthString(16) : std::string();
			const std::string displayName = input.ConsumeBool() ? input.ConsumeRandomLengthString(16) : std::string();
			const std::string type = input.ConsumeBool() ? input.ConsumeRandomLengthString(8) : std::string();
			const std::string maximum = input.ConsumeBool() ? input.ConsumeRandomLengthString(8) : std::string();
			const std::string minimum = input.ConsumeBool() ? input.ConsumeRandomLengthString(8) : std::string();
			const std::string contextTag = input.ConsumeBool() ? input.ConsumeRandomLengthString(4) : std::string();
			const std::string property = input.ConsumeBool() ? input.ConsumeRandomLengthString(8) : std::string();
			const std::string writable = input.ConsumeBool() ? input.ConsumeRandomLengthString(4) : std::string();
			const std::string description = input.ConsumeBool() ? input.ConsumeRandomLengthString(16) : std::string();
			factory.markup(baseType, name, value, close, array, BACNET_DT_NULL, false, comment, error, errorText,
				displayName, type, truncated, maximum, minimum, contextTag, property, writable, description,
				omitEmptyValue);
			if (!close && baseType != MarkupFactory::BASE_NONE)
				++open;
		}
	});
	return 0;
}
