//
// AddressCacheTest.cpp
//
// The address cache: binding from I-Am and by hand, bind requests, expiry, and the encodings of
// Device_Address_Binding (the whole list and by ReadRange).
//

#include <bacnet-stack/codec.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/strings.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Builds a BACnet/IP address: four octets of IP address, then the UDP port with its high octet
// first, 0xBAC0 being 47808. Only the last IP octet varies, so equal arguments give matching
// addresses. The network number and station length stay 0, which marks a device on the local
// network.
BACnet_Device_Address bipAddress(uint8_t lastOctet)
{
	BACnet_Device_Address address{};
	const uint8_t mac[6] = {192, 168, 1, lastOctet, 0xBA, 0xC0};
	address.mac_len = 6;
	std::memcpy(address.mac, mac, 6);
	return address;
}

// Here mac is the router's address on the local network, while net and adr name the station behind
// it. Devices behind one router therefore share the mac and differ in the other two.
BACnet_Device_Address behindRouter(uint8_t lastOctet, uint16_t net, uint8_t station)
{
	BACnet_Device_Address address = bipAddress(lastOctet);
	address.net = net;
	address.adr_len = 1;
	address.adr[0] = station;
	return address;
}

// A device of its own behind a router, one for each number up to 65535.
BACnet_Device_Address stranger(uint32_t number)
{
	BACnet_Device_Address address = behindRouter(2, 9, 0);
	// Two octets hold numbers up to 65535: 9999 is 0x270F and becomes 0x27, 0x0F. The length must
	// grow with them, or the low octet would lie outside the part that is compared and many
	// strangers would count as one.
	address.adr_len = 2;
	address.adr[0] = static_cast<uint8_t>(number >> 8);
	address.adr[1] = static_cast<uint8_t>(number);
	return address;
}

struct Binding
{
	uint32_t device;
	// 0 for a device on the local network, otherwise the number of the remote network.
	uint32_t net;
	// The device's own MAC on the local network, or the station address on the remote one; the
	// router's MAC is not part of the encoded entry.
	std::vector<uint8_t> mac;
};

// Reads back what address_list_encode and rr_address_list_encode write.
std::vector<Binding> decodeBindings(const uint8_t* apdu, int length)
{
	// Each entry is an object identifier, an unsigned network number and an octet string, read in
	// that order. Each decoder gets only the octets that remain, so a cut-off entry shows up as a
	// failed decode.
	std::vector<Binding> bindings;
	int at = 0;
	while (at < length)
	{
		Binding binding;
		uint16_t type = 0;
		int used = decode_application_object_id(apdu + at, static_cast<uint32_t>(length - at), &type, &binding.device);
		EXPECT_GT(used, 0);
		EXPECT_EQ(type, OBJECT_DEVICE);
		at += used;
		used = decode_application_unsigned(apdu + at, static_cast<uint32_t>(length - at), &binding.net);
		EXPECT_GT(used, 0);
		at += used;
		BACnet_Octet_String mac{};
		used = decode_application_octet_string(apdu + at, static_cast<uint32_t>(length - at), &mac);
		EXPECT_GT(used, 0);
		at += used;
		// The checks above only record a failure and go on, so this stops the reading when the
		// octet string cannot be decoded. The half-read entry is left out of the result.
		if (used <= 0)
			break;
		binding.mac.assign(mac.value, mac.value + mac.length);
		bindings.push_back(binding);
	}
	return bindings;
}

class AddressCache : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The cache belongs to the library and not to the fixture, so it outlives a test; without
		// this, bindings of an earlier test would change the counts and the free slots of the
		// next.
		address_init();
	}
};

