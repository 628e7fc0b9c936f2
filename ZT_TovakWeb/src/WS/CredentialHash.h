//
// CredentialHash.h
//
// Salted, slow hashes of the internal token service's password and client secret.
//

#ifndef ZT_TovakWeb_CredentialHash_INCLUDED
#define ZT_TovakWeb_CredentialHash_INCLUDED

#include <string>

namespace ZT {
namespace TovakWeb {

class CredentialHash
	/// Turns a password or client secret into the text stored in tk_auth_int, and checks a
	/// presented one against it, so that the settings table never holds the secret itself.
	///
	/// A stored hash reads "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>": PBKDF2
	/// with HMAC-SHA-256 over a 16-octet random salt. A stored text without that form is a
	/// secret written before hashing was introduced; it is still compared (in constant time)
	/// until the web server rewrites it as a hash at its next start.
{
public:
	static std::string make(const std::string& secret);
		/// A new hash of secret with a fresh random salt. "." (not configured) stays ".".

	static bool matches(const std::string& stored, const std::string& presented);
		/// True when presented is the secret behind stored. The comparison takes the same time
		/// wherever the texts differ. Never true for the marker "." or an empty stored text.

	static bool isHash(const std::string& stored);
		/// stored has the hash form above.

	static bool constantTimeEquals(const std::string& a, const std::string& b);
		/// Compares the two texts without an early exit on the first difference.

	static const int ITERATIONS;
		/// Iterations of new hashes: slow enough to make guessing costly, fast enough for a
		/// request with basic credentials on a small board.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_CredentialHash_INCLUDED
