//
// LogCapture.h
//
// The daemon's log system on a revised test database, for tests that check the entries the web code writes.
//

#ifndef ZT_Test_LogCapture_INCLUDED
#define ZT_Test_LogCapture_INCLUDED

#include "TestSupport.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogQueueChannel.h"
#include "ZT_Utility/SimpleDatabaseChannel.h"

#include <Poco/Channel.h>
#include <Poco/Data/Statement.h>
#include <Poco/Mutex.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// Installs a real KemLogSystem ("BACnet Server", every priority stored) on a database revised from
/// db/dbRevisions.sql as the process's log system while it lives. entries() stops the log system, which
/// writes everything queued, and returns the stored entries; lines() the same entries as the log system
/// renders them from their definitions.
class LogCapture
{
public:
	struct Entry
	{
		int definition;
		std::vector<std::string> params;

		bool operator == (const Entry& other) const
		{
			return definition == other.definition && params == other.params;
		}
	};

	LogCapture()
	{
		_pEcho = new Echo;
		start(8);
	}

	void restart(int minPriority)
		/// Writes what the log system holds and starts a new one at the level (min_priority) given.
	{
		stop();
		start(minPriority);
	}

	~LogCapture()
	{
		stop();
	}

	LogCapture(const LogCapture&) = delete;
	LogCapture& operator = (const LogCapture&) = delete;

	std::vector<Entry> entries()
	{
		using namespace Poco::Data::Keywords;
		stop();
		std::vector<int> keys, definitions;
		Poco::Data::Statement(_db.session()) << "SELECT id_lg_log, id_lg_log_def FROM lg_log ORDER BY id_lg_log",
			into(keys), into(definitions), now;
		std::vector<Entry> result;
		for (std::size_t i = 0; i < keys.size(); ++i)
		{
			std::vector<std::string> params;
			Poco::Data::Statement(_db.session()) << "SELECT value FROM lg_log_param WHERE id_lg_log=? ORDER BY param_nr",
				into(params), use(keys[i]), now;
			result.push_back(Entry{definitions[i], params});
		}
		return result;
	}

	std::vector<std::string> lines()
	{
		stop();
		Poco::FastMutex::ScopedLock lock(_pEcho->mutex);
		return _pEcho->lines;
	}

	const TestDatabase& database() const
	{
		return _db;
	}

private:
	class Echo: public Poco::Channel
	{
	public:
		void log(const Poco::Message& message) override
		{
			Poco::FastMutex::ScopedLock lock(mutex);
			lines.push_back(message.getText());
		}

		Poco::FastMutex mutex;
		std::vector<std::string> lines;
	};

	void start(int minPriority)
	{
		_db.exec("UPDATE lg_log_system SET min_priority=" + std::to_string(minPriority)
			+ ", max_logs=0 WHERE name='BACnet Server'");
		_pSystem.reset(new ZT::Utility::KemLogSystem("BACnet Server", 1));
		// Every entry the code writes is kept, however many of a kind come within a minute.
		const auto queue = Poco::Logger::get("BACnet Server").getChannel().cast<ZT::Utility::LogQueueChannel>();
		if (queue && queue->getChannel())
			queue->getChannel()->setProperty(ZT::Utility::SimpleDatabaseChannel::PROP_ENTRIES_PER_KIND, "0");
		_pSystem->setSecondaryChannel(_pEcho);
		ZT::Utility::KemLogSystem::pLogger = _pSystem.get();
	}

	void stop()
	{
		if (_pSystem)
		{
			ZT::Utility::KemLogSystem::pLogger = nullptr;
			_pSystem.reset();
		}
	}

	TestDatabase _db;
	std::unique_ptr<ZT::Utility::KemLogSystem> _pSystem;
	Poco::AutoPtr<Echo> _pEcho;
};

} } // namespace ZT::Test

#endif // ZT_Test_LogCapture_INCLUDED
