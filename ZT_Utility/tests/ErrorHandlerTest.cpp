// Tests of the error handler's decisions: which log entry an escaped exception becomes and whether
// the daemon is ended. The delayed termination itself is tested in a process of its own
// (process/ErrorHandlerProcessTest.cpp).

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/ErrorHandler.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include "TestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Data/Statement.h>
#include <Poco/Logger.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Poco::Data::Keywords;
using ZT::Utility::ErrorHandler;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Message2;

namespace {

class RecordingHandler: public ErrorHandler
	// Counts the terminations it would start instead of sleeping and terminating.
{
public:
	int shutDowns = 0;

protected:
	// Replaces the real termination, so the test process survives and the decision becomes a
	// number. The counter is a plain int: when another thread raises, join it before reading.
	void shutDown() override { ++shutDowns; }
};

// Stands for a type that is a network exception by inheritance but is not itself listed. Its own
// name() makes it recognisable in the logged text, and rethrow() throws the full type rather than
// a sliced base.
class DerivedNetException: public Poco::Net::NetException
{
public:
	explicit DerivedNetException(const std::string& msg): Poco::Net::NetException(msg) {}
	const char* name() const noexcept override { return "DerivedNetException"; }
	Poco::Exception* clone() const override { return new DerivedNetException(*this); }
	void rethrow() const override { throw *this; }
};

// One log entry as read back from the database: the definition's id and its parameter values in
// param_nr order. Comparison covers both, so a missing or swapped parameter fails.
struct Logged
{
	int def;
	std::vector<std::string> params;
	bool operator==(const Logged& other) const { return def == other.def && params == other.params; }
};

// Lets the test library print a readable value when a comparison fails, for example 512 ["17"
// "abc" ]. It has to stay in the same namespace as the struct to be found.
std::ostream& operator<<(std::ostream& out, const Logged& l)
{
	out << l.def << " [";
	for (const std::string& p : l.params)
		out << '"' << p << "\" ";
	return out << "]";
}

class ErrorHandlerTest: public ::testing::Test
{
protected:
	ErrorHandlerTest()
	{
		// Adds definition 512 with two placeholders, which the cases with that code refer to.
		db.exec("INSERT INTO lg_log_def (id_lg_log_def,id_lg_log_system,priority,shortcut,text) VALUES "
			"(512,1,2,'T','test {0} {1}')");
	}
	// Covers the case that the callback throws inside handle(): the local log system is then
	// destroyed while the static pointer still refers to it.
	~ErrorHandlerTest() override { KemLogSystem::pLogger = nullptr; }

	// Hands the exception to a fresh handler and returns what it stored and whether it ended the daemon.
	std::pair<std::vector<Logged>, int> handle(const std::function<void(ErrorHandler&)>& raise)
	{
		// Removes the entries of the previous case, so whatever is found afterwards belongs to
		// this one exception.
		db.exec("DELETE FROM lg_log");
		auto system = std::make_unique<KemLogSystem>("BACnet Server", 1);
		KemLogSystem::pLogger = system.get();
		RecordingHandler handler;
		raise(handler);
		// The static pointer is cleared before the object is destroyed, so it never refers to a
		// deleted log system here. The tables are read after that.
		KemLogSystem::pLogger = nullptr;
		system.reset();

		std::vector<Logged> result;
		std::vector<int> keys, defs;
		// Keys and definition ids come back as parallel lists, sorted by key, so index i names the
		// same entry in both.
		Poco::Data::Statement(db.session()) << "SELECT id_lg_log,id_lg_log_def FROM lg_log ORDER BY id_lg_log",
			into(keys), into(defs), now;
		for (std::size_t i = 0; i < keys.size(); ++i)
		{
			std::vector<std::string> params;
			// Sorting by param_nr makes the position in the list equal to the parameter's place in
			// the message.
			Poco::Data::Statement(db.session()) << "SELECT value FROM lg_log_param WHERE id_lg_log=? ORDER BY param_nr",
				into(params), use(keys[i]), now;
			result.push_back(Logged{defs[i], params});
		}
		return {result, handler.shutDowns};
	}

	ZT::Test::TestDatabase db;
};

} // namespace

