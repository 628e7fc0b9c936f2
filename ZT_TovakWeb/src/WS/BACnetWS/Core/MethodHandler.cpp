//
// MethodHandler.cpp
//

#include "WS/BACnetWS/Core/MethodHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Cov/COVHandlerHelper.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstErrorTexts.h"
#include "WS/HandlerGuard.h"
#include "WS/ParseHelper.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/LogRateLimiter.h"

#include <Poco/String.h>
#include <Poco/URI.h>
#include <Poco/UTF8String.h>

#include <iostream>
#include <sstream>
#include <utility>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	struct WriteRow
	{
		const char* segment;
		bool notInSafeMode;
		std::size_t minSegments;
			///< Fewer segments answer error 8; 0 for no minimum.
		const char* put;
		const char* post;
		const char* del;
			///< The operation of each method; null answers error 8.
		bool saved;
			///< Writes the configuration database, which a save holds open in one transaction.
	};

	// Second path segment of a write, in the order of comparison, and what each method does there.
	const WriteRow WRITE_ROWS[] = {
		{".bacnet", true, 6, "updateBACnet", "POST of a BACnet property", "DELETE of a BACnet property", true},
		{".blt", true, 4, "updateBACnet", "POST of a BACnet property", "DELETE of a BACnet property", true},
		{".bltd", true, 3, "updateBACnet", "POST of a BACnet property", "DELETE of a BACnet property", true},
		{".subs", true, 0, "re-subscription", "subscription creation", "subscription cancellation", false},
		{"peripherials", false, 0, "updatePeripherials", "insertPeripherials", "deletePeripherials", true},
		{"peripherals", false, 0, "updatePeripherials", "insertPeripherials", "deletePeripherials", true},
		{"ntp", false, 0, "updateNTP", nullptr, nullptr, false},
		{"networking", false, 0, "updateNetworking", "insertNetworking", "deleteNetworking", false},
		{"bacnet-configs", false, 0, "updateBACnetConfigs", "insertBACnetConfigs", "deleteBACnetConfigs", true},
		{"tovak-system", false, 0, "updateTovakSystem", "insertTovakSystem", "deleteTovakSystem", true},
		{"apps", false, 0, "updateAppConfigs", "insertAppConfigs", "deleteAppConfigs", true},
		{"reports", false, 0, "updateReports", "insertReports", "deleteReports", true},
		{"mqtt", false, 0, "updateMQTT", "insertMQTT", nullptr, false},
		{"jaws", false, 0, nullptr, "jaws", nullptr, false},
		{"cov-http-to-ws-proxy", false, 0, nullptr, "forward to WebSocket", nullptr, false},
	};
}

const std::streamsize MethodHandler::MAX_BODY_LENGTH = 1024 * 1024;

MethodHandler::MethodHandler(Method method):
	_method(method)
{
}

MethodHandler::~MethodHandler()
{
}

std::vector<std::string> MethodHandler::splitPath(const std::string& path)
{
	return ParseHelper().splitString(path, "/", true);
}

void MethodHandler::takeTarget(std::string path, std::string query)
{
	_takenPath = std::move(path);
	_takenQuery = std::move(query);
	_targetTaken = true;
}

const char* MethodHandler::prefix() const
{
	switch (_method)
	{
	case METHOD_GET:
		return "GetHandler: ";
	case METHOD_PUT:
		return "PutHandler: ";
	case METHOD_POST:
		return "PostHandler: ";
	default:
		return "DeleteHandler: ";
	}
}

void MethodHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	std::string path;
	std::string query;
	HandlerGuard::run(prefix(), response, [&]
	{
		if (_targetTaken)
		{
			path = std::move(_takenPath);
			query = std::move(_takenQuery);
		}
		else
		{
			const Poco::URI uri(request.getURI());
			path = uri.getPath();
			query = uri.getQuery();
		}
		if ((_method == METHOD_PUT || _method == METHOD_POST) && !readBody(request, response))
			return;
		if (_method == METHOD_POST)
			requestHost = request.get("Host", "");

		Options parsed;
		if (_method == METHOD_PUT)
			parsed.readback = false;
		parsed.parseOptionsFromQuery(query);
		options = parsed;
		if (_method == METHOD_POST)
			options.readback = true;
		if (!acceptsAlt(response))
			return;

		if (_method == METHOD_GET)
			prepareGetReply(options, response);
		else
		{
			requestOwner = COVHandlerHelper::ownerOf(request);
			requestClient = COVHandlerHelper::clientOf(request);
		}
		dispatchRoot(path, query, request, response);
	},
	[&](const std::string& failure)
	{
		unsigned long leftOut = 0;
		if (ZT::Utility::LogRateLimiter::requestLines().admit("MethodHandler failure", leftOut))
		{
			// The request's own texts, written out: they must not forge lines or drive the terminal.
			std::cout << prefix() << ZT::Utility::LogHelper::escapeControls(failure) << std::endl;
			std::cout << "Path: " << ZT::Utility::LogHelper::escapeControls(path) << ", query: "
				<< ZT::Utility::LogHelper::escapeControls(query);
			if (leftOut != 0)
				std::cout << " (" << leftOut << " more failures left out)";
			std::cout << std::endl;
		}
		sendFailure(response);
	});
}

