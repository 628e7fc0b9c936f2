//
// DeviceObjectFixture.cpp
//

#include "DeviceObjectFixture.h"

#include "KemDeviceManager.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/strings.h>

#include <cstring>

using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::Server::KemDeviceManager;
using ZT::BACnet::Server::KemObject;
using ZT::BACnet::Server::KemObjectDevice;

namespace DeviceTest {

DeviceObjectTest::DeviceObjectTest():
	_clock(Poco::DateTime(2026, 12, 16, 10, 17, 30)),
	_idBnDevice(0),
	_idDeviceObject(0),
	_pDevice(nullptr)
{
	// The rows build on each other: the device row yields the key for the object row, whose key
	// the property rows need. Nothing is loaded yet, so a test can still add rows; _pDevice stays
	// null until load(), which therefore has to come before read() and write().
	_db.exec("INSERT INTO bn_device (id_dv_controller, enabled, template) VALUES (1, 1, 0)");
	// The row just inserted has the highest key, so max() finds it.
	_idBnDevice = std::stoi(_db.queryFromOutside("SELECT max(id_bn_device) FROM bn_device"));
	_idDeviceObject = addObject(OBJECT_DEVICE, DEVICE_INSTANCE, "Tovak Test Device");
	setDeviceProperty(PROP_OBJECT_IDENTIFIER, nullptr);
	setDeviceProperty(PROP_DATABASE_REVISION, "7");
	setDeviceProperty(PROP_APDU_TIMEOUT, "3000");
	setDeviceProperty(PROP_NUMBER_OF_APDU_RETRIES, "3");
	// These properties get a row with a NULL value: the object has the property, but the database
	// holds no text for it.
	for (BACNET_PROPERTY_ID computed :
	     {PROP_OBJECT_LIST, PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, PROP_PROTOCOL_SERVICES_SUPPORTED, PROP_PROTOCOL_VERSION,
	      PROP_PROTOCOL_REVISION, PROP_MAX_APDU_LENGTH_ACCEPTED, PROP_SEGMENTATION_SUPPORTED, PROP_SYSTEM_STATUS,
	      PROP_DEVICE_ADDRESS_BINDING, PROP_LOCAL_DATE, PROP_LOCAL_TIME, PROP_UTC_OFFSET, PROP_DAYLIGHT_SAVINGS_STATUS,
	      PROP_ACTIVE_COV_SUBSCRIPTIONS})
		setDeviceProperty(computed, nullptr);
}

// This body runs before the members are destroyed, so the managers drop the device while the clock
// it was given, the stack and the database still exist. The static device key is reset because it
// would otherwise carry over into the next test.
DeviceObjectTest::~DeviceObjectTest()
{
	KemDeviceManager::clearAll();
	KemObject::_idBnDevice = -1;
}

// The name is not a column of the object row but a property row of its own, so the key must be
// read back before the name can be stored.
int DeviceObjectTest::addObject(BACNET_OBJECT_TYPE type, int instance, const std::string& name)
{
	_db.exec("INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES (" +
	         std::to_string(_idBnDevice) + ", " + std::to_string(type) + ", " + std::to_string(instance) + ", 1)");
	const int id = std::stoi(_db.queryFromOutside("SELECT max(id_bn_device_object) FROM bn_device_object"));
	setProperty(id, PROP_OBJECT_NAME, name.c_str());
	return id;
}

// A property row refers to a catalogue entry, which is found by object type and property together.
// For APDU_Timeout of the Device object the subselect looks for object type 8 and property type
// 11. The object row must exist already, because its type is taken from there.
void DeviceObjectTest::setProperty(int idBnDeviceObject, BACNET_PROPERTY_ID property, const char* text)
{
	const std::string object = std::to_string(idBnDeviceObject);
	const std::string catalogue = "(SELECT c.id_bn_properties_in_object FROM bn_properties_in_object c, bn_device_object o "
	                              "WHERE o.id_bn_device_object=" + object +
	                              " AND c.id_bn_object_type=o.id_bn_object_type AND c.id_bn_property_type=" +
	                              std::to_string(property) + ")";
	// A null pointer becomes an unquoted NULL, while "7" becomes '7' and an empty text becomes '',
	// which is not the same as NULL.
	const std::string value = text ? "'" + std::string(text) + "'" : "NULL";
	// Deleting first lets a test override a value that the constructor has set, such as the
	// Database_Revision of 7, without leaving two rows for one property.
	_db.exec("DELETE FROM bn_device_object_property WHERE id_bn_device_object=" + object +
	         " AND id_bn_properties_in_object=" + catalogue);
	_db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
	         "VALUES (" + object + ", " + catalogue + ", -1, " + value + ")");
}

void DeviceObjectTest::setDeviceProperty(BACNET_PROPERTY_ID property, const char* text)
{
	setProperty(_idDeviceObject, property, text);
}

// A separate connection sees only what has been committed, which is why write() forces a commit
// before it returns.
std::string DeviceObjectTest::storedText(BACNET_PROPERTY_ID property) const
{
	return _db.queryFromOutside("SELECT p.value FROM bn_device_object_property p, bn_properties_in_object c "
	                            "WHERE p.id_bn_properties_in_object=c.id_bn_properties_in_object AND c.id_bn_property_type=" +
	                            std::to_string(property) + " AND p.id_bn_device_object=" + std::to_string(_idDeviceObject));
}

