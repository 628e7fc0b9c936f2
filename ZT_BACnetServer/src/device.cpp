//
// device.cpp
//
// The functions the BACnet protocol stack calls back by their plain names while it serves a request:
// the routing callbacks, which select the device a request is for (the current device), and the device
// callbacks, which act on the current device and its objects.
//
// Every device callback catches what the code it calls throws, logs it (definition 13 with this file and
// the line) and answers its failure value, except Device_Encode_Value_List, which hands the failure on to
// the server loop. Only the BACnet server thread calls them.
//

#include "KemDeviceManager.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/routing.h>

#include <Poco/Exception.h>

#include <cstring>
#include <exception>
#include <iostream>

using ZT::BACnet::Server::KemDeviceManager;
using ZT::BACnet::Server::KemObject;

namespace
{
	const unsigned int LOG_EXCEPTION_CAUGHT = 13;
	const char* const SOURCE_PATH = "src/device";

	/// Whether a line of this kind may be written now (a peer that provokes the same failure with every
	/// datagram must not fill the console and the log queue); logs how many were suppressed.
	bool admitLine(const std::string& kind, int line)
	{
		return ZT::Utility::LogRateLimiter::requestLines().admitAndReport(kind, SOURCE_PATH, line);
	}

	/// Console lines of a request, at most a few a second for each place that writes one.
	bool admitConsoleLine(int line)
	{
		// The key is the place alone, for example "src/device:237", so requests that pass the same
		// line share one allowance whatever object they name.
		return admitLine(std::string(SOURCE_PATH) + ":" + std::to_string(line), line);
	}

	// The key holds the text as well as the place, so a failure repeated by one peer does not
	// suppress a different failure caught at the same line.
	void logCaught(const std::string& text, int line)
	{
		if (!admitLine(std::string(SOURCE_PATH) + ":" + std::to_string(line) + ":" + text, line))
			return;
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_EXCEPTION_CAUGHT, text, std::string(SOURCE_PATH), line));
	}

	/// Logs the exception being handled (call from a catch block only).
	void logCurrentException(int line)
	{
		// Rethrowing inside an own try block lets the handlers below sort the exception by type.
		// With no exception being handled, the bare throw would end in std::terminate, which not
		// even the last handler could stop.
		try
		{
			throw;
		}
		catch (const Poco::Exception& ex)
		{
			// Poco::Exception derives from std::exception, so its handler has to stand first. Its
			// what() gives only the name of the exception class, while displayText() carries the
			// message too.
			logCaught(ex.displayText(), line);
		}
		catch (const std::exception& ex)
		{
			logCaught(ex.what(), line);
		}
		catch (...)
		{
			logCaught(ZT::Utility::KemLogSystem::EXCEPTION_UNKNOWN, line);
		}
	}

	// The result may be null while no device is selected, so code that dereferences it tests it
	// first.
	KemDeviceManager* current()
	{
		return ZT::BACnet::Server::getCurrendDeviceManager();
	}

	// An empty pointer stands both for "no current device" and for "no such object"; the callbacks
	// treat the two alike. A non-empty one holds a reference to the object until the caller's
	// local variable goes out of scope.
	Poco::AutoPtr<KemObject> currentObject(BACNET_OBJECT_TYPE type, uint32_t instance)
	{
		KemDeviceManager* pManager = current();
		if (!pManager)
			return Poco::AutoPtr<KemObject>();
		return pManager->getObject(type, instance);
	}

	std::string timeStamp()
	{
		return ZT::Utility::LogHelper::timeStamp(false);
	}

	/// Reads an object's COV capabilities, which the object class keeps to itself.
	struct CovFlags: KemObject
	{
		// Naming the member through the derived class satisfies the access check, and the
		// resulting member pointer still has the type of a KemObject member. It can therefore be
		// applied to any KemObject without a cast, and no CovFlags object is ever created.
		static std::uint32_t of(const KemObject& object)
		{
			return object.*(&CovFlags::_covFlags);
		}
	};
}

