// The request factory's decisions for requests from other machines, which loopback tests cannot send: a
// request object that only carries a method, a URI, headers and the two addresses.

#include "support/DatabaseFixture.h"

#include "WS/AuthInvalidHandler.h"
#include "WS/BadRequestHandler.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"
#include "WS/InternalErrorHandler.h"
#include "WS/OptionsHandler.h"
#include "WS/TOVAKRequestHandlerFactory.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogQueueChannel.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Logger.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// Implements the members that Poco's server request leaves pure virtual, so the factory can choose
// a handler without a socket. The body is an empty stream, so this fits routing only: it carries
// no content for a handler to read.
class RemoteRequest: public Poco::Net::HTTPServerRequest
{
public:
	// The client is a bare numeric address, IPv4 or IPv6 without brackets, since the port is
	// passed separately.
	RemoteRequest(const std::string& method, const std::string& uri, const std::string& client):
		_client(client, 40000),
		_server("127.0.0.1", 8080),
		_params(new Poco::Net::HTTPServerParams)
	{
		setMethod(method);
		setURI(uri);
	}

	std::istream& stream() override { return _body; }
	const Poco::Net::SocketAddress& clientAddress() const override { return _client; }
	const Poco::Net::SocketAddress& serverAddress() const override { return _server; }
	const Poco::Net::HTTPServerParams& serverParams() const override { return *_params; }
	// Throws instead of returning a dummy, so a routing step that tried to answer by itself would
	// fail the test rather than go unnoticed.
	Poco::Net::HTTPServerResponse& response() const override { throw Poco::NotImplementedException("no response"); }
	bool secure() const override { return false; }

private:
	std::istringstream _body;
	Poco::Net::SocketAddress _client;
	Poco::Net::SocketAddress _server;
	// The counted pointer takes over the object created in the constructor and frees it with the
	// request.
	Poco::Net::HTTPServerParams::Ptr _params;
};

class RequestRoutingTest: public ZT::Test::DatabaseTest
{
protected:
	// Makes a new factory for each call and returns the class name of the handler it chose. The
	// handler is never run.
	std::string route(const std::string& method, const std::string& uri, const std::string& client)
	{
		// Declared before the handler, so that it is destroyed after it.
		RemoteRequest request(method, uri, client);
		ZT::TovakWeb::TOVAKRequestHandlerFactory factory;
		const std::unique_ptr<Poco::Net::HTTPRequestHandler> handler(factory.createRequestHandler(request));
		// typeid gives the dynamic class only for an expression of a polymorphic type, hence the
		// reference to the object and not the pointer.
		const Poco::Net::HTTPRequestHandler& h = *handler;
		return typeid(h).name();
	}

	// The spelling of a type name is up to the compiler, so the expected side takes it from
	// type_info too; as strings, both names appear in a failure.
	static std::string nameOf(const std::type_info& type)
	{
		return type.name();
	}
};

} // namespace

// Reads and OPTIONS pass from another machine, writes end at AuthInvalidHandler, and the same PUT
// passes from either loopback address. The token POST is the one write in the table that another
// machine may send.
TEST_F(RequestRoutingTest, WithoutAnIssuerOnlyThisMachineMayWrite)
{
	using namespace ZT::TovakWeb;
	struct Case
	{
		const char* method;
		const char* uri;
		const char* client;
		std::string handler;
	};
	const Case cases[] = {
		{"GET", "/bacnetws/.bacnet", "192.0.2.7", nameOf(typeid(BACnetWS::GetHandler))},
		{"OPTIONS", "/bacnetws/apps", "192.0.2.7", nameOf(typeid(OptionsHandler))},
		{"PUT", "/bacnetws/apps/apps/1", "192.0.2.7", nameOf(typeid(AuthInvalidHandler))},
		{"POST", "/bacnetws/tovak-system", "192.0.2.7", nameOf(typeid(AuthInvalidHandler))},
		{"PUT", "/bacnetws/tovak-system/tovak-reboot/reboot", "192.0.2.7", nameOf(typeid(AuthInvalidHandler))},
		{"PUT", "/bacnetws/tovak-system/bacnet-setup-restart", "2001:db8::1", nameOf(typeid(AuthInvalidHandler))},
		{"DELETE", "/bacnetws/reports/reports/1", "2001:db8::1", nameOf(typeid(AuthInvalidHandler))},
		{"POST", "/bacnetws/.auth/int/token", "192.0.2.7", nameOf(typeid(BACnetWS::PostHandler))},
		{"PUT", "/bacnetws/apps/apps/1", "127.0.0.1", nameOf(typeid(BACnetWS::PutHandler))},
		{"PUT", "/bacnetws/apps/apps/1", "::1", nameOf(typeid(BACnetWS::PutHandler))},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.method) + " " + c.uri + " from " + c.client);
		EXPECT_EQ(route(c.method, c.uri, c.client), c.handler);
	}
	// One matching entry is enough: the OR keeps an earlier match whatever entries follow. The
	// parameters must be exactly the client's address.
	bool logged = false;
	for (const auto& entry : log.entries())
		logged = logged || (entry.definition == 3055 && entry.params == std::vector<std::string>{"192.0.2.7"});
	EXPECT_TRUE(logged);
}

