//
// AuthorizationServer.cpp
//

#include "WS/AuthorizationServer.h"

#include "WS/AuthCache.h"

#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/CredentialHash.h"
#include "WS/DeviceCredential.h"
#include "WS/CredentialText.h"
#include "WS/FailedLoginLimiter.h"
#include "WS/FileTransaction.h"
#include "WS/HostHeader.h"
#include "WS/IntervalCount.h"
#include "WS/IssuerSettings.h"
#include "WS/KnownClients.h"
#include "WS/ParseHelper.h"
#include "WS/SessionManager.h"
#include "WS/WebLog.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/Clock.h>
#include <Poco/Environment.h>
#include <Poco/Net/HTTPAuthenticationParams.h>
#include <Poco/NumberParser.h>
#include <Poco/SHA2Engine.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>
#include <Poco/URI.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace ZT {
namespace TovakWeb {

using BACnetWS::Database;
using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace
{
	const int ERROR_NOT_AUTHORIZED = 2;
	const int ERROR_AUTH_INVALID = 34;
	const int ERROR_DATA_UNINITIALIZED = 43;
	const int ERROR_TOKEN_INVALID = 1036;
	const int ERROR_TOKEN_SCOPE = 1037;
	const int DEF_CLIENT_LOCKED = 3051;
	const int DEF_LOGIN_FAILED = 3057;
	const int DEF_ACCOUNT_HELD_BACK = 3059;
	const long long FAILED_LOGINS_LOGGED_EVERY_SECONDS = 60;
	const std::size_t MAX_ACCOUNTS_LOGGED = 256;
	const int DEF_KEY_NOT_READABLE = 3035;
	const int DEF_KEY_NOT_WRITABLE = 3037;
	const int RSA_BITS = 2048;
	const std::size_t MAX_RATE_LIMITED_CLIENTS = 4096;

	const char* const TOKEN_HEADER = "{\"typ\":\"JWT\",\"alg\":\"RS256\"}";

	std::recursive_mutex& keyFileMutex()
		/// Held while the internal key file is read or a new key generated: the web server reads it at its
		/// start while its listeners already take token requests, and a request that finds no key in force
		/// reads it too. Without the lock both could find no file and generate a key each, and the one put
		/// in force last would refuse every token already signed with the other.
	{
		static std::recursive_mutex mutex;
		return mutex;
	}

	struct BioDeleter { void operator()(BIO* p) const { BIO_free(p); } };
	struct PkeyDeleter { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
	struct PkeyCtxDeleter { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
	struct MdCtxDeleter { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
	using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
	using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

	const ParseHelper& parser()
	{
		static const ParseHelper helper;
		return helper;
	}

	std::vector<std::string> split(const std::string& text, const std::string& delimiters)
	{
		return parser().splitString(text, delimiters, true);
	}

	std::string removeCrLf(const std::string& text)
	{
		return Poco::replace(text, "\r\n", "");
	}

	Poco::Int64 nowSeconds()
	{
		return Poco::Timestamp().epochMicroseconds() / 1000000;
	}

	/// Empties the thread's OpenSSL error queue when it goes: a refused key or signature leaves its
	/// errors there, and the next TLS connection served on this request thread would read them as
	/// its own and fail.
	struct OpenSSLErrorsCleared
	{
		OpenSSLErrorsCleared() = default;
		OpenSSLErrorsCleared(const OpenSSLErrorsCleared&) = delete;
		OpenSSLErrorsCleared& operator=(const OpenSSLErrorsCleared&) = delete;
		~OpenSSLErrorsCleared()
		{
			ERR_clear_error();
		}
	};

	Pkey privateKeyFromPem(const std::string& pem)
	{
		const OpenSSLErrorsCleared cleared;
		std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
		Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
		if (!key)
			throw Poco::DataFormatException("internal key does not parse");
		return key;
	}

	Pkey publicKeyFromPem(const std::string& pem)
	{
		const OpenSSLErrorsCleared cleared;
		// PKCS #1 public keys: the Base64 body between the PEM lines is the DER RSAPublicKey.
		std::string body;
		std::istringstream lines(pem);
		std::string line;
		while (std::getline(lines, line))
		{
			if (line.compare(0, 5, "-----") != 0)
				body += line;
		}
		const std::string der = AuthorizationServer::base64Decode(body);
		const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
		Pkey key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size())));
		if (!key)
			throw Poco::DataFormatException("public key does not parse");
		return key;
	}

	/// The key of a PEM text, parsed once: a parse costs many times a verification (and OpenSSL's decoders take
	/// process-wide locks), while the keys change only with the configuration. A parsed key is only read by the
	/// verifications that share it. The few keys of the configuration are kept; a text never seen before
	/// beyond them starts the collection anew.
	std::shared_ptr<EVP_PKEY> parsedKey(const std::string& pem, bool isPrivatePem)
	{
		static std::mutex mutex;
		static std::map<std::pair<bool, std::string>, std::shared_ptr<EVP_PKEY>> keys;
		const std::size_t KEYS_KEPT = 4;
		std::lock_guard<std::mutex> lock(mutex);
		const auto found = keys.find(std::make_pair(isPrivatePem, pem));
		if (found != keys.end())
			return found->second;
		std::shared_ptr<EVP_PKEY> key((isPrivatePem ? privateKeyFromPem(pem) : publicKeyFromPem(pem)).release(), PkeyDeleter());
		if (keys.size() >= KEYS_KEPT)
			keys.clear();
		keys.emplace(std::make_pair(isPrivatePem, pem), key);
		return key;
	}

	std::string hexToBytes(const std::string& hex)
	{
		if (hex.size() % 2 != 0)
			throw Poco::DataFormatException("odd number of hexadecimal digits");
		std::string bytes;
		bytes.reserve(hex.size() / 2);
		for (std::size_t i = 0; i < hex.size(); i += 2)
		{
			unsigned int value = 0;
			if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))
					|| !Poco::NumberParser::tryParseHex(hex.substr(i, 2), value))
				throw Poco::DataFormatException("not a hexadecimal digit");
			bytes += static_cast<char>(value);
		}
		return bytes;
	}

	std::string escapeJSON(const std::string& text)
	{
		static const char digits[] = "0123456789abcdef";
		std::string escaped;
		for (const char c : text)
		{
			const unsigned char u = static_cast<unsigned char>(c);
			if (c == '"' || c == '\\')
			{
				escaped += '\\';
				escaped += c;
			}
			else if (u < 0x20)
			{
				escaped += "\\u00";
				escaped += digits[u >> 4];
				escaped += digits[u & 0x0F];
			}
			else
				escaped += c;
		}
		return escaped;
	}

	JSValue::Ptr parseJSON(const std::string& text)
	{
		std::istringstream in(text);
		JSONParser jsonParser(in);
		return jsonParser.parse();
	}

	/// The text of the object's member, or false when the document is no object or has no such member.
	bool member(const JSValue::Ptr& root, const char* name, std::string& value)
	{
		if (root.isNull() || !root->isObject() || !root->has(name))
			return false;
		const JSValue::Ptr& item = root->get(name);
		if (item.isNull() || !item->isScalar())
			return false;
		value = item->getText();
		return true;
	}

	/// A stored column's value; a NULL is refused as the entity layer refuses it.
	template <class T>
	const T& stored(const Poco::Nullable<T>& column)
	{
		if (column.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return column.value();
	}

	/// The audience of the internal issuer's tokens: the device's UUID, or, for a text too long to travel in a
	/// request's Authorization header (one put there by hand), its SHA-256 digest, so that its tokens still let a
	/// client in to mend it.
	std::string audienceOf(const std::string& deviceUuid)
	{
		const std::size_t AUDIENCE_MAX = 512;
		if (deviceUuid.size() <= AUDIENCE_MAX)
			return deviceUuid;
		Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
		engine.update(deviceUuid);
		return "sha256:" + Poco::DigestEngine::digestToHex(engine.digest());
	}

	/// Failed credential checks of each account, one entry a minute with their number.
	IntervalCount& failedLogins()
	{
		static IntervalCount count(FAILED_LOGINS_LOGGED_EVERY_SECONDS, MAX_ACCOUNTS_LOGGED);
		return count;
	}

	Poco::Int64 nowMilliseconds()
	{
		return Poco::Timestamp().epochMicroseconds() / 1000;
	}

	/// The claim "iat" in milliseconds (a NumericDate may have a fraction), 0 without one.
	Poco::Int64 issuedAtMs(const std::string& claims)
	{
		try
		{
			const JSValue::Ptr root = parseJSON(claims);
			if (root.isNull() || !root->isObject() || !root->has("iat"))
				return 0;
			const JSValue::Ptr& item = root->get("iat");
			double seconds = 0;
			if (item.isNull() || !item->isScalar() || !Poco::NumberParser::tryParseFloat(item->getText(), seconds))
				return 0;
			return static_cast<Poco::Int64>(seconds * 1000.0);
		}
		catch (...)
		{
			return 0;
		}
	}

	std::string columnText(const ZT::Utility::Data::Entity& row, int column)
	{
		return stored(row.getNullableVar<std::string>(column));
	}

	bool flag(const ZT::Utility::Data::Entity& row, int column)
	{
		return stored(row.getNullableVar<bool>(column));
	}
}

