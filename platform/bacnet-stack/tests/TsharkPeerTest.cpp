//
// TsharkPeerTest.cpp
//
// The APDUs the layer builds, wrapped in BVLC and a minimal NPDU, written to a capture with text2pcap and
// dissected by tshark: every service must dissect without a malformed packet or an expert warning, and the
// fields tshark reads must be the values that were encoded.
//

#include "ServiceSamples.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace BACnetStackTest;
using BACnetTshark::ExpectedField;
using BACnetTshark::Packet;

namespace
{

class TsharkDissection : public testing::Test
	/// Dissects every service sample once for the whole suite.
{
protected:
	static void SetUpTestSuite()
	{
		// Frames are collected in the order of serviceSamples(), because the tests match a packet
		// to its sample by position alone. That needs serviceSamples() to give the same order on
		// each call.
		std::vector<BACnetTshark::Octets> frames;
		for (const ServiceSample& sample : serviceSamples())
			frames.push_back(BACnetTshark::frame(sample.apdu, sample.broadcast));
		// Runs once before the first test of the suite, since dissecting needs an external
		// program. The tests only read the result, so their order does not matter.
		_packets = BACnetTshark::dissect(frames);
	}

	// Finds the packet through the position of the sample with that name, not through anything in
	// the packet itself.
	static const Packet& packet(const std::string& sampleName)
	{
		const std::vector<ServiceSample>& samples = serviceSamples();
		// Bounded by both sizes: if tshark gave fewer packets than there are samples, the search
		// ends in the failure below and does not read past the end.
		for (size_t index = 0; index < samples.size() && index < _packets.size(); ++index)
		{
			if (samples[index].name == sampleName)
				return _packets[index];
		}
		// Static, because the function returns a reference that must outlive the call. ADD_FAILURE
		// records the failure and goes on, where an ASSERT could not be used in a function that
		// returns a value.
		static const Packet none;
		ADD_FAILURE() << "no dissection of " << sampleName;
		return none;
	}

	// Static because GoogleTest makes a new fixture object for each test, while the packets have
	// to last for the whole suite.
	static std::vector<Packet> _packets;
};

std::vector<Packet> TsharkDissection::_packets;

TEST_F(TsharkDissection, dissectsEveryServiceCleanly)
{
	// Has to stop the test when the counts differ: the loop indexes both lists with the same
	// number, and a missing packet would also shift the ones after it to the wrong sample.
	ASSERT_EQ(serviceSamples().size(), _packets.size()) << "is tshark installed (scripts/install-deps.sh)?";
	for (size_t index = 0; index < _packets.size(); ++index)
	{
		const ServiceSample& sample = serviceSamples()[index];
		const Packet& dissected = _packets[index];
		// Adds the sample's name to failures reported inside this loop pass, as the field values
		// alone do not tell which service was dissected.
		SCOPED_TRACE(sample.name);
		// In BVLC, 0x0b is Original-Broadcast-NPDU and 0x0a is Original-Unicast-NPDU, so this
		// checks that the frame was wrapped the way the sample asks for.
		EXPECT_EQ(sample.broadcast ? "0x0b" : "0x0a", dissected.values("bvlc.function"));
		// The high four bits of the first APDU octet hold the PDU type and the low four bits
		// flags. An unconfirmed request starts with 0x10, so 0x10 >> 4 gives "1", the decimal text
		// tshark reports.
		EXPECT_EQ(std::to_string(sample.apdu[0] >> 4), dissected.values("bacapp.type"));
		BACnetTshark::expectNoFault(dissected);
	}
}

struct Dissected
{
	// Must equal the name of a service sample; it is the key passed to packet().
	const char* sample;
	// A pair gives either a tshark field name with its value or, where no field is named, the
	// wording of a line in tshark's output.
	std::vector<ExpectedField> expected;
};

// A field that occurs several times in a packet has its values joined by commas in packet order:
// "0,8" with "7,1234" means analog input 7, then device 1234. Properties 85, 111 and 77 are
// present-value, status-flags and object-name. Values are the encoded numbers, so max_adpu_size
// "5" stands for 1476 octets, while times are shown converted: a lifetime of 300 seconds reads
// "0.05.00". The texts follow tshark's own wording, including "ADPU" and double blanks, so
// correcting their spelling or spacing would break the match.
const std::vector<Dissected> EXPECTED = {
    {"i-am",
     {{"bacapp.unconfirmed_service", "0"},
      {"bacapp.objectType", "8"},
      {"bacapp.instance_number", "1234"},
      {"", "Maximum ADPU Length Accepted: (Unsigned) 1476"},
      {"", "Segmentation Supported:  no-segmentation (3)"},
      {"bacapp.vendor_identifier", "4242"}}},
    {"who-is", {{"bacapp.unconfirmed_service", "8"}, {"bacapp.who_is.low_limit", ""}, {"bacapp.who_is.high_limit", ""}}},
    {"who-is-range",
     {{"bacapp.unconfirmed_service", "8"}, {"bacapp.who_is.low_limit", "100"}, {"bacapp.who_is.high_limit", "200"}}},
    {"time-sync",
     {{"bacapp.unconfirmed_service", "6"},
      {"", "Date: February 29, 2024, (Day of Week = Thursday)"},
      {"", "Time: 1:45:30.25 P.M. = 13:45:30.25"}}},
    {"utc-time-sync",
     {{"bacapp.unconfirmed_service", "9"},
      {"", "Date: December 31, 2023, (Day of Week = Sunday)"},
      {"", "Time: 11:59:59.99 P.M. = 23:59:59.99"}}},
    {"read-property",
     {{"bacnet.control_expect", "1"},
      {"bacapp.max_adpu_size", "5"},
      {"bacapp.SA", "0"},
      {"bacapp.invoke_id", "1"},
      {"bacapp.confirmed_service", "12"},
      {"bacapp.objectType", "0"},
      {"bacapp.instance_number", "7"},
      {"bacapp.property_identifier", "85"}}},
    {"read-property-index",
     {{"bacapp.invoke_id", "2"},
      {"bacapp.objectType", "2"},
      {"bacapp.instance_number", "3"},
      {"bacapp.property_identifier", "87"},
      {"", "property Array Index (Unsigned) 8"}}},
    {"read-property-ack",
     {{"bacapp.invoke_id", "1"},
      {"bacapp.confirmed_service", "12"},
      {"bacapp.instance_number", "7"},
      {"bacapp.property_identifier", "85"},
      {"bacapp.present_value.real", "21.5"}}},
    {"read-property-multiple",
     {{"bacapp.invoke_id", "3"},
      {"bacapp.confirmed_service", "14"},
      {"bacapp.objectType", "0,8"},
      {"bacapp.instance_number", "7,1234"},
      {"bacapp.property_identifier", "85,111,77,76"},
      {"", "property Array Index (Unsigned) 0"}}},
    {"read-property-multiple-ack",
     {{"bacapp.invoke_id", "3"},
      {"bacapp.confirmed_service", "14"},
      {"bacapp.objectType", "0,8"},
      {"bacapp.instance_number", "7,1234"},
      {"bacapp.property_identifier", "85,111,77,9999"},
      {"bacapp.present_value.real", "21.5"},
      {"bacapp.bit", "0,1,0,0"},
      {"bacapp.object_name", "Tovak"},
      {"bacapp.error_class", "2"},
      {"bacapp.error_code", "32"}}},
    {"read-range-position",
     {{"bacapp.invoke_id", "4"},
      {"bacapp.confirmed_service", "26"},
      {"bacapp.objectType", "20"},
      {"bacapp.instance_number", "1"},
      {"bacapp.property_identifier", "131"},
      {"", "range byPosition"},
      {"", "reference Index: (Unsigned) 1"},
      {"", "reference Count: (Signed) 10"}}},
    {"read-range-sequence",
     {{"bacapp.invoke_id", "5"},
      {"", "range bySequenceNumber"},
      {"", "reference Index: (Unsigned) 1000"},
      {"", "reference Count: (Signed) -25"}}},
    {"read-range-time",
     {{"bacapp.invoke_id", "6"},
      {"", "range byTime"},
      {"", "Date: June 1, 2024, (Day of Week = Saturday)"},
      {"", "Time: 12:00:00.0 P.M. = 12:00:00.0"},
      {"", "reference Count: (Signed) 3"}}},
    {"read-range-ack",
     {{"bacapp.invoke_id", "5"},
      {"bacapp.confirmed_service", "26"},
      {"bacapp.property_identifier", "131"},
      {"bacapp.bit", "1,1,0"},
      {"", "item Count: (Unsigned) 2"},
      {"", "real value: 21.500000 (Real)"},
      {"", "real value: 22.500000 (Real)"},
      {"", "Time: 12:01:00.0 P.M. = 12:01:00.0"},
      {"", "first Sequence Number: (Unsigned) 1000"}}},
    {"write-property",
     {{"bacapp.invoke_id", "7"},
      {"bacapp.confirmed_service", "15"},
      {"bacapp.objectType", "2"},
      {"bacapp.instance_number", "3"},
      {"bacapp.property_identifier", "85"},
      {"bacapp.present_value.real", "21.5"},
      {"", "Priority: (Unsigned) 8"}}},
    {"subscribe-cov",
     {{"bacapp.invoke_id", "8"},
      {"bacapp.confirmed_service", "5"},
      {"", "subscriber Process Id: (Unsigned) 42"},
      {"bacapp.instance_number", "7"},
      {"", "issue Confirmed Notifications: TRUE"},
      {"", "life time (hh.mm.ss): 0.05.00"}}},
    {"subscribe-cov-cancel",
     {{"bacapp.invoke_id", "9"},
      {"bacapp.confirmed_service", "5"},
      {"", "subscriber Process Id: (Unsigned) 42"},
      {"bacapp.instance_number", "7"}}},
    {"cov-notification",
     {{"bacapp.unconfirmed_service", "2"},
      {"bacapp.processId", "42"},
      {"bacapp.objectType", "8,0"},
      {"bacapp.instance_number", "1234,7"},
      {"", "Time remaining:  (hh.mm.ss): 0.02.00"},
      {"bacapp.property_identifier", "85,111"},
      {"bacapp.present_value.real", "21.5"},
      {"bacapp.bit", "0,1,0,0"}}},
    {"device-restart-notification",
     {{"bacapp.unconfirmed_service", "2"},
      {"bacapp.processId", "0"},
      {"bacapp.objectType", "8,8"},
      {"bacapp.instance_number", "1234,1234"},
      {"bacapp.property_identifier", "196,203"},
      {"bacapp.restart_reason", "2"},
      {"", "time-of-device-restart: "},
      {"", "Date: June 1, 2024, (Day of Week = Saturday)"},
      {"", "Time: 12:00:00.0 P.M. = 12:00:00.0"}}},
    {"confirmed-cov-notification",
     {{"bacapp.invoke_id", "10"},
      {"bacapp.confirmed_service", "1"},
      {"bacapp.processId", "43"},
      {"bacapp.objectType", "8,3"},
      {"bacapp.instance_number", "1234,9"},
      {"", "Time remaining:  (hh.mm.ss): 0.01.00"},
      {"bacapp.present_value.enum_index", "1"}}},
    {"simple-ack", {{"bacapp.invoke_id", "7"}, {"bacapp.confirmed_service", "15"}}},
    {"error",
     {{"bacapp.invoke_id", "11"},
      {"bacapp.confirmed_service", "12"},
      {"bacapp.error_class", "2"},
      {"bacapp.error_code", "32"}}},
    {"reject", {{"bacapp.invoke_id", "12"}, {"bacapp.reject_reason", "9"}}},
    {"abort", {{"bacapp.invoke_id", "13"}, {"bacapp.SRV", "1"}, {"bacapp.abort_reason", "4"}}},
};

// Walks the table and not the samples, so a row whose sample has been renamed or removed is
// reported by packet().
TEST_F(TsharkDissection, readsTheEncodedValues)
{
	for (const Dissected& dissected : EXPECTED)
	{
		SCOPED_TRACE(dissected.sample);
		// A missing sample does not end the loop: packet() records the failure and hands back an
		// empty packet, and the remaining rows are still checked.
		BACnetTshark::expectFields(packet(dissected.sample), dissected.expected);
	}
}

// The counterpart of the value test: a sample added without a row in EXPECTED would otherwise go
// unnoticed, because that test looks only at rows that exist.
TEST_F(TsharkDissection, coversEverySample)
{
	for (const ServiceSample& sample : serviceSamples())
	{
		// Starts anew for each sample, so a match for one cannot hide the absence of the next.
		bool found = false;
		for (const Dissected& dissected : EXPECTED)
			found = found || sample.name == dissected.sample;
		EXPECT_TRUE(found) << sample.name;
	}
}

} // namespace
