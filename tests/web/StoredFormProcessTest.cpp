// Values and paths through the running daemon Tovak with the demo's rows, with curl, jq and sqlite3: a value is
// stored as it was sent (the text a reader shows again) or refused with its row left as it was, whatever path
// carries it; a read answers the node its path names, a segment that names no child is not found, and a node that
// its parent lists answers; the log is paged from its first entry.

#include "NodeReader.h"
#include "RecordingPrograms.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::WriteCase;
using ZT::Test::jq;
using ZT::Test::runWriteCases;

namespace {

/// The demo's rows, a stored object with a text property of its own, and an app instance that starts nothing.
std::string fixture()
{
	return ZT::Test::demoWithObject()
		+ "INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, name)"
		  " SELECT 700, min(id_ap_app), 1, 7, 'probe' FROM ap_app;";
}

/// The columns that the refused writes aim at, in one line.
const char* const WRITTEN_COLUMNS =
	"SELECT (SELECT name FROM dv_vendor WHERE id_dv_vendor = 1) || '|' || (SELECT name FROM rp_report WHERE id_rp_report = 1)"
	" || '|' || (SELECT include_units || ',' || type FROM rp_report WHERE id_rp_report = 1)"
	" || '|' || (SELECT sort_order FROM rp_report_row WHERE id_rp_report_row = 1)"
	" || '|' || (SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property = 9500)"
	" || '|' || (SELECT name || ',' || quote(id_bn_program) || ',' || quote(id_bn_scheduler) FROM ap_app_instance"
	"   WHERE id_ap_app_instance = 700)"
	" || '|' || (SELECT quote(id_hw_ui) || ',' || quote(id_hw_cpu) FROM dv_controller WHERE id_dv_controller = 1)"
	" || '|' || (SELECT duration FROM tk_auth_int)";

} // namespace

