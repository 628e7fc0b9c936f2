//
// KemObjectDevice.h
//
// The BACnet Device object of a served device.
//

#ifndef ZT_BACnetServer_KemObjectDevice_INCLUDED
#define ZT_BACnetServer_KemObjectDevice_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"
#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "ZT_BACnet/DataType/BACnetRecipient.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/datetime.h>
#include <bacnet-stack/records.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

class KemDeviceManager;

class KemObjectDevice: public KemObject
	/// The Device object (object type 8) of the controller's own device and of each routed
	/// device; its instance is the device instance.
	///
	/// Answers the Device properties that are computed rather than stored (clock, protocol
	/// capabilities, Object_List, address bindings, COV subscriptions), takes the writes that have
	/// side effects (APDU timing, identity, name, time synchronisation settings), sends the restart
	/// notification and owns the time synchronisation of the controller's own device. Every other
	/// property is served by the base from the database.
	///
	/// Used on the BACnet server thread only.
{
public:
	using TimeSource = Object::Device::KemTimeSync::TimeSource;

	KemObjectDevice(int idBnDeviceObject, int instance);
		/// Creates the Device object of the bn_device_object row. The first one built in the process
		/// (no device manager exists yet: the controller's own device) hands its APDU_Timeout and
		/// Number_Of_APDU_Retries to the protocol stack.

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_DEVICE.

	int readRangeHandler(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::string* text = nullptr) override;
		/// Device_Address_Binding by range from the stack's address cache; -1 for any other property.

	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr) override;
		/// The computed Device properties; the others go to the base.

	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;
		/// The Device properties whose writes have side effects; any other property is refused
		/// with unknown-property.

	void systemClockChanged(int change) override;
		/// Passed on to the time synchronisation.

	void setDeviceManager(KemDeviceManager* pDeviceManager);
		/// The device manager that holds this device's objects; set by it once all devices are
		/// loaded.

	KemDeviceManager* getDeviceManager() const;
		/// The device manager, or null before it was set.

	using KemObject::tickSeconds;

	void tickSeconds(unsigned int seconds);
		/// Called every second for the controller's own device: the first call starts the time
		/// synchronisation when it is configured, later calls pass the tick on. Also ages the
		/// restart recipients that have not answered yet.

	void deviceRestartProcedure();
		/// Stores the restart reason (warm start) and time and sends the restart notification to
		/// every Restart_Notification_Recipient; a device recipient whose address is unknown is
		/// asked for with Who-Is and notified when its I-Am comes (restartRecipientAnswered), or
		/// dropped after the APDU timeout.

	void restartRecipientAnswered(std::uint32_t deviceInstance, const BACnet_Device_Address& address);
		/// Takes an I-Am answer: every pending restart recipient of that device instance is notified
		/// at the answer's address; once none is left unanswered the pending list is dropped.

	void handlerResponseWhoIs(int invokeId, const ZT::BACnet::Client::DataResponseWhoIs& response) override;
		/// An I-Am that the client reports for this device's Who-Is answers a restart recipient.

	bool objectNameChanged(unsigned int objectId, const std::string& name);
		/// Moves the object of this device with that packed identifier, just renamed, to name in the
		/// device manager's name index.

	std::uint16_t getDNET() const;
		/// The network number of the device (0 for the controller's own device).

	bool isDeviceInApduGateway() const;
		/// Whether the device lies behind the APDU gateway.

	int getIdDvBusApduGateway() const;
		/// The dv_bus of the device's gateway; -1 when none.

	int getObjectList(std::string& text) const;
		/// The number of objects of the device; text receives their packed object identifiers in
		/// decimal, one after another.

	bool getDeviceObjectListIdentifier(unsigned int index, int& type, unsigned int& instance) const;
		/// The index-th object of the device (from 1); false for 0 or an index past the end.

	bool setObjectInstanceNumber(unsigned int instance);
		/// Moves the device to a new instance number: in the device manager, in bn_device_object and
		/// in Database_Revision. False when the instance is taken.

	bool increaseDatabaseRevisionNumber();
		/// Adds one to Database_Revision; false when it has no value or cannot be stored.

	bool startOrStopTimeSinchronization();
		/// Starts the time synchronisation when Time_Synchronization_Interval, Align_Intervals and
		/// Interval_Offset are configured and the interval is not 0 (true), else stops it (false).
		/// A running one stays as it is.

	bool setRestartReaasonAndTime();
		/// Stores Last_Restart_Reason warm start and Time_Of_Device_Restart now; false when the
		/// device has not both properties.

	bool getCovDataForDeviceRestartProcedure(BACnet_COV_Data& data);
		/// The restart notification: the device's Last_Restart_Reason and Time_Of_Device_Restart as
		/// stored by setRestartReaasonAndTime. The values stay valid until that is called again.
		/// False when the device has not both properties.

	Object::Device::KemTimeSync* getTimeSync() const;
		/// The running time synchronisation, or null.

	void setTimeSource(const TimeSource& timeSource);
		/// Where the clock properties and the time synchronisation read the time; the system's
		/// clocks by default. The source must outlive the object.

	static const unsigned int MAX_ENCODED_OCTETS = 1476;
		/// The room of one computed value.

protected:
	~KemObjectDevice() override;

private:
	struct PendingRecipient
	{
		ZT::BACnet::DataType::BACnetRecipient recipient;
		bool answered;
	};

	int readObjectList(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out);
	int answer(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, const std::uint8_t* encoded, int length);
	bool writeRecipients(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value, bool utc);
	bool writeObjectName(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value);
	bool storeWrittenValue(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value);
	std::vector<ZT::BACnet::DataType::BACnetRecipient> readRecipients(int propertyId);

	KemDeviceManager* _pDeviceManager;
	BACNET_DEVICE_STATUS _systemStatus;
	std::unique_ptr<Object::Device::KemTimeSync> _pTimeSync;
	bool _started;
	std::unique_ptr<std::vector<PendingRecipient>> _pPendingRestartRecipients;
	int _pendingTime;
	const TimeSource* _pTimeSource;
	BACnet_DateTime _restartTime;
	BACnet_Property_Value _restartValues[2];
	BACnet_Application_Data_Value _restartTimeOfDay;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectDevice_INCLUDED
