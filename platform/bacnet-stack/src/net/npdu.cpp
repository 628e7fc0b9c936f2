//
// npdu.cpp
//

#include <bacnet-stack/net/npdu.h>

#include <cstring>

namespace
{

// Network-layer messages of type 0x80 and up are proprietary: a vendor identifier follows the type.
bool isProprietary(uint8_t type)
{
	return type >= NETWORK_MESSAGE_PROPRIETARY_MIN;
}

// Writes NET (high octet first), LEN and ADR, and returns their length. With a null npdu it only
// counts: a 6-octet address takes 9.
int encodeAddress(uint8_t* npdu, int at, uint16_t net, uint8_t len, const uint8_t* adr)
{
	if (npdu)
	{
		npdu[at] = static_cast<uint8_t>(net >> 8);
		npdu[at + 1] = static_cast<uint8_t>(net & 0xFF);
		npdu[at + 2] = len;
		std::memcpy(npdu + at + 3, adr, len);
	}
	return 3 + len;
}

// Reads NET, LEN and ADR at *at; false when they do not fit in npdu_len or ADR is longer than we keep.
bool decodeAddress(const uint8_t* npdu, uint16_t npdu_len, unsigned& at, uint16_t& net, uint8_t& len, uint8_t* adr)
{
	// Checks the three fixed octets first, since LEN itself may lie beyond the end.
	if (at + 3u > npdu_len)
		return false;
	net = static_cast<uint16_t>((npdu[at] << 8) | npdu[at + 1]);
	len = npdu[at + 2];
	at += 3;
	// The MAX_MAC_LEN test protects the caller's array, the other one the received buffer; both
	// must precede the copy.
	if (len > MAX_MAC_LEN || at + len > npdu_len)
		return false;
	std::memcpy(adr, npdu + at, len);
	at += len;
	return true;
}

} // namespace

void npdu_encode_npdu_data(BACnet_NPDU_Data* npdu_data, bool data_expecting_reply, BACNET_MESSAGE_PRIORITY priority)
{
	// The message type passed here is a mere filler: once the flag below is cleared,
	// npdu_encode_pdu does not look at it.
	npdu_encode_npdu_network(npdu_data, NETWORK_MESSAGE_WHO_IS_ROUTER_TO_NETWORK, data_expecting_reply, priority);
	if (npdu_data)
		npdu_data->network_layer_message = false;
}

void npdu_encode_npdu_network(BACnet_NPDU_Data* npdu_data, BACNET_NETWORK_MESSAGE_TYPE network_message_type,
                              bool data_expecting_reply, BACNET_MESSAGE_PRIORITY priority)
{
	if (!npdu_data)
		return;
	npdu_data->protocol_version = BACNET_PROTOCOL_VERSION;
	npdu_data->data_expecting_reply = data_expecting_reply;
	npdu_data->network_layer_message = true;
	npdu_data->network_message_type = network_message_type;
	npdu_data->vendor_id = 0;
	npdu_data->priority = static_cast<BACNET_MESSAGE_PRIORITY>(priority & NPDU_CONTROL_PRIORITY_MASK);
	npdu_data->hop_count = NPDU_DEFAULT_HOP_COUNT;
}

// Returns the header length, or BACNET_STATUS_ERROR before anything is written. With a null npdu
// it measures only, so every write is guarded while the offset still advances.
int npdu_encode_pdu(uint8_t* npdu, const BACnet_Device_Address* dest, const BACnet_Device_Address* src,
                    const BACnet_NPDU_Data* npdu_data)
{
	if (!npdu_data)
		return BACNET_STATUS_ERROR;
	const bool remoteDest = dest && dest->net != 0;
	// A source that npdu_decode would refuse (broadcast network or empty address) is left out
	// instead of being encoded.
	const bool remoteSrc = src && src->net != 0 && src->net != BACNET_BROADCAST_NETWORK && src->adr_len > 0;
	if ((remoteDest && dest->adr_len > MAX_MAC_LEN) || (remoteSrc && src->adr_len > MAX_MAC_LEN))
		return BACNET_STATUS_ERROR;

	uint8_t control = npdu_data->priority & NPDU_CONTROL_PRIORITY_MASK;
	if (npdu_data->network_layer_message)
		control |= NPDU_CONTROL_NETWORK_LAYER_MESSAGE;
	if (remoteDest)
		control |= NPDU_CONTROL_DESTINATION_SPECIFIER;
	if (remoteSrc)
		control |= NPDU_CONTROL_SOURCE_SPECIFIER;
	if (npdu_data->data_expecting_reply)
		control |= NPDU_CONTROL_EXPECTING_REPLY;
	if (npdu)
	{
		npdu[0] = BACNET_PROTOCOL_VERSION;
		npdu[1] = control;
	}
	// The order is fixed: destination, source, hop count, message type. A remote destination with
	// a 6-octet address and no source gives 2 + 9 + 1 = 12 octets of header for application data.
	int at = 2;
	// A global broadcast has no address, so LEN is written as 0 even if dest holds one; the header
	// is then 2 + 3 + 1 = 6 octets.
	if (remoteDest)
		at += encodeAddress(npdu, at, dest->net, dest->net == BACNET_BROADCAST_NETWORK ? 0 : dest->adr_len, dest->adr);
	if (remoteSrc)
		at += encodeAddress(npdu, at, src->net, src->adr_len, src->adr);
	// The hop count belongs to the destination but follows the source, so it cannot be written
	// together with the destination address.
	if (remoteDest)
	{
		if (npdu)
			npdu[at] = npdu_data->hop_count;
		++at;
	}
	if (npdu_data->network_layer_message)
	{
		if (npdu)
			npdu[at] = npdu_data->network_message_type;
		++at;
		if (isProprietary(npdu_data->network_message_type))
		{
			if (npdu)
			{
				npdu[at] = static_cast<uint8_t>(npdu_data->vendor_id >> 8);
				npdu[at + 1] = static_cast<uint8_t>(npdu_data->vendor_id & 0xFF);
			}
			at += 2;
		}
	}
	return at;
}

