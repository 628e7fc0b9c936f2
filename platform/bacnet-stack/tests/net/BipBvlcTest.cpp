//
// BipBvlcTest.cpp
//
// The B/IP data link and its BVLC over real UDP on loopback: what the stack takes out of datagrams, what it
// drops, what it answers itself, and what it puts on the wire; the socket operations through the hooks; the
// reply to a request from a routing bus.
//

#include "LinkTestSupport.h"
#include "OctetTestSupport.h"
#include "TestDeviceTable.h"

#include <arpa/inet.h>
#include <atomic>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/npdu.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <cctype>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// An NPDU with a local Who-Is (no limits).
const Bytes WHO_IS_NPDU = {0x01, 0x00, 0x10, 0x08};

class BipLink : public ::testing::Test
{
protected:
	StackOnLoopback stack;
	UdpPeer peer;
	BACnet_Device_Address src{};
	Bytes npdu;
};

TEST_F(BipLink, TakesTheNpduOfOriginalUnicastAndBroadcastWithTheSenderAsSource)
{
	for (uint8_t function : {BVLC_ORIGINAL_UNICAST_NPDU, BVLC_ORIGINAL_BROADCAST_NPDU})
	{
		peer.sendTo(stack.port(), bvlc(function, WHO_IS_NPDU));
		ASSERT_EQ(stack.receive(src, npdu), WHO_IS_NPDU.size()) << int(function);
		EXPECT_EQ(npdu, WHO_IS_NPDU);
		EXPECT_EQ(src.mac_len, 6);
		EXPECT_EQ(Bytes(src.mac, src.mac + 6), peer.mac());
		EXPECT_EQ(src.net, 0);
		EXPECT_EQ(src.adr_len, 0);
	}
}

TEST_F(BipLink, TakesAForwardedNpduFromItsOriginalSender)
{
	const Bytes original = {10, 0, 0, 7, 0xBA, 0xC0};
	Bytes payload = original;
	payload.insert(payload.end(), WHO_IS_NPDU.begin(), WHO_IS_NPDU.end());
	peer.sendTo(stack.port(), bvlc(BVLC_FORWARDED_NPDU, payload));
	ASSERT_EQ(stack.receive(src, npdu), WHO_IS_NPDU.size());
	EXPECT_EQ(npdu, WHO_IS_NPDU);
	EXPECT_EQ(Bytes(src.mac, src.mac + 6), original);
}

TEST_F(BipLink, AWakeUpEndsTheWaitForADatagramAndLosesNone)
{
	// A wait of a minute, ended from another thread long before: the server loop's wait when a request is posted.
	const unsigned LONG_WAIT_MS = 60000;
	uint8_t buffer[64];
	uint8_t mac[6];
	std::thread waker([] {
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		bip_wake();
	});
	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(bip_receive_mpdu(mac, buffer, sizeof(buffer), LONG_WAIT_MS), 0);
	waker.join();
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(LONG_WAIT_MS));

	// Wake-ups made while nobody waits end the next wait once, and a datagram that came meanwhile is still taken.
	bip_wake();
	bip_wake();
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
	ASSERT_EQ(stack.receive(src, npdu), WHO_IS_NPDU.size());
	EXPECT_EQ(npdu, WHO_IS_NPDU);
	EXPECT_EQ(bip_receive_mpdu(mac, buffer, sizeof(buffer), 0), 0);
}

TEST_F(BipLink, WakeUpsMadeWhileAWaitEndsAreNotLost)
{
	// Another thread wakes the waiting thread without pause, so that wake-ups also come at every point of a wait's
	// return. None may be lost there: the data link would then ignore every later wake-up, and the server loop
	// would notice posted requests only at the end of each wait.
	const unsigned LONG_WAIT_MS = 60000;
	std::atomic<bool> stop{false};
	std::atomic<unsigned> waitsEnded{0};
	std::thread receiver([&] {
		uint8_t buffer[64];
		uint8_t mac[6];
		while (!stop.load())
		{
			bip_receive_mpdu(mac, buffer, sizeof(buffer), LONG_WAIT_MS);
			++waitsEnded;
		}
	});
	const auto hammerEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
	while (std::chrono::steady_clock::now() < hammerEnd)
		bip_wake();

	// Each single wake-up from now on still ends the wait it meets.
	bool everyWakeUpEndedAWait = true;
	for (int round = 0; round < 3 && everyWakeUpEndedAWait; ++round)
	{
		const unsigned before = waitsEnded.load();
		bip_wake();
		const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (waitsEnded.load() == before && std::chrono::steady_clock::now() < limit)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		everyWakeUpEndedAWait = waitsEnded.load() != before;
	}
	EXPECT_TRUE(everyWakeUpEndedAWait);

	stop = true;
	bip_wake();
	// A datagram ends the receiver's wait also where wake-ups no longer do.
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
	receiver.join();
}

