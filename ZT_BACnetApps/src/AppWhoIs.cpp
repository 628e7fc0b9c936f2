//
// AppWhoIs.cpp
//

#include "ZT_BACnetApps/AppWhoIs.h"

#include <Poco/Exception.h>

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	const BACNET_ERROR_CLASS COLLECTION_CLOSED_CLASS = ERROR_CLASS_COMMUNICATION;
	const BACNET_ERROR_CODE COLLECTION_CLOSED_CODE = ERROR_CODE_ABORT_APPLICATION_EXCEEDED_REPLY_TIME;
		/// How the client closes a Who-Is whose collection time is over.
}

AppWhoIs::AppWhoIs(int idAppInstance):
	AppBase(idAppInstance)
{
}

const std::string& AppWhoIs::appName() const
{
	static const std::string name("AppWhoIs ");
	return name;
}

bool AppWhoIs::descRun()
{
	std::vector<ZT::BACnet::ValueContainer> parameters;
	if (getProperties(parameters).size() < 4)
		throw Poco::InvalidArgumentException("To few App parameters", 0);
	ZT::BACnet::DataType::BACnetAddress address;
	BACnet_Device_Address raw = address.getDeviceAddress();
	raw.net = static_cast<uint16_t>(parameters[0].getUInt() & 0xFFFF);
	address = ZT::BACnet::DataType::BACnetAddress(raw);
	std::string mac;
	address.setMAC(parameters[1].getString(mac, ", ", false));
	asyncWhoIs(address, parameters[2].getInt(), parameters[3].getInt());
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		if (pNf.isNull())
			continue;
		if (auto* pIAm = dynamic_cast<ZT::BACnet::Client::NotificationResponse<ZT::BACnet::Client::DataResponseWhoIs>*>(pNf.get()))
		{
			printResponse(pIAm->result);
			continue;
		}
		if (auto* pError = dynamic_cast<ZT::BACnet::Client::NotificationResponse<ZT::BACnet::DataError>*>(pNf.get()))
		{
			const ZT::BACnet::DataError& error = pError->result;
			if (error.errorClass == COLLECTION_CLOSED_CLASS && error.errorCode == COLLECTION_CLOSED_CODE)
				std::cout << appName() << " FINISHED " << std::endl;
			else
			{
				std::string text;
				std::cerr << appName() << error.getString(text) << std::endl;
			}
			break;
		}
		if (handleNotification(pNf))
			break;
	}
	return false;
}

void AppWhoIs::printResponse(const ZT::BACnet::Client::DataResponseWhoIs& response) const
{
	std::string text;
	std::cout << "Received I-Am Request from device: " << response.deviceInstance << " with vendor ID: " << response.vendorId
		<< ", Network = " << response.address.getDeviceAddress().net << ", MAC = " << response.address.getString(text, true)
		<< std::endl;
}

} } } // namespace ZT::BACnet::App