// The text comes from ValueContainer with the descriptor of the property, so tests need not spell
// out the stored format by hand.
std::string DeviceObjectTest::recipientsText(BACNET_PROPERTY_ID property, const std::vector<BACnetRecipient>& recipients)
{
	ZT::BACnet::ValueContainer::DataPropertyInObject descriptor;
	EXPECT_TRUE(ZT::BACnet::ValueContainer::getValueTypeAndStructure(OBJECT_DEVICE, property, descriptor));
	ZT::BACnet::ValueContainer value;
	value.setValue(recipients, &descriptor);
	std::string text;
	return value.getText(text);
}

// Call it after the last row is set up, since the rows are read here. The device gets the test
// clock only once it is loaded, so the loading itself does not run on that clock.
KemObjectDevice& DeviceObjectTest::load()
{
	KemObject::_idBnDevice = _idBnDevice;
	KemDeviceManager::dbGetObjects(_idBnDevice);
	KemDeviceManager* pManager = ZT::BACnet::Server::setCurrentDeviceManager(0);
	// Throws instead of using a gtest ASSERT, which needs a function returning void; without a
	// device there is no reference to return.
	if (!pManager || !pManager->getDeviceObject())
		throw std::runtime_error("the device was not loaded");
	_pDevice = pManager->getDeviceObject();
	_pDevice->setTimeSource(_clock);
	return *_pDevice;
}

// A positive status is the number of octets encoded into the buffer, and just those are copied
// out, as the buffer ends with this call. With zero or a negative status the value stays empty and
// the error fields tell the outcome.
ReadResult DeviceObjectTest::read(BACNET_PROPERTY_ID property, std::uint32_t arrayIndex)
{
	ReadResult result;
	std::uint8_t buffer[MAX_APDU];
	BACnet_Read_Property_Data rp{};
	rp.object_type = OBJECT_DEVICE;
	// The mask keeps the low 22 bits, the instance: type 8 and instance 4242 packed together are
	// 33558674, which gives 4242 again.
	rp.object_instance = static_cast<std::uint32_t>(_pDevice->getObjectIdentifier() & BACNET_MAX_INSTANCE);
	rp.object_property = property;
	rp.array_index = arrayIndex;
	rp.application_data = buffer;
	rp.application_data_len = MAX_APDU;
	result.status = _pDevice->readProperty(rp);
	if (result.status > 0)
		result.value.assign(buffer, buffer + result.status);
	result.errorClass = rp.error_class;
	result.errorCode = rp.error_code;
	return result;
}

// The value must fit into the record's application_data. Class and code are taken from the record
// after the call, so they mean something only when ok is false.
WriteResult DeviceObjectTest::write(BACNET_PROPERTY_ID property, const Bytes& value)
{
	BACnet_Write_Property_Data record{};
	record.object_type = OBJECT_DEVICE;
	record.object_instance = static_cast<std::uint32_t>(_pDevice->getObjectIdentifier() & BACNET_MAX_INSTANCE);
	record.object_property = property;
	record.array_index = BACNET_ARRAY_ALL;
	if (!value.empty())
		std::memcpy(record.application_data, value.data(), value.size());
	record.application_data_len = static_cast<int>(value.size());
	record.priority = BACNET_NO_PRIORITY;
	ZT::BACnet::DataWriteProperty wp(record, false);
	WriteResult result;
	result.ok = _pDevice->writeProperty(wp);
	result.errorClass = record.error_class;
	result.errorCode = record.error_code;
	// The grouped commit of the write is due later: commit now so that other connections see it.
	ZT::Utility::Data::pDB->commit(0, 0, true);
	return result;
}

// The encoder returns the length it used and the buffer is cut to that: 300 becomes the three
// octets 22 01 2C. Eight octets are enough for a tag and four octets of value.
Bytes encodedUnsigned(std::uint32_t value)
{
	Bytes encoded(8);
	encoded.resize(static_cast<std::size_t>(encode_application_unsigned(encoded.data(), value)));
	return encoded;
}

// An application-tagged boolean has its value in the tag itself, so true is the single octet 11.
Bytes encodedBoolean(bool value)
{
	Bytes encoded(8);
	encoded.resize(static_cast<std::size_t>(encode_application_boolean(encoded.data(), value)));
	return encoded;
}

Bytes encodedObjectId(BACNET_OBJECT_TYPE type, std::uint32_t instance)
{
	Bytes encoded(8);
	encoded.resize(static_cast<std::size_t>(encode_application_object_id(encoded.data(), type, instance)));
	return encoded;
}

// Room for a whole APDU is reserved because the length depends on the text. "Auto" takes seven
// octets: 75, the length 05, the character set 00 and four letters.
Bytes encodedCharacterString(const std::string& text)
{
	BACnet_Character_String string;
	characterstring_init_ansi(&string, text.c_str());
	Bytes encoded(MAX_APDU);
	encoded.resize(static_cast<std::size_t>(encode_application_character_string(encoded.data(), &string)));
	return encoded;
}

// The recipients follow one another with no tags around the list, each written where the one
// before ended. An empty list gives no octets, which write() accepts.
Bytes encodedRecipients(const std::vector<BACnetRecipient>& recipients)
{
	Bytes encoded(MAX_APDU);
	std::size_t length = 0;
	for (const BACnetRecipient& recipient : recipients)
		length += static_cast<std::size_t>(recipient.encode(encoded.data() + length));
	encoded.resize(length);
	return encoded;
}

} // namespace DeviceTest