/// The system call that thread tid of this process is blocked in now; -1 while it runs, or when it cannot be
/// read.
long blockedSyscall(pid_t tid)
{
	std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
	std::string first;
	file >> first;
	return !first.empty() && std::isdigit(static_cast<unsigned char>(first[0])) ? std::stol(first) : -1;
}

/// Runs bip_receive_mpdu with a wait (a minute unless told) on a thread of its own: what it returned, and the
/// system call it was blocked in while it waited (-1 when it never seemed to block within ten seconds).
class WaitOnAThread
{
public:
	explicit WaitOnAThread(unsigned timeoutMs = 60000):
		_thread([this, timeoutMs] {
			_tid = static_cast<pid_t>(syscall(SYS_gettid));
			uint8_t buffer[BIP_MPDU_MAX];
			uint8_t mac[6];
			_result = bip_receive_mpdu(mac, buffer, sizeof(buffer), timeoutMs);
			_done = true;
		})
	{
	}

	~WaitOnAThread()
	{
		if (_thread.joinable())
		{
			bip_wake();
			_thread.join();
		}
	}

	/// The system call the thread waits in, once it does.
	long blockedIn()
	{
		const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (std::chrono::steady_clock::now() < limit && !_done)
		{
			if (const pid_t tid = _tid.load())
			{
				const long call = blockedSyscall(tid);
				if (call >= 0)
					return call;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return -1;
	}

	/// What bip_receive_mpdu returned, once it did (within the minute of the wait).
	int result()
	{
		_thread.join();
		return _result;
	}

	/// Whether the wait ends within ten seconds, well before its minute: something ended it.
	bool endsEarly()
	{
		const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (!_done && std::chrono::steady_clock::now() < limit)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		return _done;
	}

private:
	std::atomic<pid_t> _tid{0};
	std::atomic<bool> _done{false};
	int _result = -1;
	std::thread _thread;
};

TEST_F(BipLink, AWaitIsTheReceiveItselfAndAWakeUpOrADatagramEndsIt)
{
	// The server loop's wait for the next request costs one system call, not a wait and then a receive; a
	// wake-up still ends it at once, and the wake-up's own datagram is never handed out.
	const struct
	{
		const char* what;
		bool datagram;
	} enders[] = {{"a wake-up", false}, {"a datagram", true}};
	for (const auto& ender : enders)
	{
		WaitOnAThread wait;
		// Caught while it waits, the thread sits in that one receive.
		long call = -1;
		for (int tries = 0; tries < 1000 && call != SYS_recvmmsg; ++tries)
		{
			call = wait.blockedIn();
			if (call != SYS_recvmmsg)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		EXPECT_EQ(call, SYS_recvmmsg) << ender.what;
		if (ender.datagram)
			peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
		else
			bip_wake();
		EXPECT_TRUE(wait.endsEarly()) << ender.what;
		EXPECT_EQ(wait.result(), ender.datagram ? static_cast<int>(WHO_IS_NPDU.size() + 4) : 0) << ender.what;
	}
	uint8_t buffer[BIP_MPDU_MAX];
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 0), 0);
}

/// A receive-many operation of a host that does not deliver wake-up datagrams: one that comes alone is taken
/// away, and the receive goes on as if it had never come.
struct WakeUpsLost
{
	static int receiveMany(int socket, mmsghdr* messages, unsigned int count, int flags)
	{
		for (;;)
		{
			const int received = recvmmsg(socket, messages, count, flags, nullptr);
			if (received != 1 || messages[0].msg_len != 1)
				return received;
			++taken;
		}
	}
	static inline std::atomic<unsigned> taken{0};
};

TEST_F(BipLink, WakeUpsThatAreNotDeliveredComeAnotherWayUntilTheSocketIsOpenedAgain)
{
	const BIP_Hooks hooks{nullptr, nullptr, nullptr, nullptr, WakeUpsLost::receiveMany, nullptr};
	bip_set_hooks(&hooks);
	WakeUpsLost::taken = 0;
	// The first wake-up is lost with its datagram: the wait it should have ended runs to its time-out, and so
	// does the next one, which began with the wake-up still due.
	for (int i = 0; i < 2; ++i)
	{
		WaitOnAThread wait(100);
		EXPECT_EQ(wait.blockedIn(), SYS_recvmmsg) << i;
		if (i == 0)
			bip_wake();
		EXPECT_EQ(wait.result(), 0) << i;
	}
	EXPECT_EQ(WakeUpsLost::taken.load(), 1u);
	// Every later one ends the wait it meets, and a datagram still does.
	for (bool datagram : {false, false, true})
	{
		WaitOnAThread wait;
		EXPECT_NE(wait.blockedIn(), -1);
		if (datagram)
			peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
		else
			bip_wake();
		EXPECT_TRUE(wait.endsEarly()) << datagram;
		EXPECT_EQ(wait.result(), datagram ? static_cast<int>(WHO_IS_NPDU.size() + 4) : 0) << datagram;
	}
	EXPECT_EQ(WakeUpsLost::taken.load(), 1u);
	// A socket opened anew tries wake-up datagrams again.
	bip_set_hooks(nullptr);
	bip_cleanup();
	ASSERT_TRUE(bip_init("lo"));
	WaitOnAThread wait;
	EXPECT_EQ(wait.blockedIn(), SYS_recvmmsg);
	bip_wake();
	EXPECT_TRUE(wait.endsEarly());
	EXPECT_EQ(wait.result(), 0);
}

TEST_F(BipLink, AWakeUpWhileNoWaitIsUnderwaySendsNothingAndEndsTheNextWaitAtOnce)
{
	// Under load the server loop rarely waits: a wake-up for each batch of posted requests that sent its
	// datagram all the same would cost the poster a send and the loop a receive, for nothing. The next wait
	// still ends at once, without the datagram, however long it was to be; and a wake-up made during that
	// wait's successor sends its datagram and ends it.
	bip_wake();
	bip_wake();
	pollfd socket{bip_socket(), POLLIN, 0};
	EXPECT_EQ(poll(&socket, 1, 200), 0) << "a wake-up datagram reached the socket";
	{
		WaitOnAThread wait;
		EXPECT_TRUE(wait.endsEarly());
		EXPECT_EQ(wait.result(), 0);
	}
	WaitOnAThread wait;
	EXPECT_EQ(wait.blockedIn(), SYS_recvmmsg);
	bip_wake();
	EXPECT_TRUE(wait.endsEarly());
	EXPECT_EQ(wait.result(), 0);
	uint8_t buffer[BIP_MPDU_MAX];
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 0), 0);
}

