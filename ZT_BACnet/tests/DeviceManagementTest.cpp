// The device-management service records against the stack layer's own codecs: what the records encode is
// octet for octet what the stack's encoders write, and what the stack encodes the records read back. Time
// synchronisation runs in a zone fourteen hours ahead of UTC, so local and UTC dates differ by a day.

#include "ScopedTimeZone.h"

#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/RemoteDM/IAm.h"
#include "ZT_BACnet/Service/RemoteDM/TimeSync.h"
#include "ZT_BACnet/Service/RemoteDM/WhoIs.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/bacnet.h>

#include <Poco/DateTime.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::RemoteDM::IAm;
using ZT::BACnet::Service::RemoteDM::TimeSync;
using ZT::BACnet::Service::RemoteDM::WhoIs;
using ZT::Utility::OctetBuffer;

namespace {

OctetBuffer encodedByStack(const std::function<int(uint8_t*)>& encoder)
	/// The APDU one of the stack's encoders writes.
{
	uint8_t apdu[MAX_APDU];
	const int length = encoder(apdu);
	EXPECT_GT(length, 0);
	return OctetBuffer(apdu, static_cast<unsigned int>(length > 0 ? length : 0));
}

std::string hexOf(const OctetBuffer& buffer)
{
	std::string hex;
	return buffer.getHexString(hex, true);
}

OctetBuffer parametersOf(const OctetBuffer& apdu)
	/// The service parameters of an unconfirmed request: everything after its two header octets.
{
	OctetBuffer parameters;
	apdu.getOctets(parameters, 2, -1);
	return parameters;
}

// --- Who-Is

TEST(WhoIsTest, EncodesWhatTheStackEncodesAndReadsItsParametersBack)
{
	struct Case
	{
		int low;
		int high;
	};
	const Case cases[] = {{-1, -1}, {100, 200}, {0, 0}, {0, BACNET_MAX_INSTANCE}, {-1, 200}, {100, -1}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
		const OctetBuffer expected = encodedByStack([&](uint8_t* apdu) { return whois_encode_apdu(apdu, c.low, c.high); });

		// Old contents longer than any APDU are discarded, not kept behind it.
		OctetBuffer buffer(2000, 0xAA);
		ASSERT_EQ(static_cast<int>(expected.size()), WhoIs(c.low, c.high).encode(buffer));
		EXPECT_EQ(hexOf(expected), hexOf(buffer));

		// A range goes out only when both limits are given; otherwise every device is asked.
		const bool ranged = c.low >= 0 && c.high >= 0;
		WhoIs read(7, 7);
		const OctetBuffer parameters = parametersOf(buffer);
		EXPECT_EQ(static_cast<int>(parameters.size()), read.decode(parameters));
		EXPECT_EQ(ranged ? c.low : -1, read.getLowLimit());
		EXPECT_EQ(ranged ? c.high : -1, read.getHighLimit());
	}
}

TEST(WhoIsTest, LimitBeyondTheLargestInstanceEncodesNothing)
{
	OctetBuffer buffer(4, 0);
	EXPECT_EQ(0, WhoIs(0, BACNET_MAX_INSTANCE + 1).encode(buffer));
	EXPECT_EQ(static_cast<std::size_t>(MAX_APDU), buffer.size());
}

TEST(WhoIsTest, DecodesServiceParametersOnly)
{
	struct Case
	{
		const char* hex;
		bool accepted;
	};
	const Case cases[] = {
		{"0964 1A00C8", true},   // 100 .. 200
		{"100809641A00C8", false}, // a whole APDU, header included
		{"0964", false},         // low limit without high limit
		{"1964 0964", false},    // limits in the wrong order
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.hex);
		std::string digits(c.hex);
		digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
		WhoIs read(-1, -1);
		const int result = read.decode(OctetBuffer(digits));
		if (c.accepted)
		{
			EXPECT_EQ(static_cast<int>(digits.size() / 2), result);
			EXPECT_EQ(100, read.getLowLimit());
			EXPECT_EQ(200, read.getHighLimit());
		}
		else
			EXPECT_LT(result, 0);
	}
}

