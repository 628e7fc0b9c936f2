// The token service on a revised test database: issued tokens pass the check, and every refusal of the
// check gives its error number and text; credentials, the failed-login limit and the session store.

#include "support/DatabaseFixture.h"

#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"
#include "WS/AuthorizationServer.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/ConstErrorTexts.h"
#include "WS/CredentialHash.h"
#include "WS/DeviceCredential.h"
#include "WS/FailedLoginLimiter.h"
#include "WS/KnownClients.h"
#include "WS/SessionManager.h"

#include <Poco/Clock.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

using ZT::TovakWeb::AuthorizationServer;
using ZT::TovakWeb::BACnetWS::Database;
namespace Entity = ZT::TovakWeb::Entity;
using ZT::TovakWeb::ConstErrorTexts;
using ZT::TovakWeb::CredentialHash;
using ZT::TovakWeb::FailedLoginLimiter;
using ZT::TovakWeb::SessionManager;

namespace {

// Drops CR and LF and nothing else, so that Base64 text broken into lines becomes one piece that
// can stand between the dots of a token; Base64 padding stays as it is.
std::string strip(const std::string& text)
{
	std::string result;
	for (char c : text)
	{
		if (c != '\r' && c != '\n')
			result += c;
	}
	return result;
}

/// A database with a device uuid, a group uuid and credentials, and TOVAK_SCRIPTS on a fresh folder.
class TokenServiceTest: public ZT::Test::DatabaseTest
{
protected:
	// The environment points at the fresh folder before the reset, so that what is read anew
	// afterwards no longer comes from the folder of an earlier test. The settings are written by
	// plain SQL after the reset.
	void SetUp() override
	{
		// Poco's get without a default throws for a variable that does not exist, so has is asked
		// first; an absent variable is remembered as empty text.
		previousScripts = Poco::Environment::has("TOVAK_SCRIPTS") ? Poco::Environment::get("TOVAK_SCRIPTS") : "";
		Poco::Environment::set("TOVAK_SCRIPTS", scripts.path() + "/");
		AuthorizationServer::resetForTests();
		exec("UPDATE tk_auth_general SET dev_uuid='dev-7'");
		exec("INSERT INTO tk_auth_group_uuid (group_uuid) VALUES ('group-3')");
		// The password is stored as a hash while the tests log in with the clear text. The
		// duration of 600 comes back as expires_in 600 in the body of an issued token.
		exec("UPDATE tk_auth_int SET active=1, user='admin', pass='" + CredentialHash::make("s3cret") + "', duration=600");
	}

	void TearDown() override
	{
		Poco::Environment::set("TOVAK_SCRIPTS", previousScripts);
		// Without this second reset a key or setting kept from this test's folder and database
		// could answer for the next test.
		AuthorizationServer::resetForTests();
	}

	/// A token of the internal issuer over the claims, signed with the internal key.
	static std::string token(const std::string& claims, const std::string& header = "{\"typ\":\"JWT\",\"alg\":\"RS256\"}")
	{
		// Header and claims come in as raw text, not as objects that are serialized, so a case can
		// send "null" as its header or leave claims out. The signature is still made over that
		// very text, which means such a token is refused for its content and not for its
		// signature.
		const std::string data = strip(AuthorizationServer::base64Encode(header)) + "."
			+ strip(AuthorizationServer::base64Encode(claims));
		// The signature covers both encoded parts with the dot between them. They must be free of
		// line breaks before signing, or the signed text would differ from the text that is sent.
		return data + "." + strip(AuthorizationServer::base64Encode(AuthorizationServer::createSignature(data)));
	}

	// The defaults describe a token of the internal issuer that passes, so a case changes just the
	// one claim it is about. The values are pasted in without escaping: text with a quote or a
	// backslash would break the JSON. The expiry is in seconds and written as a number.
	static std::string claims(const std::string& aud, long long exp, const std::string& scope = "auth config",
		const std::string& iss = "0")
	{
		return "{\"ver\":1,\"iss\":\"" + iss + "\",\"aud\":\"" + aud + "\",\"exp\":" + std::to_string(exp)
			+ ",\"sub\":\"0 1\",\"scope\":\"" + scope + "\"}";
	}

	static long long now()
	{
		// Cuts down to whole seconds, so the result can lag behind the real time by almost a
		// second. Tests that compare with an expiry have to allow for that.
		return Poco::Timestamp().epochMicroseconds() / 1000000;
	}

	// GoogleTest builds a new fixture object for each test, so each test works on a folder of its
	// own.
	ZT::Test::TempDir scripts;
	std::string previousScripts;
};

} // namespace

