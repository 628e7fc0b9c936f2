//
// NotificationResponse.h
//
// The response notifications of the BACnet client.
//

#ifndef ZT_BACnetServer_Client_NotificationResponse_INCLUDED
#define ZT_BACnetServer_Client_NotificationResponse_INCLUDED

#include "ZT_BACnetServer/Client/DataPropertyRef.h"
#include "ZT_BACnetServer/Client/DataResponse.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class NotificationResponseBase: public ZT::Utility::Notification
	/// The base of every answer of the BACnet client. Its id is the id of the request it answers
	/// (0 for a COV notification); its action says what kind of answer it is (RESULT, ACK, ERROR,
	/// COV_EVENT).
{
public:
	using Ptr = Poco::AutoPtr<NotificationResponseBase>;

	explicit NotificationResponseBase(ACTION action);

	virtual bool getDeviceObjectInstance(unsigned int& deviceInstance) const;
		/// Stores the answering device's instance and returns true when the response names one.

	ZT::BACnet::DataType::BACnetDeviceObjectReference requester;
		/// The local object that asked (for a COV notification: the subscriber).

protected:
	~NotificationResponseBase() override;
};

template <class T>
class NotificationResponse: public NotificationResponseBase
	/// An answer with a result of type T.
{
public:
	NotificationResponse(ACTION action, const T& value):
		NotificationResponseBase(action),
		result(value)
	{
	}

	explicit NotificationResponse(ACTION action):
		/// An answer whose result is filled in place (a value that is costly to copy).
		NotificationResponseBase(action),
		result()
	{
	}

	T result;

protected:
	~NotificationResponse() override = default;
};

template <class T>
class NotificationResponseDeviceAccess: public NotificationResponse<T>
	/// An answer that names the device it comes from.
{
public:
	NotificationResponseDeviceAccess(ZT::Utility::Notification::ACTION action, const T& value, unsigned int device):
		NotificationResponse<T>(action, value),
		deviceInstance(device)
	{
	}

	NotificationResponseDeviceAccess(ZT::Utility::Notification::ACTION action, unsigned int device):
		NotificationResponse<T>(action),
		deviceInstance(device)
	{
	}

	bool getDeviceObjectInstance(unsigned int& device) const override
	{
		device = deviceInstance;
		return true;
	}

	unsigned int deviceInstance;

protected:
	~NotificationResponseDeviceAccess() override = default;
};

template <class T>
class NotificationResponseObjectAccess: public NotificationResponseDeviceAccess<T>
	/// An answer about one object.
{
public:
	NotificationResponseObjectAccess(ZT::Utility::Notification::ACTION action, const T& value, unsigned int device,
			const ZT::BACnet::DataType::ObjectIdentifier& object):
		NotificationResponseDeviceAccess<T>(action, value, device),
		objectIdentifier(object)
	{
	}

	NotificationResponseObjectAccess(ZT::Utility::Notification::ACTION action, unsigned int device,
			const ZT::BACnet::DataType::ObjectIdentifier& object):
		NotificationResponseDeviceAccess<T>(action, device),
		objectIdentifier(object)
	{
	}

	ZT::BACnet::DataType::ObjectIdentifier objectIdentifier;

protected:
	~NotificationResponseObjectAccess() override = default;
};

template <class T>
class NotificationResponsePropertyAccess: public NotificationResponseObjectAccess<T>
	/// An answer about one property.
{
public:
	NotificationResponsePropertyAccess(ZT::Utility::Notification::ACTION action, const T& value, unsigned int device,
			const ZT::BACnet::DataType::ObjectIdentifier& object, const DataPropertyRef& property):
		NotificationResponseObjectAccess<T>(action, value, device, object),
		propertyRef(property)
	{
	}

	NotificationResponsePropertyAccess(ZT::Utility::Notification::ACTION action, unsigned int device,
			const ZT::BACnet::DataType::ObjectIdentifier& object, const DataPropertyRef& property):
		/// An answer whose result is filled in place.
		NotificationResponseObjectAccess<T>(action, device, object),
		propertyRef(property)
	{
	}

	DataPropertyRef propertyRef;

protected:
	~NotificationResponsePropertyAccess() override = default;
};

using ReadRangeResult = ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result;

ZT::BACnet::DataError findResponseError(const ZT::Utility::Notification* response);
	/// The error of a failure response (the most refined DataError response first); no error
	/// (class and code 0xFFFF) when the response carries none.

bool findResponseDevice(const NotificationResponseBase& response, unsigned int& deviceInstance);
	/// The answering device: the one the response names, else the initiating device of a COV
	/// notification; false when there is none.

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_NotificationResponse_INCLUDED
