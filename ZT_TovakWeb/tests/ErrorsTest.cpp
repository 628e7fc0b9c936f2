// The error replies of the REST service: numbers, statuses and texts, and the replies as an HTTP client
// receives them from a real server on loopback, with the log entries they leave.

#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"

#include "support/LogCapture.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;
using ZT::Test::LogCapture;
using ZT::TovakWeb::BACnetWS::Errors;
using ZT::TovakWeb::BACnetWS::Options;

namespace {

// One signature for every member lets the map hold them all: each lambda passes the detail on or
// drops it, so the handler can call any reply without knowing which kind it is.
typedef std::function<void(const Options&, HTTPServerResponse&, const std::string&)> Reply;

// Every reply of Errors by name; the detail is ignored by the members that take none.
const std::map<std::string, Reply> REPLIES = {
	{"sendNoContentMessage", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendNoContentMessage(o, r); }},
	{"sendDataNotFound", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendDataNotFound(o, r); }},
	{"sendBadPathSyntax", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendBadPathSyntax(o, r); }},
	{"sendErrorBadValueFormat", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorBadValueFormat(o, r, d); }},
	{"sendErrorBadMethod", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorBadMethod(o, r, d); }},
	{"sendErrorParamOutOfRange", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorParamOutOfRange(o, r, d); }},
	{"sendErrorNotRepresentable", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorNotRepresentable(o, r); }},
	{"sendErrorWriteFailed", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorWriteFailed(o, r, d); }},
	{"sendErrorCannotDelete", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorCannotDelete(o, r); }},
	{"sendErrorCannotCreate", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorCannotCreate(o, r); }},
	{"sendErrorValueOutOfRange", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorValueOutOfRange(o, r); }},
	{"sendErrorNotWritable", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorNotWritable(o, r); }},
	{"sendErrorCommunicationFailed", [](const Options& o, HTTPServerResponse& r, const std::string&) { Errors::sendErrorCommunicationFailed(o, r); }},
	{"sendErrorNotAuthenticated", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorNotAuthenticated(o, r, d); }},
	{"sendErrorAuthInvalid", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorAuthInvalid(o, r, d); }},
	{"sendErrorMissingParameter", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorMissingParameter(o, r, d); }},
	{"sendErrorBadParameterSyntax", [](const Options& o, HTTPServerResponse& r, const std::string& d) { Errors::sendErrorBadParameterSyntax(o, r, d); }},
};

// The name is shared by both ends: get() sets the header and ReplyHandler reads it. The detail
// travels outside the query because the options are parsed from the whole query, and each
// parameter there leaves a log entry 3031 of its own.
const char* const DETAIL_HEADER = "X-Detail";

/// Answers /<member name>?<query> with that member of Errors, the options parsed from the query and the
/// detail from the request header X-Detail, as a REST handler does.
class ReplyHandler: public Poco::Net::HTTPRequestHandler
{
public:
	// The options are parsed before the reply is sent, so their log entries come before the entry
	// of the reply itself; the expected log of the cases relies on that order.
	void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override
	{
		Poco::URI uri(request.getURI());
		Options options;
		options.parseOptionsFromQuery(uri.getQuery());
		// substr(1) drops the leading slash, so "/sendDataNotFound" looks up "sendDataNotFound". A
		// name that is not in the map makes at() throw std::out_of_range, so a member newly used
		// in a test needs its entry in REPLIES first.
		REPLIES.at(uri.getPath().substr(1))(options, response, request.get(DETAIL_HEADER, ""));
	}
};

class ReplyHandlerFactory: public Poco::Net::HTTPRequestHandlerFactory
{
public:
	Poco::Net::HTTPRequestHandler* createRequestHandler(const HTTPServerRequest&) override
	{
		// The server asks for a handler per request and deletes it afterwards, so the handler must
		// come from new and can keep nothing from one request to the next.
		return new ReplyHandler;
	}
};

// What a test compares, copied out of the response. get() fills it by aggregate initialization, so
// the order of the fields here must match the order of the values there.
struct Received
{
	int status;
	std::string reason;
	std::string contentType;
	// Poco reports -1 when the header is absent, so an expected 0 also proves that a
	// Content-Length was sent.
	std::streamsize contentLength;
	// Whether the reply carried a WWW-Authenticate header.
	bool challenge;
	std::string body;
};

