//
// NotificationApduGwResponseFail.h
//
// A failed read or write of a device behind the APDU gateway.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwResponseFail_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwResponseFail_INCLUDED

#include "Gateway/NotificationApduGwResponse.h"
#include "ZT_BACnet/DataError.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwResponseFail: public NotificationApduGwResponse
	/// Why a request for the property failed: a BACnet error, a reject (class 0xFFFE), an abort
	/// (0xFFFD) or an error of the bus (0xFFFC, the code being the bus's error octet).
{
public:
	NotificationApduGwResponseFail(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef, const DataError& error);

	DataError error;

protected:
	~NotificationApduGwResponseFail() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwResponseFail_INCLUDED