// --- I-Am

struct IAmValues
{
	uint32_t instance;
	unsigned int maxApdu;
	BACNET_SEGMENTATION segmentation;
	uint16_t vendor;
	uint32_t packedDevice; ///< The Device object of that instance, packed.
};

const IAmValues I_AM_CASES[] = {
	{1234, MAX_APDU, SEGMENTATION_NONE, 4242, 33555666},
	{0, 50, SEGMENTATION_BOTH, 0, 33554432},
	{BACNET_MAX_INSTANCE, 480, SEGMENTATION_RECEIVE, 65535, 37748735},
};

TEST(IAmTest, ReadsTheStacksIAmAndEncodesItBackUnchanged)
{
	for (const IAmValues& values : I_AM_CASES)
	{
		SCOPED_TRACE(values.instance);
		const OctetBuffer apdu = encodedByStack([&](uint8_t* at) {
			return iam_encode_apdu(at, values.instance, values.maxApdu, values.segmentation, values.vendor);
		});

		IAm iam;
		ASSERT_EQ(static_cast<int>(apdu.size()), iam.decode(apdu));
		EXPECT_EQ(values.packedDevice, static_cast<uint32_t>(iam.getDeviceIdentifier()));
		EXPECT_EQ(values.maxApdu, iam.getMaxApduLengthAccepted());
		EXPECT_EQ(values.segmentation, iam.getSegmentationSupported());
		EXPECT_EQ(values.vendor, iam.getVendorIdentifier());

		OctetBuffer again(3, 0);
		EXPECT_EQ(static_cast<int>(apdu.size()), iam.encode(again));
		EXPECT_EQ(hexOf(apdu), hexOf(again));
	}
}

TEST(IAmTest, RefusesWhatIsNotAnIAm)
{
	const std::string valid = hexOf(encodedByStack([](uint8_t* at) {
		return iam_encode_apdu(at, 1234, MAX_APDU, SEGMENTATION_NONE, 4242);
	}));
	const std::string parameters = valid.substr(4);
	const std::string cases[] = {
		"",
		"10",
		"1000C4",                                   // three octets: a header and one octet
		"1001" + parameters,                        // I-Have
		"0000" + parameters,                        // not an unconfirmed request
		"1000" + parameters.substr(0, parameters.size() - 2), // parameters cut short
		"1000C400000007" + parameters.substr(10),   // an Analog Input in place of the device
	};
	for (const std::string& hex : cases)
	{
		SCOPED_TRACE(hex);
		IAm iam;
		EXPECT_LT(iam.decode(OctetBuffer(hex)), 0);
		EXPECT_EQ(0u, static_cast<uint32_t>(iam.getDeviceIdentifier()));
	}
}

TEST(IAmTest, EncoderFailureLeavesTheWholeBuffer)
{
	IAm iam;
	iam.setDeviceIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234));
	iam.setSegmentationSupported(MAX_BACNET_SEGMENTATION);
	OctetBuffer buffer(10, 0);
	EXPECT_LT(iam.encode(buffer), 0);
	EXPECT_EQ(static_cast<std::size_t>(MAX_APDU), buffer.size());
}

// --- Time synchronisation

class TimeSyncTest : public testing::Test
	/// Runs in a zone fourteen hours ahead of UTC without daylight-saving time.
{
protected:
	ZT::Test::ScopedTimeZone _zone{"<+14>-14"};

	static Poco::Timestamp utcMoment(int year, int month, int day, int hour, int minute, int second, int millisecond)
	{
		return Poco::DateTime(year, month, day, hour, minute, second, millisecond).timestamp();
	}

	static OctetBuffer stackTimeSync(bool utc, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
		uint8_t second, uint8_t hundredths)
	{
		BACnet_DateTime dateTime{};
		datetime_set_values(&dateTime, year, month, day, hour, minute, second, hundredths);
		return encodedByStack([&](uint8_t* apdu) {
			return utc ? timesync_utc_encode_apdu(apdu, &dateTime.date, &dateTime.time)
				: timesync_encode_apdu(apdu, &dateTime.date, &dateTime.time);
		});
	}
};

