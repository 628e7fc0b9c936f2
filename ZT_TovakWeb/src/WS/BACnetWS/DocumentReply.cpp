//
// DocumentReply.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/DocumentReply.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <exception>
#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Collects a document written to a stream and holds it while it is small, so that a short one goes
// out in one piece with its length. Text passes from the stream through Buffer, which stores
// nothing itself, to append(), which starts sending once the held text would exceed HELD_SIZE and
// from then on writes straight through. finish() sends what is still held and must follow the
// writer's last output.
DocumentReply::Buffer::Buffer(DocumentReply& reply):
	_reply(reply)
{
}

DocumentReply::Buffer::int_type DocumentReply::Buffer::overflow(int_type c)
{
	// An eof argument carries no character; not_eof() reports success, since returning eof would
	// mean failure.
	if (traits_type::eq_int_type(c, traits_type::eof()))
		return traits_type::not_eof(c);
	const char ch = traits_type::to_char_type(c);
	_reply.append(&ch, 1);
	return c;
}

std::streamsize DocumentReply::Buffer::xsputn(const char* s, std::streamsize n)
{
	_reply.append(s, static_cast<std::size_t>(n));
	return n;
}

int DocumentReply::Buffer::sync()
{
	// A flush of the writer only reaches the client once the document is no longer held.
	if (_reply._pSent)
		_reply._pSent->flush();
	return _reply._pSent && !*_reply._pSent ? -1 : 0;
}

DocumentReply::DocumentReply(Poco::Net::HTTPServerResponse& response):
	_response(response),
	_hold(!response.has("Content-Encoding")),
	_pSent(nullptr),
	_finished(false),
	_exceptionsAtStart(std::uncaught_exceptions()),
	_buffer(*this),
	_stream(&_buffer)
{
}

DocumentReply::~DocumentReply()
{
	try
	{
		// Compared with the count at construction, so a reply created while another exception
		// unwinds still finishes normally.
		if (std::uncaught_exceptions() > _exceptionsAtStart)
		{
			// With nothing held the response stays unsent, which leaves the caller free to answer
			// with an error.
			if (!_finished && !_held.empty() && !_response.sent())
				spill();
		}
		else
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

void DocumentReply::append(const char* s, std::size_t n)
{
	if (!_pSent && (!_hold || _held.size() + n > HELD_SIZE))
		spill();
	if (_pSent)
		_pSent->write(s, static_cast<std::streamsize>(n));
	else
		_held.append(s, n);
}

void DocumentReply::spill()
{
	_pSent = &_response.send();
	_pSent->write(_held.data(), static_cast<std::streamsize>(_held.size()));
	std::string().swap(_held);
}

void DocumentReply::finish()
{
	if (_finished)
		return;
	// Set before sending, so that a throw below does not make the destructor send again.
	_finished = true;
	// An unheld document that stayed empty has not sent its header yet.
	if (!_pSent && !_hold && !_response.sent())
		spill();
	if (_pSent)
	{
		_pSent->flush();
		return;
	}
	if (_response.sent())
		return;
	_response.setChunkedTransferEncoding(false);
	_response.sendBuffer(_held.data(), _held.size());
}

void DocumentReply::write(const Options& options, Poco::Net::HTTPServerResponse& response, bool resolveNames,
	const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& markup)
{
	// Declared before the writer, so the stream outlives it when markup throws.
	DocumentReply reply(response);
	std::unique_ptr<ZT::BACnet::WS::MarkupFactory> writer(
		BaseHandlerHelper::getMarkupFactoryPointer(options, reply.stream(), resolveNames));
	markup(*writer);
	BaseHandlerHelper::flushAndDeleteMarkupFactoryPointer(writer.release());
	reply.finish();
}

} } } // namespace ZT::TovakWeb::BACnetWS
