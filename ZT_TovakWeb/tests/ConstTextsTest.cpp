/*
 * Checks the constant texts of the Const classes, first by comparing them with literals and then
 * by putting them to use. Markup fragments are joined into XML and JSON, which Poco's parsers must
 * read back with the intended names and values. Command lines take the path fill, runShell,
 * readFile: the placeholder is filled in, a real /bin/sh runs the line, and the resulting file or
 * output is compared. Each of the file cases works in a temporary directory of its own, and lines
 * that name a fixed system file are pointed at a test file before they run.
 */
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstBACnetHelper.h"
#include "WS/ConstEnvironment.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstGeneralLinuxCmd.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ConstNwSrvLinuxCmd.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/ConstNwSrvTexts.h"
#include "WS/ConstTimeSrvLinuxCmd.h"

#include "TestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace ZT::TovakWeb;

namespace {

// One constant beside the text it must hold. The value is kept as the bare pointer, so that the
// loop can test it for null before reading it.
struct Text
{
	const char* member;
	const char* value;
	const char* expected;
};

// The preprocessor turns class and member into text and the adjacent literals join, so the row for
// WEBSERVER is labelled "ConstMarkupHelper::WEBSERVER". Label and value come from the same two
// words and cannot drift apart.
#define CONST_TEXT(cls, name, expected) Text{#cls "::" #name, cls::name, expected}

// The texts that no rule makes of their names, and a sample of those that follow a rule, of every class.
TEST(ConstTexts, MembersHoldTheSystemsTexts)
{
	// By the rule for properties the prefix is dropped, the rest goes to lower case and
	// underscores become hyphens: PROPERTY_RX1_DR_OFFSET gives "rx1-dr-offset". Node types drop
	// OBJECT_ but keep their capitals. The expected column repeats the spelling of the constants
	// exactly, "timout-shutdown-fail-ms" included, so correcting a spelling in only one of the two
	// places fails here. A doubled backslash in a command line is a single one to sed. The last
	// row has no literal of its own: it demands that two constants hold the same text.
	const Text texts[] = {
		// Property names that do not follow the rule.
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_AUTH, ".auth"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_BACNET, ".bacnet"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_BLT, ".blt"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_BLTD, ".bltd"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_DATA, ".data"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_DEFINITIONS, ".definitions"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_DEFS, ".defs"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_DEVICE, ".device"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_INFO, ".info"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_LOCAL, ".local"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_MULTI, ".multi"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_SELF, ".self"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_SUBS, ".subs"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_SUBSCRIPTIONS, ".subscriptions"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_THIS, ".this"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_TREES, ".trees"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_DOT_WELL_KNOWN, ".well-known"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_BIT_FROM, "bit_from"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_BIT_TO, "bit_to"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_CLIENT_CREDENTIALS, "client_credentials"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_KILO_BYTES, "kilo bytes"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_OFF_VALUE_TO, "off_value_to"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_ON_VALUE_TO, "on_value_to"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_TIMEOUT_SHUTDOWN_FAIL_MS, "timout-shutdown-fail-ms"),
		// Property names made by the rule, digits and both spellings of the peripherals included.
		CONST_TEXT(ConstMarkupHelper, PROPERTY_HTTP_PORT, "http-port"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_TOVAK_DAEMON_RESTART, "tovak-daemon-restart"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_TIMEOUT, "timeout"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_PERIPHERALS, "peripherals"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_PERIPHERIALS, "peripherials"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_PORT_2_WRITE_2_IDENTIFIER, "port-2-write-2-identifier"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_ID_HW_BB_PLUGIN1, "id-hw-bb-plugin1"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_RX1_DR_OFFSET, "rx1-dr-offset"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_AVERAGE_CPU_LOAD_LAST_15_MINUTES, "average-cpu-load-last-15-minutes"),
		CONST_TEXT(ConstMarkupHelper, PROPERTY_HARDWAREWATCHDOG_RUNTIMEWATCHDOGSEC, "hardwarewatchdog-runtimewatchdogsec"),
		// Node types: the one exception and a sample of the rule.
		CONST_TEXT(ConstMarkupHelper, OBJECT_4242_PERIPHERIAL_HW_BB_PLUGIN, "4242-PERIPHERIAL-HW-UI-PLUGIN"),
		CONST_TEXT(ConstMarkupHelper, OBJECT_4242_PERIPHERIAL_HW_UI, "4242-PERIPHERIAL-HW-UI"),
		CONST_TEXT(ConstMarkupHelper, OBJECT_4242_NTP_SETUP, "4242-NTP-SETUP"),
		CONST_TEXT(ConstMarkupHelper, OBJECT_4242_TOVAK_SYSTEM_LOG, "4242-TOVAK-SYSTEM-LOG"),
		CONST_TEXT(ConstMarkupHelper, OBJECT_4242_PERIPHERIAL_X_PROPERTY_IN_BUS_TYPE, "4242-PERIPHERIAL-X-PROPERTY-IN-BUS-TYPE"),
		// Link paths, comments and other texts of the markup.
		CONST_TEXT(ConstMarkupHelper, URL_PERIPHERALS_HW_BB_PLUGINS, "/peripherals/hw-bb-plugins/"),
		CONST_TEXT(ConstMarkupHelper, URL_DEFINITIONS_0, "/.definitions/0-"),
		CONST_TEXT(ConstMarkupHelper, URL_LOG_DEFS, "/tovak-system/logs/log-defs/"),
		CONST_TEXT(ConstMarkupHelper, COMMENT_LOG_BUFFER_MAX_RESULTS, "max-results is set to "),
		CONST_TEXT(ConstMarkupHelper, COMMENT_LOGS_CLEAR, "Setting this property to 1, will clear all the logs."),
		CONST_TEXT(ConstMarkupHelper, OTHER_LINK, "Link: "),
		CONST_TEXT(ConstMarkupHelper, WEBSERVER, "WebServer"),
		// Error texts, quotation marks and misspellings included.
		CONST_TEXT(ConstErrorTexts, OAUTH_BRUTE_FORCE_PASSWORD_ATTACK,
			"Possible brute force password attack. To many token requests!"),
		CONST_TEXT(ConstErrorTexts, OAUTH_CLAIM_ISS_INVALID, "Claim \"iss\" missing or not equal to \"0\", \"1\", or \"2\""),
		CONST_TEXT(ConstErrorTexts, OAUTH_AUTHORIZATION_HEADER_MISSING, "'Authorization' header not provided"),
		CONST_TEXT(ConstErrorTexts, BACNET_CONFIGS_SORT_NOT_UNIQUE, "\"sort\" must be unique within the same property"),
		CONST_TEXT(ConstErrorTexts, NOT_SSID_HW_MODE, "Not a valid SSID operation mode (a,b or g)"),
		CONST_TEXT(ConstErrorTexts, CAN_NOT_PARSE_PLAIN, "Can not parse this Plain"),
		// CSML texts and fragments.
		CONST_TEXT(ConstBACnetBaseTypes, ALT_MEDIA, "media"),
		CONST_TEXT(ConstBACnetBaseTypes, BASETYPE_OBJECTIDENTIFIER, "ObjectIdentifier"),
		CONST_TEXT(ConstBACnetBaseTypes, METADATA_CAT_MUTABILITY, "cat-mutability"),
		CONST_TEXT(ConstBACnetBaseTypes, PARSE_XML_DOCUMENT, "#document"),
		CONST_TEXT(ConstBACnetBaseTypes, PARSE_JSON_BASE, "$base"),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_CALLBACKHANDLER, "callbackHandler("),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_QUOTATION_MARK, "\""),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_WHITESPACE, " "),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_JSON_TYPE, "\"$type\": \""),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_XML_NAME_END, "\">"),
		CONST_TEXT(ConstBACnetBaseTypes, ENCODING_XML_OBJECT, "<Object xmlns=\"http://bacnet.org/CSML/1.2\""),
		// Texts of the BACnet read helpers.
		CONST_TEXT(ConstBACnetHelper, CAN_NOT_READ_OBJECT_LIST, ". Can not read object-list"),
		CONST_TEXT(ConstBACnetHelper, CAN_NOT_READ_PROPERTY_LIST, ". Can not read property-list"),
		CONST_TEXT(ConstBACnetHelper, NO_PROPERTY_LIST_READ_OBJECT_TYPE_INSTEAD,
			"*** There is no \"property-list\". Reading properties based on object-type instead."),
		CONST_TEXT(ConstBACnetHelper, TRUE, "true"),
		CONST_TEXT(ConstNwSrvTexts, UNAUTHORIZED, "UNAUTHORIZED"),
		// Environment variables: the rule gives every value its member name.
		CONST_TEXT(ConstEnvironment, TOVAK_SCRIPTS, "TOVAK_SCRIPTS"),
		CONST_TEXT(ConstEnvironment, LORAWAN_SERVER_SERVICE, "LORAWAN_SERVER_SERVICE"),
		CONST_TEXT(ConstEnvironment, TOVAK_RUN, "TOVAK_RUN"),
		// Command lines and files.
		CONST_TEXT(ConstGeneralLinuxCmd, SYSTEMD_HARDWAREWATCHDOG_SET_RUNTIMEWATCHDOGSEC,
			"sed -i '/RuntimeWatchdogSec/c\\RuntimeWatchdogSec={0}' /etc/systemd/system.conf"),
		CONST_TEXT(ConstGeneralLinuxCmd, SSL_CSR_INFO,
			"openssl req -in $TOVAK_SCRIPTS/ssl/tovakserverIP.csr -noout -text | grep 'CN='"),
		CONST_TEXT(ConstGeneralLinuxCmd, SSL_KEY_CUSTOM, "ssl/customDev.key"),
		CONST_TEXT(ConstGeneralLinuxCmd, SET_TOVAK_STACK_SAFE_MODE,
			"echo 'args=-s' > /opt/Ulvenor/Tovak/bin/tovak-stack-args.conf"),
		CONST_TEXT(ConstNwSrvLinuxCmd, DHCP_RESTART, "killall udhcpd && udhcpd /etc/udhcpd.conf"),
		CONST_TEXT(ConstNwSrvLinuxCmd, RESTART_ROUTER, "$TOVAK_SCRIPTS/network/zt_restart_router.sh"),
		CONST_TEXT(ConstNwSrvLinuxFiles, AUTH_INT_PUB_KEY, "/var/www/TovakWSClient/auth_int_pub_key.pem"),
		CONST_TEXT(ConstNwSrvLinuxFiles, ZT_PORTFORWARD_CONF, "portforward/zt_portforward.conf"),
		CONST_TEXT(ConstTimeSrvLinuxCmd, CURRENT_DATE_UTC, "date --utc --rfc-3339=seconds"),
		CONST_TEXT(ConstTimeSrvLinuxCmd, SET_CURRENT_TIME, ConstTimeSrvLinuxCmd::SET_CURRENT_DATE),
	};
	for (const Text& text: texts)
	{
		// Must come first, because the comparison below reads through the pointer. ASSERT ends the
		// test at a null one, so the rows after it are not checked in that run.
		ASSERT_NE(nullptr, text.value) << text.member;
		// The std::string on the left makes this a comparison of contents. With two C strings
		// EXPECT_EQ would compare the pointers.
		EXPECT_EQ(std::string(text.expected), text.value) << text.member;
	}
}

