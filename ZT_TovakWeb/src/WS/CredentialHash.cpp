//
// CredentialHash.cpp
//

#include "WS/CredentialHash.h"

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/StringTokenizer.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace ZT {
namespace TovakWeb {

namespace
{
	// Stores a secret as four fields joined by "$": a fixed prefix, the iteration count, the salt
	// and the derived key. make() writes that text with a fresh salt; matches() reads count and
	// salt back from it, repeats the derivation on the presented secret and compares the hex
	// texts. Both go through derive(), so a change there or in the hex form makes stored hashes
	// stop matching.
	const std::string PREFIX("pbkdf2-sha256");
	const std::size_t SALT_LENGTH = 16;
	const std::size_t KEY_LENGTH = 32;
	// Caps the count read from a stored text, which otherwise decides how long one matches() call
	// runs.
	const int MAX_ITERATIONS = 10000000;

	std::string toHex(const unsigned char* data, std::size_t length)
	{
		static const char digits[] = "0123456789abcdef";
		std::string text;
		text.reserve(length * 2);
		for (std::size_t i = 0; i < length; ++i)
		{
			text += digits[data[i] >> 4];
			text += digits[data[i] & 0x0F];
		}
		return text;
	}

	// On false, data may already hold the bytes parsed before the bad pair, so use it only after
	// true.
	bool fromHex(const std::string& text, std::vector<unsigned char>& data)
	{
		if (text.empty() || text.size() % 2 != 0)
			return false;
		data.clear();
		for (std::size_t i = 0; i < text.size(); i += 2)
		{
			unsigned int value = 0;
			if (!Poco::NumberParser::tryParseHex(text.substr(i, 2), value))
				return false;
			data.push_back(static_cast<unsigned char>(value));
		}
		return true;
	}

	std::string derive(const std::string& secret, const std::vector<unsigned char>& salt, int iterations)
	{
		unsigned char key[KEY_LENGTH];
		if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
				iterations, EVP_sha256(), static_cast<int>(KEY_LENGTH), key) != 1)
			throw Poco::SystemException("PBKDF2 failed");
		return toHex(key, KEY_LENGTH);
	}
}

const int CredentialHash::ITERATIONS = 20000;

std::string CredentialHash::make(const std::string& secret)
{
	if (secret == ".")
		return secret;
	std::vector<unsigned char> salt(SALT_LENGTH);
	if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
		throw Poco::SystemException("no random salt available");
	return PREFIX + "$" + std::to_string(ITERATIONS) + "$" + toHex(salt.data(), salt.size()) + "$"
		+ derive(secret, salt, ITERATIONS);
}

bool CredentialHash::isHash(const std::string& stored)
{
	// The "$" is part of the comparison, so a plain secret that merely begins with the prefix word
	// is not taken for a hash.
	return stored.compare(0, PREFIX.size() + 1, PREFIX + "$") == 0;
}

bool CredentialHash::matches(const std::string& stored, const std::string& presented)
{
	// Must come before the plain comparison below, where a stored "." would otherwise accept a
	// presented ".".
	if (stored.empty() || stored == ".")
		return false;
	if (!isHash(stored))
		return constantTimeEquals(stored, presented);
	const Poco::StringTokenizer parts(stored, "$");
	int iterations = 0;
	std::vector<unsigned char> salt;
	// Empty fields count as parts: "pbkdf2-sha256$20000$$ab" has four and is refused by fromHex()
	// for its empty salt.
	if (parts.count() != 4 || !Poco::NumberParser::tryParse(parts[1], iterations) || iterations < 1
			|| iterations > MAX_ITERATIONS || !fromHex(parts[2], salt))
		return false;
	// Uses the stored count, not ITERATIONS, so changing that constant leaves existing hashes
	// valid.
	return constantTimeEquals(derive(presented, salt, iterations), parts[3]);
}

bool CredentialHash::constantTimeEquals(const std::string& a, const std::string& b)
{
	// Both lengths are compared first without an early exit; the content comparison then covers
	// the longer text so that its time does not tell where a difference lies.
	const std::size_t length = a.size() > b.size() ? a.size() : b.size();
	// Starting at 1 for unequal lengths matters because the shorter text is padded with zeros: "a"
	// against "a" plus a NUL byte would otherwise compare equal.
	unsigned char difference = a.size() == b.size() ? 0 : 1;
	for (std::size_t i = 0; i < length; ++i)
	{
		const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
		const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
		difference |= static_cast<unsigned char>(x ^ y);
	}
	return difference == 0;
}

} } // namespace ZT::TovakWeb
