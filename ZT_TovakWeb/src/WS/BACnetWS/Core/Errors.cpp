//
// Errors.cpp
//

#include "WS/BACnetWS/Core/Errors.h"

#include "WS/ConstMarkupHelper.h"
#include "WS/WebLog.h"

#include <Poco/Net/HTTPResponse.h>

#include <algorithm>

#include <ostream>

using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerResponse;
using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// Turns BACnet/WS error numbers into plain-text HTTP replies. A table gives each listed number
	// its status and name, and the named send methods pick a number, in many cases write a log
	// entry, and go through sendError(), which composes the text and hands it to send(). Replies
	// for HTTP conditions outside the table, such as 501 or 503, set their status and text
	// themselves but end in the same send(). No state is kept between calls; the wording depends
	// on the options of the request.
	struct ErrorNumber
	{
		int number;
		HTTPResponse::HTTPStatus status;
		// Holds the bare name; getTextForErrorNumber() adds the number and the blanks around it
		// where they belong.
		const char* name;
	};

	// The BACnet/WS error numbers with their HTTP statuses and names, exactly as clients expect them.
	const ErrorNumber ERROR_NUMBERS[] = {
		{0, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "Unspecified error"},
		{1, HTTPResponse::HTTP_UNAUTHORIZED, "Not authenticated"},
		{2, HTTPResponse::HTTP_UNAUTHORIZED, "Not authorized"},
		{3, HTTPResponse::HTTP_BAD_REQUEST, "Bad parameter syntax"},
		{4, HTTPResponse::HTTP_FORBIDDEN, "Parameter not supported"},
		{5, HTTPResponse::HTTP_BAD_REQUEST, "Bad parameter value format"},
		{6, HTTPResponse::HTTP_FORBIDDEN, "Parameter out of range"},
		{7, HTTPResponse::HTTP_FORBIDDEN, "Locale Not Supported"},
		{8, HTTPResponse::HTTP_BAD_REQUEST, "Bad path syntax"},
		{9, HTTPResponse::HTTP_NOT_FOUND, "Data not found"},
		{10, HTTPResponse::HTTP_NOT_FOUND, "Metadata not found"},
		{11, HTTPResponse::HTTP_NOT_FOUND, "Illegal metadata"},
		{12, HTTPResponse::HTTP_FORBIDDEN, "Bad value format"},
		{13, HTTPResponse::HTTP_FORBIDDEN, "Value out of range"},
		{14, HTTPResponse::HTTP_FORBIDDEN, "Index out of range"},
		{15, HTTPResponse::HTTP_FORBIDDEN, "Not writable"},
		{16, HTTPResponse::HTTP_FORBIDDEN, "Write failed"},
		{17, HTTPResponse::HTTP_FORBIDDEN, "No paths provided"},
		{18, HTTPResponse::HTTP_FORBIDDEN, "Requested count is zero"},
		{19, HTTPResponse::HTTP_FORBIDDEN, "Requested interval is zero"},
		{20, HTTPResponse::HTTP_FORBIDDEN, "No history"},
		{21, HTTPResponse::HTTP_FORBIDDEN, "No data available"},
		{23, HTTPResponse::HTTP_FORBIDDEN, "Not an array"},
		{24, HTTPResponse::HTTP_FORBIDDEN, "Comm with the remote device failed"},
		{25, HTTPResponse::HTTP_FORBIDDEN, "The readback failed"},
		{26, HTTPResponse::HTTP_FORBIDDEN, "Inconsistent TLS settings"},
		{27, HTTPResponse::HTTP_FORBIDDEN, "Data not representable in requested format"},
		{28, HTTPResponse::HTTP_BAD_REQUEST, "Method not allowed for this data"},
		{29, HTTPResponse::HTTP_FORBIDDEN, "Requested data or range is too large"},
		{30, HTTPResponse::HTTP_FORBIDDEN, "The requested data is too deep to process"},
		{31, HTTPResponse::HTTP_FORBIDDEN, "Creation of data or metadata not possible"},
		{32, HTTPResponse::HTTP_FORBIDDEN, "Deletion of data or metadata not possible"},
		{33, HTTPResponse::HTTP_UNAUTHORIZED, "Authorization Expired"},
		{34, HTTPResponse::HTTP_UNAUTHORIZED, "Invalid Authorization Information"},
		{35, HTTPResponse::HTTP_FORBIDDEN, "Missing required parameter"},
		{36, HTTPResponse::HTTP_UNSUPPORTEDMEDIATYPE, "Unsupported media type"},
		{37, HTTPResponse::HTTP_FORBIDDEN, "Unsupported data type"},
		{38, HTTPResponse::HTTP_FORBIDDEN, "Invalid data type"},
		{39, HTTPResponse::HTTP_FORBIDDEN, "Inconsistent data or parameter values"},
		{40, HTTPResponse::HTTP_NOT_FOUND, "Expired link or link context"},
		{41, HTTPResponse::HTTP_FORBIDDEN, "Value not readable"},
		{42, HTTPResponse::HTTP_FORBIDDEN, "Duplicates data items are not allowed"},
		{43, HTTPResponse::HTTP_FORBIDDEN, "Data is uninitialized and has no value"},
		{44, HTTPResponse::HTTP_FORBIDDEN, "Expired Context"},
		{45, HTTPResponse::HTTP_FORBIDDEN, "Cannot process the data atomically"},
		{46, HTTPResponse::HTTP_NOT_FOUND, "Cannot follow reference to data"},
		{1024, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "Internal Timeout"},
		{1025, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "Internal Error"},
		{1026, HTTPResponse::HTTP_BAD_REQUEST, "Invalid function name"},
		{1027, HTTPResponse::HTTP_FORBIDDEN, "Invalid target for function"},
		{1028, HTTPResponse::HTTP_BAD_REQUEST, "Bad function argument syntax"},
		{1029, HTTPResponse::HTTP_FORBIDDEN, "Function argument not supported"},
		{1030, HTTPResponse::HTTP_BAD_REQUEST, "Bad function argument format"},
		{1031, HTTPResponse::HTTP_FORBIDDEN, "Function argument out of range"},
		{1032, HTTPResponse::HTTP_FORBIDDEN, "Inappropriate target datatype"},
		{1033, HTTPResponse::HTTP_FORBIDDEN, "Cannot have children"},
		{1034, HTTPResponse::HTTP_FORBIDDEN, "Bad or unsupported Link target"},
		{1035, HTTPResponse::HTTP_BAD_REQUEST, "OAuth request is malformed"},
		{1036, HTTPResponse::HTTP_UNAUTHORIZED, "OAuth token is expired, malformed, or invalid"},
		{1037, HTTPResponse::HTTP_FORBIDDEN, "OAuth token does not have sufficient scope for the data"},
		{1038, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "Callback Failed"},
		{1039, HTTPResponse::HTTP_INTERNAL_SERVER_ERROR, "Client Action Failed"},
		{1040, HTTPResponse::HTTP_FORBIDDEN, "Cannot have Value"},
		{1041, HTTPResponse::HTTP_FORBIDDEN, "Test Failure"},
	};

	// The extended errors from this number on are named without their number.
	const int FIRST_EXTENDED_ERROR = 1024;

	// Starts with a blank because the text is appended directly to the error prefix.
	const char* const UNKNOWN_ERROR = " Unknown error";

	// Searches from the start of the table and returns null for a number it does not hold, such as
	// 22. Both public lookups must handle that null. The result points into the constant table, so
	// the caller does not own it.
	const ErrorNumber* findErrorNumber(int number)
	{
		for (const ErrorNumber& entry: ERROR_NUMBERS)
		{
			if (entry.number == number)
				return &entry;
		}
		return nullptr;
	}

	// The table numbers that the send methods below use. A value added here needs a row in
	// ERROR_NUMBERS as well, otherwise the client gets status 500 and the unknown-error text.
	enum Error
	{
		ERROR_NOT_AUTHENTICATED = 1,
		ERROR_BAD_PARAMETER_SYNTAX = 3,
		ERROR_PARAM_OUT_OF_RANGE = 6,
		ERROR_BAD_PATH_SYNTAX = 8,
		ERROR_DATA_NOT_FOUND = 9,
		ERROR_BAD_VALUE_FORMAT = 12,
		ERROR_VALUE_OUT_OF_RANGE = 13,
		ERROR_NOT_WRITABLE = 15,
		ERROR_WRITE_FAILED = 16,
		ERROR_COMMUNICATION_FAILED = 24,
		ERROR_NOT_REPRESENTABLE = 27,
		ERROR_BAD_METHOD = 28,
		ERROR_CANNOT_CREATE = 31,
		ERROR_CANNOT_DELETE = 32,
		ERROR_AUTH_INVALID = 34,
		ERROR_MISSING_PARAMETER = 35,
		ERROR_UNSUPPORTED_DATA_TYPE = 37,
		ERROR_UNSUPPORTED_MEDIA_TYPE = 36
	};

	// Numbers of the log messages, separate from the error numbers sent to clients. They are
	// passed to Message2 with the values that belong to the message.
	enum LogDefinition
	{
		DEF_PAYLOAD_TOO_LARGE = 3052,
		DEF_NOT_IMPLEMENTED = 3053,
		DEF_SERVICE_UNAVAILABLE = 3056,
		DEF_DATA_NOT_FOUND = 3020,
		DEF_BAD_PATH_SYNTAX = 3021,
		DEF_BAD_VALUE_FORMAT = 3022,
		// Shared by sendErrorBadMethod() and sendErrorParamOutOfRange(), so the number alone does
		// not tell the two apart in the log; the detail does.
		DEF_BAD_METHOD_OR_PARAMETER = 3023,
		DEF_NOT_REPRESENTABLE = 3024,
		DEF_WRITE_FAILED = 3025,
		DEF_CANNOT_DELETE = 3026,
		DEF_CANNOT_CREATE = 3027,
		DEF_VALUE_OUT_OF_RANGE = 3028,
		DEF_NOT_WRITABLE = 3029,
		DEF_COMMUNICATION_FAILED = 3030
	};

	void clearCompression(HTTPServerResponse& response)
		/// A GET sets up compression before its reader runs; an error body is plain text and must
		/// not be announced as compressed.
	{
		response.erase("Content-Encoding");
		// The replies here announce a Content-Length, which must not be combined with chunked
		// transfer encoding.
		response.setChunkedTransferEncoding(false);
	}
}


