//
// HandlerReply.h
//
// How the service handlers answer a confirmed request: the acknowledgement when it fits what the requester
// takes, else an Abort; Errors, Rejects and Aborts; and the reading of a Device object named by the wildcard
// instance.
//

#ifndef BACnetStackNet_HandlerReply_INCLUDED
#define BACnetStackNet_HandlerReply_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/records.h>
#include <cstdint>

namespace BACnetStackNet
{

/// Sends the answer APDU of length octets to the requester; an answer longer than the requester takes
/// (max_resp) goes as an Abort (segmentation-not-supported) instead. A negative length is an answer that could
/// not be encoded for want of room, answered with that Abort too.
void sendAnswer(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                const uint8_t* apdu, int length);

/// Sends a SimpleACK for the service.
void sendSimpleAck(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                   BACNET_CONFIRMED_SERVICE service);

/// Sends an Error of the service with that class and code.
void sendError(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
               BACNET_CONFIRMED_SERVICE service, BACNET_ERROR_CLASS error_class, BACNET_ERROR_CODE error_code);

/// Sends a Reject with that reason.
void sendReject(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                BACNET_REJECT_REASON reason);

/// Sends a Reject for parameters that a decoder refused with that status: parameter-out-of-range for
/// BACNET_STATUS_OUT_OF_RANGE, undefined-enumeration for BACNET_STATUS_UNDEFINED_ENUMERATION, else
/// missing-required-parameter when there were no parameters and invalid-tag when there were.
void rejectUndecodable(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                       uint16_t service_len, int status);

/// Sends an Abort (from the server) with that reason.
void sendAbort(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
               BACNET_ABORT_REASON reason);

/// The instance to use for an object named in a request: the current device's instance for a Device object
/// named with the wildcard instance 4194303 (clause 15.5.1.1.1), else the instance as sent.
uint32_t requestedInstance(BACNET_OBJECT_TYPE object_type, uint32_t object_instance);

} // namespace BACnetStackNet

#endif // BACnetStackNet_HandlerReply_INCLUDED
