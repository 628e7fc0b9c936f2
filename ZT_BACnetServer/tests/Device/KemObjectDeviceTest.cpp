//
// KemObjectDeviceTest.cpp
//
// The Device object of a device configured in the test database: its computed properties read through the
// object's ReadProperty path and decoded with the stack's decoders, the writes with side effects, and the
// restart notification that devices on plain UDP sockets receive.
//

#include "DeviceObjectFixture.h"

#include "KemDeviceManager.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/cov.h>

#include <cstring>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/strings.h>

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>

#include <set>

using namespace DeviceTest;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Server::KemDeviceManager;
using ZT::BACnet::Server::KemObject;
using ZT::BACnet::Server::KemObjectDevice;

namespace {

// Also the price of each check that nothing arrives: such a check waits this long before it can
// pass, so raising the value slows each of them.
constexpr unsigned QUIET_MS = 200;
// Upper bound for a datagram that must arrive. A passing test goes on as soon as it is there, so
// the value can be generous without slowing the suite.
constexpr unsigned WAIT_MS = 10000;

// Decodes the single application value of a property read. The read's status has to equal the
// octets the decoder consumed, so a second value or trailing octets behind the first are reported.
// After a failed read the zeroed value is returned and the caller's own checks run on it. The
// checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
BACnet_Application_Data_Value decodeOne(const ReadResult& result)
{
	BACnet_Application_Data_Value value{};
	EXPECT_GT(result.status, 0) << "error " << result.errorClass << "/" << result.errorCode;
	if (result.status > 0)
	{
		EXPECT_EQ(result.status, bacapp_decode_application_data(result.value.data(),
		                                                         static_cast<std::uint32_t>(result.value.size()), &value));
	}
	return value;
}

// Walks a sequence of application-tagged object identifiers, as the object list is encoded, and
// returns them in wire order. Empty input gives an empty list, which callers catch with their own
// size checks.
std::vector<std::uint32_t> decodeObjectIds(const Bytes& octets)
{
	std::vector<std::uint32_t> identifiers;
	std::size_t offset = 0;
	while (offset < octets.size())
	{
		BACnet_Application_Data_Value value{};
		const int length = bacapp_decode_application_data(octets.data() + offset,
		                                                  static_cast<std::uint32_t>(octets.size() - offset), &value);
		EXPECT_GT(length, 0);
		EXPECT_EQ(BACNET_APPLICATION_TAG_OBJECT_ID, value.tag);
		// Without this exit a length of zero would repeat the same offset for ever, and a negative
		// one would wrap the unsigned offset.
		if (length <= 0)
			break;
		// Packed into one integer, type and instance can be compared and put into a std::set
		// together.
		identifiers.push_back(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(value.value.object_id.type),
		                                                               value.value.object_id.instance));
		offset += static_cast<std::size_t>(length);
	}
	return identifiers;
}

BACnetRecipient deviceRecipient(std::uint32_t instance)
{
	return BACnetRecipient(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, instance)));
}

BACnetRecipient addressRecipient(const UdpPeer& peer)
{
	return BACnetRecipient(BACnetAddress(peer.address()));
}

// A Trend Log as the object list sees it: trend logs are not served yet, but a device may hold one.
class ListedTrendLog: public KemObject
{
public:
	ListedTrendLog(): KemObject(-1, 1) {}
	BACNET_OBJECT_TYPE getObjectType() const override { return OBJECT_TRENDLOG; }
};

// Target of decodeNotification, with room for four property values. After decoding,
// data.listOfValues points into slots of the same instance, so the struct must be passed by
// reference and not copied.
struct Notification
{
	BACnet_COV_Data data{};
	BACnet_Property_Value slots[4]{};
};

// Accepts a datagram that holds an unconfirmed COV notification and nothing else; other datagrams
// return false before the decoder runs. The decoder fills a list the caller provides, so the slots
// are chained first. The notification should be freshly constructed, because the end of the chain
// relies on its zeroed members.
bool decodeNotification(const Bytes& datagram, Notification& notification)
{
	const std::optional<Apdu> apdu = apduOf(datagram);
	if (!apdu || apdu->apdu.size() < 2 || apdu->apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST ||
	    apdu->apdu[1] != SERVICE_UNCONFIRMED_COV_NOTIFICATION)
		return false;
	// Links slots 0 to 1, 1 to 2 and 2 to 3. The next pointer of slot 3 stays null and ends the
	// chain.
	for (int slot = 0; slot < 3; ++slot)
		notification.slots[slot].next = &notification.slots[slot + 1];
	notification.data.listOfValues = &notification.slots[0];
	// The first two octets are the PDU type and the service choice checked above; the service's
	// parameters start behind them.
	return cov_notify_decode_service_request(apdu->apdu.data() + 2, static_cast<std::uint32_t>(apdu->apdu.size() - 2),
	                                         &notification.data) > 0;
}

} // namespace

// ---- Computed properties ---------------------------------------------------------------------------------

