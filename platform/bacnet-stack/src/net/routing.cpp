//
// routing.cpp
//

#include <bacnet-stack/net/routing.h>

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/npdu.h>
#include <cstring>

namespace
{

/// Room of a network-layer message: its header and the longest list of networks we announce.
constexpr unsigned NETWORK_MESSAGE_MAX = NPDU_HEADER_MAX + 2 * (MAX_NUM_DEVICES + 1);

bool isLocalOrGlobal(uint16_t net)
{
	return net == 0 || net == BACNET_BROADCAST_NETWORK;
}

bool inList(const int* DNET_list, long net)
{
	for (const int* dnet = DNET_list; dnet && *dnet >= 0; ++dnet)
	{
		if (*dnet == net)
			return true;
	}
	return false;
}

// Sends a network-layer message whose data follows the header. A null dst is a local broadcast.
int sendNetworkMessage(const BACnet_Device_Address* dst, BACNET_NETWORK_MESSAGE_TYPE type, const uint8_t* data,
                       unsigned data_len)
{
	BACnet_Device_Address broadcast{};
	if (!dst)
		dst = &broadcast;
	BACnet_NPDU_Data npduData;
	npdu_encode_npdu_network(&npduData, type, false, MESSAGE_PRIORITY_NORMAL);
	uint8_t pdu[NETWORK_MESSAGE_MAX];
	const int header = npdu_encode_pdu(pdu, dst, nullptr, &npduData);
	if (header < 0 || header + data_len > sizeof(pdu))
		return 0;
	if (data_len)
		std::memcpy(pdu + header, data, data_len);
	const int sent = bvlc_send_pdu(dst, &npduData, pdu, static_cast<unsigned>(header) + data_len);
	return sent > 0 ? sent : 0;
}

// The networks of the list (those it names, or only the one asked for) as two-octet numbers.
unsigned encodeNetworks(uint8_t* data, const int* DNET_list, long only)
{
	unsigned length = 0;
	for (const int* dnet = DNET_list; dnet && *dnet >= 0 && length < 2 * (MAX_NUM_DEVICES + 1); ++dnet)
	{
		if (*dnet > 0xFFFE || (only >= 0 && *dnet != only))
			continue;
		data[length++] = static_cast<uint8_t>(*dnet >> 8);
		data[length++] = static_cast<uint8_t>(*dnet & 0xFF);
	}
	return length;
}

// Answers the message to the sender: through the router it came from when it carries a source network.
BACnet_Device_Address replyAddress(const BACnet_Device_Address* src)
{
	BACnet_Device_Address reply = *src;
	if (reply.net == 0)
		reply.adr_len = 0;
	return reply;
}

void handleNetworkMessage(BACnet_Device_Address* src, const int* DNET_list, const BACnet_Device_Address& dest,
                          const BACnet_NPDU_Data& npduData, const uint8_t* data, unsigned data_len)
{
	// Only what is meant for this node: the local network, all networks, or one of our virtual networks.
	if (!isLocalOrGlobal(dest.net) && !inList(DNET_list, dest.net))
		return;
	switch (npduData.network_message_type)
	{
	case NETWORK_MESSAGE_WHO_IS_ROUTER_TO_NETWORK: {
		// A network number cut short asks for no network we could name: answering it for all would be a guess.
		if (data_len == 1)
			return;
		long asked = -1;
		if (data_len >= 2)
		{
			asked = (data[0] << 8) | data[1];
			if (!inList(DNET_list, asked))
				return; // a network we do not reach: another router may answer
		}
		uint8_t networks[2 * (MAX_NUM_DEVICES + 1)];
		const unsigned length = encodeNetworks(networks, DNET_list, asked);
		if (length)
			sendNetworkMessage(nullptr, NETWORK_MESSAGE_I_AM_ROUTER_TO_NETWORK, networks, length);
		return;
	}
	case NETWORK_MESSAGE_I_AM_ROUTER_TO_NETWORK:
	case NETWORK_MESSAGE_I_COULD_BE_ROUTER_TO_NETWORK:
	case NETWORK_MESSAGE_REJECT_MESSAGE_TO_NETWORK:
	case NETWORK_MESSAGE_ROUTER_BUSY_TO_NETWORK:
	case NETWORK_MESSAGE_ROUTER_AVAILABLE_TO_NETWORK:
	case NETWORK_MESSAGE_INIT_RT_TABLE:
	case NETWORK_MESSAGE_INIT_RT_TABLE_ACK:
	case NETWORK_MESSAGE_ESTABLISH_CONNECTION_TO_NETWORK:
	case NETWORK_MESSAGE_DISCONNECT_CONNECTION_TO_NETWORK:
	case NETWORK_MESSAGE_WHAT_IS_NETWORK_NUMBER:
	case NETWORK_MESSAGE_NETWORK_NUMBER_IS:
		// Known messages that a gateway with fixed virtual networks and no other routes takes without action.
		return;
	default: {
		const BACnet_Device_Address reply = replyAddress(src);
		Send_Reject_Message_To_Network(&reply, NETWORK_REJECT_UNKNOWN_MESSAGE_TYPE, dest.net);
		return;
	}
	}
}

// Whether an APDU must be dropped for the way it came: a confirmed request that came as a broadcast is
// executed by no one (clause 5.4.5.1); only unconfirmed services act on broadcasts. For the local network the
// data link tells; a message for a remote network is a broadcast when it goes to all networks or to every
// station of its network (no DADR). One for a routed device's DADR is not, even when it came as a broadcast of
// the data link, as a sender that does not know the router sends it (the router passes it on to that station).
bool confirmedRequestByBroadcast(bool datalinkBroadcast, const BACnet_Device_Address& dest, const uint8_t* apdu)
{
	const bool broadcast =
	    dest.net == 0 ? datalinkBroadcast : dest.net == BACNET_BROADCAST_NETWORK || dest.adr_len == 0;
	return broadcast && (apdu[0] & BACNET_PDU_TYPE_MASK) == PDU_TYPE_CONFIRMED_SERVICE_REQUEST;
}

// The device served last on the local network may carry an IP address of its own; the data link follows it.
void followDeviceAddress()
{
	BACnet_Device_Address mine{};
	routed_get_my_address(&mine);
	if (mine.net == 0 && mine.mac_len == BIP_ADDRESS_MAX)
		bip_update_address(Routed_Device_Get_Current_Device_Instance(), &mine);
}

} // namespace

