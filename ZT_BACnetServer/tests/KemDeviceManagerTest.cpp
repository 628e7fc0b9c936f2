// The device managers over a real database: loading with the object factory, the gateway information of
// routed devices, peripheral values handed to the bound objects, ReinitializeDevice, and the stack's device
// and routing callbacks on the devices they hold.

#include "KemDeviceManager.h"
#include "ZT_BACnetServer/KemSystemClock.h"
#include "Objects/KemObjectAnalogValue.h"

#include "TestSupport.h"

#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Utility/Notification.h"

#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/strings.h>

#include <Poco/AutoPtr.h>
#include <Poco/Data/DataException.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ZT::BACnet::Server;
using ZT::Peripherals::DataPortValue;
using ZT::Utility::Notification;

namespace {

/// A device manager whose Device object has the given instance and whose MAC is one octet.
KemDeviceManager deviceManager(int instance, std::uint16_t net, std::uint8_t mac)
{
	// The manager is built on the stack and handed back by value, so a test can push the result
	// straight into the global vector. No database row is read for it.
	KemDeviceManager manager;
	// The row id and the instance number are separate keys: instance 2001 gets row id 2101. Two
	// managers built for 2001 therefore agree in both and differ just in network and MAC.
	Poco::AutoPtr<KemObjectDevice> pDevice(new KemObjectDevice(100 + instance, instance));
	manager._objects[pDevice->getObjectIdentifier()] = pDevice;
	// This is a plain pointer that owns nothing. The entry made in _objects the line before keeps
	// the Device object alive once pDevice goes out of scope, so both have to be set together.
	manager._pDeviceObject = pDevice.get();
	manager._deviceAddress.net = net;
	// The length has to match the one octet stored below, because address lookups compare the
	// length as well as the bytes.
	manager._deviceAddress.mac_len = 1;
	manager._deviceAddress.mac[0] = mac;
	return manager;
}

/// Devices held in memory: the controller's 1000 and routed devices 2001, 2002 (network 5) and 2001 again
/// (network 6).
class DeviceManagers: public ::testing::Test
{
protected:
	// The list of managers is static and outlives a test, so it is emptied before it is filled.
	// The order of the four pushes fixes the indexes 0 to 3 that the tests use.
	void SetUp() override
	{
		KemDeviceManager::clearAll();
		// Index 0 is the place of the gateway: getGatewayDeviceManager answers with this entry,
		// and it is the current device until another one is selected.
		KemDeviceManager::_globalDeviceManagers.push_back(deviceManager(1000, 0, 0xA0));
		KemDeviceManager::_globalDeviceManagers.push_back(deviceManager(2001, 5, 0xA1));
		KemDeviceManager::_globalDeviceManagers.push_back(deviceManager(2002, 5, 0xA2));
		// Instance 2001 now stands at index 1 and at index 3. That makes a search by instance
		// ambiguous on purpose, so tests can tell the first match from the current device.
		KemDeviceManager::_globalDeviceManagers.push_back(deviceManager(2001, 6, 0xA3));
	}

	void TearDown() override
	{
		// Runs before the fixture's members are destroyed, so the devices are released while the
		// database still exists.
		KemDeviceManager::clearAll();
	}

	ZT::Test::TestDatabase db;

	/// The instances Routed_Device_GetNext walks for the destination, as "instance@cursor" items.
	static std::string walk(std::uint16_t net, std::uint8_t adrLen, std::uint8_t adr)
	{
		// Zero initialisation leaves the fields that are not set below at 0, so a walk depends on
		// the network, the address length and the first address octet alone.
		BACnet_Device_Address destination{};
		destination.net = net;
		destination.adr_len = adrLen;
		destination.adr[0] = adr;
		// The list of reachable networks ends with -1. Networks 5 and 6 are in it, 7 is not.
		const int dnets[] = {5, 6, -1};
		std::string seen;
		int cursor = 0;
		// The callback moves the cursor itself. The limit of 10 rounds is well above the four
		// devices and keeps a cursor that fails to end from hanging the test.
		for (int i = 0; i < 10 && Routed_Device_GetNext(&destination, dnets, &cursor); ++i)
			seen += std::to_string(Routed_Device_Get_Current_Device_Instance()) + "@" + std::to_string(cursor) + " ";
		// The final cursor is part of the text, so a walk that selects nothing still shows where
		// the cursor was left.
		return seen + "end@" + std::to_string(cursor);
	}
};

} // namespace

