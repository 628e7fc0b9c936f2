// Two costs of the value container, against a real SQLite file revised from db/dbRevisions.sql installed as pDB:
// - descriptor look-ups per second with a warm cache, over every (object type, property) pair of the property
//   catalogue that has a data type ("items" are look-ups);
// - reading a ReadPropertyMultiple acknowledgement of 200 results (20 analog inputs with 10 properties each) and
//   writing its values as compact JSON, as the web service answers such a read ("items" are property values).

#include "TestSupport.h"

#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/names.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/strings.h>

#include <Poco/Data/Statement.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Poco::Data::Keywords;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::WS::MarkupFactory;

namespace {

// An untimed first pass over the pairs fills the cache and checks that each has a descriptor, so a
// missing one ends the run with an error instead of being timed as a look-up.
void BM_ValueTypeAndStructureWarm(benchmark::State& state)
{
	// The descriptor cache keys a property by 22 bits: the standard's properties from 4194304 on have no descriptor.
	int propertyLimit = 1 << 22;
	std::vector<int> objectTypes;
	std::vector<int> properties;
	// Row i of the result lands at index i of both vectors, which is what keeps a pair together.
	// The limit is bound by reference, so it has to be a variable that is still alive when the
	// statement executes.
	Poco::Data::Statement(*ZT::Utility::Data::pDB)
		<< "SELECT id_bn_object_type,id_bn_property_type FROM bn_properties_in_object WHERE id_bn_datatype>0 "
		   "AND id_bn_property_type<? ORDER BY id_bn_properties_in_object",
		into(objectTypes), into(properties), use(propertyLimit), now;
	ValueContainer::DataPropertyInObject descriptor;
	for (std::size_t i = 0; i < objectTypes.size(); ++i)
	{
		if (!ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectTypes[i]),
				static_cast<BACNET_PROPERTY_ID>(properties[i]), descriptor))
		{
			state.SkipWithError(("no descriptor for object type " + std::to_string(objectTypes[i]) + ", property "
				+ std::to_string(properties[i])).c_str());
			return;
		}
	}

	for (auto _: state)
	{
		for (std::size_t i = 0; i < objectTypes.size(); ++i)
		{
			ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectTypes[i]),
				static_cast<BACNET_PROPERTY_ID>(properties[i]), descriptor);
			// The timed loop ignores the look-up's return value, as the first pass has checked it;
			// this keeps the compiler from discarding the descriptor that was filled.
			benchmark::DoNotOptimize(descriptor);
		}
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objectTypes.size()));
	state.SetLabel(std::to_string(objectTypes.size()) + " catalogue pairs");
}

// The product, 200, is both the value count the read-back check expects and the number in the
// registered benchmark name, so change all of them together.
const uint32_t OBJECTS = 20;
const int PROPERTIES = 10;

std::vector<uint8_t> readPropertyMultipleAck()
	// The acknowledgement a device gives for 10 properties of each of analog-input 1 to 20.
{
	using Encoder = std::function<int(uint8_t*)>;
	// The encoders get a bare pointer and no remaining size, so the whole acknowledgement must fit
	// here. Check this again when adding objects, properties or longer texts.
	std::vector<uint8_t> apdu(16384);
	int length = rpm_ack_encode_apdu_init(apdu.data(), 1);
	for (uint32_t instance = 1; instance <= OBJECTS; ++instance)
	{
		const std::string index = std::to_string(instance);
		// The encoders below capture these by reference; that holds because they run before this
		// pass of the loop ends.
		BACnet_Character_String name, description;
		// JSON requires the quotes in the name to be escaped, so they are part of the text the
		// writer has to handle.
		characterstring_init_ansi(&name, ("Room " + index + " \"north\" <east>").c_str());
		characterstring_init_ansi(&description, ("Supply air temperature, floor " + index).c_str());
		BACnet_Bit_String statusFlags;
		bitstring_init(&statusFlags);
		// Setting a bit, even to false, extends the bit string up to it. Without this loop the
		// flags would be encoded as a string of no bits instead of four.
		for (uint8_t bit = 0; bit < 4; ++bit)
			bitstring_set_bit(&statusFlags, bit, false);
		// Table order is the order on the wire. Too many entries would not compile, but too few
		// would leave an empty encoder that throws when called. Present values run from 22.5 for
		// instance 1 to 41.5 for instance 20, and the benchmark's check looks for the first.
		const std::pair<BACNET_PROPERTY_ID, Encoder> values[PROPERTIES] = {
			{PROP_OBJECT_IDENTIFIER, [&](uint8_t* at) { return encode_application_object_id(at, OBJECT_ANALOG_INPUT, instance); }},
			{PROP_OBJECT_NAME, [&](uint8_t* at) { return encode_application_character_string(at, &name); }},
			{PROP_PRESENT_VALUE, [&](uint8_t* at) { return encode_application_real(at, 21.5f + instance); }},
			{PROP_UNITS, [](uint8_t* at) { return encode_application_enumerated(at, UNITS_DEGREES_CELSIUS); }},
			{PROP_STATUS_FLAGS, [&](uint8_t* at) { return encode_application_bitstring(at, &statusFlags); }},
			{PROP_EVENT_STATE, [](uint8_t* at) { return encode_application_enumerated(at, EVENT_STATE_NORMAL); }},
			{PROP_OUT_OF_SERVICE, [](uint8_t* at) { return encode_application_boolean(at, false); }},
			{PROP_DESCRIPTION, [&](uint8_t* at) { return encode_application_character_string(at, &description); }},
			{PROP_COV_INCREMENT, [](uint8_t* at) { return encode_application_real(at, 0.1f); }},
			{PROP_RELIABILITY, [](uint8_t* at) { return encode_application_enumerated(at, RELIABILITY_NO_FAULT_DETECTED); }},
		};
		length += rpm_ack_encode_apdu_object_begin(&apdu[length], OBJECT_ANALOG_INPUT, instance);
		for (const auto& value: values)
		{
			// A value is encoded here first because the call that wraps it needs the finished
			// octets and their count; the encoder runs as an argument, so it is done before that
			// call starts.
			uint8_t octets[MAX_APDU];
			length += rpm_ack_encode_apdu_object_property(&apdu[length], value.first, BACNET_ARRAY_ALL);
			length += rpm_ack_encode_apdu_object_property_value(&apdu[length], octets, value.second(octets));
		}
		length += rpm_ack_encode_apdu_object_end(&apdu[length]);
	}
	// Cut to the encoded length, since the decoder is told the vector's size and the label reports
	// it.
	apdu.resize(length);
	return apdu;
}

