//
// fuzz_trend_log_read_range.cpp
//
// libFuzzer target for the daemon's answer to a peer's ReadRange of a trend log: the first input octet chooses
// one of three served logs (a wrapped Trend Log ring whose total count passed 4294967295, a Trend Log that is
// not yet full, a full Trend Log Multiple of three references) and the requester's max APDU; the rest is the
// ReadRange service request as a peer sends it, decoded with the stack's decoder and answered as the stack's
// handler asks the object (into the buffer, sized to the requester) and as the controller's own client asks it
// (into a vector). Promises: the answer fits the requester, holds ItemCount records that decode, and the
// acknowledgement around it encodes.
//

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/KemObjectTrendLog.h"
#include "Objects/KemObjectTrendLogMultiple.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemLogger.h"

#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"

#include "TestSupport.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/readrange.h>

#include <Poco/AutoPtr.h>
#include <Poco/DateTime.h>
#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/NotificationQueue.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ZT::BACnet::Server;
using ZT::BACnet::DataType::BACnetLogMultipleRecord;
using ZT::BACnet::DataType::BACnetLogRecord;

namespace
{

const unsigned int DEVICE_INSTANCE = 4242;

struct Served
{
	std::unique_ptr<ZT::Test::TestDatabase> db;
	Poco::NotificationQueue queue;
	Poco::AutoPtr<KemObjectDevice> device;
	std::vector<Poco::AutoPtr<KemObjectTrendLogBase>> logs;
};

Served* served = nullptr;

void require(bool condition, const char* what)
{
	if (condition)
		return;
	std::fprintf(stderr, "broken promise: %s\n", what);
	std::abort();
}

void addRows(int row, int type, unsigned int instance, const std::vector<std::pair<int, std::string>>& properties)
{
	served->db->exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) "
		"VALUES (" + std::to_string(row) + ", 1, " + std::to_string(type) + ", " + std::to_string(instance) + ")");
	for (const auto& property: properties)
	{
		const std::string value = property.second.empty() ? std::string("NULL") : "'" + property.second + "'";
		served->db->exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, "
			"id_dv_port, value) SELECT " + std::to_string(row) + ", id_bn_properties_in_object, -1, " + value
			+ " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type)
			+ " AND id_bn_property_type=" + std::to_string(property.first));
	}
}

