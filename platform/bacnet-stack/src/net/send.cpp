//
// send.cpp
//

#include <bacnet-stack/net/send.h>

#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/tsm.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/writeprop.h>
#include <algorithm>

// Builds service requests as APDUs and sends them from this node. Unconfirmed services pass
// through sendUnconfirmed to apdu_send_reply, with no record kept. Confirmed services pass through
// initiateConfirmed, which resolves the device's address and hands the APDU to
// tsm_send_confirmed_apdu, where it gets its invoke id and a transaction that repeats it. The
// public functions mostly check their arguments and supply a lambda that encodes one service; the
// shared templates run it after the DCC and binding checks. Confirmed senders return the invoke
// id, or 0 when no transaction is left pending.
uint8_t Handler_Transmit_Buffer[MAX_PDU];

namespace
{

// Leaves the DCC check to its callers, because Send_I_Am and initiateUnconfirmed apply different
// ones.
template <typename Encode>
int sendUnconfirmed(uint8_t* apdu, const BACnet_Device_Address* dest, Encode encode)
	/// Encodes the APDU into apdu (MAX_APDU octets) and sends it from the current device to dest (null: a
	/// broadcast to all networks).
{
	BACnet_Device_Address target{};
	if (dest)
		target = *dest;
	else
		bip_get_broadcast_address(&target);
	const int apduLength = encode(apdu);
	// Must come before the cast below: an encoder status of -1 would turn into a length of
	// 4294967295.
	if (apduLength <= 0)
		return 0;
	return apdu_send_reply(&target, apdu, static_cast<unsigned>(apduLength), MESSAGE_PRIORITY_NORMAL);
}

// Stricter than Send_I_Am: communication has to be fully enabled, since these messages start an
// exchange rather than answer one.
template <typename Encode>
int initiateUnconfirmed(const BACnet_Device_Address* dest, Encode encode)
{
	if (!dcc_communication_enabled())
		return 0;
	uint8_t apdu[MAX_APDU];
	return sendUnconfirmed(apdu, dest, encode);
}

template <typename Encode>
uint8_t initiateConfirmed(uint32_t deviceId, uint8_t* apdu, size_t room, Encode encode)
	/// Encodes the request into apdu (room octets) for the bound device, with room for no more than the
	/// device takes, and sends it in a transaction of its own.
{
	if (!dcc_communication_enabled())
		return 0;
	BACnet_Device_Address dest{};
	unsigned maxApdu = 0;
	// Without a binding neither the address nor the device's APDU limit is known, so the encoder
	// is not even run; the caller has to try again once the device is bound.
	if (!address_bind_request(deviceId, &maxApdu, &dest))
		return 0;
	// The smallest of three bounds wins: with room for 1000 octets and a device that takes 480,
	// the limit is 480, or MAX_APDU if that is lower still.
	const size_t limit = std::min<size_t>({room, maxApdu, MAX_APDU});
	const int length = encode(apdu, limit);
	// Only the ReadPropertyMultiple lambda passes the limit to its encoder. The others ignore it,
	// so a request too long for the device is caught here, after encoding.
	if (length <= 0 || static_cast<size_t>(length) > limit)
		return 0;
	return tsm_send_confirmed_apdu(&dest, apdu, static_cast<unsigned>(length));
}

} // namespace

int Send_I_Am(uint8_t* buffer)
{
	// Also the answer to a Who-Is, which disable-initiation still allows. The APDU is built in buffer.
	if (!buffer || dcc_communication_disabled())
		return 0;
	// The null destination makes this a broadcast to all networks, even when it answers a single
	// Who-Is sender.
	return sendUnconfirmed(buffer, nullptr, [](uint8_t* apdu) {
		return iam_encode_apdu(apdu, Device_Object_Instance_Number(), MAX_APDU, SEGMENTATION_NONE,
		                       Device_Vendor_Identifier());
	});
}

int Send_WhoIs(int32_t low_limit, int32_t high_limit)
{
	return Send_WhoIs_To_Network(nullptr, low_limit, high_limit);
}

int Send_WhoIs_To_Network(const BACnet_Device_Address* target, int32_t low_limit, int32_t high_limit)
{
	return initiateUnconfirmed(target, [&](uint8_t* apdu) { return whois_encode_apdu(apdu, low_limit, high_limit); });
}