/// A real HTTP server on a free loopback port and one keep-alive client session to it, so that a reply
/// whose framing is off spoils the next one.
class ErrorReplies: public ::testing::Test
{
protected:
	// Port 0 lets the system pick a free port. The socket is bound as soon as it is constructed,
	// so _server.port() already gives the real port to the session, before start() is called. The
	// server takes over the factory and the parameters.
	ErrorReplies():
		_server(new ReplyHandlerFactory, Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0)),
			new Poco::Net::HTTPServerParams),
		_session("127.0.0.1", _server.port())
	{
		_server.start();
		_session.setKeepAlive(true);
		// Ten seconds, zero microseconds. A reply shorter than its announced length would leave
		// the client waiting for the rest; the limit turns that into an exception instead of a
		// hanging test.
		_session.setTimeout(Poco::Timespan(10, 0));
	}

	// This body runs before the members are destroyed, while the keep-alive session may still be
	// connected; passing true aborts such a connection rather than waiting for the client to end
	// it.
	~ErrorReplies() override
	{
		_server.stopAll(true);
	}

	// Sends one request over the shared session and returns the complete reply. The "?" is added
	// only for a non-empty query, and the detail header is set even when empty, which the handler
	// reads the same as a missing one.
	Received get(const std::string& member, const std::string& query = "", const std::string& detail = "")
	{
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/" + member + (query.empty() ? "" : "?" + query),
			Poco::Net::HTTPMessage::HTTP_1_1);
		request.set(DETAIL_HEADER, detail);
		_session.sendRequest(request);
		HTTPResponse response;
		std::istream& in = _session.receiveResponse(response);
		// The headers are complete once receiveResponse() returns, so they are taken first; the
		// body starts empty and is filled by the copy below.
		Received received{response.getStatus(), response.getReason(), response.getContentType(),
			response.getContentLength(), response.has("WWW-Authenticate"), ""};
		// The body has to be read to its end: bytes left on the connection would otherwise be in
		// the way of the next reply on it.
		Poco::StreamCopier::copyToString(in, received.body);
		return received;
	}

	// Must stay declared before _session, whose initializer asks the server for its port.
	Poco::Net::HTTPServer _server;
	Poco::Net::HTTPClientSession _session;
};

} // namespace

TEST(Errors, StatusOfEveryErrorNumber)
{
	// Keyed by HTTP status. The last list mixes numbers that have a text, such as 1024 and 1038,
	// with numbers that have none: 22, the neighbours of the known ranges (-1, 47, 1023, 1042) and
	// the limits of int. The smallest int is written as a subtraction because 2147483648 does not
	// fit an int.
	const std::map<int, std::vector<int>> statuses = {
		{400, {3, 5, 8, 28, 1026, 1028, 1030, 1035}},
		{401, {1, 2, 33, 34, 1036}},
		{403, {4, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 29, 30, 31, 32, 35, 37, 38, 39,
			41, 42, 43, 44, 45, 1027, 1029, 1031, 1032, 1033, 1034, 1037, 1040, 1041}},
		{404, {9, 10, 11, 40, 46}},
		{415, {36}},
		{500, {0, 1024, 1025, 1038, 1039, 22, 47, 1023, 1042, -1, 2147483647, -2147483647 - 1}},
	};
	// Remembers the numbers checked by the table, so that the sweep below covers just the others.
	std::set<int> listed;
	for (const auto& entry: statuses)
	{
		for (int number: entry.second)
		{
			EXPECT_EQ(Errors::getStatusCodeForErrorNumber(number), entry.first) << number;
			listed.insert(number);
		}
	}
	// Sweeps the gaps: -5 to -2, 48 to 1022 and 1043 to 1099 must all fall back to 500. A number
	// given another status in Errors but not entered in the table fails here.
	for (int number = -5; number < 1100; ++number)
	{
		if (!listed.count(number))
		{
			EXPECT_EQ(Errors::getStatusCodeForErrorNumber(number), 500) << number;
		}
	}
}