TEST_F(DeviceObjectTest, ConstantPropertiesTellWhatTheDeviceSpeaks)
{
	load();
	struct Case
	{
		BACNET_PROPERTY_ID property;
		std::uint8_t tag;
		std::uint32_t value;
	};
	// The tag is part of each case because an enumerated value and an unsigned one of the same
	// number differ on the wire by their tag alone.
	const Case cases[] = {
	    {PROP_PROTOCOL_VERSION, BACNET_APPLICATION_TAG_UNSIGNED_INT, 1},
	    {PROP_PROTOCOL_REVISION, BACNET_APPLICATION_TAG_UNSIGNED_INT, 12},
	    {PROP_MAX_APDU_LENGTH_ACCEPTED, BACNET_APPLICATION_TAG_UNSIGNED_INT, 1476},
	    {PROP_SEGMENTATION_SUPPORTED, BACNET_APPLICATION_TAG_ENUMERATED, SEGMENTATION_NONE},
	    {PROP_SYSTEM_STATUS, BACNET_APPLICATION_TAG_ENUMERATED, STATUS_OPERATIONAL},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.property);
		const BACnet_Application_Data_Value value = decodeOne(read(c.property));
		EXPECT_EQ(c.tag, value.tag);
		// Enumerated values are compared through unsigned_int too, which relies on both members
		// sharing the storage of the value union.
		EXPECT_EQ(c.value, value.value.unsigned_int);
	}

	const BACnet_Application_Data_Value services = decodeOne(read(PROP_PROTOCOL_SERVICES_SUPPORTED));
	ASSERT_EQ(BACNET_APPLICATION_TAG_BIT_STRING, services.tag);
	EXPECT_EQ(40, bitstring_bits_used(&services.value.bit_string));
	// The expectation comes from the stack's own service table instead of a fixed list, so a newly
	// registered handler needs no change here. Each of the 40 bits has to agree, set or clear.
	for (unsigned bit = 0; bit < 40; ++bit)
		EXPECT_EQ(apdu_service_supported(static_cast<BACNET_SERVICES_SUPPORTED>(bit)),
		          bitstring_bit(&services.value.bit_string, static_cast<std::uint8_t>(bit)))
		    << bit;
	// The loop above would also pass if the table and the bit string were both empty, so one
	// service is required by name.
	EXPECT_TRUE(bitstring_bit(&services.value.bit_string, SERVICE_SUPPORTED_READ_PROPERTY));
}

// Sets zone and clock per case and reads the four clock properties. POSIX zone strings count
// westward, so "<+01>-1" lies one hour east, and the UTC offset property has that same sign in
// minutes: -60 there, 300 for five hours west.
TEST_F(DeviceObjectTest, ClockPropertiesFollowTheLocalTimeZone)
{
	load();
	struct Case
	{
		const char* zone;
		Poco::DateTime utc;
		std::int32_t utcOffset;
		bool daylightSaving;
		BACnet_Date date;
		BACnet_Time time;
	};
	// The first two cases cross midnight in either direction: 23:30:15.500 UTC on the 16th is
	// 00:30:15.50 on Thursday the 17th one hour east, and 03:00 UTC is 22:00 of the day before
	// five hours west. The two CET cases show that summer time moves the local time (12:00 UTC
	// gives 14:00) and sets the daylight flag, while the offset stays at -60.
	const Case cases[] = {
	    {"<+01>-1", {2026, 12, 16, 23, 30, 15, 500}, -60, false, {2026, 12, 17, 4}, {0, 30, 15, 50}},
	    {"<-05>5", {2026, 12, 16, 3, 0, 0}, 300, false, {2026, 12, 15, 2}, {22, 0, 0, 0}},
	    {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 7, 1, 12, 0, 0}, -60, true, {2026, 7, 1, 3}, {14, 0, 0, 0}},
	    {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 1, 1, 12, 0, 0}, -60, false, {2026, 1, 1, 4}, {13, 0, 0, 0}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.zone);
		// The zone has to be in place before the reads below, since the properties are computed
		// when they are read.
		ScopedTimeZone zone(c.zone);
		_clock.setWallClock(c.utc);
		const BACnet_Application_Data_Value offset = decodeOne(read(PROP_UTC_OFFSET));
		EXPECT_EQ(BACNET_APPLICATION_TAG_SIGNED_INT, offset.tag);
		EXPECT_EQ(c.utcOffset, offset.value.signed_int);
		const BACnet_Application_Data_Value dst = decodeOne(read(PROP_DAYLIGHT_SAVINGS_STATUS));
		EXPECT_EQ(BACNET_APPLICATION_TAG_BOOLEAN, dst.tag);
		EXPECT_EQ(c.daylightSaving, dst.value.boolean);
		const BACnet_Application_Data_Value date = decodeOne(read(PROP_LOCAL_DATE));
		EXPECT_EQ(BACNET_APPLICATION_TAG_DATE, date.tag);
		EXPECT_EQ(0, datetime_compare_date(&c.date, &date.value.date));
		// Checked on its own because datetime_compare_date looks at year, month and day and
		// ignores the weekday.
		EXPECT_EQ(c.date.weekday, date.value.date.weekday);
		const BACnet_Application_Data_Value time = decodeOne(read(PROP_LOCAL_TIME));
		EXPECT_EQ(BACNET_APPLICATION_TAG_TIME, time.tag);
		EXPECT_EQ(0, datetime_compare_time(&c.time, &time.value.time));
	}
}