// The first GET is the one that gets its GetHandler while the row is there, so the 500 comes from
// the deleted row alone.
TEST_F(RequestRoutingTest, ASettingsRowThatCannotBeReadAnswers500InsteadOfEndingTheDaemon)
{
	exec("DELETE FROM tk_auth_ext");
	EXPECT_EQ(route("GET", "/bacnetws/.bacnet", "192.0.2.7"), nameOf(typeid(ZT::TovakWeb::InternalErrorHandler)));
	EXPECT_EQ(route("GET", "/bacnetws/.info", "192.0.2.7"), nameOf(typeid(ZT::TovakWeb::BACnetWS::GetHandler)))
		<< "an exempt request does not need the row";
}

// Unlike the row of tk_auth_ext, a missing row here is no error: reads still pass, and the same
// PUT is refused or routed by the client's address alone.
TEST_F(RequestRoutingTest, AMissingIssuerRowIsTheIssuerOfANewDatabaseWhichLetsNoOtherMachineWrite)
{
	exec("DELETE FROM tk_auth_int");
	EXPECT_EQ(route("GET", "/bacnetws/.bacnet", "192.0.2.7"), nameOf(typeid(ZT::TovakWeb::BACnetWS::GetHandler)));
	EXPECT_EQ(route("PUT", "/bacnetws/.auth/int/user", "192.0.2.7"), nameOf(typeid(ZT::TovakWeb::AuthInvalidHandler)));
	EXPECT_EQ(route("PUT", "/bacnetws/.auth/int/user", "127.0.0.1"), nameOf(typeid(ZT::TovakWeb::BACnetWS::PutHandler)));
}

// PATCH ends at BadRequestHandler, yet all five entries are there. The escaped dot of the path is
// decoded in 3006 and 3005. The escaped ampersand stays escaped in 3006, where it would otherwise
// read as a separator, and is decoded only in the query text of 3007.
TEST_F(RequestRoutingTest, EveryRequestLeavesItsFiveAccessLogEntriesFirst)
{
	EXPECT_EQ(route("PATCH", "/bacnetws/%2Einfo?alt=json&x=%26", "127.0.0.1"), nameOf(typeid(ZT::TovakWeb::BadRequestHandler)));
	std::vector<ZT::Test::LogCapture::Entry> access;
	for (const auto& entry : log.entries())
	{
		// The range also spans 3002 to 3004, so an unexpected entry with one of those numbers
		// breaks the comparison.
		if (entry.definition >= 3001 && entry.definition <= 3008)
			access.push_back(entry);
	}
	const std::vector<ZT::Test::LogCapture::Entry> expected = {
		{3001, {"127.0.0.1"}},
		{3006, {"/bacnetws/.info?alt=json&x=%26"}},
		{3005, {"/bacnetws/.info"}},
		{3007, {"alt=json&x=&"}},
		{3008, {"PATCH"}},
	};
	EXPECT_EQ(access, expected);
}