// The XML fragments put together as the markup writer does make a CSML document that a real XML parser reads
// with the namespace, the names and the attributes that were meant.
TEST(ConstBACnetBaseTypes, XmlFragmentsMakeCsml)
{
	using C = ConstBACnetBaseTypes;
	// The fragments carry part of the punctuation themselves. ENCODING_XML_NAME_END is the closing
	// quote and the bracket together, so it stands where a name is the last attribute; where more
	// attributes follow, only ENCODING_QUOTATION_MARK closes the value. The String element has no
	// content and ends with the "/" written before the right bracket. The leading std::string is
	// needed because two C strings cannot be added.
	std::string xml = std::string(C::ENCODING_XML_COLLECTION)
		+ C::ENCODING_XML_STRUCT_NAME_BEGIN + "setup" + C::ENCODING_XML_NAME_END
		+ C::ENCODING_LEFT_ANGLEBRACKET + C::BASETYPE_STRING + C::ENCODING_XML_NAME + "host" + C::ENCODING_QUOTATION_MARK
		+ " value=\"a b\"/" + C::ENCODING_RIGHT_ANGLEBRACKET
		+ C::ENCODING_XML_STRUCT_ENDS
		+ C::ENCODING_XML_OBJECT_NAME_BEGIN + "dev" + C::ENCODING_QUOTATION_MARK
		+ C::ENCODING_XML_TYPE + "4242-NTP-SETUP" + C::ENCODING_QUOTATION_MARK
		+ C::ENCODING_XML_DISPLAYNAME + "Device" + C::ENCODING_XML_NAME_END
		+ C::ENCODING_XML_OBJECT_ENDS
		+ C::ENCODING_XML_COLLECTION_ENDS;
	// Here the struct fragment is the root. No collection surrounds it from which it could inherit
	// a namespace, so it has to declare the namespace itself, and it must close its own start tag
	// because the object follows directly.
	std::string inner = std::string(C::ENCODING_XML_STRUCT) + C::ENCODING_XML_OBJECT + C::ENCODING_XML_NAME + "o"
		+ C::ENCODING_XML_NAME_END + C::ENCODING_XML_OBJECT_ENDS + C::ENCODING_XML_STRUCT_ENDS;

	Poco::XML::DOMParser parser;
	// The AutoPtr owns the document. The element pointers taken from it below are borrowed and
	// stay valid only as long as the document lives. Text that is not well-formed makes
	// parseString throw, which fails the test.
	Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
	Poco::XML::Element* root = document->documentElement();
	EXPECT_EQ("Collection", root->localName());
	EXPECT_EQ("http://bacnet.org/CSML/1.2", root->namespaceURI());
	// The search needs namespace and local name to match, so finding the element also shows that
	// it belongs to the CSML namespace. The struct fragments produce an element called
	// Composition.
	Poco::XML::Element* setup = root->getChildElementNS("http://bacnet.org/CSML/1.2", "Composition");
	// An ASSERT, since the next line goes through the pointer; the same holds for host, device and
	// object below.
	ASSERT_NE(nullptr, setup);
	EXPECT_EQ("setup", setup->getAttribute(C::PARSE_XML_NAME));
	Poco::XML::Element* host = setup->getChildElementNS("http://bacnet.org/CSML/1.2", "String");
	ASSERT_NE(nullptr, host);
	EXPECT_EQ("host", host->getAttribute(C::PARSE_XML_NAME));
	// An attribute that is absent reads as an empty string in Poco, so a lost value shows up as a
	// plain mismatch.
	EXPECT_EQ("a b", host->getAttribute(C::PARSE_XML_VALUE));
	Poco::XML::Element* device = root->getChildElementNS("http://bacnet.org/CSML/1.2", "Object");
	ASSERT_NE(nullptr, device);
	EXPECT_EQ("dev", device->getAttribute("name"));
	EXPECT_EQ("4242-NTP-SETUP", device->getAttribute("type"));
	EXPECT_EQ("Device", device->getAttribute("displayName"));

	Poco::AutoPtr<Poco::XML::Document> composition = parser.parseString(inner);
	EXPECT_EQ("Composition", composition->documentElement()->localName());
	EXPECT_EQ("http://bacnet.org/CSML/1.2", composition->documentElement()->namespaceURI());
	Poco::XML::Element* object = composition->documentElement()->getChildElementNS("http://bacnet.org/CSML/1.2", "Object");
	ASSERT_NE(nullptr, object);
	EXPECT_EQ("o", object->getAttribute("name"));
}