TEST_F(DeviceManagers, FindDeviceManagerWalksInOrderAndOptionallyMakesTheFoundOneCurrent)
{
	EXPECT_EQ(deviceManagersSize(), 4u);
	// SetUp selected no device and cleared the list first, so this also checks that the gateway is
	// found by position and not through a selection.
	EXPECT_EQ(getGatewayDeviceManager()->getDeviceInstanceNr(), 1000u);

	// With false the search is a pure lookup: 2002 is found at index 2 while index 0 stays
	// current.
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2002, false), getDeviceManager(2));
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(0));
	EXPECT_TRUE(isCurrentDeviceGateway());

	// The current device is 1000 and does not match, so the search goes from the front and meets
	// the 2001 at index 1 before the one at index 3.
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2001, true), getDeviceManager(1));
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(1));
	EXPECT_FALSE(isCurrentDeviceGateway());

	// A search that fails must not disturb the selection, even when it was asked to select: index
	// 1 from the step before stays current.
	EXPECT_EQ(KemDeviceManager::findDeviceManager(4242, true), nullptr);
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(1));
}

TEST_F(DeviceManagers, TheCurrentDeviceIsPreferredWhenItsInstanceMatches)
{
	// Index 3 is the second device with instance 2001. Selecting it first is what separates this
	// test from a plain search, which would give index 1.
	ASSERT_EQ(setCurrentDeviceManager(3), getDeviceManager(3));
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2001, true), getDeviceManager(3));
	// The callback answers with the index in the list, not with the instance: 3 for the current
	// 2001, then 2 for 2002. An unknown instance gives -1 and leaves index 2 selected, as the last
	// check shows.
	EXPECT_EQ(Routed_Device_Set_Current_Device(2001), 3);
	EXPECT_EQ(Routed_Device_Set_Current_Device(2002), 2);
	EXPECT_EQ(Routed_Device_Set_Current_Device(9), -1);
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(2));
}

TEST_F(DeviceManagers, IndexLookupsOutsideTheVectorGiveNullAndChangeNothing)
{
	// Four devices have the indexes 0 to 3, so 4 is the first index past the end.
	EXPECT_EQ(setCurrentDeviceManager(4), nullptr);
	EXPECT_EQ(getDeviceManager(4), nullptr);
	// Here -1 has a meaning of its own, the current device, so -2 is the first negative number
	// that is refused.
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(-2), nullptr);
	// A valid index also selects the device. The next call depends on that: -1 then answers with
	// index 2, and the refused index 9 leaves it there.
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(2), getDeviceManager(2));
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(-1), getDeviceManager(2));
	EXPECT_EQ(KemDeviceManager::getRoutedDeviceObject(9), nullptr);
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(2));
}

TEST_F(DeviceManagers, ClearAllLeavesNoDeviceAndNoCurrentDevice)
{
	// A device other than the first is selected beforehand, so the test notices if clearing the
	// list left an old selection behind.
	KemDeviceManager::findDeviceManager(2002, true);
	KemDeviceManager::clearAll();
	EXPECT_EQ(deviceManagersSize(), 0u);
	EXPECT_EQ(getCurrendDeviceManager(), nullptr);
	EXPECT_EQ(KemDeviceManager::findDeviceManager(2002, false), nullptr);
	// The callbacks answer without a device.
	EXPECT_EQ(Device_Object_Instance_Number(), 0u);
	EXPECT_FALSE(Device_Valid_Object_Id(OBJECT_DEVICE, 2002));
}

TEST_F(DeviceManagers, RoutedDeviceGetNextSelectsTheDevicesADestinationReaches)
{
	// One destination and the walk it must give. The expected text carries both the instance
	// selected and the cursor after it, so a wrong device and a wrong stop both show up.
	struct Case
	{
		const char* name;
		std::uint16_t net;
		// Length 0 addresses all stations of the network. With length 1 the octet in adr is
		// compared with the MAC, so 0xA2 on network 5 picks device 2002.
		std::uint8_t adrLen;
		std::uint8_t adr;
		// The cursor is the index to try next. For network 5, 2001 at index 1 leaves 2 and 2002 at
		// index 2 leaves 3; the next call finds index 3 on network 6, selects nothing and ends
		// with -1.
		const char* walked;
	};
	// After the last device of the table the cursor is -1 (none follows), never an index past the end.
	const Case cases[] = {
		{"global broadcast", 0xFFFF, 0, 0, "1000@1 2001@2 2002@3 2001@-1 end@-1"},
		{"the local network: the controller's device only", 0, 0, 0, "1000@-1 end@-1"},
		{"a remote broadcast reaches its own network only", 5, 0, 0, "2001@2 2002@3 end@-1"},
		{"the other network, whose device is the last", 6, 0, 0, "2001@-1 end@-1"},
		{"one station", 5, 1, 0xA2, "2002@3 end@-1"},
		{"a station of another network", 5, 1, 0xA3, "end@-1"},
		{"a network not in the list", 7, 0, 0, "end@-1"},
	};
	for (const Case& c: cases)
		EXPECT_EQ(walk(c.net, c.adrLen, c.adr), c.walked) << c.name;
}