TEST(Errors, TextOfEveryErrorNumber)
{
	// Names without the number or spacing, which the loop below adds. 22 is missing on purpose of
	// the check: it has to give the unknown text.
	const std::map<int, std::string> names = {
		{0, "Unspecified error"}, {1, "Not authenticated"}, {2, "Not authorized"}, {3, "Bad parameter syntax"},
		{4, "Parameter not supported"}, {5, "Bad parameter value format"}, {6, "Parameter out of range"},
		{7, "Locale Not Supported"}, {8, "Bad path syntax"}, {9, "Data not found"}, {10, "Metadata not found"},
		{11, "Illegal metadata"}, {12, "Bad value format"}, {13, "Value out of range"}, {14, "Index out of range"},
		{15, "Not writable"}, {16, "Write failed"}, {17, "No paths provided"}, {18, "Requested count is zero"},
		{19, "Requested interval is zero"}, {20, "No history"}, {21, "No data available"}, {23, "Not an array"},
		{24, "Comm with the remote device failed"}, {25, "The readback failed"}, {26, "Inconsistent TLS settings"},
		{27, "Data not representable in requested format"}, {28, "Method not allowed for this data"},
		{29, "Requested data or range is too large"}, {30, "The requested data is too deep to process"},
		{31, "Creation of data or metadata not possible"}, {32, "Deletion of data or metadata not possible"},
		{33, "Authorization Expired"}, {34, "Invalid Authorization Information"}, {35, "Missing required parameter"},
		{36, "Unsupported media type"}, {37, "Unsupported data type"}, {38, "Invalid data type"},
		{39, "Inconsistent data or parameter values"}, {40, "Expired link or link context"},
		{41, "Value not readable"}, {42, "Duplicates data items are not allowed"},
		{43, "Data is uninitialized and has no value"}, {44, "Expired Context"},
		{45, "Cannot process the data atomically"}, {46, "Cannot follow reference to data"},
		{1024, "Internal Timeout"}, {1025, "Internal Error"}, {1026, "Invalid function name"},
		{1027, "Invalid target for function"}, {1028, "Bad function argument syntax"},
		{1029, "Function argument not supported"}, {1030, "Bad function argument format"},
		{1031, "Function argument out of range"}, {1032, "Inappropriate target datatype"},
		{1033, "Cannot have children"}, {1034, "Bad or unsupported Link target"}, {1035, "OAuth request is malformed"},
		{1036, "OAuth token is expired, malformed, or invalid"},
		{1037, "OAuth token does not have sufficient scope for the data"}, {1038, "Callback Failed"},
		{1039, "Client Action Failed"}, {1040, "Cannot have Value"}, {1041, "Test Failure"},
	};
	for (int number = -5; number < 1100; ++number)
	{
		// Three forms are expected. Below 1024 the text starts with a space and the number, so 9
		// gives " 9 Data not found", which follows the prefix "?" directly in a reply. From 1024
		// on it is the bare name, as "Internal Timeout" for 1024. A number without a name, such as
		// 22, gives " Unknown error" without its number.
		std::map<int, std::string>::const_iterator it = names.find(number);
		std::string expected = " Unknown error";
		if (it != names.end())
			expected = number < 1024 ? " " + std::to_string(number) + " " + it->second : it->second;
		EXPECT_EQ(Errors::getTextForErrorNumber(number), expected) << number;
	}
}

