//
// ListenerSettings.h
//
// The settings of the web server's listeners as the listeners take them.
//

#ifndef ZT_TovakWeb_ListenerSettings_INCLUDED
#define ZT_TovakWeb_ListenerSettings_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Types.h>

#include <string>
#include <vector>

namespace Poco {
namespace Net {
class Context;
class ServerSocket;
} } // namespace Poco::Net

namespace ZT {
namespace TovakWeb {

namespace Entity {
class TkHttp;
}

class ListenerSettings
	/// Static members only. The row of tk_http is read by the web server once, when it starts its
	/// listeners: a write is checked against what the listeners will meet then (a port another
	/// program holds, a key that is not the certificate's), and the settings from which both
	/// listeners started are kept in tk_http_working, so that a start on stored settings that cannot
	/// run falls back to the last ones that did.
	///
	/// Both listeners bind the address that the environment variable TOVAK_WEB_ADDRESS names (an IPv4
	/// or IPv6 literal, such as 127.0.0.1 for this machine alone, or "::" for every address of both
	/// families), or every IPv4 address when it is unset or empty.
{
public:
	static const char* const ADDRESS_VARIABLE;
		/// "TOVAK_WEB_ADDRESS".

	static const Poco::UInt16 SEED_HTTP_PORT;
	static const Poco::UInt16 SEED_HTTPS_PORT;
		/// The ports of a new database's listeners: 8080 and 8443.

	static Poco::Net::SocketAddress listenAddress(Poco::UInt16 port);
		/// The address and port that a listener binds. Throws Poco::InvalidArgumentException when the
		/// variable holds no IP address literal: a listener then opens nowhere rather than everywhere.

	static void bind(Poco::Net::ServerSocket& socket, Poco::UInt16 port);
		/// Binds the socket to listenAddress(port) without sharing the port with another process; an
		/// IPv6 address with IPV6_V6ONLY off, so that its wildcard takes IPv4 clients too.

	static std::string refusal(const Entity::TkHttp& written);
		/// Why the columns set in written, taken together with the stored ones, could not run the
		/// listeners at the next start; empty when they can. A problem that the stored settings have
		/// already does not hold up a write that leaves it as it is.

	static std::vector<std::string> problems(const Entity::TkHttp& settings);
		/// What keeps the settings (every column read) from running the listeners: a port outside 1 to
		/// 65535 or one port for both, no listener on, a port of a listener that is on which cannot be
		/// bound (the web server's own listeners' ports excepted), or a key and certificate (required
		/// while HTTPS is on, checked whenever either is named) that do not load together.

	static Poco::AutoPtr<Poco::Net::Context> serverContext(const std::string& keyFile, const std::string& certificateFile);
		/// The secure listener's TLS context over the key and certificate files: TLS 1.2 at least, the
		/// server's suites. Throws Poco::InvalidArgumentException with the reason when a file is missing,
		/// holds no key or certificate (or an encrypted key), the TLS layer refuses them or the key is not
		/// the certificate's.

	static Poco::UInt16 portOf(const Entity::TkHttp& settings, int column);
		/// The port in the column; 0 when it is empty or outside 1 to 65535.

	static bool isOn(const Entity::TkHttp& settings, int column);
		/// The switch in the column; false when it is empty or no number.

	static void listening(bool secure, Poco::UInt16 port);
		/// The web server's plain or secure listener holds the port from now on (0: none). A write may
		/// name that port: the listener gives it up before the next start binds it.

	static bool lastWorking(Entity::TkHttp& settings);
		/// Fills the listener columns with the last settings from which every listener that they switch
		/// on started; false when none are kept.

	static void asInstalled(Entity::TkHttp& settings);
		/// Fills the listener columns with the settings a new database holds: HTTP on 8080, HTTPS off.

	static void keepWorking(const Entity::TkHttp& settings);
		/// Keeps the listener columns of settings as the last that worked.

	static std::string restoreMissingRow();
		/// Puts the row of tk_http back when it is missing, so that the listeners start from settings
		/// that a write can change: with the last settings that worked, else with the defaults of the
		/// schema (the values of a new database). What it was put back with ("the last settings that
		/// worked", "the values of a new database"); empty when the row was there or could not be put back.

private:
	static void fill(Entity::TkHttp& settings, bool useHttp, int httpPort, bool useHttps, int httpsPort,
		const std::string& key, const std::string& certificate);
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_ListenerSettings_INCLUDED