TEST_F(BipLink, ABurstOnTheSocketIsHandedOutWholeInOrderWithEachSender)
{
	// More than two batches' worth from two senders in turn: every datagram once, in the order sent, each
	// with its own sender, though one system call takes many of them.
	UdpPeer other;
	const unsigned count = 2 * BIP_RECEIVE_BATCH + 3;
	for (unsigned i = 0; i < count; ++i)
	{
		Bytes npdu = WHO_IS_NPDU;
		npdu.push_back(static_cast<uint8_t>(i));
		(i % 2 ? other : peer).sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, npdu));
	}
	uint8_t buffer[BIP_MPDU_MAX];
	for (unsigned i = 0; i < count; ++i)
	{
		const uint16_t length = bvlc_receive(&src, buffer, sizeof(buffer), i == 0 ? 1000 : 0);
		ASSERT_EQ(length, WHO_IS_NPDU.size() + 1) << "datagram " << i;
		EXPECT_EQ(buffer[WHO_IS_NPDU.size()], i);
		EXPECT_EQ(Bytes(src.mac, src.mac + 6), (i % 2 ? other : peer).mac()) << "datagram " << i;
	}
	EXPECT_EQ(bip_held_datagrams(), 0u);
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 0), 0);
}

TEST_F(BipLink, DatagramsTakenAheadOutliveAWakeUpButNotTheSocket)
{
	const auto sendTwo = [this] {
		for (int i = 0; i < 2; ++i)
			peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
	};
	uint8_t buffer[BIP_MPDU_MAX];
	sendTwo();
	ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size());
	ASSERT_EQ(bip_held_datagrams(), 1u);

	// A wake-up ends no wait while a datagram is held: the held one comes first, the wake-up ends the next wait.
	bip_wake();
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 60000), WHO_IS_NPDU.size());
	EXPECT_EQ(bip_held_datagrams(), 0u);
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 60000), 0);

	// A socket closed and opened again hands out nothing of the old one.
	sendTwo();
	ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size());
	ASSERT_EQ(bip_held_datagrams(), 1u);
	bip_cleanup();
	EXPECT_EQ(bip_held_datagrams(), 0u);
	ASSERT_TRUE(bip_init("lo"));
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 0), 0);
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size());
}

