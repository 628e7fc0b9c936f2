//
// TsharkDissector.h
//
// Has BACnet/IP frames dissected by tshark, an outside peer that no one here wrote: the frames are written
// as a hex dump, turned into a UDP capture on port 47808 by text2pcap and read back from tshark's PDML.
// Shared by the test binaries of the stack layer and of the data model; free of GoogleTest.
//

#ifndef BACnetStack_TsharkDissector_INCLUDED
#define BACnetStack_TsharkDissector_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

namespace BACnetTshark
{

struct Field
	/// One element of tshark's PDML: a named field with its value, or an unnamed one with only its text.
{
	std::string name;
	std::string show;
};

struct Packet
	/// Every field and protocol element tshark showed for one frame, in document order.
{
	std::vector<Field> fields;

	std::string values(const std::string& name) const;
		/// Every value of the named field, in order, joined with commas.

	bool hasText(const std::string& text) const;
		/// True when an unnamed element shows exactly this text.
};

using Octets = std::vector<uint8_t>;

Octets frame(const Octets& apdu, bool broadcast);
	/// The UDP payload that carries the APDU: BVLC (Original-Broadcast-NPDU when broadcast, else
	/// Original-Unicast-NPDU), an NPDU without addresses (expecting a reply for a confirmed request), the APDU.

std::vector<Packet> dissect(const std::vector<Octets>& frames);
	/// Dissects the UDP payloads, one packet each, in order. Each tool runs under a time limit; when either
	/// is missing or fails, fewer packets (usually none) come back, which the caller's count check reports.

std::vector<Packet> dissectCapture(const std::string& capture, const std::string& displayFilter);
	/// Dissects the packets of a capture file that tshark itself recorded, those that pass the display
	/// filter (all for an empty one), in order. No packets when tshark is missing or fails. The filter is
	/// the test's own text, put into a shell command in single quotes.

} // namespace BACnetTshark

#endif // BACnetStack_TsharkDissector_INCLUDED