// Eleven inputs and the device itself make twelve entries. The list is read as a count (index 0),
// as a whole, element by element and once past its end, and the answers have to agree with each
// other.
TEST_F(DeviceObjectTest, ObjectListReadsWholeByIndexAndByCount)
{
	for (int instance = 1; instance <= 11; ++instance)
		addObject(OBJECT_ANALOG_INPUT, instance, "Input " + std::to_string(instance));
	load();

	const BACnet_Application_Data_Value count = decodeOne(read(PROP_OBJECT_LIST, 0));
	EXPECT_EQ(BACNET_APPLICATION_TAG_UNSIGNED_INT, count.tag);
	EXPECT_EQ(12u, count.value.unsigned_int);

	const ReadResult all = read(PROP_OBJECT_LIST);
	ASSERT_GT(all.status, 0);
	const std::vector<std::uint32_t> listed = decodeObjectIds(all.value);
	// Compared as a set, so the test does not fix the order in which the device lists its objects.
	std::set<std::uint32_t> expected{ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, DEVICE_INSTANCE)};
	for (unsigned instance = 1; instance <= 11; ++instance)
		expected.insert(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, instance));
	EXPECT_EQ(expected, std::set<std::uint32_t>(listed.begin(), listed.end()));
	// A set hides duplicates; the size check catches an object that is listed twice. It is an
	// ASSERT because the loop below indexes the vector up to 11.
	ASSERT_EQ(12u, listed.size());

	// Array indices start at 1, so index 1 has to match listed[0]. Together with the whole read
	// this requires the same order from one read to the next, which a client reading element by
	// element depends on.
	for (std::uint32_t index = 1; index <= 12; ++index)
	{
		const ReadResult element = read(PROP_OBJECT_LIST, index);
		const std::vector<std::uint32_t> one = decodeObjectIds(element.value);
		ASSERT_EQ(1u, one.size()) << index;
		EXPECT_EQ(listed[index - 1], one[0]) << index;
	}
	const ReadResult beyond = read(PROP_OBJECT_LIST, 13);
	EXPECT_LT(beyond.status, 0);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, beyond.errorClass);
	EXPECT_EQ(ERROR_CODE_INVALID_ARRAY_INDEX, beyond.errorCode);

	// Into a value container, as the client's local reads ask.
	BACnet_Read_Property_Data rp{};
	// The same property through the second way out of readProperty: with a container the value is
	// taken from there and not from encoded octets. A negative status alone counts as failure
	// here.
	rp.object_type = OBJECT_DEVICE;
	rp.object_instance = DEVICE_INSTANCE;
	rp.object_property = PROP_OBJECT_LIST;
	rp.array_index = 0;
	ZT::BACnet::ValueContainer container;
	EXPECT_GE(_pDevice->readProperty(rp, &container), 0);
	EXPECT_EQ(12u, container.getUInt());
}

// An application-tagged object identifier takes 5 octets, so 300 inputs and the device need 301 *
// 5 = 1505 octets, more than the 1476 of the largest APDU. As the device does not segment, the
// whole read must end in an abort and not in a shortened list.
TEST_F(DeviceObjectTest, AnObjectListThatDoesNotFitAnApduAborts)
{
	const std::string device = std::to_string(_idBnDevice);
	// The recursive query numbers the rows 1 to 300 in a single statement, in place of 300 calls
	// of addObject.
	_db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
	         "INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, enabled) "
	         "SELECT " + device + ", 0, i, 1 FROM n");
	// Gives each of the new objects a text built from its instance number, so no two of them are
	// equal. Both inserts have to be done before load().
	_db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
	         "SELECT o.id_bn_device_object, c.id_bn_properties_in_object, -1, 'Input ' || o.instance_nr "
	         "FROM bn_device_object o, bn_properties_in_object c WHERE o.id_bn_device=" + device +
	         " AND o.id_bn_object_type=0 AND c.id_bn_object_type=0 AND c.id_bn_property_type=77");
	load();
	const ReadResult all = read(PROP_OBJECT_LIST);
	EXPECT_EQ(BACNET_STATUS_ABORT, all.status);
	EXPECT_EQ(ERROR_CLASS_COMMUNICATION, all.errorClass);
	EXPECT_EQ(ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED, all.errorCode);
	// The list stays reachable in pieces: the count and a single element, here the last one, still
	// fit into a reply.
	EXPECT_EQ(301u, decodeOne(read(PROP_OBJECT_LIST, 0)).value.unsigned_int);
	EXPECT_EQ(1u, decodeObjectIds(read(PROP_OBJECT_LIST, 301).value).size());
}

// The bits have to follow from the objects present: two inputs set one bit, and the device counts
// as an object of its own.
TEST_F(DeviceObjectTest, ObjectTypesSupportedAreTheTypesTheDeviceHolds)
{
	addObject(OBJECT_ANALOG_INPUT, 1, "Input 1");
	addObject(OBJECT_ANALOG_INPUT, 2, "Input 2");
	load();
	KemDeviceManager& manager = *ZT::BACnet::Server::getGatewayDeviceManager();
	Poco::AutoPtr<KemObject> log(new ListedTrendLog());
	// Put straight into the manager's map, past the normal loading, to show that the property
	// looks at the objects held and not at a fixed list of types.
	manager._objects[log->getObjectIdentifier()] = log;

	const BACnet_Application_Data_Value types = decodeOne(read(PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED));
	ASSERT_EQ(BACNET_APPLICATION_TAG_BIT_STRING, types.tag);
	EXPECT_EQ(51, bitstring_bits_used(&types.value.bit_string));
	// Collecting the set bits makes the comparison exact in both directions: a missing type fails,
	// and so does a surplus one.
	std::set<unsigned> set;
	for (unsigned bit = 0; bit < 51; ++bit)
		if (bitstring_bit(&types.value.bit_string, static_cast<std::uint8_t>(bit)))
			set.insert(bit);
	EXPECT_EQ((std::set<unsigned>{OBJECT_ANALOG_INPUT, OBJECT_DEVICE, OBJECT_TRENDLOG}), set);
}

