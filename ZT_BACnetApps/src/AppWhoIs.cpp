//
// AppWhoIs.cpp
//

#include "AppWhoIs.h"

#include "ClientAppHelpers.h"

#include <Poco/Exception.h>

#include <iostream>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {

// Sends one Who-Is to a configured address and prints the devices that answer. descRun needs four
// parameters: network, MAC and the two instance limits. The request is asynchronous;
// serveWhoIsAnswers then takes over and hands responses and errors to the lambdas, which use this
// object and so need it alive until that call returns.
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
	// A network number has 16 bits; the mask drops higher ones, so 65537 becomes 1.
	raw.net = static_cast<uint16_t>(parameters[0].getUInt() & 0xFFFF);
	address = ZT::BACnet::DataType::BACnetAddress(raw);
	std::string mac;
	// Set after the address is rebuilt from raw, as the assignment above would overwrite a MAC set
	// earlier.
	address.setMAC(parameters[1].getString(mac, ", ", false));
	asyncWhoIs(address, parameters[2].getInt(), parameters[3].getInt());
	serveWhoIsAnswers(*this, [] {}, [this](const ZT::BACnet::Client::DataResponseWhoIs& response) { printResponse(response); },
		[this](const ZT::BACnet::DataError& error) {
			std::string text;
			printLine(std::cerr, appName() + error.getString(text));
		});
	return false;
}

void AppWhoIs::printResponse(const ZT::BACnet::Client::DataResponseWhoIs& response) const
{
	std::string text;
	std::ostringstream line;
	line << "Received I-Am Request from device: " << response.deviceInstance << " with vendor ID: " << response.vendorId
		<< ", Network = " << response.address.getDeviceAddress().net << ", MAC = " << response.address.getString(text, true);
	printLine(std::cout, line.str());
}

} } } // namespace ZT::BACnet::App
