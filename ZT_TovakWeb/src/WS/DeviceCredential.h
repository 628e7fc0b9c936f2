//
// DeviceCredential.h
//
// The credential that a client which has logged in keeps, so that it is not held back with strangers.
//

#ifndef ZT_TovakWeb_DeviceCredential_INCLUDED
#define ZT_TovakWeb_DeviceCredential_INCLUDED

#include <Poco/Types.h>

#include <string>

namespace ZT {
namespace TovakWeb {

class DeviceCredential
	/// A signed mark handed out with every token (the cookie "tovak-device"): the client that
	/// presents it for the account it was issued for has logged in before, whatever its address,
	/// and its attempts are held back only by its own failures, never by guesses from elsewhere or
	/// from its address. It names a random device, the time it was issued and an HMAC-SHA256 over
	/// them and the account with a key of the daemon's; the account itself is not in it.
	/// It holds no rights: it never stands in for a password.
{
public:
	static const char* const COOKIE;
		/// "tovak-device".
	static const Poco::Int64 LIFETIME_SECONDS;
		/// A credential is taken for 365 days after it was issued (by the wall clock, which is all
		/// that outlives a restart; one issued "later" than now after a step back is taken too).

	explicit DeviceCredential(std::string key);
		/// key: the secret that signs (at least 32 random octets, or a text derived from one).

	std::string issue(const std::string& account, const std::string& device = std::string()) const;
		/// A credential for the account: for the device when it is given (a device that logs in
		/// again keeps its id, and so its count of failures), else for a new one.

	bool verify(const std::string& credential, const std::string& account, std::string& device) const;
		/// The credential is one issued for the account and not yet expired; device then holds the
		/// device it names.

	static std::string fromCookieHeader(const std::string& header);
		/// The value of the cookie COOKIE in a Cookie header ("" without one); the first of several.

	static std::string setCookie(const std::string& credential);
		/// The value of a Set-Cookie header that hands the credential out: for the service's paths,
		/// over TLS only, not readable by scripts, not sent for requests of other sites.

private:
	std::string mac(const std::string& account, const std::string& device, const std::string& issued) const;

	const std::string _key;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_DeviceCredential_INCLUDED