TEST_F(AddressCache, BindsADeviceAndFindsItBothWays)
{
	const BACnet_Device_Address address = bipAddress(10);
	address_add(100, 480, &address);

	unsigned maxApdu = 0;
	BACnet_Device_Address found{};
	// For a bound device the request is answered at once from the cache, with both the maximum
	// APDU size and the address.
	ASSERT_TRUE(address_bind_request(100, &maxApdu, &found));
	EXPECT_EQ(maxApdu, 480u);
	EXPECT_TRUE(address_match(&found, &address));
	uint32_t device = 0;
	ASSERT_TRUE(address_get_device_id(&address, &device));
	EXPECT_EQ(device, 100u);
	EXPECT_EQ(address_count(), 1u);

	// A new I-Am of the same device from its address renews the entry.
	EXPECT_EQ(address_add(100, 1476, &address), ADDRESS_ADD_BOUND);
	// The larger size shows that the second I-Am was taken over, and the count of 1 after it that
	// the entry was renewed in place and not added twice.
	ASSERT_TRUE(address_get_by_device(100, &maxApdu, &found));
	EXPECT_EQ(maxApdu, 1476u);
	EXPECT_EQ(address_count(), 1u);

	address_remove_device(100);
	// Both results may be null when the caller only wants to know whether a binding exists.
	EXPECT_FALSE(address_get_by_device(100, nullptr, nullptr));
}

TEST_F(AddressCache, UnboundDeviceLeavesABindRequestThatDoesNotCountAsBinding)
{
	BACnet_Device_Address found{};
	// Returns false but leaves an entry waiting for the device's I-Am. Lookups, the count and the
	// encoded list must not take that entry for a binding.
	EXPECT_FALSE(address_bind_request(200, nullptr, &found));
	EXPECT_FALSE(address_get_by_device(200, nullptr, nullptr));
	EXPECT_EQ(address_count(), 0u);
	// Nothing is bound, so nothing is encoded and the null buffer is not needed.
	EXPECT_EQ(address_list_encode(nullptr, MAX_APDU), 0);

	const BACnet_Device_Address address = bipAddress(20);
	address_add(200, 206, &address);
	// The I-Am has completed the waiting request, so the same call that failed before now delivers
	// the address.
	EXPECT_TRUE(address_bind_request(200, nullptr, &found));
	EXPECT_TRUE(address_match(&found, &address));
}

TEST_F(AddressCache, LearntEntriesAndBindRequestsExpireStaticOnesStay)
{
	const BACnet_Device_Address a = bipAddress(1);
	const BACnet_Device_Address b = bipAddress(2);
	address_add(1, 480, &a);
	address_add_static(2, 480, &b);
	// Leaves a waiting entry, which lives for a much shorter time than a learnt binding.
	EXPECT_FALSE(address_bind_request(3, nullptr, nullptr));

	// Long enough for the bind request to run out, while the learnt binding of device 1 must still
	// be there.
	address_cache_timer(ADDRESS_BIND_REQUEST_SECONDS);
	EXPECT_TRUE(address_get_by_device(1, nullptr, nullptr));
	// The expired bind request frees its slot; a later I-Am binds the device all the same.
	address_add(3, 50, &a);
	EXPECT_TRUE(address_get_by_device(3, nullptr, nullptr));
	address_remove_device(3);

	// Timers come in 16-bit steps; a day takes several of them.
	for (unsigned elapsed = 0; elapsed < ADDRESS_CACHE_TTL_SECONDS; elapsed += 60000)
		address_cache_timer(60000);
	EXPECT_FALSE(address_get_by_device(1, nullptr, nullptr));
	EXPECT_TRUE(address_get_by_device(2, nullptr, nullptr));

	// An I-Am of a static device from elsewhere changes nothing: it stays where it was bound.
	EXPECT_EQ(address_add(2, 1476, &a), ADDRESS_ADD_BOUND_ELSEWHERE);
	// Goes at least one step past the full lifetime, to show that the refused I-Am did not turn
	// the static entry into one that expires.
	for (unsigned elapsed = 0; elapsed < ADDRESS_CACHE_TTL_SECONDS + 60000; elapsed += 60000)
		address_cache_timer(60000);
	BACnet_Device_Address found{};
	ASSERT_TRUE(address_get_by_device(2, nullptr, &found));
	// The address must still be b, not the a that the refused I-Am carried.
	EXPECT_TRUE(address_match(&found, &b));
}