TEST_F(ErrorHandlerTest, PocoExceptionsBecomeEntries)
{
	struct Case
	{
		const char* what;
		// The case calls the handler itself, so the static type of the argument selects the
		// overload: Poco exception, standard exception, or none for an unknown one.
		std::function<void(ErrorHandler&)> raise;
		Logged expected;
		int shutDowns;
	};
	// A text starting with @ names its parameters between bars, and the exception's code is the
	// definition id. "  @ | 17 |abc |" gives 17, abc and an empty last parameter, since the
	// closing bar opens another one. Other Poco exceptions go to definition 2 with their display
	// text, or to 3043 without ending the daemon if their type is listed. The @ form takes
	// precedence: a connection reset written that way is stored under its own code 13 and does end
	// it.
	const Case cases[] = {
		{"@ form", [](ErrorHandler& h) { h.exception(Poco::Exception("@|17|abc", 512)); }, {512, {"17", "abc"}}, 1},
		{"blanks trimmed, bar at the end", [](ErrorHandler& h) { h.exception(Poco::Exception("  @ | 17 |abc |", 512)); },
			{512, {"17", "abc", ""}}, 1},
		{"@ alone", [](ErrorHandler& h) { h.exception(Poco::Exception("@", 512)); }, {512, {}}, 1},
		{"empty parameter before others", [](ErrorHandler& h) { h.exception(Poco::Exception("@||Main.cpp|12", 13)); },
			{13, {"", "Main.cpp", "12"}}, 1},
		{"Message2 text", [](ErrorHandler& h) { h.exception(Poco::Exception(Message2(512, 5, "x").exMsg(), 512)); },
			{512, {"5", "x"}}, 1},
		{"plain", [](ErrorHandler& h) { h.exception(Poco::IOException("disk")); }, {2, {"I/O error: disk"}}, 1},
		{"@ not first", [](ErrorHandler& h) { h.exception(Poco::Exception("x|@|y", 512)); }, {2, {"Exception: x|@|y"}}, 1},
		{"network, plain", [](ErrorHandler& h) { h.exception(Poco::Net::ConnectionResetException("peer")); },
			{3043, {"Connection reset by peer: peer"}}, 0},
		{"network, @ form", [](ErrorHandler& h) { h.exception(Poco::Net::ConnectionResetException("@|peer", 13)); },
			{13, {"peer"}}, 1},
		{"derived from a listed type", [](ErrorHandler& h) { h.exception(DerivedNetException("odd")); },
			{2, {"DerivedNetException: odd"}}, 1},
		{"TLS", [](ErrorHandler& h) { h.exception(Poco::Net::CertificateValidationException("expired")); },
			{3043, {"Certificate validation error: expired"}}, 0},
		{"std::exception", [](ErrorHandler& h) { h.exception(std::runtime_error("boom")); }, {1, {"boom"}}, 1},
		{"unknown", [](ErrorHandler& h) { h.exception(); }, {0, {}}, 1},
	};
	for (const Case& c : cases)
	{
		const auto outcome = handle(c.raise);
		// Comparing with a list of one entry also fails when the exception was logged twice or not
		// at all.
		EXPECT_EQ(outcome.first, std::vector<Logged>{c.expected}) << c.what;
		EXPECT_EQ(outcome.second, c.shutDowns) << c.what;
	}
}

TEST(ErrorHandlerWebTest, OnlyTheListedTypesThemselvesAreSpared)
{
	using namespace Poco::Net;
	// The pointers are to the base class, but each object keeps its real type, and dereferencing
	// passes that on to the check by reference.
	const std::vector<std::shared_ptr<Poco::Exception>> spared = {
		std::make_shared<SSLException>(), std::make_shared<SSLContextException>(), std::make_shared<InvalidCertificateException>(),
		std::make_shared<CertificateValidationException>(), std::make_shared<SSLConnectionUnexpectedlyClosedException>(),
		std::make_shared<NetException>(), std::make_shared<InvalidAddressException>(), std::make_shared<InvalidSocketException>(),
		std::make_shared<ServiceNotFoundException>(), std::make_shared<ConnectionAbortedException>(),
		std::make_shared<ConnectionRefusedException>(), std::make_shared<DNSException>(), std::make_shared<HostNotFoundException>(),
		std::make_shared<NoAddressFoundException>(), std::make_shared<InterfaceNotFoundException>(),
		std::make_shared<NoMessageException>(), std::make_shared<MessageException>(), std::make_shared<MultipartException>(),
		std::make_shared<HTTPException>(), std::make_shared<NotAuthenticatedException>(),
		std::make_shared<UnsupportedRedirectException>(), std::make_shared<FTPException>(), std::make_shared<SMTPException>(),
		std::make_shared<POP3Exception>(), std::make_shared<ICMPException>(), std::make_shared<NTPException>(),
		std::make_shared<HTMLFormException>(), std::make_shared<WebSocketException>(),
		std::make_shared<UnsupportedFamilyException>(), std::make_shared<AddressFamilyMismatchException>(),
		std::make_shared<ConnectionResetException>(),
	};
	for (const auto& e : spared)
		EXPECT_TRUE(ErrorHandler::isWebRelated(*e)) << e->name();

	// ICMPFragmentationException derives from the listed ICMPException and is still fatal, so the
	// check must compare exact types; a cast to the base class would spare it.
	const std::vector<std::shared_ptr<Poco::Exception>> fatal = {
		std::make_shared<ICMPFragmentationException>(), std::make_shared<DerivedNetException>("x"),
		std::make_shared<Poco::IOException>(), std::make_shared<Poco::TimeoutException>(), std::make_shared<Poco::Exception>("base"),
	};
	for (const auto& e : fatal)
		EXPECT_FALSE(ErrorHandler::isWebRelated(*e)) << e->name();
}

