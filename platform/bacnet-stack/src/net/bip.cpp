//
// bip.cpp
//

#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The layer's own socket operations: what the hooks of libZT_BACnet do, without its loop-back queue.
int plainSend(int socket, const unsigned char* data, int length, int flags, const struct sockaddr* destination,
              int destination_length)
{
	return static_cast<int>(
		sendto(socket, data, static_cast<size_t>(length), flags, destination, static_cast<socklen_t>(destination_length)));
}

int plainReceive(int socket, unsigned char* buffer, int size, int flags, struct sockaddr* source,
                 unsigned int* source_length)
{
	if (socket < 0)
		return 0;
	socklen_t length = source_length ? *source_length : 0;
	const ssize_t received =
		recvfrom(socket, buffer, static_cast<size_t>(size), flags, source, source ? &length : nullptr);
	if (source_length)
		*source_length = length;
	return static_cast<int>(received);
}

int plainWait(int count, fd_set* read_set, fd_set*, fd_set*, struct timeval* timeout)
{
	if (count > 0)
		return select(count, read_set, nullptr, nullptr, timeout);
	// No socket: keep the caller's pace instead of spinning.
	if (timeout)
		usleep(static_cast<useconds_t>(timeout->tv_sec * 1000000 + timeout->tv_usec));
	return 0;
}

int plainUpdateAddress(uint32_t, BACnet_Device_Address*)
{
	return 0;
}

int plainReceiveMany(int socket, struct mmsghdr* messages, unsigned int count, int flags)
{
	if (socket < 0)
		return 0;
	return recvmmsg(socket, messages, count, flags, nullptr);
}

int plainSendMany(int socket, struct mmsghdr* messages, unsigned int count, int flags)
{
	return sendmmsg(socket, messages, count, flags);
}

struct DatagramSlots
	/// Room for a batch of datagrams with their peers' addresses, and the headers of recvmmsg and sendmmsg.
{
	/// Points header i at its address and at length octets of its buffer.
	void aim(unsigned i, size_t length)
	{
		vectors[i] = iovec{data[i].data(), length};
		messages[i] = mmsghdr{};
		messages[i].msg_hdr.msg_name = &peers[i];
		messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
		messages[i].msg_hdr.msg_iov = &vectors[i];
		messages[i].msg_hdr.msg_iovlen = 1;
	}

	std::array<std::array<uint8_t, BIP_MPDU_MAX>, BIP_RECEIVE_BATCH> data{};
	std::array<sockaddr_in, BIP_RECEIVE_BATCH> peers{};
	std::array<iovec, BIP_RECEIVE_BATCH> vectors{};
	std::array<mmsghdr, BIP_RECEIVE_BATCH> messages{};
};