Errors::Errors()
{
}


Errors::~Errors()
{
}


// Falls back to 500 for a number without a row: 9 gives 404, while 22 gives 500.
int Errors::getStatusCodeForErrorNumber(int errorNumber)
{
	const ErrorNumber* pEntry = findErrorNumber(errorNumber);
	return pEntry ? pEntry->status : HTTPResponse::HTTP_INTERNAL_SERVER_ERROR;
}


// The text takes one of three forms: 9 gives " 9 Data not found", 1025 gives "Internal Error"
// without its number, and 22, which has no row, gives " Unknown error".
std::string Errors::getTextForErrorNumber(int errorNumber)
{
	const ErrorNumber* pEntry = findErrorNumber(errorNumber);
	if (!pEntry)
		return UNKNOWN_ERROR;
	// The boundary itself belongs to the extended errors, so 1024 is already named without its
	// number.
	if (errorNumber >= FIRST_EXTENDED_ERROR)
		return pEntry->name;
	return " " + std::to_string(errorNumber) + " " + pEntry->name;
}


// Sends the headers together with the body, so the status and any extra header must be set before
// this call. It leaves the compression headers alone; the callers in this class clear them first.
void Errors::send(const std::string& body, HTTPServerResponse& response)
{
	response.setContentType(ConstMarkupHelper::CONTENT_TYPE_TEXT_PLAIN);
	// The length counts bytes, not characters, so it stays right for text with multi-byte
	// characters.
	response.setContentLength(static_cast<std::streamsize>(body.size()));
	std::ostream& out = response.send();
	out << body;
	out.flush();
}