TEST_F(DeviceManagers, RoutingCallbacksCheckAddressesNetworksAndServices)
{
	// The array has eight octets so that the lookup with length 8 further down stays inside it.
	// The first octet is the MAC of the device at index 1.
	const std::uint8_t mac[8] = {0xA1, 0, 0, 0, 0, 0, 0, 0};
	// An address of length 0 matches without being looked at, which is why a null pointer is
	// allowed here.
	EXPECT_TRUE(Routed_Device_Address_Lookup(1, 0, nullptr));
	EXPECT_TRUE(Routed_Device_Address_Lookup(1, 1, mac));
	// The device at index 2 has MAC 0xA2, so 0xA1 is refused. In the next call the first octet
	// fits device 1, but a length of 8 does not match its one-octet MAC.
	EXPECT_FALSE(Routed_Device_Address_Lookup(2, 1, mac));
	EXPECT_FALSE(Routed_Device_Address_Lookup(1, 8, mac));
	// Indexes outside the list are refused even though the empty address would match any device.
	EXPECT_FALSE(Routed_Device_Address_Lookup(4, 0, nullptr));
	EXPECT_FALSE(Routed_Device_Address_Lookup(-1, 0, nullptr));
	// An accepted lookup selects its device, and the refused ones after it did not move the
	// selection. The address and approval checks below rely on index 1 being current.
	EXPECT_EQ(getCurrendDeviceManager(), getDeviceManager(1));

	// A list that holds nothing but its end mark. The local network 0 and the broadcast network
	// 0xFFFF are valid without being listed, a remote network is not.
	const int none[] = {-1};
	EXPECT_TRUE(Routed_Device_Is_Valid_Network(0, none));
	EXPECT_TRUE(Routed_Device_Is_Valid_Network(0xFFFF, none));
	EXPECT_FALSE(Routed_Device_Is_Valid_Network(5, none));

	BACnet_Device_Address address{};
	routed_get_my_address(&address);
	EXPECT_EQ(address.net, 5);
	EXPECT_EQ(address.mac[0], 0xA1);
	// A null destination has to be tolerated; the check is that the call returns.
	routed_get_my_address(nullptr);

	std::uint8_t reply[8] = {};
	// The result is the length of the reject message: 0 lets the service through. ReadProperty is
	// open to a routed device.
	EXPECT_EQ(Routed_Device_Service_Approval(SERVICE_CONFIRMED_READ_PROPERTY, 0, reply, 9), 0);
	// Without a buffer no message can be written, but the refusal still has to show, so the result
	// is 1 and not 0.
	EXPECT_EQ(Routed_Device_Service_Approval(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, 0, nullptr, 9), 1);
	ASSERT_EQ(Routed_Device_Service_Approval(SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, 0, reply, 9), 3);
	// The three octets are the Reject PDU type in the high four bits, the invoke id 9 that was
	// passed in, and the reason.
	EXPECT_EQ(reply[0], 0x60);
	EXPECT_EQ(reply[1], 9);
	EXPECT_EQ(reply[2], REJECT_REASON_UNRECOGNIZED_SERVICE);
	// The same service is approved once the gateway is current: restarting belongs to the
	// controller's own device, not to a routed one.
	setCurrentDeviceManager(0);
	EXPECT_EQ(Routed_Device_Service_Approval(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, 0, reply, 9), 0);
}

TEST_F(DeviceManagers, ReadPropertyOfAnUnknownObjectIsAnObjectError)
{
	// No buffer is supplied, because the lookup of the object has to fail before a value is
	// encoded. The devices of this fixture hold nothing but their Device object.
	BACnet_Read_Property_Data request{};
	request.object_type = OBJECT_ANALOG_VALUE;
	request.object_instance = 7;
	request.object_property = PROP_PRESENT_VALUE;
	request.array_index = BACNET_ARRAY_ALL;
	// The return value says just that the read failed. The class and code to send to the peer are
	// placed in the request itself.
	EXPECT_EQ(Device_Read_Property(&request), BACNET_STATUS_ERROR);
	EXPECT_EQ(request.error_class, ERROR_CLASS_OBJECT);
	EXPECT_EQ(request.error_code, ERROR_CODE_UNKNOWN_OBJECT);

	// Writing reports failure as false instead of a status number, but must give the same class
	// and code as reading.
	BACnet_Write_Property_Data write{};
	write.object_type = OBJECT_ANALOG_VALUE;
	write.object_instance = 7;
	write.object_property = PROP_PRESENT_VALUE;
	EXPECT_FALSE(Device_Write_Property(&write));
	EXPECT_EQ(write.error_class, ERROR_CLASS_OBJECT);
	EXPECT_EQ(write.error_code, ERROR_CODE_UNKNOWN_OBJECT);
}