TEST_F(BipLink, TheAnswersToABatchGoOutTogetherInOrderWhenItsLastDatagramIsServed)
{
	const auto numbered = [](uint8_t number) {
		Bytes npdu = WHO_IS_NPDU;
		npdu.push_back(number);
		return npdu;
	};
	const auto answer = [this](uint8_t number) {
		const Bytes mpdu = bvlc(BVLC_ORIGINAL_UNICAST_NPDU, {0x01, 0x00, number});
		ASSERT_EQ(bip_send_mpdu(src.mac, src.mac_len, mpdu.data(), static_cast<unsigned>(mpdu.size())),
			static_cast<int>(mpdu.size()));
	};
	uint8_t buffer[BIP_MPDU_MAX];
	for (uint8_t i = 0; i < 3; ++i)
		peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, numbered(i)));
	for (uint8_t i = 0; i < 3; ++i)
	{
		ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size() + 1);
		answer(buffer[WHO_IS_NPDU.size()]);
		if (i < 2)
			EXPECT_FALSE(peer.receive(0)) << "answer " << int(i) << " went out before the batch was served";
	}
	for (uint8_t i = 0; i < 3; ++i)
	{
		const std::optional<Bytes> got = peer.receive(1000);
		ASSERT_TRUE(got) << "answer " << int(i);
		EXPECT_EQ(got->back(), i);
	}

	// A caller that leaves a batch half served sends what it queued with bip_flush_sends.
	for (uint8_t i = 0; i < 2; ++i)
		peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, numbered(i)));
	ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size() + 1);
	answer(7);
	bip_flush_sends();
	const std::optional<Bytes> flushed = peer.receive(1000);
	ASSERT_TRUE(flushed);
	EXPECT_EQ(flushed->back(), 7);

	// Outside a batch a datagram goes out at once.
	ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size() + 1);
	answer(8);
	const std::optional<Bytes> direct = peer.receive(0);
	ASSERT_TRUE(direct);
	EXPECT_EQ(direct->back(), 8);
}

TEST_F(BipLink, SendsHeldOutsideABatchGoOutTogetherInOrderAtAFlushOrAWait)
{
	// The server loop holds what it sends while it hands the requests of several callers to the stack.
	const auto send = [this](uint8_t number) {
		const Bytes mpdu = bvlc(BVLC_ORIGINAL_UNICAST_NPDU, {0x01, 0x00, number});
		ASSERT_EQ(bip_send_mpdu(peer.mac().data(), BIP_ADDRESS_MAX, mpdu.data(), static_cast<unsigned>(mpdu.size())),
			static_cast<int>(mpdu.size()));
	};
	const struct
	{
		const char* what;
		std::function<void()> release;
	} releases[] = {
		{"a flush", [] { bip_flush_sends(); }},
		{"a wait for a datagram", [] {
			uint8_t buffer[BIP_MPDU_MAX];
			uint8_t mac[BIP_ADDRESS_MAX];
			EXPECT_EQ(bip_receive_mpdu(mac, buffer, sizeof(buffer), 20), 0);
		}},
	};
	for (const auto& release : releases)
	{
		bip_hold_sends();
		for (uint8_t i = 0; i < 3; ++i)
			send(i);
		EXPECT_FALSE(peer.receive(50)) << "a held datagram went out before " << release.what;
		release.release();
		for (uint8_t i = 0; i < 3; ++i)
		{
			const std::optional<Bytes> got = peer.receive(1000);
			ASSERT_TRUE(got) << "datagram " << int(i) << " after " << release.what;
			EXPECT_EQ(got->back(), i) << release.what;
		}
		// The hold ends with its release: the next datagram goes out at once.
		send(9);
		const std::optional<Bytes> direct = peer.receive(0);
		ASSERT_TRUE(direct) << "after " << release.what;
		EXPECT_EQ(direct->back(), 9);
	}

	// More than one system call takes: the full queue goes out and the hold goes on.
	bip_hold_sends();
	for (unsigned i = 0; i <= BIP_RECEIVE_BATCH; ++i)
		send(static_cast<uint8_t>(i));
	for (unsigned i = 0; i < BIP_RECEIVE_BATCH; ++i)
	{
		const std::optional<Bytes> got = peer.receive(1000);
		ASSERT_TRUE(got) << "datagram " << i << " of the full queue";
		EXPECT_EQ(got->back(), i);
	}
	EXPECT_FALSE(peer.receive(50)) << "the datagram behind the full queue is still held";
	bip_flush_sends();
	const std::optional<Bytes> last = peer.receive(1000);
	ASSERT_TRUE(last);
	EXPECT_EQ(last->back(), BIP_RECEIVE_BATCH);
}

