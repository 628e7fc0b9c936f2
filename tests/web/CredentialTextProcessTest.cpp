// The internal issuer's user names and passwords as a user writes them over REST, each then used by every way in, all
// over TLS: the token endpoint's form (encoded by curl --data-urlencode and as a browser encodes a form), Basic
// credentials (curl -u) and a WebSocket upgrade (python3 sockets) with them; and the names and passwords that a way
// in could not carry, refused when written with the reason.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::enterOwnNetworkNamespace;
using ZT::Test::run;

namespace {

/// How the user and password of a row are written: one value each in plain text, or the two in one body of the
/// whole row.
enum class Written
{
	PLAIN,
	JSON_ROW,
	XML_ROW
};

struct Credentials
{
	const char* what;
	std::string user;
	std::string password;
	Written written;
};

/// A form value as a browser's form (and URLSearchParams) encodes it: letters, digits and "*-._" as they are, a blank
/// as '+', every other octet percent-encoded.
std::string browserEncoded(const std::string& text)
{
	std::string encoded;
	for (const char c : text)
	{
		const unsigned char octet = static_cast<unsigned char>(c);
		if ((octet >= 'a' && octet <= 'z') || (octet >= 'A' && octet <= 'Z') || (octet >= '0' && octet <= '9')
				|| octet == '*' || octet == '-' || octet == '.' || octet == '_')
			encoded += c;
		else if (octet == ' ')
			encoded += '+';
		else
		{
			char escape[4];
			std::snprintf(escape, sizeof(escape), "%%%02X", octet);
			encoded += escape;
		}
	}
	return encoded;
}

std::string jsonString(const std::string& text)
{
	std::string quoted = "\"";
	for (const char c : text)
	{
		if (c == '"' || c == '\\')
			quoted += std::string("\\") + c;
		else if (static_cast<unsigned char>(c) < 0x20)
		{
			char escape[8];
			std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned char>(c));
			quoted += escape;
		}
		else
			quoted += c;
	}
	return quoted + "\"";
}

std::string xmlAttribute(const std::string& text)
{
	std::string escaped;
	for (const char c : text)
	{
		switch (c)
		{
		case '&': escaped += "&amp;"; break;
		case '<': escaped += "&lt;"; break;
		case '>': escaped += "&gt;"; break;
		case '"': escaped += "&quot;"; break;
		case '\'': escaped += "&apos;"; break;
		default: escaped += c;
		}
	}
	return escaped;
}