class QueuedSends
	/// Datagrams sent while received ones are still being served, to go out together with one system call.
	/// A run of answers of one length to one peer (to one client's window of requests of one kind) goes
	/// through the network stack as one segmented send: routed once, and the peer woken once for the run,
	/// while it still receives one datagram each, in order. What is sent under bip_hold_sends goes one
	/// datagram a send, as before: the requests of callers to one device are few at a time (devices take only
	/// so many), and each stays a frame of its own where this host's traffic is captured (a segmented run
	/// shows there as one frame).
{
public:
	bool empty() const { return _count == 0; }

	bool full() const { return _count == BIP_RECEIVE_BATCH; }

	/// Queues a datagram; one that answer is set for may go in a segmented run.
	void add(const sockaddr_in& to, const uint8_t* data, unsigned length, bool answer)
	{
		std::memcpy(_slots.data[_count].data(), data, length);
		_slots.peers[_count] = to;
		_slots.aim(_count, length);
		_answers[_count] = answer;
		++_count;
	}

	/// Sends every queued datagram in order; one the system refuses is dropped and the rest still go. Runs
	/// to the own address (send hooks may keep those for themselves) and to broadcast addresses go one by one.
	void flush(int socket, bvll_send_many_function sendMany, const sockaddr_in& own, uint32_t broadcast)
	{
		unsigned sends = 0;
		for (unsigned at = 0; at < _count; ++sends)
		{
			const unsigned end = runEnd(at, own, broadcast);
			_sendFirst[sends] = at;
			_sendCount[sends] = end - at;
			if (end - at == 1)
				_sends[sends] = _slots.messages[at];
			else
				aimSegmented(sends, at, end - at);
			at = end;
		}
		for (unsigned at = 0; at < sends;)
		{
			const int sent = sendMany(socket, _sends.data() + at, sends - at, 0);
			if (sent > 0)
				at += static_cast<unsigned>(sent);
			else if (sent < 0 && errno == EINTR)
				continue;
			else
			{
				// A segmented send refused whole goes again one datagram at a time, where only what is refused
				// then is dropped; what refused it stops segmenting from here on.
				if (_sendCount[at] > 1)
				{
					refuseSegments(errno, _slots.vectors[_sendFirst[at]].iov_len);
					sendEach(socket, sendMany, _sendFirst[at], _sendCount[at]);
				}
				++at;
			}
		}
		_count = 0;
	}

	void clear() { _count = 0; }

	/// Tries segmented sends again, of every length, on a new socket (it may leave by another interface):
	/// where the kernel knows segmentation offload. One that does not know it would not refuse a segmented
	/// send but ignore its segment size, and send the run as one datagram: its sockets never segment.
	void segmentAgain(int socket)
	{
		int size = 0;
		socklen_t length = sizeof(size);
		_segmentLimit = getsockopt(socket, SOL_UDP, UDP_SEGMENT, &size, &length) == 0 ? BIP_MPDU_MAX : 0;
	}

private:
	/// The end of the run from at that one segmented send may carry: datagrams of the first one's length to
	/// its peer, not to this node itself nor to a broadcast address.
	unsigned runEnd(unsigned at, const sockaddr_in& own, uint32_t broadcast) const
	{
		const sockaddr_in& to = _slots.peers[at];
		const size_t length = _slots.vectors[at].iov_len;
		if (!_answers[at] || length > _segmentLimit || to.sin_addr.s_addr == broadcast || to.sin_addr.s_addr == INADDR_BROADCAST ||
		    (to.sin_addr.s_addr == own.sin_addr.s_addr && to.sin_port == own.sin_port))
			return at + 1;
		unsigned end = at + 1;
		while (end < _count && _answers[end] && _slots.vectors[end].iov_len == length &&
		       _slots.peers[end].sin_addr.s_addr == to.sin_addr.s_addr && _slots.peers[end].sin_port == to.sin_port)
			++end;
		return end;
	}

	/// Points send header i at count datagrams from first as one send segmented at their length.
	void aimSegmented(unsigned i, unsigned first, unsigned count)
	{
		_sends[i] = mmsghdr{};
		msghdr& header = _sends[i].msg_hdr;
		header.msg_name = &_slots.peers[first];
		header.msg_namelen = sizeof(sockaddr_in);
		header.msg_iov = &_slots.vectors[first];
		header.msg_iovlen = count;
		header.msg_control = _controls[i].data();
		header.msg_controllen = _controls[i].size();
		cmsghdr* segment = CMSG_FIRSTHDR(&header);
		segment->cmsg_level = SOL_UDP;
		segment->cmsg_type = UDP_SEGMENT;
		segment->cmsg_len = CMSG_LEN(sizeof(uint16_t));
		const uint16_t size = static_cast<uint16_t>(_slots.vectors[first].iov_len);
		std::memcpy(CMSG_DATA(segment), &size, sizeof(size));
	}

	/// A kernel or an interface without segmentation offload refuses every segmented send; a segment
	/// longer than the route's MTU allows refuses only that length and longer ones.
	void refuseSegments(int error, size_t length)
	{
		if (error == EINVAL || error == EMSGSIZE)
			_segmentLimit = std::min(_segmentLimit, length - 1);
		else if (error == ENOPROTOOPT || error == EOPNOTSUPP || error == EIO)
			_segmentLimit = 0;
	}

	void sendEach(int socket, bvll_send_many_function sendMany, unsigned first, unsigned count)
	{
		for (unsigned at = first; at < first + count;)
		{
			const int sent = sendMany(socket, _slots.messages.data() + at, first + count - at, 0);
			if (sent > 0)
				at += static_cast<unsigned>(sent);
			else if (!(sent < 0 && errno == EINTR))
				++at;
		}
	}

	DatagramSlots _slots;
	unsigned _count = 0;
	/// Which queued datagrams answer a received batch (were not sent under bip_hold_sends).
	std::array<bool, BIP_RECEIVE_BATCH> _answers{};
	/// One header per system-level send: a datagram's own, or one over a run of them.
	std::array<mmsghdr, BIP_RECEIVE_BATCH> _sends{};
	std::array<unsigned, BIP_RECEIVE_BATCH> _sendFirst{};
	std::array<unsigned, BIP_RECEIVE_BATCH> _sendCount{};
	struct alignas(cmsghdr) SegmentControl : std::array<char, CMSG_SPACE(sizeof(uint16_t))>
	{
	};
	std::array<SegmentControl, BIP_RECEIVE_BATCH> _controls{};
	/// Datagrams longer than this go one by one: a segmented send of that length was refused.
	size_t _segmentLimit = BIP_MPDU_MAX;
};