// The options are unnamed because a 204 reply has no body in which a custom error text or prefix
// could appear.
void Errors::sendNoContentMessage(const Options&, HTTPServerResponse& response)
{
	response.setStatusAndReason(HTTPResponse::HTTP_NO_CONTENT);
	response.setContentType(ConstMarkupHelper::CONTENT_TYPE_TEXT_PLAIN);
	clearCompression(response);
	response.setContentLength(0);
	// Even without a body, send() is needed to write the status line and headers; flush() pushes
	// them out.
	response.send().flush();
}


// The common end of the numbered errors. Number 12 with the detail "abc" produces the prefix
// followed by " 12 Bad value format. abc" under status 403. A null pointer and an empty detail are
// treated alike. Logging is left to the caller.
void Errors::sendError(const Options& options, HTTPServerResponse& response, int errorNumber, const std::string* pDetail)
{
	clearCompression(response);
	response.setStatusAndReason(static_cast<HTTPResponse::HTTPStatus>(getStatusCodeForErrorNumber(errorNumber)));
	std::string body;
	// A custom error text replaces the whole body, including the prefix, number, name and detail.
	// The HTTP status set above still follows the error number.
	if (!options.errorString.empty())
	{
		body = options.errorString;
	}
	else
	{
		body = options.errorPrefix + getTextForErrorNumber(errorNumber);
		// Without a detail the text ends with the error's name, not with a separator before nothing.
		if (pDetail && !pDetail->empty())
			body += ". " + *pDetail;
	}
	send(body, response);
}