void npdu_handler(BACnet_Device_Address* src, uint8_t* pdu, uint16_t pdu_len)
{
	const bool datalinkBroadcast = bvlc_take_broadcast_received();
	if (!src || !pdu)
		return;
	BACnet_Device_Address dest{};
	BACnet_NPDU_Data npduData{};
	const int header = npdu_decode(pdu, pdu_len, &dest, src, &npduData);
	if (header < 0 || npduData.network_layer_message || !isLocalOrGlobal(dest.net) || header >= pdu_len ||
	    confirmedRequestByBroadcast(datalinkBroadcast, dest, pdu + header))
		return;
	apdu_handler(src, pdu + header, static_cast<uint16_t>(pdu_len - header), npduData.priority);
}

void routing_npdu_handler(BACnet_Device_Address* src, int* DNET_list, uint8_t* pdu, uint16_t pdu_len)
{
	const bool datalinkBroadcast = bvlc_take_broadcast_received();
	if (!src || !pdu)
		return;
	BACnet_Device_Address dest{};
	BACnet_NPDU_Data npduData{};
	const int header = npdu_decode(pdu, pdu_len, &dest, src, &npduData);
	if (header < 0)
		return;
	const unsigned dataLength = pdu_len - static_cast<unsigned>(header);
	if (npduData.network_layer_message)
	{
		handleNetworkMessage(src, DNET_list, dest, npduData, pdu + header, dataLength);
		return;
	}
	if (dataLength == 0)
		return;
	if (!Routed_Device_Is_Valid_Network(dest.net, DNET_list))
	{
		// We announced ourselves as a router: a request for a network we do not reach is refused, so that
		// its sender does not wait for the time-out. Anything else for it is dropped.
		if (npduData.data_expecting_reply)
		{
			const BACnet_Device_Address reply = replyAddress(src);
			Send_Reject_Message_To_Network(&reply, NETWORK_REJECT_NO_ROUTE, dest.net);
		}
		return;
	}
	if (confirmedRequestByBroadcast(datalinkBroadcast, dest, pdu + header))
		return;

	const bool oneNetwork = !isLocalOrGlobal(dest.net);
	int cursor = 0;
	// Each device at most once, even if the callbacks misbehave.
	for (int served = 0; served <= MAX_NUM_DEVICES && cursor >= 0; ++served)
	{
		if (!Routed_Device_GetNext(&dest, DNET_list, &cursor))
			break;
		if (oneNetwork)
		{
			// A broadcast on one virtual network reaches only the devices on that network.
			BACnet_Device_Address mine{};
			routed_get_my_address(&mine);
			if (mine.net != dest.net)
				continue;
		}
		else if (dest.net == 0)
			followDeviceAddress();
		apdu_handler(src, pdu + header, static_cast<uint16_t>(dataLength), npduData.priority);
	}
}