// Goes directly after a try block. __LINE__ expands where the macro is used, so the logged line
// tells which callback failed; control then runs on to the statement after the macro, which gives
// the failure value.
#define ZT_CATCH_AND_LOG catch (...) { logCurrentException(__LINE__); }

extern "C" {

// ---- Routing callbacks ------------------------------------------------------------------------------------

bool Routed_Device_Address_Lookup(int idx, uint8_t address_len, const uint8_t* mac_address)
{
	// The index is checked before the lookup because the manager is dereferenced below without a
	// null test. With three devices, 0 to 2 pass and 3 answers false.
	if (idx < 0 || static_cast<std::size_t>(idx) >= ZT::BACnet::Server::deviceManagersSize())
		return false;
	KemDeviceManager* pManager = ZT::BACnet::Server::getDeviceManager(static_cast<unsigned int>(idx));
	// A zero length skips the comparison, so the index alone selects the device.
	if (address_len != 0)
	{
		const BACnet_Device_Address& address = pManager->deviceAddress();
		// The length and null tests stand before memcmp and cut the condition short, so the
		// comparison never reads beyond the octets the device's address holds.
		if (address_len > MAX_MAC_LEN || address_len > address.mac_len || !mac_address
			|| std::memcmp(address.mac, mac_address, address_len) != 0)
			return false;
	}
	// Only a match changes the current device; each refusal above leaves the earlier selection in
	// place.
	ZT::BACnet::Server::setCurrentDeviceManager(static_cast<unsigned int>(idx));
	return true;
}

bool Routed_Device_GetNext(const BACnet_Device_Address* dest, const int* DNET_list, int* cursor)
{
	// The walk and its cursor belong to the stack's helper; this side supplies the number of
	// devices and the network number for an index. The lambda captures nothing, which lets it
	// convert to a plain function pointer.
	return routed_device_get_next(dest, DNET_list, cursor,
		static_cast<int>(ZT::BACnet::Server::deviceManagersSize()), [](int index)
		{
			return ZT::BACnet::Server::getDeviceManager(static_cast<unsigned int>(index))->deviceAddress().net;
		});
}

int Routed_Device_Set_Current_Device(uint32_t device_instance)
{
	// The walk below relies on this call having made the device it found the current one. An
	// unknown instance ends here with -1.
	if (!KemDeviceManager::findDeviceManager(device_instance, true))
		return -1;
	// The current device may have matched without a walk; its index is the current index.
	KemDeviceManager* pCurrent = current();
	// The managers are compared by pointer, and the position in the list is the answer, counted
	// from 0.
	for (std::size_t index = 0; index < ZT::BACnet::Server::deviceManagersSize(); ++index)
	{
		if (ZT::BACnet::Server::getDeviceManager(static_cast<unsigned int>(index)) == pCurrent)
			return static_cast<int>(index);
	}
	return -1;
}

uint32_t Routed_Device_Get_Current_Device_Instance(void)
{
	// Inherits the failure value of the call: 0 without a current device or after an exception.
	return Device_Object_Instance_Number();
}

bool Routed_Device_Is_Valid_Network(uint16_t net, const int* DNET_list)
{
	// Network 0 means the local network, and the broadcast number addresses all networks, so both
	// are accepted even without a list.
	if (net == 0 || net == BACNET_BROADCAST_NETWORK)
		return true;
	if (!DNET_list)
		return false;
	// The list has no length and ends at its first negative entry. With {2001, 2002, -1}, network
	// 2002 matches at the second step and 2003 stops at the -1; a list without that end mark would
	// be read past its end.
	for (const int* p = DNET_list; *p >= 0; ++p)
	{
		if (*p == net)
			return true;
	}
	return false;
}

int Routed_Device_Service_Approval(BACNET_CONFIRMED_SERVICE service, int /*service_argument*/, uint8_t* apdu_buff,
	uint8_t invoke_id)
{
	// The result 0 lets the service go ahead; any other value means it is refused. The gateway
	// device itself takes every service, while the devices routed behind it refuse the two tested
	// below.
	if (ZT::BACnet::Server::isCurrentDeviceGateway())
		return 0;
	if (service != SERVICE_CONFIRMED_REINITIALIZE_DEVICE && service != SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL)
		return 0;
	// Without a buffer no reject can be written, but the answer still has to differ from 0 to
	// count as a refusal.
	if (!apdu_buff)
		return 1;
	// The returned length of the encoded reject is what tells the caller that the buffer holds a
	// reply to send.
	return reject_encode_apdu(apdu_buff, invoke_id, REJECT_REASON_UNRECOGNIZED_SERVICE);
}

void routed_get_my_address(BACnet_Device_Address* my_address)
{
	KemDeviceManager* pManager = current();
	// Without a current device the caller's structure keeps whatever it held before.
	if (my_address && pManager)
		*my_address = pManager->deviceAddress();
}

// ---- Device callbacks -------------------------------------------------------------------------------------

uint32_t Device_Object_Instance_Number(void)
{
	// The answer 0 covers both a missing current device and a caught exception. The error output
	// of Device_Read_Property uses this call too, so that output still works when no device is
	// selected.
	try
	{
		KemDeviceManager* pManager = current();
		if (pManager)
			return pManager->getDeviceInstanceNr();
	}
	ZT_CATCH_AND_LOG
	return 0;
}

uint16_t Device_Vendor_Identifier(void)
{
	try
	{
		KemDeviceManager* pManager = current();
		// Without a current device, as after an exception, the default identifier is given instead
		// of 0.
		if (pManager)
			return pManager->getDeviceVendorIdentifier();
	}
	ZT_CATCH_AND_LOG
	return KemDeviceManager::DEFAULT_VENDOR_IDENTIFIER;
}

bool Device_Reinitialize(BACnet_Reinitialize_Device_Data* rd_data)
{
	try
	{
		KemDeviceManager* pManager = current();
		if (pManager && rd_data)
			return pManager->deviceReinitialize(*rd_data);
	}
	ZT_CATCH_AND_LOG
	return false;
}

bool Device_Valid_Object_Name(const BACnet_Character_String* object_name, BACNET_OBJECT_TYPE* object_type,
	uint32_t* object_instance)
{
	try
	{
		if (admitConsoleLine(__LINE__))
			std::cout << timeStamp() << " Device_Valid_Object_Name()" << std::endl;
		KemDeviceManager* pManager = current();
		if (!pManager || !object_name)
			return false;
		Poco::AutoPtr<KemObject> pObject = pManager->getObject(*object_name);
		if (pObject.isNull())
			return false;
		// Both outputs are optional and are written only once the object is found, so after a
		// false result they are unchanged.
		if (object_type)
			*object_type = pObject->getObjectType();
		// An object identifier holds the type in its upper 10 bits and the instance in the lower
		// 22, and the mask keeps the latter. Type 3 with instance 5 is 0x00C00005, which gives 5.
		if (object_instance)
			*object_instance = pObject->getObjectIdentifier() & BACNET_MAX_INSTANCE;
		return true;
	}
	ZT_CATCH_AND_LOG
	return false;
}

bool Device_Valid_Object_Id(BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	try
	{
		return !currentObject(object_type, object_instance).isNull();
	}
	ZT_CATCH_AND_LOG
	return false;
}

bool Device_Object_Name_Copy(BACNET_OBJECT_TYPE object_type, uint32_t object_instance, BACnet_Character_String* object_name)
{
	try
	{
		if (admitConsoleLine(__LINE__))
			std::cout << timeStamp() << " Device_Object_Name_Copy()" << std::endl;
		Poco::AutoPtr<KemObject> pObject = currentObject(object_type, object_instance);
		if (pObject.isNull() || !object_name)
			return false;
		return pObject->getObjectName(*object_name);
	}
	ZT_CATCH_AND_LOG
	return false;
}

void Device_Objects_Property_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
	BACnet_Special_Property_List* pPropertyList)
{
	if (!pPropertyList)
		return;
	*pPropertyList = BACnet_Special_Property_List{};
	try
	{
		// The caller's structure was emptied just before, so an unknown object leaves three empty
		// parts instead of old pointers.
		Poco::AutoPtr<KemObject> pObject = currentObject(object_type, object_instance);
		if (pObject.isNull())
			return;
		// A list the object does not set stays null, which fill() treats like an empty one.
		const std::vector<int>* required = nullptr;
		const std::vector<int>* optional = nullptr;
		const std::vector<int>* proprietary = nullptr;
		pObject->getPropertyList(&required, &optional, &proprietary);
		auto fill = [](BACnet_Property_List_Part& part, const std::vector<int>* pList)
		{
			if (!pList || pList->empty())
				return;
			// The part borrows the vector's storage and copies nothing. The vector has to stay
			// alive and unchanged for as long as the stack uses the list.
			part.pList = pList->data();
			part.count = 0;
			// The count leaves out the -1 that ends a list: {85, 28, -1} gives 2. The size test
			// comes first, so a vector without an end mark is counted whole and not read beyond
			// its end.
			while (part.count < pList->size() && (*pList)[part.count] != -1)
				++part.count;
		};
		fill(pPropertyList->Required, required);
		fill(pPropertyList->Optional, optional);
		fill(pPropertyList->Proprietary, proprietary);
	}
	catch (...)
	{
		// The exception may come after some parts were filled, so all of them are emptied again
		// and no half-filled list gets out.
		logCurrentException(__LINE__);
		*pPropertyList = BACnet_Special_Property_List{};
	}
}