TEST_F(DeviceManagers, ReinitializeDeviceNeedsTheConfiguredPasswordExactly)
{
	struct Case
	{
		const char* configured;
		const char* sent;
		bool accepted;
		// Looked at for refused cases alone; ERROR_CODE_OTHER in the accepted row is a filler.
		BACNET_ERROR_CODE refusal;
	};
	// Without a configured password nobody may restart the device.
	const Case cases[] = {
		{"Secret", "Secret", true, ERROR_CODE_OTHER},
		{"Secret", "secret", false, ERROR_CODE_PASSWORD_FAILURE},
		{"Secret", "Secret ", false, ERROR_CODE_PASSWORD_FAILURE},
		{"Secret", "", false, ERROR_CODE_PASSWORD_FAILURE},
		{"", "", false, ERROR_CODE_SERVICE_REQUEST_DENIED},
		{"", "anything", false, ERROR_CODE_SERVICE_REQUEST_DENIED},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(std::string(c.configured) + " / " + c.sent);
		// The password is the third argument. The clock's configuration is static, so each case
		// replaces the one before it.
		KemSystemClock::configure(true, "", c.configured, "");
		// Communication is switched off first, with duration 0 for no time limit. An accepted
		// restart must switch it on again, and a refused one must leave it off, which makes the
		// effect visible without restarting anything.
		dcc_set_status_duration(COMMUNICATION_DISABLE, 0);
		BACnet_Reinitialize_Device_Data request{};
		request.state = BACNET_REINIT_WARMSTART;
		characterstring_init_ansi(&request.password, c.sent);
		EXPECT_EQ(getGatewayDeviceManager()->deviceReinitialize(request), c.accepted);
		if (c.accepted)
			EXPECT_TRUE(dcc_communication_enabled());
		else
		{
			// The two refusals differ in class as well: a wrong password is a security error,
			// while a device with no configured password denies the service as such.
			EXPECT_EQ(request.error_class, c.refusal == ERROR_CODE_PASSWORD_FAILURE ? ERROR_CLASS_SECURITY : ERROR_CLASS_SERVICES);
			EXPECT_EQ(request.error_code, c.refusal);
			EXPECT_TRUE(dcc_communication_disabled());
		}
	}
	// Both the communication state and the clock's configuration belong to the whole process, so
	// they are put back for the tests that run later.
	dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	KemSystemClock::configure(true, "", "", "");
}

TEST(KemDeviceManager, ADeviceWithoutDeviceObjectHasNoInstance)
{
	// Asking the manager directly throws when it has no Device object. The stack's callback
	// Device_Object_Instance_Number answers 0 in the case without devices instead.
	KemDeviceManager manager;
	EXPECT_THROW(manager.getDeviceInstanceNr(), Poco::NullPointerException);
	EXPECT_THROW(manager.getDeviceVendorIdentifier(), Poco::NullPointerException);
}

namespace {

/// An Analog Value that records what the device managers hand it, and refuses debounced values when asked.
class RecordingValue: public KemObjectAnalogValue
{
public:
	RecordingValue(int id, int instance, bool refuse): KemObjectAnalogValue(id, instance), _refuse(refuse) {}

	// The base class is not called in the overrides, so a call leaves a text in the list and
	// nothing else happens to the object.
	void pulse(int propertyId) override { calls.push_back("pulse " + std::to_string(propertyId)); }

	void debounced(int propertyId, const DataPortValue&) override
	{
		// The exception comes before the entry is made, so a refusing object keeps an empty list
		// however often it is called.
		if (_refuse)
			throw Poco::DataException("refused");
		calls.push_back("debounced " + std::to_string(propertyId));
	}

	bool setReliability(std::uint32_t reliability, bool force) override
	{
		// The force flag is part of the text, so a forced call would not compare equal to the
		// plain one the tests expect.
		calls.push_back("reliability " + std::to_string(reliability) + (force ? " forced" : ""));
		return false;
	}

	std::vector<std::string> calls;

private:
	bool _refuse;
};

// Port 10 is bound to the Present_Value of both objects and port 11 to the Relinquish_Default of
// the second. The bindings are filled in by hand, so no rows have to be loaded.
class PortValues: public ::testing::Test
{
protected:
	void SetUp() override
	{
		KemDeviceManager::clearAll();
		// The refusing object is bound first. Were it last, a refusal that broke off the
		// distribution would go unnoticed.
		first = new RecordingValue(1, 1, true);
		second = new RecordingValue(2, 2, false);
		// This manager gets no Device object: handing out port values goes through the bindings
		// and does not ask for one.
		KemDeviceManager manager;
		manager._objects[first->getObjectIdentifier()] = first;
		manager._objects[second->getObjectIdentifier()] = second;
		KemDeviceManager::_globalDeviceManagers.push_back(manager);
		auto& bindings = KemDeviceManager::_deviceObjectsByPresentValueIdDvPort;
		bindings[10].push_back(KemDeviceManager::PortObjectProperty(first.get(), PROP_PRESENT_VALUE));
		bindings[10].push_back(KemDeviceManager::PortObjectProperty(second.get(), PROP_PRESENT_VALUE));
		bindings[11].push_back(KemDeviceManager::PortObjectProperty(second.get(), PROP_RELINQUISH_DEFAULT));
	}

	void TearDown() override
	{
		KemDeviceManager::clearAll();
	}

	ZT::Test::TestDatabase db;
	// The fixture holds its own references, so the recorded calls can be read whatever the manager
	// does with its entries.
	Poco::AutoPtr<RecordingValue> first;
	Poco::AutoPtr<RecordingValue> second;
};

} // namespace

