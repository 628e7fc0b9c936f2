// The service nodes of the BACnet/WS root served by the running daemon: /bacnetws, .info, .defs and .auth in
// XML (read back by xmllint) and JSON (read back by jq), and the writes of .auth: what they store, what they
// refuse (material that openssl would not take, files that cannot be written, tokens without the scope),
// and how tokens follow a new signing key.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>

using ZT::Test::Case;
using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WebDaemon;
using ZT::Test::readFile;
using ZT::Test::run;
using ZT::Test::runCases;

namespace {

// Strips line ends from the back and nothing else, so "255\r\n" becomes "255" while trailing
// blanks stay and still fail a comparison.
std::string trimmed(std::string text)
{
	// The test for empty comes first, because back() of an empty string is undefined; a text of
	// nothing but line ends becomes "".
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	return text;
}

/// The compact output of jq's filter over a JSON document; "jq failed" when the document does not parse.
std::string jq(const std::string& document, const std::string& filter)
{
	// The document goes to jq's standard input. The option -c prints one result to a line without
	// blanks and keeps the document's key order, so expected strings can be written out literally.
	const Result result = run({"jq", "-c", filter}, document);
	// The failure text equals none of the expected values, so the EXPECT_EQ around the call fails
	// and prints jq's error together with the document.
	return result.exitCode == 0 ? trimmed(result.out) : "jq failed: " + result.err + document;
}

/// The value of the XPath expression over an XML document; "xmllint failed" when it does not parse.
std::string xpath(const std::string& document, const std::string& expression)
{
	// xmllint also ends with an error when an expression selects an empty node set. The tests
	// therefore ask with count(), string(), concat() or local-name(), which give a value even if
	// nothing matches: count() of a missing attribute is "0".
	const Result result = run({"xmllint", "--xpath", expression, "-"}, document);
	return result.exitCode == 0 ? trimmed(result.out) : "xmllint failed: " + result.err + document;
}

/// The element of the given name attribute, anywhere below the document element.
std::string named(const std::string& name)
{
	// The star matches an element of whatever type and namespace, so a caller needs only the name
	// and can append to the result: named("max-uri") + "/@value". The name is put between
	// apostrophes and must hold none itself.
	return "//*[@name='" + name + "']";
}

/// The certificate of a PEM file as openssl writes it.
std::string certificateOf(const std::string& path)
{
	// openssl prints the certificate anew, without other text the file may hold around it. The
	// result is not trimmed: its last newline takes part in the comparisons.
	return run({"openssl", "x509", "-in", path}).out;
}

/// The JSON body that carries a single value.
std::string valueBody(const std::string& value)
{
	// Escapes what a PEM text needs: newline, quote and backslash. Other control characters, such
	// as a tab, would pass unescaped and make the JSON invalid. Example: the characters a, quote,
	// b, newline become a\"b\n inside the quotes.
	std::string escaped;
	for (const char c : value)
	{
		// A JSON string may not hold a raw newline, and a PEM text has one at the end of each
		// line.
		if (c == '\n')
			escaped += "\\n";
		else
		{
			if (c == '"' || c == '\\')
				escaped += '\\';
			escaped += c;
		}
	}
	return "{\"$value\":\"" + escaped + "\"}";
}

/// The claims of a token of the internal issuer.
std::string claims(const std::string& scope, long long expiry)
{
	// The scope is inserted without escaping, so it must be a plain word. The expiry is in seconds
	// since 1970 and is written as a number, not a string. The audience dev-7 is the device uuid
	// that the daemon's .auth node shows.
	return "{\"ver\":1,\"iss\":\"0\",\"aud\":\"dev-7\",\"exp\":" + std::to_string(expiry) + ",\"sub\":\"0 1\",\"scope\":\""
		+ scope + "\"}";
}

/// Certificates and keys made by openssl in the daemon's home.
struct Material
{
	// Fills the four paths first, in the order the members are declared, then has openssl write
	// the files. The checks are EXPECT and not ASSERT, since a fatal assertion returns from its
	// function and cannot be used in a constructor; after a failure the remaining commands still
	// run.
	explicit Material(const std::string& directory):
		certificate(directory + "/pending.crt"),
		key(directory + "/pending.key"),
		otherCertificate(directory + "/other.crt"),
		publicKey(directory + "/issuer.pub")
	{
		// The issuer's private key stays a local path: the tests hand the daemon its public half
		// alone.
		const std::string issuerKey = directory + "/issuer.key";
		// The option -nodes leaves the key unencrypted, the form the daemon takes as a pending
		// key. The certificate is signed with that same key, so the two belong together.
		EXPECT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
			"-days", "2", "-subj", "/CN=pending"}).exitCode, 0);
		// A second pair with another subject, so that a test can tell a replaced certificate from
		// the one before it.
		EXPECT_EQ(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", directory + "/other.key",
			"-out", otherCertificate, "-days", "2", "-subj", "/CN=renewed"}).exitCode, 0);
		EXPECT_EQ(run({"openssl", "genrsa", "-out", issuerKey, "2048"}).exitCode, 0);
		// -RSAPublicKey_out writes the PKCS #1 form, which the external issuer's key must have;
		// -pubout would wrap the same key in another structure. It reads the file that the command
		// before it has made, so the two keep their order.
		EXPECT_EQ(run({"openssl", "rsa", "-in", issuerKey, "-RSAPublicKey_out", "-out", publicKey}).exitCode, 0);
		// Joins the Base64 lines between the PEM markers into one line without newlines, which can
		// go into a JSON string as it is.
		for (const std::string& line : split(readFile(publicKey)))
		{
			// The marker lines begin with five hyphens. Standard Base64 has no hyphen, so no line
			// of the key is dropped with them.
			if (line.compare(0, 5, "-----") != 0)
				publicKeyBody += line;
		}
	}

	// Gives the lines without their newlines. Text after the last newline is left out: "a\nb\nc"
	// gives a and b. That suits the PEM files of openssl, which end with a newline; empty lines
	// are kept as empty strings.
	static std::vector<std::string> split(const std::string& text)
	{
		std::vector<std::string> lines;
		std::size_t start = 0;
		// Each round looks for the next newline from start on, and the step then moves start
		// behind it; when none is left, find returns npos and the loop ends.
		for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
			lines.push_back(text.substr(start, end - start));
		return lines;
	}

	// This member and the next three are paths of files, not their contents: a test reads them
	// with readFile() or copies them.
	std::string certificate;
	std::string key;
	std::string otherCertificate;
	std::string publicKey;
	// The contents, not a path: the Base64 text of publicKey in one line, as the pri-pubkey
	// property takes it.
	std::string publicKeyBody;
};