int Device_Read_Property(BACnet_Read_Property_Data* rpdata)
{
	if (!rpdata)
		return BACNET_STATUS_ERROR;
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(rpdata->object_type, rpdata->object_instance);
		if (pObject.isNull())
		{
			// The caller builds its error reply from these two fields, so they are set before
			// every error this function returns itself.
			rpdata->error_class = ERROR_CLASS_OBJECT;
			rpdata->error_code = ERROR_CODE_UNKNOWN_OBJECT;
			if (admitConsoleLine(__LINE__))
				std::cerr << timeStamp() << " DEBUG: Device Instance: " << Device_Object_Instance_Number()
				<< " |Object Type, Instance:" << rpdata->object_type << ", " << rpdata->object_instance
				<< " Object property:" << rpdata->object_property << std::endl;
			return BACNET_STATUS_ERROR;
		}
		// A negative result is an error, with class and code left in rpdata; otherwise it is the
		// length of the encoded value.
		const int result = pObject->readProperty(*rpdata, nullptr, nullptr);
		// Asking for a property an object does not have is an ordinary event, for instance when a
		// client probes optional properties, so it gets no console line. The result goes back
		// unchanged either way.
		const bool unknownProperty = rpdata->error_class == ERROR_CLASS_PROPERTY && rpdata->error_code == ERROR_CODE_UNKNOWN_PROPERTY;
		if (result < 0 && !unknownProperty && admitConsoleLine(__LINE__))
		{
			std::cerr << timeStamp() << " ReadPropertyError: Device Instance: " << Device_Object_Instance_Number()
				<< " | Object Type, Instance:" << rpdata->object_type << ", " << rpdata->object_instance
				<< " | Object property:" << rpdata->object_property << ", Error=" << rpdata->error_class << ", "
				<< rpdata->error_code << std::endl;
		}
		return result;
	}
	ZT_CATCH_AND_LOG
	if (admitConsoleLine(__LINE__))
		std::cerr << timeStamp() << "Object Instance:" << rpdata->object_instance << " Object property:" << rpdata->object_property
		<< std::endl;
	// A read that failed half-way has no value to give: answer an error, never an empty acknowledgement.
	rpdata->error_class = ERROR_CLASS_DEVICE;
	rpdata->error_code = ERROR_CODE_OPERATIONAL_PROBLEM;
	return BACNET_STATUS_ERROR;
}

