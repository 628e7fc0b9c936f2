//
// BufferedDocument.h
//
// A GET document written whole before the reply starts.
//

#ifndef ZT_TovakWeb_BufferedDocument_INCLUDED
#define ZT_TovakWeb_BufferedDocument_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Options.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <memory>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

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
	std::ostringstream buffer;
	{
		std::unique_ptr<ZT::BACnet::WS::MarkupFactory, Close> writer(
			BaseHandlerHelper::getMarkupFactoryPointer(options, buffer, false));
		write(*writer);
	}
	response.send() << buffer.str();
}

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BufferedDocument_INCLUDED