/// Definitions of a test type beside the seeded ones: a sequence with a bounded unsigned, an array of
/// unsigned and an enumeration with its named values.
const char* const TEST_DEFINITIONS =
	"INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_adm_element_type, name, value, member_type_name,"
	" minimum, maximum, context_tag, property_identifier, minimum_size, maximum_size, writable, description) VALUES"
	" (90001, 90001, 1002, 'ZtTestSequence', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'A test type'),"
	" (90002, 90001, 2, 'count', NULL, NULL, '1', '10', 0, NULL, NULL, NULL, '1', NULL),"
	" (90003, 90001, 1011, 'items', NULL, 'Unsigned', '0', '99', 1, NULL, '2', '8', '0', NULL),"
	" (90004, 90001, 1001, 'mode', NULL, NULL, NULL, NULL, 2, 'present-value', NULL, NULL, NULL, NULL),"
	" (90005, 90004, 9, 'off', 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
	" (90006, 90004, 9, 'on', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);";

} // namespace

// Reads the same nodes as JSON, XML and plain text and compares the forms with each other, so a
// property missing from one of them shows up. These requests carry no token.
TEST(ServiceNodesProcess, TheRootAndTheInfoNodeDescribeTheServer)
{
	WebDaemon web(true);
	// The expected string also fixes the order of the seven properties, because jq keeps the order
	// of the document. All values are strings, the numbers too.
	const std::string info = "{\"vendor-identifier\":\"4242\",\"vendor-name\":\"Ulvenor\",\"model-name\":\"TOVAK\","
		"\"software-version\":\"1.2021.10.15\",\"protocol-version\":\"1\",\"protocol-revision\":\"15\",\"max-uri\":\"255\"}";

	const Reply root = web.curl(false, "/bacnetws?alt=json");
	EXPECT_EQ(root.status, 200) << root.body;
	// keys_unsorted lists the children in the order they were sent; keys would sort them and hide
	// a changed order.
	EXPECT_EQ(jq(root.body, "keys_unsorted"), "[\".info\",\".data\",\".auth\",\".defs\",\".subs\",\".bacnet\",\"peripherals\","
		"\"networking\",\"ntp\",\"bacnet-configs\",\"tovak-system\",\"owfs\",\"apps\",\"reports\"]");
	EXPECT_EQ(jq(root.body, ".[\".info\"]"), info);
	// An empty child has the length 0 and .info has seven properties, so a sum of 7 means that the
	// thirteen others came without content.
	EXPECT_EQ(jq(root.body, "[.[] | length] | add"), "7") << "only .info has content";

	const Reply xml = web.curl(false, "/bacnetws?alt=xml");
	EXPECT_EQ(xpath(xml.body, "count(/*/*)"), "14");
	// Of the 14 children 13 are marked as truncated. The one without the mark has to be .info with
	// its seven properties, which the next check asks for.
	EXPECT_EQ(xpath(xml.body, "count(/*/*[@truncated])"), "13");
	EXPECT_EQ(xpath(xml.body, "count(" + named(".info") + "[not(@truncated)]/*)"), "7");
	EXPECT_EQ(xpath(xml.body, "local-name(" + named(".defs") + ")"), "Collection");
	EXPECT_EQ(xpath(xml.body, "string(" + named("max-uri") + "/@value)"), "255");

	// With all metadata a property is an object and its value moves to $value; without metadata
	// the same property is a bare string.
	const Reply full = web.curl(false, "/bacnetws?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(full.body, ".[\".info\"][\"max-uri\"][\"$value\"]"), "\"255\"") << full.body;
	// curl's --compressed unpacks the answer, so the body must equal the uncompressed one read
	// before. The header is checked as well, since equal bodies alone would not show that anything
	// was compressed.
	const Reply gzip = web.curl(false, "/bacnetws?alt=json&compress=gzip", {"--compressed"});
	EXPECT_EQ(gzip.body, root.body);
	EXPECT_NE(gzip.headers.find("Content-Encoding: gzip"), std::string::npos) << gzip.headers;

	const Reply whole = web.curl(false, "/bacnetws/.info?alt=json");
	EXPECT_EQ(jq(whole.body, "."), info);
	// Plain text can carry a single value but not a node with children: the root and the whole
	// .info are refused with error 27, while max-uri answers 255.
	const std::vector<Case> cases = {
		{"the root in plain", false, {}, "/bacnetws?alt=plain", 403, "? 27 ", "", nullptr},
		{"the whole .info in plain", false, {}, "/bacnetws/.info?alt=plain", 403, "? 27 ", "", nullptr},
		{"one property in plain", false, {}, "/bacnetws/.info/max-uri?alt=plain", 200, "255", "", nullptr},
		{"a segment below a value names no child", false, {}, "/bacnetws/.info/max-uri/extra?alt=plain", 404, "? 9 ", "",
			nullptr},
	};
	runCases(web, cases);
	const Reply property = web.curl(true, "/bacnetws/.info/vendor-name");
	// One string checks four things at once: the element's type, its name, its value, and with the
	// final 0 that it has no children.
	EXPECT_EQ(xpath(property.body, "concat(local-name(/*), ' ', /*/@name, ' ', /*/@value, ' ', count(/*/*))"),
		"String vendor-name Ulvenor 0");
	// A property served alone is the root of its own document and must declare the namespace that
	// the whole tree has.
	EXPECT_EQ(xpath(property.body, "namespace-uri(/*)"), xpath(xml.body, "namespace-uri(/*)"));
	EXPECT_EQ(xpath(web.curl(false, "/bacnetws/.info?alt=xml").body, "count(/*/*)"), "7");
	// A name that matches no property (also one in another letter case) is not found.
	const Reply other = web.curl(false, "/bacnetws/.info/Max-Uri?alt=json");
	EXPECT_EQ(other.status, 404);
	EXPECT_NE(other.body.find(" 9 "), std::string::npos) << other.body;
}