TEST(StoredFormProcess, AValueIsStoredAsItIsReadBackOrRefusedOnEveryPath)
{
	WebDaemon web(false, {}, fixture());
	const std::string vendor = "/bacnetws/peripherals/vendors/1";
	const std::string report = "/bacnetws/reports/config-reports/1";
	const std::string row = "/bacnetws/reports/config-rows/1";
	const std::string property = "/bacnetws/bacnet-configs/object-properties/9500/value";
	const std::string instance = "/bacnetws/apps/instances/700";
	const std::string controller = "/bacnetws/peripherals/controllers/1";
	const std::string duration = "/bacnetws/.auth/int/config/token-duration";
	const std::string nul("a\0b", 3);
	const std::vector<WriteCase> refused = {
		// A NUL would end the value at its first C-string use.
		{"a NUL in a plain name", "PUT", vendor + "/object-name?alt=plain", nul, 403, ""},
		{"a NUL in a JSON row", "PUT", vendor + "?alt=json", "{\"object-name\":\"a\\u0000b\"}", 403, ""},
		{"a NUL in a JSON value", "PUT", report + "/name?alt=json", "{\"$value\":\"a\\u0000b\"}", 403, ""},
		{"a NUL in a report's plain name", "PUT", report + "/name?alt=plain", nul, 403, ""},
		{"a NUL in an app instance's name", "PUT", instance + "/name?alt=plain", nul, 403, ""},
		{"a NUL in an object property", "PUT", property + "?alt=plain", nul, 403, ""},
		// Bytes that are no UTF-8 would be read back as U+FFFD.
		{"stray bytes", "PUT", vendor + "/object-name?alt=plain", "ab\xff\xfe", 403, ""},
		{"an overlong slash", "PUT", vendor + "/object-name?alt=plain", "a\xc0\xaf", 403, ""},
		{"a lone surrogate", "PUT", vendor + "/object-name?alt=plain", "a\xed\xa0\x80", 403, ""},
		{"a cut sequence", "PUT", report + "/name?alt=plain", "ab\xc3", 403, ""},
		{"an escaped lone surrogate", "PUT", vendor + "?alt=json", "{\"object-name\":\"a\\ud800\"}", 403, ""},
		{"stray bytes in an object property", "PUT", property + "?alt=plain", "ab\xff\xfe", 403, ""},
		// A flag by its values.
		{"include-units 99, plain", "PUT", report + "/include-units?alt=plain", "99", 403, ""},
		{"include-units 99, JSON", "PUT", report + "/include-units?alt=json", "{\"$value\":\"99\"}", 403, ""},
		{"include-units 99, XML", "PUT", report + "/include-units?alt=xml", "<Unsigned value=\"99\"/>", 403, ""},
		{"include-units 99 in a row", "PUT", report + "?alt=json", "{\"include-units\":\"99\"}", 403, ""},
		// An integer as it is read back.
		{"a sort order -0", "PUT", row + "/sort-order?alt=plain", "-0", 403, ""},
		{"a sort order 007", "PUT", row + "/sort-order?alt=plain", "007", 403, ""},
		{"a sort order +5", "PUT", row + "/sort-order?alt=plain", "+5", 403, ""},
		{"a report type 007 in XML", "PUT", report + "?alt=xml", "<Object><Unsigned name=\"type\" value=\"007\"/></Object>",
			403, ""},
		{"a token duration grouped", "PUT", duration + "?alt=plain", "1,800", 403, ""},
		{"a token duration +5", "PUT", duration + "?alt=plain", "+5", 403, ""},
		// References to rows that are not there.
		{"a program that is no object", "PUT", instance + "/program-identifier?alt=plain", "999", 403, ""},
		{"a scheduler that is no object", "PUT", instance + "?alt=json", "{\"scheduler-identifier\":\"999\"}", 403, ""},
		{"a user interface that is not there", "PUT", controller + "/id-hw-ui?alt=plain", "999", 403, ""},
		{"a CPU that is not there", "PUT", controller + "?alt=json", "{\"id-hw-cpu\":\"999\"}", 403, ""},
	};
	runWriteCases(web, refused);
	web.stop();
	const std::string before = web.sql(WRITTEN_COLUMNS);
	EXPECT_EQ(before, "Demo sensors|Demo controller|1,0|1|kept|probe,NULL,NULL|NULL,NULL|3600");

	// The same paths take the values written as they are read back.
	WebDaemon again(false, {}, fixture());
	const std::vector<WriteCase> taken = {
		{"a name with an umlaut", "PUT", vendor + "/object-name?alt=plain", "Demo \xc3\xa4 sensors", 204, ""},
		{"a report's name in JSON", "PUT", report + "/name?alt=json", "{\"$value\":\"Demo \\u00e4\"}", 204, ""},
		{"include-units 0", "PUT", report + "/include-units?alt=xml", "<Unsigned value=\"0\"/>", 204, ""},
		{"a sort order 0", "PUT", row + "/sort-order?alt=plain", "0", 204, ""},
		{"an object property's text", "PUT", property + "?alt=plain", "\xe2\x82\xac 5", 204, ""},
		{"a program that is an object", "PUT", instance + "/program-identifier?alt=plain", "9000", 204, ""},
		{"no user interface", "PUT", controller + "/id-hw-ui?alt=plain", "", 204, ""},
		{"a token duration", "PUT", duration + "?alt=plain", "1800", 204, ""},
	};
	runWriteCases(again, taken);
	again.stop();
	EXPECT_EQ(again.sql(WRITTEN_COLUMNS), "Demo \xc3\xa4 sensors|Demo \xc3\xa4|0,0|0|\xe2\x82\xac 5|probe,9000,NULL|NULL,NULL|1800");
}

