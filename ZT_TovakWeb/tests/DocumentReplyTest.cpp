// The framing of GET documents, served by Poco's HTTP server on loopback and read by its client: a document of
// any size leaves whole with its Content-Length, and a reader that fails half-way sends nothing of what it
// wrote, so that the handler still answers with an error instead of a document cut off under status 200.

#include "support/LoopbackHttpServer.h"

#include "WS/BACnetWS/Core/DocumentReply.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/NumberParser.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using ZT::TovakWeb::BACnetWS::DocumentReply;

namespace {

/// The body of a document of the given size: a running pattern, so that a lost or doubled piece shows.
std::string document(std::size_t size)
{
	std::string text;
	for (std::size_t i = 0; i < size; ++i)
		text += static_cast<char>('a' + i % 23);
	return text;
}

/// GET /?size=N&fail=1&compress=1: writes a document of N bytes in pieces of 1000, flushing after each, as
/// the markup writers do, and throws after the last one when fail is set, which the handler answers with
/// status 500 as the handler guard does. Chunks are asked for as the method frame does for every GET of
/// HTTP/1.1; compress announces a Content-Encoding (the bytes stay as they are, which the client does not
/// look at).
class DocumentHandler: public Poco::Net::HTTPRequestHandler
{
public:
	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
	{
		const Poco::URI uri(request.getURI());
		std::size_t size = 0;
		bool fail = false;
		for (const auto& parameter : uri.getQueryParameters())
		{
			if (parameter.first == "size")
				size = Poco::NumberParser::parseUnsigned(parameter.second);
			if (parameter.first == "fail")
				fail = true;
			if (parameter.first == "compress")
				response.set("Content-Encoding", "gzip");
		}
		if (response.getVersion() == Poco::Net::HTTPMessage::HTTP_1_1)
			response.setChunkedTransferEncoding(true);
		response.setContentType("text/plain");
		const std::string body = document(size);
		try
		{
			DocumentReply reply(response);
			for (std::size_t at = 0; at < body.size(); at += 1000)
				reply.stream() << body.substr(at, 1000) << std::flush;
			if (fail)
				throw std::runtime_error("the reader failed");
			reply.finish();
		}
		catch (const std::runtime_error&)
		{
			if (!response.sent())
			{
				response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
				response.setChunkedTransferEncoding(false);
				response.erase("Content-Encoding");
				response.sendBuffer("failed", 6);
			}
		}
	}
};

class Factory: public Poco::Net::HTTPRequestHandlerFactory
{
public:
	Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
	{
		return new DocumentHandler;
	}
};

} // namespace

TEST(DocumentReplyTest, ADocumentLeavesWholeWithItsLengthOrNotAtAll)
{
	ZT::Test::LoopbackHttpServer server(new Factory);
	struct Case
	{
		std::size_t size;
		bool fail;
		const std::string& version;
		bool compressed;
	};
	// Sizes around and far beyond what one write of the socket takes, so that a document sent before it is
	// complete would show in the framing or in what a failing reader leaves behind.
	const std::size_t large = 65536;
	const Case cases[] = {
		{0, false, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{large, false, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{large + 1, false, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{3 * large + 500, false, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_0, false},
		{2500, true, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{large + 2500, true, Poco::Net::HTTPMessage::HTTP_1_1, false},
		{3 * large + 2500, true, Poco::Net::HTTPMessage::HTTP_1_0, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_1, true},
		{large + 2500, false, Poco::Net::HTTPMessage::HTTP_1_1, true},
		{large + 2500, true, Poco::Net::HTTPMessage::HTTP_1_1, true},
	};
	// One session for the whole table: a document sent with its length keeps the connection usable.
	Poco::Net::HTTPClientSession session("127.0.0.1", server.port());
	session.setTimeout(Poco::Timespan(10, 0));
	for (const Case& c : cases)
	{
		const std::string path = "/?size=" + std::to_string(c.size) + (c.fail ? "&fail=1" : "")
			+ (c.compressed ? "&compress=1" : "");
		SCOPED_TRACE(path + " " + c.version);
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, c.version);
		session.sendRequest(request);
		Poco::Net::HTTPResponse response;
		std::string body;
		Poco::StreamCopier::copyToString(session.receiveResponse(response), body);
		EXPECT_FALSE(response.getChunkedTransferEncoding());
		if (c.fail)
		{
			EXPECT_EQ(response.getStatus(), Poco::Net::HTTPResponse::HTTP_INTERNAL_SERVER_ERROR);
			EXPECT_EQ(body, "failed") << "nothing of the failed document reaches the client";
			continue;
		}
		EXPECT_EQ(response.getStatus(), Poco::Net::HTTPResponse::HTTP_OK);
		EXPECT_EQ(response.getContentLength64(), static_cast<Poco::Int64>(c.size));
		EXPECT_EQ(body, document(c.size)) << "what was written arrives once and in order";
	}
}