// Follows rows of bn_adm_definition into the answers. A row that is its own parent, as 90001, is a
// top-level definition; the others are members found through their parent, as 90006 "on" below
// 90004 "mode" below 90001.
TEST(ServiceNodesProcess, TheDefinitionsAreTheTypesOfTheDatabase)
{
	WebDaemon web(false, {}, TEST_DEFINITIONS);

	const Reply all = web.curl(false, "/bacnetws/.defs?alt=xml");
	EXPECT_EQ(all.status, 200);
	// Kept until the daemon has stopped and then compared with the number of top-level rows in the
	// database, so seeded definitions count too, whatever their number.
	const std::string topLevel = xpath(all.body, "count(/*/*)");
	EXPECT_EQ(xpath(all.body, "local-name(/*)"), "Collection");
	const Reply json = web.curl(false, "/bacnetws/.defs?alt=json");
	// An enumeration becomes an object of its named values: rows 90005 and 90006 hold the values 0
	// and 1, which are sent as strings.
	EXPECT_EQ(jq(json.body, ".ZtTestSequence.mode"), "{\"off\":\"0\",\"on\":\"1\"}");
	// The longer name .definitions leads to the same definitions as .defs. With metadata, row
	// 90003 shows its base type, its member type and its size limits 2 and 8.
	const Reply full = web.curl(false, "/bacnetws/.definitions?alt=json&metadata=cat-all");
	EXPECT_EQ(jq(full.body, ".ZtTestSequence.items | [.[\"$base\"], .[\"$memberType\"], .[\"$minimumSize\"], .[\"$maximumSize\"]]"),
		"[\"Array\",\"Unsigned\",\"2\",\"8\"]") << full.body;

	const Reply one = web.curl(false, "/bacnetws/.defs/ZtTestSequence");
	EXPECT_EQ(one.status, 200) << one.body;
	EXPECT_EQ(xpath(one.body, "local-name(/*)"), "Sequence");
	EXPECT_EQ(xpath(one.body, "string(/*/@description)"), "A test type");
	// Counts direct children: count, items and mode. The values off and on lie one level deeper,
	// below mode, and are not among them.
	EXPECT_EQ(xpath(one.body, "count(/*/*)"), "3");
	const std::string count = named("count");
	// Row 90002 traced: minimum 1, maximum 10, context tag 0 and writable '1', which is sent as
	// true. A tag of 0 is a real value and must not be left out as if it were empty.
	EXPECT_EQ(xpath(one.body, "concat(" + count + "/@minimum, ' ', " + count + "/@maximum, ' ', " + count + "/@contextTag, ' ', "
		+ count + "/@writable)"), "1 10 0 true");
	// Row 90003 has writable '0', which is sent as false; that differs from a NULL, for which the
	// attribute is absent.
	EXPECT_EQ(xpath(one.body, "concat(" + named("items") + "/@minimumSize, ' ', " + named("items") + "/@writable)"), "2 false");
	// Asked with count(), since string() gives "" both for a missing attribute and for an empty
	// one.
	EXPECT_EQ(xpath(one.body, "count(" + named("mode") + "/@writable)"), "0") << "no writable column, no attribute";
	EXPECT_EQ(xpath(one.body, "count(" + count + "/@value)"), "0") << "an empty value is left out";
	EXPECT_EQ(xpath(one.body, "string(" + named("on") + "/@value)"), "1");

	const Reply member = web.curl(false, "/bacnetws/.definitions/ZtTestSequence/mode?alt=json");
	EXPECT_EQ(jq(member.body, "."), "{\"off\":\"0\",\"on\":\"1\"}");
	// Each path segment is looked up among the children of the one before it. So count is unknown
	// directly below .defs although the row exists, while mode/on is found two levels below its
	// definition.
	const std::vector<Case> cases = {
		{"a member is no top-level definition", false, {}, "/bacnetws/.defs/count", 404, "? 9 ", "", nullptr},
		{"no such member", false, {}, "/bacnetws/.defs/ZtTestSequence/colour", 404, "? 9 ", "", nullptr},
		{"no such definition", false, {}, "/bacnetws/.defs/ZtNothing", 404, "? 9 ", "", nullptr},
		{"a member of a member", false, {}, "/bacnetws/.defs/ZtTestSequence/mode/on", 200, "name=\"on\" value=\"1\"", "",
			nullptr},
		{"below a member's last member", false, {}, "/bacnetws/.defs/ZtTestSequence/mode/on/x", 404, "? 9 ", "", nullptr},
		{"plain", false, {}, "/bacnetws/.defs?alt=plain", 403, "? 27 ", "", nullptr},
		{"one definition in plain", false, {}, "/bacnetws/.defs/ZtTestSequence?alt=plain", 403, "? 27 ", "", nullptr},
	};
	runCases(web, cases);

	web.stop();
	EXPECT_EQ(topLevel, web.home.query("SELECT COUNT(*) FROM bn_adm_definition WHERE id_bn_adm_definition=parent"));
}