std::string AuthorizationServer::_privateKey;
std::string AuthorizationServer::_primaryPublicKey;
std::string AuthorizationServer::_secondaryPublicKey;
std::unordered_map<std::string, Poco::Int64> AuthorizationServer::_lastTokenRequests;
Poco::Int64 AuthorizationServer::_internalTokensValidFromMs = 0;
std::deque<std::string> AuthorizationServer::_issuedBehindCutOff;
Poco::FastMutex AuthorizationServer::_mutex;

// Request check

bool AuthorizationServer::isExempt(const std::string& method, const std::string& path)
{
	if (method == "POST")
		return path == "/bacnetws/.auth/int/token";
	// HEAD is GET without the body: what GET shows without credentials, HEAD does too.
	if (method != "GET" && method != "HEAD")
		return false;
	const std::vector<std::string> pieces = split(path, "/");
	return !pieces.empty() && (pieces[0] == ".well-known" || (pieces.size() == 1 && pieces[0] == "bacnetws")
		|| (pieces[0] == "bacnetws" && pieces.size() >= 2 && (pieces[1] == ".auth" || pieces[1] == ".info")));
}

bool AuthorizationServer::validateToken(const Poco::Net::HTTPServerRequest& request, const std::string& path,
	int& errorNumber, std::string& text)
{
	long long retryAfterSeconds = 0;
	return validateToken(request, path, errorNumber, text, retryAfterSeconds);
}

bool AuthorizationServer::validateToken(const Poco::Net::HTTPServerRequest& request, const std::string& path,
	int& errorNumber, std::string& text, long long& retryAfterSeconds)
{
	retryAfterSeconds = 0;
	if (isExempt(request.getMethod(), path))
		return true;

	try
	{
		const std::string authorization = request.get("Authorization");
		const std::string trimmed = Poco::trimLeft(authorization);
		const std::size_t blank = trimmed.find_first_of(" \t");
		const std::string scheme = trimmed.substr(0, blank);
		const std::string credentials = blank == std::string::npos ? std::string() : Poco::trimLeft(trimmed.substr(blank));
		if (scheme == "Bearer" || scheme == "Basic")
		{
			// Credentials are secrets, a token as much as a password: not over the plain listener
			// while the secure one is available.
			Entity::TkHttp http(false);
			Database::getTovakSystemHTTPSetup(http);
			if (flag(http, Entity::TkHttp::_COL_USE_HTTPS) && !isUsingHTTPS(request))
			{
				errorNumber = ERROR_AUTH_INVALID;
				text = ConstErrorTexts::OAUTH_REQUEST_NOT_SECURED;
				return false;
			}
		}
		if (scheme == "Bearer")
			return validateScopedBearer(request, path, credentials, errorNumber, text);
		if (scheme == "Basic")
		{
			std::string user;
			std::string password;
			if (!parseBasic(credentials, user, password))
			{
				errorNumber = ERROR_NOT_AUTHORIZED;
				text = ConstErrorTexts::OAUTH_AUTHORIZATION_REQUIRED;
				return false;
			}
			if (user == "Bearer")
				return validateScopedBearer(request, path, password, errorNumber, text);
			// Not at network speed from one client, nor from many for one account.
			if (checkLimited(clientOf(request), "user " + user, deviceCredentialOf(request),
					[&] { return authenticateUsernameAndPassword(user, password); }, retryAfterSeconds))
				return true;
			errorNumber = ERROR_NOT_AUTHORIZED;
			text = retryAfterSeconds > 0 ? ConstErrorTexts::OAUTH_TOO_MANY_FAILED_LOGINS : ConstErrorTexts::OAUTH_AUTHORIZATION_REQUIRED;
			return false;
		}
		errorNumber = ERROR_TOKEN_INVALID;
		text.clear();
		return false;
	}
	catch (...)
	{
		errorNumber = ERROR_NOT_AUTHORIZED;
		text = ConstErrorTexts::OAUTH_AUTHORIZATION_REQUIRED;
		return false;
	}
}

