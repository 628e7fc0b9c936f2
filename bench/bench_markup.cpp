// The cost of marking up one read result of 200 property values, as the web service answers a
// ReadPropertyMultiple of 20 objects with 10 properties each: as compact JSON and as XML, without pretty printing
// and without name resolution (the web service's settings). "items" are the property values.

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

using ZT::BACnet::WS::MarkupFactory;

namespace {

// Multiplied by the ten property calls in the loop body, this gives the 200 values in the
// benchmark names; changing either number means changing those names too.
const int OBJECTS = 20;

// Takes the base class, so both formats get exactly the same sequence of calls and their figures
// stay comparable.
void writeReadResult(MarkupFactory& writer)
{
	writer.markup(MarkupFactory::BASE_COLLECTION, "read-result", false, false, BACNET_DT_NULL, true);
	for (int i = 1; i <= OBJECTS; ++i)
	{
		const std::string index = std::to_string(i);
		// Opens one object; the ten property calls that follow belong to it until the
		// closeOpenMarkup at the end of the loop body. For i = 3 the name is "analog-input,3".
		writer.markup(MarkupFactory::BASE_OBJECT, "analog-input," + index, false, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_OBJECT_IDENTIFIER, PROP_OBJECT_IDENTIFIER, "analog-input," + index, true,
			false, BACNET_DT_NULL);
		// The quotes need escaping in JSON and the angle bracket in XML, so both writers meet text
		// they cannot copy through unchanged.
		writer.markup(MarkupFactory::BASE_STRING, PROP_OBJECT_NAME, "Room " + index + " \"north\" <east>", true, false,
			BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_REAL, PROP_PRESENT_VALUE, "21.500000", true, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_ENUMERATED, PROP_UNITS, "62", true, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_BIT_STRING, PROP_STATUS_FLAGS, "false,false,false,false", true, false,
			BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_ENUMERATED, PROP_EVENT_STATE, "0", true, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_BOOLEAN, PROP_OUT_OF_SERVICE, "0", true, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_STRING, PROP_DESCRIPTION, "Supply air temperature, floor " + index, true,
			false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_REAL, PROP_COV_INCREMENT, "0.100000", true, false, BACNET_DT_NULL);
		writer.markup(MarkupFactory::BASE_ENUMERATED, PROP_RELIABILITY, "0", true, false, BACNET_DT_NULL);
		writer.closeOpenMarkup();
	}
	// Pairs with the collection opened before the loop: one close per object, then this one.
	writer.closeOpenMarkup();
}

template <class Writer>
void BM_MarkupReadResult(benchmark::State& state)
{
	std::size_t bytes = 0;
	for (auto _: state)
	{
		// A new stream and writer per iteration keep output from piling up; their construction is
		// part of the measured time.
		std::ostringstream out;
		{
			// The inner scope destroys the writer before the stream's size is read.
			std::unique_ptr<MarkupFactory> writer(new Writer(out, false, false));
			writeReadResult(*writer);
			writer->flush();
		}
		bytes += out.str().size();
		benchmark::DoNotOptimize(bytes);
	}
	// The literal 10 is the number of property calls per object in writeReadResult and must follow
	// any change there.
	state.SetItemsProcessed(state.iterations() * OBJECTS * 10);
	state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

BENCHMARK_TEMPLATE(BM_MarkupReadResult, ZT::BACnet::WS::MarkupFactoryJSON)->Name("MarkupReadResult200/CompactJson");
BENCHMARK_TEMPLATE(BM_MarkupReadResult, ZT::BACnet::WS::MarkupFactoryXML)->Name("MarkupReadResult200/Xml");

} // namespace

BENCHMARK_MAIN();
