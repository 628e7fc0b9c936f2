//
// AppRPM.cpp
//

#include "AppRPM.h"

#include "ClientAppHelpers.h"

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Asks one device for a trend log's properties in a single ReadPropertyMultiple request and
	// prints the outcome. descRun builds the request and blocks in syncRPM, whose return code
	// tells whether the results or the error were filled in. Results go on to printResult, which
	// holds the console for the heading and the objects together. The run ends after this one
	// exchange, whatever came of it.
	const unsigned int TARGET_DEVICE = 266771;
	const unsigned int TARGET_TREND_LOG = 22;
}

AppRPM::AppRPM(int idAppInstance):
	AppBase(idAppInstance)
{
}

const std::string& AppRPM::appName() const
{
	static const std::string name("AppRPM");
	return name;
}

bool AppRPM::descRun()
{
	ZT::BACnet::Client::NotificationRequestRPM::Parameter object(
		ZT::BACnet::DataType::ObjectIdentifier(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_TRENDLOG, TARGET_TREND_LOG)));
	object.properties.push_back(ZT::BACnet::Client::DataPropertyRef(PROP_ALL, -1));
	std::vector<ZT::BACnet::Client::NotificationRequestRPM::Parameter> parameters{object};
	printLine(std::cout, "RPM REQUEST SENT!");
	std::vector<ZT::BACnet::Client::DataResponseRPM> results;
	ZT::BACnet::DataError error;
	// Code 1 makes results valid and code 2 makes error valid; with another code neither is
	// touched here and nothing is printed.
	switch (syncRPM(TARGET_DEVICE, parameters, results, &error, nullptr))
	{
	case 1:
		printResult(TARGET_DEVICE, results);
		break;
	case 2:
		printError(std::cerr, error, "\t");
		break;
	default:
		break;
	}
	return false;
}

void AppRPM::printResult(unsigned int deviceInstance, const std::vector<ZT::BACnet::Client::DataResponseRPM>& results) const
{
	// The heading and the objects in one block, whatever other apps print meanwhile.
	const ConsoleBlock block;
	printLine(std::cout, "\n" + appName() + ", Device: " + std::to_string(deviceInstance));
	printRPMResults(results, false);
}

} } } // namespace ZT::BACnet::App
