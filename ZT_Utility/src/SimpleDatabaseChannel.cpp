//
// SimpleDatabaseChannel.cpp
//

#include "ZT_Utility/SimpleDatabaseChannel.h"

#include "ZT_Utility/BackgroundYield.h"
#include "ZT_Utility/ConsoleEchoChannel.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/SteadyTime.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <iterator>
#include <map>
#include <iostream>
#include <memory>

using namespace Poco::Data::Keywords;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace Utility {

namespace {

const int TAG_LOG = 999; // names this channel's transactions in the session
const std::string::size_type MAX_PARAM_LENGTH = 50;
const std::string CUT_MARK("...");
/// Entries written while the connection is held for the log: a few milliseconds of work.
const std::size_t ENTRIES_PER_HOLD = 1024;

std::string priorityWord(unsigned int priority, int id)
{
	switch (priority)
	{
	case Poco::Message::PRIO_FATAL: return "FATAL ERROR ";
	case Poco::Message::PRIO_CRITICAL: return "CRITICAL ERROR ";
	case Poco::Message::PRIO_ERROR: return "ERROR ";
	case Poco::Message::PRIO_WARNING: return "WARNING ";
	case Poco::Message::PRIO_NOTICE: return "NOTICE ";
	case Poco::Message::PRIO_INFORMATION: return "INFORMATION ";
	case Poco::Message::PRIO_DEBUG: return "DEBUG MSG ";
	case Poco::Message::PRIO_TRACE: return "TRACE MSG ";
	default: return "UNKOWN PRIO " + std::to_string(id);
	}
}

/// Definitions that count entries themselves, or come once per start, stop or fault (a start names each row it
/// cannot serve once): never left out for their repeats.
bool countsOrRare(int defId)
{
	switch (defId)
	{
	case 104: case 105: case 106: // start, termination, stop
	case 107: case 108:           // entries dropped by the queue, console lines suppressed
	case 120: case 121:           // storage fault and its end
	case 109: case 110:           // a new database, no active controller
	case 111: case 112: case 113: // what a start left out, the web service in safe mode, a controller without
	case 114: case 115:           // its parent, a restored log system, the revision blocks applied
	case 1531: case 1532:         // a stored value or an object that the start cannot serve, one per row
	case SimpleDatabaseChannel::LOG_ENTRY_REPEATED:
		return true;
	default:
		return false;
	}
}

/// The definitions that the rotation deletes last (keptByRotation()).
const int KEPT_BY_ROTATION[] = {104, 105, 106, 120, 121, 3050, 3051, 3055, 3057, 3059};

/// KEPT_BY_ROTATION as an SQL list.
std::string keptByRotationList()
{
	std::string list;
	for (const int defId : KEPT_BY_ROTATION)
		list += (list.empty() ? "" : ", ") + std::to_string(defId);
	return list;
}

} // namespace

bool SimpleDatabaseChannel::keptByRotation(int defId)
{
	return std::find(std::begin(KEPT_BY_ROTATION), std::end(KEPT_BY_ROTATION), defId) != std::end(KEPT_BY_ROTATION);
}

const std::string SimpleDatabaseChannel::PROP_ROTATION("rotation");
const std::string SimpleDatabaseChannel::PROP_LOG_SYSTEM("log_system");
const std::string SimpleDatabaseChannel::PROP_DEVICE_ID("dev_id");
const std::string SimpleDatabaseChannel::PROP_PRIORITY_LEVEL("level");
const std::string SimpleDatabaseChannel::PROP_ENTRIES_PER_KIND("entries_per_kind_per_minute");

Poco::FastMutex& SimpleDatabaseChannel::mutex()
{
	static Poco::FastMutex* const shared = new Poco::FastMutex;
	return *shared;
}

SimpleDatabaseChannel::SimpleDatabaseChannel():
	_maxLogs(0),
	_deviceId(0),
	_logSystemId(0),
	_level(Poco::Message::PRIO_TRACE),
	_entriesPerKind(ENTRIES_PER_KIND_PER_MINUTE),
	_rejectedUntil(new std::atomic<long long>[REJECTABLE_DEFINITIONS])
{
	for (int i = 0; i < REJECTABLE_DEFINITIONS; ++i)
		_rejectedUntil[i].store(0, std::memory_order_relaxed);
}

SimpleDatabaseChannel::~SimpleDatabaseChannel()
{
}

void SimpleDatabaseChannel::setProperty(const std::string& name, const std::string& value)
{
	Poco::FastMutex::ScopedLock lock(mutex());
	if (name == PROP_ROTATION)
		setRotation(value);
	else if (name == PROP_LOG_SYSTEM)
		setLogSystem(value);
	else if (name == PROP_DEVICE_ID)
		setDeviceId(value);
	else if (name == PROP_PRIORITY_LEVEL)
		setPriorityLevel(value);
	else if (name == PROP_ENTRIES_PER_KIND)
		_entriesPerKind = parseUIntProperty(name, value);
	else
		Poco::Channel::setProperty(name, value);
}

std::string SimpleDatabaseChannel::getProperty(const std::string& name) const
{
	if (name == PROP_ROTATION)
		return _rotation;
	return Poco::Channel::getProperty(name);
}

unsigned int SimpleDatabaseChannel::parseUIntProperty(const std::string& name, const std::string& value) const
{
	bool ok = false;
	const unsigned int number = ConvertIt::getUInt(value, &ok);
	if (!ok)
		throw Poco::InvalidArgumentException(name, value);
	return number;
}

void SimpleDatabaseChannel::setLogSystem(const std::string& value)
{
	_logSystemId = parseUIntProperty(PROP_LOG_SYSTEM, value);
}

void SimpleDatabaseChannel::setDeviceId(const std::string& value)
{
	_deviceId = parseUIntProperty(PROP_DEVICE_ID, value);
}

void SimpleDatabaseChannel::setPriorityLevel(const std::string& value)
{
	_level = static_cast<int>(parseUIntProperty(PROP_PRIORITY_LEVEL, value));
	for (int i = 0; i < REJECTABLE_DEFINITIONS; ++i)
		_rejectedUntil[i].store(0, std::memory_order_relaxed);
}

bool SimpleDatabaseChannel::admits(int defId) const
{
	if (defId < 0 || defId >= REJECTABLE_DEFINITIONS)
		return true;
	std::atomic<long long>& mark = _rejectedUntil[defId];
	long long until = mark.load(std::memory_order_relaxed);
	if (until == 0)
		return true;
	const long long now = SteadyTime::milliseconds();
	if (now < (until < 0 ? -until : until))
		return false;
	// The mark has run out. Only the producer that renews it builds an entry to test the definition
	// again: were every producer let through until the writer judges that entry, each request thread
	// would build and queue entries of a definition that is still discarded, a burst every second,
	// for as long as the writer, at the lowest priority, waits for a core beside them.
	return mark.compare_exchange_strong(until, -(now + REJECTION_LIFE_MS), std::memory_order_relaxed);
}

bool SimpleDatabaseChannel::passes(int defId) const
{
	if (defId < 0 || defId >= REJECTABLE_DEFINITIONS)
		return true;
	const long long until = _rejectedUntil[defId].load(std::memory_order_relaxed);
	return until <= 0 || SteadyTime::milliseconds() >= until;
}

void SimpleDatabaseChannel::setRotation(const std::string& value)
{
	auto isAsciiSpace = [](unsigned char c) { return c < 128 && std::isspace(c); };
	auto isAsciiDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
	auto isAsciiLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

	std::string::size_type pos = 0;
	while (pos < value.size() && isAsciiSpace(value[pos]))
		++pos;
	unsigned int count = 0;
	while (pos < value.size() && isAsciiDigit(value[pos]))
		count = count * 10 + static_cast<unsigned int>(value[pos++] - '0');
	while (pos < value.size() && isAsciiSpace(value[pos]))
		++pos;
	std::string unit;
	while (pos < value.size() && isAsciiLetter(value[pos]))
		unit += value[pos++];

	if (unit == "K")
		_maxLogs = count * 1024;
	else if (unit.empty())
		_maxLogs = count;
	else if (unit == "never")
		_maxLogs = 0;
	else
		throw Poco::InvalidArgumentException(PROP_ROTATION, value);
	_rotation = value;
}

void SimpleDatabaseChannel::setSecondaryChannel(Poco::Channel::Ptr pChannel)
{
	Poco::Logger& secondary = Poco::Logger::get("SecondaryLogger");
	Poco::FastMutex::ScopedLock lock(mutex());
	secondary.setChannel(pChannel);
	_pSecondaryLogger = Poco::AutoPtr<Poco::Logger>(&secondary, true);
}

class SimpleDatabaseChannel::Echo
	/// The readable lines of a batch for the secondary logger. A ConsoleEchoChannel gets the lines
	/// that the logger's level lets through, each after its entry's time stamp, as one text, in one
	/// go, and a line the level holds back
	/// is not formed at all; any other channel gets each line as a message of its own, a copy of
	/// the entry with the line as its text, logged through the logger.
{
public:
	explicit Echo(Poco::Logger* pLogger):
		_pLogger(pLogger),
		_pChannel(pLogger ? pLogger->getChannel() : Poco::Channel::Ptr()),
		_pConsole(dynamic_cast<ConsoleEchoChannel*>(_pChannel.get()))
	{
	}

	bool wants(const Poco::Message& msg) const
	{
		return _pLogger && (!_pConsole || _pLogger->is(msg.getPriority()));
	}

	void add(const KemLogDef::Data& def, const Poco::Message& msg)
	{
		if (!_pConsole)
		{
			std::string line;
			appendEchoLine(line, def, msg);
			_lines.emplace_back(msg, line);
			return;
		}
		ConsoleEchoChannel::appendStamp(_text, msg);
		appendEchoLine(_text, def, msg);
		_text += '\n';
	}

	void addText(const std::string& text, const Poco::Message& like)
	{
		if (!_pConsole)
		{
			_lines.emplace_back(like, text);
			return;
		}
		ConsoleEchoChannel::appendStamp(_text, like);
		_text += text;
		_text += '\n';
	}

	void write()
	{
		if (_pConsole)
		{
			if (!_text.empty())
				_pConsole->writeAll(_text);
			return;
		}
		for (const Poco::Message& line: _lines)
			_pLogger->log(line);
	}

private:
	Poco::Logger* _pLogger;
	Poco::Channel::Ptr _pChannel;
	ConsoleEchoChannel* _pConsole;
	std::string _text;
	std::vector<Poco::Message> _lines;
};

void SimpleDatabaseChannel::close()
{
	// What was left out in the minutes that have not ended yet is counted before the log closes.
	std::deque<Poco::Message> counts;
	{
		Poco::FastMutex::ScopedLock lock(mutex());
		countLeftOut(counts, Poco::Message("Log", "", Poco::Message::PRIO_NOTICE), SteadyTime::milliseconds(), true);
	}
	if (!counts.empty())
		logAll(counts);
	Poco::FastMutex::ScopedLock lock(mutex());
	// Lines left out within the last second are counted now: no later entry will count them.
	Echo echoes(_pSecondaryLogger.get());
	reportLeftOutEchoes(echoes, Poco::Message("Log", "", Poco::Message::PRIO_NOTICE), SteadyTime::milliseconds(), true);
	echoes.write();
	if (!pDB)
		return;
	try
	{
		pDB->commit(0, TAG_LOG, true);
	}
	catch (const Poco::Exception& e)
	{
		std::cerr << "SimpleDatabaseChannel: the last entries were not committed: " << e.displayText() << std::endl;
	}
}

void SimpleDatabaseChannel::log(const Poco::Message& msg)
{
	logBatch(std::vector<Poco::Message>(1, msg));
}

void SimpleDatabaseChannel::logBatch(const std::vector<Poco::Message>& messages)
{
	logAll(messages);
}

void SimpleDatabaseChannel::logBatch(const std::deque<Poco::Message>& messages)
{
	logAll(messages);
}

template <typename Messages>
void SimpleDatabaseChannel::logAll(const Messages& messages)
{
	Poco::FastMutex::ScopedLock lock(mutex());
	if (_deviceId == 0 || _logSystemId == 0)
		return;

	const Poco::Clock now;
	const long long nowMs = SteadyTime::milliseconds();
	std::vector<const Poco::Message*> stored;
	std::vector<int> systems;
	Echo echoes(_pSecondaryLogger.get());
	// Counts of the minutes that have ended go first; they live until the batch is stored.
	std::deque<Poco::Message> counts;
	if (!messages.empty())
	{
		reportLeftOutEchoes(echoes, messages.front(), nowMs);
		countLeftOut(counts, messages.front(), nowMs, false);
	}
	BackgroundYield pause;
	stored.reserve(messages.size() + counts.size());
	const auto take = [&](const Poco::Message& msg)
	{
		pause.step();
		bool isNumber = false;
		const int number = ConvertIt::getInt(msg.getText(), &isNumber);
		if (!isNumber)
			return;

		int found = -1;
		const KemLogDef::Data& def = *_definitions.find(number, found, now);
		const bool below = found == 1 && static_cast<long long>(def.priority) > _level;
		if (number >= 0 && number < REJECTABLE_DEFINITIONS)
		{
			// Written only when it changes: the producers read it for every entry they build.
			std::atomic<long long>& mark = _rejectedUntil[number];
			if (below)
				mark.store(SteadyTime::milliseconds() + REJECTION_LIFE_MS, std::memory_order_relaxed);
			else if (mark.load(std::memory_order_relaxed) != 0)
				mark.store(0, std::memory_order_relaxed);
		}
		if (below)
			return;

		if (echoes.wants(msg) && echoAdmits(number, nowMs))
			echoes.add(def, msg);
		if (found != 0 && repeatAdmits(number, msg, nowMs))
		{
			stored.push_back(&msg);
			// The rotation counts the entries whose definition belongs to this log system or to a
			// child of it; a definition that could not be looked up may, and is counted as its own.
			systems.push_back(found == -1 ? static_cast<int>(_logSystemId) : rotatedSystemOf(def.logSystemId));
		}
	};
	for (const Poco::Message& msg: counts)
		take(msg);
	for (const Poco::Message& msg: messages)
		take(msg);
	echoes.write();
	if (!stored.empty())
		storeLogs(stored, systems);
}

bool SimpleDatabaseChannel::repeatAdmits(int defId, const Poco::Message& msg, long long nowMs)
{
	if (_entriesPerKind == 0 || countsOrRare(defId))
		return true;
	RepeatWindow& window = _repeatWindows[defId];
	if (window.stored.empty() && window.others == 0)
		window.start = nowMs;
	std::string parameters;
	for (unsigned int i = 0;; ++i)
	{
		const std::string name = std::to_string(i);
		if (!msg.has(name))
			break;
		if (i > 0)
			parameters += ", ";
		parameters += msg.get(name);
	}
	const auto found = window.stored.find(parameters);
	if (found != window.stored.end())
	{
		++found->second;
		return false;
	}
	if (window.stored.size() < _entriesPerKind)
	{
		window.stored.emplace(parameters, 0);
		return true;
	}
	++window.others;
	return false;
}

void SimpleDatabaseChannel::countLeftOut(std::deque<Poco::Message>& counts, const Poco::Message& like, long long nowMs,
	bool closing)
{
	const auto count = [&](unsigned long number, int defId, const std::string& what)
	{
		Poco::Message entry(like.getSource(), std::to_string(LOG_ENTRY_REPEATED), Poco::Message::PRIO_NOTICE);
		entry.set("0", std::to_string(number));
		entry.set("1", std::to_string(defId));
		entry.set("2", what);
		counts.push_back(entry);
	};
	for (auto it = _repeatWindows.begin(); it != _repeatWindows.end();)
	{
		const RepeatWindow& window = it->second;
		if (!closing && nowMs - window.start < REPEAT_WINDOW_MS)
		{
			++it;
			continue;
		}
		for (const auto& entry : window.stored)
			if (entry.second != 0)
				count(entry.second, it->first, entry.first.empty() ? "(no parameters)" : entry.first);
		if (window.others != 0)
			count(window.others, it->first, "(each with other parameters)");
		it = _repeatWindows.erase(it);
	}
}

bool SimpleDatabaseChannel::echoAdmits(int defId, long long nowMs)
{
	EchoWindow& window = _echoWindows[defId];
	if (nowMs - window.start >= 1000)
	{
		if (window.left != 0)
			return false; // reported by reportLeftOutEchoes() first
		window.start = nowMs;
		window.lines = 0;
	}
	if (window.lines < ECHO_LINES_PER_SECOND)
	{
		++window.lines;
		return true;
	}
	++window.left;
	return false;
}

template <typename EchoLines>
void SimpleDatabaseChannel::reportLeftOutEchoes(EchoLines& echoes, const Poco::Message& like, long long nowMs,
	bool closing)
{
	for (auto it = _echoWindows.begin(); it != _echoWindows.end();)
	{
		EchoWindow& window = it->second;
		if (!closing && nowMs - window.start < 1000)
		{
			++it;
			continue;
		}
		if (window.left != 0)
		{
			echoes.addText("NOTICE LOG_LINES_LEFT_OUT: " + std::to_string(window.left) + " console line"
				+ (window.left == 1 ? "" : "s") + " of definition " + std::to_string(it->first)
				+ " left out within a second; the log keeps every entry", like);
			window.left = 0;
			window.start = nowMs;
			window.lines = 0;
			++it;
		}
		else if (nowMs - window.start > 10000)
			it = _echoWindows.erase(it);
		else
			++it;
	}
}

int SimpleDatabaseChannel::rotatedSystemOf(int logSystemId)
{
	if (logSystemId == static_cast<int>(_logSystemId))
		return logSystemId;
	auto found = _childMaxLogs.find(logSystemId);
	if (found == _childMaxLogs.end())
	{
		unsigned int maxLogs = 0;
		if (pDB)
		{
			try
			{
				Data::TulDbSession::ExclusiveUse hold(*pDB);
				int id = logSystemId;
				unsigned int parent = _logSystemId;
				Poco::Data::Statement select(*pDB);
				select << "SELECT max_logs FROM lg_log_system WHERE id_lg_log_system=? AND id_parent_log_system=?",
					into(maxLogs), use(id), use(parent), now;
			}
			catch (const Poco::Exception& e)
			{
				std::cerr << "SimpleDatabaseChannel: log system " << logSystemId << " not read: " << e.displayText() << std::endl;
			}
		}
		found = _childMaxLogs.emplace(logSystemId, maxLogs).first;
	}
	return found->second != 0 ? logSystemId : 0;
}

class SimpleDatabaseChannel::EntryWriter
	/// The two INSERT statements of the entries, prepared once for all entries it writes, on the
	/// session's connection, which the caller holds (TulDbSession::ExclusiveUse) while it writes: the
	/// key read back after an insert is then that of its own row.
{
public:
	explicit EntryWriter(unsigned int deviceId):
		_db(Poco::Data::SQLite::Utility::dbHandle(*pDB)),
		_deviceId(deviceId),
		_insertEntry(prepare("INSERT INTO lg_log (id_dv_controller,id_lg_log_def,ts) VALUES(?,?,CURRENT_TIMESTAMP)")),
		_insertParameter(prepare("INSERT INTO lg_log_param (id_lg_log,param_nr,value) VALUES(?,?,?)"))
	{
	}

	~EntryWriter()
	{
		sqlite3_finalize(_insertEntry);
		sqlite3_finalize(_insertParameter);
	}

	EntryWriter(const EntryWriter&) = delete;
	EntryWriter& operator=(const EntryWriter&) = delete;

	int insert(const Poco::Message& msg)
	{
		bool isNumber = false;
		const unsigned int defId = ConvertIt::getUInt(msg.getText(), &isNumber);
		if (!isNumber)
			return -1;
		sqlite3_bind_int64(_insertEntry, 1, _deviceId);
		sqlite3_bind_int64(_insertEntry, 2, defId);
		step(_insertEntry);
		const int key = static_cast<int>(sqlite3_last_insert_rowid(_db));
		insertParameters(key, msg);
		return key;
	}

	void insertParameters(int key, const Poco::Message& msg)
	{
		unsigned int i = 0;
		try
		{
			// Every parameter the message carries is stored, an empty one included. Poco's read of a
			// parameter throws NotFoundException on a message that has none at all: such an entry stays
			// without parameter rows and the exception is reported below, at index 0.
			for (;; ++i)
			{
				const std::string name = std::to_string(i);
				if (i > 0 && !msg.has(name))
					break;
				std::string value = LogHelper::escapeControls(msg.get(name));
				if (value.size() > MAX_PARAM_LENGTH)
					value = CUT_MARK + value.substr(value.size() - (MAX_PARAM_LENGTH - CUT_MARK.size()));
				sqlite3_bind_int64(_insertParameter, 1, key);
				sqlite3_bind_int64(_insertParameter, 2, i);
				sqlite3_bind_text(_insertParameter, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
				step(_insertParameter);
			}
		}
		catch (const Poco::Exception& e)
		{
			std::cerr << e.displayText() << " i=" << i << std::endl;
		}
		catch (const std::exception& e)
		{
			std::cerr << e.what() << " i=" << i << std::endl;
		}
		catch (...)
		{
			std::cerr << "SimpleDatabaseChannel::insertParameters() throw an exception i=" << i << std::endl;
		}
	}

private:
	sqlite3_stmt* prepare(const char* sql)
	{
		sqlite3_stmt* statement = nullptr;
		if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
		{
			const std::string error = sqlite3_errmsg(_db);
			sqlite3_finalize(statement);
			throw Poco::Data::DataException("SimpleDatabaseChannel", error);
		}
		return statement;
	}

	void step(sqlite3_stmt* statement)
	{
		const int result = sqlite3_step(statement);
		sqlite3_reset(statement);
		sqlite3_clear_bindings(statement);
		if (result != SQLITE_DONE)
			throw Poco::Data::DataException("SimpleDatabaseChannel", sqlite3_errmsg(_db));
	}

	sqlite3* _db;
	unsigned int _deviceId;
	sqlite3_stmt* _insertEntry;
	sqlite3_stmt* _insertParameter;
};

void SimpleDatabaseChannel::storeLogs(const std::vector<const Poco::Message*>& messages,
	const std::vector<int>& systems)
{
	// An exception leaving the batch would end the queue's thread, and every later entry would wait
	// for ever; so a failed entry is reported and the next one tried.
	if (!pDB)
	{
		std::cerr << "SimpleDatabaseChannel: no database, " << messages.size() << " entries not stored" << std::endl;
		return;
	}
	std::vector<bool> written(messages.size(), true);
	for (std::size_t first = 0; first < messages.size(); first += ENTRIES_PER_HOLD)
	{
		// Between two parts, with the connection free, the core goes to whoever waits for it.
		if (first != 0)
			BackgroundYield().now();
		// The connection is held for a part of the batch at a time: the session's commit timer cannot
		// commit in the middle of it (the rest would then run outside any transaction, one commit
		// each), and no other thread waits on the connection for longer than one part.
		Data::TulDbSession::ExclusiveUse hold(*pDB);
		bool begun = false;
		try
		{
			pDB->begin(nullptr, TAG_LOG);
			begun = true;
			if (first == 0)
			{
				// Each log system under its own maximum: the entries of one never push another's out.
				std::vector<bool> kept(messages.size(), false);
				for (std::size_t i = 0; i < messages.size(); ++i)
					kept[i] = keptByRotation(ConvertIt::getInt(messages[i]->getText()));
				std::map<int, std::vector<bool>> counted;
				for (std::size_t i = 0; i < systems.size(); ++i)
				{
					if (systems[i] == 0)
						continue;
					std::vector<bool>& flags = counted[systems[i]];
					flags.resize(systems.size(), false);
					flags[i] = true;
				}
				for (const auto& system : counted)
				{
					const unsigned int maxLogs = system.first == static_cast<int>(_logSystemId) ? _maxLogs
						: _childMaxLogs[system.first];
					if (maxLogs != 0)
						rotate(static_cast<unsigned int>(system.first), maxLogs, system.second, kept, written);
				}
			}
			std::unique_ptr<EntryWriter> pWriter(new EntryWriter(_deviceId));
			for (std::size_t i = first; i < messages.size() && i < first + ENTRIES_PER_HOLD; ++i)
			{
				if (!written[i])
					continue;
				try
				{
					pWriter->insert(*messages[i]);
				}
				catch (const Poco::Exception& e)
				{
					std::cerr << "SimpleDatabaseChannel: entry " << messages[i]->getText() << " not stored: "
						<< e.displayText() << std::endl;
					pWriter.reset(new EntryWriter(_deviceId));
				}
			}
			begun = false;
			pDB->commit(0, TAG_LOG, false);
		}
		catch (const Poco::Exception& e)
		{
			std::cerr << "SimpleDatabaseChannel: entries not stored: " << e.displayText() << std::endl;
		}
		catch (const std::exception& e)
		{
			std::cerr << "SimpleDatabaseChannel: entries not stored: " << e.what() << std::endl;
		}
		if (begun)
		{
			// Close this caller's part of the shared transaction; a rollback would discard the other
			// writers' rows as well.
			try
			{
				pDB->commit(0, TAG_LOG, false);
			}
			catch (const Poco::Exception& e)
			{
				std::cerr << "SimpleDatabaseChannel: " << e.displayText() << std::endl;
			}
		}
	}
}

void SimpleDatabaseChannel::rotate(unsigned int logSystemId, unsigned int maxLogs, const std::vector<bool>& counted,
	const std::vector<bool>& kept, std::vector<bool>& written) const
{
	// As entry by entry: every counted entry that finds the maximum reached deletes the oldest
	// counted one, which may be an entry of this very batch; those are then not written at all.
	const unsigned int count = getLogCount(logSystemId);
	unsigned int current = count;
	unsigned int oldLeft = count;
	std::deque<std::size_t> ownInBatch;
	for (std::size_t i = 0; i < counted.size(); ++i)
	{
		if (!counted[i])
			continue;
		if (current >= maxLogs)
		{
			if (oldLeft > 0)
				--oldLeft;
			else if (!ownInBatch.empty())
			{
				written[ownInBatch.front()] = false;
				ownInBatch.pop_front();
			}
			if (current > 0)
				--current;
		}
		// An entry that the rotation keeps is not made room for by leaving it out.
		if (!kept[i])
			ownInBatch.push_back(i);
		++current;
	}
	deleteOldestLogs(logSystemId, count - oldLeft);
}

unsigned int SimpleDatabaseChannel::getLogCount(unsigned int logSystemId) const
{
	unsigned int count = 0;
	unsigned int deviceId = _deviceId;
	Poco::Data::Statement select(*pDB);
	select << "SELECT COUNT(*) FROM lg_log_def a, lg_log b WHERE b.id_lg_log_def=a.id_lg_log_def "
		"AND a.id_lg_log_system=? AND b.id_dv_controller=?",
		into(count), use(logSystemId), use(deviceId), now;
	return count;
}

void SimpleDatabaseChannel::deleteOldestLogs(unsigned int logSystemId, unsigned int count) const
{
	if (count == 0)
		return;
	unsigned int deviceId = _deviceId;
	Poco::Data::Statement remove(*pDB);
	remove << "DELETE FROM lg_log WHERE id_lg_log IN (SELECT b.id_lg_log FROM lg_log_def a, lg_log b "
		"WHERE b.id_lg_log_def=a.id_lg_log_def AND a.id_lg_log_system=? AND b.id_dv_controller=? "
		"ORDER BY b.id_lg_log_def IN (" + keptByRotationList() + "), b.id_lg_log LIMIT ?)",
		use(logSystemId), use(deviceId), use(count), now;
}

int SimpleDatabaseChannel::insertLog(const Poco::Message& msg) const
{
	Data::TulDbSession::ExclusiveUse hold(*pDB);
	EntryWriter writer(_deviceId);
	return writer.insert(msg);
}

int SimpleDatabaseChannel::insertParameters(int key, const Poco::Message& msg) const
{
	Data::TulDbSession::ExclusiveUse hold(*pDB);
	EntryWriter writer(_deviceId);
	writer.insertParameters(key, msg);
	return 1;
}

void SimpleDatabaseChannel::appendEchoLine(std::string& line, const KemLogDef::Data& def, const Poco::Message& msg)
{
	line += priorityWord(def.priority, def.id);
	if (def.id > 0)
	{
		line += def.shortcut;
		line += '(';
		line += std::to_string(def.id);
		line += ')';
	}
	line += ": ";

	if (def.id < 1)
	{
		// Without a definition the parameters are listed up to the first missing or empty one.
		line += def.text;
		for (unsigned int i = 0;; ++i)
		{
			const std::string& value = parameterOf(msg, i);
			if (value.empty())
				break;
			line += ' ';
			LogHelper::appendEscaped(line, value);
		}
	}
	else
	{
		// Placeholder i is filled at its first place in the definition's text, from {0} up to the
		// first number that the text lacks. The places are found in the text itself, so a parameter
		// that holds a placeholder of its own is shown as it is, never filled in turn.
		struct Fill
		{
			std::string::size_type pos;
			std::string::size_type length;
			unsigned int index;
		};
		std::vector<Fill> fills;
		for (unsigned int i = 0;; ++i)
		{
			const std::string placeholder = "{" + std::to_string(i) + "}";
			const std::string::size_type pos = def.text.find(placeholder);
			if (pos == std::string::npos)
				break;
			fills.push_back(Fill{pos, placeholder.size(), i});
		}
		std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) { return a.pos < b.pos; });
		std::string::size_type at = 0;
		for (const Fill& fill: fills)
		{
			line.append(def.text, at, fill.pos - at);
			const std::string& value = parameterOf(msg, fill.index);
			if (value.empty())
				line += "??";
			else
				LogHelper::appendEscaped(line, value);
			at = fill.pos + fill.length;
		}
		line.append(def.text, at, std::string::npos);
	}

	if (msg.getSourceFile())
	{
		line += "\nFILE: ";
		line += msg.getSourceFile();
		line += " LINE: ";
		line += std::to_string(msg.getSourceLine());
	}
}

const std::string& SimpleDatabaseChannel::parameterOf(const Poco::Message& msg, unsigned int index)
{
	static const std::string none;
	static const std::string names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
	if (index < sizeof(names) / sizeof(names[0]))
		return msg.get(names[index], none);
	return msg.get(std::to_string(index), none);
}

} } // namespace ZT::Utility
