//
// ServiceDeviceManagementTest.cpp
//
// I-Am, Who-Is, time synchronisation and the APDU header helpers.
//

#include "OctetTestSupport.h"
#include "ServiceSamples.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/timesync.h>
#include <gtest/gtest.h>

using namespace BACnetStackTest;

namespace
{

// Runs the I-Am, Who-Is and time synchronisation codecs and the helpers for APDU size and
// supported services against fixed octets and boundary values. The decoders get only the
// parameters, so tests that start from a whole APDU first step over its two header octets. A
// negative return means refusal, and a positive one counts the octets written or consumed. The
// tests share no state, and this helper lets the I-Am tests leave out the results they do not
// need.
int decodeIAm(const Octets& octets, uint32_t* device = nullptr, unsigned* maxApdu = nullptr,
              BACNET_SEGMENTATION* segmentation = nullptr, uint16_t* vendor = nullptr)
{
	return iam_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), device, maxApdu,
	                                  segmentation, vendor);
}

TEST(IAm, decodesWhatItEncodes)
{
	const ServiceSample& sample = serviceSample("i-am");
	// An unconfirmed request starts with the PDU type and the service choice. The decoder expects
	// neither, so both octets are cut off here.
	const Octets parameters(sample.apdu.begin() + 2, sample.apdu.end());
	uint32_t device = 0;
	unsigned maxApdu = 0;
	// Starts at a value other than the expected SEGMENTATION_NONE, so a decoder that leaves the
	// output untouched fails the test.
	BACNET_SEGMENTATION segmentation = SEGMENTATION_BOTH;
	uint16_t vendor = 0;
	EXPECT_EQ(static_cast<int>(parameters.size()), decodeIAm(parameters, &device, &maxApdu, &segmentation, &vendor));
	EXPECT_EQ(Sample::DEVICE, device);
	EXPECT_EQ(static_cast<unsigned>(MAX_APDU), maxApdu);
	EXPECT_EQ(SEGMENTATION_NONE, segmentation);
	EXPECT_EQ(Sample::VENDOR, vendor);
}

TEST(IAm, refusesWhatIsNotAnIAm)
{
	// Each string departs from the valid sample in one element. C4 02 00 04 D2 is device 1234, for
	// instance, while C4 00 00 00 07 has object type 0 in its upper ten bits.
	const struct
	{
		const char* why;
		const char* octets;
	} cases[] = {
	    {"an analog input in place of the device", "C4 00 00 00 07 22 05 C4 91 03 22 10 92"},
	    {"segmentation 4 is not a BACnetSegmentation", "C4 02 00 04 D2 22 05 C4 91 04 22 10 92"},
	    {"vendor identifiers have 16 bits", "C4 02 00 04 D2 22 05 C4 91 03 23 01 00 00"},
	    {"no vendor identifier", "C4 02 00 04 D2 22 05 C4 91 03"},
	    {"the maximum APDU as a signed value", "C4 02 00 04 D2 32 05 C4 91 03 22 10 92"},
	};
	for (const auto& refused : cases)
		EXPECT_LT(decodeIAm(hex(refused.octets)), 0) << refused.why;
}

TEST(IAm, encodesOnlyWhatItCanSay)
{
	uint8_t apdu[MAX_APDU];
	EXPECT_GT(iam_encode_apdu(apdu, BACNET_MAX_INSTANCE, 50, SEGMENTATION_BOTH, 0), 0);
	// The instance number has 22 bits. One more than the maximum would spill into the object type,
	// so it must be refused instead of being masked.
	EXPECT_LT(iam_encode_apdu(apdu, BACNET_MAX_INSTANCE + 1, 50, SEGMENTATION_BOTH, 0), 0);
	EXPECT_LT(iam_encode_apdu(apdu, 1, 50, MAX_BACNET_SEGMENTATION, 0), 0);
}

TEST(WhoIs, limitsTravelOnlyAsAPairInRange)
{
	// The lengths follow from the encoding: two header octets, and for each limit a tag octet plus
	// the shortest unsigned number. 100..200 gives 2 + 2 + 2 = 6, and 0..4194303 gives 2 + 2 + 4 =
	// 8, because 3F FF FF needs three octets.
	const struct
	{
		int32_t low;
		int32_t high;
		int result;           // of the encoder
		int32_t decodedLow;   // after decoding the parameters
		int32_t decodedHigh;
	} cases[] = {
	    {-1, -1, 2, -1, -1},
	    {100, 200, 6, 100, 200},
	    {0, 0, 6, 0, 0},
	    {0, static_cast<int32_t>(BACNET_MAX_INSTANCE), 8, 0, static_cast<int32_t>(BACNET_MAX_INSTANCE)},
	    // One negative limit asks every device, as the client reads it.
	    {5, -1, 2, -1, -1},
	    {-1, 5, 2, -1, -1},
	    // Above the largest instance there is nothing to ask for.
	    {static_cast<int32_t>(BACNET_MAX_INSTANCE) + 1, 5, 0, 0, 0},
	    {5, static_cast<int32_t>(BACNET_MAX_INSTANCE) + 1, 0, 0, 0},
	};
	for (const auto& limits : cases)
	{
		SCOPED_TRACE(std::to_string(limits.low) + ".." + std::to_string(limits.high));
		uint8_t apdu[MAX_APDU];
		const int length = whois_encode_apdu(apdu, limits.low, limits.high);
		ASSERT_EQ(limits.result, length);
		// A result of 0 means that nothing was encoded, and length - 2 would then wrap around as
		// an unsigned length.
		if (length <= 0)
			continue;
		// 7 appears in none of the expected limits. The decoder therefore has to write both
		// outputs, even when the parameters are empty and the answer is -1 for each.
		int32_t low = 7;
		int32_t high = 7;
		EXPECT_EQ(length - 2, whois_decode_service_request(apdu + 2, static_cast<uint32_t>(length - 2), &low, &high));
		EXPECT_EQ(limits.decodedLow, low);
		EXPECT_EQ(limits.decodedHigh, high);
	}
}