// The JSON fragments put together as the markup writer does make JSON that a real parser reads, with the base
// types and the members that were meant; the parser keys find them again.
TEST(ConstBACnetBaseTypes, JsonFragmentsMakeCsml)
{
	using C = ConstBACnetBaseTypes;
	// The type and display name fragments open the quote of their value, so each needs a quotation
	// mark after the value. The base type fragments are complete members and need only a comma
	// when another member follows. The three right brackets at the end close setup, dev and the
	// root, in that order.
	std::string json = std::string(C::ENCODING_LEFT_CURLYBRACKET) + C::ENCODING_JSON_COLLECTION + C::ENCODING_COMMA
		+ C::ENCODING_QUOTATION_MARK + "dev" + C::ENCODING_QUOTATION_MARK + C::ENCODING_COLON + C::ENCODING_WHITESPACE
		+ C::ENCODING_LEFT_CURLYBRACKET + C::ENCODING_JSON_OBJECT + C::ENCODING_COMMA
		+ C::ENCODING_JSON_TYPE + "4242-NTP-SETUP" + C::ENCODING_QUOTATION_MARK + C::ENCODING_COMMA
		+ C::ENCODING_JSON_DISPLAYNAME + "Device" + C::ENCODING_QUOTATION_MARK + C::ENCODING_COMMA
		+ "\"setup\": " + C::ENCODING_LEFT_CURLYBRACKET + C::ENCODING_JSON_STRUCT + C::ENCODING_RIGHT_CURLYBRACKET
		+ C::ENCODING_RIGHT_CURLYBRACKET + C::ENCODING_RIGHT_CURLYBRACKET;

	Poco::JSON::Parser parser;
	// The extract call accepts only the exact type, so a result that is not a JSON object throws
	// instead of being converted.
	Poco::JSON::Object::Ptr root = parser.parse(json).extract<Poco::JSON::Object::Ptr>();
	// Looks the member up with the parser's key, which ties the two sets of constants together:
	// the name written by the encoding fragment must be the one that PARSE_JSON_BASE searches for.
	EXPECT_EQ("Collection", root->getValue<std::string>(C::PARSE_JSON_BASE));
	Poco::JSON::Object::Ptr device = root->getObject("dev");
	// A member that is missing or no object gives a null pointer, hence the ASSERT before it is
	// used.
	ASSERT_FALSE(device.isNull());
	EXPECT_EQ("Object", device->getValue<std::string>(C::PARSE_JSON_BASE));
	EXPECT_EQ("4242-NTP-SETUP", device->getValue<std::string>("$type"));
	EXPECT_EQ("Device", device->getValue<std::string>("$displayName"));
	// No separate null check is needed for setup: Poco's shared pointer throws when a null one is
	// dereferenced, so a missing member fails the test without a crash.
	EXPECT_EQ("Composition", device->getObject("setup")->getValue<std::string>(C::PARSE_JSON_BASE));

	// The JSONP wrapper of the alt option "json" with a callback.
	std::string wrapped = std::string(C::ENCODING_CALLBACKHANDLER) + "{}" + C::ENCODING_RIGHT_PARENTHESES;
	// Compared as text, because a call wrapped round the braces is JavaScript and no JSON parser
	// would take it.
	EXPECT_EQ("callbackHandler({})", wrapped);
}

