// The read side of /bacnetws/bacnet-configs served by the running daemon: every GET form in JSON (read back by jq),
// XML (read back by xmllint) and plain text, with and without metadata, compared with the rows that sqlite3 reads
// from the daemon's database once it has stopped; and the errors: unknown ids, bad filters, filter names that are
// no columns, plain where it cannot be carried.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::ReadCase;
using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::withoutLastLineEnds;
using ZT::Test::jq;
using ZT::Test::xpath;

namespace {

// A gateway with a table row complete and one that the bus driver left mostly empty; request limits with and
// without values; a supported object type whose description needs escaping in every format; two devices whose
// objects carry names (one NULL, one with markup characters) through the catalogue entry of Object_Name.
const char* const FIXTURE =
	"INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES (4, NULL, 'gw-four', 5, NULL, 0);"
	"INSERT INTO bn_gw_table (id_bn_gw_table, id_bn_gw, instance_nr, mac_address, alternative_id, protocol, retries,"
	" action) VALUES (1, 4, 12, 123456789012, 3, 1, 2, 0), (2, 4, NULL, NULL, NULL, NULL, NULL, 0);"
	"INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment) VALUES"
	" (12, 3, 'main \"meter\" & <panel>'), (4194303, NULL, NULL);"
	"UPDATE bn_object_type SET description='Quote \" amp & lt < gt > backslash \\ end' WHERE id_bn_object_type=2;"
	"INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, enabled) VALUES (3, 4, 0, 0), (7, NULL, 0, 0),"
	" (12, 4, 0, 0);"
	"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES"
	" (5, 3, 0, 1), (6, 3, 0, 2), (9, 7, 0, 3), (10, 3, 8, 3003);"
	"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
	" id_bn_properties_in_object, value)"
	" SELECT o.property, o.id, p.id_bn_properties_in_object, o.name FROM bn_properties_in_object p,"
	" (SELECT 50 AS property, 5 AS id, 'Boiler \"A\" & <B>' AS name UNION ALL SELECT 51, 6, NULL"
	" UNION ALL SELECT 52, 9, 'Pump') o"
	" WHERE p.id_bn_object_type=0 AND p.id_bn_property_type=77;";

// Objects of several types beside those of FIXTURE, each named through its Object_Name row with a text that the
// formats escape differently (quotes, backslash, tab, line end, a control character, markup, letters beyond
// ASCII, an empty name and none), with and without COV, enabled or not.
const char* const LIST_FIXTURE =
	"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, cov_enabled,"
	" enabled) VALUES (20, 7, 2, 20, 1, 1), (21, 7, 2, 21, 0, 0), (22, 7, 5, 22, 1, 1), (23, 12, 19, 4194302, 0, 1),"
	" (24, 12, 1, 5, 0, 1), (25, 7, 3, 0, 1, 0), (26, 7, 4, 7, 0, 1), (27, 7, 13, 8, 1, 1);"
	"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
	" id_bn_properties_in_object, value)"
	" SELECT o.property, o.id, p.id_bn_properties_in_object, o.name FROM bn_properties_in_object p,"
	" bn_device_object d,"
	" (SELECT 60 AS property, 20 AS id, 'tab' || char(9) || 'and' || char(10) || 'line' AS name"
	" UNION ALL SELECT 61, 21, 'back\\slash \"quoted\" /slash/' UNION ALL SELECT 62, 22, 'control' || char(1) || 'end'"
	" UNION ALL SELECT 63, 23, 'Ärger über € und 温度' UNION ALL SELECT 64, 24, ''"
	" UNION ALL SELECT 65, 25, '<tag attr=''x''>&amp;</tag>' UNION ALL SELECT 66, 26, '  spaced  ') o"
	" WHERE d.id_bn_device_object=o.id AND p.id_bn_object_type=d.id_bn_object_type AND p.id_bn_property_type=77;";

/// The file of the expected reply to a list read, in the tests' data directory.
std::string listBytesFile(const std::string& name)
{
	// Both the comparison and the rewriting of the expected documents go through this path, so a
	// rewrite replaces the files in the source tree itself.
	return std::string(ZT_SOURCE_DIR) + "/tests/web/data/list-bytes/" + name;
}

// Ends inside its WHERE clause and has no ORDER BY, so that a caller can append a further AND
// condition first and the order last. An entry counts only if its optional value is below 16 and
// its object type is supported.
const char* const CATALOGUE =
	"SELECT po.id_bn_properties_in_object FROM bn_properties_in_object po JOIN bn_object_type ot"
	" ON ot.id_bn_object_type=po.id_bn_object_type WHERE po.optional<16 AND ot.supported=1";


}