bool AuthorizationServer::scopeAllows(const std::string& method, const std::string& path, const std::string& scope)
{
	// The authorization settings decide who may write everything else (credentials, the signing
	// key, the external issuers' keys): their writes need a token that grants "auth", the
	// strongest scope there is. Basic credentials are the internal issuer's own user, who may
	// always get such a token, so they are not asked.
	if (method != "PUT" && method != "POST" && method != "DELETE")
		return true;
	const std::vector<std::string> pieces = split(path, "/");
	if (pieces.size() < 2 || pieces[0] != "bacnetws" || pieces[1] != ".auth")
		return true;
	for (const std::string& word : split(scope, " "))
	{
		if (word == "auth")
			return true;
	}
	return false;
}

bool AuthorizationServer::validateScopedBearer(const Poco::Net::HTTPServerRequest& request, const std::string& path,
	const std::string& token, int& errorNumber, std::string& text)
{
	std::string scope;
	if (!validateBearer(token, errorNumber, text, scope))
		return false;
	if (scopeAllows(request.getMethod(), path, scope))
		return true;
	errorNumber = ERROR_TOKEN_SCOPE;
	text.clear();
	return false;
}

bool AuthorizationServer::validateBearer(const std::string& token, int& errorNumber, std::string& text)
{
	std::string scope;
	return validateBearer(token, errorNumber, text, scope);
}

bool AuthorizationServer::validateBearer(const std::string& token, int& errorNumber, std::string& text,
	std::string& scope)
{
	// A token found valid stays so until its expiry or the next change of the settings or keys: those
	// are all that the outcome depends on.
	AuthCache& cache = AuthCache::shared();
	cache.follow(Database::mainSessionSerial());
	AuthCache::Grant grant;
	if (cache.findGrant(token, nowSeconds(), grant))
	{
		scope = grant.scope;
		return true;
	}
	const Poco::UInt64 generation = cache.generation();
	if (!checkBearer(token, errorNumber, text, grant))
		return false;
	scope = grant.scope;
	cache.keepGrant(token, grant, generation, nowSeconds());
	return true;
}

bool AuthorizationServer::checkBearer(const std::string& token, int& errorNumber, std::string& text,
	AuthCache::Grant& grant)
{
	std::string& scope = grant.scope;
	const std::vector<std::string> parts = split(token, ".");
	if (parts.size() != 3)
	{
		errorNumber = ERROR_TOKEN_INVALID;
		text.clear();
		return false;
	}
	std::string header = base64Decode(parts[0]);
	if (!validateHeader(header, errorNumber, text))
		return false;
	std::string claims = base64Decode(parts[1]);
	std::string issuer;
	// A scope that no token of ours carries is told only of a token that its issuer signed: an
	// altered one is refused for its signature.
	const bool claimsValid = validateClaims(claims, issuer, scope, grant.expiry, errorNumber, text);
	if (!claimsValid && (errorNumber != ERROR_TOKEN_SCOPE || issuer.empty()))
		return false;
	const int claimsError = errorNumber;
	const std::string claimsText = text;
	const auto claimsOutcome = [&]
	{
		errorNumber = claimsError;
		text = claimsText;
		return claimsValid;
	};
	const std::string signedData = parts[0] + "." + parts[1];
	const std::string signature = hexToBytes(base64Decode(parts[2]));
	if (issuer == "0")
	{
		if (!verify(signedData, signature, privateKey(), true))
		{
			errorNumber = ERROR_TOKEN_INVALID;
			text = ConstErrorTexts::OAUTH_INTERNAL_TOKEN_SIGNATURE_INVALID;
			return false;
		}
		Poco::Int64 validFrom = 0;
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			validFrom = _internalTokensValidFromMs;
		}
		if (validFrom != 0 && issuedAtMs(claims) < validFrom && !issuedBehindCutOff(claims))
		{
			errorNumber = ERROR_AUTH_INVALID;
			text = ConstErrorTexts::OAUTH_TOKEN_HAS_EXPIRED;
			return false;
		}
		return claimsOutcome();
	}
	const bool primary = issuer == "1";
	std::string publicKey;
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		publicKey = primary ? _primaryPublicKey : _secondaryPublicKey;
	}
	if (publicKey.empty())
	{
		errorNumber = ERROR_DATA_UNINITIALIZED;
		text = primary ? ConstErrorTexts::OAUTH_PRIMARY_PUBLIC_KEY_MISSING : ConstErrorTexts::OAUTH_SECONDARY_PUBLIC_KEY_MISSING;
		return false;
	}
	if (!verify(signedData, signature, publicKey, false))
	{
		errorNumber = ERROR_TOKEN_INVALID;
		text = primary ? ConstErrorTexts::OAUTH_PRIMARY_TOKEN_SIGNATURE_INVALID
			: ConstErrorTexts::OAUTH_SECONDARY_TOKEN_SIGNATURE_INVALID;
		return false;
	}
	return claimsOutcome();
}