TEST_F(RequestRoutingTest, TheAccessLogIsKeptWholeAtTheDebugLevelAndNotAtTheUsualOne)
{
	// The access log's definitions have the debug priority (7): the usual level 6 keeps none of them, and
	// once the log knows that, the factory stops forming them; 7 keeps all five of every request.
	struct Case
	{
		int level;
		std::vector<int> perRequest;
	};
	const Case cases[] = {
		{6, {}},
		{7, {3001, 3006, 3005, 3007, 3008}},
		{8, {3001, 3006, 3005, 3007, 3008}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE("level " + std::to_string(c.level));
		// Emptied before the restart, so that the rows of the previous level are not counted for
		// this one.
		exec("DELETE FROM lg_log");
		log.restart(c.level);
		std::vector<int> expected;
		// Three requests make 15 expected entries at levels 7 and 8 and none at level 6.
		for (int i = 0; i < 3; ++i)
		{
			route("GET", "/bacnetws/.info?n=" + std::to_string(i), "192.0.2.7");
			expected.insert(expected.end(), c.perRequest.begin(), c.perRequest.end());
			// The log's writer has handled this request's entries before the next request is routed.
			ZT::Utility::LogQueueChannel::Ptr queue =
				Poco::Logger::get("BACnet Server").getChannel().cast<ZT::Utility::LogQueueChannel>();
			// The cast gives a null pointer when the logger's channel is of another class.
			ASSERT_TRUE(queue);
			for (int wait = 0; wait < 500 && queue->queued() > 0; ++wait)
				Poco::Thread::sleep(10);
		}
		std::vector<int> access;
		std::vector<std::string> queries;
		for (const auto& entry : log.entries())
		{
			if (entry.definition >= 3001 && entry.definition <= 3008)
				access.push_back(entry.definition);
			// The differing n shows that each request stored its own values, in the order of the
			// requests.
			if (entry.definition == 3007)
				queries.push_back(entry.params.at(0));
		}
		EXPECT_EQ(access, expected);
		if (!c.perRequest.empty())
		{
			EXPECT_EQ(queries, (std::vector<std::string>{"n=0", "n=1", "n=2"}));
		}
	}
}

// Fills the queue while the database is held, routes one request into the full queue, then
// releases the database and routes a second one that finds room.
TEST_F(RequestRoutingTest, WhileTheLogQueueIsFullARequestsAccessEntriesAreCountedAsDropped)
{
	ZT::Utility::LogQueueChannel::Ptr queue =
		Poco::Logger::get("BACnet Server").getChannel().cast<ZT::Utility::LogQueueChannel>();
	ASSERT_TRUE(queue);
	// Lives outside the block because it is checked only after the database is free again.
	unsigned long long droppedByTheRequest = 0;
	{
		// With the database held, the log's writer stays in the batch it took (whenever it took it) and the queue
		// fills up to its bound: the first entry dropped shows it full.
		ZT::Utility::Data::TulDbSession::ExclusiveUse busy(*ZT::Utility::Data::pDB);
		const unsigned long long droppedBefore = queue->dropped();
		// The bound of four times the capacity ends the loop even if nothing is ever dropped; the
		// assertion after it then reports that.
		for (std::size_t i = 0; i < 4 * queue->capacity() && queue->dropped() == droppedBefore; ++i)
			ZT::Utility::KemLogSystem::pLogger->log(ZT::Utility::Message2(3009, "filling"));
		ASSERT_GT(queue->dropped(), droppedBefore) << "the queue never filled up to its bound";
		// A new starting count, so that the filler's own dropped entry is not charged to the
		// request.
		const unsigned long long before = queue->dropped();
		route("GET", "/bacnetws/.info?n=full", "192.0.2.7");
		// Read while the database is still held: once the writer runs again the count no longer
		// belongs to this request alone.
		droppedByTheRequest = queue->dropped() - before;
	}
	EXPECT_EQ(droppedByTheRequest, 5u);
	// The writer stores the full queue and then the request's entries; on a loaded machine that takes seconds.
	const auto drained = [&queue]
	{
		// At most 6000 waits of 10 ms, one minute.
		for (int wait = 0; wait < 6000 && queue->queued() > 0; ++wait)
			Poco::Thread::sleep(10);
		return queue->queued() == 0;
	};
	// The second request must wait for this, or its entries could be dropped as well.
	ASSERT_TRUE(drained()) << "the log's writer never stored the full queue";
	route("GET", "/bacnetws/.info?n=room", "192.0.2.7");
	ASSERT_TRUE(drained()) << "the log's writer never stored the request's entries";

	const unsigned long long dropped = queue->dropped();
	unsigned long long counted = 0;
	std::vector<int> access;
	std::vector<std::string> queries;
	for (const auto& entry : log.entries())
	{
		// The drops may be reported in several entries, each with its own number, so they are
		// summed.
		if (entry.definition == ZT::Utility::LogQueueChannel::DROPPED_DEFINITION)
			counted += std::stoull(entry.params.at(0));
		// The filler's 3009 lies just outside the range, so only the second request's five entries
		// remain.
		if (entry.definition >= 3001 && entry.definition <= 3008)
			access.push_back(entry.definition);
		if (entry.definition == 3007)
			queries.push_back(entry.params.at(0));
	}
	EXPECT_EQ(counted, dropped) << "the skipped entries are counted in the log with the others dropped";
	EXPECT_EQ(access, (std::vector<int>{3001, 3006, 3005, 3007, 3008})) << "once there is room, all five in order";
	EXPECT_EQ(queries, (std::vector<std::string>{"n=room"}));
}
