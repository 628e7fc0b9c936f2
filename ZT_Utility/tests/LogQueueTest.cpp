// The bounded path of log entries under a flood: the queue in front of the database channel (bounded,
// counting and storing what it drops, writing a batch per transaction with the rotation of single entries)
// and the limiter of repeated lines with the entry that counts them, on a real SQLite file revised from
// db/dbRevisions.sql.

#include "ZT_Utility/ConsoleEchoChannel.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogQueueChannel.h"
#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/SimpleDatabaseChannel.h"

#include "TestSupport.h"

#include <Poco/Data/Statement.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

using namespace Poco::Data::Keywords;
using ZT::Utility::LogQueueChannel;
using ZT::Utility::LogRateLimiter;
using ZT::Utility::Message2;
using ZT::Utility::SimpleDatabaseChannel;

namespace {

const int CONTROLLER = 7;

class LogQueueTest: public ::testing::Test
{
protected:
	LogQueueTest()
	{
		db.exec("INSERT INTO lg_log_def (id_lg_log_def,id_lg_log_system,priority,shortcut,text) VALUES "
			"(9001,1,4,'S','{0} failed')");
	}

	/// A channel that stores every entry, however many of a kind (the queue's tests count them), unless bounded.
	static SimpleDatabaseChannel::Ptr makeChannel(unsigned int maxLogs, bool bounded = false)
	{
		SimpleDatabaseChannel::Ptr channel = new SimpleDatabaseChannel;
		if (!bounded)
			channel->setProperty("entries_per_kind_per_minute", "0");
		channel->setProperty("rotation", std::to_string(maxLogs));
		channel->setProperty("log_system", "1");
		channel->setProperty("dev_id", std::to_string(CONTROLLER));
		return channel;
	}

	/// Definition and first parameter of every stored entry, oldest first.
	std::vector<std::string> stored()
	{
		std::vector<std::string> rows;
		Poco::Data::Statement(db.session()) << "SELECT l.id_lg_log_def || ':' || COALESCE(p.value,'') FROM lg_log l "
			"LEFT JOIN lg_log_param p ON p.id_lg_log=l.id_lg_log AND p.param_nr=0 ORDER BY l.id_lg_log", into(rows), now;
		return rows;
	}

	void fill(int count)
	{
		db.exec("DELETE FROM lg_log");
		for (int i = 0; i < count; ++i)
			db.exec("INSERT INTO lg_log (id_dv_controller,id_lg_log_def) VALUES (" + std::to_string(CONTROLLER) + ",9001)");
	}

	ZT::Test::TestDatabase db;
};

std::vector<Poco::Message> messages(int count)
{
	std::vector<Poco::Message> batch;
	for (int i = 0; i < count; ++i)
		batch.push_back(Message2(9001, "m" + std::to_string(i)));
	return batch;
}

} // namespace

TEST_F(LogQueueTest, ABatchLeavesWhatTheSameEntriesLoggedOneByOneLeave)
{
	const struct
	{
		unsigned int maxLogs;
		int before;
		int batch;
	} cases[] = {
		{0, 3, 5}, {10, 3, 5}, {10, 8, 5}, {10, 10, 5}, {3, 0, 5}, {3, 6, 2}, {3, 6, 8}, {1, 2, 4},
	};
	for (const auto& c : cases)
	{
		const std::string name = "max " + std::to_string(c.maxLogs) + ", " + std::to_string(c.before) + " stored, "
			+ std::to_string(c.batch) + " new";
		fill(c.before);
		for (const Poco::Message& msg: messages(c.batch))
			makeChannel(c.maxLogs)->log(msg);
		const std::vector<std::string> oneByOne = stored();

		fill(c.before);
		makeChannel(c.maxLogs)->logBatch(messages(c.batch));
		EXPECT_EQ(stored(), oneByOne) << name;
	}
}