TEST_F(DeviceObjectTest, AddressBindingsAreTheStacksAddressCache)
{
	load();
	// An empty cache is a successful read of zero octets, not an error. That is why decodeOne,
	// which wants a positive status, is not used here.
	EXPECT_EQ(0, read(PROP_DEVICE_ADDRESS_BINDING).status);
	UdpPeer peer;
	const BACnet_Device_Address address = peer.address();
	address_add(77, 480, &address);

	const ReadResult bindings = read(PROP_DEVICE_ADDRESS_BINDING);
	ASSERT_GT(bindings.status, 0);
	BACnet_Application_Data_Value device{};
	// A binding is the device identifier followed directly by its address. The first decode
	// returns the offset at which the address begins.
	int offset = bacapp_decode_application_data(bindings.value.data(), static_cast<std::uint32_t>(bindings.value.size()), &device);
	ASSERT_GT(offset, 0);
	EXPECT_EQ(OBJECT_DEVICE, device.value.object_id.type);
	EXPECT_EQ(77u, device.value.object_id.instance);
	BACnetAddress decoded;
	// The address decoder has to consume exactly what is left, which also proves that there is no
	// second binding in the reply.
	ASSERT_EQ(static_cast<int>(bindings.value.size()) - offset,
	          decoded.decode(bindings.value.data() + offset, static_cast<unsigned>(bindings.value.size()) - offset));
	EXPECT_TRUE(address_match(&address, &decoded.getDeviceAddress()));
}

TEST_F(DeviceObjectTest, AddressBindingsAreReadWholeOrAbortedNeverCut)
{
	load();
	// Adds bindings for from up to, but not including, to. The counter is spread over two octets
	// of the MAC, so each device has an address of its own, and successive calls with adjoining
	// ranges extend the cache.
	const auto bind = [](unsigned from, unsigned to) {
		for (unsigned i = from; i < to; ++i)
		{
			BACnet_Device_Address address{};
			address.mac_len = 6;
			const std::uint8_t mac[6] = {127, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 0xBA, 0xC0};
			std::memcpy(address.mac, mac, sizeof(mac));
			address_add(1000 + i, 480, &address);
		}
	};
	// 15 octets a binding: 90 fit into one APDU, 120 do not.
	bind(0, 90);
	// A binding is made of 5 octets of device identifier, 2 of network number and 8 of octet
	// string (two octets of tag and length, six of MAC). 90 of them take 1350 octets of the 1476
	// available, 120 would take 1800.
	const ReadResult fits = read(PROP_DEVICE_ADDRESS_BINDING);
	ASSERT_GT(fits.status, 0);
	unsigned devices = 0;
	for (std::size_t offset = 0; offset < fits.value.size();)
	{
		BACnet_Application_Data_Value value{};
		const int length = bacapp_decode_application_data(fits.value.data() + offset,
		                                                  static_cast<std::uint32_t>(fits.value.size() - offset), &value);
		ASSERT_GT(length, 0);
		// Each binding holds one object identifier, next to a network number and a MAC with other
		// tags, so counting this tag counts the bindings.
		devices += value.tag == BACNET_APPLICATION_TAG_OBJECT_ID ? 1 : 0;
		offset += static_cast<std::size_t>(length);
	}
	EXPECT_EQ(90u, devices);

	bind(90, 120);
	// The 90 entries that fitted before are not returned as a partial answer either: the read
	// fails as a whole, with the same abort as an object list that is too long.
	const ReadResult tooMany = read(PROP_DEVICE_ADDRESS_BINDING);
	EXPECT_EQ(BACNET_STATUS_ABORT, tooMany.status);
	EXPECT_EQ(ERROR_CLASS_COMMUNICATION, tooMany.errorClass);
	EXPECT_EQ(ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED, tooMany.errorCode);
}