void MethodHandler::prepareGetReply(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
	response.setContentType(options.contentType);
	// A document is streamed as it is written, its length unknown before: sent in chunks, the connection
	// stays open for the client's next request instead of ending with the body. An answer of known length
	// (an error, a fixed text) switches back to Content-Length.
	if (response.getVersion() == Poco::Net::HTTPMessage::HTTP_1_1)
		response.setChunkedTransferEncoding(true);
	if (options.compress == "gzip" || options.compress == "zlib")
	{
		response.setChunkedTransferEncoding(true);
		response.set("Content-Encoding", options.compress == "gzip" ? "gzip" : "deflate");
	}
}

void MethodHandler::dispatchRoot(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
	Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	if (segments.empty() || segments[0] != "bacnetws")
		Errors::sendBadPathSyntax(options, response);
	else if (!refusedInSafeMode(segments, response))
		dispatch(path, query, request, response);
}

bool MethodHandler::refusedInSafeMode(const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response)
{
	static const char* const NOT_IN_SAFE_MODE[] = {".bacnet", ".blt", ".bltd", ".data", ".subscriptions", ".subs",
		".multi", ".trees"};
	if (!BaseHandlerHelper::safeMode || segments.size() < 2)
		return false;
	for (const char* area : NOT_IN_SAFE_MODE)
	{
		if (segments[1] == area)
		{
			// The area exists and is served again once the daemon runs normally: not "not found", which
			// would send a client looking for an error in its path.
			response.set("Access-Control-Allow-Origin", "*");
			Errors::sendServiceUnavailable(options, response, ConstErrorTexts::SAFE_MODE_AREA_NOT_SERVED);
			return true;
		}
	}
	return false;
}

bool MethodHandler::readBody(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
	// The whole body is held in memory, so its size is bounded before and while it is read.
	const std::streamsize announced = request.hasContentLength() ? request.getContentLength() : -1;
	if (announced > MAX_BODY_LENGTH)
	{
		Errors::sendPayloadTooLarge(options, response, announced, MAX_BODY_LENGTH);
		return false;
	}
	requestBody.clear();
	// A request that announces neither a length nor chunks has no body (HTTP/1.1 message framing); reading it to
	// the end of the connection would hold this thread until the client gives up.
	if (announced < 0 && !request.getChunkedTransferEncoding())
		return true;
	// The client that waits for leave to send gets it only now, once the length is known to be taken.
	if (request.getExpectContinue())
		response.sendContinue();
	std::istream& in = request.stream();
	char buffer[8192];
	while (in)
	{
		in.read(buffer, sizeof(buffer));
		requestBody.append(buffer, static_cast<std::size_t>(in.gcount()));
		if (static_cast<std::streamsize>(requestBody.size()) > MAX_BODY_LENGTH)
		{
			requestBody.clear();
			Errors::sendPayloadTooLarge(options, response, announced, MAX_BODY_LENGTH);
			return false;
		}
	}
	// A body that broke its framing (chunks other than announced) is not what the client sent:
	// nothing of it is taken.
	if (in.bad())
	{
		requestBody.clear();
		Errors::sendErrorBadValueFormat(options, response, "the request body breaks its framing");
		return false;
	}
	return true;
}

bool MethodHandler::acceptsAlt(Poco::Net::HTTPServerResponse& response)
{
	const std::string& alt = options.alt;
	switch (_method)
	{
	case METHOD_GET:
		if (alt == "media")
		{
			Errors::sendErrorNotRepresentable(options, response);
			return false;
		}
		if (alt != "xml" && alt != "json" && alt != "plain")
		{
			Errors::sendErrorParamOutOfRange(options, response, "Unsupported 'alt'");
			return false;
		}
		return true;
	case METHOD_PUT:
		if (alt != "xml" && alt != "json" && alt != "plain")
		{
			Errors::sendErrorBadMethod(options, response, "Unknown representation format");
			return false;
		}
		return true;
	case METHOD_POST:
		if (alt != "xml" && alt != "json")
		{
			Errors::sendErrorBadMethod(options, response, "Unknown representation format");
			return false;
		}
		return true;
	default:
		if (alt != "xml")
		{
			Errors::sendErrorBadMethod(options, response, "");
			return false;
		}
		return true;
	}
}