TEST_F(ErrorReplies, EveryReplyAsTheClientReceivesIt)
{
	// Each row is one request and all that it must cause. The rows run in order over one
	// connection and one log, so a row's position also fixes where its log entries are expected.
	const struct
	{
		const char* member;
		const char* query;
		const char* detail;
		int status;
		std::string body;
		// The entries this request adds, each a definition number with its parameters: {{3020,
		// {}}} is one entry without parameters, {} is no entry at all. {{3022, {""}}} differs from
		// both, as an empty detail is still logged as a parameter. For options the first parameter
		// is the position in the query, counted from 0.
		std::vector<LogCapture::Entry> logged;
	} cases[] = {
		{"sendDataNotFound", "", "", 404, "? 9 Data not found", {{3020, {}}}},
		{"sendBadPathSyntax", "", "", 400, "? 8 Bad path syntax", {{3021, {}}}},
		{"sendErrorBadValueFormat", "", "Can not parse this JSON", 403,
			"? 12 Bad value format. Can not parse this JSON", {{3022, {"Can not parse this JSON"}}}},
		{"sendErrorBadMethod", "", "Unknown representation format", 400,
			"? 28 Method not allowed for this data. Unknown representation format", {{3023, {"Unknown representation format"}}}},
		{"sendErrorParamOutOfRange", "", "priority", 403, "? 6 Parameter out of range. priority", {{3023, {"priority"}}}},
		{"sendErrorNotRepresentable", "", "", 403, "? 27 Data not representable in requested format", {{3024, {}}}},
		{"sendErrorWriteFailed", "", "", 403, "? 16 Write failed", {{3025, {}}}},
		{"sendErrorWriteFailed", "", "property: write-access-denied", 403, "? 16 Write failed. property: write-access-denied",
			{{3025, {}}}},
		{"sendErrorCannotDelete", "", "", 403, "? 32 Deletion of data or metadata not possible", {{3026, {}}}},
		{"sendErrorCannotCreate", "", "", 403, "? 31 Creation of data or metadata not possible", {{3027, {}}}},
		{"sendErrorValueOutOfRange", "", "", 403, "? 13 Value out of range", {{3028, {}}}},
		{"sendErrorNotWritable", "", "", 403, "? 15 Not writable", {{3029, {}}}},
		{"sendErrorCommunicationFailed", "", "", 403, "? 24 Comm with the remote device failed", {{3030, {}}}},
		// An empty detail leaves the separator out: the text ends with the error's name.
		{"sendErrorNotAuthenticated", "", "", 401, "? 1 Not authenticated", {}},
		{"sendErrorBadValueFormat", "", "", 403, "? 12 Bad value format", {{3022, {""}}}},
		{"sendErrorAuthInvalid", "", "Token has expired", 401, "? 34 Invalid Authorization Information. Token has expired", {}},
		{"sendErrorMissingParameter", "", "grant_type", 403, "? 35 Missing required parameter. grant_type", {}},
		{"sendErrorBadParameterSyntax", "", "invalid_request", 400, "? 3 Bad parameter syntax. invalid_request", {}},
		// The options of the request: the prefix replaces only the "?", the error string the whole body.
		{"sendDataNotFound", "error-prefix=E", "", 404, "E 9 Data not found", {{3031, {"0", "error-prefix=E"}}, {3020, {}}}},
		{"sendErrorNotAuthenticated", "error-prefix=E:", "", 401, "E: 1 Not authenticated", {{3031, {"0", "error-prefix=E:"}}}},
		{"sendErrorBadMethod", "error-string=Nope&error-prefix=E", "Unknown representation format", 400, "Nope",
			{{3031, {"0", "error-string=Nope"}}, {3031, {"1", "error-prefix=E"}}, {3023, {"Unknown representation format"}}}},
		{"sendErrorCannotCreate", "alt=json&error-prefix=", "", 403, "? 31 Creation of data or metadata not possible",
			{{3031, {"0", "alt=json"}}, {3031, {"1", "error-prefix="}}, {3027, {}}}},
		// The length is that of the body in bytes.
		{"sendErrorBadValueFormat", "", "Wert ung\xc3\xbcltig \xe2\x82\xac", 403,
			"? 12 Bad value format. Wert ung\xc3\xbcltig \xe2\x82\xac", {{3022, {"Wert ung\xc3\xbcltig \xe2\x82\xac"}}}},
	};

	// One capture spans all rows; the expected entries are gathered alongside and compared once
	// after the loop.
	LogCapture log;
	std::vector<LogCapture::Entry> expectedLog;
	for (const auto& c: cases)
	{
		SCOPED_TRACE(std::string(c.member) + "?" + c.query);
		Received received = get(c.member, c.query, c.detail);
		EXPECT_EQ(received.status, c.status);
		// The reason must be Poco's standard phrase for the status, for example "Not Found" for
		// 404, so the specific error shows only in the body.
		EXPECT_EQ(received.reason, HTTPResponse::getReasonForStatus(static_cast<HTTPResponse::HTTPStatus>(c.status)));
		EXPECT_EQ(received.contentType, "text/plain");
		// size() counts bytes, as Content-Length does. The last row has 38 characters but 41 bytes
		// in UTF-8, since the u-umlaut takes two and the euro sign three.
		EXPECT_EQ(received.contentLength, static_cast<std::streamsize>(c.body.size()));
		EXPECT_EQ(received.body, c.body);
		EXPECT_FALSE(received.challenge) << "no authentication challenge of its own";
		expectedLog.insert(expectedLog.end(), c.logged.begin(), c.logged.end());
	}
	// Comparing the whole sequence catches a missing entry, an extra one and a wrong order,
	// including an entry from a reply that should log nothing.
	EXPECT_EQ(log.entries(), expectedLog);
}

// A 204 has no body, so any byte sent after its headers would be read as the start of the next
// reply. The closing request on the same connection would show that.
TEST_F(ErrorReplies, AWriteIsAnsweredWithNoContent)
{
	// The second query sets an error string, which replaces the whole body of an error reply but
	// must leave this success reply empty.
	for (const char* query: {"", "error-string=x"})
	{
		Received received = get("sendNoContentMessage", query);
		EXPECT_EQ(received.status, 204);
		EXPECT_EQ(received.reason, "No Content");
		EXPECT_EQ(received.contentType, "text/plain");
		EXPECT_EQ(received.contentLength, 0);
		EXPECT_EQ(received.body, "");
	}
	// The same connection still carries the next reply.
	EXPECT_EQ(get("sendDataNotFound").body, "? 9 Data not found");
}