TEST_F(TokenServiceTest, AnIssuedTokenPassesTheCheckAndNamesTheDevice)
{
	// The token is cut out of the body by position and not by a JSON parser, because the exact
	// text of the answer is part of what is tested.
	const std::string body = AuthorizationServer::createJWTToken("admin");
	const std::string prefix = "{\"access_token\":\"";
	// An assertion and not an expectation: the positions computed below make sense only behind
	// this prefix.
	ASSERT_EQ(body.compare(0, prefix.size(), prefix), 0) << body;
	const std::size_t end = body.find('"', prefix.size());
	const std::string issued = body.substr(prefix.size(), end - prefix.size());
	// Compares the whole rest from the closing quote on, down to the blank before 600, so an added
	// or reordered field fails here.
	EXPECT_EQ(body.substr(end), "\",\"token_type\":\"Bearer\",\"expires_in\": 600}");
	EXPECT_EQ(issued.find_first_of("\r\n"), std::string::npos);

	int error = 0;
	std::string text;
	EXPECT_TRUE(AuthorizationServer::validateBearer(issued, error, text)) << error << " " << text;
	// Takes what lies between the first and the last dot. For "aaa.bbb.cc" the dots are at 3 and
	// 7, so 7 - 3 - 1 = 3 characters are taken from position 4, which is "bbb".
	const std::string claimsText = AuthorizationServer::base64Decode(issued.substr(issued.find('.') + 1,
		issued.rfind('.') - issued.find('.') - 1));
	EXPECT_NE(claimsText.find("\"aud\":\"dev-7\""), std::string::npos) << claimsText;

	struct stat status;
	// Issuing the token was the first need of a key, so by now the key file must exist. The mask
	// drops the file type bits and leaves the permissions, which must be read and write for the
	// owner alone.
	ASSERT_EQ(::stat(AuthorizationServer::intPrivateKeyFile().c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(TokenServiceTest, AnAudienceWithQuotesCannotAddClaims)
{
	// Pasted unescaped between quotes, this uuid would end the audience early and add a scope
	// claim of its own.
	exec("UPDATE tk_auth_general SET dev_uuid='x\",\"scope\":\"evil'");
	const std::string body = AuthorizationServer::createJWTToken("admin");
	// The first colon is followed by the quote that opens the token, so the token starts two
	// characters after it.
	const std::size_t start = body.find(':') + 2;
	const std::string issued = body.substr(start, body.find('"', start) - start);
	const std::size_t first = issued.find('.');
	const std::string claimsText = AuthorizationServer::base64Decode(issued.substr(first + 1, issued.rfind('.') - first - 1));
	// The quotes of the uuid must arrive with a backslash before them, which keeps the whole uuid
	// one string value.
	EXPECT_NE(claimsText.find("\"aud\":\"x\\\",\\\"scope\\\":\\\"evil\""), std::string::npos) << claimsText;
	int error = 0;
	std::string text;
	// The audience also has to survive the way back: decoded from the claims, it must equal the
	// stored uuid with its quotes.
	EXPECT_TRUE(AuthorizationServer::validateBearer(issued, error, text)) << error << " " << text;
}

// Apart from "two parts" and "signature changed", the tokens in the table carry a right signature
// of the internal key, so their refusal comes from the header or the claims. The "no version"
// token also lacks issuer and expiry, yet the version is what the refusal names.
TEST_F(TokenServiceTest, EveryRefusalOfTheBearerCheckHasItsNumberAndText)
{
	struct Case
	{
		const char* name;
		std::string token;
		int error;
		std::string text;
	};
	const long long t = now();
	const std::string valid = token(claims("dev-7", t + 60));
	const std::string other = token(claims("dev-7", t + 61));
	// Header and claims of one token with the signature of another that expires a second later.
	// The signature is well formed and made by the right key, but over other data, so only a real
	// verification can tell.
	const std::string badSignature = valid.substr(0, valid.rfind('.')) + other.substr(other.rfind('.'));
	const Case cases[] = {
		{"two parts", "abc.def", 1036, ""},
		{"expired a second ago", token(claims("dev-7", t - 2)), 34, ConstErrorTexts::OAUTH_TOKEN_HAS_EXPIRED},
		{"audience of another device", token(claims("dev-8", t + 60)), 34, ConstErrorTexts::OAUTH_CLAIM_AUD_MISMATCH},
		{"audience in another case", token(claims("DEV-7", t + 60)), 34, ConstErrorTexts::OAUTH_CLAIM_AUD_MISMATCH},
		{"scope outside the four forms", token(claims("dev-7", t + 60, "read")), 1037, "unchanged"},
		{"external issuer without its key", token(claims("dev-7", t + 60, "auth", "1")), 43,
			ConstErrorTexts::OAUTH_PRIMARY_PUBLIC_KEY_MISSING},
		{"unknown issuer", token(claims("dev-7", t + 60, "auth", "5")), 1036, ConstErrorTexts::OAUTH_CLAIM_ISS_INVALID},
		{"header null", token(claims("dev-7", t + 60), "null"), 1036, ConstErrorTexts::OAUTH_HEADER_TYP_INVALID},
		{"header with another algorithm", token(claims("dev-7", t + 60), "{\"typ\":\"JWT\",\"alg\":\"none\"}"), 1036,
			ConstErrorTexts::OAUTH_HEADER_ALG_INVALID},
		{"no version", token("{\"aud\":\"dev-7\"}"), 1036, ConstErrorTexts::OAUTH_CLAIM_VER_INVALID},
		{"expiry not a number", token("{\"ver\":1,\"iss\":\"0\",\"aud\":\"dev-7\",\"exp\":\"soon\",\"sub\":\"0 1\",\"scope\":\"auth\"}"),
			1036, ""},
		{"signature changed", badSignature, 1036, ConstErrorTexts::OAUTH_INTERNAL_TOKEN_SIGNATURE_INVALID},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		int error = 0;
		// Starting from a text of its own shows what the check does to the caller's variable: an
		// empty text in the table means it was cleared, "unchanged" means the check left it alone,
		// as for the refused scope.
		std::string text = "unchanged";
		// Starts as true, so that a check that throws instead of answering also fails the
		// expectation below.
		bool passed = true;
		// A throw is recorded as a failure of this row only, and the rows after it still run.
		try
		{
			passed = AuthorizationServer::validateBearer(c.token, error, text);
		}
		catch (const std::exception& e)
		{
			ADD_FAILURE() << "threw " << e.what();
		}
		EXPECT_FALSE(passed);
		EXPECT_EQ(error, c.error);
		EXPECT_EQ(text, c.text);
	}

	// The counterpart to the table, since a check that refused everything would pass it: a group
	// uuid is accepted as audience like the device's own, and the scope "config" is enough by
	// itself.
	int error = 0;
	std::string text;
	EXPECT_TRUE(AuthorizationServer::validateBearer(token(claims("group-3", t + 60, "config")), error, text)) << text;
	// The clock is read again here because the table took time; two seconds counted from the first
	// reading could be over by now.
	EXPECT_TRUE(AuthorizationServer::validateBearer(token(claims("dev-7", now() + 2)), error, text)) << text;
}

TEST_F(TokenServiceTest, AKeyOfANewGenerationRefusesTheTokensOfTheOld)
{
	// Made under the key in force before the change and good for another minute, so only the
	// change of key can refuse it.
	const std::string old = token(claims("dev-7", now() + 60));
	// The new key must take effect in the running process at once, not just in the file: no reset
	// follows before the old token is checked.
	ASSERT_TRUE(AuthorizationServer::generateIntPrivateKey());
	int error = 0;
	std::string text;
	EXPECT_FALSE(AuthorizationServer::validateBearer(old, error, text));
	EXPECT_EQ(text, ConstErrorTexts::OAUTH_INTERNAL_TOKEN_SIGNATURE_INVALID);
}

TEST_F(TokenServiceTest, ATokenIssuedWhileTheWebServerStartsStaysValid)
{
	// The web server reads the internal key at its start, generating it on a first start, while its listeners
	// already issue tokens, which read the key themselves when none is in force yet. Whichever comes first, the
	// token must stay valid once both are done. Each round starts without a key file.
	for (int round = 0; round < 4; ++round)
	{
		SCOPED_TRACE("round " + std::to_string(round));
		::unlink(AuthorizationServer::intPrivateKeyFile().c_str());
		// Removing the file and resetting belong together. With the file left, the old key could
		// be read back from it; without the reset, the key in memory would still be in force.
		AuthorizationServer::resetForTests();
		std::string issued;
		// Nothing orders the two threads, so which one reaches the key first may differ from round
		// to round, and the expectation has to hold for both orders.
		std::thread start([] { AuthorizationServer::loadIntPrivateKey(); });
		std::thread request([&issued] { issued = token(claims("dev-7", now() + 60)); });
		// Both joins come before the check: the key must be settled, and the text written by the
		// request thread may be read only once that thread has ended.
		start.join();
		request.join();
		int error = 0;
		std::string text;
		EXPECT_TRUE(AuthorizationServer::validateBearer(issued, error, text)) << error << " " << text;
	}
}

TEST_F(TokenServiceTest, AKeptTokenIsRefusedAfterEveryWriteOfWhatItsCheckRead)
{
	// A token found valid is not checked again: every write that would change the outcome must end that.
	struct Case
	{
		const char* name;
		const char* audience;
		std::function<bool()> write;
	};
	// The writes go through Database and not through plain SQL, because the test is about such a
	// write ending what the check has kept. Both cases take away the audience the token was issued
	// for, so both end in the same mismatch.
	const std::vector<Case> cases{
		{"the device uuid", "dev-7", []
		{
			Entity::TkAuthGeneral row(false);
			row.setVar(Entity::TkAuthGeneral::_COL_DEV_UUID, std::string("dev-8"), true);
			return Database::updateTovakSystemAuthGeneralSetup(row);
		}},
		{"a group uuid removed", "group-3", [] { return Database::deleteAuthGroupUUID("group-3"); }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Ten minutes of life rule out the expiry as a reason for the later refusal.
		const std::string kept = token(claims(c.audience, now() + 600));
		int error = 0;
		std::string text;
		// The first check finds the token valid and may keep it, the second may be answered from
		// what was kept. The write thus meets a token that has already been accepted.
		ASSERT_TRUE(AuthorizationServer::validateBearer(kept, error, text)) << error << " " << text;
		ASSERT_TRUE(AuthorizationServer::validateBearer(kept, error, text)) << error << " " << text;
		ASSERT_TRUE(c.write());
		EXPECT_FALSE(AuthorizationServer::validateBearer(kept, error, text));
		EXPECT_EQ(text, ConstErrorTexts::OAUTH_CLAIM_AUD_MISMATCH);
		// Back to the fixture's settings, written behind the cache's back: forgotten by hand.
		exec("UPDATE tk_auth_general SET dev_uuid='dev-7'; DELETE FROM tk_auth_group_uuid;"
			"INSERT INTO tk_auth_group_uuid (group_uuid) VALUES ('group-3')");
		AuthorizationServer::resetForTests();
	}

	// A group uuid added is found by the next check, although the settings were kept before.
	int error = 0;
	std::string text;
	// This refusal makes the settings be read before the group is added. RS256 signs equal text
	// alike, so when this call and the last one fall into the same second they see the very same
	// token: its refusal must not stick either.
	EXPECT_FALSE(AuthorizationServer::validateBearer(token(claims("group-4", now() + 600)), error, text));
	Entity::TkAuthGroupUuid group(true);
	group.setVar(Entity::TkAuthGroupUuid::_COL_GROUP_UUID, std::string("group-4"), true);
	ASSERT_TRUE(Database::setAuthGroupUUID(group));
	EXPECT_TRUE(AuthorizationServer::validateBearer(token(claims("group-4", now() + 600)), error, text)) << text;
}

TEST_F(TokenServiceTest, AKeptTokenIsRefusedOnceItsExpiryHasPassed)
{
	// The token is taken while its expiry lies ahead, however long a loaded machine takes to check it.
	const long long expiry = now() + 3;
	const std::string kept = token(claims("dev-7", expiry));
	int error = 0;
	std::string text;
	const bool taken = AuthorizationServer::validateBearer(kept, error, text);
	// The clock is read after the check. If the expiry still lies ahead now, it did so during the
	// whole check and the token had to be accepted; if not, either answer is right and nothing is
	// asserted.
	if (now() < expiry)
		ASSERT_TRUE(taken) << error << " " << text;
	// Waits until the second of the expiry itself is over. With an expiry of 103 the loop still
	// sleeps at 103 and ends at 104, where no rounding can make the token valid.
	while (now() <= expiry)
		Poco::Thread::sleep(100);
	EXPECT_FALSE(AuthorizationServer::validateBearer(kept, error, text));
	EXPECT_EQ(text, ConstErrorTexts::OAUTH_TOKEN_HAS_EXPIRED);
}

TEST_F(TokenServiceTest, TheIssuersInForceFollowEveryWriteOfTheirSettings)
{
	// Asking before the writes is part of the test: it has the settings read once, so a stale
	// answer kept from here would show up below.
	ASSERT_TRUE(AuthorizationServer::isInternalServerEnabled());
	ASSERT_FALSE(AuthorizationServer::isExternalServerEnabled());
	Entity::TkAuthInt internal(false);
	internal.setVar(Entity::TkAuthInt::_COL_ACTIVE, false, true);
	ASSERT_TRUE(Database::updateTovakSystemAuthIntSetup(internal));
	EXPECT_FALSE(AuthorizationServer::isInternalServerEnabled());
	Entity::TkAuthExt external(false);
	// The address of the primary issuer is the only external setting written, and it is enough to
	// put the external issuer in force.
	external.setVar(Entity::TkAuthExt::_COL_PRI_URI, std::string("https://issuer.example/token"), true);
	ASSERT_TRUE(Database::updateTovakSystemAuthExtSetup(external));
	EXPECT_TRUE(AuthorizationServer::isExternalServerEnabled());
}

TEST_F(TokenServiceTest, AKeyThatCannotBeStoredLeavesTheKeyInForce)
{
	// A key in memory alone would make every token issued with it fail after the next start.
	const std::string issued = token(claims("dev-7", now() + 60));
	const std::string keyFile = AuthorizationServer::intPrivateKeyFile();
	std::ifstream before(keyFile);
	const std::string stored((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
	// Shows that signing the token above has put the key into the file, so there is a stored key
	// to move aside.
	ASSERT_FALSE(stored.empty());
	// A folder now takes the place of the key file. Neither opening it for writing nor renaming a
	// plain file onto it can succeed, and unlike missing permissions this also stops a process
	// that runs as root.
	ASSERT_EQ(::rename(keyFile.c_str(), (keyFile + ".kept").c_str()), 0);
	ASSERT_EQ(::mkdir(keyFile.c_str(), 0700), 0);

	EXPECT_FALSE(AuthorizationServer::generateIntPrivateKey());
	int error = 0;
	std::string text;
	// The failed attempt must not have replaced the key in memory, or this earlier token would be
	// refused.
	EXPECT_TRUE(AuthorizationServer::validateBearer(issued, error, text)) << error << " " << text;
	std::vector<std::string> leftovers;
	// The iterator leaves out "." and "..", so the two names expected are the folder in place of
	// the key and the key moved aside with ".kept".
	for (Poco::DirectoryIterator it(Poco::Path(keyFile).parent()), end; it != end; ++it)
		leftovers.push_back(it.name());
	EXPECT_EQ(leftovers.size(), 2u) << "no temporary key is left behind";

	// Succeeds on an empty folder only, so it also shows that nothing was written into it.
	ASSERT_EQ(::rmdir(keyFile.c_str()), 0);
	// With the path clear again the same call succeeds, and from then on the token of the former
	// key is refused.
	EXPECT_TRUE(AuthorizationServer::generateIntPrivateKey());
	EXPECT_FALSE(AuthorizationServer::validateBearer(issued, error, text));
	EXPECT_EQ(text, ConstErrorTexts::OAUTH_INTERNAL_TOKEN_SIGNATURE_INVALID);
}

TEST_F(TokenServiceTest, OnlyATokenThatGrantsAuthMayWriteTheAuthorizationSettings)
{
	struct Case
	{
		const char* method;
		const char* path;
		const char* scope;
		bool allowed;
	};
	// A doubled slash or blanks around ".auth" must not hide the settings from the rule. Names are
	// compared whole: the scope "authority" does not count as "auth", and the path ".authx" is not
	// ".auth". Reading needs no "auth", and neither does writing outside these settings.
	const Case cases[] = {
		{"PUT", "/bacnetws/.auth/dev-uuid", "auth config", true},
		{"PUT", "/bacnetws/.auth/ext", "config auth", true},
		{"DELETE", "/bacnetws/.auth/group-uuids/g", "auth", true},
		{"PUT", "/bacnetws/.auth/ext/pri-pubkey", "config", false},
		{"POST", "/bacnetws/.auth/group-uuids", "config", false},
		{"DELETE", "/bacnetws/.auth/group-uuids/g", "config", false},
		{"PUT", "/bacnetws//.auth/int/config/create-new-key", "config", false},
		{"PUT", "/bacnetws/ .auth /int", "config", false},
		{"PUT", "/bacnetws/.auth", "authority", false},
		{"GET", "/bacnetws/.auth", "config", true},
		{"PUT", "/bacnetws/apps/apps/1", "config", true},
		{"PUT", "/bacnetws/.authx", "config", true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.scope);
		EXPECT_EQ(AuthorizationServer::scopeAllows(c.method, c.path, c.scope), c.allowed);
	}
}

TEST_F(TokenServiceTest, AnExternalKeyIsTheBodyOfAnRSAPublicKey)
{
	const std::string key = scripts.file("external.pem");
	// Writes the public key as an RSAPublicKey structure in PEM form, which is the form the check
	// is asked about.
	ASSERT_EQ(std::system(("openssl genrsa -out " + key + " 2048 2>/dev/null && openssl rsa -in " + key
		+ " -RSAPublicKey_out -out " + key + ".pub 2>/dev/null").c_str()), 0);
	std::ifstream in(key + ".pub");
	std::string body;
	std::string line;
	while (std::getline(in, line))
	{
		// Leaves out the BEGIN and END lines. Since getline drops the line ends, the body becomes
		// one line of Base64.
		if (line.compare(0, 5, "-----") != 0)
			body += line;
	}
	EXPECT_TRUE(AuthorizationServer::isPublicKeyBody(body)) << body;
	// Half of the body still consists of Base64 characters, so looking at the alphabet would not
	// be enough: the decoded key has to be complete.
	EXPECT_FALSE(AuthorizationServer::isPublicKeyBody(body.substr(0, body.size() / 2)));
	EXPECT_FALSE(AuthorizationServer::isPublicKeyBody("not a key"));
	EXPECT_FALSE(AuthorizationServer::isPublicKeyBody(""));
}

TEST_F(TokenServiceTest, CredentialsAuthenticateOnlyWhenConfiguredAndEqual)
{
	EXPECT_TRUE(AuthorizationServer::authenticateUsernameAndPassword("admin", "s3cret"));
	// The password must match in full, and the next line shows that the user name is compared with
	// its case.
	EXPECT_FALSE(AuthorizationServer::authenticateUsernameAndPassword("admin", "s3cre"));
	EXPECT_FALSE(AuthorizationServer::authenticateUsernameAndPassword("Admin", "s3cret"));
	EXPECT_NE(value("SELECT pass FROM tk_auth_int"), "s3cret");

	// A single dot marks a value as not configured. Sending the dot itself as id and secret must
	// not count as a match.
	exec("UPDATE tk_auth_int SET id='.', secret='.'");
	EXPECT_FALSE(AuthorizationServer::isInternalClientAndSecretConfigured());
	EXPECT_FALSE(AuthorizationServer::authenticateClientAndSecret(".", "."));

	// A secret stored before hashing is still accepted, and the web server's start hashes it.
	exec("UPDATE tk_auth_int SET id='robot', secret='plain-secret'");
	EXPECT_TRUE(AuthorizationServer::authenticateClientAndSecret("robot", "plain-secret"));
	// Replaces the clear text in the table by its hash. The same secret must work before and
	// after, so clients notice nothing.
	AuthorizationServer::hashStoredSecrets();
	EXPECT_TRUE(CredentialHash::isHash(value("SELECT secret FROM tk_auth_int"))) << value("SELECT secret FROM tk_auth_int");
	EXPECT_TRUE(AuthorizationServer::authenticateClientAndSecret("robot", "plain-secret"));
	EXPECT_FALSE(AuthorizationServer::authenticateClientAndSecret("robot", "plain-secreT"));
}

TEST_F(TokenServiceTest, TokenRequestsAreAdmittedOnceInTwoTenthsOfASecondPerAddress)
{
	EXPECT_TRUE(AuthorizationServer::rateLimitAllowed("192.0.2.1"));
	EXPECT_FALSE(AuthorizationServer::rateLimitAllowed("192.0.2.1"));
	EXPECT_TRUE(AuthorizationServer::rateLimitAllowed("192.0.2.2")) << "another address keeps its own slot";
	// Goes 50 milliseconds past the two tenths of a second, so the slot of the first address is
	// free again.
	Poco::Thread::sleep(250);
	EXPECT_TRUE(AuthorizationServer::rateLimitAllowed("192.0.2.1"));
}

TEST_F(TokenServiceTest, TheRateLimitHoldsABoundedNumberOfAddressesWhateverTheNumberThatAsk)
{
	// Many more addresses than the limit holds, each asking twice, in two waves an interval apart.
	const auto address = [](int i) { return "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "."
		+ std::to_string(i % 256); };
	int admitted = 0;
	for (int wave = 0; wave < 2; ++wave)
	{
		for (int i = wave * 10000; i < (wave + 1) * 10000; ++i)
		{
			// Adds one for an admitted address. The second request of the same address is not
			// counted; it is there to show that a repeat does not make the table grow.
			admitted += AuthorizationServer::rateLimitAllowed(address(i));
			AuthorizationServer::rateLimitAllowed(address(i));
			ASSERT_LE(AuthorizationServer::rateLimitedClients(), 4096u) << "after address " << i;
		}
		// Lets the stamps of the wave expire. After the first wave this makes room for the second,
		// after the last one for the single address asked below.
		Poco::Thread::sleep(250);
	}
	// Each wave can fill the table of 4096 once, which gives at least 8192. More is possible on a
	// slow machine, where stamps expire while a wave is still running.
	EXPECT_GE(admitted, 2 * 4096) << "the stamps of an interval gone by make room for new addresses";
	EXPECT_TRUE(AuthorizationServer::rateLimitAllowed("192.0.2.77")) << "a full table after the interval admits anyway";
}

TEST_F(TokenServiceTest, FormFieldsAreDecodedAsTheFormStandardSaysAndTakenOnce)
{
	struct FormCase
	{
		const char* body;
		bool taken;
		std::map<std::string, std::string> fields;
	};
	// Names are decoded before they are compared: in "user%6Eame" the %6E is an "n", so it is
	// "username" a second time. The expected "Grüße" is written as two literals because a
	// hexadecimal escape takes all the hex digits that follow, and the "e" would become part of
	// \x9f.
	const std::vector<FormCase> cases = {
		{"grant_type=password&username=admin&password=s3cret", true,
			{{"grant_type", "password"}, {"username", "admin"}, {"password", "s3cret"}}},
		// Percent-encoding and '+' for a blank, in names and values; a literal '+' comes as %2B.
		{"password=Site%26Pw%3D1&user%5Fname=a+b%2Bc", true, {{"password", "Site&Pw=1"}, {"user_name", "a b+c"}}},
		{"password=Gr%C3%BC%C3%9Fe%E2%9C%93", true, {{"password", "Gr\xc3\xbc\xc3\x9f" "e\xe2\x9c\x93"}}},
		// A '=' after the first is the value's; blanks are kept; a field without '=' has the empty value.
		{"password=eq=x&username=+u+&scope", true, {{"password", "eq=x"}, {"username", " u "}, {"scope", ""}}},
		// Empty pieces carry nothing; names differ by case.
		{"&&a=1&&A=2&", true, {{"a", "1"}, {"A", "2"}}},
		{"", true, {}},
		// A '%' that begins no escape.
		{"password=100%", false, {}},
		{"password=%zz", false, {}},
		// A parameter twice, even with the same value or spelt another way.
		{"grant_type=password&grant_type=password", false, {}},
		{"username=a&password=b&user%6Eame=c", false, {}},
	};
	for (const FormCase& c : cases)
	{
		SCOPED_TRACE(c.body);
		std::map<std::string, std::string> fields;
		std::string why;
		EXPECT_EQ(AuthorizationServer::parseForm(c.body, fields, why), c.taken);
		if (c.taken)
		{
			// Compares the whole map, so a field too many fails as well as a missing one.
			EXPECT_EQ(fields, c.fields);
			EXPECT_EQ(why, "");
		}
		else
			EXPECT_EQ(why.compare(0, 15, "invalid_request"), 0) << why;
	}

	std::string grant;
	// A repeated grant_type is refused even with other fields between, instead of the first or the
	// last one winning.
	EXPECT_FALSE(AuthorizationServer::parseForGrantType("a=b&grant_type=password&grant_type=x", grant));
	EXPECT_FALSE(AuthorizationServer::parseForGrantType("username=a&password=b", grant));
	EXPECT_TRUE(AuthorizationServer::parseForGrantType("grant_type=client_credentials", grant));
	EXPECT_EQ(grant, "client_credentials");
	std::string user;
	std::string password;
	// The body has to be split at "&" before the values are decoded: "a%26b" then gives "a&b",
	// whereas decoding first would cut the name in two.
	EXPECT_TRUE(AuthorizationServer::parseForUsernameAndPassword("username=a%26b&password=p%26q", user, password));
	EXPECT_EQ(user, "a&b");
	EXPECT_EQ(password, "p&q");
	std::string other;
	std::string empty;
	// A missing password and an empty one are refused alike.
	EXPECT_FALSE(AuthorizationServer::parseForUsernameAndPassword("username=a", other, empty));
	EXPECT_FALSE(AuthorizationServer::parseForUsernameAndPassword("username=a&password=", other, empty));
}

TEST_F(TokenServiceTest, BasicCredentialsSplitAtTheFirstColonAlone)
{
	struct BasicCase
	{
		std::string decoded;
		bool taken;
		const char* user;
		const char* password;
	};
	// Only the first colon separates, so "admin:a:b::c" gives the user "admin" and the password
	// "a:b::c"; a user name can therefore hold no colon. Blanks belong to the values, and both
	// sides must be non-empty.
	const std::vector<BasicCase> cases = {
		{"admin:s3cret", true, "admin", "s3cret"},
		{"admin:a:b::c", true, "admin", "a:b::c"},
		{"admin: spaced ", true, "admin", " spaced "},
		{"u v:Site&Pw=1", true, "u v", "Site&Pw=1"},
		{"admin", false, "", ""},
		{":s3cret", false, "", ""},
		{"admin:", false, "", ""},
	};
	for (const BasicCase& c : cases)
	{
		SCOPED_TRACE(c.decoded);
		std::string user;
		std::string password;
		EXPECT_EQ(AuthorizationServer::parseBasic(AuthorizationServer::base64Encode(c.decoded), user, password), c.taken);
		// The user and password of a refused row are placeholders and are not compared.
		if (c.taken)
		{
			EXPECT_EQ(user, c.user);
			EXPECT_EQ(password, c.password);
		}
	}
	std::string user;
	std::string password;
	EXPECT_FALSE(AuthorizationServer::parseBasic("not Base64 at all!", user, password));
}

TEST(CredentialHashTest, HashesAreSaltedAndTheMarkerNeverMatches)
{
	const std::string first = CredentialHash::make("pw");
	const std::string second = CredentialHash::make("pw");
	// Equal passwords give different texts because of the salt, so a password can be checked only
	// through matches, not by hashing it again and comparing.
	EXPECT_NE(first, second);
	EXPECT_TRUE(CredentialHash::matches(first, "pw"));
	EXPECT_TRUE(CredentialHash::matches(second, "pw"));
	EXPECT_FALSE(CredentialHash::matches(first, "pW"));
	EXPECT_FALSE(CredentialHash::matches(first, ""));
	// The marker for "not configured" passes through make unhashed, so it can still be recognized
	// in the table. In return matches refuses it, even for the password ".".
	EXPECT_EQ(CredentialHash::make("."), ".");
	EXPECT_FALSE(CredentialHash::matches(".", "."));
	EXPECT_FALSE(CredentialHash::matches("", ""));
	// Text that starts like a hash but has only zeros in its parts must be refused, not taken as a
	// hash that fits anything.
	EXPECT_FALSE(CredentialHash::matches("pbkdf2-sha256$0$00$00", "x"));
	EXPECT_FALSE(CredentialHash::constantTimeEquals("abc", "abcd"));
	EXPECT_TRUE(CredentialHash::constantTimeEquals("abc", "abc"));
}

namespace
{
	using Duration = FailedLoginLimiter::Duration;
	// Poco's clock counts microseconds and its resolution is the number of ticks in a second, so
	// durations here are in microseconds.
	const Duration SECOND = Poco::Clock::resolution();

	/// Three failures at once, a table of four keys.
	FailedLoginLimiter::Limits smallLimits(Duration refill)
	{
		FailedLoginLimiter::Limits limits;
		limits.burst = 3;
		// The time in which one used-up failure is given back. As a hold ends when one attempt is
		// free again, this is also how long a hold lasts.
		limits.refill = refill;
		limits.keys = 4;
		return limits;
	}

	/// Waits (at most ten seconds) until the key may be checked again, trying it every few milliseconds as a
	/// client that keeps asking does; how long it took.
	Duration untilAdmitted(FailedLoginLimiter& limiter, const std::string& key)
	{
		const Poco::Clock start;
		// The call that ends the loop is itself an admitted attempt and uses up the allowance it
		// waited for. A key that had only one attempt free is held back again when this returns.
		// If the ten seconds run out, the long time returned fails the caller's upper bound.
		while (limiter.attempt(key).heldFor > 0 && start.elapsed() < 10 * SECOND)
			Poco::Thread::sleep(5);
		return start.elapsed();
	}
}

TEST(FailedLoginLimiterTest, HoldsBackAKeyWhoseFailuresUseItsAllowanceUpAndOnlyThatKey)
{
	FailedLoginLimiter limiter(smallLimits(60 * SECOND));
	EXPECT_EQ(limiter.failed("10.0.0.1"), 0u);
	EXPECT_EQ(limiter.failed("10.0.0.1"), 0u);
	EXPECT_EQ(limiter.heldFor("10.0.0.1"), 0);
	EXPECT_EQ(limiter.failed("10.0.0.1"), 3u) << "the failure that starts the hold tells how many started it";
	// The hold lasts one refill of 60 seconds, less the little time passed since the failure; the
	// lower bound grants a slow machine one second.
	EXPECT_GT(limiter.heldFor("10.0.0.1"), 59 * SECOND);
	EXPECT_LE(limiter.heldFor("10.0.0.1"), 60 * SECOND);
	EXPECT_EQ(limiter.heldFor("10.0.0.2"), 0);
	EXPECT_EQ(limiter.failed("10.0.0.1"), 0u) << "a hold is told once";
	limiter.forget("10.0.0.1");
	EXPECT_EQ(limiter.heldFor("10.0.0.1"), 0);
}

TEST(FailedLoginLimiterTest, AHoldEndsWhenItWasSetToWhateverIsAttemptedMeanwhileAndTheAllowanceGrowsBack)
{
	const Duration refill = SECOND / 2;
	FailedLoginLimiter limiter(smallLimits(refill));
	// Attempts count as failures until they are reported as passed, so the third one starts the
	// hold without any call of failed.
	for (int i = 0; i < 3; ++i)
		ASSERT_EQ(limiter.attempt("user admin").heldFor, 0) << i;
	const Duration set = limiter.heldFor("user admin");
	EXPECT_GT(set, refill - refill / 10);
	// A client that keeps trying while held back, as fast as it can, is neither compared nor counted: the hold
	// ends one refill after the failure that started it.
	for (int i = 0; i < 200; ++i)
		EXPECT_EQ(limiter.attempt("user admin").holdStartedBy, 0u);
	EXPECT_EQ(limiter.failed("user admin"), 0u) << "a failure reported while held back is not counted either";
	// Compared with the time left before the 200 attempts: had any of them prolonged the hold,
	// more could be left now than then.
	EXPECT_LE(limiter.heldFor("user admin"), set);
	const Duration first = untilAdmitted(limiter, "user admin");
	EXPECT_LT(first, refill + refill / 2);
	// The one attempt admitted failed: the next comes one refill later, however often it is asked for.
	const Duration next = untilAdmitted(limiter, "user admin");
	EXPECT_GE(next, refill - refill / 10);
	EXPECT_LT(next, refill + refill / 2);
	// The whole allowance back after a refill for each failure, as if nothing had happened.
	Poco::Thread::sleep(static_cast<long>(3 * refill / 1000 + 50));
	// The sleep above is 3 * 500000 / 1000 + 50 = 1550 milliseconds, enough for three refills. The
	// count starts at zero again, so it takes three failures to start a hold.
	EXPECT_EQ(limiter.failed("user admin"), 0u);
	EXPECT_EQ(limiter.failed("user admin"), 0u);
	EXPECT_EQ(limiter.failed("user admin"), 3u) << "counted anew";
}

TEST(FailedLoginLimiterTest, AttemptsCountBeforeTheirChecksSoThatNoMoreThanTheAllowanceAreChecked)
{
	FailedLoginLimiter limiter(smallLimits(60 * SECOND));
	// Attempts that arrive together, none of them checked yet: the allowance admits three.
	std::vector<FailedLoginLimiter::Attempt> attempts;
	// All five are taken before any is reported as passed or failed, as with requests that run
	// side by side. If only finished checks counted, all five would be admitted.
	for (int i = 0; i < 5; ++i)
		attempts.push_back(limiter.attempt("user admin"));
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(attempts[i].heldFor, 0) << i;
	EXPECT_EQ(attempts[2].holdStartedBy, 3u) << "the third uses the allowance up";
	EXPECT_GT(attempts[3].heldFor, 0);
	EXPECT_LE(attempts[4].heldFor, attempts[3].heldFor) << "held back, and not counted";
	// A check that passes takes its attempt back.
	FailedLoginLimiter other(smallLimits(60 * SECOND));
	for (int i = 0; i < 3; ++i)
		ASSERT_EQ(other.attempt("client robot").heldFor, 0);
	EXPECT_GT(other.heldFor("client robot"), 0);
	other.passed("client robot");
	EXPECT_EQ(other.heldFor("client robot"), 0);
	// Tells that passed takes back one attempt and not all: three were counted, two remain, and
	// this one is the third again and starts a hold. With the count cleared it would be the first
	// and start none.
	EXPECT_NE(other.attempt("client robot").holdStartedBy, 0u);
}

TEST(FailedLoginLimiterTest, AFloodOfOtherKeysWipesNoHold)
{
	// The table holds four keys. One that made room by dropping its oldest entry would lose the
	// hold of "user admin" to the thousand others, which would let a client lift its own hold by
	// failing under other names.
	FailedLoginLimiter limiter(smallLimits(60 * SECOND));
	for (int i = 0; i < 3; ++i)
		limiter.failed("user admin");
	// Far more keys than the table holds, each failing once.
	for (int i = 0; i < 1000; ++i)
		EXPECT_EQ(limiter.failed("198.51.100." + std::to_string(i)), 0u);
	EXPECT_GT(limiter.heldFor("user admin"), 0);
}

TEST(DeviceCredentialTest, ACredentialNamesItsDeviceAndIsTakenOnlyForItsAccountAndWithItsKey)
{
	using ZT::TovakWeb::DeviceCredential;
	const DeviceCredential credentials(std::string(32, 'k'));
	const std::string issued = credentials.issue("user admin");
	std::string device;
	ASSERT_TRUE(credentials.verify(issued, "user admin", device)) << issued;
	EXPECT_EQ(device.size(), 32u);
	// A device that logs in again keeps its id, under a new signature.
	std::string again;
	EXPECT_TRUE(credentials.verify(credentials.issue("user admin", device), "user admin", again));
	EXPECT_EQ(again, device);
	EXPECT_NE(credentials.issue("user admin"), issued) << "a new device each time none is given";
	const std::string mac = issued.substr(issued.rfind('.') + 1);
	// The id takes positions 0 to 32 with its dot, so the time starts at 33 and ends before the
	// last dot. With that dot at 43 it has 43 - 33 = 10 digits.
	const std::string stamp = issued.substr(33, issued.rfind('.') - 33);
	struct Refused
	{
		const char* name;
		std::string credential;
		const char* account;
	};
	// Each credential has one accepted spelling. The padded time is the same number and the
	// upper-case signature the same bytes, yet both are refused because the text differs from what
	// was issued.
	const std::vector<Refused> refused = {
		{"another account", issued, "user other"},
		{"another kind", issued, "client admin"},
		{"a changed device", std::string(32, 'a') + issued.substr(32), "user admin"},
		{"a changed time", device + "." + std::to_string(std::stoll(stamp) + 1) + "." + mac, "user admin"},
		{"a padded time", device + ".0" + stamp + "." + mac, "user admin"},
		{"a short signature", issued.substr(0, issued.size() - 2), "user admin"},
		{"upper-case hex", device + "." + stamp + "." + Poco::toUpper(mac), "user admin"},
		{"expired", device + ".1." + mac, "user admin"},
		{"empty", "", "user admin"},
		{"no parts", "abc", "user admin"},
		{"four parts", issued + ".x", "user admin"},
	};
	// The rows hold copies made from the device id beforehand, so whatever a refused check leaves
	// in this variable does not change the rows after it.
	for (const Refused& entry : refused)
		EXPECT_FALSE(credentials.verify(entry.credential, entry.account, device)) << entry.name;
	EXPECT_FALSE(DeviceCredential(std::string(32, 'j')).verify(issued, "user admin", device)) << "another key";
	EXPECT_FALSE(DeviceCredential("").verify(issued, "user admin", device)) << "no key";
}

TEST(DeviceCredentialTest, TheCookieIsFoundAmongOthersAndHandedOutForTheServiceOverTLSOnly)
{
	using ZT::TovakWeb::DeviceCredential;
	EXPECT_EQ(DeviceCredential::fromCookieHeader("a=1; tovak-device=abc.1.ff; b=2"), "abc.1.ff");
	EXPECT_EQ(DeviceCredential::fromCookieHeader("tovak-device=\"abc\""), "abc");
	// The name must match from its first letter on, not merely end like the cookie's name.
	EXPECT_EQ(DeviceCredential::fromCookieHeader("xtovak-device=abc"), "");
	EXPECT_EQ(DeviceCredential::fromCookieHeader(""), "");
	const std::string set = DeviceCredential::setCookie("abc.1.ff");
	// Looks for each attribute anywhere in the text, so their order is left open. Secure keeps the
	// cookie to TLS, HttpOnly hides it from scripts, and SameSite=Strict keeps browsers from
	// sending it with requests that come from other sites.
	for (const char* attribute : {"tovak-device=abc.1.ff;", "Path=/bacnetws", "Secure", "HttpOnly", "SameSite=Strict", "Max-Age="})
		EXPECT_NE(set.find(attribute), std::string::npos) << attribute;
}

TEST(SessionManagerTest, KeysAreRandomAlphanumericAndSessionsBindToTheirAddress)
{
	std::set<std::string> keys;
	for (int i = 0; i < 200; ++i)
	{
		const std::string key = SessionManager::generateSessionKey();
		ASSERT_EQ(key.size(), 20u);
		// The cast is needed because isalnum is undefined for negative values, which a plain char
		// can have.
		for (char c : key)
			ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
		keys.insert(key);
	}
	EXPECT_EQ(keys.size(), 200u);

	SessionManager* sessions = SessionManager::getInstance();
	EXPECT_EQ(sessions, SessionManager::getInstance());
	std::string bound;
	sessions->create("admin", Poco::Net::IPAddress("192.0.2.1"), bound);
	EXPECT_TRUE(sessions->authenticate(bound, Poco::Net::IPAddress("192.0.2.1")));
	EXPECT_FALSE(sessions->authenticate(bound, Poco::Net::IPAddress("192.0.2.2")));
	// Without an address only the key is checked, even for a session that was bound to one.
	EXPECT_TRUE(sessions->authenticate(bound));
	std::string unbound;
	sessions->create("admin", unbound);
	EXPECT_TRUE(sessions->authenticate(unbound, Poco::Net::IPAddress()));
	EXPECT_FALSE(sessions->authenticate("not-a-key"));
	// The destructor has to take back the shared pointer as well, because the next line asks for
	// the instance again and must get a new one with no sessions. The old pointer must not be used
	// from here on.
	delete sessions;
	EXPECT_FALSE(SessionManager::getInstance()->authenticate(bound));
}

TEST_F(TokenServiceTest, TheAddressesAnAccountLoggedInFromOutliveTheMemoryOfTheRun)
{
	using ZT::TovakWeb::KnownClients;
	KnownClients& known = KnownClients::shared();
	// One address more than the 16 kept per account, so the first one has to go.
	for (int i = 1; i <= 17; ++i)
		known.remember("user admin", "10.0.0." + std::to_string(i));
	known.remember("client robot", "10.0.1.1");
	// The latest, logging in again and again, writes nothing more.
	const std::string before = value("SELECT group_concat(id_tk_auth_known_client) FROM tk_auth_known_client");
	// The ids of the rows are compared and not their number, so deleting a row and inserting it
	// again would be noticed too.
	for (int i = 0; i < 5; ++i)
		known.remember("user admin", "10.0.0.17");
	EXPECT_EQ(value("SELECT group_concat(id_tk_auth_known_client) FROM tk_auth_known_client"), before);
	EXPECT_EQ(count("SELECT COUNT(*) FROM tk_auth_known_client WHERE account='user admin'"), 16);
	// As after a restart: the memory is read back from the database.
	known.forgetForTests();
	EXPECT_FALSE(known.knows("user admin", "10.0.0.1")) << "only the last 16 are kept";
	for (int i = 2; i <= 17; ++i)
		EXPECT_TRUE(known.knows("user admin", "10.0.0." + std::to_string(i))) << i;
	EXPECT_TRUE(known.knows("client robot", "10.0.1.1"));
	EXPECT_FALSE(known.knows("client robot", "10.0.0.2")) << "each account knows its own";
	// An old address that logs in again comes first again, and stays after a restart.
	known.remember("user admin", "10.0.0.2");
	// Before these two calls the account has 2 to 17, with 2 the oldest. Logging in again makes 2
	// the latest and leaves 3 the oldest, so it is 3 that gives way to 18.
	known.remember("user admin", "10.0.0.18");
	known.forgetForTests();
	EXPECT_TRUE(known.knows("user admin", "10.0.0.2"));
	EXPECT_FALSE(known.knows("user admin", "10.0.0.3"));
	EXPECT_TRUE(failures().empty());
}