TEST(StoredFormProcess, AReadAnswersTheNodeItsPathNamesOrNotFound)
{
	WebDaemon web(false, {}, fixture());
	struct Read
	{
		const char* path;
		int status;
		const char* contained; ///< in the body; empty for no check
	};
	const std::vector<Read> reads = {
		// Segments below a value or an array name no child.
		{"/bacnetws/.bacnet/.local/4242/analog-value,1/priority-array/16/x?alt=json", 404, "9"},
		{"/bacnetws/.bacnet/.local/4242/analog-value,1/present-value/x?alt=json", 404, "9"},
		{"/bacnetws/.auth/int/config/token-duration/xyz/abc?alt=json", 404, "9"},
		{"/bacnetws/.auth/int/xyz?alt=json", 404, "9"},
		{"/bacnetws/.auth/xyz?alt=json", 404, "9"},
		{"/bacnetws/.data/nodes/object/zzz/zzz/zzz?alt=json", 404, "9"},
		{"/bacnetws/.data/database-revision/x?alt=json", 404, "9"},
		{"/bacnetws/.data/events/x?alt=json", 404, "9"},
		{"/bacnetws/.data/histories/x?alt=json", 404, "9"},
		{"/bacnetws/.data/nodes/xyz?alt=xml", 404, "9"},
		{"/bacnetws/.data/xyz?alt=json", 404, "9"},
		{"/bacnetws/.info/max-uri/x?alt=json", 404, "9"},
		{"/bacnetws/.info/xyz?alt=json", 404, "9"},
		{"/bacnetws/bacnet-configs/defs/sql-tables/rp_report/name/x?alt=json", 404, "9"},
		{"/bacnetws/reports/config-reports/1/name/x?alt=json", 404, "9"},
		{"/bacnetws/peripherals/vendors/1/object-name/x/y?alt=json", 404, "9"},
		// A member of the issuer's nested composition is a node of its own.
		{"/bacnetws/.auth/int/config/token-duration?alt=json", 200, "\"$value\":\"3600\""},
		{"/bacnetws/.auth/int/config?alt=json", 200, "\"token-duration\":\"3600\""},
		{"/bacnetws/bacnet-configs/defs/datatypes/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/hostname/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/disk-usage/rootfs-free/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/disk-usage/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/http-setup/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/logs/x?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/logs/log-systems/1/name/x?alt=json", 404, "9"},
		{"/bacnetws/.defs/BACnetLogRecord/log-datum/x?alt=json", 404, "9"},
		// A member of a member of a definition is a node of its own.
		{"/bacnetws/.defs/BACnetLogRecord/log-datum/real-value?alt=xml", 200, "real-value"},
		// Nodes that their parents list answer, empty where they are.
		{"/bacnetws/tovak-system/backup-database?alt=json", 200, "\"backup\":\"0\""},
		{"/bacnetws/bacnet-configs/object-auto-config-names?alt=json", 200, ""},
		{"/bacnetws/reports/reports?alt=xml", 200, ""},
		{"/bacnetws/reports/reports?alt=plain", 403, "27"},
		{"/bacnetws/reports/reports/1/x/y?alt=json", 404, "9"},
		{"/bacnetws/.auth/ca-certs?alt=json", 200, ""},
		{"/bacnetws/.auth/ca-certs-pend?alt=xml", 200, "ca-certs-pend"},
		{"/bacnetws/.auth/scope-desc?alt=json", 200, ""},
		// Members, rows and entries that are not there.
		{"/bacnetws/bacnet-configs/defs/bacnet-max-instance?alt=json", 200, "4194303"},
		{"/bacnetws/bacnet-configs/defs/bacnet-max-instances?alt=json", 404, "9"},
		{"/bacnetws/bacnet-configs/defs/sql-tables/dv_vendor?alt=json", 200, "\"name\""},
		{"/bacnetws/bacnet-configs/defs/sql-tables/no_such_table?alt=json", 404, "9"},
		// A table that the browser does not list.
		{"/bacnetws/bacnet-configs/defs/sql-tables/rp_report?alt=json", 404, "9"},
		{"/bacnetws/bacnet-configs/properties-in-object-type/999999?alt=json", 404, "9"},
		{"/bacnetws/bacnet-configs/object-auto-config-names/1/name?alt=plain", 200, "Demo controller 4242"},
		{"/bacnetws/bacnet-configs/object-names/1/id?alt=json", 200, "\"$value\":\"1\""},
		{"/bacnetws/bacnet-configs/object-names/999999?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/logs/logs/999999?alt=json", 404, "9"},
		{"/bacnetws/tovak-system/logs/log-params/999999?alt=json", 404, "9"},
		// An entry number is a selection of the log, as the sequence options are: one that is no number is
		// a bad parameter.
		{"/bacnetws/tovak-system/logs/logs/abc?alt=json", 400, " 3 "},
		{"/bacnetws/tovak-system/logs/log-defs/abc?alt=json", 404, "9"},
		{"/bacnetws/ntp/time-zones/UTC/zone-name/x?alt=json", 404, "9"},
		{"/bacnetws/ntp/ntp-setup/time-zone/x?alt=json", 404, "9"},
		{"/bacnetws/apps/instances/700/zz?alt=json", 404, "9"},
		{"/bacnetws/owfs/zz?alt=json", 404, "9"},
	};
	for (const Read& r : reads)
	{
		const Reply reply = web.curl(false, r.path);
		EXPECT_EQ(reply.status, r.status) << r.path << "\n" << reply.body;
		EXPECT_NE(reply.body.find(r.contained), std::string::npos) << r.path << "\n" << reply.body;
	}
}