// Status 501 has no row in the table, so this method sets the status and builds the text itself
// instead of calling sendError(). The detail goes into the log even when a custom error text hides
// it from the client.
void Errors::sendNotImplemented(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_NOT_IMPLEMENTED, detail));
	clearCompression(response);
	response.setStatusAndReason(HTTPResponse::HTTP_NOT_IMPLEMENTED);
	send(options.errorString.empty() ? options.errorPrefix + " Not implemented. " + detail : options.errorString, response);
}


void Errors::sendServiceUnavailable(const Options& options, HTTPServerResponse& response, const std::string& detail,
	long long retryAfterSeconds)
{
	writeLog(Message2(DEF_SERVICE_UNAVAILABLE, detail));
	clearCompression(response);
	response.setStatusAndReason(HTTPResponse::HTTP_SERVICE_UNAVAILABLE);
	if (retryAfterSeconds > 0)
		response.set("Retry-After", std::to_string(retryAfterSeconds));
	send(options.errorString.empty() ? options.errorPrefix + " Service unavailable. " + detail : options.errorString,
		response);
}


// The log records both the length of the body and the limit, while the client is told only the
// limit.
void Errors::sendPayloadTooLarge(const Options& options, HTTPServerResponse& response, std::streamsize length,
	std::streamsize limit)
{
	writeLog(Message2(DEF_PAYLOAD_TOO_LARGE, std::to_string(length), std::to_string(limit)));
	clearCompression(response);
	response.setStatusAndReason(HTTPResponse::HTTP_REQUEST_ENTITY_TOO_LARGE);
	// Ends the connection after the reply. If the rest of an oversized body stayed unread on a
	// persistent connection, its bytes would be taken for the start of the next request.
	response.setKeepAlive(false);
	send(options.errorString.empty() ? options.errorPrefix + " Request body too large. The limit is "
		+ std::to_string(limit) + " octets" : options.errorString, response);
}


// Unlike the 501, 503 and 413 replies above, this one writes no log entry, so a client that keeps
// being turned away does not add a line for each attempt.
void Errors::sendTooManyRequests(const Options& options, HTTPServerResponse& response, long long retryAfterSeconds,
	const std::string& detail)
{
	clearCompression(response);
	response.setStatusAndReason(HTTPResponse::HTTP_TOO_MANY_REQUESTS);
	// The wait is raised to at least one second: 0 or a negative value is sent as 1, and 30 stays
	// 30.
	response.set("Retry-After", std::to_string(std::max(1LL, retryAfterSeconds)));
	send(options.errorString.empty() ? options.errorPrefix + " Too many requests. " + detail : options.errorString,
		response);
}


// Passes no detail, so the body ends with the name of the error. The log entry is written before
// the reply, which keeps it even if sending throws.
void Errors::sendDataNotFound(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_DATA_NOT_FOUND));
	sendError(options, response, ERROR_DATA_NOT_FOUND, nullptr);
}


