//
// ServiceEncodingTest.cpp
//
// Every service APDU the layer builds, octet by octet against encodings worked out by hand from clause 20,
// and every decoder given every truncation of its parameters.
//

#include "OctetTestSupport.h"
#include "ServiceSamples.h"

#include <gtest/gtest.h>

using namespace BACnetStackTest;

namespace
{

// Checks the sample APDUs in both directions: a parameterised test compares each encoded sample
// with the octets in a table, and further tests feed the parameters of the samples to their
// decoders. The samples come from serviceSamples(), and each carries its name, its APDU, its
// header length and the decoder that reads it. The name ties a table entry to its sample, so a new
// sample needs an entry here and, if a shortened form of it is valid, a place in the list of the
// truncation test. The decoders see each sample whole, cut short and one octet too long.
struct Golden
{
	const char* sample;
	const char* octets;
};

// Object identifiers: AI 7 = 00000007, AV 3 = 00800003, BI 9 = 00C00009, TL 1 = 05000001, Device 1234 = 020004D2.
const Golden GOLDEN[] = {
    {"i-am", "10 00 C4 02 00 04 D2 22 05 C4 91 03 22 10 92"},
    {"who-is", "10 08"},
    {"who-is-range", "10 08 09 64 19 C8"},
    // 2024-02-29 is a Thursday (4); 13:45:30.25.
    {"time-sync", "10 06 A4 7C 02 1D 04 B4 0D 2D 1E 19"},
    // 2023-12-31 is a Sunday (7); 23:59:59.99.
    {"utc-time-sync", "10 09 A4 7B 0C 1F 07 B4 17 3B 3B 63"},
    {"read-property", "00 05 01 0C 0C 00 00 00 07 19 55"},
    {"read-property-index", "00 05 02 0C 0C 00 80 00 03 19 57 29 08"},
    {"read-property-ack", "30 01 0C 0C 00 00 00 07 19 55 3E 44 41 AC 00 00 3F"},
    {"read-property-multiple",
     "00 05 03 0E 0C 00 00 00 07 1E 09 55 09 6F 1F 0C 02 00 04 D2 1E 09 4D 09 4C 19 00 1F"},
    {"read-property-multiple-ack",
     "30 03 0E 0C 00 00 00 07 1E 29 55 4E 44 41 AC 00 00 4F 29 6F 4E 82 04 40 4F 1F"
     " 0C 02 00 04 D2 1E 29 4D 4E 75 06 00 54 6F 76 61 6B 4F 2A 27 0F 5E 91 02 91 20 5F 1F"},
    {"read-range-position", "00 05 04 1A 0C 05 00 00 01 19 83 3E 21 01 31 0A 3F"},
    {"read-range-sequence", "00 05 05 1A 0C 05 00 00 01 19 83 6E 22 03 E8 31 E7 6F"},
    // 2024-06-01 is a Saturday (6).
    {"read-range-time", "00 05 06 1A 0C 05 00 00 01 19 83 7E A4 7C 06 01 06 B4 0C 00 00 00 31 03 7F"},
    {"read-range-ack",
     "30 05 1A 0C 05 00 00 01 19 83 3A 05 C0 49 02 5E"
     " 0E A4 7C 06 01 06 B4 0C 00 00 00 0F 1E 2C 41 AC 00 00 1F"
     " 0E A4 7C 06 01 06 B4 0C 01 00 00 0F 1E 2C 41 B4 00 00 1F"
     " 5F 6A 03 E8"},
    {"write-property", "00 05 07 0F 0C 00 80 00 03 19 55 3E 44 41 AC 00 00 3F 49 08"},
    {"subscribe-cov", "00 05 08 05 09 2A 1C 00 00 00 07 29 01 3A 01 2C"},
    {"subscribe-cov-cancel", "00 05 09 05 09 2A 1C 00 00 00 07"},
    {"cov-notification",
     "10 02 09 2A 1C 02 00 04 D2 2C 00 00 00 07 39 78 4E 09 55 2E 44 41 AC 00 00 2F 09 6F 2E 82 04 40 2F 4F"},
    // Last_Restart_Reason warm start, then Time_Of_Device_Restart as the date-time choice of a time stamp.
    {"device-restart-notification",
     "10 02 09 00 1C 02 00 04 D2 2C 02 00 04 D2 39 00 4E 09 C4 2E 91 02 2F"
     " 09 CB 2E 2E A4 7C 06 01 06 B4 0C 00 00 00 2F 2F 4F"},
    {"confirmed-cov-notification",
     "00 05 0A 01 09 2B 1C 02 00 04 D2 2C 00 C0 00 09 39 3C 4E 09 55 2E 91 01 2F 4F"},
    {"simple-ack", "20 07 0F"},
    {"error", "50 0B 0C 91 02 91 20"},
    {"reject", "60 0C 09"},
    {"abort", "71 0D 04"},
};

// Holds no state of its own. TEST_P needs a fixture class that names the parameter type, here one
// table entry per test.
class ServiceEncodingTest : public testing::TestWithParam<Golden>
{
};

TEST_P(ServiceEncodingTest, encodesAsTheStandardSays)
{
	const Golden& golden = GetParam();
	// The expected text goes through hex and back, so spacing in the table does not matter and a
	// mismatch prints as readable octets.
	EXPECT_EQ(toHex(hex(golden.octets)), toHex(serviceSample(golden.sample).apdu));
}

// Without a name generator the tests would only be numbered. With it, a failure names the service
// it belongs to.
INSTANTIATE_TEST_SUITE_P(EveryService, ServiceEncodingTest, testing::ValuesIn(GOLDEN),
                         [](const testing::TestParamInfo<Golden>& info) {
	                         std::string name = info.param.sample;
	                         // GoogleTest accepts only letters, digits and underscores in these
	                         // names, so read-property-ack becomes read_property_ack. Two samples
	                         // must not differ only in '-' against '_', since their test names
	                         // would collide.
	                         for (char& c : name)
		                         if (c == '-')
			                         c = '_';
	                         return name;
                         });

TEST(ServiceSamples, everySampleHasAGoldenEncoding)
{
	// The parameterised test starts from the table and would not notice a sample that has no
	// entry. This loop goes the other way and reports such a sample by name.
	for (const ServiceSample& sample : serviceSamples())
	{
		bool found = false;
		for (const Golden& golden : GOLDEN)
			found = found || sample.name == golden.sample;
		EXPECT_TRUE(found) << sample.name;
	}
}

// Drops the header by the length stored in the sample, because confirmed requests, unconfirmed
// requests and acknowledgements have headers of different sizes. The result is empty for an APDU
// that is all header.
Octets parameters(const ServiceSample& sample)
{
	return Octets(sample.apdu.begin() + static_cast<std::ptrdiff_t>(sample.header), sample.apdu.end());
}

TEST(ServiceDecoders, readEverySampleWhole)
{
	for (const ServiceSample& sample : serviceSamples())
	{
		const Octets octets = parameters(sample);
		// The return value must equal the full length. A decoder that stops early without an error
		// would otherwise pass unnoticed.
		EXPECT_EQ(static_cast<int>(octets.size()), decodeWith(sample.decoder, octets.data(), static_cast<uint32_t>(octets.size())))
		    << sample.name;
	}
}

TEST(ServiceDecoders, neverReadPastATruncation)
{
	// Parameters that end in an optional part or between elements of a list decode shorter; all others
	// must refuse every truncation.
	const std::vector<std::string> shorterIsValid = {"read-property-index", "read-property-multiple",
	                                                 "read-property-multiple-ack", "read-range-position",
	                                                 "read-range-sequence", "read-range-time", "read-range-ack",
	                                                 "write-property", "who-is-range", "subscribe-cov"};
	for (const ServiceSample& sample : serviceSamples())
	{
		SCOPED_TRACE(sample.name);
		// Turns false as soon as the sample's name is in the list. Without its last two octets, 49
		// 08, write-property is still a valid request with no priority, so refusal cannot be
		// demanded there.
		bool mustReject = true;
		for (const std::string& name : shorterIsValid)
			mustReject = mustReject && name != sample.name;
		// The samples in the list get the same prefixes. For them only the demand for an error is
		// dropped.
		expectPrefixesSafe(
		    parameters(sample), [&](const uint8_t* octets, uint32_t length) { return decodeWith(sample.decoder, octets, length); },
		    mustReject);
	}
}

TEST(ServiceDecoders, refuseTrailingOctets)
{
	for (const ServiceSample& sample : serviceSamples())
	{
		Octets octets = parameters(sample);
		// 00 is a complete application-tagged Null, so the added octet is well formed in itself.
		// It has to be refused because it follows the end of the parameters.
		octets.push_back(0x00);
		EXPECT_LT(decodeWith(sample.decoder, octets.data(), static_cast<uint32_t>(octets.size())), 0) << sample.name;
	}
}

} // namespace
