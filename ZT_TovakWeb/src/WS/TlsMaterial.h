//
// TlsMaterial.h
//
// The controller's certificates and keys as the REST service shows and accepts them.
//

#ifndef ZT_TovakWeb_TlsMaterial_INCLUDED
#define ZT_TovakWeb_TlsMaterial_INCLUDED

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

class TlsMaterial
	/// Static members only. The device certificate is the certificate of the secure listener (the
	/// file that tk_http names); it is read with OpenSSL and kept in memory until the file changes,
	/// so that the unauthenticated GETs of ".auth" cost no file parsing and start no process. Only
	/// certificates are taken from the file, so a key kept in the same file is never shown.
	///
	/// The checks tell whether a text that a client wants stored is what it claims to be, before
	/// anything is written.
	///
	/// When the secure listener cannot run on the configured pair, it runs on a pair of the web
	/// server's own (ownPair()), so that a client can still log in over TLS and configure a pair.
{
public:
	struct OwnPair
		/// A private key and a self-signed certificate of it that the web server made for itself.
	{
		std::string keyFile;
		std::string certificateFile;
		std::string fingerprint;
			///< The SHA-256 digest of the certificate, as upper-case hexadecimal pairs joined by ":".
		bool made = false;
			///< Made by this call; else kept from an earlier one.
	};

	static const char* const OWN_KEY_FILE;
		/// "fallback-key.pem".
	static const char* const OWN_CERTIFICATE_FILE;
		/// "fallback-cert.pem".

	static OwnPair ownPair(const std::vector<std::string>& directories);
		/// The pair OWN_KEY_FILE and OWN_CERTIFICATE_FILE of the first directory that holds one that
		/// serves: an unencrypted key that is the certificate's, a certificate valid now. Else a pair
		/// made anew (a P-256 key, a certificate for the board's host name, localhost and the addresses
		/// of its interfaces, valid for 825 days), written into the first directory where it can be,
		/// the key with mode 0600. Throws Poco::IOException when it can be written nowhere.

	static void serveCertificate(const std::string& certificateFile);
		/// The secure listener runs with the certificate of the file instead of the configured one
		/// (its own pair's); empty when it runs with the configured one or not at all.

	static std::string deviceCertificate();
		/// The certificates of the secure listener's certificate file (the one serveCertificate()
		/// names, else the one tk_http names), as PEM text; empty when no file is configured, it is
		/// missing or it holds no certificate (a file that holds none is logged with definition 3035
		/// when it is read).

	static std::string certificatesPem(const std::string& text);
		/// The certificates that the text holds, each written anew as PEM; whatever else the text holds
		/// (a private key pasted with them, words around them) is left out. Empty when it holds none.

	static bool isCertificatePem(const std::string& text);
		/// The text is one or more PEM certificates that parse.

	static bool isPrivateKeyPem(const std::string& text);
		/// The text is an unencrypted PEM private key (PKCS #1 or PKCS #8) that parses.

	static void forgetDeviceCertificate();
		/// Drops the kept certificate, so that the next read goes to the file.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_TlsMaterial_INCLUDED