// Secrets are checked twice over: their items show an empty value, and the stored texts occur
// nowhere in the body.
TEST(ServiceNodesProcess, TheAuthNodeShowsTheSettingsAndNoSecret)
{
	WebDaemon web(true);
	// A script where the certificate used to come from must not be run: the certificate is read.
	const std::string marker = web.home.home() + "/script-ran";
	run({"mkdir", "-p", web.scripts + "ssl"});
	// A script that was run would leave two traces, the marker file and the text from-script in
	// the answer; both are looked for after the GET.
	WebDaemon::write(web.scripts + "ssl/zt_test.sh", "#!/bin/sh\ntouch " + marker + "\necho from-script\n");
	::chmod((web.scripts + "ssl/zt_test.sh").c_str(), 0755);

	const Reply node = web.curl(false, "/bacnetws/.auth?alt=json");
	EXPECT_EQ(node.status, 200) << node.body;
	EXPECT_EQ(jq(node.body, "keys_unsorted"), "[\"dev-uuid\",\"ca-certs\",\"ca-certs-pend\",\"dev-cert\",\"dev-cert-pend\","
		"\"dev-key-pend\",\"tls-activate\",\"int\",\"ext\",\"group-uuids\",\"scope-desc\"]");
	EXPECT_EQ(jq(node.body, ".[\"dev-uuid\"]"), "\"dev-7\"");
	// Runs jq with -j instead of using the helper above: it prints the bare string, without quotes
	// and without a newline of its own, so the certificate is compared to its last octet.
	EXPECT_EQ(run({"jq", "-j", ".[\"dev-cert\"]"}, node.body).out, certificateOf(web.certificate));
	EXPECT_EQ(jq(node.body, ".int"), "{\"enable\":\"true\",\"user\":\"\",\"pass\":\"\",\"id\":\"\",\"secret\":\"\","
		"\"config\":{\"token-duration\":\"600\",\"create-new-key\":\"false\"}}");
	EXPECT_EQ(jq(node.body, ".[\"group-uuids\"]"), "{\"group-3\":\"group-3\"}");
	// Searches the whole body and not single items. Besides the credentials it looks for pbkdf2,
	// with which the stored form of a password begins, and PRIVATE, a word of the marker lines of
	// a private key.
	for (const char* secret : {"admin", "s3cret", "robot", "pbkdf2", "PRIVATE"})
		EXPECT_EQ(node.body.find(secret), std::string::npos) << secret << " in " << node.body;
	EXPECT_EQ(node.body.find("from-script"), std::string::npos);
	EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "no script is run for a GET";

	const Reply xml = web.curl(false, "/bacnetws/.auth");
	EXPECT_EQ(xpath(xml.body, "count(/*/*)"), "11");
	// XML says why a value is empty, by an error number or a comment on the element; the JSON form
	// read above has just the empty string.
	EXPECT_EQ(xpath(xml.body, "string(" + named("user") + "/@error)"), "41");
	EXPECT_EQ(xpath(xml.body, "string(" + named("dev-key-pend") + "/@comment)"), "Not a readable data item");

	// A list or collection without entries is still found and answers 200 with its empty element;
	// 404 is for a name that is not there, such as group-4. A single group uuid is refused in
	// plain text, unlike dev-uuid.
	const std::vector<Case> cases = {
		{"the device uuid in plain", false, {}, "/bacnetws/.auth/dev-uuid?alt=plain", 200, "dev-7", "", nullptr},
		{"the TLS switch", false, {}, "/bacnetws/.auth/tls-activate?alt=plain", 200, "false", "", nullptr},
		{"the certificates of authorities, none", false, {}, "/bacnetws/.auth/ca-certs", 200, "<List name=\"ca-certs\"", "", nullptr},
		{"the certificates of authorities in plain", false, {}, "/bacnetws/.auth/ca-certs?alt=plain", 403, "? 27 ", "", nullptr},
		{"the scope descriptions, none", false, {}, "/bacnetws/.auth/scope-desc", 200, "<Collection name=\"scope-desc\"", "", nullptr},
		{"the internal issuer", false, {}, "/bacnetws/.auth/int?alt=json", 200, "\"token-duration\":\"600\"", "", nullptr},
		{"its configuration", false, {}, "/bacnetws/.auth/int/config?alt=json", 200, "\"token-duration\":\"600\"", "", nullptr},
		{"the external issuers", false, {}, "/bacnetws/.auth/ext?alt=json", 200, "\"pri-uri\":\"\"", "", nullptr},
		{"the group uuids", false, {}, "/bacnetws/.auth/group-uuids?alt=json", 200, "{\"group-3\":\"group-3\"}", "", nullptr},
		{"one group uuid", false, {}, "/bacnetws/.auth/group-uuids/group-3?alt=json", 200, "{\"$value\":\"group-3\"}", "", nullptr},
		{"the group uuids in plain", false, {}, "/bacnetws/.auth/group-uuids/group-3?alt=plain", 403, "? 27 ", "", nullptr},
		{"a group uuid that is not there", false, {}, "/bacnetws/.auth/group-uuids/group-4", 404, "? 9 ", "", nullptr},
	};
	runCases(web, cases);
	const Reply pending = web.curl(false, "/bacnetws/.auth/dev-key-pend");
	// The brackets make the empty value visible in the joined string.
	EXPECT_EQ(xpath(pending.body, "concat(local-name(/*), ' ', /*/@name, ' [', /*/@value, '] ', /*/@comment)"),
		"OctetString dev-key-pend [] Not a readable data item");
	EXPECT_EQ(xpath(pending.body, "namespace-uri(/*)"), xpath(xml.body, "namespace-uri(/*)"));
	const Reply unknown = web.curl(false, "/bacnetws/.auth/dev-key?alt=json");
	EXPECT_EQ(unknown.status, 404) << "an item .auth does not list";
	EXPECT_EQ(unknown.body, "? 9 Data not found");

	// A renewed certificate is shown at once, although the unchanged one is not read again each time.
	EXPECT_EQ(run({"cp", web.certificate, web.certificate + ".old"}).exitCode, 0);
	const Material material(web.home.home());
	// cp writes into the existing file, so its path and inode stay the same, and the daemon has to
	// notice the change by something else.
	EXPECT_EQ(run({"cp", material.otherCertificate, web.certificate}).exitCode, 0);
	const Reply renewed = web.curl(false, "/bacnetws/.auth/dev-cert?alt=plain");
	EXPECT_EQ(renewed.body, certificateOf(material.otherCertificate));
	// Compares with the copy of the first certificate, which shows that the two differ and that
	// the answer is not the earlier one kept in memory.
	EXPECT_NE(renewed.body, certificateOf(web.certificate + ".old"));
}