/// The octet of a wake-up datagram.
const uint8_t WAKE_UP_OCTET = 0x5A;

/// The socket that bip_wake sends its wake-up datagrams from, to the data link's own socket, where they end a
/// blocking receive: made once, kept for the life of the process (other threads send on it); -1 when the
/// system refuses one (wake-ups then go through the event alone).
int wakeSocket()
{
	static const int made = [] {
		const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
		if (sock < 0)
			return -1;
		// Nothing is ever read from it: what others send to its port is dropped once the little room is full.
		const int room = 1;
		setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &room, sizeof(room));
		sockaddr_in any{};
		any.sin_family = AF_INET;
		any.sin_addr.s_addr = htonl(INADDR_ANY);
		if (bind(sock, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0)
		{
			close(sock);
			return -1;
		}
		return sock;
	}();
	return made;
}

/// The port of the wake-up socket (network byte order); 0 without one.
uint16_t wakePort()
{
	static const uint16_t port = [] {
		sockaddr_in bound{};
		socklen_t length = sizeof(bound);
		if (wakeSocket() < 0 || getsockname(wakeSocket(), reinterpret_cast<sockaddr*>(&bound), &length) != 0)
			return uint16_t{0};
		return bound.sin_port;
	}();
	return port;
}

/// Whether a received datagram is a wake-up of bip_wake: one octet from the wake-up socket's port. A peer that
/// sends the same has its datagram dropped, as the BVLC would drop it, and ends a wait early: no more.
bool isWakeUp(unsigned length, uint8_t first, const sockaddr_in& from)
{
	return length == 1 && first == WAKE_UP_OCTET && from.sin_family == AF_INET && wakePort() != 0 &&
	       from.sin_port == wakePort();
}

/// Where bip_wake sends its datagrams while the data link's thread waits in a blocking receive: the data
/// link's own address (high 32 bits) and port (the next 16), both as they travel, and 1 in the lowest bit; 0
/// while wake-ups go through the event.
std::atomic<uint64_t> wakeTarget{0};

class HeldDatagrams
	/// Datagrams taken from the socket with one system call and not yet handed out, in the order they came.
{
public:
	unsigned size() const { return _count - _next; }

	void clear() { _next = _count = 0; }

	/// Takes what is queued (the batch is empty): through the receive-many hook, the layer's own recvmmsg,
	/// or one datagram through a receive hook of one's own. The datagrams taken; 0 on nothing or an error
	/// (errno tells which). Wake-up datagrams among them are counted in wakeUps and never handed out.
	unsigned take(int socket, const BIP_Hooks& hooks, int flags, unsigned& wakeUps)
	{
		clear();
		for (unsigned i = 0; i < BIP_RECEIVE_BATCH; ++i)
			_slots.aim(i, _slots.data[i].size());
		int taken = 0;
		if (hooks.receive_many)
			taken = hooks.receive_many(socket, _slots.messages.data(), BIP_RECEIVE_BATCH, flags);
		else
		{
			unsigned int length = sizeof(sockaddr_in);
			const int received = hooks.receive(socket, _slots.data[0].data(), static_cast<int>(_slots.data[0].size()),
			                                   flags, reinterpret_cast<sockaddr*>(&_slots.peers[0]), &length);
			if (received > 0)
			{
				_slots.messages[0].msg_len = static_cast<unsigned>(received);
				taken = 1;
			}
		}
		_count = taken > 0 ? std::min<unsigned>(static_cast<unsigned>(taken), BIP_RECEIVE_BATCH) : 0;
		wakeUps = 0;
		for (unsigned i = 0; i < _count; ++i)
		{
			if (isWakeUp(_slots.messages[i].msg_len, _slots.data[i][0], _slots.peers[i]))
			{
				_slots.messages[i].msg_len = 0;
				++wakeUps;
			}
		}
		return _count;
	}

	/// Copies the next datagram from an IPv4 sender into buffer (cut at max) and its sender's MAC to
	/// source_mac; the octets copied, 0 when none is held.
	int next(uint8_t* source_mac, uint8_t* buffer, unsigned max)
	{
		while (_next < _count)
		{
			const unsigned at = _next++;
			const unsigned length =
				std::min<unsigned>(_slots.messages[at].msg_len, static_cast<unsigned>(_slots.data[at].size()));
			const sockaddr_in& from = _slots.peers[at];
			if (length == 0 || from.sin_family != AF_INET)
				continue;
			const unsigned copied = std::min(length, max);
			std::memcpy(buffer, _slots.data[at].data(), copied);
			std::memcpy(source_mac, &from.sin_addr.s_addr, 4);
			std::memcpy(source_mac + 4, &from.sin_port, 2);
			return static_cast<int>(copied);
		}
		return 0;
	}

private:
	DatagramSlots _slots;
	unsigned _next = 0;
	unsigned _count = 0;
};

