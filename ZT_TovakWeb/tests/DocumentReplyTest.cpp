// The framing of GET documents, served by Poco's HTTP server on loopback and read by its client: a document
// that fits the held size leaves with its Content-Length, a larger one in chunks, and a reader that fails
// half-way leaves the client what it wrote, as when every document was streamed.

#include "support/LoopbackHttpServer.h"

#include "ZT_TovakWeb/WS/BACnetWS/DocumentReply.h"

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
/// the markup writers do, and throws after the last one when fail is set. Chunks are asked for as the
/// method frame does for every GET of HTTP/1.1; compress announces a Content-Encoding (the bytes stay as
/// they are, which the client does not look at).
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

TEST(DocumentReplyTest, ADocumentIsSentWithItsLengthUnlessItOutgrowsTheHeldSize)
{
	ZT::Test::LoopbackHttpServer server(new Factory);
	struct Case
	{
		std::size_t size;
		bool fail;
		const std::string& version;
		bool chunked;
		bool compressed;
	};
	const std::size_t held = DocumentReply::HELD_SIZE;
	const Case cases[] = {
		{0, false, Poco::Net::HTTPMessage::HTTP_1_1, false, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_1, false, false},
		{held, false, Poco::Net::HTTPMessage::HTTP_1_1, false, false},
		{held + 1, false, Poco::Net::HTTPMessage::HTTP_1_1, true, false},
		{3 * held + 500, false, Poco::Net::HTTPMessage::HTTP_1_1, true, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_0, false, false},
		{2500, true, Poco::Net::HTTPMessage::HTTP_1_1, true, false},
		{held + 2500, true, Poco::Net::HTTPMessage::HTTP_1_1, true, false},
		{401, false, Poco::Net::HTTPMessage::HTTP_1_1, true, true},
		{0, false, Poco::Net::HTTPMessage::HTTP_1_1, true, true},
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
		EXPECT_EQ(response.getStatus(), Poco::Net::HTTPResponse::HTTP_OK);
		EXPECT_EQ(response.getChunkedTransferEncoding(), c.chunked);
		if (!c.chunked)
		{
			EXPECT_EQ(response.getContentLength64(), static_cast<Poco::Int64>(c.size));
		}
		EXPECT_EQ(body, document(c.size)) << "what was written arrives once and in order, also from a failed reader";
	}
}