TEST_F(AddressCache, AFullCacheGivesWayToNewBindings)
{
	for (uint32_t device = 0; device < MAX_ADDRESS_CACHE; ++device)
	{
		// The cast keeps the low eight bits, so the addresses are distinct only while
		// MAX_ADDRESS_CACHE is at most 256. With a larger cache two devices would share an
		// address, and the later one would end the earlier one's binding.
		const BACnet_Device_Address address = bipAddress(static_cast<uint8_t>(device));
		address_add(device, 480, &address);
		address_cache_timer(1); // older entries are closer to expiry
	}
	EXPECT_EQ(address_count(), static_cast<unsigned>(MAX_ADDRESS_CACHE));
	const BACnet_Device_Address address = stranger(9999);
	address_add(9999, 480, &address);
	EXPECT_TRUE(address_get_by_device(9999, nullptr, nullptr));
	// Device 0 was added first and has seen each of the timer steps, so it has the least time
	// left.
	EXPECT_FALSE(address_get_by_device(0, nullptr, nullptr)) << "the entry closest to expiry is replaced";
	// The count stays at the limit, so the new device took over a slot.
	EXPECT_EQ(address_count(), static_cast<unsigned>(MAX_ADDRESS_CACHE));
}

// Who answers at an address, and which address a device answers at, as I-Ams and failed requests change them.
TEST_F(AddressCache, AnAddressAnswersForOneDeviceAndABindingStaysUntilItFails)
{
	const BACnet_Device_Address first = bipAddress(9);
	const BACnet_Device_Address second = bipAddress(10);
	BACnet_Device_Address found{};
	uint32_t device = 0;

	ASSERT_EQ(address_add(2001, 480, &first), ADDRESS_ADD_BOUND);
	// Asking for the device marks its binding as in use. Even such a binding has to end when
	// another device announces itself from the same address.
	ASSERT_TRUE(address_bind_request(2001, nullptr, &found));

	// Another device takes over the address: the old binding ends with its I-Am.
	EXPECT_EQ(address_add(2005, 480, &first), ADDRESS_ADD_BOUND);
	// An address answers for one device at a time, so the lookup by address must now give 2005 and
	// the old device must be gone.
	EXPECT_FALSE(address_get_by_device(2001, nullptr, nullptr));
	ASSERT_TRUE(address_get_device_id(&first, &device));
	EXPECT_EQ(device, 2005u);

	// A second device with the instance elsewhere leaves the binding in use as it is.
	EXPECT_EQ(address_add(2005, 1476, &second), ADDRESS_ADD_BOUND_ELSEWHERE);
	unsigned maxApdu = 0;
	// The maximum APDU size is checked with the address: the refused I-Am carried 1476, and taking
	// over the size alone would pair it with a device that accepts 480.
	ASSERT_TRUE(address_get_by_device(2005, &maxApdu, &found));
	EXPECT_TRUE(address_match(&found, &first));
	EXPECT_EQ(maxApdu, 480u);
	// The refused address must not be findable either, or the two directions of lookup would
	// contradict each other.
	EXPECT_FALSE(address_get_device_id(&second, &device));

	// Forgetting names the address that failed: a binding elsewhere (already renewed) stays.
	EXPECT_FALSE(address_forget_binding(2005, &second));
	// Naming the address matters when a request fails late: the device may have been bound
	// somewhere else meanwhile, and that newer binding must not be dropped for the old one's
	// failure.
	EXPECT_TRUE(address_get_by_device(2005, nullptr, nullptr));
	ASSERT_TRUE(address_forget_binding(2005, &first));
	EXPECT_FALSE(address_get_by_device(2005, nullptr, nullptr));
	// The device is already unbound, so a second report of the same failure finds nothing to
	// forget.
	EXPECT_FALSE(address_forget_binding(2005, &first));

	// The forgotten device is waited for: its next I-Am binds it where it is now, even with a full cache.
	for (uint32_t number = 0; number < MAX_ADDRESS_CACHE; ++number)
	{
		// As many strangers as the cache has slots, so they would push out the waiting entry if it
		// were treated like an unused binding.
		const BACnet_Device_Address address = stranger(number);
		address_add(500000 + number, 480, &address);
	}
	// The same I-Am was refused as bound elsewhere before; with the old binding forgotten it is
	// accepted.
	EXPECT_EQ(address_add(2005, 1476, &second), ADDRESS_ADD_BOUND);
	ASSERT_TRUE(address_get_by_device(2005, nullptr, &found));
	EXPECT_TRUE(address_match(&found, &second));

	// A static binding is never forgotten.
	address_add_static(7, 480, &first);
	// Refused although device and address both match, since a static entry was set by hand and has
	// no I-Am to wait for.
	EXPECT_FALSE(address_forget_binding(7, &first));
	EXPECT_TRUE(address_get_by_device(7, nullptr, nullptr));
}