// One daemon answers the whole table of cases. An expectation that starts with "=" is the literal
// text after that sign, another non-empty one is SQL whose rows must equal the answer, and an
// empty one leaves only the status to compare. Expecting SQL where possible keeps a case right
// when the catalogue in the database changes.
TEST(BACnetConfigsReadProcess, EveryReadFormAnswersWhatTheDatabaseHolds)
{
	// The cases take c_str() of this string and the next, so both are named locals that live until
	// runReadCases has returned; a temporary in the table could leave a pointer to freed text.
	const std::string catalogue = std::string(CATALOGUE) + " ORDER BY 1";
	// The type condition has to stand before ORDER BY. This list is expected for the filter "eq 2"
	// only; "ne 2" expects the whole catalogue, so that operator does not narrow the list.
	const std::string catalogueOfType2 = std::string(CATALOGUE) + " AND po.id_bn_object_type=2 ORDER BY 1";
	// Some expectations are easy to misread. The device-identifier of /devices/3 is the instance
	// number of its object of type 8, which FIXTURE sets to 3003, not the row id 3. /devices/1,2
	// is answered as device 12, while /object-types/1,023 and /device-max-active-requests/012 are
	// unknown. The filter on /gateway-tables changes nothing, so gateway 99 still yields every
	// row. /object-names/6 is a 404 because that object's name is NULL, and a NULL request limit
	// reads as 0 in JSON.
	const std::vector<ReadCase> cases = {
		// defs and the table browser
		{"/defs?alt=json", 200, "jq", "[.[] | select(type == \"string\")] | join(\",\")",
			"=4194303,22,1023,4294967295,4294967295,65535,0,1,16"},
		{"/defs?alt=xml", 200, "xpath", "string(/*/@name)", "=defs"},
		{"/defs?alt=json&metadata=cat-all", 200, "jq", "[.[\"bacnet-max-instance\"][\"$value\"], .[\"sql-tables\"][\"$truncated\"]] | join(\",\")",
			"=4194303,True"},
		{"/defs/bacnet-max-priority?alt=json", 200, "jq", ".[\"$value\"]", "=16"},
		{"/defs/bacnet-no-dev-id?alt=plain", 200, "body", "", "=4294967295"},
		{"/defs/bacnet-no-dev-id/x?alt=plain", 404, "", "", ""},
		{"/defs/unknown?alt=xml", 404, "body", "", "=? 9 Data not found"},
		{"/defs/sql-tables?alt=json", 200, "jq", "keys_unsorted | .[]",
			"SELECT name FROM sqlite_master WHERE type='table' AND (name GLOB 'bn_*' OR name GLOB 'dv_*' OR name GLOB 'hw_*'"
			" OR name GLOB 'tk_*' OR name GLOB 'lg_*') ORDER BY name"},
		{"/defs/sql-tables?alt=xml", 200, "xpath", "count(//*[@name='ap_app' or @name='rp_report'])", "=0"},
		{"/defs/sql-tables?alt=xml", 200, "xpath", "count(/*/*[@truncated='True'])",
			"SELECT count(*) FROM sqlite_master WHERE type='table' AND (name GLOB 'bn_*' OR name GLOB 'dv_*'"
			" OR name GLOB 'hw_*' OR name GLOB 'tk_*' OR name GLOB 'lg_*')"},
		{"/defs/sql-tables/bn_gw_table?alt=json", 200, "jq",
			".[] | \"\\(.cid)|\\(.name)|\\(.type)|\\(.notnull)|\\(.[\"default-value\"])|\\(.pk)\"",
			"SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('bn_gw_table')"},
		{"/defs/sql-tables/bn_gw_table?alt=xml", 200, "xpath", "name(//*[@name='instance_nr']/*[@name='default-value'])",
			"=Null"},
		// A table that the browser does not list, or none, names no node.
		{"/defs/sql-tables/ap_app?alt=json", 404, "", "", ""},
		{"/defs/sql-tables/no_such_table?alt=xml", 404, "body", "", "=? 9 Data not found"},
		{"/defs/sql-tables/bn_gw'%3B--?alt=json", 404, "", "", ""},
		// gateway tables: complete rows and the one with NULL columns
		{"/gateway-tables?alt=json", 200, "jq", ".[] | \"\\(.[\"object-identifier\"])|\\(.[\"device-instance-nr\"])|\\(.[\"mac-address\"])\"",
			"SELECT id_bn_gw_table, instance_nr, mac_address FROM bn_gw_table ORDER BY id_bn_gw_table"},
		{"/gateway-tables?alt=xml&filter=gateway-identifier%20eq%2099", 200, "xpath", "count(/*/*)",
			"SELECT count(*) FROM bn_gw_table"},
		{"/gateway-tables/1?alt=json", 200, "jq", ".[\"retries\"]", "SELECT retries FROM bn_gw_table WHERE id_bn_gw_table=1"},
		{"/gateway-tables/2?alt=xml", 200, "xpath", "name(/*/*[@name='mac-address'])", "=Null"},
		{"/gateway-tables/1/mac-address?alt=plain", 200, "body", "", "SELECT mac_address FROM bn_gw_table WHERE id_bn_gw_table=1"},
		{"/gateway-tables/1/no-such-property?alt=xml", 404, "body", "", "=? 9 Data not found"},
		{"/gateway-tables/99?alt=json", 404, "", "", ""},
		{"/gateway-tables/abc?alt=json", 404, "", "", ""},
		{"/gateway-tables?alt=plain", 403, "", "", ""},
		// object types
		{"/object-types?alt=json", 200, "jq", ".[] | .[\"object-identifier\"]",
			"SELECT id_bn_object_type FROM bn_object_type WHERE supported=1 ORDER BY id_bn_object_type"},
		{"/object-types/2?alt=json", 200, "jq", ".description",
			"SELECT description FROM bn_object_type WHERE id_bn_object_type=2"},
		{"/object-types/2?alt=xml", 200, "xpath", "string(/*/*[@name='description']/@value)",
			"SELECT description FROM bn_object_type WHERE id_bn_object_type=2"},
		{"/object-types/2/description?alt=plain", 200, "body", "",
			"SELECT description FROM bn_object_type WHERE id_bn_object_type=2"},
		{"/object-types/2?alt=xml", 200, "xpath", "string(/*/@type)", "=4242-BACNET-OBJECT-TYPE"},
		{"/object-types/2?alt=json", 200, "jq", "has(\"$type\")", "=false"},
		{"/object-types/2?alt=json&metadata=cat-all", 200, "jq", ".[\"$type\"]", "=4242-BACNET-OBJECT-TYPE"},
		{"/object-types/1,023?alt=json", 404, "", "", ""},
		// the property catalogue, whole and of one object type
		{"/properties-in-object-type?alt=json", 200, "jq", "keys_unsorted | .[]", catalogue.c_str()},
		{"/properties-in-object-type?alt=json&filter=object-type-identifier%20eq%202", 200, "jq", "keys_unsorted | .[]",
			catalogueOfType2.c_str()},
		{"/properties-in-object-type?alt=xml&filter=object-type-identifier%20eq%202", 200, "xpath",
			"count(/*/*[*[@name='object-type-identifier']/@value!='2'])", "=0"},
		{"/properties-in-object-type?alt=json&filter=object-type-identifier%20ne%202", 200, "jq", "keys_unsorted | .[]",
			catalogue.c_str()},
		{"/properties-in-object-type/999999?alt=json", 404, "", "", ""},
		{"/properties-in-object-type/x?alt=json", 404, "", "", ""},
		// request limits: the instance's exact text chooses
		{"/device-max-active-requests?alt=json", 200, "jq", "keys_unsorted | .[]",
			"SELECT device_instance FROM bn_device_max_active_requests ORDER BY device_instance"},
		{"/device-max-active-requests/12?alt=xml", 200, "xpath", "string(/*/*[@name='comment']/@value)",
			"SELECT comment FROM bn_device_max_active_requests WHERE device_instance=12"},
		{"/device-max-active-requests/12/comment?alt=plain", 200, "body", "",
			"SELECT comment FROM bn_device_max_active_requests WHERE device_instance=12"},
		{"/device-max-active-requests/4194303?alt=json", 200, "jq", ".[\"max-active-requests\"]", "=0"},
		{"/device-max-active-requests/012?alt=json", 404, "", "", ""},
		{"/device-max-active-requests/+12?alt=json", 404, "", "", ""},
		// object names: stored names only, of all devices or of one
		{"/object-names?alt=json", 200, "jq", ".[] | \"\\(.id)|\\(.name)\"",
			"SELECT o.id_bn_device_object, p.value FROM bn_device_object o JOIN bn_device_object_property p"
			" ON p.id_bn_device_object=o.id_bn_device_object JOIN bn_properties_in_object po"
			" ON po.id_bn_properties_in_object=p.id_bn_properties_in_object"
			" WHERE po.id_bn_property_type=77 AND p.value IS NOT NULL ORDER BY 1"},
		{"/object-names?alt=xml&filter=device-identifier%20eq%207", 200, "xpath", "string(/*/*/*[@name='name']/@value)", "=Pump"},
		{"/object-names/5/name?alt=plain", 200, "body", "", "=Boiler \"A\" & <B>"},
		{"/object-names/5?alt=json", 200, "jq", ".id", "=5"},
		{"/object-names/5/x?alt=plain", 404, "", "", ""},
		{"/object-names/6?alt=json", 404, "", "", ""},
		{"/object-names?alt=plain", 403, "", "", ""},
		// the root document
		{"?alt=json", 200, "jq", "keys_unsorted | join(\",\")", "=defs,devices,gateways,gateway-tables,objects,"
			"object-properties,object-types,properties-in-object-type,object-auto-config-names,device-max-active-requests"},
		{"?alt=json", 200, "jq", ".devices | keys_unsorted | .[]", "SELECT id_bn_device FROM bn_device ORDER BY rowid"},
		{"?alt=json", 200, "jq", ".[\"gateway-tables\"] | keys_unsorted | .[]", "SELECT id_bn_gw_table FROM bn_gw_table"},
		{"?alt=xml&metadata=cat-all", 200, "xpath", "concat(/*/*[@truncated='True'][1]/@name, ',',"
			" count(/*/*[@truncated='True']), ',', /*/*[@truncated='True'][6]/@name)", "=objects,6,device-max-active-requests"},
		// devices, gateways, objects and object properties through their wrappers
		{"/devices?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_bn_device FROM bn_device ORDER BY rowid"},
		{"/devices?alt=json&filter=gateway-identifier%20eq%204", 200, "jq", "keys_unsorted | .[]",
			"SELECT id_bn_device FROM bn_device WHERE id_bn_gw=4 ORDER BY rowid"},
		{"/devices?alt=xml&filter=SQL%20eq%20id_bn_gw%20eq%204%20and%20id_bn_device%20eq%2012", 200, "xpath",
			"string(/*/*/@name)", "=12"},
		{"/devices/3?alt=json", 200, "jq", ".[\"device-identifier\"]",
			"SELECT instance_nr FROM bn_device_object WHERE id_bn_device=3 AND id_bn_object_type=8"},
		{"/devices/1,2?alt=json", 200, "jq", ".[\"object-identifier\"]", "=12"},
		{"/devices/3/gateway-identifier?alt=plain", 200, "body", "", "SELECT id_bn_gw FROM bn_device WHERE id_bn_device=3"},
		{"/devices/3?alt=json&filter=gateway-identifier%20eq%205", 404, "", "", ""},
		{"/devices/99?alt=json", 404, "", "", ""},
		{"/devices/abc?alt=xml", 404, "", "", ""},
		{"/devices?alt=json&filter=SQL%20eq%20no_such_column%20eq%201", 403, "body", "",
			"=? 6 Parameter out of range. Filter names no column of bn_device: no_such_column"},
		{"/devices?alt=json&filter=SQL%20eq%20id_bn_gw%20eq%204%20or%201%20eq%201", 403, "", "", ""},
		{"/gateways?alt=json", 200, "jq", "keys_unsorted | .[]", "SELECT id_bn_gw FROM bn_gw ORDER BY rowid"},
		{"/gateways/4/name?alt=plain", 200, "body", "", "SELECT name FROM bn_gw WHERE id_bn_gw=4"},
		{"/gateways/4?alt=xml", 200, "xpath", "name(/*/*[@name='bus-identifier'])", "=Null"},
		{"/gateways?alt=json&filter=device-identifier%20eq%203", 200, "jq", "length", "=0"},
		{"/objects?alt=json", 200, "jq", "keys_unsorted | .[]",
			"SELECT id_bn_device_object FROM bn_device_object ORDER BY id_bn_object_type, instance_nr"},
		{"/objects?alt=json&filter=device-identifier%20eq%207", 200, "jq", "keys_unsorted | .[]", "=9"},
		{"/objects/10/object-instance-nr?alt=plain", 200, "body", "",
			"SELECT instance_nr FROM bn_device_object WHERE id_bn_device_object=10"},
		{"/object-properties?alt=json", 200, "jq", "keys_unsorted | sort_by(tonumber) | .[]",
			"SELECT id_bn_device_object_property FROM bn_device_object_property ORDER BY 1"},
		{"/object-properties?alt=json&filter=device-object-identifier%20eq%209", 200, "jq", "keys_unsorted | .[]", "=52"},
		{"/object-properties/50?alt=xml", 200, "xpath", "string(/*/@name)", "=50"},
		{"/object-properties/50?alt=json", 200, "jq", ".[\"device-object-identifier\"]", "=5"},
		{"/devices/3?alt=json&metadata=cat-all", 200, "jq", "[.[\"$base\"], .[\"$type\"]] | join(\",\")",
			"=Object,4242-BACNET-DEVICE"},
		{"/object-properties/50?alt=xml&metadata=cat-all", 200, "xpath", "string(/*/@type)", "=4242-BACNET-OBJECT-PROPERTY"},
		{"/gateway-tables/1?alt=json&metadata=cat-all", 200, "jq", ".[\"gateway-identifier\"][\"$comment\"]",
			"SELECT 'Link: /bacnet-configs/gateways/' || id_bn_gw FROM bn_gw_table WHERE id_bn_gw_table=1"},
		{"/object-properties/77777?alt=json", 404, "", "", ""},
		{"/object-properties/x?alt=json", 404, "", "", ""},
		// the dispatch
		{"/unknown-sub-resource?alt=json", 404, "", "", ""},
		{"?alt=plain", 403, "", "", ""},
	};

	// The rows of FIXTURE are what the ids in the table refer to, such as gateway 4, devices 3, 7
	// and 12 and property 50. A changed id or value there has to be followed in the literal
	// expectations; those written as SQL follow by themselves.
	WebDaemon web(false, {}, FIXTURE);
	// The path of each case is relative to this base, which is why the root document appears in
	// the table as a bare "?alt=json".
	runReadCases(web, {"/bacnetws/bacnet-configs"}, cases);
}