TEST_F(LogQueueTest, AFullQueueDropsCountsAndStoresTheCount)
{
	const std::size_t capacity = 20;
	const int logged = 3 * static_cast<int>(capacity);
	// One by one, in batches (a web request's access-log entries) that straddle the bound, and in batches
	// of a producer that asks for room before it forms them and skips them while the queue is full.
	const struct
	{
		std::size_t batchSize;
		bool asksForRoom;
	} producers[] = {{1, false}, {7, false}, {5, true}};
	for (const auto& producer : producers)
	{
		const std::size_t batchSize = producer.batchSize;
		SCOPED_TRACE("batches of " + std::to_string(batchSize) + (producer.asksForRoom ? ", room asked first" : ""));
		db.exec("DELETE FROM lg_log");
		LogQueueChannel::Ptr queue = new LogQueueChannel(makeChannel(0), capacity);
		{
			// The database is held by this thread: the queue's thread blocks in its first batch, and what
			// is logged meanwhile can only queue up to the bound.
			ZT::Utility::Data::TulDbSession::ExclusiveUse busy(*ZT::Utility::Data::pDB);
			const std::vector<Poco::Message> all = messages(logged);
			unsigned long long skipped = 0;
			for (std::size_t first = 0; first < all.size(); first += batchSize)
			{
				const std::size_t size = std::min(all.size(), first + batchSize) - first;
				if (producer.asksForRoom && !queue->hasRoom(size))
				{
					skipped += size;
					continue;
				}
				const std::vector<Poco::Message> batch(all.begin() + first,
					all.begin() + std::min(all.size(), first + batchSize));
				if (batchSize == 1)
					queue->log(batch.front());
				else
					queue->logBatch(batch);
				EXPECT_LE(queue->queued(), capacity + 1);
			}
			EXPECT_GE(queue->dropped(), capacity) << "a batch of at most the bound is in hand, the bound queued";
			if (producer.asksForRoom)
			{
				EXPECT_EQ(queue->dropped(), skipped) << "what was skipped is counted, and nothing else was refused";
			}
		}
		for (int wait = 0; wait < 500 && queue->queued() > 0; ++wait)
			Poco::Thread::sleep(10);
		EXPECT_TRUE(queue->hasRoom(batchSize)) << "the queue has room again once its thread took what it held";
		queue->close();

		// A count follows the batch during which the drops happened: the last batch when the queue's
		// thread took its first message at once; on a loaded machine, where it starts late, drops can
		// fall into two batches, each counted, and what was queued later follows a count.
		const std::string countPrefix = std::to_string(LogQueueChannel::DROPPED_DEFINITION) + ":";
		std::vector<std::string> rows;
		unsigned long long counted = 0;
		std::size_t countRows = 0;
		for (const std::string& row : stored())
		{
			if (row.compare(0, countPrefix.size(), countPrefix) == 0)
			{
				counted += std::stoull(row.substr(countPrefix.size()));
				++countRows;
			}
			else
				rows.push_back(row);
		}
		const unsigned long long dropped = queue->dropped();
		EXPECT_GE(countRows, 1u);
		EXPECT_EQ(counted, dropped) << "every dropped message is counted in the log";
		EXPECT_EQ(rows.size(), logged - dropped) << "every message kept is stored";
		// What was kept is stored in the order it was logged.
		for (std::size_t i = 1; i < rows.size(); ++i)
			EXPECT_LT(std::stoi(rows[i - 1].substr(6)), std::stoi(rows[i].substr(6))) << rows[i];
	}
}

TEST_F(LogQueueTest, ALogSystemStoresABatchInOrderAndOnlyWhatPassesItsLevel)
{
	db.exec("UPDATE lg_log_system SET min_priority=6 WHERE name='BACnet Server'");
	auto system = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", CONTROLLER);
	std::vector<Poco::Message> batch = messages(4);
	batch[2].setPriority(Poco::Message::PRIO_DEBUG);
	system->logBatch(batch);
	system->logBatch(messages(2));
	system.reset();
	// The second batch repeats entries of the first within its minute: they are counted when the log closes.
	EXPECT_EQ(stored(), (std::vector<std::string>{"9001:m0", "9001:m1", "9001:m3", "116:1", "116:1"}));
}