// Counts what reaches the send-many hook and refuses segmented sends while told to, with the error a kernel
// or an interface without segmentation offload gives; what it lets through goes to the network.
struct SegmentedSendsSeen
{
	static inline int refusal = 0;
	static inline unsigned messages = 0;
	static inline unsigned segmented = 0;

	static int sendMany(int socket, mmsghdr* headers, unsigned count, int flags)
	{
		for (unsigned i = 0; i < count && refusal != 0; ++i)
		{
			if (headers[i].msg_hdr.msg_iovlen > 1)
			{
				// What comes before the refused send goes out; the refusal is the answer to the next call.
				if (i == 0)
				{
					errno = refusal;
					return -1;
				}
				count = i;
			}
		}
		const int sent = sendmmsg(socket, headers, count, flags);
		for (int i = 0; i < sent; ++i)
		{
			++messages;
			segmented += headers[i].msg_hdr.msg_iovlen > 1 ? 1 : 0;
		}
		return sent;
	}
};

TEST_F(BipLink, AnswersToABatchReachEachPeerWholeAndInOrderSegmentedOrNot)
{
	// Runs of answers of one length to one peer (to one client's window of requests) go out as one segmented
	// send; what breaks a run (another peer, another length, this node itself) and a refused segmented send
	// change only how many sends carry them: each peer still gets every datagram whole, one by one, in the
	// order sent. Sends held by bip_hold_sends (callers' requests) go one datagram a send.
	UdpPeer other;
	const auto datagram = [](uint8_t number, size_t length) {
		Bytes npdu = {0x01, 0x00};
		npdu.resize(length, number);
		return bvlc(BVLC_ORIGINAL_UNICAST_NPDU, npdu);
	};
	struct Sent
	{
		int to; // 0: peer, 1: the other peer, 2: this node itself
		size_t length;
	};
	const std::vector<Sent> batch = {{0, 8}, {0, 8}, {0, 8}, {1, 8}, {1, 8}, {0, 20}, {0, 20}, {2, 8}, {2, 8},
		{0, 20}, {0, 8}, {1, 1400}, {1, 1400}, {1, 1400}};
	const struct
	{
		const char* what;
		bool held; // sent under bip_hold_sends instead of as the answers to a received batch
		int refusal;
		unsigned segmentedSends;
		unsigned sends;
	} cases[] = {
		{"answers", false, 0, 4, 8},
		{"answers refused segmented by a kernel without it", false, EIO, 0, 14},
		{"answers refused segmented for their length", false, EINVAL, 0, 14},
		{"held sends", true, 0, 0, 14},
	};
	for (const auto& c : cases)
	{
		// A socket opened anew tries segmented sends again.
		ASSERT_TRUE(bip_init("lo")) << c.what;
		const BIP_Hooks hooks{nullptr, nullptr, nullptr, nullptr, nullptr, SegmentedSendsSeen::sendMany};
		bip_set_hooks(&hooks);
		SegmentedSendsSeen::refusal = c.refusal;
		SegmentedSendsSeen::messages = SegmentedSendsSeen::segmented = 0;
		uint8_t buffer[BIP_MPDU_MAX];
		if (c.held)
			bip_hold_sends();
		else
		{
			// The batch: one request for every answer, all taken with the first.
			for (size_t i = 0; i < batch.size(); ++i)
				peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
		}
		std::vector<Bytes> expected[3];
		for (size_t i = 0; i < batch.size(); ++i)
		{
			if (!c.held)
				ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), WHO_IS_NPDU.size()) << c.what;
			const Bytes mpdu = datagram(static_cast<uint8_t>(i), batch[i].length);
			const Bytes mac = batch[i].to == 0 ? peer.mac() : batch[i].to == 1 ? other.mac() : stack.mac();
			ASSERT_EQ(bip_send_mpdu(mac.data(), BIP_ADDRESS_MAX, mpdu.data(), static_cast<unsigned>(mpdu.size())),
				static_cast<int>(mpdu.size()));
			expected[batch[i].to].push_back(mpdu);
		}
		if (c.held)
			bip_flush_sends();
		const UdpPeer* receivers[] = {&peer, &other};
		for (int to = 0; to < 2; ++to)
		{
			for (size_t i = 0; i < expected[to].size(); ++i)
			{
				const std::optional<Bytes> got = receivers[to]->receive(1000);
				ASSERT_TRUE(got) << c.what << ": datagram " << i << " to peer " << to;
				EXPECT_EQ(toHex(*got), toHex(expected[to][i])) << c.what << ": datagram " << i << " to peer " << to;
			}
			EXPECT_FALSE(receivers[to]->receive(0)) << c.what << ": more than was sent to peer " << to;
		}
		for (size_t i = 0; i < expected[2].size(); ++i)
		{
			ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 1000), expected[2][i].size() - 4) << c.what;
			EXPECT_EQ(toHex(Bytes(buffer, buffer + expected[2][i].size() - 4)),
				toHex(Bytes(expected[2][i].begin() + 4, expected[2][i].end()))) << c.what;
		}
		EXPECT_EQ(SegmentedSendsSeen::segmented, c.segmentedSends) << c.what;
		EXPECT_EQ(SegmentedSendsSeen::messages, c.sends) << c.what;
		bip_set_hooks(nullptr);
	}
}