// A failed decode gives 0 with nothing written, which the caller's comparison with 200 turns into
// an error.
std::size_t decodeAndMarkup(const std::vector<uint8_t>& apdu, std::ostringstream& out)
	// Reads the acknowledgement and writes its values as compact JSON into out; the number of values written.
{
	ZT::BACnet::Service::ObjectAccess::ReadPropertyMultipleAck ack;
	if (ack.decode(apdu.data(), static_cast<unsigned int>(apdu.size()), nullptr, nullptr) <= 0)
		return 0;
	std::size_t written = 0;
	ZT::BACnet::WS::MarkupFactoryJSON writer(out, false, false);
	writer.markup(MarkupFactory::BASE_COLLECTION, "read-result", false, false, BACNET_DT_NULL, true);
	for (auto result = ack.beginRAR(); result != ack.endRAR(); ++result)
	{
		const ZT::BACnet::DataType::ObjectIdentifier& object = result->getObjectIdentifier();
		// The key joins type and instance, as in "analog-input,1".
		writer.markup(MarkupFactory::BASE_OBJECT,
			std::string(bactext_object_type_name(object.getObjectType())) + "," + std::to_string(object.getInstance()),
			false, false, BACNET_DT_NULL);
		for (const auto& property: result->getResults())
		{
			const ValueContainer& value = property.getValue();
			value.markup(writer, bactext_property_name(property.getPropertyIdentifier()), false, value.getType());
			++written;
		}
		// Pairs with the object opened for this result; the call after the loop pairs with the
		// outer collection.
		writer.closeOpenMarkup();
	}
	writer.closeOpenMarkup();
	writer.flush();
	return written;
}

void BM_DecodeAndMarkupReadPropertyMultiple(benchmark::State& state)
{
	const std::vector<uint8_t> apdu = readPropertyMultipleAck();
	std::ostringstream check;
	// Tests the count and one known value: instance 1 has 21.5 + 1 = 22.5. The search text leaves
	// the closing quote off, so further decimals after 22.5 also match.
	if (decodeAndMarkup(apdu, check) != OBJECTS * PROPERTIES
		|| check.str().find("\"present-value\":\"22.5") == std::string::npos)
	{
		state.SkipWithError(("the acknowledgement does not read back: " + check.str().substr(0, 200)).c_str());
		return;
	}

	std::size_t bytes = 0;
	for (auto _: state)
	{
		// A fresh stream for each pass keeps the output from piling up; its construction and the
		// copy made by str() are inside the measured time.
		std::ostringstream out;
		benchmark::DoNotOptimize(decodeAndMarkup(apdu, out));
		bytes += out.str().size();
	}
	state.SetItemsProcessed(state.iterations() * OBJECTS * PROPERTIES);
	// Counts the JSON produced, not the octets decoded.
	state.SetBytesProcessed(static_cast<int64_t>(bytes));
	state.SetLabel(std::to_string(apdu.size()) + " octets in, " + std::to_string(check.str().size()) + " bytes out");
}

BENCHMARK(BM_ValueTypeAndStructureWarm)->Name("ValueTypeAndStructure/WarmCache");
BENCHMARK(BM_DecodeAndMarkupReadPropertyMultiple)->Name("ReadPropertyMultipleAck200/DecodeCompactJson");

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	// Must exist before the benchmarks run, because the look-ups query pDB, and lives until main
	// returns. Unknown arguments have already ended the program by then, without a database being
	// made.
	const ZT::Test::TestDatabase database;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