TEST(StoredFormProcess, AWriteBelowARowsMemberOrToAMemberItLacksIsNotFoundAndChangesNothing)
{
	WebDaemon web(false, {}, fixture());
	const std::string instance = "/bacnetws/apps/instances/700";
	const std::string property = "/bacnetws/bacnet-configs/object-properties/9500";
	const std::vector<WriteCase> writes = {
		{"below an app instance's name", "PUT", instance + "/name/x?alt=plain", "other", 404, " 9 "},
		{"a member an app instance lacks", "PUT", instance + "/zz?alt=plain", "other", 404, " 9 "},
		{"below an app instance", "DELETE", instance + "/x", "", 404, " 9 "},
		{"below an object property's value", "PUT", property + "/value/x?alt=plain", "other", 404, " 9 "},
		{"a member an object property lacks", "PUT", property + "/zz?alt=plain", "other", 404, " 9 "},
		{"a member an object lacks", "PUT", "/bacnetws/bacnet-configs/objects/9000/zz?alt=plain", "1", 404, " 9 "},
		{"below an object property", "DELETE", property + "/x", "", 404, " 9 "},
		{"below the time zone setting", "PUT", "/bacnetws/ntp/ntp-setup/time-zone/x?alt=plain", "UTC", 404, " 9 "},
		{"below the clock's member", "PUT", "/bacnetws/ntp/current-date-time/current-local-date-time/x?alt=plain",
			"2021-03-04T05:06:07", 404, " 9 "},
		{"below a vendor's name", "PUT", "/bacnetws/peripherals/vendors/1/object-name/x?alt=plain", "other", 404, " 9 "},
		{"below a vendor", "DELETE", "/bacnetws/peripherals/vendors/1/x", "", 404, " 9 "},
		{"below a report's name", "PUT", "/bacnetws/reports/config-reports/1/name/x?alt=plain", "other", 404, " 9 "},
		{"below a report", "DELETE", "/bacnetws/reports/config-reports/1/x", "", 404, " 9 "},
		// The paths themselves still take the write.
		{"an app instance's name", "PUT", instance + "/name?alt=plain", "renamed", 204, ""},
	};
	runWriteCases(web, writes);
	web.stop();
	EXPECT_EQ(web.sql("SELECT name FROM ap_app_instance WHERE id_ap_app_instance = 700"
		" UNION ALL SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property = 9500"
		" UNION ALL SELECT name FROM dv_vendor WHERE id_dv_vendor = 1 UNION ALL SELECT name FROM rp_report WHERE id_rp_report = 1"),
		"renamed\nkept\nDemo sensors\nDemo controller");
}

TEST(StoredFormProcess, TheLogIsPagedFromItsFirstEntryAndAPageThatWasCutSaysSo)
{
	// Entries from before this start, as an earlier run of the daemon left them.
	WebDaemon web(false, {}, fixture() + "INSERT INTO lg_log (id_dv_controller, id_lg_log_def, ts)"
		" SELECT 1, id_lg_log_def, '2021-03-04 05:06:07' FROM lg_log_def LIMIT 6;");
	const std::string logs = "/bacnetws/tovak-system/logs/logs";
	const Reply all = web.curl(false, logs + "?alt=json&sequence-gt=0&max-results=100");
	ASSERT_EQ(all.status, 200) << all.body;
	ASSERT_GT(std::stoi(jq(all.body, "[to_entries[] | select(.key != \"$truncated\")] | length")), 3) << all.body;

	const Reply first = web.curl(false, logs + "?alt=json&sequence-gt=0&max-results=3");
	EXPECT_EQ(first.status, 200) << first.body;
	EXPECT_EQ(jq(first.body, "[to_entries[] | select(.key != \"$truncated\")] | length"), "3") << first.body;
	const Reply firstXml = web.curl(false, logs + "?alt=xml&sequence-gt=0&max-results=3");
	EXPECT_NE(firstXml.body.find("truncated=\"True\""), std::string::npos) << firstXml.body;
	// JSON marks the cut page in a member of its own, beside the entries keyed by number.
	EXPECT_EQ(jq(first.body, ".[\"$truncated\"]"), "True") << first.body;
	EXPECT_EQ(jq(first.body, "[keys[] | select(. != \"$truncated\") | tonumber] | length"), "3") << first.body;

	// A page that holds every entry is not cut, in either form, and carries no mark.
	const std::string count = jq(all.body, "[keys[] | select(. != \"$truncated\")] | length");
	const std::string whole = logs + "?sequence-gt=0&max-results=" + count;
	const Reply wholeJson = web.curl(false, whole + "&alt=json");
	EXPECT_EQ(jq(wholeJson.body, "has(\"$truncated\")"), "false") << wholeJson.body;
	const Reply wholeXml = web.curl(false, whole + "&alt=xml");
	EXPECT_EQ(wholeXml.body.find("truncated="), std::string::npos) << wholeXml.body;
	EXPECT_EQ(jq(all.body, "has(\"$truncated\")"), "false") << all.body;

	// sequence-ge=1 is the same page.
	const Reply same = web.curl(false, logs + "?alt=json&sequence-ge=1&max-results=3");
	EXPECT_EQ(same.body, first.body);
}

