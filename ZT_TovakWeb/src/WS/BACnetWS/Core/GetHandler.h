//
// GetHandler.h
//
// The GET requests of the REST tree.
//

#ifndef ZT_TovakWeb_GetHandler_INCLUDED
#define ZT_TovakWeb_GetHandler_INCLUDED

#include "WS/BACnetWS/Core/MethodHandler.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class GetHandler: public MethodHandler
	/// Answers GET /.well-known/ashrae and every GET below /bacnetws. Each area member decides
	/// which path shapes it takes, refuses the shapes that "plain" cannot carry (error 27) and the
	/// unknown ones (error 9), and hands the rest to its reader.
	///
	/// A PUT that answers with a read-back builds a GetHandler, copies its options into it and
	/// calls the area member directly.
{
public:
	GetHandler();
	~GetHandler() override;

	void parseReqToBACnetWS(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response,
		const std::string& context);
		/// The dispatcher over the second path segment.

	void dispatchArea(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response,
		const std::string& context);
		/// The reader of the area that the second path segment names.

	void sendWellKnown(Poco::Net::HTTPServerResponse& response);
		/// The answer to GET /.well-known/ashrae: the link to the server root.

	void BACnetWSRoot(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void sysinfo(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void sysdata(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void auth(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void definitions(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void subscriptions(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void multi(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void trees(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void bacnet(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response, const std::string& context);
	void peripherals(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void network(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void ntp(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void bacnetConfigs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void tovakSystem(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void owfs(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void apps(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);
	void reports(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response);

protected:
	void dispatchRoot(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;
	void dispatch(std::string& path, std::string& query, Poco::Net::HTTPServerRequest& request,
		Poco::Net::HTTPServerResponse& response) override;

private:
	bool isPlain() const;
	bool refusePlain(Poco::Net::HTTPServerResponse& response);
		/// Answers error 27 and reports true when the representation is "plain".
	void bacnetProperty(const std::vector<std::string>& segments, const std::string& type, const std::string& instance,
		Poco::Net::HTTPServerResponse& response);
		/// Reads and writes one property of a .bacnet path (segments from "bacnetws"; type ".device" for
		/// the device object), or answers data-not-found.

	using CollectionBody = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&,
		const std::string&);
	using NamedBody = std::pair<const char*, CollectionBody>;
	void collectionBody(const std::vector<std::string>& segments, Poco::Net::HTTPServerResponse& response,
		const NamedBody* bodies, std::size_t count);
		/// Answers a path below an area (at least three segments) by the body named by segment 2, with
		/// segments 3 and 4 as id and property: plain is refused without a property; a segment that names
		/// no body, or a body that wrote nothing, is answered data-not-found.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_GetHandler_INCLUDED