bool Device_Write_Property(BACnet_Write_Property_Data* wp_data)
{
	if (!wp_data)
		return false;
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(wp_data->object_type, wp_data->object_instance);
		if (pObject.isNull())
		{
			wp_data->error_class = ERROR_CLASS_OBJECT;
			wp_data->error_code = ERROR_CODE_UNKNOWN_OBJECT;
			return false;
		}
		ZT::BACnet::DataWriteProperty request(*wp_data, false);
		return pObject->writeProperty(request);
	}
	catch (const Poco::Exception& ex)
	{
		// A database without space (or failing, or its file gone) refuses what would be stored; the peer is told
		// so, whichever statement met the fault first (the fault itself is logged once, by the session); a page read
		// back malformed while the file system fails under it is that fault too.
		if (ZT::Utility::Data::TulDbSession::isStorageRefusal(ex)
			|| (ZT::Utility::Data::pDB
				&& (ZT::Utility::Data::pDB->storageFault() || ZT::Utility::Data::pDB->failedForStorage(ex))))
		{
			wp_data->error_class = ERROR_CLASS_RESOURCES;
			wp_data->error_code = ERROR_CODE_NO_SPACE_TO_WRITE_PROPERTY;
			return false;
		}
		logCaught(ex.displayText(), __LINE__);
	}
	ZT_CATCH_AND_LOG
	wp_data->error_class = ERROR_CLASS_DEVICE;
	wp_data->error_code = ERROR_CODE_OPERATIONAL_PROBLEM;
	return false;
}

