//
// TestDeviceTable.h
//
// The devices that tests, fuzz targets and benchmarks of the stack's stateful half serve: a small table of devices
// and objects that defines every function of callbacks.h, so that the library finds its callbacks in the binary.
//
// The table holds the gateway device (index 0, instance GATEWAY_DEVICE, on the local network) and one routed
// device (index 1, instance ROUTED_DEVICE, on network ROUTED_NETWORK with the station address routedMac()).
// The gateway's objects: the Device object, an Analog Value that is commanded through its priority array
// (SETPOINT), an Analog Input (OUTSIDE_AIR, read-only, with a long Description), a Binary Input (DOOR, which
// reports no changes of value) and a Trend Log (LOG, ten records read by ReadRange). The routed device: its
// Device object and an Analog Input (METER). Values travel as the standard's application encodings.
//
// The routing callbacks follow the rules of the server's own (selection by index, DNET list, MAC; the walk of
// Routed_Device_GetNext is the layer's routed_device_get_next, as the server's is), the device callbacks act
// on the current device as the server's do. The stack serves the services the server registers when the test
// registers them the server's way (handler_register_device_services). Every callback can be made to throw once
// (throwFrom) to follow an exception through the layer. Changes of value are not reported by the table
// itself: they queue COV triggers that the thread driving the layer serves (serveCovTriggers), as the
// server's queue does.
//
// Like the layer, the table is used by one thread at a time: the thread that drives the layer.
//

#ifndef BACnetStackNetTest_TestDeviceTable_INCLUDED
#define BACnetStackNetTest_TestDeviceTable_INCLUDED

