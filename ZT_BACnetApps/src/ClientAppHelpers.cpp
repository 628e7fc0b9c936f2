//
// ClientAppHelpers.cpp
//

#include "ClientAppHelpers.h"

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	// Turns the notifications in an app's queue into callbacks while a Who-Is runs, and writes
	// ReadPropertyMultiple answers to the console. The answer loop keeps the calling thread until
	// an error notification arrives or the app's own handler asks it to stop. The printing keeps
	// nothing between calls and sorts each result into value or error by its error class alone.
	const BACNET_ERROR_CLASS NO_ERROR_CLASS = static_cast<BACNET_ERROR_CLASS>(65535);
		/// Classes from here on mean that the value came back; errors, rejects and aborts lie below.
}

void serveWhoIsAnswers(AppBase& app, const std::function<void()>& onFirstNotification,
	const std::function<void(const ZT::BACnet::Client::DataResponseWhoIs&)>& onIAm,
	const std::function<void(const ZT::BACnet::DataError&)>& onError)
{
	bool first = true;
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(app.waitDequeueNotification(-1));
		// A null result is skipped and does not count as the first notification.
		if (pNf.isNull())
			continue;
		if (first)
		{
			// Runs before the type is looked at, so it is called even if the first notification is
			// an error.
			onFirstNotification();
			first = false;
		}
		if (auto* pIAm = dynamic_cast<ZT::BACnet::Client::NotificationResponse<ZT::BACnet::Client::DataResponseWhoIs>*>(pNf.get()))
		{
			// The reference points into the notification held for this pass; a callback must copy
			// what it wants to keep.
			onIAm(pIAm->result);
			continue;
		}
		if (auto* pError = dynamic_cast<ZT::BACnet::Client::NotificationResponse<ZT::BACnet::DataError>*>(pNf.get()))
		{
			const ZT::BACnet::DataError& error = pError->result;
			if (error.errorClass == ERROR_CLASS_COMMUNICATION && error.errorCode == ERROR_CODE_ABORT_APPLICATION_EXCEEDED_REPLY_TIME)
				AppBase::printLine(std::cout, app.appName() + " FINISHED ");
			else
				onError(error);
			return;
		}
		if (app.handleNotification(pNf))
			return;
	}
}

void printRPMResults(const std::vector<ZT::BACnet::Client::DataResponseRPM>& results, bool skipDeviceAddressBinding)
{
	// The objects of one answer are printed together, whatever other apps print meanwhile.
	const AppBase::ConsoleBlock block;
	for (const ZT::BACnet::Client::DataResponseRPM& object: results)
	{
		AppBase::printObjectHeader(std::cout, object.objectIdentifier, "\t");
		const BACNET_OBJECT_TYPE type = object.objectIdentifier.getObjectType();
		for (const ZT::BACnet::Client::DataResponseRPM::PropertyValue& value: object.values)
		{
			// The test comes before the property header, so a skipped property leaves no heading
			// without a value.
			if (skipDeviceAddressBinding && type == OBJECT_DEVICE && value.property.propertyIdentifier == PROP_DEVICE_ADDRESS_BINDING)
				continue;
			AppBase::printPropertyHeader(std::cout, type, value.property, "\t\t");
			if (value.error.errorClass >= NO_ERROR_CLASS)
				AppBase::printPropertyValue(std::cout, value.value, "\t\t\t");
			else
				AppBase::printError(std::cerr, value.error, "\t\t\t");
		}
	}
}

} } } // namespace ZT::BACnet::App
