//
// TlsMaterial.h
//
// The controller's certificates and keys as the REST service shows and accepts them.
//

#ifndef ZT_TovakWeb_TlsMaterial_INCLUDED
#define ZT_TovakWeb_TlsMaterial_INCLUDED

#include <string>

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
{
public:
	static std::string deviceCertificate();
		/// The certificates of the secure listener's certificate file, as PEM text; empty when no
		/// file is configured, it is missing or it holds no certificate (a file that holds none is
		/// logged with definition 3035 when it is read).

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
