//
// DeviceCredential.cpp
//

#include "WS/DeviceCredential.h"

#include "WS/CredentialHash.h"

#include <Poco/DigestEngine.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>
#include <Poco/Timestamp.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace ZT {
namespace TovakWeb {

// Issues and checks a credential of three parts joined by ".": device id, issue time in seconds
// and a keyed MAC. issue() and verify() both compute the MAC through mac(), and the key is the
// only state, so a credential is checked without looking up any record. The static cookie methods
// only move the text in and out of HTTP headers and check nothing.
const char* const DeviceCredential::COOKIE = "tovak-device";
const Poco::Int64 DeviceCredential::LIFETIME_SECONDS = 365LL * 24 * 3600;

namespace {

	Poco::Int64 nowSeconds()
	{
		return Poco::Timestamp().epochMicroseconds() / 1000000;
	}

	std::string hex(const unsigned char* data, std::size_t size)
	{
		return Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(data, data + size));
	}

	// Accepts lower case only, as hex() writes it, and refuses an empty text.
	bool isHex(const std::string& text)
	{
		for (char c : text)
			if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
				return false;
		return !text.empty();
	}

} // namespace

DeviceCredential::DeviceCredential(std::string key):
	_key(std::move(key))
{
}

std::string DeviceCredential::mac(const std::string& account, const std::string& device, const std::string& issued) const
{
	// The line breaks keep the fields apart: without them account "ab" with device "c" would sign
	// the same octets as "a" with "bc". Changing this layout voids every credential already
	// issued.
	const std::string data = "tovak-device 1\n" + account + "\n" + device + "\n" + issued;
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int size = 0;
	if (!HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()), reinterpret_cast<const unsigned char*>(data.data()),
			data.size(), digest, &size))
		throw std::runtime_error("HMAC-SHA256 failed");
	return hex(digest, size);
}

std::string DeviceCredential::issue(const std::string& account, const std::string& device) const
{
	std::string id = device;
	// A given id is used unchecked, but verify() takes only 32 lower-case hex digits, the form
	// that 16 random octets yield here.
	if (id.empty())
	{
		unsigned char random[16];
		if (RAND_bytes(random, sizeof random) != 1)
			throw std::runtime_error("no random octets for a device credential");
		id = hex(random, sizeof random);
	}
	const std::string issued = std::to_string(nowSeconds());
	return id + "." + issued + "." + mac(account, id, issued);
}

bool DeviceCredential::verify(const std::string& credential, const std::string& account, std::string& device) const
{
	// With an empty key anyone could compute the MAC. The length limit bounds the parsing; a
	// well-formed credential needs at most 32 + 1 + 12 + 1 + 64 = 110 characters.
	if (_key.empty() || credential.size() > 200)
		return false;
	const Poco::StringTokenizer parts(credential, ".");
	if (parts.count() != 3 || parts[0].size() != 32 || !isHex(parts[0]) || !isHex(parts[2]))
		return false;
	Poco::Int64 issued = 0;
	// Converting the number back admits one spelling per time, so "007" is refused.
	if (parts[1].empty() || parts[1].size() > 12 || !Poco::NumberParser::tryParse64(parts[1], issued) || issued < 0
		|| std::to_string(issued) != parts[1])
		return false;
	// The time is trusted for the expiry test only once the MAC has confirmed it, and device stays
	// untouched on every refusal.
	if (!CredentialHash::constantTimeEquals(mac(account, parts[0], parts[1]), parts[2]))
		return false;
	if (nowSeconds() - issued > LIFETIME_SECONDS)
		return false;
	device = parts[0];
	return true;
}

std::string DeviceCredential::fromCookieHeader(const std::string& header)
{
	const std::string name = std::string(COOKIE) + "=";
	const Poco::StringTokenizer pairs(header, ";", Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY);
	for (const std::string& pair : pairs)
	{
		// The name includes "=", so a cookie called "tovak-device2" does not match.
		if (pair.compare(0, name.size(), name) == 0)
		{
			std::string value = pair.substr(name.size());
			if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
				value = value.substr(1, value.size() - 2);
			return value;
		}
	}
	return std::string();
}

std::string DeviceCredential::setCookie(const std::string& credential)
{
	// Max-Age equals the lifetime that verify() enforces, so the browser drops the cookie at about
	// the time it expires.
	return std::string(COOKIE) + "=" + credential + "; Path=/bacnetws; Max-Age=" + std::to_string(LIFETIME_SECONDS)
		+ "; Secure; HttpOnly; SameSite=Strict";
}

} } // namespace ZT::TovakWeb
