// Preloaded into the daemon by the process tests (LD_PRELOAD): runnables on the daemon's default thread pool that
// never end, as a bus driver or a request hung on a peer would leave them when the daemon shuts down.
//
//   TOVAK_TEST_HUNG_THREADS=n   starts n of them, named "Hung 1" to "Hung n", when the daemon is loaded
//   TOVAK_TEST_HUNG_WRITING=1   "Hung 1" writes: once the daemon has revised its database and started its log system,
//                               it keeps a transaction of the daemon's session open, beginning one and inserting a
//                               row into table hung_probe whenever none is open, and never commits; another
//                               thread's begin/commit pair joins its first transaction, so the commit timer waits
//   TOVAK_TEST_HUNG_HOLDING=f   "Hung 1" holds the database: once the file f exists, it opens a transaction of the
//                               daemon's session and keeps the connection to itself for good
//   TOVAK_TEST_HUNG_APPS=n      starts n app threads that never end on the app manager's pool, named "Hung app(1)" to
//                               "Hung app(n)", as soon as the daemon has created its app manager
//
// The variables and LD_PRELOAD are taken out of the environment, so that programs the daemon starts run without them.

#include "ZT_BACnetApps/AppBase.h"
#include "ZT_BACnetApps/AppManager.h"
#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Session.h>
#include <Poco/Event.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

const long POLL_MS = 20;

class HungRunnable: public Poco::Runnable
{
public:
	explicit HungRunnable(bool writing, const std::string& holdWhenExists = ""):
		_writing(writing),
		_holdWhenExists(holdWhenExists)
	{
	}

	void run() override
	{
		if (_writing)
			keepATransactionOpen();
		if (!_holdWhenExists.empty())
			holdTheConnection();
		Poco::Event never;
		never.wait();
	}

private:
	void holdTheConnection()
	{
		while (!Poco::File(_holdWhenExists).exists())
			Poco::Thread::sleep(POLL_MS);
		ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;
		session.begin(nullptr, 0);
		// Never destroyed: the connection stays this thread's.
		new ZT::Utility::Data::TulDbSession::ExclusiveUse(session);
		std::cout << "HUNG PROBE HOLDS" << std::endl;
	}

	void keepATransactionOpen()
	{
		// The daemon registers the logger of its log system after it has opened and revised its database; the
		// registry's lock orders that before this thread reads the session.
		while (!Poco::Logger::has("BACnet Server"))
			Poco::Thread::sleep(POLL_MS);
		ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;
		session << "CREATE TABLE IF NOT EXISTS hung_probe (id INTEGER PRIMARY KEY AUTOINCREMENT)", Poco::Data::Keywords::now;
		bool joined = false;
		for (;;)
		{
			if (!session.isTransaction())
			{
				session.begin(nullptr, 0);
				session << "INSERT INTO hung_probe DEFAULT VALUES", Poco::Data::Keywords::now;
			}
			if (!joined)
			{
				// Another writer's pair inside the open transaction, as a log entry of the daemon's would come:
				// its commit starts the commit timer, whose callback then waits for this thread's pair for good.
				std::thread([&session]
				{
					session.begin(nullptr, 0);
					session << "INSERT INTO hung_probe DEFAULT VALUES", Poco::Data::Keywords::now;
					session.commit(0, 0, false);
				}).join();
				joined = true;
				std::cout << "HUNG PROBE WRITES" << std::endl;
			}
			Poco::Thread::sleep(POLL_MS);
		}
	}

	bool _writing;
	std::string _holdWhenExists;
};

std::string takeText(const char* name)
{
	const char* value = std::getenv(name);
	const std::string text = value ? value : "";
	::unsetenv(name);
	return text;
}

int takeNumber(const char* name)
{
	const char* value = std::getenv(name);
	const int number = value ? std::atoi(value) : 0;
	::unsetenv(name);
	return number;
}

__attribute__((constructor)) void startHungThreads()
{
	const int count = takeNumber("TOVAK_TEST_HUNG_THREADS");
	const bool writing = takeNumber("TOVAK_TEST_HUNG_WRITING") != 0;
	const std::string holdWhenExists = takeText("TOVAK_TEST_HUNG_HOLDING");
	const int apps = takeNumber("TOVAK_TEST_HUNG_APPS");
	::unsetenv("LD_PRELOAD");
	for (int i = 1; i <= count; ++i)
	{
		// Never deleted: the threads run them until the process ends.
		HungRunnable* pRunnable = new HungRunnable(writing && i == 1, i == 1 ? holdWhenExists : "");
		ZT::Platform::BusyThreadPool::defaultPool().start(*pRunnable, "Hung " + std::to_string(i));
	}
	if (apps > 0)
	{
		std::thread([apps]
		{
			while (!ZT::BACnet::App::AppBase::_pAppManager)
				Poco::Thread::sleep(POLL_MS);
			for (int i = 1; i <= apps; ++i)
				ZT::BACnet::App::AppBase::_pAppManager->startAppThread(*new HungRunnable(false), "Hung app(" + std::to_string(i) + ")");
			std::cout << "HUNG APPS RUN" << std::endl;
		}).detach();
	}
}

} // namespace
