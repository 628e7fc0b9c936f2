//
// bip.h
//
// The BACnet/IP data link (Annex J): one UDP socket, this node's B/IP address (IPv4 address and UDP port)
// and the broadcast address of its network.
//
// Every socket operation goes through the hooks. libZT_BACnet defines them under the names declared below
// and installs them with bip_set_hooks when it starts; until then, and after bip_set_hooks(nullptr), the
// layer's own implementation does the same with plain socket calls.
//
// The layer's own wait is the receive itself where it can be: one blocking receive-many call with the wait's
// time-out, which a datagram ends, and bip_wake with a datagram of one octet from a socket of its own to the
// data link's socket (dropped there, never handed out). That needs the layer's own wait, a receive-many
// operation and an open socket with an address of this host; a wake-up datagram that this host does not
// deliver within a whole wait makes wake-ups go through an event from then on. Otherwise the layer's own wait
// watches the socket and the wake-up event with one epoll set that lives as long as the socket. Either takes
// every datagram the socket (or the receive hooks' own queue) holds with one call before it waits: hooks whose
// receive serves a queue of their own first need no wait of their own. A wait hook of their own is called as
// select would be, with the socket and the wake-up event in the read set.
//
// Addresses and ports are kept as they travel: in network byte order, as in a sockaddr_in and in the six
// octets of a B/IP MAC (four of address, two of port).
//
// One thread drives the data link (the BACnet server thread); nothing here is locked, but bip_wake, which
// other threads call to end that thread's wait.
//

#ifndef BACnetStack_net_bip_INCLUDED
#define BACnetStack_net_bip_INCLUDED

#include <bacnet-stack/records.h>
#include <cstdint>
#include <sys/select.h>
#include <sys/socket.h>

/// The UDP port of BACnet/IP, 0xBAC0, in host byte order.
#define BIP_DEFAULT_PORT 47808

/// Octets of a B/IP MAC: IPv4 address and UDP port.
#define BIP_ADDRESS_MAX 6

/// Datagrams that bip_receive_mpdu takes from the socket with one system call at most.
#define BIP_RECEIVE_BATCH 32

/// Sends one datagram; the result of sendto.
typedef int (*bvll_send_function)(int socket, const unsigned char* data, int length, int flags,
                                  const struct sockaddr* destination, int destination_length);

/// Receives one datagram; bytes received, 0, or the result of recvfrom. source and source_length may be null.
typedef int (*bvll_receive_function)(int socket, unsigned char* buffer, int size, int flags, struct sockaddr* source,
                                     unsigned int* source_length);

/// Waits for data to read; the result of select (only the read set is watched), 1 when data is at hand.
typedef int (*bvll_wait_function)(int count, fd_set* read_set, fd_set* write_set, fd_set* exception_set,
                                  struct timeval* timeout);

/// Receives up to count datagrams as recvmmsg does with the flags given: without waiting (MSG_DONTWAIT), or,
/// where the layer waits in the receive itself, waiting for the first at most the socket's receive time-out
/// (MSG_WAITFORONE; the hooks' own queue is empty then). Each message's name, name length and one buffer are
/// set by the caller, msg_len is set here. The messages filled, 0 or -1 (errno EAGAIN) when none is there, or
/// the result of recvmmsg.
typedef int (*bvll_receive_many_function)(int socket, struct mmsghdr* messages, unsigned int count, int flags);

/// Sends up to count messages, as sendmmsg does: the messages sent from the first on, or -1 when the first
/// could not be sent. Each message names its destination and holds one datagram in one buffer, or a run of
/// datagrams of one length in as many buffers with a UDP_SEGMENT control message of that length (sent as
/// one segmented send, received as one datagram each); it is never addressed to this node itself.
typedef int (*bvll_send_many_function)(int socket, struct mmsghdr* messages, unsigned int count, int flags);

/// Moves this node's B/IP address to the IPv4 address of a device it serves; 0 when the device is not
/// served, else 1.
typedef int (*bvll_update_address_function)(uint32_t device_instance, BACnet_Device_Address* address);

struct BIP_Hooks
	/// The socket operations of the data link.
{
	bvll_send_function send;                      /// In place of sendto.
	bvll_receive_function receive;                /// In place of recvfrom.
	bvll_wait_function wait;                      /// In place of select.
	bvll_update_address_function update_address;  /// Called when a request for one of our devices is served.
	bvll_receive_many_function receive_many;      /// In place of recvmmsg; null with a receive hook of one's
	                                              /// own: datagrams are then taken one by one through it.
	bvll_send_many_function send_many;            /// In place of sendmmsg; null with a send hook of one's own:
	                                              /// every datagram then goes out through it at once.
};