// Returns the offset at which the payload begins. Everything is collected in local variables and
// copied out at the end, so after an error the caller's structures are unchanged. Each of the
// three outputs may be null.
int npdu_decode(const uint8_t* npdu, uint16_t npdu_len, BACnet_Device_Address* dest, BACnet_Device_Address* src,
                BACnet_NPDU_Data* npdu_data)
{
	if (!npdu || npdu_len < 2 || npdu[0] != BACNET_PROTOCOL_VERSION)
		return BACNET_STATUS_ERROR;
	const uint8_t control = npdu[1];
	BACnet_NPDU_Data data{};
	data.protocol_version = npdu[0];
	data.network_layer_message = (control & NPDU_CONTROL_NETWORK_LAYER_MESSAGE) != 0;
	data.data_expecting_reply = (control & NPDU_CONTROL_EXPECTING_REPLY) != 0;
	data.priority = static_cast<BACNET_MESSAGE_PRIORITY>(control & NPDU_CONTROL_PRIORITY_MASK);

	unsigned at = 2;
	uint16_t dnet = 0;
	uint8_t dlen = 0;
	uint8_t dadr[MAX_MAC_LEN] = {};
	// A destination length of 0 is accepted, unlike that of the source: it means a broadcast on
	// that network.
	if ((control & NPDU_CONTROL_DESTINATION_SPECIFIER) && !decodeAddress(npdu, npdu_len, at, dnet, dlen, dadr))
		return BACNET_STATUS_ERROR;
	uint16_t snet = 0;
	uint8_t slen = 0;
	uint8_t sadr[MAX_MAC_LEN] = {};
	if (control & NPDU_CONTROL_SOURCE_SPECIFIER)
	{
		// Clause 6.2.2: SNET is never a broadcast (nor 0), and SLEN 0 is invalid.
		if (!decodeAddress(npdu, npdu_len, at, snet, slen, sadr) || snet == 0 || snet == BACNET_BROADCAST_NETWORK ||
		    slen == 0)
			return BACNET_STATUS_ERROR;
	}
	if (control & NPDU_CONTROL_DESTINATION_SPECIFIER)
	{
		// Each optional field is checked against the end before it is read, as the control octet
		// may announce more than was received.
		if (at >= npdu_len)
			return BACNET_STATUS_ERROR;
		data.hop_count = npdu[at++];
	}
	if (data.network_layer_message)
	{
		if (at >= npdu_len)
			return BACNET_STATUS_ERROR;
		data.network_message_type = static_cast<BACNET_NETWORK_MESSAGE_TYPE>(npdu[at++]);
		if (isProprietary(data.network_message_type))
		{
			if (at + 2 > npdu_len)
				return BACNET_STATUS_ERROR;
			data.vendor_id = static_cast<uint16_t>((npdu[at] << 8) | npdu[at + 1]);
			at += 2;
		}
	}
	if (dest)
	{
		// Without a destination specifier this stores network 0 and length 0, which
		// npdu_encode_pdu in turn treats as a local destination.
		dest->net = dnet;
		dest->adr_len = dlen;
		std::memcpy(dest->adr, dadr, sizeof(dadr));
	}
	if (src)
	{
		src->net = snet;
		src->adr_len = slen;
		std::memcpy(src->adr, sadr, sizeof(sadr));
	}
	if (npdu_data)
		*npdu_data = data;
	return static_cast<int>(at);
}