bool AuthorizationServer::validateHeader(std::string& header, int& errorNumber, std::string& text)
{
	try
	{
		const JSValue::Ptr root = parseJSON(header);
		std::string value;
		if (!member(root, "typ", value) || value != "JWT")
		{
			errorNumber = ERROR_TOKEN_INVALID;
			text = ConstErrorTexts::OAUTH_HEADER_TYP_INVALID;
			return false;
		}
		if (!member(root, "alg", value) || value != "RS256")
		{
			errorNumber = ERROR_TOKEN_INVALID;
			text = ConstErrorTexts::OAUTH_HEADER_ALG_INVALID;
			return false;
		}
		return true;
	}
	catch (...)
	{
		errorNumber = ERROR_TOKEN_INVALID;
		text.clear();
		return false;
	}
}

bool AuthorizationServer::validateClaims(std::string& claims, std::string& issuer, int& errorNumber, std::string& text)
{
	std::string scope;
	return validateClaims(claims, issuer, scope, errorNumber, text);
}

bool AuthorizationServer::validateClaims(std::string& claims, std::string& issuer, std::string& scope, int& errorNumber,
	std::string& text)
{
	Poco::Int64 expiry = 0;
	return validateClaims(claims, issuer, scope, expiry, errorNumber, text);
}

bool AuthorizationServer::validateClaims(std::string& claims, std::string& issuer, std::string& scope,
	Poco::Int64& expiry, int& errorNumber, std::string& text)
{
	const auto refuse = [&](int number, const char* detail)
	{
		errorNumber = number;
		text = detail;
		return false;
	};
	try
	{
		const JSValue::Ptr root = parseJSON(claims);
		std::string value;
		if (!member(root, "ver", value) || value != "1")
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_VER_INVALID);

		if (!member(root, "aud", value))
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_AUD_INVALID);
		const std::shared_ptr<const AuthCache::Settings> settings = currentSettings();
		bool audienceKnown = value == stored(settings->deviceUuid) || value == audienceOf(stored(settings->deviceUuid));
		for (const Poco::Nullable<std::string>& group : settings->groupUuids)
			audienceKnown = audienceKnown || value == stored(group);
		if (!audienceKnown)
			return refuse(ERROR_AUTH_INVALID, ConstErrorTexts::OAUTH_CLAIM_AUD_MISMATCH);

		if (!member(root, "sub", value))
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_SUB_MISSING);
		if (value != "0 1" && value != "0 0")
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_SUB_INVALID);

		if (!member(root, "scope", value))
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_SCOPE_MISSING);
		const std::string scopeClaim = value;

		if (!member(root, "iss", value))
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_ISS_MISSING);
		if (value != "0" && value != "1" && value != "2")
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_ISS_INVALID);
		issuer = value;

		if (!member(root, "exp", value))
			return refuse(ERROR_TOKEN_INVALID, ConstErrorTexts::OAUTH_CLAIM_EXP_MISSING);
		expiry = Poco::NumberParser::parse64(Poco::remove(value, ','));
		if (expiry < nowSeconds())
			return refuse(ERROR_AUTH_INVALID, ConstErrorTexts::OAUTH_TOKEN_HAS_EXPIRED);
		// Last, so that issuer and expiry are known when the scope is refused: the signature is
		// judged before the scope is told.
		if (scopeClaim != "auth config" && scopeClaim != "config auth" && scopeClaim != "auth" && scopeClaim != "config")
		{
			errorNumber = ERROR_TOKEN_SCOPE;
			return false;
		}
		scope = scopeClaim;
		return true;
	}
	catch (...)
	{
		errorNumber = ERROR_TOKEN_INVALID;
		text.clear();
		return false;
	}
}

// Settings predicates

bool AuthorizationServer::isUsingHTTPS(const Poco::Net::HTTPServerRequest& request)
{
	// The listener that accepted the connection says it, not the port: the stored port may have
	// changed since the listeners started, or name a port that the plain listener holds.
	return request.secure();
}

namespace {

bool originIsRequestHost(const Poco::Net::HTTPServerRequest& request)
{
	const std::string own = std::string(request.secure() ? "https://" : "http://") + request.get("Host", "");
	return Poco::icompare(Poco::trim(request.get("Origin")), own) == 0;
}

} // namespace

bool AuthorizationServer::isCrossSite(const Poco::Net::HTTPServerRequest& request)
{
	const std::string site = Poco::toLower(Poco::trim(request.get("Sec-Fetch-Site", "")));
	if (!site.empty() && site != "same-origin" && site != "none")
		return true;
	if (!request.has("Origin"))
		return false;
	// The Host comes from the same client as the Origin: a page under a name that is not the daemon's (one
	// made to point at it) would name itself in both.
	return !originIsRequestHost(request) || !HostHeader::isServed(request);
}

std::string AuthorizationServer::crossSiteRefusal(const Poco::Net::HTTPServerRequest& request, const std::string& crossSite)
{
	const std::string site = Poco::toLower(Poco::trim(request.get("Sec-Fetch-Site", "")));
	const bool sameLooking = (site.empty() || site == "same-origin" || site == "none") && request.has("Origin")
		&& originIsRequestHost(request);
	return sameLooking && !HostHeader::isServed(request) ? std::string(ConstErrorTexts::OAUTH_UNKNOWN_HOST) : crossSite;
}