TEST_F(PortValues, EachBoundPropertyGetsTheValueByItsAction)
{
	// The number 5 serves as a pulse's value, where it leaves no trace in the record, and as a
	// reliability, where it appears as "reliability 5".
	DataPortValue five(DataPortValue::VT_UNSIGNED);
	five.setValue(Poco::Any(5u), DataPortValue::VT_UNSIGNED);

	KemDeviceManager::covEvent(10, Notification::PULSE, five);
	KemDeviceManager::covEvent(10, Notification::VALUE_RELIABILITY, five);
	// Port 11 feeds Relinquish_Default, so this reliability must be dropped, while the pulse after
	// it is delivered as property 104.
	KemDeviceManager::covEvent(11, Notification::VALUE_RELIABILITY, five);
	KemDeviceManager::covEvent(11, Notification::PULSE, five);
	// Neither of these may leave an entry: READ is no action for a bound object, and port 12 has
	// no binding at all.
	KemDeviceManager::covEvent(10, Notification::READ, five);
	KemDeviceManager::covEvent(12, Notification::PULSE, five);

	// A pulse counts and leaves the reliability alone; reliability is taken for Present_Value only.
	const std::vector<std::string> expectedFirst = {"pulse 85", "reliability 5"};
	// The second object sees port 10 like the first and then the pulse of port 11. The order of
	// the entries is checked too, since whole vectors are compared.
	const std::vector<std::string> expectedSecond = {"pulse 85", "reliability 5", "pulse 104"};
	EXPECT_EQ(first->calls, expectedFirst);
	EXPECT_EQ(second->calls, expectedSecond);
}

TEST_F(PortValues, AnObjectThatRefusesAValueDoesNotKeepItFromTheOthers)
{
	DataPortValue on(DataPortValue::VT_UNSIGNED);
	on.setValue(Poco::Any(0x0101u), DataPortValue::VT_UNSIGNED);
	KemDeviceManager::covEvent(10, Notification::DEBOUNCED_VALUE, on);
	// Sent twice to show that a refusal does not end the binding or the distribution: the second
	// object receives both values, as 85 is the number of Present_Value.
	KemDeviceManager::covEvent(10, Notification::DEBOUNCED_VALUE, on);
	EXPECT_TRUE(first->calls.empty());
	const std::vector<std::string> expected = {"debounced 85", "debounced 85"};
	EXPECT_EQ(second->calls, expected);
}

namespace {

/// The controller's device 4711 with two objects, a routed device behind network 1001, and rows that are
/// not loaded (a disabled object, a template device, a disabled gateway's device).
class Loading: public ::testing::Test
{
protected:
	void SetUp() override
	{
		KemDeviceManager::clearAll();
		// Device 1 is the controller's own. Device 2 sits behind gateway 1, which is enabled with
		// network 1001; device 3 is a template there; device 4 is behind gateway 2, which is
		// disabled.
		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, enabled) VALUES (3, 1, 1, 1);"
			"INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
			"INSERT INTO bn_gw (id_bn_gw, id_bn_device, dnet, id_dv_bus, enabled) VALUES (1, 1, 1001, 3, 1), (2, 1, 1002, 3, 0);"
			"INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, enabled, template) VALUES "
			"(2, 1, 1, 1, 0), (3, 1, 1, 1, 1), (4, 2, 1, 1, 0);");
		object(1, 1, OBJECT_DEVICE, 4711, "Controller");
		object(2, 1, OBJECT_ANALOG_VALUE, 3, "Setpoint");
		// The instance -1 stands for "none given" and makes the loader fall back on the row id,
		// here 3. It then shares its number with the Analog Value above but not its type.
		object(3, 1, OBJECT_BINARY_VALUE, -1, "Door");
		object(4, 1, OBJECT_ANALOG_VALUE, 4, "Disabled", false);
		object(5, 2, OBJECT_DEVICE, 5001, "Routed");
		object(6, 2, OBJECT_ANALOG_VALUE, 1, "Routed value");
		object(7, 3, OBJECT_DEVICE, 5002, "Template");
		object(8, 4, OBJECT_DEVICE, 5003, "Behind a disabled gateway");
	}

	void TearDown() override
	{
		KemDeviceManager::clearAll();
	}

	void object(int id, int device, BACNET_OBJECT_TYPE type, int instance, const std::string& name, bool enabled = true)
	{
		// Adds the object row and then its Object_Name, property type 77. The SELECT finds the id
		// that links this property to the object type and inserts nothing if the type has no such
		// link. A port of -1 means no port.
		db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES ("
			+ std::to_string(id) + ", " + std::to_string(device) + ", " + std::to_string(type) + ", " + std::to_string(instance)
			+ ", " + (enabled ? "1" : "0") + ");"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT " + std::to_string(id) + ", id_bn_properties_in_object, -1, '" + name + "' FROM bn_properties_in_object "
			"WHERE id_bn_object_type=" + std::to_string(type) + " AND id_bn_property_type=77");
	}

	static BACnet_Character_String name(const char* text)
	{
		BACnet_Character_String name{};
		characterstring_init_ansi(&name, text);
		return name;
	}

	ZT::Test::TestDatabase db;
};

} // namespace