// A wrong status or an absent expected file ends the test at once, while a differing document is
// only recorded, so one run reports all lists that changed. When rewriting, nothing is compared:
// any reply with status 200 passes, and the new files have to be checked by reading their
// differences.
TEST(BACnetConfigsReadProcess, ListsKeepEveryByteOfTheirDocuments)
{
	// The documents as the service wrote them before its list writing was made faster, byte for byte;
	// ZT_WRITE_LIST_BYTES=1 writes them anew from the running service instead.
	const struct
	{
		// Relative to /bacnetws/bacnet-configs and complete with its query, since format, metadata
		// and filter each change the bytes.
		const char* path;
		// Name within the list-bytes directory. Each entry needs its own, or a rewrite would leave
		// only the last document under a shared name.
		const char* file;
	} lists[] = {
		{"/objects?alt=json", "objects.json"},
		{"/objects?alt=xml", "objects.xml"},
		{"/objects?alt=json&metadata=cat-all", "objects-metadata.json"},
		{"/objects?alt=xml&metadata=cat-all", "objects-metadata.xml"},
		{"/objects?alt=json&filter=device-identifier%20eq%207", "objects-filtered.json"},
		{"/objects/23?alt=json", "object-23.json"},
		{"/object-properties?alt=json", "object-properties.json"},
		{"/object-properties?alt=xml&metadata=cat-all", "object-properties-metadata.xml"},
		{"/gateways?alt=json&metadata=cat-all", "gateways-metadata.json"},
		{"/gateway-tables?alt=xml", "gateway-tables.xml"},
	};
	// Only the presence of the variable counts, not its value: ZT_WRITE_LIST_BYTES=0 rewrites the
	// files just as 1 does. It has to be unset for a comparison.
	const bool rewrite = std::getenv("ZT_WRITE_LIST_BYTES") != nullptr;
	// FIXTURE goes first because the objects of LIST_FIXTURE belong to devices 7 and 12, which it
	// inserts. A change to either text can alter the expected documents, which then have to be
	// written anew.
	WebDaemon web(false, {}, std::string(FIXTURE) + LIST_FIXTURE);
	for (const auto& list : lists)
	{
		const Reply reply = web.curl(false, "/bacnetws/bacnet-configs" + std::string(list.path));
		// Stands before the rewrite branch so that an error answer is never stored as an expected
		// document. Files of earlier entries in the same run are already replaced by then.
		ASSERT_EQ(200, reply.status) << list.path << "\n" << reply.body;
		if (rewrite)
		{
			// Binary mode keeps line ends as they were received. The stream is a temporary, so the
			// file is flushed and closed at the end of this statement.
			std::ofstream(listBytesFile(list.file), std::ios::binary) << reply.body;
			continue;
		}
		// Binary here as well, because a translated line end would count as a difference.
		std::ifstream file(listBytesFile(list.file), std::ios::binary);
		// Without this, an absent file would read as an empty document and be reported as a
		// difference at byte 0, which hides the real cause.
		ASSERT_TRUE(file.good()) << listBytesFile(list.file);
		std::ostringstream expected;
		expected << file.rdbuf();
		// str() returns a temporary; binding it to a const reference keeps it alive to the end of
		// the loop body.
		const std::string& want = expected.str();
		// Compared by hand and not with EXPECT_EQ, so that the failure message can point at the
		// first difference in place of printing two whole documents.
		if (reply.body != want)
		{
			// Becomes the offset of the first differing byte. If one document is the beginning of
			// the other, it stops at the shorter length: "ab" against "abcd" gives 2. The size
			// checks come first in the loop condition, so neither string is indexed past its end.
			std::size_t at = 0;
			while (at < want.size() && at < reply.body.size() && want[at] == reply.body[at])
				++at;
			// Shows up to 120 bytes from each side, starting 40 before the difference: at 100 the
			// excerpt covers bytes 60 to 179, at 25 it starts at 0. The offset never exceeds
			// either size, so substr cannot throw here.
			ADD_FAILURE() << list.path << " differs from " << list.file << " at byte " << at << " (" << reply.body.size()
				<< " bytes against " << want.size() << "): \"" << reply.body.substr(at > 40 ? at - 40 : 0, 120)
				<< "\" against \"" << want.substr(at > 40 ? at - 40 : 0, 120) << "\"";
		}
	}
}

