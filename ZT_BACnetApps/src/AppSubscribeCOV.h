//
// AppSubscribeCOV.h
//
// Subscribes to COV notifications of configured objects and shows four of the values on a small display.
//

#ifndef ZT_BACnetApps_AppSubscribeCOV_INCLUDED
#define ZT_BACnetApps_AppSubscribeCOV_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {

class AppSubscribeCOV: public AppBase
	/// Subscribes to the objects of its parameters (confirmed, lifetime, COV increment, object references),
	/// renews the subscriptions at half their lifetime and shows the internal temperature (Analog Input
	/// 47), the room temperature (Analog Input 48), a pulse count (Pulse Converter) and a door state
	/// (Binary Input or Output) with the display script cov.py. When told to stop it cancels its
	/// subscriptions and runs network.py. Never asks to be started again.
	///
	/// The scripts are started directly with the Python interpreter and an argument vector, so no shell
	/// and no raised rights are involved; the values a remote device reports reach them only as numbers.
{
public:
	explicit AppSubscribeCOV(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;

	void getParameters(ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters& parameters,
		std::vector<ZT::BACnet::Client::DataPropertyKey>& keys);
		/// The subscription's parameters and the keys of the objects to subscribe.

	void printResponse(const ZT::BACnet::Client::DataResponseCOV* cov) const;
		/// Takes a COV notification (null: none) into the display state and updates the display when due.

	void printSuccessResponse(ZT::BACnet::Client::NotificationResponsePropertyAccess<int>* response);
	void printErrorResponse(ZT::BACnet::Client::NotificationResponseObjectAccess<ZT::BACnet::DataError>* response);

	static std::string numberOrUnknown(const std::string& text);
		/// text when it is a decimal number, else "?": what a remote device reports is shown only as a number.

private:
	void runScript(const std::string& script, const std::vector<std::string>& arguments) const;
		/// Runs the display script with the interpreter and waits for it to end; its failure is not looked at.

	std::string _scriptCommand;
		/// The interpreter and the script directory, separated by a blank.

	long _waitMs;
		/// The longest wait for a notification.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppSubscribeCOV_INCLUDED