struct BipLink
	/// The state of the data link: socket, addresses, the socket operations in use and the datagrams taken
	/// ahead.
{
	int socket = -1;
	uint32_t address = 0;
	bool addressSet = false;
	uint32_t broadcast = 0;
	bool broadcastSet = false;
	uint16_t port = htons(BIP_DEFAULT_PORT);
	BIP_Hooks hooks{plainSend, plainReceive, plainWait, plainUpdateAddress, plainReceiveMany, plainSendMany};
	HeldDatagrams held;
	QueuedSends sends;
	/// The last take found the socket empty, and nothing was sent to this node itself through send hooks of
	/// one's own since (they may loop it back to their own queue): the wait need not look before it sleeps.
	bool drained = false;
	/// bip_hold_sends was called and no flush has come since: every send is queued.
	bool holding = false;
	/// The port the socket is bound to (network byte order).
	uint16_t boundPort = 0;
	/// The time-out of the socket's blocking receives now (SO_RCVTIMEO), in milliseconds; 0 for none set.
	unsigned receiveTimeoutMs = 0;
	/// A wake-up datagram was sent and a whole wait timed out without it: this host does not deliver them to
	/// the socket (a filter, or an address that is not its own), and wake-ups go through the event until a
	/// socket is opened anew.
	bool wakeDatagramsLost = false;
	/// A wake-up was taken where no wait ended on it (a receive without a time-out, or a change of the way
	/// wake-ups come): the next wait returns at once.
	bool wakeOwed = false;
};

/// The event that ends a wait for a datagram early; made once, kept for the life of the process (-1 when the
/// system refuses one: waits then run to their time-out).
int wakeEvent()
{
	static const int event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	return event;
}

/// The epoll set of the layer's own wait: the wake-up event for the life of the process, the socket while it
/// is open. Made once; -1 when the system refuses one (the wait then falls back to select).
int waitSet()
{
	static const int set = [] {
		const int made = epoll_create1(EPOLL_CLOEXEC);
		if (made >= 0 && wakeEvent() >= 0)
		{
			epoll_event event{};
			event.events = EPOLLIN;
			event.data.fd = wakeEvent();
			if (epoll_ctl(made, EPOLL_CTL_ADD, wakeEvent(), &event) != 0)
			{
				close(made);
				return -1;
			}
		}
		return made;
	}();
	return set;
}

/// Where the last wake-up stands. None is due; one is due and sent nothing, because the data link's thread
/// was busy (its next wait takes it and ends at once); or one is due whose datagram or event was written (it
/// ends the wait it meets). While one is due, further ones need no system call: the next wait ends anyway.
enum WakeUp : unsigned
{
	NO_WAKE_UP,
	WAKE_UP_DUE,
	WAKE_UP_SENT
};
std::atomic<unsigned> wakeUp{NO_WAKE_UP};

/// The data link's thread is in a wait of bip_receive_mpdu, or about to begin one: only then does a wake-up
/// that comes as a datagram send it. Under load the thread rarely waits, and a datagram for each batch of
/// posted work would cost the poster a send and the thread a receive for nothing.
std::atomic<bool> linkWaits{false};

/// Announces a wait of the data link's thread; false, with the wake-up taken, when one is due that sent
/// nothing: the wait is then not begun. Announced first and the wake-up looked at after, so that a wake-up made
/// meanwhile is either seen here or sees the announcement and sends what ends the wait.
bool announceWait()
{
	linkWaits.store(true);
	unsigned due = WAKE_UP_DUE;
	if (!wakeUp.compare_exchange_strong(due, NO_WAKE_UP))
		return true;
	linkWaits.store(false);
	return false;
}

/// Ends the announcement of a wait when the wait returns, also early.
struct WaitAnnounced
{
	~WaitAnnounced() { linkWaits.store(false); }
};

BipLink& link()
{
	static BipLink theLink;
	return theLink;
}

void toSockaddr(const uint8_t* mac, sockaddr_in& sin)
{
	std::memset(&sin, 0, sizeof(sin));
	sin.sin_family = AF_INET;
	std::memcpy(&sin.sin_addr.s_addr, mac, 4);
	std::memcpy(&sin.sin_port, mac + 4, 2);
}