TEST_F(LogQueueTest, EntriesOfADefinitionBelowTheLevelStopReachingTheQueue)
{
	db.exec("INSERT INTO lg_log_def (id_lg_log_def,id_lg_log_system,priority,shortcut,text) VALUES "
		"(9005,1,7,'D','debug {0}')");
	db.exec("UPDATE lg_log_system SET min_priority=6 WHERE name='BACnet Server'");
	auto system = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", CONTROLLER);
	LogQueueChannel::Ptr queue = Poco::Logger::get("BACnet Server").getChannel().cast<LogQueueChannel>();
	ASSERT_TRUE(queue);
	const auto drained = [&queue]
	{
		for (int wait = 0; wait < 500 && queue->queued() > 0; ++wait)
			Poco::Thread::sleep(10);
		return queue->queued() == 0;
	};

	EXPECT_TRUE(system->admits(9005)) << "nothing is known of a definition before its first entry";
	system->log(Message2(9005, "first"));
	ASSERT_TRUE(drained());
	EXPECT_FALSE(system->admits(9005)) << "the writer discarded an entry of it for its priority";
	EXPECT_TRUE(system->admits(9001));
	EXPECT_TRUE(system->admits(4711)) << "a definition that does not exist is the writer's to judge";
	{
		// With the database held the writer cannot take anything from the queue: what is queued stays.
		ZT::Utility::Data::TulDbSession::ExclusiveUse busy(*ZT::Utility::Data::pDB);
		for (int i = 0; i < 50; ++i)
			system->log(Message2(9005, i));
		system->logBatch({Message2(9005, "a"), Message2(9001, "kept"), Message2(9005, "b")});
		EXPECT_EQ(queue->queued(), 1u) << "only the entry at the warning priority was queued";
	}
	ASSERT_TRUE(drained());

	// Once the mark runs out, one entry is let through to test the definition again, however many
	// producers ask at once; the rest are refused until the writer has judged it.
	Poco::Thread::sleep(SimpleDatabaseChannel::REJECTION_LIFE_MS + 200);
	std::atomic<int> admitted{0};
	{
		std::vector<std::thread> producers;
		for (int i = 0; i < 8; ++i)
			producers.emplace_back([&system, &admitted]
			{
				for (int ask = 0; ask < 200; ++ask)
					admitted += system->admits(9005) ? 1 : 0;
			});
		for (std::thread& producer : producers)
			producer.join();
	}
	EXPECT_EQ(admitted.load(), 1) << "one producer builds an entry to test the definition again";
	{
		ZT::Utility::Data::TulDbSession::ExclusiveUse busy(*ZT::Utility::Data::pDB);
		system->log(Message2(9005, "test"));
		EXPECT_EQ(queue->queued(), 1u) << "the entry let through is queued for the writer";
	}
	ASSERT_TRUE(drained());
	EXPECT_FALSE(system->admits(9005)) << "the writer found it below the level again";

	// A definition moved to a kept priority is tested against the database again within the mark's life.
	db.exec("UPDATE lg_log_def SET priority=5 WHERE id_lg_log_def=9005");
	Poco::Thread::sleep(SimpleDatabaseChannel::REJECTION_LIFE_MS + 200);
	EXPECT_TRUE(system->admits(9005));
	system->log(Message2(9005, "again"));
	system.reset();
	EXPECT_EQ(stored(), (std::vector<std::string>{"9001:kept", "9005:again"}));
	EXPECT_EQ(queue->dropped(), 0u);
}

TEST_F(LogQueueTest, TheLowestPriorityReachesTheScheduler)
{
	// The nice values of this process's threads, from the 19th field of each thread's stat line.
	const auto niceValues = []
	{
		std::vector<int> values;
		DIR* tasks = ::opendir("/proc/self/task");
		while (struct dirent* entry = tasks ? ::readdir(tasks) : nullptr)
		{
			std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
			std::string line;
			if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
				continue;
			std::istringstream fields(line.substr(line.rfind(')') + 2));
			std::string field;
			for (int i = 3; i <= 19 && fields >> field; ++i)
			{
				if (i == 19)
					values.push_back(std::stoi(field));
			}
		}
		if (tasks)
			::closedir(tasks);
		return values;
	};
	const std::vector<int> before = niceValues();
	ASSERT_FALSE(before.empty());
	ASSERT_EQ(std::count(before.begin(), before.end(), 19), 0);

	LogQueueChannel::Ptr queue = new LogQueueChannel(makeChannel(0), 10);
	queue->setProperty("priority", "lowest");
	{
		// The queue's thread is held in its first batch, so it is alive while its nice value is read.
		ZT::Utility::Data::TulDbSession::ExclusiveUse busy(*ZT::Utility::Data::pDB);
		queue->log(Message2(9001, "held"));
		std::vector<int> during;
		for (int wait = 0; wait < 500; ++wait)
		{
			during = niceValues();
			if (std::count(during.begin(), during.end(), 19) == 1)
				break;
			Poco::Thread::sleep(10);
		}
		EXPECT_EQ(std::count(during.begin(), during.end(), 19), 1) << "one thread, the queue's, runs at nice 19";
	}
	queue->close();
	EXPECT_EQ(stored(), std::vector<std::string>{"9001:held"});
}