TEST_F(AddressCache, AFloodOfUnknownDevicesLeavesTheDevicesInUse)
{
	const BACnet_Device_Address used = bipAddress(1);
	ASSERT_EQ(address_add(1001, 480, &used), ADDRESS_ADD_BOUND);
	// This call is what separates the device from the strangers below: they are announced but
	// nobody has asked for them, so their slots may be reused first.
	ASSERT_TRUE(address_bind_request(1001, nullptr, nullptr));
	EXPECT_FALSE(address_bind_request(1002, nullptr, nullptr)); // asked for, not yet announced

	unsigned refused = 0;
	// The 3000 strangers are meant to outnumber the slots by far. The timer advances once in 20
	// passes, 150 seconds in total, so that their remaining lifetimes differ.
	for (uint32_t number = 0; number < 3000; ++number)
	{
		const BACnet_Device_Address address = stranger(number);
		if (number % 20 == 0)
			address_cache_timer(1); // older strangers are closer to expiry; the bind request still waits
		// Counts only the refusals for lack of room; each stranger is expected to find a slot by
		// replacing another one.
		refused += address_add(100000 + number, 480, &address) == ADDRESS_ADD_NO_ROOM ? 1 : 0;
	}
	EXPECT_EQ(refused, 0u) << "strangers give way to each other";
	EXPECT_TRUE(address_get_by_device(1001, nullptr, nullptr));
	const BACnet_Device_Address later = bipAddress(3);
	// The waiting request kept its slot through the flood, so the late answer can still be bound.
	EXPECT_EQ(address_add(1002, 480, &later), ADDRESS_ADD_BOUND);
	EXPECT_TRUE(address_get_by_device(1002, nullptr, nullptr));
	// 102999 is 100000 + 2999, the last number of the loop.
	EXPECT_TRUE(address_get_by_device(102999, nullptr, nullptr)) << "the newest stranger has a slot";

	// A bind request takes a stranger's slot too; with only used devices left, an unknown one is refused.
	for (uint32_t device = 0; device < MAX_ADDRESS_CACHE; ++device)
		address_bind_request(device, nullptr, nullptr);
	EXPECT_TRUE(address_get_by_device(1001, nullptr, nullptr));
	EXPECT_TRUE(address_get_by_device(1002, nullptr, nullptr));
	const BACnet_Device_Address unknown = bipAddress(99);
	// The slots now hold waiting requests and used bindings, neither of which gives way to a
	// device that nobody asked for.
	EXPECT_EQ(address_add(4000000, 480, &unknown), ADDRESS_ADD_NO_ROOM);
}

// Needs no fixture, because comparing two addresses does not touch the cache.
TEST(AddressMatch, ComparesEveryFieldInUse)
{
	const BACnet_Device_Address base = behindRouter(1, 5, 7);
	BACnet_Device_Address same = base;
	same.mac[6] = 0x55; // beyond mac_len: not compared
	same.adr[3] = 0x66; // beyond adr_len: not compared
	EXPECT_TRUE(address_match(&base, &same));

	// Each variation starts again from base, so exactly one field differs and a failure points to
	// the field that was not compared.
	BACnet_Device_Address other = base;
	other.net = 6;
	EXPECT_FALSE(address_match(&base, &other));
	other = base;
	other.adr[0] = 8;
	EXPECT_FALSE(address_match(&base, &other));
	other = base;
	other.mac[3] = 2;
	EXPECT_FALSE(address_match(&base, &other));
	other = base;
	// The station octets are still there, but a length of 0 takes them out of use, so the lengths
	// themselves must be compared.
	other.adr_len = 0;
	EXPECT_FALSE(address_match(&base, &other));
	// A null address matches nothing and is no error.
	EXPECT_FALSE(address_match(&base, nullptr));
}