// Asks for one entry at position 2 of two. That makes the last-item flag and the first-item flag
// differ; with a single binding both would be set and the test could not tell them apart.
TEST_F(DeviceObjectTest, AddressBindingsReadByRangeAndNothingElseDoes)
{
	KemObjectDevice& device = load();
	UdpPeer one, two;
	const BACnet_Device_Address firstAddress = one.address(), secondAddress = two.address();
	address_add(77, 480, &firstAddress);
	address_add(78, 480, &secondAddress);

	std::uint8_t apdu[MAX_APDU];
	BACnet_Read_Range_Data rr{};
	rr.object_type = OBJECT_DEVICE;
	rr.object_instance = DEVICE_INSTANCE;
	rr.object_property = PROP_DEVICE_ADDRESS_BINDING;
	rr.array_index = BACNET_ARRAY_ALL;
	rr.RequestType = RR_BY_POSITION;
	rr.Range.RefIndex = 2;
	rr.Count = 1;
	// The handler returns the length of the encoded items and reports the item count and the
	// result flags back through rr.
	const int length = device.readRangeHandler(rr, apdu, nullptr);
	ASSERT_GT(length, 0);
	EXPECT_EQ(1u, rr.ItemCount);
	EXPECT_TRUE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_LAST_ITEM));
	EXPECT_FALSE(bitstring_bit(&rr.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	BACnet_Application_Data_Value first{};
	ASSERT_GT(bacapp_decode_application_data(apdu, static_cast<std::uint32_t>(length), &first), 0);
	EXPECT_EQ(BACNET_APPLICATION_TAG_OBJECT_ID, first.tag);

	// The same request with another property: the object list can be read by index but not by
	// range. The range fields stay valid, so the property alone causes the refusal.
	rr.object_property = PROP_OBJECT_LIST;
	EXPECT_EQ(-1, device.readRangeHandler(rr, apdu, nullptr));
}

// ---- Writes ----------------------------------------------------------------------------------------------

TEST_F(DeviceObjectTest, TheControllersDeviceHandsItsApduTimingToTheStack)
{
	setDeviceProperty(PROP_APDU_TIMEOUT, "4500");
	setDeviceProperty(PROP_NUMBER_OF_APDU_RETRIES, "4");
	// The two settings are stored before loading and have to show up in the stack's global timing
	// without any write.
	load();
	EXPECT_EQ(4500, apdu_timeout());
	EXPECT_EQ(4, apdu_retries());

	struct Case
	{
		BACNET_PROPERTY_ID property;
		std::uint32_t value;
		bool ok;
		std::uint16_t timeout;
		std::uint8_t retries;
		const char* stored;
	};
	// The rows build on each other: each one starts from what the row before left behind. The
	// refused values are just the ones that would not fit the stack's types: 70000 in 16 bits
	// would become 4464, and 256 in 8 bits would become 0. A refused write must leave the stack
	// and the stored text alone.
	const Case cases[] = {
	    {PROP_APDU_TIMEOUT, 6000, true, 6000, 4, "6000"},
	    {PROP_APDU_TIMEOUT, 70000, false, 6000, 4, "6000"},
	    {PROP_NUMBER_OF_APDU_RETRIES, 5, true, 6000, 5, "5"},
	    {PROP_NUMBER_OF_APDU_RETRIES, 256, false, 6000, 5, "5"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.property) + "=" + std::to_string(c.value));
		const WriteResult result = write(c.property, encodedUnsigned(c.value));
		EXPECT_EQ(c.ok, result.ok);
		if (!c.ok)
		{
			EXPECT_EQ(ERROR_CLASS_PROPERTY, result.errorClass);
			EXPECT_EQ(ERROR_CODE_VALUE_OUT_OF_RANGE, result.errorCode);
		}
		EXPECT_EQ(c.timeout, apdu_timeout());
		EXPECT_EQ(c.retries, apdu_retries());
		EXPECT_EQ(c.stored, storedText(c.property));
	}

	// A value of another type is refused before anything reaches the stack.
	for (BACNET_PROPERTY_ID property : {PROP_APDU_TIMEOUT, PROP_NUMBER_OF_APDU_RETRIES, PROP_TIME_SYNCHRONIZATION_INTERVAL,
	                                    PROP_OBJECT_IDENTIFIER})
	{
		SCOPED_TRACE(property);
		const WriteResult result = write(property, encodedCharacterString("7"));
		EXPECT_FALSE(result.ok);
		// Which error is reported is left open here; the class Device alone is excluded.
		EXPECT_NE(ERROR_CLASS_DEVICE, result.errorClass);
	}
	EXPECT_EQ(6000, apdu_timeout());
	EXPECT_EQ(5, apdu_retries());
}

TEST_F(DeviceObjectTest, TheDeviceInstanceMovesWithItsObjectIdentifier)
{
	load();
	struct Case
	{
		BACNET_OBJECT_TYPE type;
		std::uint32_t instance;
		bool ok;
		std::uint32_t instanceAfter;
		const char* revisionAfter;
	};
	// The move to 1234 has to come last, because it takes away the identity the earlier rows work
	// with. Writing the identifier the device already has is accepted but changes nothing, so the
	// database revision stays at 7; the real move raises it to 8. The highest instance number is
	// refused because BACnet reserves it as the wildcard.
	const Case cases[] = {
	    {OBJECT_ANALOG_INPUT, 5, false, DEVICE_INSTANCE, "7"},
	    {OBJECT_DEVICE, BACNET_MAX_INSTANCE, false, DEVICE_INSTANCE, "7"},
	    {OBJECT_DEVICE, DEVICE_INSTANCE, true, DEVICE_INSTANCE, "7"},
	    {OBJECT_DEVICE, 1234, true, 1234, "8"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.instance);
		const WriteResult result = write(PROP_OBJECT_IDENTIFIER, encodedObjectId(c.type, c.instance));
		EXPECT_EQ(c.ok, result.ok);
		if (!c.ok)
		{
			EXPECT_EQ(ERROR_CLASS_PROPERTY, result.errorClass);
			EXPECT_EQ(ERROR_CODE_VALUE_OUT_OF_RANGE, result.errorCode);
		}
		// The row is looked up by its key, which does not change when the instance number does.
		EXPECT_EQ(std::to_string(c.instanceAfter),
		          _db.queryFromOutside("SELECT instance_nr FROM bn_device_object WHERE id_bn_device_object=" +
		                               std::to_string(_idDeviceObject)));
		EXPECT_EQ(c.revisionAfter, storedText(PROP_DATABASE_REVISION));
	}
	KemDeviceManager& manager = *ZT::BACnet::Server::getGatewayDeviceManager();
	// The manager's number and its object index have to move as well: the device is found under
	// the new identifier and no longer under the old one.
	EXPECT_EQ(1234u, manager.getDeviceInstanceNr());
	EXPECT_TRUE(manager.getObject(OBJECT_DEVICE, 1234));
	EXPECT_FALSE(manager.getObject(OBJECT_DEVICE, DEVICE_INSTANCE));
}