TEST_F(LogQueueTest, EverythingQueuedIsWrittenByClose)
{
	LogQueueChannel::Ptr queue = new LogQueueChannel(makeChannel(0), 1000);
	for (const Poco::Message& msg: messages(500))
		queue->log(msg);
	queue->close();
	EXPECT_EQ(stored().size(), 500u);
	EXPECT_EQ(queue->dropped(), 0u);
	queue->log(Message2(9001, "after"));
	queue->close();
	EXPECT_EQ(stored().back(), "9001:after") << "a log after close starts the thread again";
}

TEST(LogRateLimiter, LetsAFewLinesOfAKindThroughAndReportsTheRestWithTheNext)
{
	LogRateLimiter limiter(3, Poco::Timespan(0, 50000));
	unsigned long suppressed = 99;
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_TRUE(limiter.admit("a", suppressed));
		EXPECT_EQ(suppressed, 0u);
	}
	EXPECT_FALSE(limiter.admit("a", suppressed));
	EXPECT_FALSE(limiter.admit("a", suppressed));
	EXPECT_TRUE(limiter.admit("b", suppressed)) << "another kind has its own count";

	unsigned long more = 0;
	const Poco::Timestamp start;
	while (!limiter.admit("a", suppressed) && start.elapsed() < 10000000)
	{
		++more;
		Poco::Thread::sleep(5);
	}
	EXPECT_EQ(suppressed, 2 + more) << "the next line let through carries the count";
	EXPECT_EQ(limiter.suppressedTotal(), 2 + more);
}

TEST_F(LogQueueTest, SuppressedLinesAreCountedInTheLog)
{
	auto system = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", CONTROLLER);
	ZT::Utility::KemLogSystem::pLogger = system.get();
	LogRateLimiter limiter(2, Poco::Timespan(0, 50000));
	int admitted = 0;
	for (int i = 0; i < 7; ++i)
		admitted += limiter.admitAndReport("kind", "src/device", 42) ? 1 : 0;
	EXPECT_EQ(admitted, 2);
	const Poco::Timestamp start;
	while (!limiter.admitAndReport("kind", "src/device", 42) && start.elapsed() < 10000000)
		Poco::Thread::sleep(5);
	ZT::Utility::KemLogSystem::pLogger = nullptr;
	system.reset();

	std::vector<std::string> texts;
	Poco::Data::Statement(db.session()) << "SELECT group_concat(p.value, ' ') FROM lg_log l, lg_log_param p "
		"WHERE p.id_lg_log=l.id_lg_log AND l.id_lg_log_def=? GROUP BY l.id_lg_log",
		into(texts), bind(LogRateLimiter::LINES_SUPPRESSED_DEFINITION), now;
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_EQ(texts[0].substr(texts[0].find(' ')), " src/device 42");
	EXPECT_EQ(std::stoull(texts[0]), limiter.suppressedTotal());
}