extern "C" {

/// The hooks of libZT_BACnet, defined there under these names (the layer itself never references them).
int bvllSndToSocket(int socket, const unsigned char* data, int length, int flags, const struct sockaddr* destination,
                    int destination_length);
int bvllRcvFromSocket(int socket, unsigned char* buffer, int size, int flags, struct sockaddr* source,
                      unsigned int* source_length);
int bvllWaitForData(int count, fd_set* read_set, fd_set* write_set, fd_set* exception_set, struct timeval* timeout);
int bvllUpdateBipAddress(uint32_t device_instance, BACnet_Device_Address* address);
int bvllRcvManyFromSocket(int socket, struct mmsghdr* messages, unsigned int count, int flags);
int bvllSndManyToSocket(int socket, struct mmsghdr* messages, unsigned int count, int flags);

} // extern "C"

/// Installs the socket operations (copied); null, or a null member, restores the layer's own for it.
void bip_set_hooks(const BIP_Hooks* hooks);

/// Opens the socket on this node's UDP port (bip_set_port, else BIP_DEFAULT_PORT) with broadcasts allowed,
/// and takes this node's address and broadcast address from the interface named ifname (an interface name
/// such as "eth0" or "lo"; null or empty: the first interface that is up, not a loopback and has an IPv4
/// address, else the loopback). A named interface is the only one the socket sends and receives on (bound
/// to the device, so that its broadcasts still arrive); without a name the socket takes every interface.
/// An address already set with bip_set_addr or bip_set_broadcast_addr is kept. False when the socket cannot
/// be opened, bound to the named interface (one that does not exist, say) or to the port; any socket open
/// before is closed first.
bool bip_init(const char* ifname);

/// Closes the socket; the addresses stay.
void bip_cleanup(void);

/// The socket, or -1 when none is open.
int bip_socket(void);

/// True while the socket is open.
bool bip_valid(void);

/// Sets this node's IPv4 address (network byte order).
void bip_set_addr(uint32_t net_address);

/// This node's IPv4 address (network byte order).
uint32_t bip_get_addr(void);

/// Sets the UDP port (network byte order); it takes effect at the next bip_init.
void bip_set_port(uint16_t port);

/// The UDP port (network byte order).
uint16_t bip_get_port(void);

/// Sets the broadcast address of this node's network (network byte order).
void bip_set_broadcast_addr(uint32_t net_address);

/// The broadcast address of this node's network (network byte order).
uint32_t bip_get_broadcast_addr(void);

/// This node's address: the B/IP MAC, network 0.
void bip_get_my_address(BACnet_Device_Address* my_address);

/// The address of a global broadcast: the broadcast MAC (broadcast address and this node's port), network
/// 0xFFFF.
void bip_get_broadcast_address(BACnet_Device_Address* dest);

/// Sends a datagram to a B/IP MAC (six octets; a MAC of length 0 means the local broadcast). Bytes sent, or
/// negative when the socket is closed, the MAC is not a B/IP MAC or the send failed. While datagrams taken
/// with one receive are still held (bip_held_datagrams), what is sent is queued and goes out with one system
/// call when the last of them is served, with bip_flush_sends, or when the queue is full (a run of answers of
/// one length to one peer as one segmented send, where the system takes it: the peer still receives them one
/// by one, in order); its result is then its length, and a datagram the system refuses later is dropped, as
/// the network may drop it.
int bip_send_mpdu(const uint8_t* mac, uint8_t mac_len, const uint8_t* mpdu, unsigned mpdu_len);

/// Queues every datagram sent from now on, as while a received batch is served, until bip_flush_sends (or
/// a wait of bip_receive_mpdu, or a full queue) sends them with one system call: requests of several callers
/// made in one go reach their devices together, and each such device is woken once for them all.
void bip_hold_sends(void);

/// Sends what bip_send_mpdu has queued and ends a hold of bip_hold_sends: a caller that stops serving the
/// received datagrams of a batch calls it before it turns to other work.
void bip_flush_sends(void);

/// Waits at most timeout_ms for one datagram and copies it into buffer (at most max octets). The octets
/// received (a longer datagram is cut at max, and at BIP_MPDU_MAX), 0 when nothing came or the socket is
/// closed; the sender's B/IP MAC goes to source_mac (six octets). What is queued behind the datagram is taken
/// with it in one system call (up to BIP_RECEIVE_BATCH datagrams) and handed out by the next calls without
/// one. With a time-out of 0 it takes a datagram already there without waiting, and leaves a wake-up for the
/// next wait.
int bip_receive_mpdu(uint8_t* source_mac, uint8_t* buffer, unsigned max, unsigned timeout_ms);

/// The datagrams taken from the socket ahead and not yet handed out by bip_receive_mpdu: while there are
/// any, the socket may be empty although bip_receive_mpdu has a datagram at once.
unsigned bip_held_datagrams(void);

/// Makes the bip_receive_mpdu that waits now, or else the next one, return at once (with what the socket
/// holds, or 0): another thread has handed the data link's thread work that should not wait for a datagram.
/// Any thread; wake-ups before one wait count once, and one made while a wait returns may end that wait
/// alone: the data link's thread looks for its work after each return.
void bip_wake(void);

/// Calls the installed address hook for a device this node serves; 0 when it is not served or no hook
/// moved anything, else 1. The layer's own implementation changes nothing and returns 0.
int bip_update_address(uint32_t device_instance, BACnet_Device_Address* address);

#endif // BACnetStack_net_bip_INCLUDED