// The plain GET is fetched first and its body size becomes the yardstick for the repeated GET and
// for HEAD, which has no body to measure.
TEST(BACnetConfigsReadProcess, AListIsSentWithItsLength)
{
	// A list is held whole before it is sent: its reply announces its length (of the bytes sent, compressed
	// or not, and to a HEAD as to a GET) instead of coming in chunks.
	const auto header = [](const Reply& reply, const std::string& name)
	{
		// Header names are case-insensitive, so the search runs on a lower-case copy. The copy has
		// the same length, which lets positions found in it be used on the original, where the
		// value keeps its case.
		std::string lower = reply.headers;
		// std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
		// char before the call.
		for (char& c : lower)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		// The line end before and the colon after make it match a whole field name, so
		// "content-length" is not found inside a longer name that ends the same way. The caller
		// has to pass the name in lower case.
		const std::size_t at = lower.find("\n" + name + ":");
		// No length can equal this text, so one lambda serves both checks: that a header is absent
		// and that it has a given value.
		if (at == std::string::npos)
			return std::string("(none)");
		// The 2 stands for the line end and the colon around the name. In "\ncontent-length: 512"
		// the search starts 16 characters after the match, at the space, and stops at the 5.
		const std::size_t start = lower.find_first_not_of(' ', at + name.size() + 2);
		// The value ends at the first carriage return or line feed, whichever comes first, so
		// "512\r\n" gives "512".
		return reply.headers.substr(start, reply.headers.find_first_of("\r\n", start) - start);
	};
	WebDaemon web(false, {}, std::string(FIXTURE) + LIST_FIXTURE);
	const std::string list = "/bacnetws/bacnet-configs/objects?alt=json";
	// Asserted and not merely expected, because the size of an error body would make the later
	// comparisons meaningless.
	const Reply plain = web.curl(false, list);
	ASSERT_EQ(200, plain.status) << plain.body;
	const struct
	{
		const char* what;
		// Further arguments for curl; -I turns the request into a HEAD.
		std::vector<std::string> args;
		// Appended to a path that already has a query, so it has to start with "&" or be empty.
		const char* query;
		// The expected length, or 0 where it is not known beforehand: the compressed size is taken
		// from the reply itself.
		std::size_t length;
	} cases[] = {
		{"GET", {}, "", plain.body.size()},
		{"GET compressed", {}, "&compress=gzip", 0},
		{"HEAD", {"-I"}, "", plain.body.size()},
	};
	for (const auto& c : cases)
	{
		const Reply reply = web.curl(false, list + c.query, c.args);
		EXPECT_EQ(200, reply.status) << c.what;
		// A chunked reply would carry this header, and its length would not be known at the start.
		EXPECT_EQ("(none)", header(reply, "transfer-encoding")) << c.what << "\n" << reply.headers;
		// For the compressed GET the announced length has to equal the bytes received. HEAD needs
		// the fixed length, since its own body would measure 0.
		EXPECT_EQ(std::to_string(c.length ? c.length : reply.body.size()), header(reply, "content-length"))
			<< c.what << "\n" << reply.headers;
	}
}

