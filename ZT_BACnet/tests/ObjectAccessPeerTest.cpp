// The other direction: ReadPropertyMultiple and ReadRange acknowledgements that the npm package
// @bacnet-js/client (pinned in tests/peers) sends to a UDP socket of this test on loopback are read by the
// object-access records, the values typed by the property catalogue of a real database. The script is
// tests/peers/bacnet-js-object-access-acks.js; the order and values of its frames are mirrored below.

#include "ComplexValueCheck.h"
#include "NodePeer.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/Error.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::BACnetPropertyValue;
using ZT::BACnet::DataType::Error;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::ReadAccessResult;
using ZT::BACnet::Service::ObjectAccess::ReadPropertyAck;
using ZT::BACnet::Service::ObjectAccess::ReadPropertyMultipleAck;
using ZT::BACnet::Service::ObjectAccess::ReadRangeAck;

namespace {

// The tests below read frames 0 to 5 by position, so this count and the indices must change
// together with the script.
constexpr size_t FRAMES = 6;

using Octets = std::vector<unsigned char>;

// A datagram of just the six header octets also gives an empty result, so a caller cannot tell it
// from a refused one.
Octets apduOf(const unsigned char* datagram, size_t length)
	/// The APDU behind the BVLC and an NPDU without network addresses (what the package sends to a local
	/// peer); nothing for anything else.
{
	// A BVLC header has 4 octets, so the NPDU's version is at offset 4 and its control octet at
	// offset 5. The mask 0xA8 covers the bits for a network-layer message (0x80), a destination
	// (0x20) and a source (0x08). With none of them set the NPDU ends after two octets and the
	// APDU starts at offset 6. The length is tested first because the other conditions read up to
	// offset 5.
	const size_t npdu = 4;
	if (length < npdu + 2 || datagram[0] != 0x81 || datagram[npdu] != 0x01 || (datagram[npdu + 1] & 0xA8) != 0)
		return Octets();
	return Octets(datagram + npdu + 2, datagram + length);
}

class BacnetJsAcks: public testing::Test
	/// Installs the pinned package, lets the script send its frames to a loopback socket, keeps the APDUs.
{
protected:
	// Runs once for the whole suite, so the script is started a single time and the tests share
	// its frames. If the install fails, _apdus stays empty and each test reports that through
	// apdu(), with the log.
	static void SetUpTestSuite()
	{
		if (!BACnetStackNetTest::NodePeer::install(_log))
			return;
		// A datagram that apduOf() refuses is still stored, as an empty entry. Dropping it would
		// shift the later frames to wrong indices.
		for (const auto& datagram :
			BACnetStackNetTest::NodePeer::receiveDatagrams("bacnet-js-object-access-acks.js", FRAMES, _log))
			_apdus.push_back(apduOf(datagram.data(), datagram.size()));
	}

	// Gives the frame by its position in the script. The failure is recorded with ADD_FAILURE
	// because a fatal assertion cannot be used in a function that returns a value; the test
	// therefore goes on with the empty vector.
	static const Octets& apdu(size_t index)
	{
		// Static, so that the reference returned for a missing frame stays valid after the call.
		static const Octets none;
		if (index >= _apdus.size() || _apdus[index].empty())
		{
			ADD_FAILURE() << "frame " << index << " did not arrive\n" << _log;
			return none;
		}
		return _apdus[index];
	}

	// The records read the values as UTC local time, as the package wrote them.
	const ZT::Test::ScopedTimeZone zone{"UTC0"};
	// Declared after the time zone: members are built in this order and destroyed in reverse, so
	// UTC is in force for the database's whole life.
	ZT::Test::TestDatabase db;

	// Static because SetUpTestSuite() fills them before any fixture object exists.
	static std::vector<Octets> _apdus;
	static std::string _log;
};

std::vector<Octets> BacnetJsAcks::_apdus;
std::string BacnetJsAcks::_log;

TEST_F(BacnetJsAcks, ReadPropertyMultipleAck)
{
	const Octets& octets = apdu(0);
	ReadPropertyMultipleAck ack;
	unsigned char invokeId = 0;
	ASSERT_GT(ack.decode(octets.data(), static_cast<unsigned int>(octets.size()), &invokeId, nullptr), 0) << _log;
	EXPECT_EQ(30, invokeId);
	ASSERT_EQ(3u, ack.sizeRAR());

	const ReadAccessResult& input = *ack.beginRAR();
	// The type sits above the 22 bits of the instance number. Analog-input is type 0, so the
	// packed identifier of analog-input 7 is simply 7.
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 7),
		static_cast<uint32_t>(input.getObjectIdentifier()));
	const std::vector<BACnetPropertyValue>& values = input.getResults();
	ASSERT_EQ(3u, values.size());
	EXPECT_EQ(PROP_PRESENT_VALUE, values[0].getPropertyIdentifier());
	EXPECT_EQ(BACNET_DT_REAL, values[0].getValue().getType());
	// 21.5 has an exact binary form, so comparing floats for equality is sound here.
	EXPECT_EQ(21.5f, values[0].getValue().getReal(false));
	std::string name;
	EXPECT_EQ("Room", values[1].getValue().getCharString(name));
	std::string text;
	EXPECT_EQ("false,true,false,false", values[2].getValue().getText(text)) << "fault set";

	const ReadAccessResult& device = *(ack.beginRAR() + 1);
	ASSERT_EQ(2u, device.getResults().size());
	const ValueContainer& objects = device.getResults()[0].getValue();
	EXPECT_EQ(BACNET_APPLICATION_TAG_OBJECT_ID, objects.getTag());
	// Structure 1 marks a value of several elements, 0 a single one. The text joins the elements
	// with a bar, each as type and instance: device 1234, analog-input 7, trend log 1.
	EXPECT_EQ(1, objects.getStructure());
	EXPECT_EQ("8,1234|0,7|20,1", objects.getText(text));
	const ValueContainer& refused = device.getResults()[1].getValue();
	EXPECT_EQ(9999u, static_cast<unsigned int>(device.getResults()[1].getPropertyIdentifier()));
	// A property the peer refused does not fail the whole acknowledgement: its error takes the
	// place of the value, beside the good results.
	ASSERT_EQ(BACNET_DT_ERROR, refused.getType());
	Error error;
	refused.getValue(error);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, error.getError().errorClass);
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, error.getError().errorCode);

	const ReadAccessResult& log = *(ack.beginRAR() + 2);
	ASSERT_EQ(1u, log.getResults().size());
	const ValueContainer& started = log.getResults()[0].getValue();
	ASSERT_EQ(BACNET_DT_DATE_TIME, started.getType());
	BACnetDateTime start;
	started.getValue(start);
	// The date and time on the wire name no zone. They match this UTC instant because the fixture
	// sets the local zone to UTC.
	EXPECT_EQ(Poco::DateTime(2024, 6, 1, 12, 0, 0).timestamp(), start.getTimestamp());
}