void Errors::sendBadPathSyntax(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_BAD_PATH_SYNTAX));
	sendError(options, response, ERROR_BAD_PATH_SYNTAX, nullptr);
}


// The detail appears both in the log and after the error name in the reply, so it must be text
// that may be shown to the client.
void Errors::sendErrorBadValueFormat(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_BAD_VALUE_FORMAT, detail));
	sendError(options, response, ERROR_BAD_VALUE_FORMAT, &detail);
}


void Errors::sendErrorBadMethod(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_BAD_METHOD_OR_PARAMETER, detail));
	sendError(options, response, ERROR_BAD_METHOD, &detail);
}


// Logs under the same definition as a bad method but answers with error 6 and status 403 instead
// of error 28 and status 400.
void Errors::sendErrorParamOutOfRange(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_BAD_METHOD_OR_PARAMETER, detail));
	sendError(options, response, ERROR_PARAM_OUT_OF_RANGE, &detail);
}


void Errors::sendErrorNotRepresentable(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_NOT_REPRESENTABLE));
	sendError(options, response, ERROR_NOT_REPRESENTABLE, nullptr);
}


// Sends error 37 without a log entry; a caller that needs a trace of the request has to write it.
void Errors::sendErrorUnsupportedDataType(const Options& options, HTTPServerResponse& response)
{
	sendError(options, response, ERROR_UNSUPPORTED_DATA_TYPE, nullptr);
}


// The detail reaches only the client here; the log entry carries just the message number.
void Errors::sendErrorWriteFailed(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_WRITE_FAILED));
	sendError(options, response, ERROR_WRITE_FAILED, &detail);
}


// As with a failed write, the detail is sent to the client but not logged.
void Errors::sendErrorCannotDelete(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	writeLog(Message2(DEF_CANNOT_DELETE));
	sendError(options, response, ERROR_CANNOT_DELETE, &detail);
}


void Errors::sendErrorCannotCreate(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_CANNOT_CREATE));
	sendError(options, response, ERROR_CANNOT_CREATE, nullptr);
}


void Errors::sendErrorValueOutOfRange(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_VALUE_OUT_OF_RANGE));
	sendError(options, response, ERROR_VALUE_OUT_OF_RANGE, nullptr);
}


// Error 15 is answered with status 403, the same status as a failed write, so the number in the
// body is what separates the two.
void Errors::sendErrorNotWritable(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_NOT_WRITABLE));
	sendError(options, response, ERROR_NOT_WRITABLE, nullptr);
}


void Errors::sendErrorCommunicationFailed(const Options& options, HTTPServerResponse& response)
{
	writeLog(Message2(DEF_COMMUNICATION_FAILED));
	sendError(options, response, ERROR_COMMUNICATION_FAILED, nullptr);
}


// Answers 401 and writes no log entry. This method adds no WWW-Authenticate header, so a caller
// that wants one must set it before the call.
void Errors::sendErrorNotAuthenticated(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	sendError(options, response, ERROR_NOT_AUTHENTICATED, &detail);
}


// Shares status 401 with error 1; a client can tell them apart only by the body, and not when a
// custom error text replaces it.
void Errors::sendErrorAuthInvalid(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	sendError(options, response, ERROR_AUTH_INVALID, &detail);
}


// A missing parameter is answered 403, whereas a parameter with bad syntax, error 3, is answered
// 400; both statuses come from the table.
void Errors::sendErrorMissingParameter(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	sendError(options, response, ERROR_MISSING_PARAMETER, &detail);
}

void Errors::sendErrorBadParameterSyntax(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	sendError(options, response, ERROR_BAD_PARAMETER_SYNTAX, &detail);
}

// Error 36 is the one row that maps to status 415; error 37, for an unsupported data type, gives
// 403.
void Errors::sendErrorUnsupportedMediaType(const Options& options, HTTPServerResponse& response, const std::string& detail)
{
	sendError(options, response, ERROR_UNSUPPORTED_MEDIA_TYPE, &detail);
}


} } } // namespace ZT::TovakWeb::BACnetWS