/// Runs a command line through /bin/sh with TOVAK_SCRIPTS set and returns its standard
/// output and exit status.
struct ShellRun
{
	std::string output;
	// Stays at -1 until runShell has waited for the process, so a run that never finished cannot
	// pass for success, which is 0.
	int status = -1;
};

// The output must be read to its end before the wait. A pipe holds only a limited amount, so a
// command that prints more would block on writing while the test blocked on waiting for it. Only
// standard output is caught; the error output goes where that of the test goes.
ShellRun runShell(const std::string& line, const std::string& scripts)
{
	Poco::Process::Env env;
	// Callers pass the directory with a slash at its end. Where a line adds a slash of its own,
	// the path gets two in a row, which the system treats as one.
	env["TOVAK_SCRIPTS"] = scripts;
	// Given explicitly, so that sed, grep and the like come from the system's directories whatever
	// PATH the test was started with.
	env["PATH"] = "/usr/sbin:/usr/bin:/sbin:/bin";
	Poco::Pipe out;
	// The whole line is a single argument after -c, so the shell itself deals with its quotes,
	// pipes and variables. Poco closes the parent's writing end of the pipe after the start; only
	// thus does the reading below meet an end once the child is done.
	Poco::ProcessHandle handle = Poco::Process::launch("/bin/sh", {"-c", line}, "", nullptr, &out, nullptr, env);
	Poco::PipeInputStream stream(out);
	ShellRun run;
	Poco::StreamCopier::copyToString(stream, run.output);
	run.status = handle.wait();
	return run;
}