TEST_F(Loading, EveryEnabledObjectOfTheDeviceAndItsRoutedDevicesIsServed)
{
	// Eight object rows exist. Row 4 is disabled, row 7 belongs to the template and row 8 to the
	// disabled gateway, which leaves 5.
	EXPECT_EQ(KemDeviceManager::dbGetObjects(1), 5);
	ASSERT_EQ(deviceManagersSize(), 2u);

	KemDeviceManager& own = *getDeviceManager(0);
	EXPECT_EQ(own.getDeviceInstanceNr(), 4711u);
	// The Device object counts as an object of its own device, next to Analog Value 3 and Binary
	// Value 3.
	EXPECT_EQ(own.objectCount(), 3u);
	EXPECT_EQ(own.deviceAddress().net, 0);
	EXPECT_FALSE(own.getObject(OBJECT_ANALOG_VALUE, 3).isNull());
	// A negative instance number is replaced by the object's row id.
	EXPECT_FALSE(own.getObject(OBJECT_BINARY_VALUE, 3).isNull());
	EXPECT_TRUE(own.getObject(OBJECT_ANALOG_VALUE, 4).isNull());
	const BACnet_Character_String door = name("Door");
	EXPECT_EQ(own.getObject(door), own.getObject(OBJECT_BINARY_VALUE, 3));
	BACnet_Character_String unknown = name("Window");
	EXPECT_TRUE(own.getObject(unknown).isNull());

	KemDeviceManager& routed = *getDeviceManager(1);
	EXPECT_EQ(routed.getDeviceInstanceNr(), 5001u);
	EXPECT_EQ(routed.objectCount(), 2u);
	EXPECT_EQ(routed.deviceAddress().net, 1001);
	// Network and bus both come from the gateway's row, where 1001 is stored with bus 3.
	EXPECT_EQ(routed.getGatewayBusId(), 3);
	EXPECT_FALSE(routed.isApduGatewayDevice());

	// Names and identifiers move with the Device object's writes.
	// Analog Value 3 and Binary Value 3 share the instance number: only the renamed one moves.
	EXPECT_TRUE(own.objectNameChanged((OBJECT_ANALOG_VALUE << 22) | 3, "Target"));
	// An object identifier holds the type above the 22 bits of the instance, so type and instance
	// together form the key and not the number 3 alone.
	const BACnet_Character_String target = name("Target");
	const BACnet_Character_String setpoint = name("Setpoint");
	EXPECT_EQ(own.getObject(target), own.getObject(OBJECT_ANALOG_VALUE, 3));
	EXPECT_EQ(own.getObject(door), own.getObject(OBJECT_BINARY_VALUE, 3));
	// After renaming, the old name must lead nowhere; otherwise one object would answer to two
	// names.
	EXPECT_TRUE(own.getObject(setpoint).isNull());
	EXPECT_FALSE(own.objectNameChanged((OBJECT_ANALOG_INPUT << 22) | 3, "Nothing"));
	EXPECT_FALSE(own.objectNameChanged((OBJECT_ANALOG_VALUE << 22) | 99, "Nothing"));
	// Kept in a variable because it is used again after the move, when it no longer names an
	// object: type 2 and instance 3 give 8388611.
	const unsigned int oldId = (OBJECT_ANALOG_VALUE << 22) | 3;
	// Refused, since this would turn the Analog Value into a Binary Value, and that identifier is
	// in use already.
	EXPECT_FALSE(own.objectInstanceChanged(oldId, (OBJECT_BINARY_VALUE << 22) | 3));
	EXPECT_TRUE(own.objectInstanceChanged(oldId, (OBJECT_ANALOG_VALUE << 22) | 9));
	// The object moved to instance 9 one line before, so a second move from the old identifier
	// finds nothing.
	EXPECT_FALSE(own.objectInstanceChanged(oldId, (OBJECT_ANALOG_VALUE << 22) | 10));
}

