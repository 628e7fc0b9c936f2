//
// HandlerReply.cpp
//

#include "net/HandlerReply.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/callbacks.h>

namespace BACnetStackNet
{

namespace
{

/// Sends the APDU that encode writes (its length, or negative when it wrote nothing) to the requester.
template <typename Encode>
void reply(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data, Encode encode)
{
	uint8_t apdu[MAX_APDU];
	const int length = encode(apdu);
	// When the encoder gives zero or a negative status, nothing is sent and the requester gets no
	// answer from this call.
	if (length > 0)
		apdu_send_reply(src, apdu, static_cast<unsigned>(length), service_data->priority);
}

} // namespace

// Sends an answer the caller has already encoded, or an abort in its place when it cannot go out
// in one piece.
void sendAnswer(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                const uint8_t* apdu, int length)
{
	// The sign is tested first, because a negative length cast to unsigned would become a huge
	// number. With max_resp 480, an answer of 480 octets is sent and one of 481 is replaced by the
	// abort, as is one whose encoding failed.
	if (length < 0 || static_cast<unsigned>(length) > service_data->max_resp)
	{
		sendAbort(src, service_data, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED);
		return;
	}
	apdu_send_reply(src, apdu, static_cast<unsigned>(length), service_data->priority);
}

void sendSimpleAck(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                   BACNET_CONFIRMED_SERVICE service)
{
	// The lambda captures by reference, which is sound because reply runs it before returning and
	// does not keep it.
	reply(src, service_data, [&](uint8_t* apdu) {
		return encode_simple_ack(apdu, service_data->invoke_id, static_cast<uint8_t>(service));
	});
}

void sendError(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
               BACNET_CONFIRMED_SERVICE service, BACNET_ERROR_CLASS error_class, BACNET_ERROR_CODE error_code)
{
	reply(src, service_data, [&](uint8_t* apdu) {
		return bacerror_encode_apdu(apdu, service_data->invoke_id, static_cast<uint8_t>(service), error_class,
		                            error_code);
	});
}

void sendReject(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                BACNET_REJECT_REASON reason)
{
	reply(src, service_data, [&](uint8_t* apdu) {
		return reject_encode_apdu(apdu, service_data->invoke_id, static_cast<uint8_t>(reason));
	});
}

void rejectUndecodable(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
                       uint16_t service_len, int status)
{
	// This reason remains for any status not singled out below. The status is looked at before the
	// length, so an empty request is reported as a missing parameter unless its status already
	// says out of range or undefined enumeration.
	BACNET_REJECT_REASON reason = REJECT_REASON_INVALID_TAG;
	if (status == BACNET_STATUS_OUT_OF_RANGE)
		reason = REJECT_REASON_PARAMETER_OUT_OF_RANGE;
	else if (status == BACNET_STATUS_UNDEFINED_ENUMERATION)
		reason = REJECT_REASON_UNDEFINED_ENUMERATION;
	else if (service_len == 0 || status == BACNET_STATUS_MISSING_PARAMETER)
		reason = REJECT_REASON_MISSING_REQUIRED_PARAMETER;
	sendReject(src, service_data, reason);
}

void sendAbort(const BACnet_Device_Address* src, const BACnet_Confirmed_Service_Data* service_data,
               BACNET_ABORT_REASON reason)
{
	reply(src, service_data, [&](uint8_t* apdu) {
		// The last argument sets the server flag, since an abort sent from here comes from the
		// side answering the request.
		return abort_encode_apdu(apdu, service_data->invoke_id, static_cast<uint8_t>(reason), true);
	});
}

// In BACnet the highest instance number acts as a wildcard for the Device object, letting a client
// address a device whose number it does not know. It is replaced by this device's own number;
// other object types keep that instance as it is.
uint32_t requestedInstance(BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	if (object_type == OBJECT_DEVICE && object_instance == BACNET_MAX_INSTANCE)
		return Device_Object_Instance_Number();
	return object_instance;
}

} // namespace BACnetStackNet