// Binary mode keeps line ends as they are, so a comparison sees each carriage return. A file that
// cannot be opened gives an empty string and no error.
std::string readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Replaces each {0} in a copy, so the constant stays untouched. The value goes in without any
// quoting and becomes part of the shell text; a value chosen for a case must therefore suit the
// quotes and sed delimiters around the placeholder.
std::string fill(std::string line, const std::string& value)
{
	return Poco::replace(line, std::string("{0}"), value);
}

// The key edits and reads of the modem link file, run by a real shell on a file in a scripts directory of the test.
TEST(ConstNwSrvLinuxCmd, KeyLinesEditAndReadTheModemLinkFile)
{
	struct Case
	{
		const char* what;
		const char* before;     // nullptr: the file does not exist
		// When this is set, after must be set too, since the loop then compares it with the file
		// and cannot build a string from a null pointer.
		const char* setLine;    // nullptr: no edit
		const char* value;
		const char* after;      // the file after the edit
		const char* getLine;
		const char* read;       // what the read line prints afterwards
	};
	// The read lines print values without line ends. That is why the file with two PROTOCOL lines,
	// both changed to PPP, reads back as "PPPPPP", and why "QMI" comes back without the carriage
	// return that follows it in the file. The row with the two ping keys shows that the presence
	// test looks at the whole key: PRIMARY_PING_ADDRESS does not stop SECONDARY_PING_ADDRESS from
	// being appended.
	const Case cases[] = {
		{"a missing file is created with the key", nullptr, ConstNwSrvLinuxCmd::SET_MODEM_PROTOCOL, "PPP",
			"PROTOCOL=PPP\n", ConstNwSrvLinuxCmd::GET_MODEM_PROTOCOL, "PPP"},
		{"a missing file reads empty", nullptr, nullptr, "", nullptr, ConstNwSrvLinuxCmd::GET_PRIMARY_PING_ADDRESS, ""},
		{"lines that begin with the key are replaced", "PROTOCOL=QMI\nX=1\nPROTOCOL=old\n",
			ConstNwSrvLinuxCmd::SET_MODEM_PROTOCOL, "PPP", "PROTOCOL=PPP\nX=1\nPROTOCOL=PPP\n",
			ConstNwSrvLinuxCmd::GET_MODEM_PROTOCOL, "PPPPPP"},
		{"a missing key is appended", "X=1\n", ConstNwSrvLinuxCmd::SET_PRIMARY_PING_ADDRESS, "8.8.8.8",
			"X=1\nPRIMARY_PING_ADDRESS=8.8.8.8\n", ConstNwSrvLinuxCmd::GET_PRIMARY_PING_ADDRESS, "8.8.8.8"},
		{"one ping key is not the other", "PRIMARY_PING_ADDRESS=1.1.1.1\n",
			ConstNwSrvLinuxCmd::SET_SECONDARY_PING_ADDRESS, "9.9.9.9",
			"PRIMARY_PING_ADDRESS=1.1.1.1\nSECONDARY_PING_ADDRESS=9.9.9.9\n",
			ConstNwSrvLinuxCmd::GET_SECONDARY_PING_ADDRESS, "9.9.9.9"},
		{"a commented key counts as present but is not replaced", "#PROTOCOL=QMI\n",
			ConstNwSrvLinuxCmd::SET_MODEM_PROTOCOL, "PPP", "#PROTOCOL=QMI\n", ConstNwSrvLinuxCmd::GET_MODEM_PROTOCOL, ""},
		{"blanks before the key are allowed, line ends removed", "  PROTOCOL=QMI\r\n\tSECONDARY_PING_ADDRESS=2.2.2.2\n",
			nullptr, "", nullptr, ConstNwSrvLinuxCmd::GET_MODEM_PROTOCOL, "QMI"},
	};
	for (const Case& c: cases)
	{
		// Adds the description to each failure reported during this pass, which otherwise would
		// not tell which row it belongs to.
		SCOPED_TRACE(c.what);
		// A new directory per case. With a shared one, the file left by one row would spoil the
		// rows that need it to be missing.
		ZT::Test::TempDir scripts;
		// The directory has to exist beforehand even for a missing file, because a shell
		// redirection creates a file but not the directory above it.
		Poco::File(scripts.file("modem")).createDirectories();
		std::string file = scripts.file("modem/zt_ppp0.conf");
		if (c.before)
			scripts.write("modem/zt_ppp0.conf", c.before);
		if (c.setLine)
		{
			EXPECT_EQ(0, runShell(fill(c.setLine, c.value), scripts.path() + "/").status);
			EXPECT_EQ(c.after, readFile(file));
		}
		// Runs after the edit and on the same directory, so a row with both lines shows that what
		// one writes the other can find.
		ShellRun read = runShell(c.getLine, scripts.path() + "/");
		EXPECT_EQ(c.read, read.output);
	}
}

