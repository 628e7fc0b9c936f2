//
// PelicanApi.h
//
// The requests to a Pelican site's API and the processing of its XML replies.
//

#ifndef ZT_Peripherals_Bus_Pelican_PelicanApi_INCLUDED
#define ZT_Peripherals_Bus_Pelican_PelicanApi_INCLUDED

#include <cstddef>
#include <functional>
#include <string>

namespace Poco {
namespace XML {
class Node;
} }

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

class DataPelicanConnection;

constexpr std::size_t PELICAN_REPLY_LIMIT = 1048576;
	/// The most octets a reply body may have.

bool sendPelicanRequest(const std::string& url, const std::string& contentType, const std::string& authScheme,
	const std::string& authText, std::string& reply, const DataPelicanConnection& connection);
	/// Sends one GET request for url (the whole URL as the request target, HTTP/1.1) and reads the whole
	/// response body into reply, whatever the HTTP status. A non-empty authScheme adds authText as the
	/// request's credentials; a non-empty contentType is set. The connection gives the TLS context of
	/// "https" and the time-out. False, with nothing sent and reply untouched, for a scheme other than
	/// "http" and "https". Network and TLS errors leave as Poco's exceptions; a body longer than
	/// PELICAN_REPLY_LIMIT throws Poco::DataFormatException, without reading the rest of it.

std::string encodeQueryValue(const std::string& text, const std::string& keep = std::string());
	/// text as a URL query value: every octet but letters, digits, "-", ".", "_", "~" and the characters
	/// of keep becomes "%" and two upper-case hexadecimal digits.

bool processPelicanReply(std::string& reply, const std::function<void(const Poco::XML::Node& object)>& onObject);
	/// Parses an API reply and calls onObject for every node with child nodes in document order but the
	/// document and "result", until the "success" element; true when that element holds "1". Text
	/// before the XML declaration is cut off reply first. Poco's XML exceptions for a reply that is no
	/// XML document.

std::string pelicanPortText(const std::string& attribute, const std::string& text, unsigned int valueType);
	/// The text that a port of the value type keeps for the attribute's text from a reply:
	/// "temperatureFormat" becomes the unit number 64 (Fahrenheit) or 62 for an enumerated or unsigned
	/// port and has "Celcius" corrected to "Celsius" otherwise; a boolean port keeps "1" or "0" for a
	/// text that reads as a boolean.

} } } } // namespace ZT::Peripherals::Bus::Pelican

#endif // ZT_Peripherals_Bus_Pelican_PelicanApi_INCLUDED