void toMac(uint32_t address, uint16_t port, uint8_t* mac)
{
	std::memcpy(mac, &address, 4);
	std::memcpy(mac + 4, &port, 2);
}

/// Sends what is queued through the send-many hook (the socket is open).
void flushQueued(BipLink& bip)
{
	sockaddr_in own{};
	own.sin_family = AF_INET;
	own.sin_addr.s_addr = bip.address;
	own.sin_port = bip.port;
	bip.sends.flush(bip.socket, bip.hooks.send_many, own, bip.broadcast);
}

/// Takes what the socket (or the hooks' own queue) holds now and hands out the first datagram of it; 0 when
/// none. A wake-up datagram among them is owed to the next wait.
int takeAndHandOut(BipLink& bip, uint8_t* source_mac, uint8_t* buffer, unsigned max)
{
	unsigned wakeUps = 0;
	const unsigned taken = bip.held.take(bip.socket, bip.hooks, MSG_DONTWAIT, wakeUps);
	bip.drained = taken < BIP_RECEIVE_BATCH;
	if (wakeUps > 0)
	{
		bip.wakeOwed = true;
		wakeUp.store(NO_WAKE_UP);
	}
	if (taken == 0)
		return 0;
	return bip.held.next(source_mac, buffer, max);
}

/// Empties the wake-up event after a wait that it ended. The event is emptied before the flag is cleared:
/// cleared first, a wake-up written in between would be read here and leave the flag set over an empty event,
/// and no later wake-up would end a wait again. A wake-up that comes between the two is taken by this
/// return: its work was posted before it, and the caller looks for work before it waits again. False when
/// the event could not be read.
bool takeWakeUp(int wake)
{
	uint64_t wakeUps = 0;
	const bool taken = read(wake, &wakeUps, sizeof(wakeUps)) >= 0 || errno == EAGAIN;
	wakeUp.store(NO_WAKE_UP);
	return taken;
}

/// The layer's own wait on the epoll set; true when the socket has data, false on a wake-up, the time-out or
/// an error.
bool waitOnSet(const BipLink& bip, int set, unsigned timeout_ms)
{
	epoll_event events[2];
	const int ready = epoll_wait(set, events, 2, static_cast<int>(std::min<unsigned>(timeout_ms, 0x7FFFFFFF)));
	bool readable = false;
	bool woken = false;
	for (int i = 0; i < ready; ++i)
	{
		if (events[i].data.fd == wakeEvent())
			woken = true;
		else if (events[i].data.fd == bip.socket)
			readable = true;
	}
	if (woken && !takeWakeUp(wakeEvent()))
		return false;
	return readable;
}

/// Sets how bip_wake reaches this thread, after the socket, the address or the hooks changed: with a datagram
/// to the socket where the wait is the blocking receive itself (the layer's own wait and a receive-many
/// operation, an open socket with an address of this host), else through the event. A wake-up pending while
/// the way changes may have gone the old way: it is owed to the next wait, and the next ones come the new way.
void chooseWakeUps(BipLink& bip)
{
	uint64_t target = 0;
	if (!bip.wakeDatagramsLost && wakePort() != 0 && bip.socket >= 0 && bip.address != 0 &&
	    bip.hooks.wait == plainWait && bip.hooks.receive_many)
		target = (static_cast<uint64_t>(bip.address) << 32) | (static_cast<uint64_t>(bip.boundPort) << 16) | 1;
	if (wakeTarget.exchange(target) == target || wakeUp.load() == NO_WAKE_UP)
		return;
	bip.wakeOwed = true;
	takeWakeUp(wakeEvent());
}