// Contrast with the first test, where an unknown id in an existing table gives 404: once the table
// itself is gone, even the read of a single row has to give 500.
TEST(BACnetConfigsReadProcess, AListThatCannotBeReadIsAnErrorNotAnEmptyCollection)
{
	// The tables are gone under the running service; an empty collection would tell the client that there is
	// nothing configured.
	WebDaemon web(false, {}, "DROP TABLE bn_gw_table; DROP TABLE bn_device_max_active_requests;");
	// Covers both dropped tables, a list and a single row, and both formats, since each may reach
	// the database by its own way.
	const char* const paths[] = {"/gateway-tables?alt=json", "/gateway-tables/1?alt=xml",
		"/device-max-active-requests?alt=json"};
	for (const char* path : paths)
	{
		const Reply reply = web.curl(false, "/bacnetws/bacnet-configs" + std::string(path));
		EXPECT_EQ(500, reply.status) << path << "\n" << reply.body;
		EXPECT_NE(std::string::npos, reply.body.find("Internal Error")) << path << "\n" << reply.body;
	}
	// The object types lie in a table that is still there, so this shows that the failures stay
	// confined to their own requests and the daemon keeps serving.
	EXPECT_EQ(200, web.curl(false, "/bacnetws/bacnet-configs/object-types?alt=json").status);
}