TEST_F(Loading, AnObjectThatCannotBeBuiltIsReportedAndTheOthersAreServed)
{
	// Types that are not served, and a second Device object of the device.
	const std::pair<BACNET_OBJECT_TYPE, int> OBJECTS[] = {{OBJECT_PROGRAM, 1}, {OBJECT_CALENDAR, 1}, {OBJECT_DEVICE, 4712}};
	for (const auto& [type, instance]: OBJECTS)
	{
		SCOPED_TRACE(type);
		// Row 9 is reused in each round, so the one from the round before is removed, its
		// properties first and then the object.
		db.exec("DELETE FROM bn_device_object_property WHERE id_bn_device_object=9; DELETE FROM bn_device_object WHERE id_bn_device_object=9");
		object(9, 1, type, instance, "Not served");
		testing::internal::CaptureStdout();
		// The rejected object is not counted. The loader is called again in each round without
		// clearing, and the size check below shows that it replaces the devices instead of adding
		// to them.
		EXPECT_EQ(KemDeviceManager::dbGetObjects(1), 5);
		const std::string console = testing::internal::GetCapturedStdout();
		EXPECT_NE(console.find("bn_device_object 9 (object " + std::to_string(type) + "," + std::to_string(instance)
			+ ") not started"), std::string::npos) << console;
		ASSERT_EQ(deviceManagersSize(), 2u);
		KemDeviceManager& own = *getDeviceManager(0);
		EXPECT_EQ(own.objectCount(), 3u);
		// In the last round 4712 is a second Device object of the same device; the first one has
		// to keep its place.
		EXPECT_EQ(own.getDeviceInstanceNr(), 4711u);
		EXPECT_TRUE(own.getObject(type, static_cast<unsigned int>(instance)).isNull());
	}
}

TEST_F(Loading, APropertyStoredTwiceStopsTheLoadingWithTheExtractionError)
{
	// The start reads each object's rows at once: a second row of a Present_Value bound to no port still ends the
	// loading where the object's port bindings are looked up, with the error of the extraction of one row.
	object(9, 1, OBJECT_ANALOG_VALUE, 50, "Twice");
	// UNION ALL yields two rows, '1' and '2', so the Present_Value of object 9 is stored twice.
	// Type 2 is Analog Value and 85 is Present_Value.
	db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
		"SELECT 9, id_bn_properties_in_object, -1, v.value FROM bn_properties_in_object, (SELECT '1' AS value UNION ALL "
		"SELECT '2') v WHERE id_bn_object_type=2 AND id_bn_property_type=85");
	// Written as try and catch because the text of the exception is compared as well. An exception
	// of another type is not caught here and fails the test.
	try
	{
		KemDeviceManager::dbGetObjects(1);
		ADD_FAILURE() << "the loading went on";
	}
	catch (const Poco::Data::ExtractException& e)
	{
		EXPECT_EQ(e.displayText(), "Extraction error: value already extracted");
	}
}

TEST_F(Loading, WithoutDeviceObjectNoDeviceIsServed)
{
	// Type 8 is Device, so the controller's device and the routed one both lose their Device
	// object.
	db.exec("DELETE FROM bn_device_object WHERE id_bn_object_type=8");
	// The result counts the objects that were built, not those served: two values of the
	// controller's device and one of the routed device, although no device remains in the list.
	EXPECT_EQ(KemDeviceManager::dbGetObjects(1), 3);
	EXPECT_EQ(deviceManagersSize(), 0u);
	testing::internal::CaptureStdout();
	KemDeviceManager::printStartupInformation();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "No devices specified. Abort will probably happen\n\n");
}

TEST_F(Loading, GatewayInformationOfAMissingGatewayLeavesTheNetworkUnset)
{
	KemDeviceManager manager;
	// No gateway has the id 77. The failure is reported through the result, and network and bus
	// hold 0xFFFF and -1 afterwards.
	EXPECT_FALSE(manager.dbGetGatewayInfo(77));
	EXPECT_EQ(manager.deviceAddress().net, 0xFFFF);
	EXPECT_EQ(manager.getGatewayBusId(), -1);
	// The same manager is used again to show that a failed lookup does not block a later one.
	EXPECT_TRUE(manager.dbGetGatewayInfo(1));
	EXPECT_EQ(manager.deviceAddress().net, 1001);
}

namespace {

/// An Analog Value whose class fails while it computes a property.
class FailingValue: public KemObjectAnalogValue
{
public:
	FailingValue(int id, int instance): KemObjectAnalogValue(id, instance) {}

	// Throws before anything is put into the container, the state in which a careless caller could
	// send an answer of length zero.
	int descReadProperty(BACnet_Read_Property_Data&, ZT::BACnet::ValueContainer*, std::string*) override
	{
		throw Poco::DataException("half-way");
	}
};

} // namespace

