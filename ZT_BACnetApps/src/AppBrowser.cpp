//
// AppBrowser.cpp
//

#include "AppBrowser.h"

#include "ClientAppHelpers.h"

#include <Poco/Bugcheck.h>

#include <iostream>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Walks through the network from devices to objects to properties and prints what it finds.
	// descRun() sends the Who-Is first and then hands each answer to ReadDevice(), which reads the
	// object list and requests the objects in small batches. The reads are synchronous, so one
	// device is finished before the next is begun. Errors are printed and do not end the run.
	const int HIGHEST_INSTANCE = 4194303;
	const std::size_t OBJECTS_PER_REQUEST = 2;
}

AppBrowser::AppBrowser(int idAppInstance):
	AppBase(idAppInstance)
{
}

const std::string& AppBrowser::appName() const
{
	static const std::string name("AppBrowser");
	return name;
}

bool AppBrowser::descRun()
{
	asyncWhoIs(ZT::BACnet::DataType::BACnetAddress(), 0, HIGHEST_INSTANCE);
	serveWhoIsAnswers(*this, [this] { printLine(std::cout, appName()); },
		[this](const ZT::BACnet::Client::DataResponseWhoIs& response) {
			std::string text;
			std::ostringstream line;
			line << "  DeviceObjectIdentifier: " << response.deviceInstance << ", Vendor ID: " << response.vendorId
				<< ", Network nr: " << response.address.getDeviceAddress().net << ", MAC: " << response.address.getString(text, true);
			printLine(std::cout, line.str());
			ReadDevice(response.deviceInstance);
		},
		[](const ZT::BACnet::DataError& error) { printError(std::cerr, error, "\t"); });
	return false;
}

void AppBrowser::ReadDevice(unsigned int deviceInstance)
{
	using ZT::BACnet::Client::NotificationRequestRPM;
	// A device object has the same instance number as its device, so the number appears twice. The
	// index -1 asks for the whole list instead of one element.
	const ZT::BACnet::Client::DataPropertyKey key(deviceInstance, OBJECT_DEVICE, deviceInstance, PROP_OBJECT_LIST, -1);
	ZT::BACnet::ValueContainer objectList;
	ZT::BACnet::DataError error;
	const int code = syncRP(key, objectList, &error, nullptr);
	// Code 1 means that the value has arrived, 2 that error has been filled in; any other code
	// ends this device without a message.
	if (code == 2)
		printError(std::cerr, error, "\t");
	if (code != 1)
		return;
	std::vector<ZT::BACnet::DataApplicationValue> objects;
	objectList.getBACnetPrimitives(objects);
	std::vector<NotificationRequestRPM::Parameter> request;
	std::vector<ZT::BACnet::Client::DataResponseRPM> results;
	// Five objects, for example, give three requests: objects 0 and 1, 2 and 3, then 4 alone.
	for (std::size_t first = 0; first < objects.size(); first += OBJECTS_PER_REQUEST)
	{
		request.clear();
		results.clear();
		for (std::size_t i = first; i < objects.size() && i < first + OBJECTS_PER_REQUEST; ++i)
		{
			const ZT::BACnet::DataApplicationValue& object = objects[i];
			// The object_id member of the value union is valid only under this tag.
			poco_assert_msg(object.tag == BACNET_APPLICATION_TAG_OBJECT_ID, "tag == BACNET_APPLICATION_TAG_OBJECT_ID");
			NotificationRequestRPM::Parameter parameter(ZT::BACnet::DataType::ObjectIdentifier(
				ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(object.value.object_id.type), object.value.object_id.instance)));
			parameter.properties.push_back(ZT::BACnet::Client::DataPropertyRef(PROP_ALL, -1));
			request.push_back(parameter);
		}
		switch (syncRPM(deviceInstance, request, results, &error, nullptr))
		{
		case 1:
			printResult(deviceInstance, results);
			break;
		// A failed batch is reported and the loop goes on with the next objects.
		case 2:
			printError(std::cerr, error, "\t\t");
			break;
		default:
			break;
		}
	}
}

void AppBrowser::printResult(unsigned int, const std::vector<ZT::BACnet::Client::DataResponseRPM>& results) const
{
	printRPMResults(results, true);
}

} } } // namespace ZT::BACnet::App
