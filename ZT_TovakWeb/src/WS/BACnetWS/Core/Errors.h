//
// Errors.h
//
// The error replies of the REST service and the empty success reply of writes.
//

#ifndef ZT_TovakWeb_Errors_INCLUDED
#define ZT_TovakWeb_Errors_INCLUDED

#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Errors
	/// Turns a failure of a REST request into its reply: a BACnet/WS error number (ASHRAE 135
	/// Annex W, with the extended errors from 1024), the HTTP status that goes with it, and a
	/// short plain-text body.
	///
	/// The body is the option error-string alone when the request gave one; otherwise the option
	/// error-prefix ("?" by default), the text of the error number, and for the members that
	/// take a detail ". " and the detail (also when it is empty). With the default options the
	/// body of sendDataNotFound() is "? 9 Data not found".
	///
	/// The members that carry a log definition log it before they answer.
{
public:
	Errors();
	~Errors();

	static int getStatusCodeForErrorNumber(int errorNumber);
		/// Returns the HTTP status of the error number: 400, 401, 403, 404, 415, or 500 for 0,
		/// 1024, 1025, 1038, 1039 and every number that is not an error number.

	static std::string getTextForErrorNumber(int errorNumber);
		/// Returns the text of the error number: for 0 to 46 a blank, the number, a blank and the
		/// name (" 9 Data not found"); for 1024 to 1041 the name alone; " Unknown error" for every
		/// other number.

	static void send(const std::string& body, Poco::Net::HTTPServerResponse& response);
		/// Sends the body as "text/plain" with its exact length. The status is set by the caller.

	static void sendNoContentMessage(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The success reply of a write: 204, "text/plain", content length 0, no body.

	static void sendDataNotFound(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 9, status 404; logs definition 3020.

	static void sendBadPathSyntax(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 8, status 400; logs definition 3021.

	static void sendErrorBadValueFormat(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 12, status 403, with the detail; logs definition 3022 with the detail.

	static void sendErrorBadMethod(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 28, status 400, with the detail; logs definition 3023 with the detail.

	static void sendErrorParamOutOfRange(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 6, status 403, with the detail; logs definition 3023 with the detail.

	static void sendErrorNotRepresentable(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 27, status 403; logs definition 3024.

	static void sendErrorUnsupportedDataType(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 37, status 403, for a value read that is not of its property's type; nothing logged (the
		/// reader logged it).

	static void sendErrorWriteFailed(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail = std::string());
		/// Error 16, status 403, with the detail (the reason, such as the BACnet error of a refused
		/// write) where there is one; logs definition 3025.

	static void sendErrorCannotDelete(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail = std::string());
		/// Error 32, status 403, with the detail (why) where there is one; logs definition 3026.

	static void sendErrorCannotCreate(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 31, status 403; logs definition 3027.

	static void sendErrorValueOutOfRange(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 13, status 403; logs definition 3028.

	static void sendErrorNotWritable(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 15, status 403; logs definition 3029.

	static void sendErrorCommunicationFailed(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Error 24, status 403; logs definition 3030.

	static void sendErrorNotAuthenticated(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 1, status 401, with the detail; nothing logged and no authentication challenge.

	static void sendErrorAuthInvalid(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 34, status 401, with the detail; nothing logged and no authentication challenge.

	static void sendErrorMissingParameter(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 35, status 403, with the detail; nothing logged.

	static void sendErrorBadParameterSyntax(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 3, status 400, with the detail; nothing logged.

	static void sendErrorUnsupportedMediaType(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Error 36, status 415, with the detail; nothing logged.

	static void sendNotImplemented(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail);
		/// Status 501 for a request whose resource this build does not serve yet; the body is the
		/// option error-string alone, else error-prefix, " Not implemented. " and the detail. Logs
		/// definition 3053 with the detail.

	static void sendServiceUnavailable(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& detail, long long retryAfterSeconds = 0);
		/// Status 503 for a request that needs a part of the system that is not running (in safe mode the
		/// peripheral manager) or that is busy; the body is the option error-string alone, else error-prefix,
		/// " Service unavailable. " and the detail. Logs definition 3056 with the detail. With seconds above 0,
		/// Retry-After tells the client when to ask again.

	static void sendPayloadTooLarge(const Options& options, Poco::Net::HTTPServerResponse& response,
		std::streamsize length, std::streamsize limit);
		/// Status 413 for a request body longer than the limit, connection closed (the rest of
		/// the body is not read); logs definition 3052 with the length (-1 when unknown) and the limit.

	static void sendTooManyRequests(const Options& options, Poco::Net::HTTPServerResponse& response,
		long long retryAfterSeconds, const std::string& detail);
		/// Status 429 with Retry-After: the client may ask again after the seconds; the body is the
		/// option error-string alone, else error-prefix, " Too many requests. " and the detail.

private:
	static void sendError(const Options& options, Poco::Net::HTTPServerResponse& response, int errorNumber,
		const std::string* pDetail);
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Errors_INCLUDED