// With readback=true the PUT answers 200 and carries the value in its body, in the format that alt
// names. The test checks that body first and the stored rows afterwards, so an answer that merely
// echoes the request is not enough.
TEST(BACnetConfigsReadProcess, AChangeIsReadBackThroughTheReadOfItsPath)
{
	WebDaemon web(false, {}, FIXTURE);
	const Reply property = web.curl(false, "/bacnetws/bacnet-configs/gateways/4/name?alt=plain&readback=true",
		{"-X", "PUT"}, "gw-renamed");
	EXPECT_EQ(200, property.status) << property.body;
	EXPECT_EQ("gw-renamed", withoutLastLineEnds(property.body));
	// A second resource with its own table, addressed by device instance and not by a row id of
	// its own.
	const Reply limit = web.curl(false, "/bacnetws/bacnet-configs/device-max-active-requests/12/comment?alt=plain"
		"&readback=true", {"-X", "PUT"}, "second panel");
	EXPECT_EQ(200, limit.status) << limit.body;
	EXPECT_EQ("second panel", withoutLastLineEnds(limit.body));
	// Stopped before the query, so that the rows show what outlasts the daemon and not what the
	// running process would answer.
	web.stop();

	// One query checks both changes. In SQL, joining with NULL gives NULL, so if either value were
	// missing the whole result would differ from the expected text.
	EXPECT_EQ("gw-renamed|second panel", web.sql("SELECT (SELECT name FROM bn_gw WHERE id_bn_gw=4) || '|' ||"
		" (SELECT comment FROM bn_device_max_active_requests WHERE device_instance=12)"));
}