TEST_F(BipLink, DropsMalformedDatagramsAndStillTakesTheNextGoodOne)
{
	const struct
	{
		const char* what;
		Bytes datagram;
	} malformed[] = {
		{"shorter than a BVLC header", {0x81, 0x0A, 0x00}},
		{"not B/IP", {0x82, 0x0A, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08}},
		{"announces more than came", {0x81, 0x0A, 0x00, 0x09, 0x01, 0x00, 0x10, 0x08}},
		{"announces less than came", {0x81, 0x0A, 0x00, 0x07, 0x01, 0x00, 0x10, 0x08}},
		{"no NPDU", {0x81, 0x0A, 0x00, 0x04}},
		{"forwarded without the whole original address", {0x81, 0x04, 0x00, 0x08, 10, 0, 0, 7}},
		{"forwarded without NPDU", {0x81, 0x04, 0x00, 0x0A, 10, 0, 0, 7, 0xBA, 0xC0}},
		{"secure BVLL", bvlc(BVLC_SECURE_BVLL, WHO_IS_NPDU)},
		{"unknown function", bvlc(0x3F, WHO_IS_NPDU)},
		{"BVLC-Result", {0x81, 0x00, 0x00, 0x06, 0x00, 0x30}},
	};
	for (const auto& m : malformed)
	{
		peer.sendTo(stack.port(), m.datagram);
		EXPECT_EQ(stack.receive(src, npdu), 0) << m.what;
	}
	EXPECT_FALSE(peer.receive(50)) << "nothing is answered to them";
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU));
	EXPECT_EQ(stack.receive(src, npdu), WHO_IS_NPDU.size());
}

TEST_F(BipLink, DropsADatagramLongerThanTheBuffer)
{
	Bytes long_npdu(1600, 0x00);
	long_npdu[0] = 0x01;
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, long_npdu));
	EXPECT_EQ(stack.receive(src, npdu), 0);
}