TEST_F(LogQueueTest, NoKindOfEntryPushesTheStartTheFaultAndTheSecurityEntriesOut)
{
	// Kinds of many definitions, one entry each: the rotation has to delete, and keeps the entries it must.
	std::string kinds = "INSERT INTO lg_log_def (id_lg_log_def,id_lg_log_system,priority,shortcut,text) VALUES ";
	for (int i = 0; i < 150; ++i)
		kinds += std::string(i ? "," : "") + "(" + std::to_string(9100 + i) + ",1,4,'K','kind {0}')";
	db.exec(kinds);
	struct Flood
	{
		const char* name;
		std::function<Poco::Message(int)> entry;
		int count;
		unsigned int definitions; ///< Of the flood's own entries, the rows that stay stored at most.
	};
	const std::vector<Flood> floods = {
		{"reads of a point whose bus is disabled", [](int) { return Message2(603, 17, 2); }, 5000, 1},
		{"refused REST writes", [](int) { return Message2(3034, "abc is no value of a Real"); }, 1200, 1},
		{"full-disk retries", [](int) { return Message2(3040, "Write failed: no space left", "WS/Db/Database.cpp", 120); },
			1200, 1},
		{"the power-line slave's bad frames", [](int) { return Message2(559, -2); }, 1500, 1},
		{"one kind with a new parameter each time", [](int i) { return Message2(9001, "m" + std::to_string(i)); }, 1500,
			SimpleDatabaseChannel::ENTRIES_PER_KIND_PER_MINUTE},
		{"many kinds", [](int i) { return Message2(9100 + i % 150, i); }, 150, 150},
	};
	for (const Flood& flood : floods)
	{
		SCOPED_TRACE(flood.name);
		fill(0);
		SimpleDatabaseChannel::Ptr channel = makeChannel(100, true);
		channel->logBatch(std::vector<Poco::Message>{Message2(104, 3), Message2(120, "no space left on /db"),
			Message2(3057, "user admin", "10.0.0.9", 5)});
		// In batches of the sizes the queue hands over.
		std::vector<Poco::Message> batch;
		for (int i = 0; i < flood.count; ++i)
		{
			batch.push_back(flood.entry(i));
			if (batch.size() == 64 || i + 1 == flood.count)
			{
				channel->logBatch(batch);
				batch.clear();
			}
		}
		channel->close();
		const std::string definition = flood.entry(0).getText();
		const auto number = [this](const std::string& sql)
		{
			int value = 0;
			Poco::Data::Statement(db.session()) << sql, into(value), now;
			return value;
		};
		for (const char* kept : {"104", "120", "3057"})
			EXPECT_EQ(number(std::string("SELECT count(*) FROM lg_log WHERE id_lg_log_def=") + kept), 1) << kept;
		const int rows = flood.definitions == 150 ? number("SELECT count(*) FROM lg_log WHERE id_lg_log_def BETWEEN 9100 AND 9249")
			: number("SELECT count(*) FROM lg_log WHERE id_lg_log_def=" + definition);
		EXPECT_LE(rows, static_cast<int>(flood.definitions));
		EXPECT_GE(rows, 1);
		if (flood.definitions == 150)
		{
			EXPECT_EQ(number("SELECT count(*) FROM lg_log"), 100) << "the rotation made room";
			continue;
		}
		// What was left out is counted, by the parameters of the entry it repeats: stored and counted, every
		// entry of the flood is in the log.
		const int counted = number("SELECT ifnull(sum(CAST(n.value AS INTEGER)), 0) FROM lg_log l"
			" JOIN lg_log_param n ON n.id_lg_log=l.id_lg_log AND n.param_nr=0"
			" JOIN lg_log_param d ON d.id_lg_log=l.id_lg_log AND d.param_nr=1"
			" WHERE l.id_lg_log_def=116 AND d.value='" + definition + "'");
		EXPECT_EQ(rows + counted, flood.count);
		EXPECT_LE(number("SELECT count(*) FROM lg_log WHERE id_lg_log_def=116"), static_cast<int>(flood.definitions) + 1);
	}
}

TEST_F(LogQueueTest, ALogSystemTakesItsChannelsWithItAndLeavesNothingToTheCleanUpAtTheEndOfTheProcess)
{
	// Poco's clean-up of its loggers runs after the statics of this library have gone: a channel left on a logger
	// would be closed, and its console lines counted, with what is gone by then.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			auto system = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", CONTROLLER);
			system->setSecondaryChannel(new ZT::Utility::ConsoleEchoChannel(2));
			for (unsigned int i = 0; i < SimpleDatabaseChannel::ECHO_LINES_PER_SECOND + 5; ++i)
				system->log(Message2(9001, "x" + std::to_string(i)));
			system.reset();
			std::exit(Poco::Logger::get("BACnet Server").getChannel() ? 3 : 0);
		},
		::testing::ExitedWithCode(0), "LOG_LINES_LEFT_OUT: 5 console lines of definition 9001");
}
