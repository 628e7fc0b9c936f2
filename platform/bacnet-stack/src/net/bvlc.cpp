//
// bvlc.cpp
//

#include <bacnet-stack/net/bvlc.h>

#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/npdu.h>
#include <cstring>

namespace
{

void encodeHeader(uint8_t* pdu, uint8_t function, uint16_t length)
{
	pdu[0] = BVLL_TYPE_BACNET_IP;
	pdu[1] = function;
	pdu[2] = static_cast<uint8_t>(length >> 8);
	pdu[3] = static_cast<uint8_t>(length & 0xFF);
}

// The NAK a plain B/IP device answers to a BBMD or foreign-device function (Annex J.2), or 0 for a
// function it simply drops.
uint16_t nakFor(uint8_t function)
{
	switch (function)
	{
	case BVLC_WRITE_BROADCAST_DISTRIBUTION_TABLE:
		return BVLC_RESULT_WRITE_BROADCAST_DISTRIBUTION_TABLE_NAK;
	case BVLC_READ_BROADCAST_DIST_TABLE:
		return BVLC_RESULT_READ_BROADCAST_DISTRIBUTION_TABLE_NAK;
	case BVLC_REGISTER_FOREIGN_DEVICE:
		return BVLC_RESULT_REGISTER_FOREIGN_DEVICE_NAK;
	case BVLC_READ_FOREIGN_DEVICE_TABLE:
		return BVLC_RESULT_READ_FOREIGN_DEVICE_TABLE_NAK;
	case BVLC_DELETE_FOREIGN_DEVICE_TABLE_ENTRY:
		return BVLC_RESULT_DELETE_FOREIGN_DEVICE_TABLE_ENTRY_NAK;
	case BVLC_DISTRIBUTE_BROADCAST_TO_NETWORK:
		return BVLC_RESULT_DISTRIBUTE_BROADCAST_TO_NETWORK_NAK;
	default:
		return 0;
	}
}

bool isMine(const uint8_t* mac)
{
	BACnet_Device_Address me;
	bip_get_my_address(&me);
	return std::memcmp(me.mac, mac, BIP_ADDRESS_MAX) == 0;
}

bool isBroadcast(const BACnet_Device_Address* dest)
{
	return !dest || dest->net == BACNET_BROADCAST_NETWORK || dest->mac_len == 0;
}

/// Whether the NPDU bvlc_receive returned last came as a broadcast, until the network layer takes it.
bool receivedAsBroadcast = false;

} // namespace

int bvlc_encode_result(uint8_t* pdu, uint16_t result_code)
{
	encodeHeader(pdu, BVLC_RESULT, 6);
	pdu[4] = static_cast<uint8_t>(result_code >> 8);
	pdu[5] = static_cast<uint8_t>(result_code & 0xFF);
	return 6;
}

int bvlc_decode_header(const uint8_t* pdu, unsigned pdu_len, uint8_t* function, uint16_t* length)
{
	if (!pdu || pdu_len < BVLC_HEADER_LEN || pdu[0] != BVLL_TYPE_BACNET_IP)
		return BACNET_STATUS_ERROR;
	const uint16_t announced = static_cast<uint16_t>((pdu[2] << 8) | pdu[3]);
	if (announced != pdu_len)
		return BACNET_STATUS_ERROR;
	if (function)
		*function = pdu[1];
	if (length)
		*length = announced;
	return BVLC_HEADER_LEN;
}

uint16_t bvlc_receive(BACnet_Device_Address* src, uint8_t* pdu, uint16_t max_pdu, unsigned timeout_ms)
{
	receivedAsBroadcast = false;
	uint8_t mac[BIP_ADDRESS_MAX];
	const int received = bip_receive_mpdu(mac, pdu, max_pdu, timeout_ms);
	if (received <= 0)
		return 0;
	const unsigned length = static_cast<unsigned>(received);
	uint8_t function = 0;
	if (bvlc_decode_header(pdu, length, &function, nullptr) < 0)
		return 0;

	unsigned header = BVLC_HEADER_LEN;
	switch (function)
	{
	case BVLC_ORIGINAL_UNICAST_NPDU:
		break;
	case BVLC_ORIGINAL_BROADCAST_NPDU:
		// Our own broadcast, echoed by the network. Without a socket the hooks loop broadcasts back on
		// purpose, so that the node's own devices answer them.
		if (bip_valid() && isMine(mac))
			return 0;
		break;
	case BVLC_FORWARDED_NPDU:
		if (length < BVLC_FORWARDED_HEADER_LEN)
			return 0;
		std::memcpy(mac, pdu + BVLC_HEADER_LEN, BIP_ADDRESS_MAX);
		if (isMine(mac))
			return 0;
		header = BVLC_FORWARDED_HEADER_LEN;
		break;
	default:
		if (const uint16_t nak = nakFor(function))
		{
			uint8_t result[6];
			bvlc_encode_result(result, nak);
			bip_send_mpdu(mac, BIP_ADDRESS_MAX, result, sizeof(result));
		}
		return 0;
	}
	if (length <= header)
		return 0;
	const unsigned npduLength = length - header;
	std::memmove(pdu, pdu + header, npduLength);
	// A BBMD forwards broadcasts only, so a Forwarded-NPDU was a broadcast where it started.
	receivedAsBroadcast = function != BVLC_ORIGINAL_UNICAST_NPDU;
	if (src)
	{
		*src = BACnet_Device_Address{};
		src->mac_len = BIP_ADDRESS_MAX;
		std::memcpy(src->mac, mac, BIP_ADDRESS_MAX);
	}
	return static_cast<uint16_t>(npduLength);
}

bool bvlc_take_broadcast_received(void)
{
	const bool broadcast = receivedAsBroadcast;
	receivedAsBroadcast = false;
	return broadcast;
}

int bvlc_send_pdu(const BACnet_Device_Address* dest, const BACnet_NPDU_Data*, const uint8_t* pdu, unsigned pdu_len)
{
	if (!pdu)
		return -1;
	if (isRoutedRequest())
	{
		// A request that came from a routing bus: its reply goes back there as a bare APDU.
		const int header = npdu_decode(pdu, static_cast<uint16_t>(pdu_len), nullptr, nullptr, nullptr);
		if (header < 0 || static_cast<unsigned>(header) > pdu_len || pdu_len > MAX_APDU + NPDU_HEADER_MAX)
			return -1;
		uint8_t apdu[MAX_APDU + NPDU_HEADER_MAX];
		const unsigned apduLength = pdu_len - static_cast<unsigned>(header);
		std::memcpy(apdu, pdu + header, apduLength);
		routedRequestResponse(apdu, apduLength);
		return static_cast<int>(apduLength);
	}
	uint8_t mpdu[BIP_MPDU_MAX];
	if (pdu_len + BVLC_HEADER_LEN > sizeof(mpdu))
		return -1;
	const bool broadcast = isBroadcast(dest);
	encodeHeader(mpdu, broadcast ? BVLC_ORIGINAL_BROADCAST_NPDU : BVLC_ORIGINAL_UNICAST_NPDU,
	             static_cast<uint16_t>(pdu_len + BVLC_HEADER_LEN));
	std::memcpy(mpdu + BVLC_HEADER_LEN, pdu, pdu_len);
	if (broadcast)
		return bip_send_mpdu(nullptr, 0, mpdu, pdu_len + BVLC_HEADER_LEN);
	return bip_send_mpdu(dest->mac, dest->mac_len, mpdu, pdu_len + BVLC_HEADER_LEN);
}

void bvlc_maintenance_timer(uint16_t)
{
}
