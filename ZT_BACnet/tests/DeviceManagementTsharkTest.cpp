// The device-management APDUs that the service records build, wrapped in BVLC and an NPDU and dissected by
// tshark: each must dissect as the service it is, without a malformed packet or an expert warning, and tshark
// must read the values that were put in. The records are built in a zone fourteen hours ahead of UTC, so the
// UTC time synchronisation shows another day than the local one.

#include "DissectionCheck.h"
#include "ScopedTimeZone.h"

#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/RemoteDM/IAm.h"
#include "ZT_BACnet/Service/RemoteDM/TimeSync.h"
#include "ZT_BACnet/Service/RemoteDM/WhoIs.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/DateTime.h>

#include <gtest/gtest.h>

#include <vector>

using BACnetTshark::Packet;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::RemoteDM::IAm;
using ZT::BACnet::Service::RemoteDM::TimeSync;
using ZT::BACnet::Service::RemoteDM::WhoIs;
using ZT::Test::DissectionSample;
using ZT::Utility::OctetBuffer;

namespace {

// 2023-12-31 23:59:59.99 UTC, which is 2024-01-01 13:59:59.99 fourteen hours east.
const Poco::Timestamp NEW_YEARS_EVE = Poco::DateTime(2023, 12, 31, 23, 59, 59, 990).timestamp();

// Every sample is an unconfirmed request (bacapp.type 1).
const std::vector<DissectionSample>& samples()
{
	static const std::vector<DissectionSample> all = {
		{"i-am",
			[](OctetBuffer& apdu) {
				IAm iam;
				iam.setDeviceIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 4194302));
				iam.setMaxApduLengthAccepted(480);
				iam.setSegmentationSupported(SEGMENTATION_BOTH);
				iam.setVendorIdentifier(260);
				return iam.encode(apdu);
			},
			{{"bacapp.type", "1"},
				{"bacapp.unconfirmed_service", "0"},
				{"bacapp.objectType", "8"},
				{"bacapp.instance_number", "4194302"},
				{"", "Maximum ADPU Length Accepted: (Unsigned) 480"},
				{"", "Segmentation Supported:  segmented-both (0)"},
				{"bacapp.vendor_identifier", "260"}}},
		{"who-is", [](OctetBuffer& apdu) { return WhoIs(-1, -1).encode(apdu); },
			{{"bacapp.type", "1"},
				{"bacapp.unconfirmed_service", "8"},
				{"bacapp.who_is.low_limit", ""},
				{"bacapp.who_is.high_limit", ""}}},
		{"who-is-range", [](OctetBuffer& apdu) { return WhoIs(0, 4194303).encode(apdu); },
			{{"bacapp.type", "1"},
				{"bacapp.unconfirmed_service", "8"},
				{"bacapp.who_is.low_limit", "0"},
				{"bacapp.who_is.high_limit", "4194303"}}},
		{"time-sync", [](OctetBuffer& apdu) { return TimeSync(NEW_YEARS_EVE, false).encode(apdu); },
			{{"bacapp.type", "1"},
				{"bacapp.unconfirmed_service", "6"},
				{"", "Date: January 1, 2024, (Day of Week = Monday)"},
				{"", "Time: 1:59:59.99 P.M. = 13:59:59.99"}}},
		{"utc-time-sync", [](OctetBuffer& apdu) { return TimeSync(NEW_YEARS_EVE, true).encode(apdu); },
			{{"bacapp.type", "1"},
				{"bacapp.unconfirmed_service", "9"},
				{"", "Date: December 31, 2023, (Day of Week = Sunday)"},
				{"", "Time: 11:59:59.99 P.M. = 23:59:59.99"}}},
	};
	return all;
}

class DeviceManagementDissection : public testing::Test
	/// Encodes every sample and has them dissected once for the whole suite.
{
protected:
	static void SetUpTestSuite()
	{
		const ZT::Test::ScopedTimeZone zone("<+14>-14");
		_packets = ZT::Test::dissectSamples(samples(), true);
	}

	static std::vector<Packet> _packets;
};

std::vector<Packet> DeviceManagementDissection::_packets;

TEST_F(DeviceManagementDissection, ReadsTheEncodedValuesCleanly)
{
	ZT::Test::expectDissectedCleanly(samples(), _packets, "0x0b");
}

} // namespace
