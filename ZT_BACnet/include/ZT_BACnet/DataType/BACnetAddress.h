//
// BACnetAddress.h
//
// Where a BACnet station is reached: network number and MAC address.
//

#ifndef ZT_BACnet_DataType_BACnetAddress_INCLUDED
#define ZT_BACnet_DataType_BACnetAddress_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/records.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetAddress: private BACnet_Device_Address, public BACnetComplex
	/// BACnetAddress: network-number (Unsigned) and mac-address (Octet string), held in the stack's own
	/// address record so that it can be handed to the stack.
	///
	/// The record keeps the MAC on the local network (for a station on another network: the MAC of the
	/// router it is reached through; for B/IP 4 octets of IPv4 address and 2 of UDP port, most significant
	/// first), the network number (0 local, 0xFFFF all networks) and the station's address on a remote
	/// network, each address at most 7 octets.
	///
	/// The readable form of an address is its first four octets in decimal separated by ".", then ":" and
	/// the remaining octets as one number when that number is not 0: 192.168.1.10:47808 for B/IP, 5 for an
	/// MS/TP station.
{
public:
	BACnetAddress();
		/// Creates the empty address: network 0, no MAC, no remote address.

	BACnetAddress(const BACnet_Device_Address& address);
		/// Copies MAC, remote address and network number (each address at most 7 octets).

	BACnetAddress(const ZT::Utility::OctetBuffer& mac, uint16_t network, const ZT::Utility::OctetBuffer* remote);
		/// Takes the MAC from mac, and the remote address from remote when the network is not 0 and remote
		/// is not null (else the remote address is empty). Each address at most 7 octets.

	BACnetAddress(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the address from a chain of decoded values: the network number from the first value (an
		/// Unsigned; a Poco assertion failure otherwise) and the MAC from the Octet string that follows (at
		/// most 7 octets); the remote address stays empty. Stores the first value not taken in *next when
		/// next is not null.

	~BACnetAddress() override;

	const BACnet_Device_Address& getDeviceAddress() const;
		/// The stack's address record.

	void setMAC(const unsigned char* octets, unsigned int length);
		/// Makes the MAC the first min(length, 7) octets.

	bool setMAC(const std::string& text);
		/// Sets the MAC from its readable form: up to four decimal octets separated by "." (5,
		/// 192.168.1.10), and after four of them optionally ":" and a number that fills the following
		/// octets (two octets up to 65535, three above: 192.168.1.10:47808 is the six-octet B/IP MAC). The
		/// empty text gives the empty MAC. Text that is not of this form, or does not fit 7 octets, gives
		/// false and leaves the address unchanged.

	void setAddr(const unsigned char* octets, unsigned int length);
		/// Makes the remote address the first min(length, 7) octets.

	int encode(unsigned char* buffer) const override;
		/// Writes the network number and, as mac-address, the remote address when the network is neither
		/// 0 nor 0xFFFF, the MAC when it is 0, and no octets for 0xFFFF.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads the network number and the mac-address, which becomes the remote address when the network
		/// is not 0 and the MAC otherwise; an empty mac-address leaves both as they were. Returns -2 for a
		/// wrong tag or a mac-address longer than 7 octets, the stack's negative result for malformed or
		/// truncated input.

	using BACnetComplex::getString;

	static std::string& getString(const unsigned char* octets, unsigned int length, std::string& text);
		/// Makes text the readable form of one address (the empty text for none) and returns it.

	std::string& getString(std::string& text, bool readable) const;
		/// Makes text the network number, ":" and the MAC's readable form, and for a network other than 0
		/// " Router: " and the remote address's readable form: 0:192.168.1.10:47808. The flag has no
		/// effect. Returns text.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes a Sequence of that name holding the Unsigned "network-number" and the OctetString
		/// "mac-address" (the readable form of the MAC).

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_ADDRESS.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetAddress_INCLUDED
