//
// MethodHandler.h
//
// What the four method handlers of the REST tree share: request intake, checks and failure replies.
//

#ifndef ZT_TovakWeb_MethodHandler_INCLUDED
#define ZT_TovakWeb_MethodHandler_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"
#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class MethodHandler: public Poco::Net::HTTPRequestHandler
	/// The frame of GetHandler, PutHandler, PostHandler and DeleteHandler. handleRequest() takes
	/// the request in (decoded path and query, the body of PUT and POST up to MAX_BODY_LENGTH, the
	/// Host of POST, the options with the method's readback default), refuses a representation the
	/// method does not take, sets up the GET reply, checks the first path segment and calls the
	/// method's dispatcher, which writes exactly one reply.
	///
	/// Whatever is thrown on the way is caught: two console lines (the handler's prefix with the
	/// exception, then the path and query) and the method's failure reply, unless a reply was
	/// already sent.
{
public:
	~MethodHandler() override;

	void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;

	void takeTarget(std::string path, std::string query);
		/// The request's decoded path and query, as whoever made the handler has already parsed them
		/// from the request's URI: handleRequest() then takes them instead of parsing the URI again.

	Options options;
		/// The parsed query options of the request.

	static const std::streamsize MAX_BODY_LENGTH;
		/// The longest request body read (1 MiB); a longer one is answered 413.

	static std::vector<std::string> splitPath(const std::string& path);
		/// The path split at "/", empty segments dropped, each piece trimmed.


protected:
	enum Method
	{
		METHOD_GET,
		METHOD_PUT,
		METHOD_POST,
		METHOD_DELETE
	};

	explicit MethodHandler(Method method);

	virtual void dispatchRoot(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response);
		/// Checks the first segment: "bacnetws" goes to dispatch(), anything else is answered
		/// error 8 (GetHandler overrides it for its own roots).

	virtual void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) = 0;
		/// The method's dispatcher over the second path segment.

	bool refusedInSafeMode(const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response);
		/// In safe mode, answers a path below an area that safe mode does not serve (the BACnet tree with
		/// its short forms, the data, subscription, multi and tree areas) with status 503 and says why:
		/// true then. False, with nothing answered, outside safe mode and for every other path.

	void notImplemented(Poco::Net::HTTPServerResponse& response, const std::string& what);
		/// Answers 501 for a resource or operation this build does not serve yet.

	void dispatchWrite(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
		/// The dispatcher of PUT, POST and DELETE over the write table: refusals (error 8, or error
		/// 32 for DELETE /bacnetws), the safe-mode rows, the short BACnet paths, and the write
		/// operations, through write(); one that this build does not carry is answered as not
		/// implemented.

	virtual bool write(const std::string& operation, std::string& path, std::string& query,
		Poco::Net::HTTPServerResponse& response);
		/// Serves the write operation of the table (its name, such as "updateBACnet") for the path
		/// (short BACnet paths already rewritten) and answers; false, with nothing answered, for an
		/// operation the handler does not carry. This class carries none.


	static void prepareGetReply(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Status 200, the content type of the representation and, for a compressed answer,
		/// chunked transfer with its Content-Encoding: what a GET reply carries before its body.

	bool dispatchSubscriptions(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response);
		/// The COV subscription writes under ".subs" (not in safe mode) and the POST of
		/// "cov-http-to-ws-proxy" (from this machine only): true when the path is one of them and
		/// has been answered.

	std::string requestOwner;
		/// Who a write or a request under ".subs" comes from (COVHandlerHelper::ownerOf).

	std::string requestClient;
		/// The one client a write comes from (COVHandlerHelper::clientOf): who holds the configuration save.

	bool heldBySave(Poco::Net::HTTPServerResponse& response);
		/// Whether another client holds the configuration save open: its writes are one transaction,
		/// which a write of this request would join and be lost with when the save does not complete.
		/// True, with error 28 answered, when it does.

	static bool saveAdmits(const std::string& client);
		/// No save is open, it ran past its time limit, or the client holds it.

	static void replyCreated(const std::string& host, const std::string& path, const std::string& keyText,
		const std::vector<BaseHandlerHelper::ClientServerKeyRelation>& relations,
		const std::vector<ZT::Utility::Data::DataAutoIncrement>& assigned, Poco::Net::HTTPServerResponse& response);
		/// The reply to a POST that created rows: 200 with the new row's address as Location and, as JSON,
		/// each key of the body with the key the database gave it ({"keys":[{"old":...,"new":...}]}).

	static void replyKeyPairs(const std::string& host, const std::string& path, const std::string& keyText,
		const std::vector<std::pair<std::string, std::string>>& pairs, Poco::Net::HTTPServerResponse& response);
		/// replyCreated() for pairs of keys as texts (the key of the body, the key the row is stored under);
		/// keyText, as it stands in a path, ends the Location.

	static void rewriteShortBACnetPath(std::string& path, const std::string& segment);
		/// ".blt" becomes ".bacnet/.local/.this", ".bltd" ".bacnet/.local/.this/.device".

	std::string requestBody;
		/// The whole request body (PUT and POST).
	std::string requestHost;
		/// The Host header (POST).

private:
	bool readBody(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
	bool acceptsAlt(Poco::Net::HTTPServerResponse& response);
	void sendFailure(Poco::Net::HTTPServerResponse& response);
	const char* prefix() const;

	const Method _method;
	bool _targetTaken = false;
	std::string _takenPath;
	std::string _takenQuery;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_MethodHandler_INCLUDED