// The writes build on each other: the second table needs a token of the password that the first
// one stores, and the checks at the end expect the last value written to each setting.
TEST(ServiceNodesProcess, AuthWritesStoreTheSettingsAndReadThemBack)
{
	WebDaemon web(true);
	const Material material(web.home.home());
	std::string token = web.token();
	ASSERT_FALSE(token.empty());
	// The three lists hold no token themselves. runCases gets it as its last argument, so the same
	// lists serve before and after the change of password.
	const std::vector<std::string> put = {"-X", "PUT", "-H", "$TOKEN"};
	const std::vector<std::string> post = {"-X", "POST", "-H", "$TOKEN"};
	const std::vector<std::string> del = {"-X", "DELETE", "-H", "$TOKEN"};
	const std::string certificate = readFile(material.certificate);
	const std::string key = readFile(material.key);
	const std::string ext = "{\"pri-uri\":\"https://issuer.example/a\",\"pri-pubkey\":\"" + material.publicKeyBody + "\"}";
	// The bodies are named strings because the rows below keep pointers from c_str(); the text of
	// a temporary would be gone before runCases reads it.
	const std::string certificateBody = valueBody(certificate);
	const std::string keyBody = valueBody(key);
	// The key comes first and stray words follow, so the certificate has to be picked out of the
	// text; the stored file is compared with the certificate alone further down.
	const std::string pastedTogether = valueBody(key + "some words\n" + certificate);

	const std::vector<Case> cases = {
		{"a group uuid", false, post, "/bacnetws/.auth/group-uuids?alt=json", 204, "", "", "{\"group-uuid\":\"group-5\"}"},
		{"another one in XML", false, post, "/bacnetws/.auth/group-uuids", 204, "", "",
			"<OctetString name=\"group-uuid\" value=\"group-6\"/>"},
		{"removed", false, del, "/bacnetws/.auth/group-uuids/group-6", 204, "", "", nullptr},
		{"one that is not there", false, del, "/bacnetws/.auth/group-uuids/group-9", 204, "", "", nullptr},
		// The longest lifetime is stored as it was written, not wrapped to -1 (which the issuer would not take).
		{"the longest token duration, read back", false, put,
			"/bacnetws/.auth/int/config/token-duration?alt=json&readback=true", 200, "{\"$value\":\"4294967295\"}", "",
			"{\"$value\":\"4294967295\"}"},
		{"the token duration", false, put, "/bacnetws/.auth/int/config/token-duration?alt=plain", 204, "", "", "1800"},
		{"the internal user in JSON", false, put, "/bacnetws/.auth/int/user?alt=json", 204, "", "", "{\"$value\":\"operator\"}"},
		{"its password in XML", false, put, "/bacnetws/.auth/int/pass", 204, "", "", "<String value=\"n3w-pass\"/>"},
	};
	// The rows depend on their order: group-6 is added before it is removed, 1800 replaces the
	// longest duration, and the password comes last because it ends the token that the rows are
	// sent with.
	runCases(web, cases, token);
	// The new password ended the token issued before it: the rest goes with one of the new password.
	EXPECT_EQ(web.curl(true, "/bacnetws/.defs?alt=json", {"-H", "Authorization: Bearer " + token}).status, 401);
	WebDaemon::waitForTokenSlot();
	// Signs in with the user and the password of the last two rows, so both must be in force
	// already, without a restart.
	const Reply issued = web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=operator&password=n3w-pass");
	ASSERT_EQ(issued.status, 200) << issued.body;
	std::smatch issuedToken;
	// The match refers to the text of issued.body instead of copying it, so the reply has to
	// outlive the line that takes the first group, the characters between the quotes, as the new
	// token.
	ASSERT_TRUE(std::regex_search(issued.body, issuedToken, std::regex("\"access_token\":\"([^\"]+)\""))) << issued.body;
	token = issuedToken[1];

	const std::vector<Case> later = {
		{"the external issuers, with a key", false, put, "/bacnetws/.auth/ext?alt=json", 204, "", "", ext.c_str()},
		{"the secondary uri alone", false, put, "/bacnetws/.auth/ext/sec-uri?alt=plain", 204, "", "", "https://issuer.example/b"},
		{"the pending certificate", false, put, "/bacnetws/.auth/dev-cert-pend?alt=json", 204, "", "",
			certificateBody.c_str()},
		{"the pending key", false, put, "/bacnetws/.auth/dev-key-pend?alt=json", 204, "", "", keyBody.c_str()},
		{"the pending certificate pasted with its key", false, put, "/bacnetws/.auth/dev-cert-pend?alt=json", 204, "", "",
			pastedTogether.c_str()},
		{"an empty certificate stores nothing", false, put, "/bacnetws/.auth/dev-cert-pend?alt=json", 204, "", "", "{\"$value\":\"\"}"},
		{"the whole general row", false, put, "/bacnetws/.auth?alt=json", 204, "", "", "{\"dev-uuid\":\"dev-7\"}"},
		{"the whole internal row in XML", false, put, "/bacnetws/.auth/int", 204, "", "",
			"<Composition name=\"int\"><Boolean name=\"enable\" value=\"true\"/><String name=\"id\" value=\"robot-2\"/></Composition>"},
		{"the device uuid, read back", false, put, "/bacnetws/.auth/dev-uuid?alt=json&readback=true", 200, "{\"$value\":\"dev-7\"}",
			"Content-Type: application/json", "{\"$value\":\"dev-7\"}"},
		{"a property, read back", false, put, "/bacnetws/.auth/int/enable?alt=json&readback=true", 200, "{\"$value\":\"true\"}", "",
			"{\"$value\":\"1\"}"},
		{"in plain the write is done, its read-back is not representable", false, put,
			"/bacnetws/.auth/int/enable?alt=plain&readback=true", 403, "? 27 ", "", "true"},
	};
	// Some rows check that a partial write leaves the rest alone: sec-uri is set without touching
	// pri-uri, the empty certificate does not clear the stored one, and the internal row changes
	// enable and id while user and password still sign in below.
	runCases(web, later, token);

	const Reply node = web.curl(false, "/bacnetws/.auth?alt=json");
	EXPECT_EQ(jq(node.body, ".[\"group-uuids\"] | keys_unsorted"), "[\"group-3\",\"group-5\"]");
	EXPECT_EQ(jq(node.body, ".int.config[\"token-duration\"]"), "\"1800\"");
	// The key is compared inside jq, which puts true in the result, so the expected string need
	// not hold the long Base64 text.
	EXPECT_EQ(jq(node.body, ".ext | [.[\"pri-uri\"], .[\"sec-uri\"], .[\"pri-pubkey\"] == \"" + material.publicKeyBody + "\"]"),
		"[\"https://issuer.example/a\",\"https://issuer.example/b\",true]");
	EXPECT_EQ(jq(node.body, ".[\"dev-cert-pend\"] + .[\"dev-key-pend\"]"), "\"\"") << "stored, never shown";
	EXPECT_EQ(node.body.find("n3w-pass"), std::string::npos);

	// The certificate's file holds the certificates read, nothing else: it is a file that everyone may read.
	const std::string storedCertificate = readFile(web.scripts + "ssl/customDev.crt");
	// The last certificate with content was sent together with its key, and an empty one followed
	// it. The file still has to equal the certificate exactly.
	EXPECT_EQ(storedCertificate, certificate);
	EXPECT_EQ(storedCertificate.find("PRIVATE KEY"), std::string::npos);
	// The key file ends with one newline more than the text that was sent.
	EXPECT_EQ(readFile(web.scripts + "ssl/customDev.key"), key + "\n");
	struct stat status;
	ASSERT_EQ(::stat((web.scripts + "ssl/customDev.key").c_str(), &status), 0);
	// The mask drops the file type from st_mode and leaves the permission bits: the owner may read
	// and write, nobody else.
	EXPECT_EQ(status.st_mode & 0777, 0600u);

	// The new user and password sign in; the token of the group uuid added above is accepted.
	WebDaemon::waitForTokenSlot();
	const Reply signIn = web.curl(true, "/bacnetws/.auth/int/token", {}, "grant_type=password&username=operator&password=n3w-pass");
	EXPECT_EQ(signIn.status, 200) << signIn.body;
	// 1800 is the duration written in the first table. The closing brace belongs to the search, so
	// that a longer number such as 18000 does not match.
	EXPECT_NE(signIn.body.find("\"expires_in\": 1800}"), std::string::npos) << signIn.body;
	// Issued after the new password (a token issued before it no longer counts).
	const std::string groupToken = WebDaemon::signedToken("{\"ver\":1,\"iss\":\"0\",\"aud\":\"group-5\",\"exp\":"
		+ std::to_string(::time(nullptr) + 60) + ",\"iat\":" + std::to_string(::time(nullptr) + 1)
		+ ",\"sub\":\"0 1\",\"scope\":\"config\"}", web.scripts + "ssl/auth_int_prv_key.pem");
	// The path names nothing, so 404 means that the token was accepted and the lookup came after
	// it; a refused token gives 401.
	EXPECT_EQ(web.curl(true, "/bacnetws/nothing", {"-H", "Authorization: Bearer " + groupToken}).status, 404)
		<< "past the token check";

	web.stop();
	// The stored password begins with the 14 characters of the scheme's name and its separator, so
	// it is not the text that was sent.
	EXPECT_EQ(web.home.query("SELECT pass FROM tk_auth_int").compare(0, 14, "pbkdf2-sha256$"), 0);
	EXPECT_EQ(web.home.query("SELECT COUNT(*) FROM tk_auth_group_uuid WHERE group_uuid='group-6'"), "0");
	EXPECT_EQ(web.home.query("SELECT id FROM tk_auth_int"), "robot-2");
}

