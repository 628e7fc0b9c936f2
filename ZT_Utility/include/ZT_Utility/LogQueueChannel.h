//
// LogQueueChannel.h
//
// The bounded queue between the threads that log and the database log channel.
//

#ifndef ZT_Utility_LogQueueChannel_INCLUDED
#define ZT_Utility_LogQueueChannel_INCLUDED

#include "ZT_Utility/SimpleDatabaseChannel.h"

#include <Poco/Channel.h>
#include <Poco/Condition.h>
#include <Poco/Message.h>
#include <Poco/Mutex.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <vector>

namespace ZT {
namespace Utility {

class LogQueueChannel: public Poco::Channel, private Poco::Runnable
	/// Stands in front of a SimpleDatabaseChannel as an asynchronous channel does: log() only queues a
	/// copy of the message and returns, and one thread of the channel's own hands the messages on in
	/// the order they were logged. Two things differ from Poco::AsyncChannel, for a daemon that runs
	/// for years and whose peers may provoke a log line per datagram:
	///
	/// - The queue is bounded. A message that finds it full is dropped and counted; the count is
	///   stored as an entry of its own (definition DROPPED_DEFINITION) with the next messages written,
	///   so the log says how much it lost instead of growing without limit.
	/// - The thread takes everything queued at once and hands it to the database channel as one
	///   batch, which stores it in one transaction. Once woken by a message it lets the next ones
	///   gather for a moment first, so that producers seldom wake it and a flood is stored in large
	///   batches.
{
public:
	using Ptr = Poco::AutoPtr<LogQueueChannel>;

	LogQueueChannel(SimpleDatabaseChannel::Ptr pDatabase, std::size_t capacity = DEFAULT_CAPACITY);
		/// Queues for pDatabase, at most capacity messages (at least 1). The thread starts with the
		/// first message.

	void log(const Poco::Message& msg) override;
		/// Queues a copy of the message, or drops and counts it when the queue is full. Any thread.

	void logBatch(std::vector<Poco::Message> messages);
		/// Queues the messages in order as log() does, one after the other, but takes the queue's
		/// lock and wakes its thread once, and moves them in: a request that writes several
		/// entries pays once.

	void open() override;
	void close() override;
		/// Hands every queued message on, ends the thread and closes the database channel (which
		/// commits what it wrote). The thread finishes the batch it is writing; the rest is written
		/// by the caller. A later log() starts the thread again.

	void setProperty(const std::string& name, const std::string& value) override;
		/// "priority" (Poco's thread priority names: "lowest" ... "highest") sets the thread's
		/// priority; any other name throws Poco's PropertyNotSupportedException.

	SimpleDatabaseChannel::Ptr getChannel() const;
		/// The database channel the messages go to.

	std::size_t capacity() const;
		/// The largest number of messages the queue holds.

	std::size_t queued() const;
		/// The number of messages queued now.

	unsigned long long dropped() const;
		/// The number of messages dropped since the channel was created.

	bool hasRoom(std::size_t count);
		/// Whether the queue has room for another message now, read without the queue's lock, so
		/// that a producer can ask before it forms its messages. When the queue is full, the count
		/// messages the producer would have logged are counted as dropped, exactly as log() counts
		/// one that finds it full, and false is returned. Any thread.
		///
		/// The answer may be a moment old: a message logged after a true answer may still find the
		/// queue full (it is then dropped and counted by log()), and a count added just after the
		/// thread took the queue is stored with the next messages written, or when the channel
		/// closes.

	static const std::size_t DEFAULT_CAPACITY = 10000;
		/// Queue length of the daemon's log systems: a few seconds of a flood at the rate the
		/// database channel stores.

	static const int DROPPED_DEFINITION = 107;
		/// The log definition of the entry that counts dropped messages ({0}: how many).

	static const long GATHER_MILLISECONDS = 20;
		/// How long the thread lets messages gather after the first one it finds before it writes
		/// them: the longest an entry waits in a queue that is less than half full.

protected:
	~LogQueueChannel() override;

private:
	void run() override;
	void startThread();
	void wakeLocked();
		/// Starts the thread, or wakes it when it waits for work, or gathers and the queue is half
		/// full. The caller holds _mutex and has just queued.
	bool admitLocked();
		/// True when the queue has room for one more message; otherwise counts it as dropped.
		/// The caller holds _mutex.
	void countDropped(std::size_t count);

	SimpleDatabaseChannel::Ptr _pDatabase;
	const std::size_t _capacity;
	mutable Poco::FastMutex _mutex;
	Poco::Condition _changed;
	std::deque<Poco::Message> _queue;
	std::atomic<std::size_t> _length;
		/// _queue.size(), written under _mutex whenever it changes and read by hasRoom() without it.
	std::atomic<unsigned long> _droppedSinceReport;
	std::atomic<unsigned long long> _droppedTotal;
	bool _running;
	bool _stop;
	bool _idle;
		/// The thread waits for a first message.
	bool _gathering;
		/// The thread lets messages gather before it takes them (GATHER_MILLISECONDS).
	bool _writing;
	std::atomic<long> _threadId;
		/// The kernel's id of the thread while it runs (0 before), for close() to give it its own priority.
	Poco::Thread _thread;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_LogQueueChannel_INCLUDED
