//
// BufferedDocument.h
//
// A GET document written whole before the reply starts, and what the GET bodies share around it.
//

#ifndef ZT_TovakWeb_BufferedDocument_INCLUDED
#define ZT_TovakWeb_BufferedDocument_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"

#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/NumberParser.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

/// The most memory that a thread keeps from its last document.
constexpr std::size_t KEPT_DOCUMENT_BYTES = 512 * 1024;

inline std::string& keptDocumentMemory()
	/// The memory of the thread's last document, empty, kept for its next one: a long list written into fresh
	/// memory pays for every growth of its buffer with a copy of what it holds, and for the pages that the
	/// allocator handed back to the system in between.
{
	thread_local std::string kept;
	return kept;
}

template <class Write>
void sendBufferedDocument(const Options& options, Poco::Net::HTTPServerResponse& response, Write&& write)
	/// Writes the document through the writer that the options ask for into memory, and only then
	/// starts the reply: a row that cannot be written throws before the status is sent, so the
	/// caller still answers with an error instead of a cut-off document.
{
	struct Close
	{
		void operator()(ZT::BACnet::WS::MarkupFactory* writer) const
		{
			BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer);
		}
	};
	std::string& kept = keptDocumentMemory();
	std::ostringstream buffer(std::move(kept));
	{
		std::unique_ptr<ZT::BACnet::WS::MarkupFactory, Close> writer(
			BaseHandlerHelper::getMarkupFactoryPointer(options, buffer, false));
		write(*writer);
	}
	// The text as it stands in the buffer: a copy of a long document costs as much as writing it. Its
	// length is known now, so it goes out with a Content-Length in one write instead of in chunks of the
	// stream's buffer, each a write of its own.
	const std::string_view text = buffer.view();
	response.setChunkedTransferEncoding(false);
	response.sendBuffer(text.data(), text.size());
	kept = std::move(buffer).str();
	kept.clear();
	if (kept.capacity() > KEPT_DOCUMENT_BYTES)
		kept = std::string();
}

inline bool parseKey(const std::string& id, int& key)
	/// The key of a path: a decimal number in which ',' separates thousands; false for any other text.
{
	try
	{
		key = Poco::NumberParser::parse(id, ',');
		return true;
	}
	catch (...)
	{
		return false;
	}
}

inline bool sendReadFailure(const Options& options, Poco::Net::HTTPServerResponse& response)
	/// The answer to rows that could not be read (the read has logged why): error 1025, never an empty
	/// document that would tell the client that nothing is configured. Returns true: the request is answered.
{
	const int errorInternal = 1025;
	response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(
		Errors::getStatusCodeForErrorNumber(errorInternal)));
	Errors::send(options.errorString.empty() ? options.errorPrefix + Errors::getTextForErrorNumber(errorInternal)
		: options.errorString, response);
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BufferedDocument_INCLUDED