TEST_F(BipLink, AnswersBbmdFunctionsWithTheirNak)
{
	const struct
	{
		uint8_t function;
		uint16_t nak;
	} functions[] = {
		{BVLC_WRITE_BROADCAST_DISTRIBUTION_TABLE, 0x0010}, {BVLC_READ_BROADCAST_DIST_TABLE, 0x0020},
		{BVLC_REGISTER_FOREIGN_DEVICE, 0x0030},            {BVLC_READ_FOREIGN_DEVICE_TABLE, 0x0040},
		{BVLC_DELETE_FOREIGN_DEVICE_TABLE_ENTRY, 0x0050},   {BVLC_DISTRIBUTE_BROADCAST_TO_NETWORK, 0x0060},
	};
	for (const auto& f : functions)
	{
		const Bytes payload = f.function == BVLC_REGISTER_FOREIGN_DEVICE ? Bytes{0x00, 0x3C} : WHO_IS_NPDU;
		peer.sendTo(stack.port(), bvlc(f.function, payload));
		EXPECT_EQ(stack.receive(src, npdu), 0) << int(f.function);
		const auto answer = peer.receive(1000);
		ASSERT_TRUE(answer) << int(f.function);
		EXPECT_EQ(*answer, (Bytes{0x81, 0x00, 0x00, 0x06, static_cast<uint8_t>(f.nak >> 8),
		                          static_cast<uint8_t>(f.nak & 0xFF)}))
			<< int(f.function);
	}
}

