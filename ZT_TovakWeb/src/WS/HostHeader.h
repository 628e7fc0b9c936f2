//
// HostHeader.h
//
// The Host field of a request: whether it is one, and whether it names this daemon.
//

#ifndef ZT_TovakWeb_HostHeader_INCLUDED
#define ZT_TovakWeb_HostHeader_INCLUDED

#include <Poco/Net/HTTPServerRequest.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class HostHeader
	/// Static members only. A Host value is a host with an optional port (RFC 9112 3.2, RFC 3986 3.2.2): an
	/// IPv4 address in dotted decimal, an IPv6 address in brackets, or a host name (letters, digits, "-" and "_"
	/// in dot-separated labels of at most 63 characters, 253 in all, the last one not all digits), followed by
	/// ":" and a port from 0 to 65535 (or nothing). Anything else — blanks, shell or URI delimiters, octets
	/// beyond ASCII, a number that is no address — is no host that a client could have reached.
	///
	/// The daemon serves the names and addresses it is reached by: the address the connection came to (and
	/// loopback, "localhost"), the machine's host name (also with ".local"), and the names that the environment
	/// variable TOVAK_WEB_NAMES lists (comma-separated, each with an optional ":port"), such as the name of a
	/// proxy or of a port forwarded to the daemon. A port, where the Host names one, is the listener's own port
	/// or one listed with the name.
{
public:
	struct Parts
	{
		std::string host;
			/// The host, without the brackets of an IPv6 address; lower case.
		std::string port;
			/// The port's digits; empty when the value names none.
		bool literal = false;
			/// The host is an IP address.
	};

	static bool parse(const std::string& value, Parts& parts);
		/// Splits a Host value into its parts; false, parts unspecified, when it breaks the rules above.

	static bool isValid(const Poco::Net::HTTPServerRequest& request);
		/// The request's Host field, where it has one, parses. How many there are is judged where the request
		/// head is read.

	static bool isServed(const Poco::Net::HTTPServerRequest& request);
		/// The request's Host field names this daemon as above; false without one.

	static const char* const NAMES_VARIABLE;
		/// "TOVAK_WEB_NAMES".
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_HostHeader_INCLUDED