/// The wait as one blocking receive that a datagram or a wake-up datagram ends (wake-ups come as datagrams, and
/// the hooks' own queue is empty): the first datagram of what it took, or 0. -1 when the socket refuses the
/// time-out: the caller waits its other way.
int receiveWaiting(BipLink& bip, uint8_t* source_mac, uint8_t* buffer, unsigned max, unsigned timeout_ms)
{
	if (bip.receiveTimeoutMs != timeout_ms)
	{
		const timeval timeout{static_cast<time_t>(timeout_ms / 1000), static_cast<suseconds_t>((timeout_ms % 1000) * 1000)};
		if (setsockopt(bip.socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
			return -1;
		bip.receiveTimeoutMs = timeout_ms;
	}
	if (!announceWait())
		return 0;
	unsigned wakeUps = 0;
	unsigned taken = 0;
	int error = 0;
	const bool pending = wakeUp.load() == WAKE_UP_SENT;
	{
		const WaitAnnounced announced;
		errno = 0;
		taken = bip.held.take(bip.socket, bip.hooks, MSG_WAITFORONE, wakeUps);
		error = errno;
	}
	bip.drained = taken < BIP_RECEIVE_BATCH;
	if (wakeUps > 0)
		wakeUp.store(NO_WAKE_UP);
	else if (taken == 0 && pending && (error == EAGAIN || error == EWOULDBLOCK) && wakeUp.load() == WAKE_UP_SENT)
	{
		// A wake-up datagram sent before the wait began did not come in all its time: this host does not
		// deliver them. The wait ends as the wake-up would have ended it, and later ones go through the event.
		bip.wakeDatagramsLost = true;
		chooseWakeUps(bip);
		bip.wakeOwed = false;
		return 0;
	}
	return bip.held.next(source_mac, buffer, max);
}

/// A wait hook of one's own, called as select with the socket and the wake-up event; true when the hook
/// reports data and no wake-up ended the wait without the socket being readable.
bool waitThroughHook(const BipLink& bip, unsigned timeout_ms)
{
	fd_set readSet;
	FD_ZERO(&readSet);
	int count = 0;
	if (bip.socket >= 0)
	{
		FD_SET(bip.socket, &readSet);
		count = bip.socket + 1;
	}
	const int wake = wakeEvent();
	if (wake >= 0)
	{
		FD_SET(wake, &readSet);
		count = std::max(count, wake + 1);
	}
	timeval timeout{static_cast<time_t>(timeout_ms / 1000), static_cast<suseconds_t>((timeout_ms % 1000) * 1000)};
	if (bip.hooks.wait(count, &readSet, nullptr, nullptr, &timeout) <= 0)
		return false;
	if (wake >= 0 && FD_ISSET(wake, &readSet))
	{
		if (!takeWakeUp(wake))
			return false;
		if (bip.socket >= 0 && !FD_ISSET(bip.socket, &readSet))
			return false;
	}
	return true;
}

bool isIPv4(const ifaddrs* ifa)
{
	return ifa->ifa_addr && ifa->ifa_addr->sa_family == AF_INET && (ifa->ifa_flags & IFF_UP);
}

// Takes address and broadcast address of the named interface, or of the first one that is up and not a
// loopback, or of the loopback. Values set by hand stay.
void takeInterfaceAddress(const char* ifname)
{
	BipLink& bip = link();
	ifaddrs* list = nullptr;
	if (getifaddrs(&list) != 0)
		return;
	const ifaddrs* chosen = nullptr;
	const ifaddrs* loopback = nullptr;
	for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next)
	{
		if (!isIPv4(ifa))
			continue;
		if (ifname && *ifname)
		{
			if (std::strcmp(ifa->ifa_name, ifname) == 0)
			{
				chosen = ifa;
				break;
			}
		}
		else if (ifa->ifa_flags & IFF_LOOPBACK)
		{
			if (!loopback)
				loopback = ifa;
		}
		else if (!chosen)
			chosen = ifa;
	}
	if (!chosen && !(ifname && *ifname))
		chosen = loopback;
	if (chosen)
	{
		const uint32_t address = reinterpret_cast<const sockaddr_in*>(chosen->ifa_addr)->sin_addr.s_addr;
		uint32_t broadcast = INADDR_BROADCAST;
		if ((chosen->ifa_flags & IFF_BROADCAST) && chosen->ifa_broadaddr)
			broadcast = reinterpret_cast<const sockaddr_in*>(chosen->ifa_broadaddr)->sin_addr.s_addr;
		else if (chosen->ifa_netmask)
			broadcast = address | ~reinterpret_cast<const sockaddr_in*>(chosen->ifa_netmask)->sin_addr.s_addr;
		if (!bip.addressSet)
			bip.address = address;
		if (!bip.broadcastSet)
			bip.broadcast = broadcast;
	}
	freeifaddrs(list);
}

} // namespace

void bip_set_hooks(const BIP_Hooks* hooks)
{
	BIP_Hooks& current = link().hooks;
	current.send = hooks && hooks->send ? hooks->send : plainSend;
	current.receive = hooks && hooks->receive ? hooks->receive : plainReceive;
	current.wait = hooks && hooks->wait ? hooks->wait : plainWait;
	current.update_address = hooks && hooks->update_address ? hooks->update_address : plainUpdateAddress;
	// The layer's own recvmmsg and sendmmsg would pass by a receive or send hook of one's own.
	if (hooks && hooks->receive_many)
		current.receive_many = hooks->receive_many;
	else
		current.receive_many = current.receive == plainReceive ? plainReceiveMany : nullptr;
	bip_flush_sends();
	link().drained = false;
	if (hooks && hooks->send_many)
		current.send_many = hooks->send_many;
	else
		current.send_many = current.send == plainSend ? plainSendMany : nullptr;
	chooseWakeUps(link());
}

