//
// DocumentReply.h
//
// The body of a GET document, held until it is complete.
//

#ifndef ZT_TovakWeb_BACnetWS_DocumentReply_INCLUDED
#define ZT_TovakWeb_BACnetWS_DocumentReply_INCLUDED

#include <Poco/Net/HTTPServerResponse.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } }

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class Options;

class DocumentReply
	/// The response body of a GET document. What the reader writes is held in memory, and when the
	/// document is complete it leaves with its Content-Length in one write after the headers: no
	/// chunk framing, no closing chunk, one system call per reply less. A document that grows
	/// beyond HELD_SIZE is sent in chunks from there on, as it is written, as before; so is what
	/// was written when the reader is left by an exception, which the client then receives as it
	/// did when every document was streamed. A compressed document (the response carries a
	/// Content-Encoding) is sent in chunks as it is written, as the method frame asks.
{
public:
	explicit DocumentReply(Poco::Net::HTTPServerResponse& response);
	~DocumentReply();
		/// finish(), or, while an exception leaves the reader, sends what was written in chunks.

	DocumentReply(const DocumentReply&) = delete;
	DocumentReply& operator=(const DocumentReply&) = delete;

	std::ostream& stream();
		/// Where the document is written.

	void finish();
		/// Sends the document: what is held, with its length; or the end of the chunks.

	static void write(const Options& options, Poco::Net::HTTPServerResponse& response, bool resolveNames,
		const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& markup);
		/// Opens the request's markup writer (BaseHandlerHelper::getMarkupFactoryPointer) on a
		/// DocumentReply, lets markup fill it, flushes the writer and sends the document.

	static const std::size_t HELD_SIZE = 65536;
		/// The largest document held before it is sent.

private:
	class Buffer: public std::streambuf
	{
	public:
		explicit Buffer(DocumentReply& reply);

	protected:
		int_type overflow(int_type c) override;
		std::streamsize xsputn(const char* s, std::streamsize n) override;
		int sync() override;

	private:
		DocumentReply& _reply;
	};

	void append(const char* s, std::size_t n);
	void spill();

	Poco::Net::HTTPServerResponse& _response;
	const bool _hold;
	std::string _held;
	std::ostream* _pSent;
	bool _finished;
	int _exceptionsAtStart;
	Buffer _buffer;
	std::ostream _stream;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_DocumentReply_INCLUDED