TEST(WhoIs, refusesHalfARangeOrOneOutOfRange)
{
	// In order: a low limit alone, a high limit alone, both in the wrong order, then a low and a
	// high limit of 40 00 00, which is 4194304 and so one above the largest instance.
	const char* refused[] = {"09 64", "19 C8", "19 C8 09 64", "0B 40 00 00 19 05", "09 05 1B 40 00 00"};
	for (const char* octets : refused)
	{
		const Octets parameters = hex(octets);
		EXPECT_LT(whois_decode_service_request(parameters.data(), static_cast<uint32_t>(parameters.size()), nullptr, nullptr),
		          0)
		    << octets;
	}
}

TEST(TimeSync, carriesWildcardsAndServiceChoice)
{
	BACnet_DateTime any{};
	datetime_wildcard_set(&any);
	uint8_t apdu[MAX_APDU];
	const int length = timesync_utc_encode_apdu(apdu, &any.date, &any.time);
	// Two header octets, then a date and a time of one tag octet and four content octets each: 2 +
	// 5 + 5 = 12.
	ASSERT_EQ(12, length);
	EXPECT_EQ(SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, apdu[1]);
	BACnet_DateTime decoded{};
	EXPECT_EQ(10, timesync_decode_service_request(apdu + 2, 10, &decoded.date, &decoded.time));
	EXPECT_EQ(0, datetime_compare(&any, &decoded));
	EXPECT_EQ(BACNET_WILDCARD, decoded.date.weekday);
	EXPECT_EQ(BACNET_WILDCARD, decoded.time.hundredths);

	EXPECT_LT(timesync_encode_apdu(apdu, nullptr, &any.time), 0);
	// Both elements are well formed, but the time (B4) precedes the date (A4). The order is part
	// of the service, so the decoder must not sort them out itself.
	const Octets timeFirst = hex("B4 0D 2D 1E 19 A4 7C 02 1D 04");
	EXPECT_LT(timesync_decode_service_request(timeFirst.data(), 10, nullptr, nullptr), 0);
}

TEST(ApduHeader, maxSegmentsAndApduOctet)
{
	// The upper half of the octet codes the segments and the lower half the APDU size. Values
	// between two codes round down: 3 segments and 1023 octets become 0x13, read back as 2 and
	// 480. Sizes below 50 still give code 0, and more than 64 segments give code 7, read back as
	// 65.
	const struct
	{
		unsigned segments;
		unsigned apdu;
		uint8_t octet;
		unsigned decodedSegments;
		unsigned decodedApdu;
	} cases[] = {
	    {0, 1476, 0x05, 0, 1476}, {0, 50, 0x00, 0, 50},    {0, 49, 0x00, 0, 50},      {2, 128, 0x11, 2, 128},
	    {3, 1023, 0x13, 2, 480},  {64, 1476, 0x65, 64, 1476}, {65, 206, 0x72, 65, 206}, {1000, 9000, 0x75, 65, 1476},
	};
	for (const auto& header : cases)
	{
		EXPECT_EQ(header.octet, encode_max_segs_max_apdu(header.segments, header.apdu)) << header.segments << "/" << header.apdu;
		EXPECT_EQ(header.decodedSegments, decode_max_segs(header.octet));
		EXPECT_EQ(header.decodedApdu, decode_max_apdu(header.octet));
	}
	// Reserved APDU codes read as the smallest APDU.
	EXPECT_EQ(50u, decode_max_apdu(0x0F));
}

TEST(ApduHeader, servicesSupportedAreThoseTheServerExecutes)
{
	const BACNET_SERVICES_SUPPORTED executed[] = {
	    SERVICE_SUPPORTED_SUBSCRIBE_COV,         SERVICE_SUPPORTED_READ_PROPERTY,
	    SERVICE_SUPPORTED_READ_PROP_MULTIPLE,    SERVICE_SUPPORTED_WRITE_PROPERTY,
	    SERVICE_SUPPORTED_DEVICE_COMMUNICATION_CONTROL, SERVICE_SUPPORTED_REINITIALIZE_DEVICE,
	    SERVICE_SUPPORTED_I_AM,                  SERVICE_SUPPORTED_UNCONFIRMED_PRIVATE_TRANSFER,
	    SERVICE_SUPPORTED_TIME_SYNCHRONIZATION,  SERVICE_SUPPORTED_WHO_HAS,
	    SERVICE_SUPPORTED_WHO_IS,                SERVICE_SUPPORTED_READ_RANGE,
	    SERVICE_SUPPORTED_UTC_TIME_SYNCHRONIZATION,
	};
	// Walks the whole range of bits instead of the list above, so a service that is reported
	// without being listed fails just like a listed one that is missing.
	for (uint32_t bit = 0; bit < MAX_BACNET_SERVICES_SUPPORTED; ++bit)
	{
		bool expected = false;
		for (BACNET_SERVICES_SUPPORTED service : executed)
			expected = expected || service == bit;
		EXPECT_EQ(expected, apdu_service_supported(static_cast<BACNET_SERVICES_SUPPORTED>(bit))) << "bit " << bit;
	}
}

} // namespace