std::string base64(const std::string& data)
{
	std::string text = run({"openssl", "base64", "-A"}, data).out;
	while (!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}

std::string accessToken(const Reply& reply)
{
	const std::string prefix = "{\"access_token\":\"";
	if (reply.status != 200 || reply.body.compare(0, prefix.size(), prefix) != 0)
		return std::string();
	return reply.body.substr(prefix.size(), reply.body.find('"', prefix.size()) - prefix.size());
}

class CredentialTextProcess: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// Every row asks from an address of its own: a row that fails cannot hold back the next one's address.
		enterOwnNetworkNamespace();
	}

	/// A token of the password grant, the form as curl --data-urlencode encodes it (a blank as %20).
	static Reply curlEncodedToken(WebDaemon& web, const std::string& address, const Credentials& c)
	{
		WebDaemon::waitForTokenSlot();
		return web.curl(true, "/bacnetws/.auth/int/token", {"--interface", address, "--data-urlencode", "grant_type=password",
			"--data-urlencode", "username=" + c.user, "--data-urlencode", "password=" + c.password});
	}

	/// A token of the password grant, the form as a browser encodes it.
	static Reply browserToken(WebDaemon& web, const std::string& address, const Credentials& c)
	{
		WebDaemon::waitForTokenSlot();
		return web.curl(true, "/bacnetws/.auth/int/token", {"--interface", address, "-H",
			"Content-Type: application/x-www-form-urlencoded;charset=UTF-8"},
			"grant_type=password&username=" + browserEncoded(c.user) + "&password=" + browserEncoded(c.password));
	}

	/// Writes the row's user and password with the token.
	static void write(WebDaemon& web, const std::string& token, const Credentials& c)
	{
		const std::vector<std::string> put = {"-X", "PUT", "-H", "Authorization: Bearer " + token};
		if (c.written == Written::PLAIN)
		{
			const Reply user = web.curl(true, "/bacnetws/.auth/int/user?alt=plain", put, c.user);
			EXPECT_EQ(user.status, 204) << user.body;
			const Reply password = web.curl(true, "/bacnetws/.auth/int/pass?alt=plain", put, c.password);
			EXPECT_EQ(password.status, 204) << password.body;
			return;
		}
		const bool json = c.written == Written::JSON_ROW;
		const Reply row = web.curl(true, std::string("/bacnetws/.auth/int?alt=") + (json ? "json" : "xml"), put, json
			? "{\"user\":" + jsonString(c.user) + ",\"pass\":" + jsonString(c.password) + "}"
			: "<Composition name=\"int\"><String name=\"user\" value=\"" + xmlAttribute(c.user)
				+ "\"/><String name=\"pass\" value=\"" + xmlAttribute(c.password) + "\"/></Composition>");
		EXPECT_EQ(row.status, 204) << row.body;
	}

	/// The status line and headers of a WebSocket upgrade for the subscription with the Basic credentials.
	static std::string upgrade(WebDaemon& web, const std::string& subscription, const std::string& user,
		const std::string& password)
	{
		const std::string request = "GET /bacnetws/cov-http-to-ws-proxy/" + subscription + "?alt=json HTTP/1.1\r\n"
			"Host: 127.0.0.1:" + std::to_string(web.httpsPort) + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
			"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
			"Authorization: Basic " + base64(user + ":" + password) + "\r\n\r\n";
		return run({"python3", ZT::Test::sourceDir() + "/tests/web/support/front-door.py", "raw",
			std::to_string(web.httpsPort), "--tls", "--wait", "1"}, request).out;
	}
};

