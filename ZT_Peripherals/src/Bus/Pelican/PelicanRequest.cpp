//
// PelicanRequest.cpp
//

#include "Bus/Pelican/PelicanApi.h"

#include "Bus/Pelican/DataPelicanConnection.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <memory>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

// Fetches the body of one GET request into reply through a session that lives only for this call.
// The scheme of the url picks plain HTTP or TLS; for another scheme it returns false before
// anything is sent. The status of the response is not examined here, and network failures leave as
// Poco exceptions.
bool sendPelicanRequest(const std::string& url, const std::string& contentType, const std::string& authScheme,
	const std::string& authText, std::string& reply, const DataPelicanConnection& connection)
{
	const Poco::URI uri(url);
	std::unique_ptr<Poco::Net::HTTPClientSession> pSession;
	if (uri.getScheme() == "https")
		pSession.reset(new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort(), connection.context));
	else if (uri.getScheme() == "http")
		pSession.reset(new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort()));
	else
		return false;
	pSession->setTimeout(connection.timeout);
	pSession->setKeepAlive(true);

	Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, url, Poco::Net::HTTPMessage::HTTP_1_1);
	if (!authScheme.empty())
		request.setCredentials(authScheme, authText);
	if (!contentType.empty())
		request.setContentType(contentType);
	request.setContentLength(0);
	pSession->sendRequest(request);

	Poco::Net::HTTPResponse response;
	std::istream& body = pSession->receiveResponse(response);
	// A reply is parsed as a whole document: one without end would take the process's memory.
	const auto refuse = [] { throw Poco::DataFormatException("the thermostat site's reply passes its limit"); };
	// A declared length is refused before the body is read; a reply that declares none is caught
	// by the size test in the loop.
	if (response.hasContentLength() && response.getContentLength64() > static_cast<Poco::Int64>(PELICAN_REPLY_LIMIT))
		refuse();
	std::string text;
	char chunk[8192];
	// The last read falls short and sets the fail state, so gcount decides: 10000 octets come as
	// 8192, then 1808, then 0, which ends the loop.
	while (body.read(chunk, sizeof chunk) || body.gcount() > 0)
	{
		text.append(chunk, static_cast<std::size_t>(body.gcount()));
		if (text.size() > PELICAN_REPLY_LIMIT)
			refuse();
	}
	// The caller's string changes only after the whole body has arrived.
	reply.swap(text);
	return true;
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
