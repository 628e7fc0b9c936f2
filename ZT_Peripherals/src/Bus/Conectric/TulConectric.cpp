//
// TulConectric.cpp
//

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"

#include "Bus/Conectric/NotificationSensor.h"
#include "Bus/Conectric/SensorSocketServer.h"
#include "Bus/NPLC/Kovra/KemMasterGatewayTable.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/DataPortValueWithId.h"
#include "ZT_Peripherals/Entity/DvBus.h"
#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/Data/Statement.h>
#include <Poco/JSON/Object.h>
#include <Poco/Mutex.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/NumberFormatter.h>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

namespace
{
	// Feeds parsed sensor messages into the ports of one bus and publishes the changes. Registered
	// ports are indexed by sensor and by sensor and name; a message from the queue may first
	// create a device, then updates the ports whose names occur in its payload, or changes their
	// reliability. Last raw values live in the ports and serve for change detection, bit fields
	// and reads, while published values are kept separately. Writes take another route, over a
	// fresh socket connection for each.
	const std::string SQL_DEVICE_ON_BUS =
		"SELECT count(*) FROM dv_x_property_value a, dv_device b "
		"WHERE a.id_dv_device = b.id_dv_device AND b.id_dv_bus=? AND a.id_dv_x_property=? AND a.value=?";
	const unsigned int X_PROPERTY_ADDRESS = 51;
	const unsigned int RELIABILITY_NO_FAULT = 0;
	const unsigned int RELIABILITY_UNRELIABLE_OTHER = 7;

	Poco::FastMutex socketPathMutex;
	std::string configuredSocketPath;

	// Devices created for new sensors, per bus, for the life of the process. A bus manager is made
	// anew each time its bus starts (a configuration change, a restart after a fault): counting here
	// keeps the limit on what a stream of invented sensor ids can add however often that happens.
	Poco::FastMutex createdMutex;
	// Guarded by createdMutex, since managers of several buses share this map.
	std::map<unsigned int, int> createdDevicesByBus;

	int createdDevices(unsigned int idDvBus)
	{
		Poco::FastMutex::ScopedLock lock(createdMutex);
		const auto found = createdDevicesByBus.find(idDvBus);
		return found == createdDevicesByBus.end() ? 0 : found->second;
	}

	void countCreatedDevice(unsigned int idDvBus)
	{
		Poco::FastMutex::ScopedLock lock(createdMutex);
		++createdDevicesByBus[idDvBus];
	}