TEST_F(AddressCache, ListEncodesLocalMacsAndRemoteStationsAndStopsAtTheLimit)
{
	const BACnet_Device_Address local = bipAddress(10);
	const BACnet_Device_Address remote = behindRouter(1, 1001, 0x2A);
	address_add(10, 480, &local);
	address_add(11, 480, &remote);

	uint8_t apdu[MAX_APDU];
	const int length = address_list_encode(apdu, sizeof(apdu));
	// The indexes below rely on the entries coming out in the order in which they were added to
	// the empty cache.
	const std::vector<Binding> bindings = decodeBindings(apdu, length);
	ASSERT_EQ(bindings.size(), 2u);
	EXPECT_EQ(bindings[0].device, 10u);
	// Network 0 says that the MAC is one on the local network.
	EXPECT_EQ(bindings[0].net, 0u);
	EXPECT_EQ(bindings[0].mac, std::vector<uint8_t>(local.mac, local.mac + 6));
	EXPECT_EQ(bindings[1].device, 11u);
	EXPECT_EQ(bindings[1].net, 1001u);
	// For the remote device the list gives its station address behind the router, not the router's
	// six octets.
	EXPECT_EQ(bindings[1].mac, std::vector<uint8_t>{0x2A});

	// Only whole entries: a limit one octet short of both gives the first alone.
	const int first = address_list_encode(apdu, static_cast<unsigned>(length - 1));
	// In BACnet's encoding the local entry takes 5 + 2 + 8 = 15 octets and the remote one 5 + 3 +
	// 2 = 10. One octet less than these 25 leaves no room for the second entry, which must be
	// dropped whole, or decoding would fail on its remains.
	EXPECT_EQ(decodeBindings(apdu, first).size(), 1u);
	EXPECT_EQ(address_list_encode(apdu, 0), 0);
}

struct RangeCase
{
	const char* name;
	int requestType;
	// Position in the list, counted from 1; it has no effect when the whole list is read.
	uint32_t reference;
	// The sign gives the direction: a positive count reads on from the reference, a negative one
	// reads up to it, and both include the entry at the reference.
	int32_t count;
	// In list order, also for ranges that count backward.
	std::vector<uint32_t> devices;
	bool firstItem;
	bool lastItem;
	bool moreItems;
};

class AddressRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(AddressRange, ReadsTheRangeOfBindings)
{
	const RangeCase& c = GetParam();
	// This fixture does not derive from AddressCache, so the test has to clear the shared cache
	// itself.
	address_init();
	// Numbering starts at 1, so the device number equals the position in the list and the expected
	// rows can be read as either.
	for (uint32_t device = 1; device <= 5; ++device)
	{
		const BACnet_Device_Address address = bipAddress(static_cast<uint8_t>(device));
		address_add(device, 480, &address);
	}
	BACnet_Read_Range_Data request{};
	request.object_type = OBJECT_DEVICE;
	request.object_property = PROP_DEVICE_ADDRESS_BINDING;
	request.array_index = BACNET_ARRAY_ALL;
	request.RequestType = c.requestType;
	request.Range.RefIndex = c.reference;
	request.Count = c.count;
	// Octets of the answer that are already spoken for; they reduce the room left for entries
	// within MAX_APDU.
	request.Overhead = 20;
	uint8_t apdu[MAX_APDU];
	const int length = rr_address_list_encode(apdu, &request);
	// A negative length means a refused request. An empty range is no error and gives length 0, so
	// 0 has to pass here.
	ASSERT_GE(length, 0);
	std::vector<uint32_t> devices;
	for (const Binding& binding : decodeBindings(apdu, length))
		devices.push_back(binding.device);
	EXPECT_EQ(devices, c.devices);
	// ItemCount is written back by the encoder and has to agree with what was actually encoded.
	EXPECT_EQ(request.ItemCount, c.devices.size());
	EXPECT_EQ(bitstring_bit(&request.ResultFlags, RESULT_FLAG_FIRST_ITEM), c.firstItem);
	EXPECT_EQ(bitstring_bit(&request.ResultFlags, RESULT_FLAG_LAST_ITEM), c.lastItem);
	EXPECT_EQ(bitstring_bit(&request.ResultFlags, RESULT_FLAG_MORE_ITEMS), c.moreItems);
}