TEST(ErrorHandlerConsoleTest, WithoutLogSystemEveryExceptionEndsTheDaemon)
{
	// The pointer is static and shared by the tests in this process, so each one has to leave it
	// null for this precondition to hold.
	ASSERT_EQ(KemLogSystem::pLogger, nullptr);
	RecordingHandler handler;

	testing::internal::CaptureStdout();
	// With a log system this same exception is spared; without one it is printed and ends the
	// daemon.
	handler.exception(Poco::Net::ConnectionResetException("peer"));
	const std::string network = testing::internal::GetCapturedStdout();
	// Searches for the ending instead of comparing the whole output, so text printed before it
	// does not matter.
	EXPECT_NE(network.find(" POCO EXCEPTION CATCHED BY ErrorHandler: Connection reset by peer: peer\n"), std::string::npos)
		<< network;
	EXPECT_EQ(handler.shutDowns, 1);

	testing::internal::CaptureStdout();
	handler.exception(std::logic_error("bad"));
	const std::string standard = testing::internal::GetCapturedStdout();
	EXPECT_NE(standard.find(" EXCEPTION CATCHED BY ErrorHandler: bad\n"), std::string::npos) << standard;
	EXPECT_EQ(handler.shutDowns, 2);

	testing::internal::CaptureStdout();
	// An unknown exception has no text to show, so nothing is printed, yet the termination is
	// still counted.
	handler.exception();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(handler.shutDowns, 3);
}

namespace {

class HoldingChannel: public Poco::Channel
	// Holds every message until the test lets go, so that a thread stays inside the log system.
{
public:
	// Waiting gives up the mutex, so the two methods below can take it while a thread is held
	// here. Once released, later messages pass straight through, because the flag is not reset.
	void log(const Poco::Message&) override
	{
		std::unique_lock<std::mutex> lock(_mutex);
		_entered = true;
		_changed.notify_all();
		_changed.wait(lock, [this] { return _released; });
	}

	// Returns false after 30 seconds if no message arrives, instead of blocking the test run
	// forever.
	bool waitUntilEntered()
	{
		std::unique_lock<std::mutex> lock(_mutex);
		return _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _entered; });
	}

	// Not named release(): that would hide the reference count's release() from the AutoPtr that holds this channel.
	void letGo()
	{
		// The flag changes under the mutex, so a thread about to wait cannot miss the
		// notification.
		std::lock_guard<std::mutex> lock(_mutex);
		_released = true;
		_changed.notify_all();
	}

private:
	// Guards both flags below; the condition variable serves both waits, which is why each wait
	// checks its own flag.
	std::mutex _mutex;
	std::condition_variable _changed;
	bool _entered = false;
	bool _released = false;
};

} // namespace

TEST(ErrorHandlerShutDownTest, TheLogSystemIsNotDeletedUnderAnExceptionBeingLogged)
{
	ZT::Test::TestDatabase db;
	KemLogSystem::replaceLogger(new KemLogSystem("BACnet Server", 1));
	Poco::AutoPtr<HoldingChannel> holding = new HoldingChannel;
	// The channel has to be in place before the thread starts, otherwise the message would go
	// through without being held.
	Poco::Logger::get("BACnet Server").setChannel(holding);

	// A thread that would not end throws while the daemon's shut-down deletes the log system.
	RecordingHandler handler;
	std::thread thrower([&] { handler.exception(Poco::IOException("disk gone")); });
	// Without this wait the log system could be replaced before the handler reaches it, and the
	// test would no longer exercise the overlap.
	ASSERT_TRUE(holding->waitUntilEntered());

	std::mutex mutex;
	std::condition_variable changed;
	bool deleted = false;
	std::thread shutDown([&] {
		// The flag is set after this call returns, so it stays false for as long as the
		// replacement is waiting for the logging thread.
		KemLogSystem::replaceLogger(nullptr);
		std::lock_guard<std::mutex> lock(mutex);
		deleted = true;
		changed.notify_all();
	});
	{
		// The block ends the lock before the joins; the other thread needs this mutex to set its
		// flag, and holding it would deadlock.
		std::unique_lock<std::mutex> lock(mutex);
		// A false result is the good one: 500 ms passed and the replacement had still not
		// finished.
		EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return deleted; }))
			<< "the log system was deleted while the handler was logging through it";
	}
	// Releasing comes first: the handler can then finish logging, which in turn lets the
	// replacement complete. Joining before this would wait forever.
	holding->letGo();
	thrower.join();
	shutDown.join();
	EXPECT_EQ(KemLogSystem::pLogger, nullptr);
	// Read after the join, so the thread's increment is visible. The disk error is not a listed
	// type and therefore counts as one termination.
	EXPECT_EQ(handler.shutDowns, 1);

	// Afterwards the handler finds no log system and writes to the console.
	testing::internal::CaptureStdout();
	handler.exception(Poco::IOException("disk gone"));
	EXPECT_NE(testing::internal::GetCapturedStdout().find(" POCO EXCEPTION CATCHED BY ErrorHandler: I/O error: disk gone"),
		std::string::npos);
	// The logger is the process's: the tests after this one find it without the holding channel.
	Poco::Logger::get("BACnet Server").setChannel(nullptr);
}