/// A disabled log of the rows whose file holds count slots of the entries, the oldest at oldestSlot, one
/// minute apart.
template <class T>
void serve(int row, unsigned int instance, std::uint32_t bufferSize, std::uint32_t count, std::uint32_t total,
	std::uint32_t oldestSlot, unsigned int entries)
{
	const int type = Poco::AutoPtr<T>(new T(0, 0))->getObjectType();
	addRows(row, type, instance, {{77, "Log"}, {111, ""}, {36, "0"}, {133, "0"},
		{126, std::to_string(bufferSize)}, {131, ""}, {141, std::to_string(count)}, {145, std::to_string(total)},
		{197, "0"}, {144, "0"}, {134, "6000"}, {205, ""}, {132, ""}, {140, "0"}});
	Poco::AutoPtr<T> log(new T(row, static_cast<int>(instance)));
	log->setParentDeviceObject(served->device.get());
	log->afterConstructMustCall();
	const Poco::Timestamp base = Poco::DateTime(2025, 3, 4, 5, 6, 0).timestamp();
	for (std::uint32_t position = 1; position <= count; ++position)
	{
		std::vector<BACnetLogRecord> slot(entries);
		for (unsigned int i = 0; i < entries; ++i)
		{
			slot[i].setTimestamp(base + static_cast<Poco::Timestamp::TimeDiff>(position) * 60000000);
			if (i == 1)
			{
				slot[i].setKind(BACnetLogRecord::KIND_FAILURE);
				slot[i].getDatum().setError(65535, 65535);
			}
			else
				slot[i].setReal(static_cast<float>(position));
		}
		if (position % 5 == 0)
		{
			slot.resize(1);
			slot[0].setKind(BACnetLogRecord::KIND_LOG_STATUS);
			slot[0].getDatum().setOctet(0, 0x04);
		}
		slot[0].setStatusFlags(BACnetLogRecord::STATUS_FLAGS_PRESENT | 0x0F);
		require(log->getLogger().setLogRecords((oldestSlot + position - 1) % bufferSize, slot, false), "a slot is written");
	}
	log->afterAllRetrieved();
	served->logs.emplace_back(log.get(), true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	static std::ostringstream silenced;
	std::cout.rdbuf(silenced.rdbuf());
	served = new Served;
	served->db.reset(new ZT::Test::TestDatabase());
	const std::string directory = served->db->dir().file("tl");
	Poco::File(directory).createDirectories();
	Poco::Environment::set("TOVAK_TL", directory);
	served->db->exec("INSERT INTO bn_device (id_bn_device, max_commit_timeout_sec, enabled) VALUES (1, 0, 1)");
	KemObject::_idBnDevice = 1;
	KemObject::_maxCommitTimeoutMilliSec = -1;
	KemObject::_pQueueBACnetClient = &served->queue;
	addRows(1, OBJECT_DEVICE, DEVICE_INSTANCE, {{77, "Controller"}});
	served->device = new KemObjectDevice(1, static_cast<int>(DEVICE_INSTANCE));
	served->device->setParentDeviceObject(served->device.get());
	served->device->afterConstructMustCall();
	// Ten slots of a total count that wrapped to 3 (the oldest in slot 3); seven of fifty; ten full slots of a
	// Trend Log Multiple's three references (the last written is slot 5).
	serve<KemObjectTrendLog>(2, 1, 10, 10, 3, 3, 1);
	serve<KemObjectTrendLog>(3, 2, 50, 7, 7, 0, 1);
	serve<KemObjectTrendLogMultiple>(4, 3, 10, 10, 16, 6, 3);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	KemObjectTrendLogBase& log = *served->logs[data[0] % served->logs.size()];
	static const unsigned int maxApdus[] = {50, 128, 206, 480, 1024, 1476};
	const unsigned int maxApdu = maxApdus[(data[0] >> 2) % 6];
	BACnet_Read_Range_Data request{};
	if (rr_decode_service_request(data + 1, static_cast<uint32_t>(size - 1), &request) < 0)
		return 0;
	// As the stack's handler: the requester's smaller max APDU comes off the room for the records.
	request.Overhead += static_cast<int>(MAX_APDU - maxApdu);

	BACnet_Read_Range_Data direct = request;
	std::vector<BACnetLogRecord> records;
	const int count = log.readRangeHandlerDirect(direct, records);
	require(count == static_cast<int>(direct.ItemCount), "the vector answer counts its records");

	std::vector<std::uint8_t> items(MAX_APDU);
	const int length = log.readRangeHandler(request, items.data(), nullptr);
	if (length == BACNET_STATUS_ABORT)
	{
		require(request.ItemCount == 0, "an abort only when not one record fits");
		return 0;
	}
	require(length >= 0, "an answer, if empty");
	require(length <= MAX_APDU - request.Overhead || length == 0, "the records fit the requester");
	int used = 0;
	for (std::uint32_t i = 0; i < request.ItemCount; ++i)
	{
		int one;
		if (log.getObjectType() == OBJECT_TRENDLOG)
		{
			BACnetLogRecord record;
			one = record.decode(items.data() + used, static_cast<unsigned int>(length - used));
		}
		else
		{
			BACnetLogMultipleRecord record;
			one = record.decode(items.data() + used, static_cast<unsigned int>(length - used));
		}
		require(one > 0, "every record of the answer decodes");
		used += one;
	}
	require(used == length, "the answer holds ItemCount records and nothing else");
	request.application_data = items.data();
	request.application_data_len = length;
	std::vector<std::uint8_t> apdu(MAX_APDU);
	const int acknowledgement = rr_ack_encode_apdu(apdu.data(), 1, &request);
	require(acknowledgement > 0 && acknowledgement <= static_cast<int>(maxApdu), "the acknowledgement fits the requester");
	return 0;
}
