//
// TulBVLL.h
//
// The socket side of the stack's BACnet/IP data link, with a loop-back for datagrams to the controller itself.
//

#ifndef ZT_BACnet_DataLink_BVLL_TulBVLL_INCLUDED
#define ZT_BACnet_DataLink_BVLL_TulBVLL_INCLUDED

#include "ZT_BACnet/DataLink/TulDataLink.h"
#include "ZT_Utility/OctetBuffer.h"

#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <atomic>
#include <deque>
#include <string>

namespace ZT {
namespace BACnet {

namespace DataType {
class BACnetAddress;
}

namespace DataLink {
namespace BVLL {

class TulBVLL: public TulDataLink
	/// What the protocol stack's B/IP data link does in place of its socket calls. The stack calls the
	/// exported hooks bvllSndToSocket, bvllSndManyToSocket, bvllRcvFromSocket, bvllRcvManyFromSocket and
	/// bvllUpdateBipAddress, which forward to staticSocket; libZT_BACnet installs them in the stack when it is loaded. The stack's
	/// own wait takes what the receive hooks hold before it waits, so bvllWaitForData (for a wait through
	/// select) is not installed.
	///
	/// Datagrams pass through to the real socket, except one addressed to the controller's own B/IP
	/// address and port: it is kept in a loop-back queue and handed back on the next receive, without the
	/// network. Received datagrams keep UDP semantics: a datagram longer than the receive buffer is cut and
	/// the rest dropped.
	///
	/// The stack drives its data link from one thread (the BACnet server's), so the queue has no lock.
{
public:
	using ServedDeviceLookup = bool (*)(unsigned int deviceInstance);
		/// Answers whether this controller serves the device instance (its own device or a routed one).

	TulBVLL();
		/// Creates the data link with an empty loop-back queue.

	int snd(int socket, const unsigned char* data, int length, int flags, const sockaddr* destination,
		int destinationLength);
		/// Queues a datagram to the controller's own address and port (or, while there is no socket, to
		/// its broadcast address and port) and returns its length; sends any other with sendto and returns
		/// its result.

	int sndMany(int socket, mmsghdr* messages, unsigned int count, int flags);
		/// As sendmmsg: each datagram to the controller itself is queued as snd queues it, the others go
		/// out with sendmmsg. The messages done from the first on; when none, the result of sendmmsg.

	int rcv(int socket, unsigned char* buffer, int size, int flags, sockaddr* source, unsigned int* sourceLength);
		/// Hands back the oldest looped-back datagram (at most size octets; the rest of a longer one is
		/// dropped) with the own address and port as source (source length 10); with an empty queue the
		/// result of recvfrom, or 0 without a socket.

	int rcvMany(int socket, mmsghdr* messages, unsigned int count, int flags);
		/// As recvmmsg without a time-out: the looped-back datagrams first (each cut at its message's one
		/// buffer, source as with rcv), then what the socket holds for the messages left. The messages
		/// filled; with none, the result of recvmmsg, or 0 without a socket.

	int wait(int count, fd_set* readSet, fd_set* writeSet, fd_set* exceptionSet, timeval* timeout);
		/// 1 at once while a looped-back datagram waits (the sets untouched); otherwise select on the read
		/// set, or without a socket a sleep for the timeout and 0.

	int updateBipAddress(unsigned int deviceInstance, const DataType::BACnetAddress& address);
		/// Moves the stack's B/IP address to the IPv4 address of the B/IP MAC of a device this controller
		/// serves, and the broadcast address to that of the local interface that has it. 0 when the device
		/// is not served, else 1 (also when nothing had to change).

	static bool bacnetToInternetAddress(const DataType::BACnetAddress& address, sockaddr_in& internet);
		/// Fills an IPv4 address from a six-octet B/IP MAC (address and port as they are, in network byte
		/// order). False for another MAC length.

	void debugPrintAddress(const sockaddr* address, int length, const std::string& prefix) const;
		/// Writes an address and the stack's own addresses to standard output.

	std::size_t queued() const;
		/// The number of looped-back datagrams waiting.

	static void setServedDeviceLookup(ServedDeviceLookup lookup);
		/// Registers the lookup of served devices; the BACnet server registers its device managers' lookup
		/// when it starts. Without one, no device is served.

	static TulBVLL staticSocket;
		/// The one data link of the process.

private:
	int takeLoopedBack(unsigned char* buffer, std::size_t size, sockaddr* source, unsigned int* sourceLength);
		/// Hands back the oldest looped-back datagram as rcv does; the queue holds one.

	bool isForMe(int socket, const sockaddr* destination, int destinationLength) const;

	std::deque<ZT::Utility::OctetBuffer> _loopBack;

	static std::atomic<ServedDeviceLookup> _servedDeviceLookup;
};

} } } } // namespace ZT::BACnet::DataLink::BVLL

#endif // ZT_BACnet_DataLink_BVLL_TulBVLL_INCLUDED