#include <bacnet-stack/net/callbacks.h>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace BACnetStackNetTest
{

/// What a callback throws when a test asked it to.
class TestCallbackFailure : public std::runtime_error
{
public:
	explicit TestCallbackFailure(const std::string& callback);
};

struct TestObjectRef
	/// One object of one device.
{
	uint32_t device;
	BACNET_OBJECT_TYPE type;
	uint32_t instance;
};

class TestDeviceTable
	/// The devices and objects behind the callbacks; one table per process (instance()).
{
public:
	static constexpr uint32_t GATEWAY_DEVICE = 1234;  /// Instance of the gateway's own device (index 0).
	static constexpr uint32_t ROUTED_DEVICE = 5678;   /// Instance of the routed device (index 1).
	static constexpr uint16_t ROUTED_NETWORK = 1001;  /// Network number behind which the routed device sits.
	static constexpr uint16_t VENDOR_ID = 4242;       /// Vendor identifier of both devices.
	static constexpr uint32_t SETPOINT = 1;           /// Analog Value instance of the gateway (commandable).
	static constexpr uint32_t OUTSIDE_AIR = 1;        /// Analog Input instance of the gateway.
	static constexpr uint32_t DOOR = 1;               /// Binary Input instance of the gateway (no COV).
	static constexpr uint32_t LOG = 1;                /// Trend Log instance of the gateway.
	static constexpr uint32_t METER = 2;              /// Analog Input instance of the routed device.
	static constexpr float SETPOINT_DEFAULT = 21.5f;  /// Relinquish_Default of the Analog Value.
	static constexpr float OUTSIDE_AIR_VALUE = 12.5f; /// Present_Value the Analog Input starts with.
	static constexpr float METER_VALUE = 1234.5f;     /// Present_Value of the routed Analog Input.
	static constexpr unsigned LOG_RECORDS = 10;       /// Records in the Trend Log.
	static constexpr size_t DESCRIPTION_LENGTH = 600; /// Octets of the Analog Input's Description.

	static TestDeviceTable& instance();
		/// The table of this process.

	void reset();
		/// Builds the content described above afresh: the gateway current, no failure asked for, no routed
		/// request, no COV triggers, no restart recorded, no reinitialize password.

	int* dnetList();
		/// The DNET list of the gateway: ROUTED_NETWORK, then -1.

	static std::vector<uint8_t> routedMac();
		/// The six-octet station address of the routed device on ROUTED_NETWORK.

	// ---- Values --------------------------------------------------------------------------------------

	float presentValue(const TestObjectRef& object) const;
		/// The Present_Value of an analog object (the commanded value of a commandable one).

	void setPresentValue(const TestObjectRef& object, float value);
		/// Changes the Present_Value of an Analog Input as a bus would, queueing a COV trigger when it changed.

	std::vector<uint8_t> priorityArraySlot(const TestObjectRef& object, unsigned priority) const;
		/// The encoded value at that priority (1 to 16) of a commandable object; empty when the slot is NULL.

	void addAnalogInputs(uint32_t device, unsigned count, bool reportChanges = false);
		/// Adds that many Analog Inputs (instances 100 and up) to a device, to grow its Object_List; with
		/// reportChanges they take COV subscriptions.

	// ---- COV triggers ----------------------------------------------------------------------------------

	std::vector<TestObjectRef> takeCovTriggers();
		/// The objects whose values changed since the last call, in order; the queue is emptied.

	void serveCovTriggers();
		/// Hands every queued trigger to interrupt_cov_task, as the server does with its COV notifications.

	// ---- Failures --------------------------------------------------------------------------------------

	void throwFrom(const std::string& callback);
		/// Makes the next call of the callback with that name (such as "Device_Read_Property", or
		/// "logBufferRange" for the Trend Log's ReadRange item encoder) throw TestCallbackFailure.

	void maybeThrow(const char* callback);
		/// Throws when a test asked that callback to; called first by every callback.

	// ---- ReinitializeDevice and routed requests --------------------------------------------------------

	void setReinitializePassword(const std::string& password);
		/// The password the device accepts for ReinitializeDevice, compared as the server does (exact ANSI text).

	int reinitializeCount() const;
		/// ReinitializeDevice requests the device accepted since reset.

	BACNET_REINITIALIZED_STATE lastReinitializeState() const;
		/// The state of the last ReinitializeDevice the device accepted.

	void setRoutedRequest(bool routed);
		/// What isRoutedRequest answers.

	std::vector<std::vector<uint8_t>> takeRoutedResponses();
		/// The replies handed to routedRequestResponse since the last call.

	// ---- Current device --------------------------------------------------------------------------------

	int currentIndex() const;
		/// Index of the current device.

	void setCurrentIndex(int index);
		/// Makes the device at that index current (0 or 1).

	// Used by the callbacks (TestDeviceTable.cpp); not meant for tests.
	struct Property;
	struct Object;
	struct Device;
	Device* currentDevice();
	Device* device(int index);
	Device* deviceByInstance(uint32_t instance);
	Object* findObject(Device* device, BACNET_OBJECT_TYPE type, uint32_t instance);
	int deviceCount() const;
	void queueCovTrigger(const TestObjectRef& object);
	void recordReinitialize(BACNET_REINITIALIZED_STATE state);
	const std::string& reinitializePassword() const;
	bool routedRequest() const;
	void addRoutedResponse(const uint8_t* pdu, unsigned length);

	~TestDeviceTable();

private:
	TestDeviceTable();
	TestDeviceTable(const TestDeviceTable&) = delete;
	TestDeviceTable& operator=(const TestDeviceTable&) = delete;

	std::vector<Device> _devices;
	int _current = 0;
	int _dnet[2] = {ROUTED_NETWORK, -1};
	std::map<std::string, unsigned> _throwNext;
	std::vector<TestObjectRef> _covTriggers;
	std::string _reinitializePassword;
	int _reinitializeCount = 0;
	BACNET_REINITIALIZED_STATE _lastReinitialize = BACNET_REINIT_COLDSTART;
	bool _routedRequest = false;
	std::vector<std::vector<uint8_t>> _routedResponses;
};

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_TestDeviceTable_INCLUDED