TEST_F(Loading, AReadThatFailsHalfWayIsAnsweredWithAnErrorNeverWithAnEmptyValue)
{
	// Gives Analog Value 3, row 2, a Status_Flags property (111) with no stored value, so that the
	// read gets as far as asking the object to compute it.
	db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
		"SELECT 2, id_bn_properties_in_object, -1, NULL FROM bn_properties_in_object WHERE id_bn_object_type=2 AND id_bn_property_type=111");
	KemDeviceManager::dbGetObjects(1);
	ASSERT_EQ(Routed_Device_Set_Current_Device(4711), 0);
	// Row id 2 and instance 3 are those of the loaded Analog Value. The identifier is therefore
	// the same, and the assignment below replaces that object in the map.
	Poco::AutoPtr<KemObject> pFailing(new FailingValue(2, 3));
	pFailing->afterConstructMustCall();
	getDeviceManager(0)->_objects[pFailing->getObjectIdentifier()] = pFailing;

	std::uint8_t buffer[MAX_APDU];
	BACnet_Read_Property_Data request{};
	request.object_type = OBJECT_ANALOG_VALUE;
	request.object_instance = 3;
	request.object_property = PROP_STATUS_FLAGS;
	request.array_index = BACNET_ARRAY_ALL;
	request.application_data = buffer;
	request.application_data_len = sizeof(buffer);
	// The exception must not leave the callback. It becomes an error status with class and code,
	// so the peer can tell a failed read from an empty value.
	EXPECT_EQ(Device_Read_Property(&request), BACNET_STATUS_ERROR);
	EXPECT_EQ(request.error_class, ERROR_CLASS_DEVICE);
	EXPECT_EQ(request.error_code, ERROR_CODE_OPERATIONAL_PROBLEM);
}

namespace {

/// Binds the Present_Value of an object row to a peripheral port; with a COV_Increment the object keeps the value.
void bindPresentValue(ZT::Test::TestDatabase& db, int idObject, BACNET_OBJECT_TYPE type, int idPort)
{
	// Two rows are written, both with the value '0'. Present_Value carries the port, while
	// COV_Increment gets -1 and so adds no second binding.
	for (int property: {PROP_PRESENT_VALUE, PROP_COV_INCREMENT})
	{
		db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT " + std::to_string(idObject) + ", id_bn_properties_in_object, "
			+ (property == PROP_PRESENT_VALUE ? std::to_string(idPort) : std::string("-1")) + ", '0' "
			+ "FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type) + " AND id_bn_property_type="
			+ std::to_string(property));
	}
}

DataPortValue realValue(float value)
{
	DataPortValue port(DataPortValue::VT_REAL);
	port.setValue(Poco::Any(value), DataPortValue::VT_REAL);
	return port;
}

} // namespace

TEST_F(Loading, ObjectsThatAreNotServedKeepNoPortBindingAndNoTick)
{
	// The number is just a key: the property rows carry it and covEvent is called with it further
	// down.
	const int port = 42;
	// The routed device loses its Device object: its Analog Value, bound to the port, is not served.
	bindPresentValue(db, 6, OBJECT_ANALOG_VALUE, port);
	// Row 5 is the Device object of the routed device, so the binding made for row 6 belongs to a
	// device that will be dropped.
	db.exec("UPDATE bn_device_object SET enabled=0 WHERE id_bn_device_object=5");
	// Two rows of the controller's device name Analog Value 3, both bound to the port; two rows name the same
	// Pulse Converter, which is ticked.
	object(9, 1, OBJECT_ANALOG_VALUE, 3, "Setpoint again");
	// Rows 2 and 9 both claim Analog Value 3 and the same port. Whichever is refused must take its
	// binding with it.
	bindPresentValue(db, 2, OBJECT_ANALOG_VALUE, port);
	bindPresentValue(db, 9, OBJECT_ANALOG_VALUE, port);
	object(10, 1, OBJECT_PULSE_CONVERTER, 1, "Meter");
	object(11, 1, OBJECT_PULSE_CONVERTER, 1, "Meter again");

	testing::internal::CaptureStdout();
	KemDeviceManager::dbGetObjects(1);
	const std::string console = testing::internal::GetCapturedStdout();
	// The three messages cover the three reasons for dropping something: a device without Device
	// object, and repeated identifiers of type 2 and type 24.
	EXPECT_NE(console.find("has no enabled Device object"), std::string::npos) << console;
	EXPECT_NE(console.find("repeats object 2,3"), std::string::npos) << console;
	EXPECT_NE(console.find("repeats object 24,1"), std::string::npos) << console;

	ASSERT_EQ(deviceManagersSize(), 1u);
	KemDeviceManager& own = *getDeviceManager(0);
	// Device 4711, Analog Value 3, Binary Value 3 and one Pulse Converter remain; the repeated
	// rows 9 and 11 add nothing.
	EXPECT_EQ(own.objectCount(), 4u);
	ASSERT_EQ(own._tickList.size(), 1u);
	// One entry is not enough: it has to be the converter that is served and not the rejected
	// duplicate.
	EXPECT_EQ(own._tickList.front(), own.getObject(OBJECT_PULSE_CONVERTER, 1).get());

	// The value of the port reaches the served object only (a freed one would be a use after free).
	DataPortValue value = realValue(23.5f);
	KemDeviceManager::covEvent(port, Notification::COV_EVENT, value);
	Poco::AutoPtr<KemObject> pServed = own.getObject(OBJECT_ANALOG_VALUE, 3);
	ASSERT_FALSE(pServed.isNull());
	EXPECT_DOUBLE_EQ(pServed->getPresentValue().toDouble(), 23.5);
	// Runs the tick once over that list, after the rejected objects are gone.
	KemDeviceManager::tickSeconds(1, Poco::Timestamp());
}
