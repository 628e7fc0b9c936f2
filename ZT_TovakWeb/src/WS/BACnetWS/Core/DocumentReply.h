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
	/// The response body of a GET document. What the reader writes is held in memory, and only when the
	/// document is complete does it leave, with its Content-Length, in one write after the headers (a
	/// compressed document as the writer deflated it). A reader left by an exception sends nothing: the
	/// caller answers with an error, and a client never receives a document cut off under status 200.
{
public:
	explicit DocumentReply(Poco::Net::HTTPServerResponse& response);
	~DocumentReply();
		/// finish(), unless an exception leaves the reader: then what was written is dropped.

	DocumentReply(const DocumentReply&) = delete;
	DocumentReply& operator=(const DocumentReply&) = delete;

	std::ostream& stream();
		/// Where the document is written.

	void finish();
		/// Sends the document with its length; nothing when a reply was sent already.

	static void write(const Options& options, Poco::Net::HTTPServerResponse& response, bool resolveNames,
		const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& markup);
		/// Opens the request's markup writer (BaseHandlerHelper::getMarkupFactoryPointer) on a
		/// DocumentReply, lets markup fill it, flushes the writer and sends the document.

private:
	class Buffer: public std::streambuf
	{
	public:
		explicit Buffer(std::string& held);

	protected:
		int_type overflow(int_type c) override;
		std::streamsize xsputn(const char* s, std::streamsize n) override;

	private:
		std::string& _held;
	};

	Poco::Net::HTTPServerResponse& _response;
	std::string _held;
	bool _finished;
	int _exceptionsAtStart;
	Buffer _buffer;
	std::ostream _stream;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_DocumentReply_INCLUDED
