// The other direction: ReadPropertyMultiple and ReadRange acknowledgements that the npm package
// @bacnet-js/client (pinned in tests/peers) sends to a UDP socket of this test on loopback are read by the
// object-access records, the values typed by the property catalogue of a real database. The script is
// tests/peers/bacnet-js-object-access-acks.js; the order and values of its frames are mirrored below.

#include "NodePeer.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/Error.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
using ZT::BACnet::Service::ObjectAccess::ReadPropertyMultipleAck;
using ZT::BACnet::Service::ObjectAccess::ReadRangeAck;

namespace {

constexpr size_t FRAMES = 2;

using Octets = std::vector<unsigned char>;

Octets apduOf(const unsigned char* datagram, size_t length)
	/// The APDU behind the BVLC and an NPDU without network addresses (what the package sends to a local
	/// peer); nothing for anything else.
{
	const size_t npdu = 4;
	if (length < npdu + 2 || datagram[0] != 0x81 || datagram[npdu] != 0x01 || (datagram[npdu + 1] & 0xA8) != 0)
		return Octets();
	return Octets(datagram + npdu + 2, datagram + length);
}

class BacnetJsAcks: public testing::Test
	/// Installs the pinned package, lets the script send its frames to a loopback socket, keeps the APDUs.
{
protected:
	static void SetUpTestSuite()
	{
		if (!BACnetStackNetTest::NodePeer::install(_log))
			return;

		const int sock = socket(AF_INET, SOCK_DGRAM, 0);
		ASSERT_GE(sock, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
		socklen_t length = sizeof(address);
		ASSERT_EQ(0, getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length));

		BACnetStackNetTest::NodePeer peer("bacnet-js-object-access-acks.js",
			{std::to_string(ntohs(address.sin_port))});
		ASSERT_TRUE(peer.running());
		while (_apdus.size() < FRAMES)
		{
			pollfd ready{sock, POLLIN, 0};
			if (poll(&ready, 1, 10000) <= 0)
				break;
			unsigned char buffer[2048];
			const ssize_t received = recv(sock, buffer, sizeof(buffer), 0);
			if (received <= 0)
				break;
			_apdus.push_back(apduOf(buffer, static_cast<size_t>(received)));
		}
		std::string line;
		while (peer.readLine(line, 1000))
			_log += line + "\n";
		close(sock);
	}

	static const Octets& apdu(size_t index)
	{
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
	ZT::Test::TestDatabase db;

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
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 7),
		static_cast<uint32_t>(input.getObjectIdentifier()));
	const std::vector<BACnetPropertyValue>& values = input.getResults();
	ASSERT_EQ(3u, values.size());
	EXPECT_EQ(PROP_PRESENT_VALUE, values[0].getPropertyIdentifier());
	EXPECT_EQ(BACNET_DT_REAL, values[0].getValue().getType());
	EXPECT_EQ(21.5f, values[0].getValue().getReal(false));
	std::string name;
	EXPECT_EQ("Room", values[1].getValue().getCharString(name));
	std::string text;
	EXPECT_EQ("false,true,false,false", values[2].getValue().getText(text)) << "fault set";

	const ReadAccessResult& device = *(ack.beginRAR() + 1);
	ASSERT_EQ(2u, device.getResults().size());
	const ValueContainer& objects = device.getResults()[0].getValue();
	EXPECT_EQ(BACNET_APPLICATION_TAG_OBJECT_ID, objects.getTag());
	EXPECT_EQ(1, objects.getStructure());
	EXPECT_EQ("8,1234|0,7|20,1", objects.getText(text));
	const ValueContainer& refused = device.getResults()[1].getValue();
	EXPECT_EQ(9999u, static_cast<unsigned int>(device.getResults()[1].getPropertyIdentifier()));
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

	const ValueContainer& items = ack.getResult().getItems();
	ASSERT_EQ(BACNET_DT_LOG_RECORD, items.getType());
	std::vector<BACnetLogRecord> records;
	ASSERT_EQ(2u, items.getValues(records).size());
	EXPECT_EQ(Poco::DateTime(2024, 6, 1, 12, 0, 0).timestamp(), records[0].getTimestamp());
	EXPECT_EQ(Poco::DateTime(2024, 6, 1, 12, 15, 0).timestamp(), items.getLastTimeStamp());
	std::string text;
	items.getString(text, ";", false);
	EXPECT_NE(std::string::npos, text.find("21.5")) << text;
	EXPECT_NE(std::string::npos, text.find("22.25")) << text;
}

} // namespace