bool bip_init(const char* ifname)
{
	BipLink& bip = link();
	bip_cleanup();
	takeInterfaceAddress(ifname);
	const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
	if (sock < 0)
		return false;
	// Bound to the device rather than to the interface's address: a socket bound to a unicast address
	// receives none of the broadcasts (Who-Is) that BACnet/IP lives on.
	if (ifname && *ifname
		&& setsockopt(sock, SOL_SOCKET, SO_BINDTODEVICE, ifname, static_cast<socklen_t>(std::strlen(ifname))) != 0)
	{
		close(sock);
		return false;
	}
	const int on = 1;
	setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
	setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = htonl(INADDR_ANY);
	sin.sin_port = bip.port;
	if (bind(sock, reinterpret_cast<const sockaddr*>(&sin), sizeof(sin)) != 0)
	{
		close(sock);
		return false;
	}
	bip.socket = sock;
	sockaddr_in bound{};
	socklen_t boundLength = sizeof(bound);
	bip.boundPort = getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0 ? bound.sin_port : bip.port;
	bip.receiveTimeoutMs = 0;
	bip.wakeDatagramsLost = false;
	bip.sends.segmentAgain(sock);
	if (waitSet() >= 0)
	{
		epoll_event event{};
		event.events = EPOLLIN;
		event.data.fd = sock;
		epoll_ctl(waitSet(), EPOLL_CTL_ADD, sock, &event);
	}
	chooseWakeUps(bip);
	return true;
}

void bip_cleanup(void)
{
	BipLink& bip = link();
	bip_flush_sends();
	if (bip.socket >= 0)
	{
		if (waitSet() >= 0)
			epoll_ctl(waitSet(), EPOLL_CTL_DEL, bip.socket, nullptr);
		close(bip.socket);
	}
	bip.socket = -1;
	bip.held.clear();
	bip.drained = false;
	chooseWakeUps(bip);
}

int bip_socket(void)
{
	return link().socket;
}

bool bip_valid(void)
{
	return link().socket >= 0;
}

void bip_set_addr(uint32_t net_address)
{
	link().address = net_address;
	link().addressSet = true;
	chooseWakeUps(link());
}

uint32_t bip_get_addr(void)
{
	return link().address;
}

void bip_set_port(uint16_t port)
{
	link().port = port;
}

uint16_t bip_get_port(void)
{
	return link().port;
}

void bip_set_broadcast_addr(uint32_t net_address)
{
	link().broadcast = net_address;
	link().broadcastSet = true;
}

uint32_t bip_get_broadcast_addr(void)
{
	return link().broadcast;
}

void bip_get_my_address(BACnet_Device_Address* my_address)
{
	if (!my_address)
		return;
	*my_address = BACnet_Device_Address{};
	my_address->mac_len = BIP_ADDRESS_MAX;
	toMac(link().address, link().port, my_address->mac);
}

void bip_get_broadcast_address(BACnet_Device_Address* dest)
{
	if (!dest)
		return;
	*dest = BACnet_Device_Address{};
	dest->mac_len = BIP_ADDRESS_MAX;
	toMac(link().broadcast, link().port, dest->mac);
	dest->net = BACNET_BROADCAST_NETWORK;
}

int bip_send_mpdu(const uint8_t* mac, uint8_t mac_len, const uint8_t* mpdu, unsigned mpdu_len)
{
	BipLink& bip = link();
	uint8_t target[BIP_ADDRESS_MAX];
	if (mac_len == 0)
		toMac(bip.broadcast, bip.port, target);
	else if (mac_len == BIP_ADDRESS_MAX && mac)
		std::memcpy(target, mac, BIP_ADDRESS_MAX);
	else
		return -1;
	sockaddr_in sin;
	toSockaddr(target, sin);
	// Send hooks of one's own may keep a datagram to this node itself for their receive hooks, where the wait
	// does not see it: the next wait looks before it sleeps. Any other datagram sent leaves the socket as it
	// was, and what arrives on it ends the wait.
	uint8_t own[BIP_ADDRESS_MAX];
	toMac(bip.address, bip.port, own);
	if ((bip.hooks.send != plainSend || bip.hooks.send_many != plainSendMany) &&
	    std::memcmp(target, own, BIP_ADDRESS_MAX) == 0)
		bip.drained = false;
	// The answers to a batch of requests go out together: the peer that sent them is woken once for them
	// all, and this thread is not preempted by it at every one.
	if (bip.hooks.send_many && bip.socket >= 0 && mpdu_len <= BIP_MPDU_MAX &&
	    (bip.holding || bip.held.size() > 0 || !bip.sends.empty()))
	{
		bip.sends.add(sin, mpdu, mpdu_len, !bip.holding);
		if ((bip.held.size() == 0 && !bip.holding) || bip.sends.full())
			flushQueued(bip);
		return static_cast<int>(mpdu_len);
	}
	return bip.hooks.send(bip.socket, mpdu, static_cast<int>(mpdu_len), 0, reinterpret_cast<const sockaddr*>(&sin),
	                      sizeof(sin));
}

