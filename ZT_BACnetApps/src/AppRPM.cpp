//
// AppRPM.cpp
//

#include "ZT_BACnetApps/AppRPM.h"

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	const unsigned int TARGET_DEVICE = 266771;
	const unsigned int TARGET_TREND_LOG = 22;
	const BACNET_ERROR_CLASS NO_ERROR_CLASS = static_cast<BACNET_ERROR_CLASS>(65535);
		/// Classes from here on mean that the value came back; errors, rejects and aborts lie below.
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
	std::cout << "RPM REQUEST SENT!" << std::endl;
	std::vector<ZT::BACnet::Client::DataResponseRPM> results;
	ZT::BACnet::DataError error;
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
	std::cout << std::endl << appName() << ", Device: " << deviceInstance << std::endl;
	for (const ZT::BACnet::Client::DataResponseRPM& object: results)
	{
		printObjectHeader(std::cout, object.objectIdentifier, "\t");
		for (const ZT::BACnet::Client::DataResponseRPM::PropertyValue& value: object.values)
		{
			printPropertyHeader(std::cout, object.objectIdentifier.getObjectType(), value.property, "\t\t");
			if (value.error.errorClass >= NO_ERROR_CLASS)
				printPropertyValue(std::cout, value.value, "\t\t\t");
			else
				printError(std::cerr, value.error, "\t\t\t");
		}
	}
}

} } } // namespace ZT::BACnet::App
