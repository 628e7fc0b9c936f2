//
// DeviceObjectFixture.h
//
// A served device configured through real bn_device, bn_device_object and bn_device_object_property rows of
// the test database and loaded by the device managers, with the stack on a loopback port beside it.
//

#ifndef ZT_BACnetServer_DeviceObjectFixture_INCLUDED
#define ZT_BACnetServer_DeviceObjectFixture_INCLUDED

#include "DeviceTestSupport.h"

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_BACnet/DataType/BACnetRecipient.h"

#include <bacnet-stack/enums.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DeviceTest {

struct ReadResult
	/// What a ReadProperty of the Device object gave: the status, the encoded value, the error.
{
	int status = 0;
	Bytes value;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
};

struct WriteResult
	/// What a WriteProperty of the Device object gave.
{
	bool ok = false;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
};

class DeviceObjectTest: public testing::Test
	/// Device 4242 (bn_device row, Device object row with Object_Name "Tovak Test Device", Database_Revision 7,
	/// APDU_Timeout 3000, Number_Of_APDU_Retries 3) and whatever objects and properties a test adds before it
	/// loads the devices.
{
protected:
	static constexpr std::uint32_t DEVICE_INSTANCE = 4242;

	DeviceObjectTest();
	~DeviceObjectTest() override;

	int addObject(BACNET_OBJECT_TYPE type, int instance, const std::string& name);
		/// A bn_device_object row of the device with its Object_Name; its key.

	void setProperty(int idBnDeviceObject, BACNET_PROPERTY_ID property, const char* text);
		/// A bn_device_object_property row of the object (NULL value for a null text).

	void setDeviceProperty(BACNET_PROPERTY_ID property, const char* text);
		/// The same for the Device object.

	std::string storedText(BACNET_PROPERTY_ID property) const;
		/// The Device object's stored text of the property, read by a connection of its own.

	static std::string recipientsText(BACNET_PROPERTY_ID property,
		const std::vector<ZT::BACnet::DataType::BACnetRecipient>& recipients);
		/// The stored text form of a recipient list.

	ZT::BACnet::Server::KemObjectDevice& load();
		/// Loads the devices from the database (KemDeviceManager::dbGetObjects), makes the controller's
		/// device current and returns its Device object, reading the time from the test clock.

	ReadResult read(BACNET_PROPERTY_ID property, std::uint32_t arrayIndex = BACNET_ARRAY_ALL);
		/// ReadProperty of the Device object into a buffer of 1476 octets.

	WriteResult write(BACNET_PROPERTY_ID property, const Bytes& value);
		/// WriteProperty of the Device object with the encoded value.

	ZT::Test::TestDatabase _db;
	StackOnLoopback _stack;
	TestClock _clock;
	int _idBnDevice;
	int _idDeviceObject;
	ZT::BACnet::Server::KemObjectDevice* _pDevice;
};

Bytes encodedUnsigned(std::uint32_t value);
Bytes encodedBoolean(bool value);
Bytes encodedObjectId(BACNET_OBJECT_TYPE type, std::uint32_t instance);
Bytes encodedCharacterString(const std::string& text);
Bytes encodedRecipients(const std::vector<ZT::BACnet::DataType::BACnetRecipient>& recipients);
	/// Application encodings of written values.

} // namespace DeviceTest

#endif // ZT_BACnetServer_DeviceObjectFixture_INCLUDED