bool Device_Encode_Value_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance, BACnet_Property_Value* value_list,
	unsigned list_size)
{
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(object_type, object_instance);
		// An unknown object is a plain false; only an exception takes the path to the server loop.
		if (pObject.isNull())
			return false;
		return pObject->getValueList(value_list, list_size);
	}
	catch (const Poco::Exception& ex)
	{
		logCaught(ex.displayText(), __LINE__);
		// The copy keeps the message but has the static type Poco::Exception, so a handler further
		// up that names a derived class will not match it.
		throw Poco::Exception(ex);
	}
	catch (const std::exception& ex)
	{
		logCaught(ex.what(), __LINE__);
		throw std::exception(ex);
	}
	catch (...)
	{
		logCaught(ZT::Utility::KemLogSystem::EXCEPTION_UNKNOWN, __LINE__);
		throw std::exception();
	}
}

bool Device_Value_List_Supported(BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(object_type, object_instance);
		// The null test has to come first because the right side dereferences the pointer. One set
		// bit of the mask is enough for support.
		return !pObject.isNull() && (CovFlags::of(*pObject) & KemObject::COV_MASK_EVALUATION) != 0;
	}
	ZT_CATCH_AND_LOG
	return false;
}

bool DeviceGetRRInfo(BACnet_Read_Range_Data* pRequest, BACnet_RR_Prop_Info* pInfo)
{
	if (!pRequest || !pInfo)
		return false;
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(pRequest->object_type, pRequest->object_instance);
		if (pObject.isNull())
			return false;
		// False tells the stack that no range information was filled in, whether the object is
		// unknown or refuses the request.
		return pObject->getReadRangeInfo(*pRequest, *pInfo);
	}
	ZT_CATCH_AND_LOG
	return false;
}

int DeviceReadRangeHandler(uint8_t* apdu, BACnet_Read_Range_Data* pRequest)
{
	if (!pRequest)
		return -1;
	try
	{
		Poco::AutoPtr<KemObject> pObject = currentObject(pRequest->object_type, pRequest->object_instance);
		if (pObject.isNull())
			return -1;
		// The result is the length encoded into apdu, and a negative one is a failure; the missing
		// object and the caught exception above and below use -1 to fit that.
		return pObject->readRangeHandler(*pRequest, apdu, nullptr, nullptr);
	}
	ZT_CATCH_AND_LOG
	return -1;
}

rr_info_function Device_Objects_RR_Info(BACNET_OBJECT_TYPE /*object_type*/)
{
	// One function serves every object type, because it looks up the object named in the request
	// and lets that object answer.
	return DeviceGetRRInfo;
}

int Device_Set_System_Status(BACNET_DEVICE_STATUS /*status*/, bool /*local*/)
{
	// A status is never taken over from the stack: the arguments are ignored and every call
	// answers -1.
	return -1;
}

} // extern "C"