// Checks the error answers and then that nothing was left behind: neither a setting in .auth nor a
// certificate file.
TEST(ServiceNodesProcess, AuthWritesRefuseWhatDoesNotParseOrCannotBeStored)
{
	WebDaemon web(true);
	const Material material(web.home.home());
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	const std::vector<std::string> put = {"-X", "PUT", "-H", "$TOKEN"};
	const std::string certificate = readFile(material.certificate);
	const std::string key = readFile(material.key);
	// The first 100 characters are still well-formed Base64, as 100 is a multiple of 4, and decode
	// to 75 octets. So the decoding succeeds and the refusal must come from the key structure that
	// breaks off inside.
	const std::string badExt = "{\"pri-uri\":\"https://issuer.example/a\",\"pri-pubkey\":\""
		+ material.publicKeyBody.substr(0, 100) + "\"}";
	const std::string certificateBody = valueBody(certificate);
	const std::string keyBody = valueBody(key);

	// The durations lie just outside what is taken: 4294967296 is 2 to the power of 32, one more
	// than the longest duration. Error 12 stands for a bad value, 9 for an unknown property and 8
	// for a request that the path does not offer.
	const std::vector<Case> cases = {
		{"a key as certificate", false, put, "/bacnetws/.auth/dev-cert-pend?alt=json", 403,
			"? 12 Bad value format. Not a PEM certificate", "", keyBody.c_str()},
		{"a certificate as key", false, put, "/bacnetws/.auth/dev-key-pend?alt=json", 403,
			"? 12 Bad value format. Not an unencrypted PEM private key", "", certificateBody.c_str()},
		{"an external key cut short", false, put, "/bacnetws/.auth/ext?alt=json", 403,
			"Not the Base64 body of a PKCS #1 RSA public key", "", badExt.c_str()},
		{"an external key that is a certificate", false, put, "/bacnetws/.auth/ext/sec-pubkey?alt=plain", 403, "? 12 ", "",
			certificate.c_str()},
		{"a duration that is no number", false, put, "/bacnetws/.auth/int/config/token-duration?alt=plain", 403,
			"? 12 Bad value format", "", "abc"},
		{"a negative duration", false, put, "/bacnetws/.auth/int/config/token-duration?alt=plain", 403, "? 12 ", "", "-5"},
		{"a duration beyond 32 bits", false, put, "/bacnetws/.auth/int/config/token-duration?alt=plain", 403, "? 12 ", "",
			"4294967296"},
		{"an unknown property", false, put, "/bacnetws/.auth/int/colour?alt=plain", 404, "? 9 ", "", "red"},
		{"a body that is no JSON", false, put, "/bacnetws/.auth/dev-uuid?alt=json", 403,
			"? 12 Bad value format. Can not parse this JSON", "", "dev-8"},
		{"the group uuids by PUT", false, put, "/bacnetws/.auth/group-uuids?alt=plain", 400, "? 8 ", "", "g"},
		{"another branch of the internal issuer", false, put, "/bacnetws/.auth/int/other/token-duration?alt=plain", 400,
			"? 8 ", "", "5"},
		{"the whole node in plain", false, put, "/bacnetws/.auth?alt=plain", 403, "? 27 ", "", "x"},
		{"a POST of the node", false, {"-X", "POST", "-H", "$TOKEN"}, "/bacnetws/.auth", 400, "? 8 ", "", "{}"},
		{"a DELETE of a singleton", false, {"-X", "DELETE", "-H", "$TOKEN"}, "/bacnetws/.auth/int/user/x", 400, "? 8 ", "", nullptr},
	};
	runCases(web, cases, token);

	// A pending key whose file cannot be written is reported, and the file keeps what it held.
	run({"mkdir", "-p", web.scripts + "ssl/customDev.key"});
	// A directory now stands where the key file belongs. That makes the write fail even for root,
	// whom missing permissions would not stop.
	const Reply unwritable = web.curl(false, "/bacnetws/.auth/dev-key-pend?alt=json", {"-X", "PUT", "-H",
		"Authorization: Bearer " + token}, keyBody);
	EXPECT_EQ(unwritable.status, 403) << unwritable.body;
	EXPECT_NE(unwritable.body.find("? 16 "), std::string::npos) << unwritable.body;

	const Reply node = web.curl(false, "/bacnetws/.auth?alt=json");
	// Joins two settings in one check: an empty pri-uri and the duration 600 give "600". The
	// refused external row held a valid uri beside its bad key, so a row stored in part would show
	// here.
	EXPECT_EQ(jq(node.body, ".ext[\"pri-uri\"] + .int.config[\"token-duration\"]"), "\"600\"") << "nothing refused was stored";
	EXPECT_NE(::access((web.scripts + "ssl/customDev.crt").c_str(), F_OK), 0);
}

