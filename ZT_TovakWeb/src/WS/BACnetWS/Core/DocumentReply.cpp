//
// DocumentReply.cpp
//

#include "WS/BACnetWS/Core/DocumentReply.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <exception>
#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Holds a document in memory and sends it in one piece. Bytes written to stream() pass through
// Buffer into _held, and finish() sends them at most once. write() runs the full sequence of
// opening the writer, filling it, flushing it and finishing.
DocumentReply::Buffer::Buffer(std::string& held):
	_held(held)
{
}

DocumentReply::Buffer::int_type DocumentReply::Buffer::overflow(int_type c)
{
	// eof carries no character to store; not_eof() returns a value that reports success.
	if (traits_type::eq_int_type(c, traits_type::eof()))
		return traits_type::not_eof(c);
	_held += traits_type::to_char_type(c);
	return c;
}

std::streamsize DocumentReply::Buffer::xsputn(const char* s, std::streamsize n)
{
	_held.append(s, static_cast<std::size_t>(n));
	return n;
}

DocumentReply::DocumentReply(Poco::Net::HTTPServerResponse& response):
	_response(response),
	_finished(false),
	_exceptionsAtStart(std::uncaught_exceptions()),
	_buffer(_held),
	_stream(&_buffer)
{
}

DocumentReply::~DocumentReply()
{
	// Comparing with the count at construction still lets a reply created during another unwinding
	// send its document.
	if (std::uncaught_exceptions() > _exceptionsAtStart)
		return;
	try
	{
		finish();
	}
	catch (...)
	{
		// The connection failing while the reply is sent ends the request in the HTTP layer.
	}
}

std::ostream& DocumentReply::stream()
{
	return _stream;
}

void DocumentReply::finish()
{
	if (_finished)
		return;
	// Set before sending, so that the destructor does not retry a send that threw.
	_finished = true;
	if (_response.sent())
		return;
	_response.setChunkedTransferEncoding(false);
	_response.sendBuffer(_held.data(), _held.size());
}

void DocumentReply::write(const Options& options, Poco::Net::HTTPServerResponse& response, bool resolveNames,
	const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& markup)
{
	DocumentReply reply(response);
	std::unique_ptr<ZT::BACnet::WS::MarkupFactory> writer(
		BaseHandlerHelper::getMarkupFactoryPointer(options, reply.stream(), resolveNames));
	markup(*writer);
	// Flushing must precede finish(), which sends only what has reached _held.
	BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer.release());
	reply.finish();
}

} } } // namespace ZT::TovakWeb::BACnetWS