TEST_F(DeviceObjectTest, ObjectNamesStayUniqueInTheDevice)
{
	addObject(OBJECT_ANALOG_INPUT, 1, "Outside Air");
	// An input with the device's own instance number. A check that told objects apart by instance
	// alone would take it for the device and let the duplicate name pass.
	addObject(OBJECT_ANALOG_INPUT, DEVICE_INSTANCE, "Pump 7");
	load();
	struct Case
	{
		const char* name;
		bool ok;
		BACNET_ERROR_CODE error;
		const char* stored;
		const char* revision;
	};
	// Writing the current name is no duplicate and no change, so it succeeds and the revision
	// stays at 7. The error column of the accepted rows is a filler that the loop does not look
	// at.
	const Case cases[] = {
	    {"Outside Air", false, ERROR_CODE_DUPLICATE_NAME, "Tovak Test Device", "7"},
	    {"Pump 7", false, ERROR_CODE_DUPLICATE_NAME, "Tovak Test Device", "7"},
	    {"Tovak Test Device", true, ERROR_CODE_OTHER, "Tovak Test Device", "7"},
	    {"Boiler House", true, ERROR_CODE_OTHER, "Boiler House", "8"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const WriteResult result = write(PROP_OBJECT_NAME, encodedCharacterString(c.name));
		EXPECT_EQ(c.ok, result.ok);
		if (!c.ok)
		{
			EXPECT_EQ(ERROR_CLASS_PROPERTY, result.errorClass);
			EXPECT_EQ(c.error, result.errorCode);
		}
		EXPECT_EQ(c.stored, storedText(PROP_OBJECT_NAME));
		EXPECT_EQ(c.revision, storedText(PROP_DATABASE_REVISION));
	}
	// The name index follows the rename of the device and of nothing else.
	const KemDeviceManager& manager = *ZT::BACnet::Server::getGatewayDeviceManager();
	// Looks an object up by its name in the manager; the result is null when no object has that
	// name.
	const auto holder = [&](const char* text)
	{
		BACnet_Character_String name;
		characterstring_init_ansi(&name, text);
		return manager.getObject(name);
	};
	EXPECT_EQ(static_cast<KemObject*>(_pDevice), holder("Boiler House").get());
	EXPECT_TRUE(holder("Tovak Test Device").isNull());
	// ASSERT, because the next line dereferences the result.
	ASSERT_FALSE(holder("Pump 7").isNull());
	EXPECT_EQ(OBJECT_ANALOG_INPUT, holder("Pump 7")->getObjectType());

	// The input of the device's instance number is renamed: the device keeps its name.
	Poco::AutoPtr<KemObject> input = holder("Pump 7");
	// Set on the input itself, since write() addresses the device. The index must move the input's
	// entry and leave the device's, although both share one instance number.
	EXPECT_TRUE(input->setPropertyValue(PROP_OBJECT_NAME, "Pump 8"));
	EXPECT_EQ(input.get(), holder("Pump 8").get());
	EXPECT_TRUE(holder("Pump 7").isNull());
	EXPECT_EQ(static_cast<KemObject*>(_pDevice), holder("Boiler House").get());
}

// ---- Time synchronisation --------------------------------------------------------------------------------

TEST_F(DeviceObjectTest, TimeSynchronisationSettingsStartAndStopIt)
{
	UdpPeer recipient;
	setDeviceProperty(PROP_TIME_SYNCHRONIZATION_INTERVAL, "60");
	setDeviceProperty(PROP_ALIGN_INTERVALS, "1");
	setDeviceProperty(PROP_INTERVAL_OFFSET, "5");
	setDeviceProperty(PROP_TIME_SYNCHRONIZATION_RECIPIENTS,
	                  recipientsText(PROP_TIME_SYNCHRONIZATION_RECIPIENTS, {addressRecipient(recipient)}).c_str());
	// The property exists but has no value, which counts as an empty list. A device that lacks the
	// settings altogether starts no synchronisation, as
	// WithoutItsSettingsNoTimeSynchronisationRuns shows.
	setDeviceProperty(PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS, nullptr);
	KemObjectDevice& device = load();
	EXPECT_EQ(nullptr, device.getTimeSync()) << "not started before the first tick";
	device.tickSeconds(1);
	ASSERT_NE(nullptr, device.getTimeSync());
	EXPECT_EQ(1u, device.getTimeSync()->tsRecipients().size());
	EXPECT_TRUE(device.getTimeSync()->tsUtcRecipients().empty());
	// The fixture's clock stands at 10:17:30 UTC. Five minutes past ten is over, so the hourly
	// period falls due at 11:05.
	EXPECT_EQ("2026-12-16 11:05:00",
	          Poco::DateTimeFormatter::format(device.getTimeSync()->nextTimeSync(), Poco::DateTimeFormat::SORTABLE_FORMAT));

	// A written list takes effect at once, an empty one as well.
	EXPECT_TRUE(write(PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS, encodedRecipients({deviceRecipient(4711)})).ok);
	ASSERT_NE(nullptr, device.getTimeSync());
	EXPECT_EQ(1u, device.getTimeSync()->tsUtcRecipients().size());
	std::vector<Apdu> sent = _stack.takeBroadcasts(QUIET_MS);
	ASSERT_EQ(1u, sent.size());
	EXPECT_EQ(SERVICE_UNCONFIRMED_WHO_IS, sent[0].apdu[1]);
	// No octets at all are the encoding of an empty list; the write replaces the stored recipient
	// instead of being refused.
	EXPECT_TRUE(write(PROP_TIME_SYNCHRONIZATION_RECIPIENTS, {}).ok);
	EXPECT_TRUE(device.getTimeSync()->tsRecipients().empty());

	EXPECT_TRUE(write(PROP_INTERVAL_OFFSET, encodedUnsigned(20)).ok);
	EXPECT_EQ("20", storedText(PROP_INTERVAL_OFFSET));
	// With the new offset the due time comes forward, because 10:20 still lies ahead in the
	// current hour.
	EXPECT_EQ("2026-12-16 10:20:00",
	          Poco::DateTimeFormatter::format(device.getTimeSync()->nextTimeSync(), Poco::DateTimeFormat::SORTABLE_FORMAT));

	// An interval of zero ends the synchronisation object itself. Pointers taken from
	// getTimeSync() before such a write must not be used afterwards, which is why the test asks
	// for it anew each time.
	EXPECT_TRUE(write(PROP_TIME_SYNCHRONIZATION_INTERVAL, encodedUnsigned(0)).ok);
	EXPECT_EQ(nullptr, device.getTimeSync());
	EXPECT_EQ("0", storedText(PROP_TIME_SYNCHRONIZATION_INTERVAL));
	// The tick that started the synchronisation at first must not bring it back while the interval
	// is zero.
	device.tickSeconds(1);
	EXPECT_EQ(nullptr, device.getTimeSync());

	EXPECT_TRUE(write(PROP_TIME_SYNCHRONIZATION_INTERVAL, encodedUnsigned(30)).ok);
	// Started by the write itself, without waiting for a tick. The UTC recipient written earlier
	// is back, although the object that held it is gone.
	ASSERT_NE(nullptr, device.getTimeSync());
	EXPECT_EQ(30u, device.getTimeSync()->timeSyncInterval());
	EXPECT_EQ(1u, device.getTimeSync()->tsUtcRecipients().size()) << "started from the stored lists";

	EXPECT_TRUE(write(PROP_ALIGN_INTERVALS, encodedBoolean(false)).ok);
	EXPECT_EQ("0", storedText(PROP_ALIGN_INTERVALS));
}

// Interval and alignment alone are not enough: offset and recipient lists are not configured, so
// neither the tick nor the direct call starts anything.
TEST_F(DeviceObjectTest, WithoutItsSettingsNoTimeSynchronisationRuns)
{
	setDeviceProperty(PROP_TIME_SYNCHRONIZATION_INTERVAL, "60");
	setDeviceProperty(PROP_ALIGN_INTERVALS, "1");
	KemObjectDevice& device = load();
	device.tickSeconds(1);
	EXPECT_EQ(nullptr, device.getTimeSync());
	EXPECT_FALSE(device.startOrStopTimeSinchronization());
}

// ---- Restart notification -------------------------------------------------------------------------------

TEST_F(DeviceObjectTest, TheRestartNotificationReachesEveryRecipient)
{
	ScopedTimeZone zone("<+01>-1");
	UdpPeer first, second, late;
	setDeviceProperty(PROP_LAST_RESTART_REASON, "0");
	setDeviceProperty(PROP_TIME_OF_DEVICE_RESTART, nullptr);
	setDeviceProperty(PROP_RESTART_NOTIFICATION_RECIPIENTS,
	                  recipientsText(PROP_RESTART_NOTIFICATION_RECIPIENTS,
	                                 {addressRecipient(first), deviceRecipient(4711), addressRecipient(second)})
	                      .c_str());
	KemObjectDevice& device = load();
	// Set after load(), which hands configured APDU timing to the stack and could replace it. The
	// timeout bounds how long an unanswered recipient is kept.
	apdu_timeout_set(3000);
	device.deviceRestartProcedure();

	// The stored reason turns from 0 to 2, the number of RESTART_REASON_WARMSTART, which the
	// notification is checked for below.
	EXPECT_EQ("2", storedText(PROP_LAST_RESTART_REASON));
	// The clock's 10:17:30 UTC is 11:17:30 in this zone. The octets are opening and closing tag 2
	// (0x2e, 0x2f) around a date (0xa4) and a time (0xb4) of four octets each; the year is counted
	// from 1900, so 2026 gives 126.
	const ReadResult restart = read(PROP_TIME_OF_DEVICE_RESTART);
	// [2] { Date 2026-12-16 (Wednesday), Time 11:17:30.00 } in local time one hour east.
	EXPECT_EQ((Bytes{0x2e, 0xa4, 126, 12, 16, 3, 0xb4, 11, 17, 30, 0, 0x2f}), restart.value);

	// Both address recipients are served at once, although the device between them in the list
	// still waits for its address.
	for (const UdpPeer* peer : {&first, &second})
	{
		const std::optional<Bytes> datagram = peer->receive(WAIT_MS);
		ASSERT_TRUE(datagram);
		Notification notification;
		ASSERT_TRUE(decodeNotification(*datagram, notification));
		EXPECT_EQ(0u, notification.data.subscriberProcessIdentifier);
		EXPECT_EQ(DEVICE_INSTANCE, notification.data.initiatingDeviceIdentifier);
		EXPECT_EQ(OBJECT_DEVICE, notification.data.monitoredObjectIdentifier.type);
		EXPECT_EQ(DEVICE_INSTANCE, notification.data.monitoredObjectIdentifier.instance);
		EXPECT_EQ(0u, notification.data.timeRemaining);
		const BACnet_Property_Value* reason = notification.data.listOfValues;
		ASSERT_NE(nullptr, reason);
		EXPECT_EQ(PROP_LAST_RESTART_REASON, reason->propertyIdentifier);
		EXPECT_EQ(BACNET_ARRAY_ALL, reason->propertyArrayIndex);
		EXPECT_EQ(BACNET_APPLICATION_TAG_ENUMERATED, reason->value.tag);
		EXPECT_EQ(unsigned(RESTART_REASON_WARMSTART), reason->value.value.enumerated);
		const BACnet_Property_Value* time = reason->next;
		ASSERT_NE(nullptr, time);
		EXPECT_EQ(PROP_TIME_OF_DEVICE_RESTART, time->propertyIdentifier);
		ASSERT_EQ(BACNET_APPLICATION_TAG_DATE, time->value.tag);
		const BACnet_Date date{2026, 12, 16, 3};
		EXPECT_EQ(0, datetime_compare_date(&date, &time->value.value.date));
		// A date and time are two application values under one property: the date comes first and
		// its next pointer leads to the time.
		ASSERT_NE(nullptr, time->value.next);
		const BACnet_Time clock{11, 17, 30, 0};
		EXPECT_EQ(0, datetime_compare_time(&clock, &time->value.next->value.time));
		// decodeNotification had chained four slots, so a null here means that the decoder ended
		// the list after two properties.
		EXPECT_EQ(nullptr, time->next);
	}

	// The device recipient of unknown address was asked for; its answer brings its notification.
	const std::vector<Apdu> broadcasts = _stack.takeBroadcasts(QUIET_MS);
	ASSERT_EQ(1u, broadcasts.size());
	// A Who-Is without limits decodes to -1 for both, so a request to all devices would fail the
	// comparison with 4711.
	std::int32_t low = -1, high = -1;
	ASSERT_EQ(SERVICE_UNCONFIRMED_WHO_IS, broadcasts[0].apdu[1]);
	EXPECT_GT(whois_decode_service_request(broadcasts[0].apdu.data() + 2,
	                                       static_cast<std::uint32_t>(broadcasts[0].apdu.size() - 2), &low, &high),
	          0);
	EXPECT_EQ(4711, low);
	EXPECT_EQ(4711, high);

	// An answer from a device that is not waited for sends nothing and must leave the entry for
	// 4711 pending, as the next call needs it.
	device.restartRecipientAnswered(4712, late.address());
	EXPECT_FALSE(late.receive(QUIET_MS)) << "another device";
	device.restartRecipientAnswered(4711, late.address());
	const std::optional<Bytes> answered = late.receive(WAIT_MS);
	ASSERT_TRUE(answered);
	Notification notification;
	EXPECT_TRUE(decodeNotification(*answered, notification));
	// The first answer used up the pending entry, so a device that announces itself again is not
	// notified twice.
	device.restartRecipientAnswered(4711, late.address());
	EXPECT_FALSE(late.receive(QUIET_MS)) << "answered once";
}

// Three ticks of one second make up the 3000 ms of the APDU timeout. After them the pending
// recipient is forgotten, and an answer that comes later brings no notification.
TEST_F(DeviceObjectTest, ARestartRecipientThatNeverAnswersIsDroppedAfterTheApduTimeout)
{
	setDeviceProperty(PROP_LAST_RESTART_REASON, "0");
	setDeviceProperty(PROP_TIME_OF_DEVICE_RESTART, nullptr);
	setDeviceProperty(PROP_RESTART_NOTIFICATION_RECIPIENTS,
	                  recipientsText(PROP_RESTART_NOTIFICATION_RECIPIENTS, {deviceRecipient(4711)}).c_str());
	KemObjectDevice& device = load();
	apdu_timeout_set(3000);
	device.deviceRestartProcedure();
	device.tickSeconds(1);
	device.tickSeconds(1);
	device.tickSeconds(1);
	UdpPeer late;
	device.restartRecipientAnswered(4711, late.address());
	EXPECT_FALSE(late.receive(QUIET_MS));
}

TEST_F(DeviceObjectTest, WithoutRestartReasonAndTimeNothingIsNotified)
{
	UdpPeer recipient;
	// The reason is configured but the time of restart is not. With one of the two missing the
	// whole procedure is left out: the stored reason stays 0, and a recipient with a known address
	// gets nothing.
	setDeviceProperty(PROP_LAST_RESTART_REASON, "0");
	setDeviceProperty(PROP_RESTART_NOTIFICATION_RECIPIENTS,
	                  recipientsText(PROP_RESTART_NOTIFICATION_RECIPIENTS, {addressRecipient(recipient)}).c_str());
	KemObjectDevice& device = load();
	device.deviceRestartProcedure();
	EXPECT_EQ("0", storedText(PROP_LAST_RESTART_REASON));
	EXPECT_FALSE(recipient.receive(QUIET_MS));
	BACnet_COV_Data data;
	EXPECT_FALSE(device.getCovDataForDeviceRestartProcedure(data));
}