TEST_F(BipLink, DropsItsOwnBroadcastComingBack)
{
	// The network hands a node its own broadcasts; they are not requests to it.
	bip_set_broadcast_addr(loopbackAddress());
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	ASSERT_GT(bvlc_send_pdu(nullptr, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0);
	EXPECT_EQ(stack.receive(src, npdu), 0);
	// A unicast from its own address is taken (a request to one of its own devices).
	ASSERT_GT(bip_send_mpdu(stack.mac().data(), 6, bvlc(BVLC_ORIGINAL_UNICAST_NPDU, WHO_IS_NPDU).data(), 8), 0);
	EXPECT_EQ(stack.receive(src, npdu), WHO_IS_NPDU.size());
}

TEST_F(BipLink, SendsUnicastToTheMacAndRemoteStationsThroughTheirRouter)
{
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, true, MESSAGE_PRIORITY_NORMAL);
	BACnet_Device_Address dest = localAddress(peer.mac());
	EXPECT_EQ(bvlc_send_pdu(&dest, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 8);
	auto received = peer.receive(1000);
	ASSERT_TRUE(received);
	EXPECT_EQ(toHex(*received), "81 0A 00 08 01 00 10 08");

	dest.net = 1001;
	dest.adr_len = 1;
	dest.adr[0] = 0x2A;
	EXPECT_GT(bvlc_send_pdu(&dest, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0);
	received = peer.receive(1000);
	ASSERT_TRUE(received) << "a remote station is reached through the router whose MAC it carries";
	EXPECT_EQ((*received)[1], BVLC_ORIGINAL_UNICAST_NPDU);
}

TEST_F(BipLink, ReportsWhatCannotBeSent)
{
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	BACnet_Device_Address dest = localAddress({1, 2, 3});
	EXPECT_LT(bvlc_send_pdu(&dest, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0) << "not a B/IP MAC";
	const Bytes tooLong(BIP_MPDU_MAX, 0x01);
	dest = localAddress(peer.mac());
	EXPECT_LT(bvlc_send_pdu(&dest, &data, tooLong.data(), tooLong.size()), 0);
	bip_cleanup();
	EXPECT_LT(bvlc_send_pdu(&dest, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0) << "no socket";
	EXPECT_FALSE(peer.receive(50));
}

TEST(BipAddresses, DescribeThisNodeAndItsBroadcast)
{
	StackOnLoopback stack;
	EXPECT_TRUE(bip_valid());
	EXPECT_GE(bip_socket(), 0);
	EXPECT_EQ(bip_get_addr(), loopbackAddress());
	EXPECT_EQ(ntohs(bip_get_port()), stack.port());
	BACnet_Device_Address address{};
	bip_get_my_address(&address);
	EXPECT_EQ(Bytes(address.mac, address.mac + address.mac_len), stack.mac());
	EXPECT_EQ(address.net, 0);
	bip_get_broadcast_address(&address);
	EXPECT_EQ(toHex(Bytes(address.mac, address.mac + 4)), "7F FF FF FF");
	EXPECT_EQ(address.net, BACNET_BROADCAST_NETWORK);
	bip_cleanup();
	EXPECT_FALSE(bip_valid());
	EXPECT_EQ(bip_socket(), -1);
}

TEST(BipAddresses, ASecondSocketOnTheSamePortFailsCleanly)
{
	StackOnLoopback stack;
	// A socket without SO_REUSEADDR holding the port keeps a new bind from succeeding; the old socket is
	// closed all the same, and nothing is left half open.
	UdpPeer holder;
	bip_set_port(htons(holder.port()));
	EXPECT_FALSE(bip_init("lo"));
	EXPECT_FALSE(bip_valid());
	EXPECT_EQ(bip_socket(), -1);
}

class BipHooks : public ::testing::Test
{
protected:
	StackOnLoopback stack;
	RecordingHooks hooks;
	UdpPeer peer;
};

TEST_F(BipHooks, CarryEveryDatagramBothWays)
{
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	ASSERT_GT(bvlc_send_pdu(nullptr, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0);
	const BACnet_Device_Address dest = localAddress(peer.mac());
	ASSERT_GT(bvlc_send_pdu(&dest, &data, WHO_IS_NPDU.data(), WHO_IS_NPDU.size()), 0);
	const std::vector<SentDatagram> sent = hooks.takeSent();
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(sent[0].address, htonl(0x7FFFFFFF)) << "broadcast to the broadcast address";
	EXPECT_EQ(ntohs(sent[0].port), stack.port()) << "on the node's own port";
	EXPECT_EQ(toHex(sent[0].data), "81 0B 00 08 01 00 10 08");
	EXPECT_EQ(sent[1].address, loopbackAddress());
	EXPECT_EQ(ntohs(sent[1].port), peer.port());
	EXPECT_EQ(toHex(sent[1].data), "81 0A 00 08 01 00 10 08");
	EXPECT_TRUE(peer.receive(1000)) << "the unicast went on to the network";

	// What the hooks hand over is taken like a datagram from the network, also without a socket.
	bip_cleanup();
	const Bytes from = {10, 1, 2, 3, 0xBA, 0xC1};
	hooks.queueReceived(bvlc(BVLC_ORIGINAL_BROADCAST_NPDU, WHO_IS_NPDU), from);
	uint8_t buffer[BIP_MPDU_MAX];
	BACnet_Device_Address src{};
	ASSERT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 5), WHO_IS_NPDU.size());
	EXPECT_EQ(Bytes(src.mac, src.mac + 6), from);
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 5), 0) << "nothing more";
}

TEST_F(BipHooks, LoopedBackBroadcastWithoutSocketIsTaken)
{
	// Without a socket the hooks loop the node's broadcasts back to it, so that its own devices answer.
	bip_cleanup();
	hooks.queueReceived(bvlc(BVLC_ORIGINAL_BROADCAST_NPDU, WHO_IS_NPDU), stack.mac());
	uint8_t buffer[BIP_MPDU_MAX];
	BACnet_Device_Address src{};
	EXPECT_EQ(bvlc_receive(&src, buffer, sizeof(buffer), 5), WHO_IS_NPDU.size());
}

TEST(BipRoutedRequest, ReplyGoesToTheRoutingBusAsABareApdu)
{
	StackOnLoopback stack;
	RecordingHooks hooks;
	TestDeviceTable& table = TestDeviceTable::instance();
	table.reset();
	table.setRoutedRequest(true);

	// A SimpleACK to a remote requester: the network header (with DNET) is not part of what goes back.
	BACnet_Device_Address dest{};
	dest.net = 7;
	dest.adr_len = 1;
	dest.adr[0] = 3;
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	uint8_t pdu[NPDU_HEADER_MAX + 3];
	const int header = npdu_encode_pdu(pdu, &dest, nullptr, &data);
	ASSERT_GT(header, 2);
	const Bytes ack = {0x20, 0x05, 0x0F};
	std::memcpy(pdu + header, ack.data(), ack.size());
	EXPECT_EQ(bvlc_send_pdu(&dest, &data, pdu, static_cast<unsigned>(header) + 3), 3);

	EXPECT_TRUE(hooks.takeSent().empty()) << "nothing on the network";
	const auto responses = table.takeRoutedResponses();
	ASSERT_EQ(responses.size(), 1u);
	EXPECT_EQ(responses[0], ack);
	table.setRoutedRequest(false);
}

} // namespace