// Sends the same kinds of write with two tokens that differ in their scope alone, so a different
// answer can come from nothing else.
TEST(ServiceNodesProcess, OnlyATokenThatGrantsAuthWritesTheAuthorizationSettings)
{
	WebDaemon web(true);
	const Material material(web.home.home());
	ASSERT_FALSE(web.token().empty());
	const std::string keyFile = web.scripts + "ssl/auth_int_prv_key.pem";
	const long long later = static_cast<long long>(::time(nullptr)) + 120;
	// Both tokens are signed with the daemon's own key file and expire 120 seconds after the
	// start, so signature and lifetime are in order while the table runs.
	const std::string config = WebDaemon::signedToken(claims("config", later), keyFile);
	const std::string auth = WebDaemon::signedToken(claims("auth", later), keyFile);
	const std::string ext = "{\"pri-uri\":\"https://issuer.example/a\",\"pri-pubkey\":\"" + material.publicKeyBody + "\"}";
	const auto bearer = [](const std::string& token, const char* method)
	{
		return std::vector<std::string>{"-X", method, "-H", "Authorization: Bearer " + token};
	};

	// The external key is refused with scope config and the same body is taken with scope auth.
	// Reading needs no more than config, and a PUT elsewhere gets error 8 instead of the scope
	// error, so the token itself is valid.
	const std::vector<Case> cases = {
		{"an external key with scope config", false, bearer(config, "PUT"), "/bacnetws/.auth/ext?alt=json", 403,
			"OAuth token does not have sufficient scope for the data", "", ext.c_str()},
		{"a new signing key with scope config", false, bearer(config, "PUT"),
			"/bacnetws/.auth/int/config/create-new-key?alt=plain", 403, "sufficient scope", "", "1"},
		{"a group uuid with scope config", false, bearer(config, "POST"), "/bacnetws/.auth/group-uuids?alt=json", 403,
			"sufficient scope", "", "{\"group-uuid\":\"g\"}"},
		{"a group uuid removed with scope config", false, bearer(config, "DELETE"), "/bacnetws/.auth/group-uuids/group-3", 403,
			"sufficient scope", "", nullptr},
		{"inside basic credentials", true, {"-X", "PUT", "-u", "Bearer:" + config}, "/bacnetws/.auth/dev-uuid?alt=plain", 403,
			"sufficient scope", "", "dev-8"},
		{"reading with scope config", false, {"-H", "Authorization: Bearer " + config}, "/bacnetws/.auth/ext?alt=json", 200,
			"\"pri-uri\":\"\"", "", nullptr},
		{"another path with scope config", false, bearer(config, "PUT"), "/bacnetws/nothing", 400, "? 8 ", "", "x"},
		{"an external key with scope auth", false, bearer(auth, "PUT"), "/bacnetws/.auth/ext?alt=json", 204, "", "", ext.c_str()},
		{"the internal user's basic credentials", true, {"-X", "PUT", "-u", "admin:s3cret"},
			"/bacnetws/.auth/int/config/token-duration?alt=plain", 204, "", "", "900"},
	};
	runCases(web, cases);
	web.stop();
	EXPECT_EQ(web.home.query("SELECT pri_pub_key FROM tk_auth_ext"), material.publicKeyBody);
	// The one row left is group-3, which was there from the start: neither the POST nor the DELETE
	// with scope config had an effect.
	EXPECT_EQ(web.home.query("SELECT COUNT(*) FROM tk_auth_group_uuid"), "1");
	EXPECT_EQ(web.home.query("SELECT dev_uuid FROM tk_auth_general"), "dev-7");
}