TEST(BACnetConfigsReadProcess, ARowThatCannotBeWrittenGetsOneErrorAnswerAndTheServiceGoesOn)
{
	// A stored list of reals whose text reads as no number: writing its value fails halfway through the row.
	const std::string broken = std::string(FIXTURE)
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
		" VALUES (11, 7, 1, 4);"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
		" id_bn_properties_in_object, value) SELECT 53, 11, id_bn_properties_in_object, 'x|y' FROM bn_properties_in_object"
		" WHERE id_bn_object_type=1 AND id_bn_property_type=87;";
	// Object 11 is an Analog Output on device 7, and only its property 53 is broken; the
	// properties from FIXTURE stay readable beside it.
	WebDaemon web(false, {}, broken);
	// Reads the broken row alone and then within the list. One bad row makes the whole list an
	// error, even though the other rows could be written.
	for (const char* path : {"/object-properties/53?alt=json", "/object-properties?alt=xml"})
	{
		const Reply reply = web.curl(false, "/bacnetws/bacnet-configs" + std::string(path));
		EXPECT_EQ(404, reply.status) << path << "\n" << reply.headers << reply.body;
		// The whole body is compared, so the beginning of a half-written document before the error
		// text would fail here.
		EXPECT_EQ("? 9 Data not found", withoutLastLineEnds(reply.body)) << path;
	}
	// A row that was readable all along, asked for after both failures, shows that they left
	// nothing behind that spoils a later reply.
	const Reply after = web.curl(false, "/bacnetws/bacnet-configs/object-properties/50?alt=json");
	EXPECT_EQ(200, after.status) << after.body;
	EXPECT_EQ("5", jq(after.body, ".[\"device-object-identifier\"]"));
	web.stop();
	// The failed reads must leave the stored text as it was, neither corrected nor removed.
	EXPECT_EQ("x|y", web.sql("SELECT value FROM bn_device_object_property"
		" WHERE id_bn_device_object_property=53"));
}
