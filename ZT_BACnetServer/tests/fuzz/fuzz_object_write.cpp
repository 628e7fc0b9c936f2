// The daemon's own WriteProperty path: every input is a WriteProperty of a peer into the objects the demo data
// model serves (device 4242 of db/demo.sql: Analog, Binary and Multi-state Values and the Device object),
// handed to the device callback Device_Write_Property as the stack's handler does, followed by a ReadProperty
// of the same property through Device_Read_Property. The served objects and their database live for the whole
// run, so that a sequence of writes builds on what earlier ones stored.
//
// Input: octet 0 picks the object (an index into the device's Object_List), octets 1 and 2 are the property
// identifier (big-endian), octet 3 the array index (0: none, 255: 4294967295 sent as such, n: n - 1), octet 4
// the priority (0: none, else 1 to 16, also beyond), the rest the value octets as a WriteProperty carries them.

#include "TestSupport.h"

#include "KemDeviceManager.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/net/callbacks.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct ServedDemo
	/// The demo data model loaded by the device managers from a database revised from db/dbRevisions.sql.
{
	ServedDemo()
	{
		std::ifstream file(ZT::Test::sourceDir() + "/db/demo.sql");
		std::ostringstream demo;
		demo << file.rdbuf();
		db.exec(demo.str());
		ZT::BACnet::Server::KemObject::_idBnDevice = 1;
		ZT::BACnet::Server::KemDeviceManager::dbGetObjects(1);
		if (!ZT::BACnet::Server::setCurrentDeviceManager(0))
			throw std::runtime_error("the demo device was not loaded");
		BACnet_Read_Property_Data rp{};
		std::uint8_t buffer[MAX_APDU];
		rp.object_type = OBJECT_DEVICE;
		rp.object_instance = Device_Object_Instance_Number();
		rp.object_property = PROP_OBJECT_LIST;
		rp.application_data = buffer;
		rp.application_data_len = MAX_APDU;
		for (std::uint32_t index = 1;; ++index)
		{
			rp.array_index = index;
			if (Device_Read_Property(&rp) <= 0)
				break;
			BACnet_Application_Data_Value identifier{};
			if (bacapp_decode_application_data(buffer, static_cast<std::uint32_t>(MAX_APDU), &identifier) <= 0)
				break;
			objects.emplace_back(static_cast<BACNET_OBJECT_TYPE>(identifier.value.object_id.type),
				identifier.value.object_id.instance);
		}
		if (objects.empty())
			throw std::runtime_error("the demo device lists no objects");
	}

	~ServedDemo()
	{
		// As the daemon's shut-down does: the objects go before the library's caches they use.
		ZT::BACnet::Server::KemDeviceManager::clearAll();
		ZT::BACnet::Server::KemObject::_idBnDevice = -1;
	}

	ZT::Test::TestDatabase db;
	std::vector<std::pair<BACNET_OBJECT_TYPE, std::uint32_t>> objects;
};

const std::size_t HEADER = 5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	static ServedDemo demo;
	if (size < HEADER || size - HEADER > MAX_APDU)
		return 0;

	BACnet_Write_Property_Data wp{};
	const auto& object = demo.objects[data[0] % demo.objects.size()];
	wp.object_type = object.first;
	wp.object_instance = object.second;
	wp.object_property = static_cast<BACNET_PROPERTY_ID>((data[1] << 8) | data[2]);
	wp.array_index = data[3] == 0 ? BACNET_ARRAY_ALL : data[3] == 255 ? 4294967295u : data[3] - 1u;
	wp.priority = data[4];
	std::memcpy(wp.application_data, data + HEADER, size - HEADER);
	wp.application_data_len = static_cast<int>(size - HEADER);
	wp.error_class = ERROR_CLASS_SERVICES;
	wp.error_code = ERROR_CODE_OTHER;
	Device_Write_Property(&wp);

	std::uint8_t buffer[MAX_APDU];
	BACnet_Read_Property_Data rp{};
	rp.object_type = wp.object_type;
	rp.object_instance = wp.object_instance;
	rp.object_property = wp.object_property;
	rp.array_index = wp.array_index;
	rp.application_data = buffer;
	rp.application_data_len = MAX_APDU;
	const int length = Device_Read_Property(&rp);
	if (length > MAX_APDU)
		__builtin_trap();
	return 0;
}