// The key edits of the QMI settings and the watchdog edits work on fixed system files; the test points the same
// lines at a file of its own.
TEST(ConstNwSrvLinuxCmd, FileEditsOfSystemSettings)
{
	struct Case
	{
		const char* line;
		// The path exactly as it is written in the line; the loop searches for this text and puts
		// the test file in its place.
		const char* systemFile;
		const char* before;
		const char* value;
		const char* after;
	};
	// The first row checks that APN_USER does not pass for the key APN: a new APN line is appended
	// and the user stays. The watchdog lines work differently from the key edits. Their sed
	// command replaces the whole of any line that contains the key, so "#RuntimeWatchdogSec=0"
	// becomes "RuntimeWatchdogSec=10" and loses its comment sign, while the other watchdog key
	// does not match and is kept.
	const Case cases[] = {
		{ConstNwSrvLinuxCmd::SET_QMI_APN, "/etc/qmi-network.conf", "APN_USER=u\n", "web.apn", "APN_USER=u\nAPN=web.apn\n"},
		{ConstNwSrvLinuxCmd::SET_QMI_APN_USER, "/etc/qmi-network.conf", "APN=a\nAPN_USER=old\n", "me",
			"APN=a\nAPN_USER=me\n"},
		{ConstNwSrvLinuxCmd::SET_QMI_APN_PASS, "/etc/qmi-network.conf", "APN=a\n", "p w", "APN=a\nAPN_PASS=p w\n"},
		{ConstGeneralLinuxCmd::SYSTEMD_HARDWAREWATCHDOG_SET_RUNTIMEWATCHDOGSEC, "/etc/systemd/system.conf",
			"[Manager]\n#RuntimeWatchdogSec=0\nShutdownWatchdogSec=10min\n", "10",
			"[Manager]\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n"},
		{ConstGeneralLinuxCmd::SYSTEMD_HARDWAREWATCHDOG_SET_SHUTDOWNWATCHDOGSEC, "/etc/systemd/system.conf",
			"RuntimeWatchdogSec=10\n#ShutdownWatchdogSec=10min\n", "5min",
			"RuntimeWatchdogSec=10\nShutdownWatchdogSec=5min\n"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.line);
		ZT::Test::TempDir dir;
		std::string file = dir.write("settings.conf", c.before);
		std::string line = fill(c.line, c.value);
		// Guards the machine that runs the test. If the path were not found, the replacement below
		// would do nothing and the shell would edit the real system file. It has to be an ASSERT,
		// because an EXPECT would carry on to the run.
		ASSERT_NE(std::string::npos, line.find(c.systemFile));
		// Replaces all occurrences, which matters for a line that names its file more than once,
		// for instance to test for a key and then to append it.
		Poco::replaceInPlace(line, std::string(c.systemFile), file);
		EXPECT_EQ(0, runShell(line, dir.path() + "/").status);
		EXPECT_EQ(c.after, readFile(file));
	}
}