// A reference of 5 with count -2 covers positions 4 and 5; a reference of 2 with count -5 is cut
// to positions 1 and 2. A reference outside the list gives an empty result with no flag set. The
// more-items flag stays false even for {1, 2} out of five, because the requested count was met; it
// reports entries left out for lack of room.
const RangeCase RANGES[] = {
	{"all", RR_READ_ALL, 0, 0, {1, 2, 3, 4, 5}, true, true, false},
	{"forward from the start", RR_BY_POSITION, 1, 2, {1, 2}, true, false, false},
	{"forward past the end", RR_BY_POSITION, 4, 10, {4, 5}, false, true, false},
	{"backward from the end", RR_BY_POSITION, 5, -2, {4, 5}, false, true, false},
	{"backward past the start", RR_BY_POSITION, 2, -5, {1, 2}, true, false, false},
	{"reference beyond the list", RR_BY_POSITION, 6, 2, {}, false, false, false},
	{"reference 0", RR_BY_POSITION, 0, 2, {}, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Device_Address_Binding, AddressRange, ::testing::ValuesIn(RANGES),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
	                         // GoogleTest allows no blanks in test names, so "reference 0" becomes
	                         // "reference_0".
	                         std::string name;
	                         for (const char* c = info.param.name; *c; ++c)
		                         name += *c == ' ' ? '_' : *c;
	                         return name;
                         });

TEST_F(AddressCache, RangeStopsWhereTheAnswerIsFullAndSaysMoreFollow)
{
	for (uint32_t device = 1; device <= 100; ++device)
	{
		const BACnet_Device_Address address = bipAddress(static_cast<uint8_t>(device));
		address_add(device, 480, &address);
	}
	BACnet_Read_Range_Data request{};
	request.RequestType = RR_READ_ALL;
	request.Overhead = MAX_APDU - 100; // room for a few entries only
	uint8_t apdu[MAX_APDU];
	// The overhead leaves 100 octets. An entry with a local MAC takes 15, so at most six of the
	// 100 devices fit: six make 90 octets and a seventh would need 105.
	const int length = rr_address_list_encode(apdu, &request);
	ASSERT_GT(length, 0);
	EXPECT_LE(length, 100);
	EXPECT_EQ(decodeBindings(apdu, length).size(), request.ItemCount);
	EXPECT_TRUE(bitstring_bit(&request.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	// The last-item flag must stay clear when the answer was cut short; together with the
	// more-items flag it tells the client to ask again for the rest.
	EXPECT_FALSE(bitstring_bit(&request.ResultFlags, RESULT_FLAG_LAST_ITEM));
	EXPECT_TRUE(bitstring_bit(&request.ResultFlags, RESULT_FLAG_MORE_ITEMS));
}

TEST_F(AddressCache, RangeRefusesSequenceTimeAndAnEmptyCount)
{
	for (int type : {RR_BY_SEQUENCE, RR_BY_TIME})
	{
		BACnet_Read_Range_Data request{};
		request.RequestType = type;
		// A count other than 0, so that the refusal can only come from the kind of range.
		request.Count = 1;
		uint8_t apdu[MAX_APDU];
		EXPECT_EQ(rr_address_list_encode(apdu, &request), BACNET_STATUS_ERROR);
		EXPECT_EQ(request.error_class, ERROR_CLASS_SERVICES);
	}
	// A fresh request, so an error code left by the loop above cannot satisfy the check below.
	BACnet_Read_Range_Data request{};
	request.RequestType = RR_BY_POSITION;
	request.Range.RefIndex = 1;
	// The cache is empty here, but a reference beyond the list alone would give an empty range and
	// no error, so it is the count of 0 that is refused.
	request.Count = 0;
	uint8_t apdu[MAX_APDU];
	EXPECT_EQ(rr_address_list_encode(apdu, &request), BACNET_STATUS_ERROR);
	EXPECT_EQ(request.error_code, ERROR_CODE_PARAMETER_OUT_OF_RANGE);
}

} // namespace
