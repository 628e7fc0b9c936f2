//
// AuthorizationServer.h
//
// The web service's token service: issuing and checking bearer tokens, and basic credentials.
//

#ifndef ZT_TovakWeb_AuthorizationServer_INCLUDED
#define ZT_TovakWeb_AuthorizationServer_INCLUDED

#include "WS/AuthCache.h"

#include <Poco/Mutex.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Types.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace ZT {
namespace TovakWeb {

class AuthorizationServer
	/// Static members only. Tokens come from three issuers, named by the claim "iss": "0" the
	/// controller itself, signing with its internal RSA key (file TOVAK_SCRIPTS +
	/// "ssl/auth_int_prv_key.pem", mode 0600), "1" and "2" a primary and a secondary external
	/// server whose public keys are configured in tk_auth_ext.
	///
	/// A token is three parts joined by ".": Base64 of the header JSON, Base64 of the claims JSON,
	/// and Base64 of the lower-case hexadecimal RSASSA-PKCS1-v1_5/SHA-256 signature over the first
	/// two parts as they stand (standard Base64 with "=" fill, not the URL-safe form).
	///
	/// The settings that every request reads and the tokens found valid are kept in
	/// AuthCache::shared() until a setting or a key changes; the three key texts are kept here under
	/// one lock and copied by their readers.
{
public:
	static bool validateToken(const Poco::Net::HTTPServerRequest& request, const std::string& path, int& errorNumber,
		std::string& text);
	static bool validateToken(const Poco::Net::HTTPServerRequest& request, const std::string& path, int& errorNumber,
		std::string& text, long long& retryAfterSeconds);
		/// True when the request, whose URI has the (decoded) path, may proceed: exempt (the well-known and root GETs, GETs below
		/// ".auth" and ".info", the token endpoint) or carrying valid credentials. False with the
		/// error number and text otherwise. Basic credentials are refused on the plain listener while
		/// HTTPS is on, and basic credentials held back by the failed-login limits are not checked
		/// (retryAfterSeconds then tells when they may be; else it is 0). A token for a
		/// write below ".auth" must grant the scope "auth" (scopeAllows).
	static bool isExempt(const std::string& method, const std::string& path);
		/// A request of the method whose URI has the (decoded) path needs no credentials: a GET of /.well-known/..., of /bacnetws itself or below
		/// ".auth" and ".info", or the POST of the token endpoint.
	static bool validateBearer(const std::string& token, int& errorNumber, std::string& text);
	static bool validateBearer(const std::string& token, int& errorNumber, std::string& text, std::string& scope);
		/// Checks layout, header, claims and signature of a bearer token; on success scope holds
		/// the claim "scope". Decoding and key errors escape as exceptions. A token found valid is
		/// kept (AuthCache) and passes without a new check until its expiry or the next change of
		/// an authorization setting or key.
	static bool validateHeader(std::string& header, int& errorNumber, std::string& text);
	static bool validateClaims(std::string& claims, std::string& issuer, int& errorNumber, std::string& text);
	static bool validateClaims(std::string& claims, std::string& issuer, std::string& scope, int& errorNumber,
		std::string& text);
		/// On success issuer holds the claim "iss" and scope the claim "scope".
	static bool scopeAllows(const std::string& method, const std::string& path, const std::string& scope);
		/// Whether a token of the scope may make the request: a write (PUT, POST, DELETE) below
		/// /bacnetws/.auth needs the word "auth" in the scope; everything else passes.

	static bool isUsingHTTPS(const Poco::Net::HTTPServerRequest& request);
		/// The request arrived over the secure listener.
	static bool isCrossSite(const Poco::Net::HTTPServerRequest& request);
		/// A browser sent the request for a page of another origin: Sec-Fetch-Site says so, or the
		/// Origin differs from the scheme and host that the request was sent to, or that host is not
		/// one the daemon serves (HostHeader::isServed). Such a request's
		/// credentials are not checked: a page elsewhere would spend the user's failed logins, or
		/// write with credentials that the browser adds of its own accord.
	static std::string crossSiteRefusal(const Poco::Net::HTTPServerRequest& request, const std::string& crossSite);
		/// For a request isCrossSite() refuses: crossSite, or, when the page names itself as the request's own
		/// host and only that host is not one the daemon is known by, the text that says so and how to have it
		/// known (the user's own page under a name of the site's DNS, say).
	static bool checkLimited(const std::string& client, const std::string& account, const std::string& deviceCredential,
		const std::function<bool()>& check, long long& retryAfterSeconds, std::string* renewed = nullptr);
		/// Checks credentials presented by the client address for the account (a kind and the
		/// name presented) within the failed-login limits (FailedLoginLimiter); names that are no
		/// configured account's share one account, "(unknown)" of their kind. Credentials held back
		/// are not compared: false, with the seconds after which they may be.
		///
		/// A client that presents a device credential (DeviceCredential) of the account is held
		/// back by its own failures alone. Any other is held back by those of its address, and by
		/// those of the account wherever they come from unless the account has logged in from the
		/// address before (KnownClients, kept across restarts), so that guesses from elsewhere
		/// cannot keep its user out. A failed check counts; an attempt held back does not, so a
		/// hold ends when it was set to. On success renewed, when given, receives a device
		/// credential of the account to hand out: the presented device's own, else a new one.
		/// Failed checks are logged once a minute per account with their number (3057); the start
		/// of a hold with the failures that started it, of an address or device (3051) and of an
		/// account (3059).
	static std::string deviceCredentialOf(const Poco::Net::HTTPServerRequest& request);
		/// The device credential that the request's cookie "tovak-device" carries, "" without one.
	static void endInternalTokens();
		/// Refuses from now on every token of the internal issuer issued before: its user's
		/// password or its client's secret changed.
	static bool isInternalServerEnabled();
	static bool isExternalServerEnabled();
	static bool isInternalUsernameAndPasswordConfigured();
	static bool isInternalClientAndSecretConfigured();
	static bool authenticateUsernameAndPassword(const std::string& user, const std::string& password);
		/// The user name equals the stored one and the password matches the stored hash; never true
		/// while either stored value is ".".
	static bool authenticateClientAndSecret(const std::string& id, const std::string& secret);

	static std::string base64Decode(const std::string& text);
		/// Standard Base64; Poco::DataFormatException for a character outside the alphabet.
	static std::string base64Encode(const std::string& data);
		/// Standard Base64 with "=" fill, in lines of 72 characters separated by CR LF.

	static bool isPublicKeyBody(const std::string& body);
		/// The text is what tk_auth_ext holds for an external issuer's key: the Base64 body of a
		/// PKCS #1 RSA public key that parses.

	static bool loadExtPrimaryPublicKey();
	static bool loadExtSecondaryPublicKey();
		/// Rebuild the PEM text of the external issuers' public keys from tk_auth_ext. Always true.

	static bool rateLimitAllowed(const std::string& client);
		/// Admits at most one token request per two tenths of a second from one client address: a
		/// stranger's requests never use up the slot of another address.
	static std::size_t rateLimitedClients();
		/// The number of client addresses the rate limit holds a stamp of: at most 4096, whatever the
		/// number of addresses that ask.
	static bool isGrantTypeSupported(const std::string& grantType);
	static bool parseForm(const std::string& body, std::map<std::string, std::string>& fields, std::string& why);
		/// The fields of an application/x-www-form-urlencoded body, each name and value decoded as the
		/// form standard says (percent-encoding, '+' for a blank) and compared as the octets it is then.
		/// False, with why (beginning "invalid_request"), for a '%' that begins no escape and for a field
		/// given twice, which OAuth 2.0 does not allow.
	static bool parseForGrantType(const std::string& body, std::string& grantType);
	static bool parseForScope(const std::string& body, std::string& scope);
	static bool parseForUsernameAndPassword(const std::string& body, std::string& user, std::string& password);
		/// The decoded field of a body that parseForm takes; false without it (or with an empty user or
		/// password).
	static bool parseBasic(const std::string& credentials, std::string& user, std::string& password);
		/// The user and password of Basic credentials (the Base64 text after "Basic"), split at the first
		/// colon (CredentialText::splitBasic); false for a text that is no Base64 or holds no such pair.
	static bool parseForClientAndSecret(const Poco::Net::HTTPServerRequest& request, std::string& id, std::string& secret);
		/// The client id and secret of the request's Basic credentials (parseBasic).

	static bool generateIntPrivateKey();
		/// A new 2048-bit RSA key (exponent 65537) as the internal key, written to its file with
		/// mode 0600 through a temporary file, and put in force once stored. False when the file
		/// cannot be written (log 3037); the key in force stays as it was.
	static bool loadIntPrivateKey();
		/// Reads the internal key file, generating it when missing. An existing file readable by
		/// others is restricted to its owner. A load and a generation wait for one in progress, so
		/// that two loads that find no file put one key in force, not one each.
	static std::string intPrivateKeyFile();
		/// TOVAK_SCRIPTS followed by "ssl/auth_int_prv_key.pem"; Poco::NotFoundException without it.
	static std::string createSignature(const std::string& data);
		/// Lower-case hexadecimal signature of data with the internal key.
	static std::string createJWTToken(const std::string& subject);
		/// The complete token response body.
	static void hashStoredSecrets();
		/// Replaces a password or client secret that tk_auth_int still holds in clear by its salted
		/// hash (CredentialHash), so that the settings never keep a usable secret.
	static bool isDebugging();
		/// False.

	static void resetForTests();
		/// Forgets the keys, the rate-limit stamp and the failed-login counts.

private:
	static bool validateScopedBearer(const Poco::Net::HTTPServerRequest& request, const std::string& path,
		const std::string& token, int& errorNumber, std::string& text);
		/// validateBearer, then scopeAllows for the request (error 1037 without a text).
	static std::string accountShown(const std::string& account);
		/// The account as logged: its kind and name when it is a configured one, else its kind alone.
	static bool checkBearer(const std::string& token, int& errorNumber, std::string& text, AuthCache::Grant& grant);
		/// The check of validateBearer without the cache; on success grant holds scope and expiry.
	static bool validateClaims(std::string& claims, std::string& issuer, std::string& scope, Poco::Int64& expiry,
		int& errorNumber, std::string& text);
	static std::shared_ptr<const AuthCache::Settings> currentSettings();
		/// The kept settings, read from the database when none are kept.
	static std::string privateKey();
	static void setPrivateKey(const std::string& pem);
	static std::string buildPublicKeyPem(const std::string& body);
	static bool verify(const std::string& data, const std::string& signature, const std::string& pem, bool isPrivatePem);
	static std::string clientOf(const Poco::Net::HTTPServerRequest& request);
	static bool issuedBehindCutOff(const std::string& claims);
		/// The token of the claims was issued since the last change of the credentials, with an "iat"
		/// before it: the wall clock was set back since.
	static std::string deviceCredentialKey();
		/// The key that signs device credentials, derived from the internal signing key; "" while
		/// none is loaded.

	static std::string _privateKey;
	static std::string _primaryPublicKey;
	static std::string _secondaryPublicKey;
	static std::unordered_map<std::string, Poco::Int64> _lastTokenRequests;
		/// Per client address, the tick (tenths of a second) of its last admitted token request.
	static Poco::Int64 _internalTokensValidFromMs;
		/// Epoch milliseconds before which the internal issuer's tokens are refused; 0 for none.
	static std::deque<std::string> _issuedBehindCutOff;
		/// The ids ("jti") of the tokens issued since the cut-off above at a time before it (the wall
		/// clock set back since): valid all the same. The latest MAX_ISSUED_BEHIND_CUT_OFF are kept.
	static const std::size_t MAX_ISSUED_BEHIND_CUT_OFF = 1024;
	static Poco::FastMutex _mutex;

	friend class TokenEndpoint;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_AuthorizationServer_INCLUDED
