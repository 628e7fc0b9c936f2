//
// NotificationResponse.cpp
//

#include "ZT_BACnetServer/Client/NotificationResponse.h"

namespace ZT {
namespace BACnet {
namespace Client {

// Recovers two facts from an answer whose concrete template type is known only at run time: the
// error it carries and the device it concerns. Both lookups try candidate types in turn, and the
// device lookup first asks the response itself, whose base version here reports that it knows no
// device.
NotificationResponseBase::NotificationResponseBase(ACTION responseAction):
	Notification(responseAction, UNDEFINED, nullptr, nullptr)
{
}

NotificationResponseBase::~NotificationResponseBase() = default;

bool NotificationResponseBase::getDeviceObjectInstance(unsigned int&) const
{
	return false;
}

ZT::BACnet::DataError findResponseError(const ZT::Utility::Notification* response)
{
	using ZT::BACnet::DataError;
	if (auto* p = dynamic_cast<const NotificationResponsePropertyAccess<DataError>*>(response))
		return p->result;
	if (auto* p = dynamic_cast<const NotificationResponseObjectAccess<DataError>*>(response))
		return p->result;
	if (auto* p = dynamic_cast<const NotificationResponseDeviceAccess<DataError>*>(response))
		return p->result;
	if (auto* p = dynamic_cast<const NotificationResponse<DataError>*>(response))
		return p->result;
	// Reached for a null pointer too, since dynamic_cast of null yields null at each step above.
	return DataError();
}

bool findResponseDevice(const NotificationResponseBase& response, unsigned int& deviceInstance)
{
	if (response.getDeviceObjectInstance(deviceInstance))
		return true;
	// A COV notification names its device inside its payload, so it needs this separate path.
	if (auto* pCov = dynamic_cast<const NotificationResponse<DataResponseCOV>*>(&response))
	{
		deviceInstance = pCov->result.initiatingDeviceInstance;
		return true;
	}
	return false;
}

} } } // namespace ZT::BACnet::Client
