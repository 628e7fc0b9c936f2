//
// CredentialText.h
//
// Which user names, client ids, passwords and secrets every way in to the web service can carry.
//

#ifndef ZT_TovakWeb_CredentialText_INCLUDED
#define ZT_TovakWeb_CredentialText_INCLUDED

#include <cstddef>
#include <string>

namespace ZT {
namespace TovakWeb {

class CredentialText
	/// The internal issuer's credentials reach the service three ways: the token endpoint's form
	/// (which carries any octets, percent-encoded), Basic credentials (the octets of
	/// "user:password" in Base64, split at the first colon) on any request, and the same two on a
	/// WebSocket upgrade. A text that one of them cannot carry is refused when it is written, so
	/// that every stored name and password can be used by each of them. Texts are compared as
	/// the octets they are (UTF-8 as it stands, no normalisation).
{
public:
	static const char* userRefusal(const std::string& text);
		/// Why the text cannot be the internal user's name, or null when it can: it is empty, longer
		/// than MAX_OCTETS, holds a control character (C0, DEL, C1) or a colon (Basic credentials
		/// end the user at the first colon), or is "Bearer" (Basic credentials of that user carry a
		/// bearer token as their password).
	static const char* clientIdRefusal(const std::string& text);
		/// Why the text cannot be the internal client's id (the Basic user of the client-credentials
		/// grant), or null: as userRefusal, but "Bearer" is an id like any other there.
	static const char* secretRefusal(const std::string& text);
		/// Why the text cannot be a password or client secret, or null: it is empty, longer than
		/// MAX_OCTETS or holds a control character. Colons and blanks are taken.

	static bool splitBasic(const std::string& decoded, std::string& user, std::string& password);
		/// The user before the first colon of decoded Basic credentials and the password after it,
		/// as they stand (a password may hold colons and blanks); false without a colon, or when
		/// either is empty.

	static const std::size_t MAX_OCTETS;
		/// The longest name or password: a user and a password of this length together still fit
		/// the Basic header that the server reads (8192 characters for a header's value).
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_CredentialText_INCLUDED