TEST_F(BacnetJsAcks, ReadRangeAckOfLogRecords)
{
	const Octets& octets = apdu(1);
	ReadRangeAck ack;
	unsigned char invokeId = 0;
	DataError error;
	ASSERT_GT(ack.decode(octets.data(), static_cast<unsigned int>(octets.size()), &invokeId, &error), 0) << _log;
	EXPECT_EQ(31, invokeId);
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(OBJECT_TRENDLOG, 1),
		static_cast<uint32_t>(ack.getPropertyReference().getObjectIdentifier()));
	EXPECT_EQ(PROP_LOG_BUFFER, ack.getPropertyReference().getPropertyIdentifier());
	EXPECT_EQ(0x03, ack.getResult().getFlags()) << "first and last item";
	EXPECT_EQ(2u, ack.getResult().getItemCount());
	EXPECT_EQ(1000, ack.getResult().getFirstSequence());
	// The acknowledgement has no field for the kind of request. The record derives it from the
	// first sequence number, which is present in this frame.
	EXPECT_EQ(RR_BY_SEQUENCE, ack.getResult().getRequestKind());

	const ValueContainer& items = ack.getResult().getItems();
	ASSERT_EQ(BACNET_DT_LOG_RECORD, items.getType());
	std::vector<BACnetLogRecord> records;
	ASSERT_EQ(2u, items.getValues(records).size());
	EXPECT_EQ(Poco::DateTime(2024, 6, 1, 12, 0, 0).timestamp(), records[0].getTimestamp());
	// The newest record is the second one, 15 minutes after the first.
	EXPECT_EQ(Poco::DateTime(2024, 6, 1, 12, 15, 0).timestamp(), items.getLastTimeStamp());
	std::string text;
	items.getString(text, ";", false);
	EXPECT_NE(std::string::npos, text.find("21.5")) << text;
	EXPECT_NE(std::string::npos, text.find("22.25")) << text;
}

