//
// KemLogSystem.h
//
// The process-wide log system that stores user-visible log entries in the database.
//

#ifndef ZT_Utility_KemLogSystem_INCLUDED
#define ZT_Utility_KemLogSystem_INCLUDED

#include "ZT_Utility/SimpleDatabaseChannel.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ZT {
namespace Utility {

class LogQueueChannel;

class KemLogSystem
	/// A log system of table lg_log_system and the Poco logger of the same name, equipped with a
	/// SimpleDatabaseChannel behind a LogQueueChannel: log() only queues a copy of the message (or
	/// drops and counts it when the bounded queue is full), and the queue's own thread looks up the
	/// definitions and writes the rows, a batch per transaction, in the order the messages were logged.
	///
	/// The daemon creates one, "BACnet Server", for its controller and keeps it in pLogger; every
	/// library logs a Message2 through pLogger->log().
{
public:
	KemLogSystem(const std::string& name, unsigned int controllerId);
		/// Equips the logger of the existing log system name for the controller.
		/// Throws Poco::InvalidArgumentException "Log System name" when there is no such row.

	KemLogSystem(const std::string& name, const std::string& parentName, Poco::Message::Priority minPriority,
		unsigned int maxLogs, unsigned int controllerId);
		/// Like the constructor above, but creates the log system below the existing parentName
		/// with the given minimum priority and maximum number of entries when it does not exist.

	virtual ~KemLogSystem();
		/// Waits until every queued message has been handed to the database channel, so that the
		/// entries are written before the daemon closes the database. The Poco logger stays
		/// registered with Poco; its channels go with the log system, so that nothing of it is left
		/// for Poco's clean-up at the end of the process.

	bool retrieve(const std::string& name, unsigned int controllerId);
		/// Reads the row of the log system name and equips the logger; false when there is none.

	int insert(const std::string& name, unsigned int parentId, Poco::Message::Priority minPriority,
		unsigned int maxLogs, unsigned int controllerId);
		/// Creates the row of the log system and equips the logger. Returns 1.

	void init(unsigned int controllerId, int minPriority, unsigned int maxLogs);
		/// Sets the logger's level to minPriority and gives it a new database channel for this log
		/// system and controller, keeping at most maxLogs entries (0: no limit), behind a bounded
		/// queue whose thread runs at the lowest priority.

	bool admits(unsigned int defId) const;
		/// Whether an entry of the definition is worth building: false while the database channel
		/// discards the definition's entries for their priority (SimpleDatabaseChannel::admits()).
		/// A caller asks before it builds an entry, so that an entry below the level costs neither
		/// its texts nor a place in the queue. Any thread; never waits for the database.

	bool hasRoom(std::size_t count);
		/// Whether the log's queue has room for more entries now (LogQueueChannel::hasRoom()): a
		/// producer asks before it forms count entries, and while the queue is full it skips them,
		/// which are then counted as dropped as if the full queue had refused them. Without a
		/// queue, true. Any thread; never waits for a lock.

	void log(const Poco::Message& msg);
		/// Queues the message for storing when its priority passes the logger's level and its
		/// definition is admitted (admits()). Any thread.

	void logBatch(std::vector<Poco::Message> messages);
		/// Logs the messages in order as log() does each, handing them to the queue in one go.

	void setSecondaryChannel(Poco::Channel::Ptr pChannel);
		/// Echoes every handled message as a readable line to pChannel as well (the console of
		/// an interactive daemon). The log system shares the channel.

	unsigned int getId() const;
		/// id_lg_log_system of the log system.

	static bool logIfExists(const Poco::Message& msg);
		/// Logs msg through pLogger when there is one, holding the lock that replaceLogger() takes,
		/// so that the log system cannot be deleted under the call; false, without logging, when
		/// there is none. For threads that may run while the daemon creates or deletes the log
		/// system (the error handler).

	static bool exists();
		/// Whether the daemon's log system exists now (read under the lock of replaceLogger()).

	static void replaceLogger(KemLogSystem* pLogSystem);
		/// Makes pLogSystem (null for none) the daemon's log system and deletes the previous one.
		/// A logIfExists() in progress is waited for, and none reaches the previous log system
		/// afterwards; it is deleted after the lock is released, once its queued entries are
		/// written.

	static KemLogSystem* pLogger;
		/// The daemon's log system; null before the daemon creates it and after it deleted it.
		/// The daemon sets it through replaceLogger().

	static const std::string EXCEPTION_UNKNOWN;
		/// "Unknown Exception": the exception text of definition 13 for a caught object that has none.

private:
	KemLogSystem(const KemLogSystem&) = delete;
	KemLogSystem& operator=(const KemLogSystem&) = delete;

	bool admitsText(const std::string& text) const;
		/// Whether the entry whose text holds a definition number goes to the queue
		/// (SimpleDatabaseChannel::passes()): an entry that admits() let through to test its
		/// definition again does. True for any other text.

	unsigned int id;
	unsigned int parentId;
	Poco::Logger* logger;
	SimpleDatabaseChannel::Ptr database;
		/// The database channel behind the logger's queue.
	Poco::AutoPtr<LogQueueChannel> queue;
		/// The queue init() gave the logger.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_KemLogSystem_INCLUDED