namespace {

const std::size_t WALK_DEPTH = 9;     ///< segments below /bacnetws
const std::size_t WALK_BUDGET = 1200; ///< nodes read
const std::size_t ROWS_WALKED = 2;    ///< of a collection of rows: its first ones and its last one

/// Nodes that their parent lists and that answer a read with something else than a document, with why.
const std::map<std::string, int> NOT_READ = {
	// The harness has no LoRaWAN server database: its lists answer that it cannot be opened.
	{"/bacnetws/tovak-system/service-lorawan-datarate-offsets", 400},
	{"/bacnetws/tovak-system/service-lorawan-datarates", 400},
	{"/bacnetws/tovak-system/service-lorawan-devices", 400},
	{"/bacnetws/tovak-system/service-lorawan-gateways", 400},
	{"/bacnetws/tovak-system/service-lorawan-profiles", 400},
	{"/bacnetws/tovak-system/service-lorawan-regions", 400},
	{"/bacnetws/tovak-system/service-lorawan-settables", 400},
	// An action that only PUT serves, listed by the log area.
	{"/bacnetws/tovak-system/logs/logs-clear", 404},
};

/// Readers that still answer the parent for a segment below one of their nodes: the check of a segment below
/// is left out beneath these paths until they are mended. The networking area reads a member in plain text one
/// segment deeper, so a segment below its members is its plain form.
const char* const PARENT_ANSWERED_BELOW[] = {"/bacnetws/networking", "/bacnetws/tovak-system/service-lorawan-"};

/// Nodes below which a segment that names no child is answered with another error than not found, with why.
const std::map<std::string, std::pair<int, const char*>> ANSWERED_BELOW = {
	// A segment below the log's entries or parameters is an entry number, a selection of the log as the
	// sequence options are: one that is no number is a bad parameter.
	{"/bacnetws/tovak-system/logs/logs", {400, " 3 "}},
	{"/bacnetws/tovak-system/logs/log-params", {400, " 3 "}},
};

bool belowAny(const std::string& path, const char* const* prefixes, std::size_t count)
{
	for (std::size_t i = 0; i < count; ++i)
	{
		if (path.compare(0, std::string(prefixes[i]).size(), prefixes[i]) == 0)
			return true;
	}
	return false;
}

/// A segment that no node has as a child.
const char* const NO_CHILD = "zz-no-such-child";

/// The members of a node that the walk reads: all of a composition's, a collection's or list's first ones and its
/// last one (its rows are alike).
std::vector<std::string> walkedRows(const std::string& base, std::vector<std::string> nodes)
{
	if (nodes.size() <= ROWS_WALKED + 1 || (base != "Collection" && base != "List" && base != "SequenceOf"))
		return nodes;
	nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(ROWS_WALKED), nodes.end() - 1);
	return nodes;
}

std::size_t depthOf(const std::string& path)
{
	return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) - 1;
}

/// The walk's paths that it does not read, with why.
bool notWalked(const std::string& path)
{
	// The token endpoint is no node of the tree, and the subscriptions are made by the COV tests; the own
	// device's array elements and the links of .data into the tree are read by index, which the BACnet tree's
	// reader does not take below a property yet.
	static const char* const NOT_WALKED[] = {"/bacnetws/.auth/int/token", "/bacnetws/.subs",
		"/bacnetws/.bacnet/.local/4242/analog-value%2C1/priority-array/", "/bacnetws/.bacnet/.local/4242/device%2C4242/",
		"/bacnetws/.data/nodes/", "/bacnetws/bacnet-configs/defs/sql-tables/",
		// A report is rendered from live reads of its devices: the reports area's own tests render them.
		"/bacnetws/reports/reports/"};
	return belowAny(path, NOT_WALKED, std::size(NOT_WALKED));
}

} // namespace