// Replaces the signing key twice, first where the file cannot be stored and then where it can, and
// watches after each attempt which tokens still count.
TEST(ServiceNodesProcess, ANewSigningKeyIsInForceOnlyOnceStored)
{
	WebDaemon web(true);
	const std::string keyFile = web.scripts + "ssl/auth_int_prv_key.pem";
	const std::string first = web.token();
	ASSERT_FALSE(first.empty());
	// Tells an accepted token from a refused one by a path that names nothing: 404 means past the
	// check, 401 means refused.
	const auto read = [&](const std::string& token)
	{
		return web.curl(true, "/bacnetws/nothing", {"-H", "Authorization: Bearer " + token});
	};
	const auto newKey = [&](const std::string& token)
	{
		return web.curl(false, "/bacnetws/.auth/int/config/create-new-key?alt=plain", {"-X", "PUT", "-H",
			"Authorization: Bearer " + token}, "1");
	};
	ASSERT_EQ(read(first).status, 404) << "past the token check";
	const std::string firstKey = readFile(keyFile);

	// The key file cannot be replaced: the request fails and the key in force stays, with its tokens.
	ASSERT_EQ(::rename(keyFile.c_str(), (keyFile + ".moved").c_str()), 0);
	// A directory in the file's place can neither be opened for writing nor be replaced by
	// renaming a file onto it.
	ASSERT_EQ(::mkdir(keyFile.c_str(), 0700), 0);
	const Reply refused = newKey(first);
	EXPECT_EQ(refused.status, 403) << refused.body;
	EXPECT_NE(refused.body.find("? 16 "), std::string::npos) << refused.body;
	// The key file is away at this moment, so the daemon checks the token with the key it holds
	// and not by reading the file.
	EXPECT_EQ(read(first).status, 404) << "the old token is still valid";
	// rmdir takes an empty directory only, so this also shows that the failed attempt left nothing
	// inside. The first key must be back in its place before the next attempt.
	ASSERT_EQ(::rmdir(keyFile.c_str()), 0);
	ASSERT_EQ(::rename((keyFile + ".moved").c_str(), keyFile.c_str()), 0);

	// The request is authorised by a token of the old key, which stops counting through this very
	// request.
	const Reply replaced = newKey(first);
	EXPECT_EQ(replaced.status, 204) << replaced.body;
	const Reply old = read(first);
	EXPECT_EQ(old.status, 401);
	// The text shows that the signature was the reason, and not an expired token, which would be
	// refused too.
	EXPECT_NE(old.body.find("Token signature validation failed (internal)"), std::string::npos) << old.body;
	EXPECT_NE(readFile(keyFile), firstKey);
	EXPECT_EQ(run({"openssl", "rsa", "-check", "-noout", "-in", keyFile}).exitCode, 0);
	struct stat status;
	ASSERT_EQ(::stat(keyFile.c_str(), &status), 0);
	EXPECT_EQ(status.st_mode & 0777, 0600u);

	const std::string second = web.token();
	EXPECT_EQ(read(second).status, 404) << "a token signed with the new key works";
	// Signs with the file as it is now, which proves that the stored key and the key in force are
	// the same one.
	EXPECT_EQ(read(WebDaemon::signedToken(claims("auth", ::time(nullptr) + 60), keyFile)).status, 404)
		<< "and so does one that openssl signs with the stored key";

	web.stop();
	// At least one log row of definition 3037 must exist; it is counted once the daemon has
	// stopped.
	EXPECT_NE(web.home.query("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3037"), "0");
}