bool AuthorizationServer::checkLimited(const std::string& client, const std::string& account,
	const std::string& deviceCredential, const std::function<bool()>& check, long long& retryAfterSeconds,
	std::string* renewed)
{
	FailedLoginLimiter& addresses = FailedLoginLimiter::addresses();
	FailedLoginLimiter& accounts = FailedLoginLimiter::accounts();
	FailedLoginLimiter& devices = FailedLoginLimiter::devices();
	KnownClients& knownClients = KnownClients::shared();
	const auto seconds = [](FailedLoginLimiter::Duration time)
	{
		return static_cast<long long>((time + Poco::Clock::resolution() - 1) / Poco::Clock::resolution());
	};
	// Made-up names count as one account: however many there are, they never push a configured
	// account's count out of the table.
	const std::string shown = accountShown(account);
	const std::string deviceKey = deviceCredentialKey();
	const DeviceCredential credentials(deviceKey);
	std::string device;
	// A client that holds a credential of the account from an earlier login is its own key: neither
	// the guesses of others nor those from its address hold it back, only its own failures.
	if (!deviceCredential.empty() && credentials.verify(deviceCredential, shown, device))
	{
		const FailedLoginLimiter::Attempt byDevice = devices.attempt(device);
		retryAfterSeconds = seconds(byDevice.heldFor);
		if (byDevice.heldFor == 0 && check())
		{
			devices.forget(device);
			knownClients.remember(shown, client);
			if (renewed)
				*renewed = credentials.issue(shown, device);
			return true;
		}
		if (byDevice.holdStartedBy)
			writeLog(ZT::Utility::Message2(DEF_CLIENT_LOCKED, "device " + device.substr(0, 8) + " at " + client,
				static_cast<long long>(byDevice.holdStartedBy)));
		if (const long long count = failedLogins().counted(shown))
			writeLog(ZT::Utility::Message2(DEF_LOGIN_FAILED, shown, client, count));
		return false;
	}
	// Where the account has logged in before, the guesses of others do not hold it back. Elsewhere
	// each attempt counts as a failure before its check, so that attempts sent at once cannot all
	// be checked before any has failed; one that passes takes its count back. An attempt held back
	// is neither compared nor counted: the hold ends when it was set to, whoever keeps asking.
	const bool known = knownClients.knows(shown, client);
	const FailedLoginLimiter::Attempt byAddress = addresses.attempt(client);
	const FailedLoginLimiter::Attempt byAccount = known || byAddress.heldFor > 0 ? FailedLoginLimiter::Attempt()
		: accounts.attempt(shown);
	const FailedLoginLimiter::Duration held = std::max(byAddress.heldFor, byAccount.heldFor);
	// An attempt that the account holds back was not compared: its address is not charged for it.
	if (byAddress.heldFor == 0 && byAccount.heldFor > 0)
		addresses.passed(client);
	retryAfterSeconds = seconds(held);
	if (held == 0 && check())
	{
		addresses.forget(client);
		if (!known)
			accounts.passed(shown);
		knownClients.remember(shown, client);
		if (renewed && !deviceKey.empty())
			*renewed = credentials.issue(shown);
		return true;
	}
	const unsigned int accountHold = known && held == 0 ? accounts.failed(shown) : byAccount.holdStartedBy;
	if (accountHold)
		writeLog(ZT::Utility::Message2(DEF_ACCOUNT_HELD_BACK, shown, seconds(accounts.heldFor(shown)),
			static_cast<long long>(accountHold)));
	if (const long long count = failedLogins().counted(shown))
		writeLog(ZT::Utility::Message2(DEF_LOGIN_FAILED, shown, client, count));
	if (byAddress.holdStartedBy)
		writeLog(ZT::Utility::Message2(DEF_CLIENT_LOCKED, client, static_cast<long long>(byAddress.holdStartedBy)));
	return false;
}

std::string AuthorizationServer::deviceCredentialOf(const Poco::Net::HTTPServerRequest& request)
{
	std::string found;
	// Several Cookie lines are joined as one list; the first credential wins.
	for (auto it = request.find("Cookie"); it != request.end() && Poco::icompare(it->first, "Cookie") == 0; ++it)
	{
		found = DeviceCredential::fromCookieHeader(it->second);
		if (!found.empty())
			break;
	}
	return found;
}

std::string AuthorizationServer::deviceCredentialKey()
{
	// Derived from the signing key: a credential ends with the key that signed the tokens it came with.
	const std::string key = privateKey();
	if (key.empty())
		return std::string();
	static const char label[] = "tovak device credential";
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int size = 0;
	if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(label),
			sizeof label - 1, digest, &size))
		return std::string();
	return std::string(reinterpret_cast<const char*>(digest), size);
}

bool AuthorizationServer::issuedBehindCutOff(const std::string& claims)
{
	std::string id;
	try
	{
		const JSValue::Ptr root = parseJSON(claims);
		if (root.isNull() || !root->isObject() || !member(root, "jti", id))
			return false;
	}
	catch (...)
	{
		return false;
	}
	Poco::FastMutex::ScopedLock lock(_mutex);
	return !id.empty() && std::find(_issuedBehindCutOff.begin(), _issuedBehindCutOff.end(), id) != _issuedBehindCutOff.end();
}

std::string AuthorizationServer::accountShown(const std::string& account)
{
	// Only a configured name is logged: a name that is none may be a password typed in its place.
	const std::size_t blank = account.find(' ');
	const std::string kind = account.substr(0, blank);
	const std::string name = blank == std::string::npos ? std::string() : account.substr(blank + 1);
	try
	{
		Entity::TkAuthInt row(false);
		IssuerSettings::read(row);
		const std::string configured = columnText(row, kind == "client" ? Entity::TkAuthInt::_COL_ID : Entity::TkAuthInt::_COL_USER);
		if (configured != "." && CredentialHash::constantTimeEquals(configured, name))
			return account;
	}
	catch (...)
	{
	}
	return kind + " (unknown)";
}

void AuthorizationServer::endInternalTokens()
{
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_internalTokensValidFromMs = nowMilliseconds();
		_issuedBehindCutOff.clear();
	}
	AuthCache::shared().invalidate();
}

bool AuthorizationServer::isInternalServerEnabled()
{
	return stored(currentSettings()->internalActive);
}

bool AuthorizationServer::isExternalServerEnabled()
{
	const std::shared_ptr<const AuthCache::Settings> settings = currentSettings();
	return !stored(settings->primaryUri).empty() || !stored(settings->secondaryUri).empty();
}