TEST_F(BacnetJsAcks, ReadRangeAckWhoseCountDeniesItsItemsIsRefused)
{
	const Octets& octets = apdu(2);
	ReadRangeAck ack;
	DataError error;
	// The frame is refused as a whole: the result keeps a count of 0 and a Null value, so a caller
	// cannot pick up items from a failed decode.
	EXPECT_EQ(-1, ack.decode(octets.data(), static_cast<unsigned int>(octets.size()), nullptr, &error)) << _log;
	EXPECT_EQ(ERROR_CLASS_SERVICES, error.errorClass);
	EXPECT_EQ(ERROR_CODE_INCONSISTENT_PARAMETERS, error.errorCode);
	EXPECT_EQ(0u, ack.getResult().getItemCount());
	EXPECT_EQ(BACNET_DT_NULL, ack.getResult().getItems().getType()) << "no items are taken from it";
}

TEST_F(BacnetJsAcks, ReadPropertyAcksOfTypesKeptAsTheirEncoding)
{
	const struct
	{
		const char* what;
		std::size_t frame;
		// The type that the catalogue must give for the property, as these values do not name it
		// themselves.
		BACnetDataType type;
		std::size_t elements;
		std::vector<std::string> shown;  // in the value's XML markup
	} cases[] = {
		{"event-time-stamps", 3, BACNET_DT_TIME_STAMP, 3,
			{"<Date name=\"date\" value=\"2024-06-01\"/><Time name=\"time\" value=\"12:00:00.00\"/>",
				"<Unsigned name=\"sequence-number\" value=\"7\"/>", "<Time name=\"time\" value=\"08:30:00.00\"/>"}},
		{"active-cov-subscriptions", 4, BACNET_DT_COV_SUBSCRIPTION, 1,
			{"<Unsigned name=\"process-identifier\" value=\"9\"/>", "<OctetString name=\"mac-address\" "
				"value=\"C0A8010ABAC0\"/>", "<Boolean name=\"issue-confirmed-notifications\" value=\"1\"/>",
				"<Unsigned name=\"time-remaining\" value=\"300\"/>", "<Real name=\"cov-increment\" value=\"0.5\"/>"}},
		{"a schedule's present-value", 5, BACNET_DT_ANY, 1, {"<Real name=\"value\" value=\"21.5\"/>"}},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		const Octets& octets = apdu(c.frame);
		ReadPropertyAck ack;
		unsigned char invokeId = 0;
		DataError error;
		// A fatal failure here leaves the test, so the remaining cases are not run.
		ASSERT_GT(ack.decode(octets.data(), static_cast<unsigned int>(octets.size()), &invokeId, &error), 0) << _log;
		const ValueContainer& value = ack.getValue();
		EXPECT_EQ(c.type, value.getType());
		EXPECT_EQ(c.elements > 1 ? 1 : 0, value.getStructure());

		// Written again as the peer wrote it.
		ZT::Utility::OctetBuffer again;
		// The received invoke ID is used again because it is part of the APDU header; with another
		// one the octets compared below would differ.
		ASSERT_GT(ack.encode(invokeId, again, 0), 0);
		EXPECT_EQ(octets, Octets(again.begin(), again.end()));

		const std::string xml = ZT::Test::markupDocument(ZT::Test::MarkupFormat::XML,
			[&](ZT::BACnet::WS::MarkupFactory& factory) { value.markup(factory, "value", false, c.type); });
		// Fragments are searched instead of comparing the document, so the markup around them may
		// change without breaking the test.
		for (const std::string& shown: c.shown)
			EXPECT_NE(std::string::npos, xml.find(shown)) << shown << "\n" << xml;
	}
}

} // namespace
