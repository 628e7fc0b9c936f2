//
// handler_device_management.cpp
//
// The device-management services a server executes or takes: ReinitializeDevice, DeviceCommunicationControl,
// Who-Is, Who-Has, I-Am and UnconfirmedPrivateTransfer, the Reject of services no handler executes, and the
// Who-Has and I-Have codecs.
//

#include "net/HandlerReply.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/handlers.h>

using namespace BACnetStackNet;

// The checks run in a fixed order: decoding, a password being configured, the password matching,
// and only then Device_Reinitialize. Each failing check sends its own answer and returns, so the
// request gets one answer and the device is not touched before the last check has passed.
void handler_reinitialize_device(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                 BACnet_Confirmed_Service_Data* service_data)
{
	BACnet_Reinitialize_Device_Data data{};
	const int decoded = rd_decode_service_request(service_request, service_len, &data.state, &data.password);
	if (decoded < 0)
	{
		// The decoder's status is handed on, since it tells malformed data from a state outside
		// the enumeration.
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	// Restarting the node (or any other state) without a password of this node set would let anyone on
	// the network do it: the service is refused as long as none is configured.
	if (!reinit_password_configured())
	{
		sendError(src, service_data, SERVICE_CONFIRMED_REINITIALIZE_DEVICE, ERROR_CLASS_SERVICES,
		          ERROR_CODE_SERVICE_REQUEST_DENIED);
		return;
	}
	// With a password configured, a request that carries none fails here too, because the empty
	// string in data.password matches only an empty setting.
	if (!reinit_password_check(&data.password))
	{
		sendError(src, service_data, SERVICE_CONFIRMED_REINITIALIZE_DEVICE, ERROR_CLASS_SECURITY,
		          ERROR_CODE_PASSWORD_FAILURE);
		return;
	}
	// Defaults for the case that Device_Reinitialize refuses without naming a reason: the Error
	// then still carries a defined class and code.
	data.error_class = ERROR_CLASS_SERVICES;
	data.error_code = ERROR_CODE_OTHER;
	if (Device_Reinitialize(&data))
		sendSimpleAck(src, service_data, SERVICE_CONFIRMED_REINITIALIZE_DEVICE);
	else
		sendError(src, service_data, SERVICE_CONFIRMED_REINITIALIZE_DEVICE, data.error_class, data.error_code);
}

// Takes the same path as ReinitializeDevice, except that enabling is let through while no password
// is configured. The new state is stored before the acknowledgement goes out.
void handler_device_communication_control(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                          BACnet_Confirmed_Service_Data* service_data)
{
	uint16_t minutes = 0;
	BACNET_COMMUNICATION_ENABLE_DISABLE status = COMMUNICATION_ENABLE;
	BACnet_Character_String password{};
	const int decoded = dcc_decode_service_request(service_request, service_len, &minutes, &status, &password);
	if (decoded < 0)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	// Disabling without a password of this node set would let anyone silence it for good (a duration of 0
	// lasts until a restart): refused as long as none is configured. Enabling can only bring communication
	// back, so without a password set it needs none.
	if (status != COMMUNICATION_ENABLE && !dcc_password_configured())
	{
		sendError(src, service_data, SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, ERROR_CLASS_SERVICES,
		          ERROR_CODE_SERVICE_REQUEST_DENIED);
		return;
	}
	// Also applies to enabling. With no password configured, an enable request that carries one is
	// refused, as passwordMatches accepts only an absent password then.
	if (!dcc_password_check(&password))
	{
		sendError(src, service_data, SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, ERROR_CLASS_SECURITY,
		          ERROR_CODE_PASSWORD_FAILURE);
		return;
	}
	dcc_set_status_duration(status, minutes); // the decoder let only valid states through
	// Answers go out whatever the new state: the requester learns that communication is now disabled.
	sendSimpleAck(src, service_data, SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL);
}

void handler_unrecognized_service(uint8_t*, uint16_t, BACnet_Device_Address* src,
                                  BACnet_Confirmed_Service_Data* service_data)
{
	sendReject(src, service_data, REJECT_REASON_UNRECOGNIZED_SERVICE);
}

// Answers to the sender's address instead of broadcasting. A malformed request or a range without
// this device gets no answer, since an unconfirmed service has none for errors.
void handler_who_is_unicast(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src)
{
	// -1 stands for "no range given", in which case every device is meant.
	int32_t low = -1;
	int32_t high = -1;
	if (whois_decode_service_request(service_request, service_len, &low, &high) < 0)
		return;
	const uint32_t device = Device_Object_Instance_Number();
	// Both limits are inclusive: device 1234 answers a range of 1000 to 1234 but not one of 1235
	// to 2000. Testing low first keeps -1 from being cast to a huge unsigned number.
	if (low >= 0 && (device < static_cast<uint32_t>(low) || device > static_cast<uint32_t>(high)))
		return;
	uint8_t apdu[MAX_APDU];
	const int length = iam_encode_apdu(apdu, device, MAX_APDU, SEGMENTATION_NONE, Device_Vendor_Identifier());
	if (length > 0)
		apdu_send_reply(src, apdu, static_cast<unsigned>(length), MESSAGE_PRIORITY_NORMAL);
}

// Looks the object up by name or by identifier, whichever the request holds, and fills in the
// other half, as I-Have carries both. Silence is the answer to a malformed request, a range
// without this device and an unknown object.
void handler_who_has(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address*)
{
	BACnet_Who_Has_Data data{};
	if (whohas_decode_service_request(service_request, service_len, &data) < 0)
		return;
	const uint32_t device = Device_Object_Instance_Number();
	if (data.low_limit >= 0 &&
	    (device < static_cast<uint32_t>(data.low_limit) || device > static_cast<uint32_t>(data.high_limit)))
		return;

	BACnet_Object_Id object = data.object_id;
	BACnet_Character_String name{};
	if (data.is_object_name)
	{
		// The lookup by name supplies type and instance. The type goes through a local variable
		// because the identifier stores it as uint16_t, not as the enumeration.
		BACNET_OBJECT_TYPE type = OBJECT_DEVICE;
		if (!Device_Valid_Object_Name(&data.object_name, &type, &object.instance))
			return;
		object.type = static_cast<uint16_t>(type);
		characterstring_copy(&name, &data.object_name);
	}
	else if (!Device_Valid_Object_Id(static_cast<BACNET_OBJECT_TYPE>(object.type), object.instance) ||
	         !Device_Object_Name_Copy(static_cast<BACNET_OBJECT_TYPE>(object.type), object.instance, &name))
		return;

	uint8_t apdu[MAX_APDU];
	const int length = ihave_encode_apdu(apdu, device, &object, &name);
	if (length <= 0)
		return;
	// I-Have goes to everyone on the local network and not just to the asker, which is why the
	// source parameter has no name.
	BACnet_Device_Address everyone{};
	bip_get_broadcast_address(&everyone);
	apdu_send_reply(&everyone, apdu, static_cast<unsigned>(length), MESSAGE_PRIORITY_NORMAL);
}

// Stores the sender's address and its maximum APDU length under its device instance. The two nulls
// are decoded values that are not needed here.
void handler_i_am_add(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src)
{
	uint32_t device = 0;
	unsigned maxApdu = 0;
	if (iam_decode_service_request(service_request, service_len, &device, &maxApdu, nullptr, nullptr) < 0)
		return;
	address_add(device, maxApdu, src);
}

void handler_unconfirmed_private_transfer(uint8_t*, uint16_t, BACnet_Device_Address*)
{
	// No vendor's private services are defined here, so there is nothing to carry out and nothing to answer.
}

// Reads an optional pair of limits (tags 0 and 1), then exactly one of object identifier (tag 2)
// or object name (tag 3). Returns the octets read or BACNET_STATUS_ERROR, and data may be partly
// filled after an error.
int whohas_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Who_Has_Data* data)
{
	if (!apdu || !data)
		return BACNET_STATUS_ERROR;
	*data = BACnet_Who_Has_Data{};
	// Set after the reset, because an instance limit of 0 is valid and could not mark a missing
	// range.
	data->low_limit = -1;
	data->high_limit = -1;
	uint32_t at = 0;
	if (decode_is_context_tag(apdu, apdu_len, 0))
	{
		uint32_t low = 0;
		uint32_t high = 0;
		int length = decode_context_unsigned(apdu, apdu_len, 0, &low);
		if (length < 0)
			return BACNET_STATUS_ERROR;
		at += static_cast<uint32_t>(length);
		// The limits come as a pair: once tag 0 is present, a missing tag 1 makes the request
		// invalid.
		length = decode_context_unsigned(apdu + at, apdu_len - at, 1, &high);
		if (length < 0 || low > BACNET_MAX_INSTANCE || high > BACNET_MAX_INSTANCE)
			return BACNET_STATUS_ERROR;
		at += static_cast<uint32_t>(length);
		data->low_limit = static_cast<int32_t>(low);
		data->high_limit = static_cast<int32_t>(high);
	}
	// Stays an error when neither tag 2 nor tag 3 follows, so a request that names no object is
	// refused below.
	int length = BACNET_STATUS_ERROR;
	if (decode_is_context_tag(apdu + at, apdu_len - at, 2))
		length = decode_context_object_id(apdu + at, apdu_len - at, 2, &data->object_id.type, &data->object_id.instance);
	else if (decode_is_context_tag(apdu + at, apdu_len - at, 3))
	{
		data->is_object_name = true;
		length = decode_context_character_string(apdu + at, apdu_len - at, 3, &data->object_name);
	}
	if (length < 0)
		return BACNET_STATUS_ERROR;
	at += static_cast<uint32_t>(length);
	// Octets left over after the object make the whole request invalid.
	return at == apdu_len ? static_cast<int>(at) : BACNET_STATUS_ERROR;
}

// With a null apdu only the length is returned.
int ihave_encode_apdu(uint8_t* apdu, uint32_t device_id, const BACnet_Object_Id* object_id,
                      const BACnet_Character_String* object_name)
{
	if (!object_id || !object_name)
		return BACNET_STATUS_ERROR;
	// Measures with null buffers before writing, so a name too long for MAX_APDU is refused with
	// the caller's buffer untouched. The 2 stands for the PDU type and service octets; with 5
	// octets for each identifier and 8 for the name "AHU-1" the total is 20.
	const int length = 2 + encode_application_object_id(nullptr, OBJECT_DEVICE, device_id) +
	                   encode_application_object_id(nullptr, object_id->type, object_id->instance) +
	                   encode_application_character_string(nullptr, object_name);
	if (length > MAX_APDU)
		return BACNET_STATUS_ERROR;
	if (!apdu)
		return length;
	apdu[0] = PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST;
	apdu[1] = SERVICE_UNCONFIRMED_I_HAVE;
	int at = 2;
	at += encode_application_object_id(apdu + at, OBJECT_DEVICE, device_id);
	at += encode_application_object_id(apdu + at, object_id->type, object_id->instance);
	at += encode_application_character_string(apdu + at, object_name);
	return at;
}