std::shared_ptr<const AuthCache::Settings> AuthorizationServer::currentSettings()
{
	AuthCache& cache = AuthCache::shared();
	cache.follow(Database::mainSessionSerial());
	std::shared_ptr<const AuthCache::Settings> settings = cache.settings();
	if (settings)
		return settings;
	const Poco::UInt64 generation = cache.generation();
	auto read = std::make_shared<AuthCache::Settings>();
	Entity::TkAuthInt internal(false);
	IssuerSettings::read(internal);
	read->internalActive = internal.getNullableVar<bool>(Entity::TkAuthInt::_COL_ACTIVE);
	Entity::TkAuthExt external(false);
	Database::getTovakSystemAuthExtSetup(external);
	read->primaryUri = external.getNullableVar<std::string>(Entity::TkAuthExt::_COL_PRI_URI);
	read->secondaryUri = external.getNullableVar<std::string>(Entity::TkAuthExt::_COL_SEC_URI);
	Entity::TkAuthGeneral general(false);
	Database::getTovakSystemAuthGeneralSetup(general);
	read->deviceUuid = general.getNullableVar<std::string>(Entity::TkAuthGeneral::_COL_DEV_UUID);
	std::vector<Entity::TkAuthGroupUuid> groups;
	Database::getAllAuthGroupUUIDs(groups, "");
	for (const Entity::TkAuthGroupUuid& group : groups)
		read->groupUuids.push_back(group.getNullableVar<std::string>(Entity::TkAuthGroupUuid::_COL_GROUP_UUID));
	cache.keepSettings(read, generation);
	return read;
}

bool AuthorizationServer::isInternalUsernameAndPasswordConfigured()
{
	Entity::TkAuthInt row(false);
	IssuerSettings::read(row);
	return columnText(row, Entity::TkAuthInt::_COL_USER) != "." && columnText(row, Entity::TkAuthInt::_COL_PASS) != ".";
}

bool AuthorizationServer::isInternalClientAndSecretConfigured()
{
	Entity::TkAuthInt row(false);
	IssuerSettings::read(row);
	return columnText(row, Entity::TkAuthInt::_COL_ID) != "." && columnText(row, Entity::TkAuthInt::_COL_SECRET) != ".";
}

bool AuthorizationServer::authenticateUsernameAndPassword(const std::string& user, const std::string& password)
{
	Entity::TkAuthInt row(false);
	IssuerSettings::read(row);
	const std::string storedUser = columnText(row, Entity::TkAuthInt::_COL_USER);
	const std::string storedPass = columnText(row, Entity::TkAuthInt::_COL_PASS);
	if (storedUser == "." || storedPass == ".")
		return false;
	// Both are always compared, so that the time does not tell a wrong user from a wrong password.
	const bool userMatches = CredentialHash::constantTimeEquals(storedUser, user);
	const bool passMatches = CredentialHash::matches(storedPass, password);
	return userMatches && passMatches;
}

bool AuthorizationServer::authenticateClientAndSecret(const std::string& id, const std::string& secret)
{
	Entity::TkAuthInt row(false);
	IssuerSettings::read(row);
	const std::string storedId = columnText(row, Entity::TkAuthInt::_COL_ID);
	const std::string storedSecret = columnText(row, Entity::TkAuthInt::_COL_SECRET);
	if (storedId == "." || storedSecret == ".")
		return false;
	const bool idMatches = CredentialHash::constantTimeEquals(storedId, id);
	const bool secretMatches = CredentialHash::matches(storedSecret, secret);
	return idMatches && secretMatches;
}

// Base64

std::string AuthorizationServer::base64Decode(const std::string& text)
{
	std::istringstream in(text);
	Poco::Base64Decoder decoder(in);
	std::string decoded;
	char c;
	while (decoder.get(c))
		decoded += c;
	if (decoder.bad())
		throw Poco::DataFormatException("not Base64");
	return decoded;
}

std::string AuthorizationServer::base64Encode(const std::string& data)
{
	std::ostringstream out;
	Poco::Base64Encoder encoder(out);
	encoder << data;
	encoder.close();
	return out.str();
}

// External keys

std::string AuthorizationServer::buildPublicKeyPem(const std::string& body)
{
	std::string pem = "-----BEGIN RSA PUBLIC KEY-----\n";
	for (std::size_t i = 0; i < body.size(); i += 64)
		pem += body.substr(i, 64) + "\n";
	pem += "-----END RSA PUBLIC KEY-----";
	return pem;
}

bool AuthorizationServer::loadExtPrimaryPublicKey()
{
	Entity::TkAuthExt row(false);
	Database::getTovakSystemAuthExtSetup(row);
	const Poco::Nullable<std::string> body = row.getNullableVar<std::string>(Entity::TkAuthExt::_COL_PRI_PUB_KEY);
	const std::string pem = buildPublicKeyPem(body.isNull() ? std::string() : body.value());
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_primaryPublicKey = pem;
	}
	AuthCache::shared().invalidate();
	return true;
}

bool AuthorizationServer::loadExtSecondaryPublicKey()
{
	Entity::TkAuthExt row(false);
	Database::getTovakSystemAuthExtSetup(row);
	const Poco::Nullable<std::string> body = row.getNullableVar<std::string>(Entity::TkAuthExt::_COL_SEC_PUB_KEY);
	const std::string pem = buildPublicKeyPem(body.isNull() ? std::string() : body.value());
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_secondaryPublicKey = pem;
	}
	AuthCache::shared().invalidate();
	return true;
}

// Token endpoint helpers

bool AuthorizationServer::rateLimitAllowed(const std::string& client)
{
	// Ticks of the monotonic clock: a step of the wall clock neither shuts a client out nor lets it in.
	const Poco::Int64 tick = Poco::Clock().microseconds() / 100000;
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto found = _lastTokenRequests.find(client);
	if (found != _lastTokenRequests.end() && tick - found->second < 2)
		return false;
	// Bounded whatever the number of addresses: a stamp older than the interval admits anyway.
	if (found == _lastTokenRequests.end() && _lastTokenRequests.size() >= MAX_RATE_LIMITED_CLIENTS)
	{
		for (auto it = _lastTokenRequests.begin(); it != _lastTokenRequests.end();)
			it = tick - it->second >= 2 ? _lastTokenRequests.erase(it) : std::next(it);
		if (_lastTokenRequests.size() >= MAX_RATE_LIMITED_CLIENTS)
			return false;
	}
	_lastTokenRequests[client] = tick;
	return true;
}