void MethodHandler::sendFailure(Poco::Net::HTTPServerResponse& response)
{
	// A write that failed while the database cannot be written (a statement that met the I/O error, say) failed
	// for that, not for its path. A failure that came of a failing medium under the database (a page read back
	// malformed once the medium is gone) enters the fault here if no statement of the write reported it as such.
	ZT::Utility::Data::TulDbSession* session = ZT::Utility::Data::pDB;
	const std::string storageFault = session && _method != METHOD_GET && session->storageFailing()
		? session->storageFaultReason() : "";
	if (_method == METHOD_GET)
		Errors::sendDataNotFound(options, response);
	else if (!storageFault.empty())
		Errors::sendErrorWriteFailed(options, response, storageFault);
	else
		Errors::sendBadPathSyntax(options, response);
}

void MethodHandler::notImplemented(Poco::Net::HTTPServerResponse& response, const std::string& what)
{
	Errors::sendNotImplemented(options, response, what);
}

void MethodHandler::dispatchWrite(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	response.add("Access-Control-Allow-Origin", "*");
	const std::vector<std::string> segments = splitPath(path);
	if (segments.size() == 1)
	{
		if (_method == METHOD_DELETE)
			Errors::sendErrorCannotDelete(options, response);
		else
			Errors::sendBadPathSyntax(options, response);
		return;
	}
	for (const WriteRow& row : WRITE_ROWS)
	{
		if (segments[1] != row.segment || (row.notInSafeMode && BaseHandlerHelper::safeMode))
			continue;
		const char* operation = _method == METHOD_PUT ? row.put : _method == METHOD_POST ? row.post : row.del;
		if (!operation || segments.size() < row.minSegments)
			break;
		if (row.saved && heldBySave(response))
			return;
		rewriteShortBACnetPath(path, segments[1]);
		if (!write(operation, path, query, response))
			notImplemented(response, operation);
		return;
	}
	Errors::sendBadPathSyntax(options, response);
}

bool MethodHandler::heldBySave(Poco::Net::HTTPServerResponse& response)
{
	if (saveAdmits(requestClient))
		return false;
	Errors::sendErrorBadMethod(options, response, "The configuration save is open for another client");
	return true;
}

bool MethodHandler::write(const std::string&, std::string&, std::string&, Poco::Net::HTTPServerResponse&)
{
	return false;
}

void MethodHandler::replyCreated(const std::string& host, const std::string& path, const std::string& keyText,
	const std::vector<BaseHandlerHelper::ClientServerKeyRelation>& relations,
	const std::vector<ZT::Utility::Data::DataAutoIncrement>& assigned, Poco::Net::HTTPServerResponse& response)
{
	std::vector<std::pair<std::string, std::string>> pairs;
	for (const auto& relation : relations)
	{
		for (const auto& key : assigned)
		{
			if (key.temporaryKey == relation.serverKey)
				pairs.emplace_back(std::to_string(relation.clientKey), std::to_string(key.assignedKey));
		}
	}
	replyKeyPairs(host, path, keyText, pairs, response);
}

void MethodHandler::replyKeyPairs(const std::string& host, const std::string& path, const std::string& keyText,
	const std::vector<std::pair<std::string, std::string>>& pairs, Poco::Net::HTTPServerResponse& response)
{
	std::ostringstream body;
	body << "{\"keys\":[";
	bool first = true;
	for (const auto& pair : pairs)
	{
		body << (first ? "" : ",") << "{\"old\":\"" << Poco::UTF8::escape(pair.first, true) << "\",\"new\":\""
			<< Poco::UTF8::escape(pair.second, true) << "\"}";
		first = false;
	}
	body << "]}";
	const std::string text = body.str();
	response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
	response.setContentType("application/json");
	response.add("Access-Control-Expose-Headers", "Location");
	response.set("Location", "//" + host + path + "/" + keyText);
	response.setContentLength(static_cast<std::streamsize>(text.size()));
	response.send() << text << std::flush;
}

void MethodHandler::rewriteShortBACnetPath(std::string& path, const std::string& segment)
{
	if (segment == ".blt")
		path = Poco::replace(path, ".blt", ".bacnet/.local/.this");
	else if (segment == ".bltd")
		path = Poco::replace(path, ".bltd", ".bacnet/.local/.this/.device");
}

} } } // namespace ZT::TovakWeb::BACnetWS