TEST_F(CredentialTextProcess, EveryNameAndPasswordWrittenOverRESTIsTakenByTheFormBasicAndAWebSocketUpgrade)
{
	WebDaemon web(true);
	// 1000 octets of every kind of character below, whole characters only.
	const std::string piece = "&=%+ \"'Gr\xc3\xbc\xc3\x9f" "e\xe2\x9c\x93:";
	std::string longPassword;
	while (longPassword.size() + piece.size() <= 1000)
		longPassword += piece;
	longPassword.resize(1000, 'x');
	const std::vector<Credentials> rows = {
		{"a password with & and =", "admin", "Site&Pw=1", Written::PLAIN},
		{"a password with &", "admin", "a&b", Written::PLAIN},
		{"a password with =", "admin", "eq=x", Written::PLAIN},
		{"a password with % and a blank", "admin", "100% sure", Written::PLAIN},
		{"a password with +", "admin", "1+1=2", Written::PLAIN},
		{"a password with blanks around it", "admin", "  spaced out ", Written::PLAIN},
		{"a password with quotes", "admin", "say \"hi\", it's", Written::JSON_ROW},
		{"a password in UTF-8", "admin", "Gr\xc3\xbc\xc3\x9f" "e\xe2\x9c\x93", Written::PLAIN},
		{"a password with colons", "admin", "a:b::c", Written::PLAIN},
		{"a password of 1000 characters", "admin", longPassword, Written::PLAIN},
		{"a user with &", "a&b", "pw", Written::PLAIN},
		{"a user with =", "u=v", "pw", Written::XML_ROW},
		{"a user with & and =", "Site&Pw=1", "eq=x", Written::PLAIN},
		{"a user with a blank", "first last", "pw 2", Written::JSON_ROW},
		{"a user in UTF-8", "Gr\xc3\xbc\xc3\x9f" "e\xe2\x9c\x93", "Gr\xc3\xbc\xc3\x9f" "e", Written::PLAIN},
	};
	std::string token = web.token();
	ASSERT_FALSE(token.empty());
	int next = 1;
	std::string id = "0";
	for (const Credentials& c : rows)
	{
		SCOPED_TRACE(c.what);
		const std::string address = "127.0.1." + std::to_string(next++);
		write(web, token, c);

		const Reply encoded = curlEncodedToken(web, address, c);
		EXPECT_EQ(encoded.status, 200) << encoded.body;
		const Reply browser = browserToken(web, address, c);
		EXPECT_EQ(browser.status, 200) << browser.body;

		const Reply basic = web.curl(true, "/bacnetws/.auth/int/config/token-duration?alt=plain", {"--interface", address,
			"-X", "PUT", "-u", c.user + ":" + c.password}, "900");
		EXPECT_EQ(basic.status, 204) << basic.body;

		// The subscription belongs to the address that made it with Basic credentials; the upgrade from there
		// with the same credentials gets its socket.
		const Reply subscribed = web.curl(true, "/bacnetws/.subs?alt=json", {"-u", c.user + ":" + c.password, "-H",
			"Content-Type: application/json"}, "{\"label\":\"credentials\",\"callback\":"
			"\"http://anywhere.example/bacnetws/cov-http-to-ws-proxy\",\"lifetime\":300,\"covs\":"
			"[{\"path\":\"/.bacnet/.local/.this/device,104/object-name\"}]}");
		EXPECT_EQ(subscribed.status, 200) << subscribed.body;
		const std::size_t at = subscribed.body.rfind("/bacnetws/.subs/");
		id = at == std::string::npos ? "0" : std::to_string(std::stoul(subscribed.body.substr(at + 16)));
		const std::string socket = upgrade(web, id, c.user, c.password);
		EXPECT_EQ(socket.compare(0, 12, "HTTP/1.1 101"), 0) << socket;
		EXPECT_NE(socket.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << socket;

		const std::string issued = accessToken(browser).empty() ? accessToken(encoded) : accessToken(browser);
		if (!issued.empty())
			token = issued;
	}
	// The upgrade checks what it is given: a password that is not the user's gets no socket.
	const std::string wrong = upgrade(web, id, rows.back().user, rows.back().password + "x");
	EXPECT_EQ(wrong.compare(0, 12, "HTTP/1.1 401"), 0) << wrong;
}

TEST_F(CredentialTextProcess, ANameOrPasswordThatAWayInCouldNotCarryIsRefusedWhenWrittenWithItsReason)
{
	WebDaemon web(true);
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	struct Refused
	{
		const char* what;
		const char* path;
		std::string body;
		const char* reason;
	};
	const std::string user = "/bacnetws/.auth/int/user?alt=plain";
	const std::string pass = "/bacnetws/.auth/int/pass?alt=plain";
	const std::vector<Refused> cases = {
		{"a user with a colon", user.c_str(), "a:b", "user: holds a colon"},
		{"a client id with a colon", "/bacnetws/.auth/int/id?alt=plain", "robot:1", "id: holds a colon"},
		{"a user with a colon in a JSON row", "/bacnetws/.auth/int?alt=json", "{\"user\":\"a:b\",\"pass\":\"new\"}",
			"user: holds a colon"},
		{"a client id with a colon in an XML row", "/bacnetws/.auth/int?alt=xml", "<Composition name=\"int\">"
			"<String name=\"secret\" value=\"new\"/><String name=\"id\" value=\"r:1\"/></Composition>", "id: holds a colon"},
		{"an empty user", "/bacnetws/.auth/int/user?alt=json", "{\"$value\":\"\"}", "user: empty"},
		{"an empty password", "/bacnetws/.auth/int/pass?alt=json", "{\"$value\":\"\"}", "pass: empty"},
		{"an empty secret in a JSON row", "/bacnetws/.auth/int?alt=json", "{\"secret\":\"\"}", "secret: empty"},
		{"a user with a tab", user.c_str(), "a\tb", "user: holds a control character"},
		{"a password with a line end", pass.c_str(), "new\r\n", "pass: holds a control character"},
		{"a password with DEL", pass.c_str(), "new\x7f", "pass: holds a control character"},
		{"a user with a C1 control", user.c_str(), "a\xc2\x85" "b", "user: holds a control character"},
		{"a secret with an escape in a JSON row", "/bacnetws/.auth/int?alt=json", "{\"secret\":\"a\\u001bb\"}",
			"secret: holds a control character"},
		{"the user Bearer", user.c_str(), "Bearer", "user: \"Bearer\" as the user of Basic credentials carries a bearer token"},
		{"a password longer than Basic credentials can carry", pass.c_str(), std::string(3001, 'p'),
			"pass: longer than 3000 octets"},
	};
	for (const Refused& c : cases)
	{
		SCOPED_TRACE(c.what);
		const Reply reply = web.curl(true, c.path, {"-X", "PUT", "-H", "Authorization: Bearer " + token}, c.body);
		EXPECT_EQ(reply.status, 403) << reply.body;
		EXPECT_NE(reply.body.find("? 12 Bad value format"), std::string::npos) << reply.body;
		EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
	}

	// The settings read as XML and written back as they were read: the hidden credentials carry no value there, and
	// stay as they are.
	const Reply read = web.curl(true, "/bacnetws/.auth/int?alt=xml");
	ASSERT_EQ(read.status, 200) << read.body;
	const Reply written = web.curl(true, "/bacnetws/.auth/int?alt=xml", {"-X", "PUT", "-H", "Authorization: Bearer " + token},
		read.body);
	EXPECT_EQ(written.status, 204) << written.body;

	// Nothing of the refused writes was stored: the credentials are those of the start.
	WebDaemon::waitForTokenSlot();
	EXPECT_EQ(web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=admin&password=s3cret").status, 200);
	WebDaemon::waitForTokenSlot();
	EXPECT_EQ(web.curl(true, "/bacnetws/.auth/int/token", {"-u", "robot:robot-secret"}, "grant_type=client_credentials").status,
		200);
	web.stop();
	EXPECT_EQ(web.sql("SELECT user || '|' || id FROM tk_auth_int"), "admin|robot");
}

TEST_F(CredentialTextProcess, TheTokenFormTakesEachParameterOnceAndOnlyWellFormedEscapes)
{
	WebDaemon web(true);
	struct Form
	{
		const char* what;
		const char* body;
		int status;
		const char* reply;
	};
	const std::vector<Form> cases = {
		{"the password twice", "grant_type=password&username=admin&password=s3cret&password=s3cret", 400,
			"? 3 Bad parameter syntax. invalid_request"},
		{"the grant type twice, once encoded", "grant_type=password&username=admin&password=s3cret&grant%5Ftype=password", 400,
			"? 3 Bad parameter syntax. invalid_request"},
		{"a '%' that begins no escape", "grant_type=password&username=admin&password=s3cret%", 400,
			"? 3 Bad parameter syntax. invalid_request"},
		{"a field left out", "grant_type=password&username=admin", 403, "? 12 "},
		{"an empty password", "grant_type=password&username=admin&password=", 403, "? 12 "},
		{"names are spelt as they stand", "grant_type=password&Username=admin&password=s3cret", 403, "? 12 "},
		{"the form as it should be, every character encoded", "%67rant_type=password&username=%61dmin&password=s3cre%74", 200,
			"access_token"},
	};
	for (const Form& c : cases)
	{
		SCOPED_TRACE(c.what);
		WebDaemon::waitForTokenSlot();
		const Reply reply = web.curl(true, "/bacnetws/.auth/int/token", {}, c.body);
		EXPECT_EQ(reply.status, c.status) << reply.body;
		EXPECT_NE(reply.body.find(c.reply), std::string::npos) << reply.body;
	}
}

} // namespace