std::size_t AuthorizationServer::rateLimitedClients()
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _lastTokenRequests.size();
}

bool AuthorizationServer::isGrantTypeSupported(const std::string& grantType)
{
	return grantType == "password" || grantType == "client_credentials";
}

bool AuthorizationServer::parseForm(const std::string& body, std::map<std::string, std::string>& fields, std::string& why)
{
	fields.clear();
	why.clear();
	std::size_t begin = 0;
	while (begin <= body.size())
	{
		const std::size_t end = std::min(body.find('&', begin), body.size());
		// Fields are neither trimmed nor split again: a '&' or '=' of a name or value comes percent-encoded, and a
		// blank or a further '=' is the value's own. A '+' is a blank, turned into one before the escapes are
		// decoded (a '+' of the text comes as %2B): Poco::URI::decode does so only after a '?'.
		const std::string piece = Poco::replace(body.substr(begin, end - begin), "+", " ");
		begin = end + 1;
		if (piece.empty())
			continue;
		const std::size_t equals = piece.find('=');
		std::string name;
		std::string value;
		try
		{
			Poco::URI::decode(piece.substr(0, equals), name);
			if (equals != std::string::npos)
				Poco::URI::decode(piece.substr(equals + 1), value);
		}
		catch (const Poco::SyntaxException&)
		{
			why = "invalid_request: a '%' that does not begin an escape of two hexadecimal digits";
			return false;
		}
		// OAuth 2.0 takes each parameter once: of two, neither is the one the client meant.
		if (!fields.emplace(std::move(name), std::move(value)).second)
		{
			why = "invalid_request: a parameter is given more than once";
			return false;
		}
	}
	return true;
}

namespace
{
	/// The value of the field; false without it.
	bool fieldOf(const std::map<std::string, std::string>& fields, const char* name, std::string& value)
	{
		const auto field = fields.find(name);
		if (field == fields.end())
			return false;
		value = field->second;
		return true;
	}
}

bool AuthorizationServer::parseForGrantType(const std::string& body, std::string& grantType)
{
	std::map<std::string, std::string> fields;
	std::string why;
	return parseForm(body, fields, why) && fieldOf(fields, "grant_type", grantType);
}

bool AuthorizationServer::parseForScope(const std::string& body, std::string& scope)
{
	std::map<std::string, std::string> fields;
	std::string why;
	return parseForm(body, fields, why) && fieldOf(fields, "scope", scope);
}

bool AuthorizationServer::parseForUsernameAndPassword(const std::string& body, std::string& user, std::string& password)
{
	std::map<std::string, std::string> fields;
	std::string why;
	return parseForm(body, fields, why) && fieldOf(fields, "username", user) && fieldOf(fields, "password", password)
		&& !user.empty() && !password.empty();
}

bool AuthorizationServer::parseBasic(const std::string& credentials, std::string& user, std::string& password)
{
	try
	{
		return CredentialText::splitBasic(base64Decode(credentials), user, password);
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
}

bool AuthorizationServer::parseForClientAndSecret(const Poco::Net::HTTPServerRequest& request, std::string& id,
	std::string& secret)
{
	try
	{
		if (!request.hasCredentials())
			return false;
		std::string scheme;
		std::string credentials;
		request.getCredentials(scheme, credentials);
		return scheme == "Basic" && parseBasic(credentials, id, secret);
	}
	catch (...)
	{
		return false;
	}
}

// Internal key

std::string AuthorizationServer::privateKey()
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _privateKey;
}

void AuthorizationServer::setPrivateKey(const std::string& pem)
{
	bool changed = false;
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		changed = pem != _privateKey;
		_privateKey = pem;
	}
	// Tokens signed with the key before are refused from the next request on; the same key read
	// again leaves the tokens found valid as they are.
	if (changed)
		AuthCache::shared().invalidate();
}

std::string AuthorizationServer::intPrivateKeyFile()
{
	return Poco::Environment::get("TOVAK_SCRIPTS") + ConstNwSrvLinuxFiles::AUTH_INT_PRV_KEY;
}

bool AuthorizationServer::generateIntPrivateKey()
{
	std::lock_guard<std::recursive_mutex> lock(keyFileMutex());
	const OpenSSLErrorsCleared cleared;
	std::string pem;
	try
	{
		std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> context(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
		EVP_PKEY* raw = nullptr;
		// OpenSSL's default public exponent is 65537; a small exponent such as 3 invites the
		// attacks on low-exponent RSA.
		if (!context || EVP_PKEY_keygen_init(context.get()) != 1
				|| EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), RSA_BITS) != 1
				|| EVP_PKEY_keygen(context.get(), &raw) != 1)
			return false;
		const Pkey key(raw);
		std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
		if (!bio || PEM_write_bio_PrivateKey_traditional(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
			return false;
		char* data = nullptr;
		const long length = BIO_get_mem_data(bio.get(), &data);
		pem.assign(data, static_cast<std::size_t>(length));
	}
	catch (...)
	{
		return false;
	}
	// The key is put in force only once it is stored: a key that lived in memory alone would make
	// every token issued with it fail after the next start, while the old key kept its file.
	std::string path;
	try
	{
		path = intPrivateKeyFile();
	}
	catch (...)
	{
		return false;
	}
	try
	{
		// Written beside the file and renamed over it, with mode 0600 from its first byte.
		FileTransaction::writeFile(path, pem, true);
	}
	catch (...)
	{
		writeLog(ZT::Utility::Message2(DEF_KEY_NOT_WRITABLE, path, __FILE__, std::to_string(__LINE__)));
		return false;
	}
	setPrivateKey(pem);
	return true;
}

bool AuthorizationServer::isPublicKeyBody(const std::string& body)
{
	try
	{
		return publicKeyFromPem(buildPublicKeyPem(body)) != nullptr;
	}
	catch (...)
	{
		return false;
	}
}

bool AuthorizationServer::loadIntPrivateKey()
{
	std::lock_guard<std::recursive_mutex> lock(keyFileMutex());
	try
	{
		const std::string path = intPrivateKeyFile();
		struct stat status;
		if (::stat(path.c_str(), &status) != 0)
			return generateIntPrivateKey();
		std::ifstream in(path);
		if (!in)
		{
			writeLog(ZT::Utility::Message2(DEF_KEY_NOT_READABLE, path, __FILE__, std::to_string(__LINE__)));
			return false;
		}
		if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
			::chmod(path.c_str(), S_IRUSR | S_IWUSR);
		std::string pem;
		std::string line;
		while (std::getline(in, line))
			pem += line + "\n";
		setPrivateKey(pem);
		return true;
	}
	catch (...)
	{
		return false;
	}
}

std::string AuthorizationServer::createSignature(const std::string& data)
{
	if (privateKey().empty())
		loadIntPrivateKey();
	const OpenSSLErrorsCleared cleared;
	const std::shared_ptr<EVP_PKEY> key = parsedKey(privateKey(), true);
	MdCtx context(EVP_MD_CTX_new());
	std::size_t length = 0;
	if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
			|| EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
		throw Poco::SystemException("signature failed");
	std::vector<unsigned char> signature(length);
	if (EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(data.data()),
			data.size()) != 1)
		throw Poco::SystemException("signature failed");
	static const char digits[] = "0123456789abcdef";
	std::string hex;
	for (std::size_t i = 0; i < length; ++i)
	{
		hex += digits[signature[i] >> 4];
		hex += digits[signature[i] & 0x0F];
	}
	return hex;
}

