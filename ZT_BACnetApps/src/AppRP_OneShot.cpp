//
// AppRP_OneShot.cpp
//

#include "AppRP_OneShot.h"

#include <Poco/Thread.h>

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

// Pauses, reads one property synchronously and prints the outcome. descRun builds the key from the
// configured parameters, and the code of syncRP decides whether printResult gets a pointer to the
// value or to the error. The object and property headings are printed before either, so a failed
// read still shows what was asked for.
AppRP_OneShot::AppRP_OneShot(int idAppInstance):
	AppBase(idAppInstance)
{
}

const std::string& AppRP_OneShot::appName() const
{
	static const std::string name("AppRP_OneShot");
	return name;
}

bool AppRP_OneShot::descRun()
{
	Poco::Thread::sleep(3000);
	std::vector<ZT::BACnet::ValueContainer> parameters;
	const ZT::BACnet::Client::DataPropertyKey key(getProperties(parameters), 0);
	ZT::BACnet::ValueContainer value;
	ZT::BACnet::DataError error;
	switch (syncRP(key, value, &error, nullptr))
	{
	case 1:
		printResult(key, &value, nullptr);
		break;
	case 2:
		printResult(key, nullptr, &error);
		break;
	default:
		break;
	}
	return false;
}

void AppRP_OneShot::printResult(const ZT::BACnet::Client::DataPropertyKey& key, const ZT::BACnet::ValueContainer* value,
	const ZT::BACnet::DataError* error) const
{
	// One block: the lines of other threads wait until the result is out.
	const ConsoleBlock block;
	printLine(std::cout, "\n" + appName() + ", Device " + std::to_string(key.deviceInstance) + ":");
	printObjectHeader(std::cout, static_cast<const ZT::BACnet::DataType::ObjectIdentifier&>(key), "\t");
	printPropertyHeader(std::cout, key.getObjectType(), ZT::BACnet::Client::DataPropertyRef(key.propertyIdentifier, -1), "\t\t");
	// The value takes precedence if both pointers are set; with neither, only the headings and the
	// closing blank line appear.
	if (value != nullptr)
		printPropertyValue(std::cout, *value, "\t\t\t");
	else if (error != nullptr)
		printError(std::cerr, *error, "\t");
	printLine(std::cout, "");
}

} } } // namespace ZT::BACnet::App