TEST_F(TimeSyncTest, CarriesUtcInTheUtcServiceAndLocalTimeInTheOther)
{
	struct Case
	{
		const char* name;
		bool utc;
		Poco::Timestamp moment;
		OctetBuffer expected;
		Poco::Timestamp readBack; ///< The moment truncated to whole hundredths.
	};
	const Case cases[] = {
		{"utc, new year's eve", true, utcMoment(2023, 12, 31, 23, 59, 59, 990),
			stackTimeSync(true, 2023, 12, 31, 23, 59, 59, 99), utcMoment(2023, 12, 31, 23, 59, 59, 990)},
		{"local, already new year", false, utcMoment(2023, 12, 31, 23, 59, 59, 990),
			stackTimeSync(false, 2024, 1, 1, 13, 59, 59, 99), utcMoment(2023, 12, 31, 23, 59, 59, 990)},
		{"utc, leap day, milliseconds dropped", true, utcMoment(2024, 2, 29, 13, 45, 30, 257),
			stackTimeSync(true, 2024, 2, 29, 13, 45, 30, 25), utcMoment(2024, 2, 29, 13, 45, 30, 250)},
		{"local, next day", false, utcMoment(2024, 2, 29, 13, 45, 30, 257),
			stackTimeSync(false, 2024, 3, 1, 3, 45, 30, 25), utcMoment(2024, 2, 29, 13, 45, 30, 250)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		OctetBuffer buffer(2000, 0x55);
		ASSERT_EQ(static_cast<int>(c.expected.size()), TimeSync(c.moment, c.utc).encode(buffer));
		EXPECT_EQ(hexOf(c.expected), hexOf(buffer));

		TimeSync read(Poco::Timestamp(0), !c.utc);
		ASSERT_EQ(static_cast<int>(c.expected.size()), read.decode(c.expected));
		EXPECT_EQ(c.utc, read.isUTC());
		EXPECT_EQ(c.readBack.epochMicroseconds(), read.getTime().epochMicroseconds());

		OctetBuffer again;
		EXPECT_EQ(static_cast<int>(c.expected.size()), read.encode(again));
		EXPECT_EQ(hexOf(c.expected), hexOf(again));
	}
}

TEST_F(TimeSyncTest, RefusesOtherHeadersAndBrokenParameters)
{
	const std::string parameters = hexOf(stackTimeSync(false, 2024, 3, 1, 3, 45, 30, 25)).substr(4);
	const std::string cases[] = {
		"",
		"10",
		"1006",                                     // a header without parameters
		"1009",
		"1008" + parameters,                        // Who-Is
		"0006" + parameters,                        // not an unconfirmed request
		"1006" + parameters.substr(0, 10),          // a date without a time
		"1009" + parameters + "00",                 // an octet too many
		// Dates and times as a peer may send them that name no moment: refused, never thrown.
		"1006A47CFF01FFB40C000000",                 // an unspecified month
		"1009A47C021EFFB40C000000",                 // 30 February
		"1006A47C0301FFB418000000",                // hour 24
		"1009A47C0301FFB40CFF0000",                 // an unspecified minute
		"1006A47C0301FFB40C000096",                 // 150 hundredths
	};
	for (const std::string& hex : cases)
	{
		SCOPED_TRACE(hex);
		TimeSync read(utcMoment(2000, 1, 1, 0, 0, 0, 0), true);
		EXPECT_EQ(-1, read.decode(OctetBuffer(hex)));
		EXPECT_TRUE(read.isUTC());
		EXPECT_EQ(utcMoment(2000, 1, 1, 0, 0, 0, 0), read.getTime());
	}
}

} // namespace