bool AuthorizationServer::verify(const std::string& data, const std::string& signature, const std::string& pem,
	bool isPrivatePem)
{
	const OpenSSLErrorsCleared cleared;
	const std::shared_ptr<EVP_PKEY> key = parsedKey(pem, isPrivatePem);
	MdCtx context(EVP_MD_CTX_new());
	if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
		throw Poco::SystemException("verification failed to start");
	return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
		reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string AuthorizationServer::createJWTToken(const std::string&)
{
	Entity::TkAuthGeneral general(false);
	Database::getTovakSystemAuthGeneralSetup(general);
	Entity::TkAuthInt internal(false);
	IssuerSettings::read(internal);
	const std::string audience = audienceOf(columnText(general, Entity::TkAuthGeneral::_COL_DEV_UUID));
	const Poco::Nullable<Poco::UInt32> duration = internal.getNullableVar<Poco::UInt32>(Entity::TkAuthInt::_COL_DURATION);
	if (duration.isNull())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	const Poco::Int64 expiry = nowSeconds() + static_cast<Poco::Int64>(duration.value());
	// The audience is a configured text: escaped, so that it cannot add claims of its own. Every token of
	// this issuer has the same subject; its own random "jti" tells the clients apart (whose subscriptions,
	// whose configuration save), as the subject cannot.
	// Issued at, to the millisecond: a change of the credentials ends the tokens issued before it.
	const Poco::Int64 issued = nowMilliseconds();
	const std::string issuedAt = std::to_string(issued / 1000) + "." + std::to_string(1000 + issued % 1000).substr(1);
	const std::string id = SessionManager::generateSessionKey();
	{
		// The wall clock set back since the credentials changed: this token's "iat" lies before the cut-off,
		// and only its id tells it from the tokens that the change ended.
		Poco::FastMutex::ScopedLock lock(_mutex);
		if (_internalTokensValidFromMs != 0 && issued < _internalTokensValidFromMs)
		{
			_issuedBehindCutOff.push_back(id);
			if (_issuedBehindCutOff.size() > MAX_ISSUED_BEHIND_CUT_OFF)
				_issuedBehindCutOff.pop_front();
		}
	}
	const std::string claims = "{\"ver\":1,\"iss\":\"0\",\"aud\":\"" + escapeJSON(audience) + "\",\"jti\":\""
		+ id + "\",\"exp\":" + std::to_string(expiry) + ",\"iat\":" + issuedAt
		+ ",\"sub\":\"0 1\",\"scope\":\"auth config\"}";
	const std::string signedData = removeCrLf(base64Encode(TOKEN_HEADER) + "." + base64Encode(claims));
	const std::string token = removeCrLf(signedData + "." + base64Encode(createSignature(signedData)));
	return "{\"access_token\":\"" + token + "\",\"token_type\":\"Bearer\",\"expires_in\": "
		+ std::to_string(duration.value()) + "}";
}

void AuthorizationServer::hashStoredSecrets()
{
	Entity::TkAuthInt row(false);
	Database::getTovakSystemAuthIntSetup(row);
	bool changed = false;
	for (const int column : {Entity::TkAuthInt::_COL_PASS, Entity::TkAuthInt::_COL_SECRET})
	{
		const Poco::Nullable<std::string> stored = row.getNullableVar<std::string>(column);
		if (stored.isNull() || stored.value() == "." || stored.value().empty() || CredentialHash::isHash(stored.value()))
			continue;
		row.setVar(column, CredentialHash::make(stored.value()), true);
		changed = true;
	}
	if (changed)
		Database::updateTovakSystemAuthIntSetup(row);
}

bool AuthorizationServer::isDebugging()
{
	return false;
}

std::string AuthorizationServer::clientOf(const Poco::Net::HTTPServerRequest& request)
{
	return request.clientAddress().host().toString();
}

void AuthorizationServer::resetForTests()
{
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_privateKey.clear();
		_primaryPublicKey.clear();
		_secondaryPublicKey.clear();
		_lastTokenRequests.clear();
		_internalTokensValidFromMs = 0;
		_issuedBehindCutOff.clear();
	}
	AuthCache::shared().invalidate();
	FailedLoginLimiter::addresses().clear();
	FailedLoginLimiter::accounts().clear();
	FailedLoginLimiter::devices().clear();
	KnownClients::shared().forgetForTests();
	failedLogins().clear();
}

} } // namespace ZT::TovakWeb
