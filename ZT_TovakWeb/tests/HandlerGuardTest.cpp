// Failures inside request handlers, served by Poco's HTTP server on loopback: whatever a handler throws is
// answered once (500, or the handler's own failure reply), never twice, and never leaves the request thread.

#include "support/DatabaseFixture.h"
#include "support/LoopbackHttpServer.h"

#include "WS/HandlerGuard.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <stdexcept>

using ZT::TovakWeb::HandlerGuard;

namespace {

/// Each path is one way of failing.
class FailingHandler: public Poco::Net::HTTPRequestHandler
{
public:
	// The work runs inside the guard, which gets a failure callback for "/std" alone; the other
	// paths pass an empty one and so get the guard's own answer.
	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
	{
		const std::string path = request.getURI();
		HandlerGuard::run("FailingHandler", response, [&]
		{
			if (path == "/poco")
				throw Poco::FileNotFoundException("/var/www/missing");
			if (path == "/std")
				throw std::runtime_error("database is locked");
			// The reply is already on its way when this throws, so the client must still see 200
			// and "ok"; the failure shows only in the log.
			if (path == "/after-send")
			{
				response.setContentLength(2);
				response.send() << "ok";
				throw std::runtime_error("after the reply");
			}
			// An int is no std::exception, so only a catch-all handler can stop it.
			if (path == "/int")
				throw 42;
			// The length is set before send(), which writes the headers.
			response.setContentLength(4);
			response.send() << "fine";
		},
		path == "/std" ? HandlerGuard::Failure([&](const std::string& failure)
		{
			// The test expects the body "Exception" here, so the text handed to the callback must
			// not be the message "database is locked".
			HandlerGuard::sendStatus(response, Poco::Net::HTTPResponse::HTTP_NOT_FOUND, failure);
		}) : HandlerGuard::Failure());
	}
};

class Factory: public Poco::Net::HTTPRequestHandlerFactory
{
public:
	Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
	{
		return new FailingHandler;
	}
};

class HandlerGuardTest: public ZT::Test::DatabaseTest
{
protected:
	// Opens a new connection for each request, so every call also shows that the server still
	// accepts clients after the failure before it.
	std::pair<int, std::string> get(const std::string& path)
	{
		Poco::Net::HTTPClientSession session("127.0.0.1", server.port());
		session.setTimeout(Poco::Timespan(10, 0));
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
		session.sendRequest(request);
		Poco::Net::HTTPResponse response;
		std::string body;
		Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
		return {response.getStatus(), body};
	}

	// As a member of the derived class it is built after the base fixture's database and log and
	// destroyed before them, so requests find both in place.
	ZT::Test::LoopbackHttpServer server{new Factory};
};

} // namespace

TEST_F(HandlerGuardTest, EveryFailureIsAnsweredOnceAndTheServerGoesOn)
{
	struct Case
	{
		const char* path;
		int status;
		const char* body;
	};
	const Case cases[] = {
		{"/poco", 500, ""},
		{"/std", 404, "Exception"},
		{"/int", 500, ""},
		{"/after-send", 200, "ok"},
		{"/", 200, "fine"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.path);
		const auto reply = get(c.path);
		EXPECT_EQ(reply.first, c.status);
		EXPECT_EQ(reply.second, c.body);
	}
	int logged = 0;
	for (const auto& entry : log.entries())
	{
		if (entry.definition == 3054)
			++logged;
	}
	// Four of the five paths throw, and each leaves one entry 3054, even where the reply had
	// already gone out; "/" adds none.
	EXPECT_EQ(logged, 4);
}
