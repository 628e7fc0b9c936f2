// The object-access APDUs that the service records build, wrapped in BVLC and an NPDU and dissected by tshark:
// each must dissect as the service it is, without a malformed packet or an expert warning, and tshark must read
// the values that were put in. The ReadRange by time is built in a zone fourteen hours ahead of UTC: the
// record carries local time as it is.

#include "DissectionCheck.h"
#include "ScopedTimeZone.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultiple.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/Service/ObjectAccess/WriteProperty.h"
#include "ZT_Utility/OctetBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using BACnetTshark::Packet;
using ZT::BACnet::DataWriteProperty;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::BACnetPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::ReadAccessSpecification;
using ZT::Utility::OctetBuffer;
using namespace ZT::BACnet::Service::ObjectAccess;

namespace {

using ZT::Test::DissectionSample;

// Packs type and instance into the one number that an ObjectIdentifier is built from: the type
// sits above a 22-bit instance, so device 1, of type 8, becomes 8 * 4194304 + 1.
ObjectIdentifier object(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

// Shared by the three ReadRange requests and the acknowledgement. BACNET_ARRAY_ALL stands for "no
// array index", so none is to appear in the packet.
const BACnetObjectPropertyReference LOG_BUFFER(object(OBJECT_TRENDLOG, 1), PROP_LOG_BUFFER, BACNET_ARRAY_ALL);

// The list is built once, on the first call, so the encoding step and the later check work from
// the same entries. The lambdas only run when a sample is encoded, which is why the time zone has
// to be set at that moment and not when the list is made.
const std::vector<DissectionSample>& samples()
{
	static const std::vector<DissectionSample> all = {
		{"read-property",
			[](OctetBuffer& apdu) {
				// Device 1 is part of the reference but not of a ReadProperty APDU, so the
				// expected instance numbers hold the 3 of the analog value alone.
				return ReadProperty(BACnetDeviceObjectPropertyReference(object(OBJECT_ANALOG_VALUE, 3),
					PROP_PRIORITY_ARRAY, 8, object(OBJECT_DEVICE, 1))).encode(11, apdu, 0);
			},
			{{"bacapp.confirmed_service", "12"},
				{"bacapp.invoke_id", "11"},
				{"bacapp.instance_number", "3"},
				{"bacapp.property_identifier", "87"},
				{"", "property Array Index (Unsigned) 8"}}},
		{"read-property-multiple",
			[](OctetBuffer& apdu) {
				// Two objects with two and one properties check the grouping: tshark has to list
				// the instances as 7,1234 and the properties as 85,111,76, in the order they were
				// added.
				ReadAccessSpecification input(object(OBJECT_ANALOG_INPUT, 7));
				input.addPropertyReference(BACnetPropertyReference(PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, 0));
				input.addPropertyReference(BACnetPropertyReference(PROP_STATUS_FLAGS, BACNET_ARRAY_ALL, 0));
				ReadAccessSpecification device(object(OBJECT_DEVICE, 1234));
				// Index 0 is a real index, by which BACnet asks for the number of elements. It
				// must be written out, unlike BACNET_ARRAY_ALL, which leaves the index away.
				device.addPropertyReference(BACnetPropertyReference(PROP_OBJECT_LIST, 0, 0));
				ReadPropertyMultiple request;
				request.addRAS(input);
				request.addRAS(device);
				return request.encode(13, apdu, 0);
			},
			{{"bacapp.confirmed_service", "14"},
				{"bacapp.invoke_id", "13"},
				{"bacapp.instance_number", "7,1234"},
				{"bacapp.property_identifier", "85,111,76"},
				{"", "property Array Index (Unsigned) 0"}}},
		{"read-range-by-position",
			[](OctetBuffer& apdu) {
				return ReadRange(LOG_BUFFER, ReadRange::Range(RR_BY_POSITION, 1, 10)).encode(14, apdu, 0);
			},
			{{"bacapp.confirmed_service", "26"},
				{"bacapp.property_identifier", "131"},
				{"", "range byPosition"},
				{"", "reference Index: (Unsigned) 1"},
				{"", "reference Count: (Signed) 10"}}},
		{"read-range-by-sequence",
			[](OctetBuffer& apdu) {
				// A negative count asks for the items up to the reference, here 25 of them ending
				// at number 1000. The count therefore has to be encoded as a signed integer, or
				// the sign would be lost.
				return ReadRange(LOG_BUFFER, ReadRange::Range(RR_BY_SEQUENCE, 1000, -25)).encode(15, apdu, 0);
			},
			{{"bacapp.confirmed_service", "26"},
				{"", "range bySequenceNumber"},
				{"", "reference Index: (Unsigned) 1000"},
				{"", "reference Count: (Signed) -25"}}},
		{"read-range-by-time",
			[](OctetBuffer& apdu) {
				BACnetDateTime since;
				// The moment is given in UTC. Fourteen hours later it is 12:00 on 1 June, a
				// Saturday, so the hour, the date and the day of the week would all differ if UTC
				// were encoded.
				since.setTimestamp(Poco::DateTime(2024, 5, 31, 22, 0, 0).timestamp());
				return ReadRange(LOG_BUFFER, ReadRange::Range(since, 3)).encode(16, apdu, 0);
			},
			{{"bacapp.confirmed_service", "26"},
				{"", "range byTime"},
				{"", "Date: June 1, 2024, (Day of Week = Saturday)"},
				{"", "Time: 12:00:00.0 P.M. = 12:00:00.0"},
				{"", "reference Count: (Signed) 3"}}},
		{"write-property",
			[](OctetBuffer& apdu) {
				// Static storage zeroes the record once and keeps it after the lambda returns, so
				// a further run would start from what the previous one left in it.
				static BACnet_Write_Property_Data record{};
				DataWriteProperty write(record, false);
				OctetBuffer value;
				// The value is passed already encoded: 44 is the application tag of a real with
				// four octets of content, and 41ac0000 is 21.5 as an IEEE single.
				value.setHexString("4441ac0000");
				write.set(BACnetDeviceObjectPropertyReference(object(OBJECT_ANALOG_VALUE, 3), PROP_PRESENT_VALUE,
					BACNET_ARRAY_ALL, object(OBJECT_DEVICE, 1)), value, 8);
				return WriteProperty().encode(write, 17, apdu, 0);
			},
			{{"bacapp.confirmed_service", "15"},
				{"bacapp.invoke_id", "17"},
				{"bacapp.property_identifier", "85"},
				{"bacapp.present_value.real", "21.5"},
				{"", "Priority: (Unsigned) 8"}}},
		{"read-property-ack",
			[](OctetBuffer& apdu) {
				// The same 21.5 as in the write sample, but set as a typed value, so here the
				// encoder has to produce the tag and the octets itself.
				ValueContainer value;
				value.setReal(21.5f);
				return ReadPropertyAck(BACnetObjectPropertyReference(object(OBJECT_ANALOG_INPUT, 7),
					PROP_PRESENT_VALUE, BACNET_ARRAY_ALL), value).encode(21, apdu, 0);
			},
			{{"bacapp.type", "3"},
				{"bacapp.confirmed_service", "12"},
				{"bacapp.invoke_id", "21"},
				{"bacapp.instance_number", "7"},
				{"bacapp.present_value.real", "21.5"}}},
		{"read-range-ack",
			[](OctetBuffer& apdu) {
				std::vector<BACnetLogRecord> records(2);
				records[0].setTimestamp(Poco::DateTime(2024, 5, 31, 22, 0, 0).timestamp());
				records[0].setReal(21.5f);
				records[1].setTimestamp(Poco::DateTime(2024, 5, 31, 22, 15, 0).timestamp());
				records[1].setReal(22.0f);
				// The item count is stated apart from the records, so the 2 has to agree with the
				// size of the vector above. The 1000 is the sequence number of the first record.
				ReadRangeAck::Result result(0x01, 2, 1000, RR_BY_SEQUENCE);
				result.getItems().setValue(records, nullptr);
				return ReadRangeAck(LOG_BUFFER, result).encode(23, apdu, 0);
			},
			{{"bacapp.type", "3"},
				{"bacapp.confirmed_service", "26"},
				{"bacapp.invoke_id", "23"},
				{"", "item Count: (Unsigned) 2"},
				{"", "first Sequence Number: (Unsigned) 1000"},
				{"", "real value: 21.500000 (Real)"},
				{"", "real value: 22.000000 (Real)"}}},
	};
	return all;
}

class ObjectAccessDissection: public testing::Test
	/// Encodes every sample and has them dissected once for the whole suite.
{
protected:
	static void SetUpTestSuite()
	{
		// POSIX zone strings give the offset to add to local time to reach UTC, hence -14 for a
		// zone ahead of it. The object needs its name: an unnamed temporary would be gone before
		// the samples are encoded on the next line.
		const ZT::Test::ScopedTimeZone zone("<+14>-14");
		_packets = ZT::Test::dissectSamples(samples(), false);
	}

	// Static because the suite's set-up runs without a fixture object. It is filled there and only
	// read by the test.
	static std::vector<Packet> _packets;
};

std::vector<Packet> ObjectAccessDissection::_packets;

TEST_F(ObjectAccessDissection, ReadsTheEncodedValuesCleanly)
{
	// Has to be given the list that the packets were encoded from. A new entry in samples() is
	// thereby both encoded and checked without another test.
	ZT::Test::expectDissectedCleanly(samples(), _packets, "0x0a");
}

} // namespace
