//
// SimpleDatabaseChannel.h
//
// The Poco channel that stores log entries as rows of lg_log and lg_log_param.
//

#ifndef ZT_Utility_SimpleDatabaseChannel_INCLUDED
#define ZT_Utility_SimpleDatabaseChannel_INCLUDED

#include "ZT_Utility/KemLogDef.h"
#include "ZT_Utility/KemLogDefCache.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Mutex.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Utility {

class SimpleDatabaseChannel: public Poco::Channel
	/// The end of the log path. Each message whose text is the number of a log definition becomes
	/// one lg_log row for the configured controller and one lg_log_param row per parameter; the
	/// number of stored entries of the log system and controller is kept under the configured
	/// maximum by deleting the oldest one. Every handled message is also echoed as a readable line
	/// to an optional secondary channel (the console of an interactive daemon).
	///
	/// Properties: "rotation" (the maximum: a count, a count followed by "K" for thousands of
	/// 1024, or "never"; 0 and an empty text mean no limit), "log_system" (id_lg_log_system),
	/// "dev_id" (the controller id), "level" (the largest definition priority still handled) and
	/// "entries_per_kind_per_minute" (the bound below; 0 stores every entry).
	/// Until both ids are set the channel ignores every message.
	///
	/// No kind of entry pushes the others out of the log. Of one definition, at most
	/// ENTRIES_PER_KIND_PER_MINUTE entries are stored within a minute, each with other parameters: an
	/// entry repeated with the same parameters is stored once, and the entries left out (its repeats,
	/// and those past the bound) are counted in an entry LOG_ENTRY_REPEATED when the minute ends or the
	/// log closes. The rotation deletes the entries of the start, the stop, the storage fault and the
	/// web service's security (keptByRotation()) only when no other entry of the log system is left.
	///
	/// The channel runs behind a LogQueueChannel, so its database work happens on that
	/// channel's one thread. A failure to store an entry is reported on standard error and the
	/// channel goes on with the next message.
{
public:
	using Ptr = Poco::AutoPtr<SimpleDatabaseChannel>;

	SimpleDatabaseChannel();
		/// Creates an unconfigured channel: no limit, no ids, level 8.

	void setProperty(const std::string& name, const std::string& value) override;
		/// Sets one of the properties; any other name throws Poco's
		/// PropertyNotSupportedException, a bad value Poco::InvalidArgumentException.

	std::string getProperty(const std::string& name) const override;
		/// Returns the "rotation" text as it was set; other names are not supported.

	void log(const Poco::Message& msg) override;
		/// Stores and echoes the message as described for the class.

	void logBatch(const std::vector<Poco::Message>& messages);
	void logBatch(const std::deque<Poco::Message>& messages);
		/// Stores and echoes the messages in order, as log() does one by one, with every entry of
		/// the batch written in one transaction. A definition is read from the database at most
		/// once a second (KemLogDefCache).

	bool admits(int defId) const;
		/// False while entries of the definition are discarded for their priority: from the moment
		/// this channel discarded one for a second (REJECTION_LIFE), after which one entry, the
		/// first that a producer asks for, is let through to be tested against the database again;
		/// the others stay refused until this channel has judged it, or for another second. A
		/// producer asks before it builds an entry. Any thread; never waits for the database or a
		/// lock.

	bool passes(int defId) const;
		/// Whether an entry built already goes on to be judged: false only while a discard's mark
		/// holds and no entry has been let through to test it again. Asks nothing of the mark, as
		/// admits() does. Any thread; never waits.

	static const int REJECTION_LIFE_MS = 1000;

	static const unsigned int ENTRIES_PER_KIND_PER_MINUTE = 10;
	static const long long REPEAT_WINDOW_MS = 60000;
	static const int LOG_ENTRY_REPEATED = 116;
		/// The count of the entries of a definition left out within a minute: the count, the definition
		/// and the parameters of the entry repeated (or a note that they differed).

	static bool keptByRotation(int defId);
		/// The start (104), the termination and the stop (105, 106), the storage fault and its end (120,
		/// 121) and the web service's security entries (token rate limit 3050, locked client 3051, write
		/// without credentials 3055, failed credential checks 3057, an account held back 3059).

	static const unsigned int ECHO_LINES_PER_SECOND = 20;
		/// Console lines of one definition per second: a flood of requests must not flood the
		/// console (the journal on a board). Every entry is still stored; the lines left out are
		/// counted, and the count is echoed when the next second begins.
		/// How long a definition found below the level keeps its entries from being built.

	void close() override;
		/// Counts on the secondary logger the console lines still left out (LOG_LINES_LEFT_OUT, whether
		/// or not their second has ended), and commits the session's open transaction at once (forced),
		/// so that the entries written so far are in the database when the log closes, for other
		/// connections too.

	void setSecondaryChannel(Poco::Channel::Ptr pChannel);
		/// Makes pChannel the channel of the logger "SecondaryLogger", to which every handled
		/// message is echoed from now on. The logger shares the channel.

	void setRotation(const std::string& value);
	void setLogSystem(const std::string& value);
	void setDeviceId(const std::string& value);
	void setPriorityLevel(const std::string& value);

	static const std::string PROP_ROTATION;
	static const std::string PROP_LOG_SYSTEM;
	static const std::string PROP_DEVICE_ID;
	static const std::string PROP_PRIORITY_LEVEL;
	static const std::string PROP_ENTRIES_PER_KIND;

protected:
	~SimpleDatabaseChannel() override;

	static void appendEchoLine(std::string& line, const KemLogDef::Data& def, const Poco::Message& msg);
		/// Appends the readable line of the message to line: the definition's placeholders filled
		/// with the parameters ("??" for a missing or empty one); without a definition, the parameters
		/// up to the first missing or empty one follow the text.

	static const std::string& parameterOf(const Poco::Message& msg, unsigned int index);
		/// The message's parameter named by the decimal index, or an empty text when it has none.

	void storeLogs(const std::vector<const Poco::Message*>& messages, const std::vector<int>& systems);
		/// Writes the entries inside one session transaction, with the rotation of entry-by-entry
		/// storing, per log system: each entry that finds the maximum of its log system reached
		/// deletes that log system's oldest entry first (systems: the log system an entry counts for,
		/// this channel's own or one of its children; 0 when it is not rotated here). Entries of the
		/// batch that would be deleted by later ones of the same batch are not written. An entry that
		/// fails is reported on standard error and the next one written. The connection is held for a
		/// few hundred entries at a time, so that the session's commit timer commits between them.

	void rotate(unsigned int logSystemId, unsigned int maxLogs, const std::vector<bool>& counted,
		const std::vector<bool>& kept, std::vector<bool>& written) const;
		/// Deletes the oldest entries of the log system that the batch makes room for and clears
		/// written for the batch's own entries that later ones of the batch would delete.

	unsigned int getLogCount(unsigned int logSystemId) const;
		/// The number of entries of this controller whose definition belongs to the log system.

	void deleteOldestLogs(unsigned int logSystemId, unsigned int count) const;
		/// Deletes the count entries with the smallest keys among those getLogCount() counts.

	bool repeatAdmits(int defId, const Poco::Message& msg, long long nowMs);
		/// Whether the entry is stored as itself (see the class); else it is counted for its minute.

	void countLeftOut(std::deque<Poco::Message>& counts, const Poco::Message& like, long long nowMs, bool closing);
		/// Adds an entry LOG_ENTRY_REPEATED for each entry left out in each minute that has ended (every
		/// minute when the log is closing), and forgets those minutes.

	bool echoAdmits(int defId, long long nowMs);
		/// Whether a console line of the definition may go out now (ECHO_LINES_PER_SECOND); else it
		/// is counted as left out.

	template <typename EchoLines>
	void reportLeftOutEchoes(EchoLines& echoes, const Poco::Message& like, long long nowMs, bool closing = false);
		/// Adds a line that counts the left-out lines of each definition whose second has ended, or
		/// of every definition when the log is closing.

	int rotatedSystemOf(int logSystemId);
		/// The log system that an entry of a definition of logSystemId counts for: this channel's
		/// own, a child of it (a log system whose parent it is, kept under its own maximum, so that
		/// a flood of its entries never pushes the parent's out), or 0 when it is rotated nowhere
		/// here. A child's maximum is read once.

	int insertLog(const Poco::Message& msg) const;
		/// Inserts the entry and its parameters; returns its key, or -1 when the text is no number.

	int insertParameters(int key, const Poco::Message& msg) const;
		/// Inserts the parameters "0", "1", ... of the message in order, values longer than 50
		/// characters cut to "..." and their last 47. A failure is reported on standard error and
		/// ends the parameters; a message without any parameter is reported so at index 0.
		/// Returns 1.

private:
	class EntryWriter;
	class Echo;

	template <typename Messages>
	void logAll(const Messages& messages);

	unsigned int parseUIntProperty(const std::string& name, const std::string& value) const;

	std::string _rotation;
	unsigned int _maxLogs;
	unsigned int _deviceId;
	unsigned int _logSystemId;
	int _level;
	unsigned int _entriesPerKind;
	Poco::AutoPtr<Poco::Logger> _pSecondaryLogger;
		/// Held with a reference of its own: Poco's clean-up of its loggers at the end of the process may
		/// release it before the logger whose channel this is, which closes this channel then.
	KemLogDefCache _definitions;
		/// The definitions of the entries written, read again after a second at the latest.
	std::map<int, unsigned int> _childMaxLogs;
		/// Per log system met, its maximum when it is a child of this one (0: not rotated here).
	struct EchoWindow
	{
		long long start = 0;
		unsigned int lines = 0;
		unsigned long left = 0;
	};
	std::map<int, EchoWindow> _echoWindows;
	struct RepeatWindow
	{
		long long start = 0;
		std::map<std::string, unsigned long> stored;
			/// The parameters of each entry stored in the minute, with the number of its repeats.
		unsigned long others = 0;
			/// Entries left out past the bound, with parameters of their own.
	};
	std::map<int, RepeatWindow> _repeatWindows;
		/// Per definition, the minute of entries stored and left out.
		/// Per definition, the console lines of the current second and those left out.
	std::unique_ptr<std::atomic<long long>[]> _rejectedUntil;
		/// Per definition number below REJECTABLE_DEFINITIONS: until when (steady clock, in
		/// milliseconds) admits() refuses it; 0 when it does not. Negative once an entry has been
		/// let through to test the definition again: admits() refuses it until the time it
		/// negates, while passes() lets it through.

	static const int REJECTABLE_DEFINITIONS = 16384;

	static Poco::FastMutex& mutex();
		/// The lock of the channels' work, shared by every channel. It is never destroyed: a channel is
		/// closed and released by Poco's own clean-up of its loggers at the end of the process, after
		/// the statics of this library are gone.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_SimpleDatabaseChannel_INCLUDED