// The watchdog read lines print the value of their key.
TEST(ConstGeneralLinuxCmd, WatchdogReadLinesPrintTheValue)
{
	ZT::Test::TempDir dir;
	std::string file = dir.write("system.conf", "[Manager]\nRuntimeWatchdogSec=10\nShutdownWatchdogSec=10min\n");
	// Copied into strings, because the path is replaced in place and the constants must not
	// change.
	std::string runtime = ConstGeneralLinuxCmd::SYSTEMD_HARDWAREWATCHDOG_GET_RUNTIMEWATCHDOGSEC;
	std::string shutdown = ConstGeneralLinuxCmd::SYSTEMD_HARDWAREWATCHDOG_GET_SHUTDOWNWATCHDOGSEC;
	Poco::replaceInPlace(runtime, std::string("/etc/systemd/system.conf"), file);
	Poco::replaceInPlace(shutdown, std::string("/etc/systemd/system.conf"), file);
	// Unlike the modem read lines, these keep the line feed after the value. The two different
	// values, 10 and 10min, would reveal a line that picks up the other key.
	EXPECT_EQ("10\n", runShell(runtime, dir.path() + "/").output);
	EXPECT_EQ("10min\n", runShell(shutdown, dir.path() + "/").output);
}

// The zone-rule line lists the transitions of a real zone of the system's time-zone database.
TEST(ConstTimeSrvLinuxCmd, ZoneRuleLineListsTransitions)
{
	// Minimal systems come without the zone files. GTEST_SKIP leaves the test here and marks it as
	// skipped, not as failed.
	if (!Poco::File("/usr/share/zoneinfo/Europe/Berlin").exists())
		GTEST_SKIP() << "no time-zone database";
	std::string line = ConstTimeSrvLinuxCmd::CHECK_TIMEZONE_RULE;
	// The line has two placeholders, zone and year. The fill helper knows only {0}, so both are
	// replaced directly.
	Poco::replaceInPlace(line, std::string("{0}"), std::string("Europe/Berlin"));
	Poco::replaceInPlace(line, std::string("{1}"), std::string("2021"));
	ShellRun run = runShell(line, "/");
	EXPECT_EQ(0, run.status);
	std::istringstream lines(run.output);
	std::string text;
	// Counted because the checks in the loop say nothing about an empty output: with no lines they
	// would never run.
	int count = 0;
	while (std::getline(lines, text))
	{
		++count;
		// Each line must name both the year and the zone, so a filter that lets another year
		// through is noticed even if the number of lines happens to be right.
		EXPECT_NE(std::string::npos, text.find("2021")) << text;
		EXPECT_NE(std::string::npos, text.find("Europe/Berlin")) << text;
	}
	// The zone changes its offset twice in 2021, into summer time and out of it, so four lines
	// mean two for each change.
	EXPECT_EQ(4, count) << run.output;
}

} // namespace