uint8_t Send_Read_Property_Request(uint32_t device_id, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                   BACNET_PROPERTY_ID object_property, uint32_t array_index)
{
	BACnet_Read_Property_Data data{};
	data.object_type = object_type;
	data.object_instance = object_instance;
	data.object_property = object_property;
	data.array_index = array_index;
	uint8_t apdu[MAX_APDU];
	// Invoke id 0 is a placeholder here and in the other confirmed senders;
	// tsm_send_confirmed_apdu writes the real one into octet 2.
	return initiateConfirmed(device_id, apdu, sizeof(apdu),
	                         [&](uint8_t* at, size_t) { return rp_encode_apdu(at, 0, &data); });
}

// Encodes in the caller's buffer, so pdu must hold max_pdu octets and is overwritten even when the
// request is not sent in the end.
uint8_t Send_Read_Property_Multiple_Request(uint8_t* pdu, size_t max_pdu, uint32_t device_id,
                                            const BACnet_Read_Access_Data* read_access_data)
{
	if (!pdu || !read_access_data)
		return 0;
	return initiateConfirmed(device_id, pdu, max_pdu, [&](uint8_t* at, size_t limit) {
		return rpm_encode_apdu(at, limit, 0, read_access_data);
	});
}

uint8_t Send_ReadRange_Request(uint32_t device_id, const BACnet_Read_Range_Data* read_access_data)
{
	if (!read_access_data)
		return 0;
	uint8_t apdu[MAX_APDU];
	return initiateConfirmed(device_id, apdu, sizeof(apdu),
	                         [&](uint8_t* at, size_t) { return rr_encode_apdu(at, 0, read_access_data); });
}

uint8_t Send_Write_Property_Request(uint32_t device_id, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                    BACNET_PROPERTY_ID object_property, const BACnet_Application_Data_Value* value,
                                    uint8_t priority, uint32_t array_index)
{
	BACnet_Write_Property_Data data{};
	data.object_type = object_type;
	data.object_instance = object_instance;
	data.object_property = object_property;
	data.array_index = array_index;
	data.priority = priority;
	// Joins the chained values into one block: encodings of 5 and 2 octets land at offsets 0 and 5
	// and give a length of 7. A null value leaves the block empty.
	for (const BACnet_Application_Data_Value* primitive = value; primitive; primitive = primitive->next)
	{
		// The pass with a null buffer only measures, so the room is checked before anything is
		// written. One value that fails or does not fit abandons the whole request; a shortened
		// list is not sent.
		const int length = bacapp_encode_data(nullptr, primitive);
		if (length <= 0 || data.application_data_len + length > MAX_APDU)
			return 0;
		bacapp_encode_data(data.application_data + data.application_data_len, primitive);
		data.application_data_len += length;
	}
	uint8_t apdu[MAX_APDU];
	return initiateConfirmed(device_id, apdu, sizeof(apdu),
	                         [&](uint8_t* at, size_t) { return wp_encode_apdu(at, 0, &data); });
}

uint8_t Send_COV_Subscribe(uint32_t device_id, const BACnet_Subscribe_COV_Data* cov_data)
{
	if (!cov_data)
		return 0;
	uint8_t apdu[MAX_APDU];
	return initiateConfirmed(device_id, apdu, sizeof(apdu),
	                         [&](uint8_t* at, size_t) { return cov_subscribe_encode_apdu(at, 0, cov_data); });
}

uint8_t Send_COV_Subscribe_Property(uint32_t device_id, const BACnet_Subscribe_COV_Data* cov_data)
{
	if (!cov_data)
		return 0;
	uint8_t apdu[MAX_APDU];
	return initiateConfirmed(device_id, apdu, sizeof(apdu),
	                         [&](uint8_t* at, size_t) { return cov_subscribe_property_encode_apdu(at, 0, cov_data); });
}

int Send_UCOV_Notify(const BACnet_COV_Data* cov_data, const BACnet_Device_Address* dest)
{
	if (!cov_data)
		return 0;
	return initiateUnconfirmed(dest, [&](uint8_t* apdu) { return cov_notify_encode_apdu(apdu, cov_data); });
}

// Date and time go out as given, without conversion: this service carries local time,
// Send_TimeSyncUTC_Remote carries UTC, and the caller has to supply the matching one.
int Send_TimeSync_Remote(const BACnet_Device_Address* dest, const BACnet_Date* date, const BACnet_Time* time)
{
	return initiateUnconfirmed(dest, [&](uint8_t* apdu) { return timesync_encode_apdu(apdu, date, time); });
}

int Send_TimeSyncUTC_Remote(const BACnet_Device_Address* dest, const BACnet_Date* date, const BACnet_Time* time)
{
	return initiateUnconfirmed(dest, [&](uint8_t* apdu) { return timesync_utc_encode_apdu(apdu, date, time); });
}
