//
// TulConectric.h
//
// The bus manager of a sensor-gateway bus.
//

#ifndef ZT_Peripherals_Bus_Conectric_TulConectric_INCLUDED
#define ZT_Peripherals_Bus_Conectric_TulConectric_INCLUDED

#include "ZT_Peripherals/Bus/Conectric/DataPortInfoSensorValue.h"
#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"
#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <Poco/Types.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class SensorSocketServer;

struct SensorValueKey
	/// A sensor and the name of one of its values.
{
	Poco::UInt64 sensorId = 0;
	std::string name;

	bool operator == (const SensorValueKey& other) const { return sensorId == other.sensorId && name == other.name; }
};

struct SensorValueKeyHash
{
	std::size_t operator () (const SensorValueKey& key) const;
};

class DataPortsInSensor
	/// The ports of one sensor.
{
public:
	DataPortInfoSensorValue* findPort(const std::string& name) const;
		/// The first port that takes the named value, or null.

	Poco::UInt64 sensorId = 0;
	Poco::Int32 lastSequenceNumber = 0;
		/// Of the last data or status message applied; 0 until then.
	std::vector<DataPortInfoSensorValue*> ports;
		/// The first registered port of each value name; the base's port table owns them.
};

class TulConectric: public TulBusManager
	/// Serves the sensor socket and turns every sensor message into port values: changed values
	/// go out as one COV_EVENT per message, message-count and edge ports as PULSE, keep-alive and
	/// boot messages as VALUE_RELIABILITY of the sensor's ports. New sensors become devices from
	/// the template of their product, at most MAX_CREATED_DEVICES per bus while the process runs,
	/// whatever the restarts of the bus in between. A write of a
	/// port goes to the gateway as a write-back message.
{
public:
	static const std::string PROPERTY_NAME_PULSE_MSG_CNT;    ///< "msgCnt"
	static const std::string PROPERTY_NAME_PULSE_BINARY_INPUT; ///< "-pulse"
	static constexpr int MAX_CREATED_DEVICES = 256;
		/// Devices a bus creates for new sensors while the process runs, across restarts of the
		/// bus; later new sensors are ignored, so that a stream of invented sensor ids cannot fill
		/// the configuration.

	TulConectric(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
	~TulConectric() override;

	static void setSocketPath(const std::string& path);
		/// Where buses of this kind put the sensor socket from their next start on (tests use a
		/// temporary directory); SensorSocketServer::DEFAULT_PATH unless set.

	static std::string socketPath();

	bool publishCOV() const override;
	bool autoConfigure() const override;
	int runTimeoutMs() override;
	void runTimeoutExpire() override;
	void initBus() override;
	void stopRunning() override;
	DataPortInfo* getNewPortInfo() override;
	bool portAdded(DataPortInfo* pInfo) override;
	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
	bool publishedValue(const DataPortInfo& info, DataPortValue& value) const override;
		/// The value the bus last published for the port: a sensor's value is what its last message
		/// said, and reading it as text again could give another conversion of it.
	void pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification> pNf) override;

	bool autoConfigure(const DataSensor& sensor);
		/// Creates or completes the device of a sensor from a data or status message; true when
		/// the device auto-configuration answered a positive result.

	void updateSensorValues(DataPortsInSensor& entry, const DataSensor& sensor);
		/// Applies a data or status message.

	bool evaluateBinaryInputPulse(Poco::UInt64 sensorId, const DataPortInfoSensorValue& port, const Poco::Dynamic::Var& newValue);
		/// Fires the edge port of the value when its condition holds; true when it fired.

	void pulsePort(unsigned int idDvPort);
	void enqueCOVToSubscribers(const std::vector<DataPortValueWithId>& values);
	void enqueValueReliabilityToSubscribers(const DataPortsInSensor& entry, unsigned int reliability);

	bool getDescendantValueAsOctetBuffer(unsigned int idDvPort, const Poco::Dynamic::Var& parentValue,
		ZT::Utility::OctetBuffer& mask, ZT::Utility::OctetBuffer& result);
		/// The bytes of a bit-field port's field in its parent's value; mask is built when empty.

	bool evaluateDescendantPort(unsigned int idDvPort, const Poco::Dynamic::Var& oldValue,
		const Poco::Dynamic::Var& newValue, Poco::Dynamic::Var& result);
		/// The bit-field port's new value into result; true when it has one that changed.

	int getDummyPort();
		/// The id of the bus's status port (property id 255), looked up once; -2 when there is none.

private:
	std::unique_ptr<SensorSocketServer> _socket;
	std::unordered_map<SensorValueKey, DataPortInfoSensorValue*, SensorValueKeyHash> portsByKey;
	std::unordered_map<Poco::UInt64, DataPortsInSensor> portsBySensor;
	std::unordered_map<unsigned int, DataPortValue> publishedByPort;
		/// What enqueCOVToSubscribers() last published for each port (the bus thread's own).
	int statusPortId = -1;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