	// Values that Poco cannot compare count as different, so the caller publishes the new one
	// instead of losing it.
	bool valuesEqual(const Poco::Dynamic::Var& a, const Poco::Dynamic::Var& b)
	{
		try
		{
			return a == b;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
	}

	// Returns false when the value has no boolean form and leaves it to the caller to treat that
	// as no edge.
	bool truthOf(const Poco::Dynamic::Var& value, bool& truth)
	{
		try
		{
			truth = value.convert<bool>();
			return true;
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
	}

	DataPortValue unsignedValue(unsigned int number)
	{
		DataPortValue value;
		value.setValue(number, DataPortValue::VT_UNSIGNED);
		return value;
	}
}

const std::string TulConectric::PROPERTY_NAME_PULSE_MSG_CNT("msgCnt");
const std::string TulConectric::PROPERTY_NAME_PULSE_BINARY_INPUT("-pulse");

// Both parts of the key enter the hash, because one sensor has many names and one name occurs
// under many sensors.
std::size_t SensorValueKeyHash::operator () (const SensorValueKey& key) const
{
	return std::hash<Poco::UInt64>()(key.sensorId) * 31u ^ std::hash<std::string>()(key.name);
}

DataPortInfoSensorValue* DataPortsInSensor::findPort(const std::string& name) const
{
	for (DataPortInfoSensorValue* pPort: ports)
	{
		if (pPort->sensorValue.name == name)
			return pPort;
	}
	return nullptr;
}

TulConectric::TulConectric(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
{
	// readRegister() fills its buffer with the text of a value, not with register octets.
	_stringBuffer = true;
}

TulConectric::~TulConectric()
{
	try
	{
		// Tests the member directly instead of calling getDummyPort(), so destruction starts no
		// database lookup for a port that was never asked for.
		if (statusPortId >= 0)
			statusIndicate(statusPortId, STATUS_EVENT);
		stopRunning();
	}
	catch (...)
	{
	}
}

// The path is read when initBus() starts the socket, so a change does not move a running server.
// An empty path selects the default again.
void TulConectric::setSocketPath(const std::string& path)
{
	Poco::FastMutex::ScopedLock lock(socketPathMutex);
	configuredSocketPath = path;
}

std::string TulConectric::socketPath()
{
	Poco::FastMutex::ScopedLock lock(socketPathMutex);
	return configuredSocketPath.empty() ? SensorSocketServer::DEFAULT_PATH : configuredSocketPath;
}

bool TulConectric::publishCOV() const
{
	return true;
}

bool TulConectric::autoConfigure() const
{
	return true;
}

// The member has three states: -1 before the lookup, -2 when the lookup found nothing, otherwise
// the port id. The separate -2 keeps a bus without such a port from querying the database on every
// call.
int TulConectric::getDummyPort()
{
	if (statusPortId == -1)
	{
		const int id = NPLC::Kovra::KemMasterGatewayTable::dbGetSpecialPort(_idDvBus, PORT_ID_STATUS);
		statusPortId = id < 0 ? -2 : id;
	}
	return statusPortId;
}

// The 250 ms time-out is asked for only where a status port exists. It lets runTimeoutExpire() put
// STATUS_EVENT in place of the STATUS_RECEIVED set by the last notification.
int TulConectric::runTimeoutMs()
{
	return getDummyPort() >= 0 ? 250 : -1;
}

void TulConectric::runTimeoutExpire()
{
	statusIndicate(getDummyPort(), STATUS_EVENT);
}

void TulConectric::initBus()
{
	_socket.reset(new SensorSocketServer());
	_socket->start(socketPath(), _pReadQueue);
}

void TulConectric::stopRunning()
{
	// Ends the connections before the bus queue can go away with the bus.
	if (_socket)
		_socket->stop();
	_socket.reset();
}

DataPortInfo* TulConectric::getNewPortInfo()
{
	return new DataPortInfoSensorValue();
}

// A top-level port is its own parent. Descendants are not indexed here, because they take their
// values from the bits of the top-level port.
bool TulConectric::portAdded(DataPortInfo* pInfo)
{
	if (pInfo->id_dv_port_parent != pInfo->id_dv_port)
		return true;
	DataPortInfoSensorValue* pPort = dynamic_cast<DataPortInfoSensorValue*>(pInfo);
	if (!pPort)
		return true;
	DataPortsInSensor& entry = portsBySensor[pPort->address];
	entry.sensorId = pPort->address;
	// For two ports with the same sensor and name the first wins in both indexes: this check
	// guards the list, and emplace() below leaves an existing key alone. Updates and reads
	// therefore meet at the same port.
	if (!entry.findPort(pPort->sensorValue.name))
	{
		dbGetDescendantPortIds(pPort->id_dv_port, pPort->descendantPortIds, true);
		entry.ports.push_back(pPort);
	}
	portsByKey.emplace(SensorValueKey{pPort->address, pPort->sensorValue.name}, pPort);
	return true;
}

void TulConectric::pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification> pNf)
{
	statusIndicate(getDummyPort(), STATUS_RECEIVED);
	const NotificationSensor* pSensorNf = dynamic_cast<const NotificationSensor*>(pNf.get());
	if (!pSensorNf)
		return;
	// A copy, since a pair may be appended to the payload below while the notification is const.
	DataSensor sensor = pSensorNf->sensor;
	const int type = sensor.getType();
	const bool statusEvent = sensor.isStatusEvent();

	autoConfigure(sensor);
	// A sensor without a registered top-level port is dropped here, whatever the type of its
	// message.
	const auto found = portsBySensor.find(sensor.sensorId);
	if (found == portsBySensor.end())
		return;
	DataPortsInSensor& entry = found->second;
	// The counter is not taken from the sensor: the added pair only makes updateSensorValues()
	// find the port and pulse it once for this message. Its value 0 is not used.
	if (entry.findPort(PROPERTY_NAME_PULSE_MSG_CNT))
		sensor.payload.emplace_back(PROPERTY_NAME_PULSE_MSG_CNT, 0);
	// A keep-alive declares all top-level ports of the sensor free of fault and a boot message
	// declares them unreliable; neither touches the stored values.
	if (statusEvent || type == DataSensor::TYPE_DATA)
		updateSensorValues(entry, sensor);
	else if (type == DataSensor::TYPE_KEEP_ALIVE)
		enqueValueReliabilityToSubscribers(entry, RELIABILITY_NO_FAULT);
	else if (type == DataSensor::TYPE_BOOT)
		enqueValueReliabilityToSubscribers(entry, RELIABILITY_UNRELIABLE_OTHER);
}

bool TulConectric::autoConfigure(const DataSensor& sensor)
{
	const bool statusEvent = sensor.isStatusEvent();
	if (sensor.getType() != DataSensor::TYPE_DATA && !statusEvent)
		return false;
	// A nonzero sequence number is stored once a message has gone through updateSensorValues(), so
	// a known sensor skips the name lookups and the database work from then on.
	const auto found = portsBySensor.find(sensor.sensorId);
	if (found != portsBySensor.end() && found->second.lastSequenceNumber != 0)
		return false;

	// Without a native id the key is the sensor id in at least four hexadecimal digits plus "h":
	// id 0x1A2 gives "01A2h". The name table is asked for that form first and then for "01A2", and
	// the key itself serves as the name if neither is found.
	const bool hexKey = sensor.nativeId.empty();
	const std::string key = hexKey ? Poco::NumberFormatter::formatHex(sensor.sensorId, 4) + "h" : sensor.nativeId;
	// Cuts the six letters of "Status", so "switchStatus" and "switch" belong to the same product.
	// isStatusEvent() guarantees that the type is longer than that.
	const std::string product = statusEvent ? sensor.type.substr(0, sensor.type.size() - 6) : sensor.type;
	std::string name = ZT::Peripherals::Entity::DvSensorName::getName(key);
	if (name.empty() && hexKey)
		name = ZT::Peripherals::Entity::DvSensorName::getName(key.substr(0, key.size() - 1));
	if (name.empty())
		name = key;
	// The address always has sixteen digits, unlike the key above, and the query below compares it
	// as text with stored addresses.
	const std::string address = Poco::NumberFormatter::formatHex(sensor.sensorId, 16);

	if (found == portsBySensor.end() && createdDevices(_idDvBus) >= MAX_CREATED_DEVICES)
	{
		// Past the limit only sensors that already have a device are taken in.
		int devices = 0;
		int bus = static_cast<int>(_idDvBus);
		unsigned int xProperty = X_PROPERTY_ADDRESS;
		std::string boundAddress = address;
		Poco::Data::Statement query(*ZT::Utility::Data::pDB);
		query << SQL_DEVICE_ON_BUS, into(devices), use(bus), use(xProperty), use(boundAddress), now;
		if (devices == 0)
			return false;
	}
	const int result = TulBusManager::autoConfigure(address, name, product, X_PROPERTY_ADDRESS);
	// Only devices really created count toward the limit; other results leave the counter as it
	// is.
	if (result == AUTO_CREATED)
		countCreatedDevice(_idDvBus);
	return result > 0;
}

// Walks the ports rather than the payload, so names without a port are ignored and ports absent
// from the message keep their values. All changes of one message go out in a single notification.
void TulConectric::updateSensorValues(DataPortsInSensor& entry, const DataSensor& sensor)
{
	std::vector<DataPortValueWithId> changed;
	entry.lastSequenceNumber = sensor.sequenceNumber;
	for (DataPortInfoSensorValue* pPort: entry.ports)
	{
		const DataValuePair* pPair = nullptr;
		for (const DataValuePair& pair: sensor.payload)
		{
			if (pair.name == pPort->sensorValue.name)
			{
				pPair = &pair;
				break;
			}
		}
		if (!pPair)
			continue;
		// A message counter pulses on every message and must leave before the comparison below,
		// which would suppress repeats of the same value.
		if (pPair->name == PROPERTY_NAME_PULSE_MSG_CNT)
		{
			pulsePort(pPort->id_dv_port);
			continue;
		}
		const Poco::Dynamic::Var& newValue = pPair->value;
		// Has to run before the last value is overwritten, because it reads the old value from the
		// port. It also precedes the equality test, so a pulse port set to fire every time does so
		// for unchanged values too.
		evaluateBinaryInputPulse(entry.sensorId, *pPort, newValue);
		Poco::Dynamic::Var& lastValue = pPort->sensorValue.value;
		if (!lastValue.isEmpty() && valuesEqual(lastValue, newValue))
			continue;
		// Descendants are compared on the old and the new raw value, so this loop must finish
		// before lastValue, a reference into the port, is replaced.
		for (unsigned int idDescendant: pPort->descendantPortIds)
		{
			Poco::Dynamic::Var descendantValue;
			if (evaluateDescendantPort(idDescendant, lastValue, newValue, descendantValue))
				changed.emplace_back(idDescendant, DataPortValue(descendantValue));
		}
		lastValue = newValue;
		Poco::Dynamic::Var published = newValue;
		// Scaling affects only what is published; the port keeps the raw number for comparison and
		// bit fields. With offset 0 and scale 0.1 a raw 215 is published as 21.5.
		if (newValue.isNumeric() && (pPort->scale_offset != 0.0f || pPort->scale_scale != 1.0f))
			published = static_cast<float>(pPort->scale_offset + newValue.convert<double>() * pPort->scale_scale);
		changed.emplace_back(pPort->id_dv_port, DataPortValue(published));
	}
	if (!changed.empty())
		enqueCOVToSubscribers(changed);
}

bool TulConectric::evaluateBinaryInputPulse(Poco::UInt64 sensorId, const DataPortInfoSensorValue& port, const Poco::Dynamic::Var& newValue)
{
	// The pulse port is a separate port of the same sensor, found by name: "motion" is paired with
	// "motion-pulse".
	const auto found = portsByKey.find(SensorValueKey{sensorId, port.sensorValue.name + PROPERTY_NAME_PULSE_BINARY_INPUT});
	if (found == portsByKey.end())
		return false;
	const DataPortInfoSensorValue& edge = *found->second;
	bool fire = false;
	// On a pulse port the scaling fields select the trigger instead of scaling. A nonzero offset
	// fires on every message that carries the value; otherwise a positive scale fires from false
	// to true, a negative one from true to false, and zero on either change.
	if (edge.scale_offset != 0.0f)
		fire = true;
	else
	{
		bool last = false;
		bool next = false;
		const Poco::Dynamic::Var& lastValue = port.sensorValue.value;
		// The first value after loading has no predecessor and so makes no edge.
		if (!lastValue.isEmpty() && !newValue.isEmpty() && truthOf(lastValue, last) && truthOf(newValue, next))
		{
			if (edge.scale_scale > 0.0f)
				fire = !last && next;
			else if (edge.scale_scale < 0.0f)
				fire = last && !next;
			else
				fire = last != next;
		}
	}
	if (fire)
		pulsePort(edge.id_dv_port);
	return fire;
}

// A pulse is an event, not a state: it is not entered in publishedByPort, so publishedValue() does
// not report it.
void TulConectric::pulsePort(unsigned int idDvPort)
{
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = ZT::Utility::Notification::PULSE;
	pNf->ports.emplace_back(idDvPort, unsignedValue(1));
	enqueueNotification(pNf, false);
}

// Returns false, with the output untouched, until a change of the port has been published. The
// value is the scaled one, unlike what readRegister() gives.
bool TulConectric::publishedValue(const DataPortInfo& info, DataPortValue& value) const
{
	const auto found = publishedByPort.find(info.id_dv_port);
	if (found == publishedByPort.end())
		return false;
	value = found->second;
	return true;
}

void TulConectric::enqueCOVToSubscribers(const std::vector<DataPortValueWithId>& values)
{
	// Recorded before the notification is queued, so a receiver that asks for the published value
	// already finds this one or a later one.
	for (const DataPortValueWithId& value: values)
		publishedByPort[value.idPort] = value;
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = ZT::Utility::Notification::COV_EVENT;
	pNf->ports = values;
	pNf->timeStamp.update();
	enqueueNotification(pNf, false);
}

// Only the top-level ports in the entry are named in the notification, not their descendants.
void TulConectric::enqueValueReliabilityToSubscribers(const DataPortsInSensor& entry, unsigned int reliability)
{
	if (entry.ports.empty())
		return;
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = ZT::Utility::Notification::VALUE_RELIABILITY;
	for (const DataPortInfoSensorValue* pPort: entry.ports)
		pNf->ports.emplace_back(pPort->id_dv_port, unsignedValue(reliability));
	pNf->timeStamp.update();
	enqueueNotification(pNf, false);
}

// Cuts the bit field of a descendant port out of its parent's integer value. An empty mask is
// built from the port and handed back, so a second call for the same port can reuse it.
bool TulConectric::getDescendantValueAsOctetBuffer(unsigned int idDvPort, const Poco::Dynamic::Var& parentValue,
	ZT::Utility::OctetBuffer& mask, ZT::Utility::OctetBuffer& result)
{
	const DataPortInfo* pInfo = getPortInfo(idDvPort);
	if (!pInfo)
		return false;
	// The mask is prepared before the value is looked at. A first call that fails for want of an
	// old value thus still leaves the mask for the next one.
	if (mask.size() == 0)
	{
		if (!pInfo->mask)
			return false;
		const DataPortInfo* pParent = getPortInfo(pInfo->id_dv_port_parent);
		if (!pParent || pParent->buffer_size <= 0)
			return false;
		ZT::Utility::OctetBuffer built(static_cast<unsigned int>(pParent->buffer_size), 0);
		// The port's own mask covers only its bytes, so it is placed at the byte where the field
		// begins; the rest of the buffer stays zero and blanks the neighbouring fields.
		built.setOctets(*pInfo->mask, static_cast<unsigned int>(pInfo->bit_offset / 8), -1);
		mask = built;
	}
	if (parentValue.isEmpty() || !parentValue.isInteger())
		return false;

	const unsigned int length = static_cast<unsigned int>(mask.size());
	// An integer has at most eight bytes. In a longer buffer it is aligned to the right: for ten
	// bytes it starts at byte 2.
	const unsigned int numberLength = length < 8 ? length : 8;
	ZT::Utility::OctetBuffer number;
	// A negative sensor number carries its fields in its two's-complement bits, as a register would.
	const Poco::UInt64 bitsOfValue = parentValue.isSigned()
		? static_cast<Poco::UInt64>(parentValue.convert<Poco::Int64>())
		: parentValue.convert<Poco::UInt64>();
	number.setUInt(static_cast<unsigned long long>(bitsOfValue), numberLength, true);
	result = ZT::Utility::OctetBuffer(length, 0);
	result.setOctets(number, length - numberLength, -1);
	result &= mask;

	const int bits = static_cast<int>(8 * length);
	// Bit offsets count from the most significant bit. In a two-byte value a field of 4 bits at
	// offset 4 needs a shift of 16 - 8 = 8, so 0x0500 yields 5. A negative shift means the field
	// runs past the end of the buffer, and one above bits - bit_count means a negative offset.
	const int shift = bits - (pInfo->bit_offset + pInfo->bit_count);
	if (shift < 0 || shift > bits - pInfo->bit_count)
		std::cout << "TulConectric::getDescendantValueAsOctetBuffer(idDvPort=" << idDvPort << ") strange rightShift=" << shift
			<< "buffer bit-length=" << bits << std::endl;
	else
		result >>= static_cast<unsigned int>(shift);
	const int span = byteSpan(pInfo->bit_offset, pInfo->bit_count);
	ZT::Utility::OctetBuffer field;
	result.right(field, span);
	result = field;
	return true;
}

// Gives the new field value and returns true only if it is worth publishing: there was no earlier
// field, or its bits differ. When the parent goes from 0x12 to 0x13, a port on the upper four bits
// stays silent and one on the lower four goes from 2 to 3.
bool TulConectric::evaluateDescendantPort(unsigned int idDvPort, const Poco::Dynamic::Var& oldValue,
	const Poco::Dynamic::Var& newValue, Poco::Dynamic::Var& result)
{
	result.empty();
	ZT::Utility::OctetBuffer mask;
	ZT::Utility::OctetBuffer before;
	ZT::Utility::OctetBuffer after;
	const bool hadOld = getDescendantValueAsOctetBuffer(idDvPort, oldValue, mask, before);
	if (!getDescendantValueAsOctetBuffer(idDvPort, newValue, mask, after))
		return false;
	// Needs no null check, because the extraction above succeeded with the same lookup.
	const DataPortInfo* pInfo = getPortInfo(idDvPort);
	DataPortValue value;
	value.setOctetBuffer(after, static_cast<DataPortValue::ValueType>(pInfo->id_datatype), 0.0f, 1.0f, true);
	result = value.getVar();
	if (result.isEmpty())
		return false;
	return !(hadOld && !oldValue.isEmpty() && before == after);
}

// Answers from the last message received and sends nothing to the sensor. The result is -1 while
// no value has arrived or when the port cannot be resolved.
int TulConectric::readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int)
{
	const DataPortInfo* pTop = pInfo;
	if (pInfo->id_dv_port_parent != pInfo->id_dv_port)
	{
		pTop = getPortInfo(pInfo->id_dv_port_parent);
		if (!pTop)
			return -1;
	}
	const DataPortInfoSensorValue* pTopSensor = dynamic_cast<const DataPortInfoSensorValue*>(pTop);
	if (!pTopSensor)
		return -1;
	// Goes through the index even for a top-level port: if several share a sensor and name, only
	// the registered one receives updates.
	const auto found = portsByKey.find(SensorValueKey{pTop->address, pTopSensor->sensorValue.name});
	if (found == portsByKey.end())
		return -1;

	Poco::Dynamic::Var value;
	// The raw value, without the port's offset and scale.
	if (pTop == pInfo)
		value = found->second->sensorValue.value;
	else
	{
		ZT::Utility::OctetBuffer mask;
		ZT::Utility::OctetBuffer field;
		if (!getDescendantValueAsOctetBuffer(pInfo->id_dv_port, found->second->sensorValue.value, mask, field))
		{
			std::fill(buffer.begin(), buffer.end(), 0);
			return -1;
		}
		DataPortValue fieldValue;
		fieldValue.setOctetBuffer(field, static_cast<DataPortValue::ValueType>(pInfo->id_datatype), 0.0f, 1.0f, true);
		value = fieldValue.getVar();
	}
	if (value.isEmpty())
	{
		std::fill(buffer.begin(), buffer.end(), 0);
		return -1;
	}
	buffer.setString(value.convert<std::string>());
	return 0;
}

// Sends one JSON object over a connection opened for this write alone. It returns 0 when all bytes
// were handed to the socket, which does not tell whether the gateway acted on them, -1 on an
// exception and -2 when the database has no socket path.
int TulConectric::writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int)
{
	const std::string path = ZT::Peripherals::Entity::DvBus::dbGetSockeAddress(static_cast<int>(pInfo->id_dv_port));
	if (path.empty())
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false)
			<< " TulConectric::writeRegister() no socket address defined for bus-type of dv_port_id: " << pInfo->id_dv_port << std::endl;
		return -2;
	}
	const DataPortInfoSensorValue* pPort = dynamic_cast<const DataPortInfoSensorValue*>(pInfo);
	try
	{
		std::string hex;
		buffer.getHexString(hex, true);
		if (pInfo->id_datatype == DataPortValue::VT_OCTET_STRING)
			hex += "h";
		Poco::JSON::Object message(Poco::JSON_PRESERVE_KEY_ORDER);
		message.set("propertyName", pPort ? pPort->sensorValue.name : std::string());
		message.set("propertyValue", hex);
		// Carries the low 32 bits of the address as a signed number, so 0x80000001 goes out as
		// -2147483647.
		message.set("sensorId", static_cast<Poco::Int32>(static_cast<Poco::UInt32>(pInfo->address)));
		std::ostringstream text;
		message.stringify(text);
		const std::string json = text.str();

		Poco::Net::StreamSocket gateway(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
		std::size_t sent = 0;
		// One call may take only part of the data, so the loop continues from the first unsent
		// byte.
		while (sent < json.size())
		{
			const int n = gateway.sendBytes(json.data() + sent, static_cast<int>(json.size() - sent));
			if (n <= 0)
				throw Poco::Net::NetException("connection closed while writing");
			sent += static_cast<std::size_t>(n);
		}
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " Writing to JSON Bus JSON = " << json << std::endl;
		gateway.close();
		return 0;
	}
	catch (const Poco::Exception& e)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << "Writing to JSON Bush: " << e.displayText() << " Message: "
			<< e.message() << std::endl;
		return -1;
	}
	catch (...)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << "Writing to JSON Bush: \"...\" Exception" << std::endl;
		return -1;
	}
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
