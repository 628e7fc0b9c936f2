// Preloaded into the daemon by the shut-down tests (LD_PRELOAD): threads that end by an exception, as a worker whose
// commit failed on a full disk ends, each of which reaches the daemon's error handler through Poco's thread entry.
//
//   TOVAK_TEST_THROW_WHEN=f        once the file f exists, starts the threads
//   TOVAK_TEST_THROW_COUNT=n       how many (1 when not given), started one after the other
//   TOVAK_TEST_THROW_PERIOD_MS=ms  the time between two of them (20 ms when not given)
//
// It needs nothing of the daemon's libraries, so that it loads into a daemon of any build. The variables and
// LD_PRELOAD are taken out of the environment, so that programs the daemon starts run without them.

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const long POLL_MS = 20;

class Failing: public Poco::Runnable
{
public:
	void run() override
	{
		throw Poco::IOException("disk I/O error");
	}
};

std::string takeText(const char* name)
{
	const char* value = std::getenv(name);
	const std::string text = value ? value : "";
	::unsetenv(name);
	return text;
}

long takeNumber(const char* name, long otherwise)
{
	const std::string text = takeText(name);
	return text.empty() ? otherwise : std::atol(text.c_str());
}

__attribute__((constructor)) void armEscapingExceptions()
{
	const std::string when = takeText("TOVAK_TEST_THROW_WHEN");
	const long count = takeNumber("TOVAK_TEST_THROW_COUNT", 1);
	const long periodMs = takeNumber("TOVAK_TEST_THROW_PERIOD_MS", POLL_MS);
	::unsetenv("LD_PRELOAD");
	if (when.empty())
		return;
	std::thread([when, count, periodMs]
	{
		while (!Poco::File(when).exists())
			Poco::Thread::sleep(POLL_MS);
		std::cout << "ESCAPING EXCEPTIONS START" << std::endl;
		// Never deleted, and reachable for the leak check: a thread may still be in the error handler when the
		// process ends.
		static Failing* const pFailing = new Failing;
		static std::vector<Poco::Thread*>* const pThreads = new std::vector<Poco::Thread*>;
		for (long i = 0; i < count; ++i)
		{
			if (i > 0)
				Poco::Thread::sleep(periodMs);
			pThreads->push_back(new Poco::Thread("Failing " + std::to_string(i + 1)));
			pThreads->back()->start(*pFailing);
		}
		std::cout << "ESCAPING EXCEPTIONS DONE" << std::endl;
	}).detach();
}

} // namespace