void bip_hold_sends(void)
{
	link().holding = true;
}

void bip_flush_sends(void)
{
	BipLink& bip = link();
	bip.holding = false;
	if (bip.sends.empty())
		return;
	if (bip.hooks.send_many && bip.socket >= 0)
		flushQueued(bip);
	else
		bip.sends.clear();
}

int bip_receive_mpdu(uint8_t* source_mac, uint8_t* buffer, unsigned max, unsigned timeout_ms)
{
	BipLink& bip = link();
	if (const int held = bip.held.next(source_mac, buffer, max))
		return held;
	// Nothing is waited for with sends still queued.
	bip_flush_sends();
	const bool ownWait = bip.hooks.wait == plainWait && waitSet() >= 0;
	const bool receiveWaits = wakeTarget.load(std::memory_order_relaxed) != 0;
	// Without a time-out nothing is waited for, and a wake-up stays for the next wait. The layer's own wait
	// takes what is there before it waits (unless the last take found nothing and nothing was sent since):
	// under load the socket is rarely empty, and the hooks' own queue is served without a wait of theirs. A
	// wake-up owed ends the wait at once, with what is there.
	if (timeout_ms == 0 || ((ownWait || receiveWaits) && !bip.drained) || bip.wakeOwed)
	{
		if (const int taken = takeAndHandOut(bip, source_mac, buffer, max))
			return taken;
		if (timeout_ms == 0)
			return 0;
		if (bip.wakeOwed)
		{
			// The wake-up owed and one due since end this wait together: wake-ups before a wait count once.
			bip.wakeOwed = false;
			unsigned due = WAKE_UP_DUE;
			wakeUp.compare_exchange_strong(due, NO_WAKE_UP);
			return 0;
		}
	}
	// Where wake-ups come as datagrams, the receive itself is the wait: one system call for a datagram waited
	// for, against a wait and a receive.
	if (receiveWaits)
	{
		const int taken = receiveWaiting(bip, source_mac, buffer, max, timeout_ms);
		if (taken >= 0)
			return taken;
	}
	if (!announceWait())
		return 0;
	{
		const WaitAnnounced announced;
		if (ownWait)
		{
			if (!waitOnSet(bip, waitSet(), timeout_ms))
				return 0;
		}
		else if (!waitThroughHook(bip, timeout_ms))
			return 0;
	}
	return takeAndHandOut(bip, source_mac, buffer, max);
}

unsigned bip_held_datagrams(void)
{
	return link().held.size();
}

void bip_wake(void)
{
	// The data link's thread waits in its blocking receive: a datagram to its socket ends that.
	const uint64_t target = wakeTarget.load();
	unsigned none = NO_WAKE_UP;
	if (!wakeUp.compare_exchange_strong(none, target != 0 ? WAKE_UP_DUE : WAKE_UP_SENT))
		return;
	if (target != 0)
	{
		// A thread that does not wait takes the wake-up before its next wait; one that does (or is about to)
		// gets its datagram, unless it took the wake-up first.
		unsigned due = WAKE_UP_DUE;
		if (!linkWaits.load() || !wakeUp.compare_exchange_strong(due, WAKE_UP_SENT))
			return;
		sockaddr_in to{};
		to.sin_family = AF_INET;
		to.sin_addr.s_addr = static_cast<uint32_t>(target >> 32);
		to.sin_port = static_cast<uint16_t>(target >> 16);
		if (sendto(wakeSocket(), &WAKE_UP_OCTET, 1, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 1)
			return;
	}
	const int wake = wakeEvent();
	if (wake < 0)
	{
		wakeUp.store(NO_WAKE_UP);
		return;
	}
	const uint64_t one = 1;
	if (write(wake, &one, sizeof(one)) < 0)
		return; // only a counter at its limit refuses, and that wakes the wait as well
}

int bip_update_address(uint32_t device_instance, BACnet_Device_Address* address)
{
	return link().hooks.update_address(device_instance, address);
}