bool routed_device_get_next(const BACnet_Device_Address* dest, const int* DNET_list, int* cursor, int device_count,
                            routed_device_network_function network_of)
{
	if (!cursor)
		return false;
	const int first = *cursor;
	*cursor = -1;
	if (!dest || first < 0 || first >= device_count)
		return false;
	// The index after a selected device, or -1 when none follows that the destination could reach.
	const auto after = [device_count](int index, int last)
	{
		return index < last && index + 1 < device_count ? index + 1 : -1;
	};
	if (dest->net == BACNET_BROADCAST_NETWORK)
	{
		if (!Routed_Device_Address_Lookup(first, dest->adr_len, dest->adr))
			return false;
		*cursor = after(first, device_count);
		return true;
	}
	if (dest->net == 0)
		return Routed_Device_Address_Lookup(0, dest->adr_len, dest->adr);
	if (!Routed_Device_Is_Valid_Network(dest->net, DNET_list) || !network_of)
		return false;
	for (int index = first == 0 ? 1 : first; index <= MAX_NUM_DEVICES && index < device_count; ++index)
	{
		// A device answers only on its own network: a remote broadcast to one network does not reach the
		// devices behind another.
		if (network_of(index) != dest->net)
			continue;
		if (Routed_Device_Address_Lookup(index, dest->adr_len, dest->adr))
		{
			*cursor = after(index, MAX_NUM_DEVICES);
			return true;
		}
	}
	return false;
}

int Send_I_Am_Router_To_Network(const int DNET_list[])
{
	uint8_t networks[2 * (MAX_NUM_DEVICES + 1)];
	const unsigned length = encodeNetworks(networks, DNET_list, -1);
	if (length == 0)
		return 0;
	return sendNetworkMessage(nullptr, NETWORK_MESSAGE_I_AM_ROUTER_TO_NETWORK, networks, length);
}

int Send_Who_Is_Router_To_Network(const BACnet_Device_Address* dst, int dnet)
{
	uint8_t network[2] = {static_cast<uint8_t>((dnet >> 8) & 0xFF), static_cast<uint8_t>(dnet & 0xFF)};
	return sendNetworkMessage(dst, NETWORK_MESSAGE_WHO_IS_ROUTER_TO_NETWORK, network,
	                          dnet >= 0 && dnet <= 0xFFFF ? 2 : 0);
}

int Send_Reject_Message_To_Network(const BACnet_Device_Address* dst, BACNET_NETWORK_REJECT_REASON reason,
                                   uint16_t dnet)
{
	if (!dst)
		return 0;
	const uint8_t data[3] = {reason, static_cast<uint8_t>(dnet >> 8), static_cast<uint8_t>(dnet & 0xFF)};
	return sendNetworkMessage(dst, NETWORK_MESSAGE_REJECT_MESSAGE_TO_NETWORK, data, sizeof(data));
}