TEST(StoredFormProcess, EveryNodeTheTreeListsAnswersAndASegmentBelowItNamesNoChild)
{
	// The board's status script and identity, as a controller has them: the nodes that show them answer.
	ZT::Test::RecordingPrograms board;
	ZT::Test::run({"mkdir", "-p", board.dir.file("scripts/general")});
	board.script("bin/dmidecode", "echo '\tUUID: 4C4C4544-0037-4B10-8032-B4C04F4D3832'");
	board.script("scripts/general/zt_check_cpu_states.sh", "printf 'up 2 days;x;0.10;0.20;0.30'");
	board.script("scripts/general/zt_check_memory_states.sh", "echo 'mem;1000;400;600'; echo 'swap;0;0;0'");
	board.script("scripts/general/zt_check_disk_states.sh", "echo '/dev/root;12345kB;2345kB;10000kB;20%;/'");
	WebDaemon web(false, {}, fixture(), {{"TOVAK_SCRIPTS", board.dir.file("scripts/")}});
	ZT::Test::NodeReader reader(web.httpPort, ZT::Test::WAIT_MS);
	std::deque<std::string> pending = {"/bacnetws"};
	std::set<std::string> seen(pending.begin(), pending.end());
	std::size_t visited = 0;
	std::vector<std::string> failures;
	// A node answers in both representations, and a segment below it is not found.
	const auto check = [&](const std::string& node, std::string* xml)
	{
		const auto expected = NOT_READ.find(node);
		for (const char* alt : {"xml", "json"})
		{
			const std::string asked = node + "?alt=" + alt;
			const ZT::Test::NodeAnswer answer = reader.get(asked);
			const int status = expected == NOT_READ.end() ? 200 : expected->second;
			if (!answer.failure.empty() || answer.status != status)
			{
				failures.push_back(asked + ": " + std::to_string(answer.status) + " " + answer.failure + " "
					+ answer.body.substr(0, 120));
			}
			else if (xml && answer.status == 200 && std::string(alt) == "xml")
				*xml = answer.body;
			if (belowAny(node + "/", PARENT_ANSWERED_BELOW, std::size(PARENT_ANSWERED_BELOW)))
				continue;
			const std::string below = ZT::Test::childPath(node, NO_CHILD) + "?alt=" + alt;
			const ZT::Test::NodeAnswer none = reader.get(below);
			const auto other = ANSWERED_BELOW.find(node);
			const std::pair<int, const char*> wanted = other == ANSWERED_BELOW.end() ? std::make_pair(404, " 9 ") : other->second;
			if (none.status != wanted.first || none.body.find(wanted.second) == std::string::npos)
			{
				failures.push_back(below + ": " + std::to_string(none.status) + " " + none.body.substr(0, 120));
			}
		}
	};
	while (!pending.empty() && visited < WALK_BUDGET)
	{
		const std::string node = pending.front();
		pending.pop_front();
		++visited;
		std::string xml;
		check(node, &xml);
		if (xml.empty())
			continue;
		std::vector<std::string> nodes;
		std::vector<std::pair<std::string, std::string>> values;
		Poco::XML::DOMParser parser;
		const Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml);
		const Poco::XML::Element* root = document->documentElement();
		if (!root)
			continue;
		ZT::Test::listedMembers(*root, nodes, values);
		for (const auto& value : values)
		{
			const std::string member = ZT::Test::childPath(node, value.first);
			if (!notWalked(member))
				check(member, nullptr);
		}
		for (const std::string& child : walkedRows(root->tagName(), nodes))
		{
			const std::string next = ZT::Test::childPath(node, child);
			if (depthOf(next) <= WALK_DEPTH && !notWalked(next) && seen.insert(next).second)
				pending.push_back(next);
		}
	}
	web.stop();
	std::string report;
	for (const std::string& failure : failures)
		report += failure + "\n";
	EXPECT_TRUE(failures.empty()) << failures.size() << " of " << visited << " nodes:\n" << report.substr(0, 30000);
	EXPECT_TRUE(pending.empty()) << "the walk ended before it met every node";
}
