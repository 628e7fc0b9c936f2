// Stored object-property values through the running daemon Tovak, with curl and sqlite3: every value written
// over REST is one that the BACnet server reads at its next start, checked by each property's data type from the
// catalogue, and a database that holds values the server cannot read (put there by hand) still starts, logs each
// such row and serves the rest.

#include "WebDaemon.h"

#include "RawStation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

const std::string CONFIGS = "/bacnetws/bacnet-configs/";

/// The demo's rows in place of the harness's controller and device, and a trend log of the own device whose
/// counts hold NULL, as configuration tools store the values an object computes.
std::string demoRows()
{
	std::string sql = ZT::Test::demoInPlace()
		+ "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		  " SELECT 900, id_bn_device, 20, 1, 1 FROM bn_device_object WHERE id_bn_object_type = 8 LIMIT 1;";
	const std::pair<int, const char*> trendLog[] = {{77, "'Log'"}, {111, "NULL"}, {36, "'0'"}, {133, "'0'"},
		{126, "'100'"}, {131, "NULL"}, {141, "NULL"}, {145, "NULL"}, {197, "'0'"}, {144, "'0'"}, {134, "'6000'"},
		{205, "NULL"}, {132, "NULL"}, {140, "'0'"}};
	for (const auto& property : trendLog)
		sql += "INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
			" SELECT 900, id_bn_properties_in_object, -1, " + std::string(property.second)
			+ " FROM bn_properties_in_object WHERE id_bn_object_type = 20 AND id_bn_property_type = "
			+ std::to_string(property.first) + ";";
	return sql;
}

/// A stored text of the catalogue row c's tag that the server reads: NULL for a constructed value, the first
/// member of an enumeration.
std::string readableValue()
{
	return "CASE c.tag"
		" WHEN 1 THEN '0' WHEN 2 THEN '0' WHEN 3 THEN '0' WHEN 4 THEN '0' WHEN 5 THEN '0' WHEN 6 THEN '00'"
		" WHEN 7 THEN 'x' WHEN 8 THEN '00' WHEN 10 THEN '2024-01-31' WHEN 11 THEN '12:30:00' WHEN 12 THEN 'analog-value,1'"
		" WHEN 9 THEN (SELECT ifnull(min(m.value), '0') FROM bn_adm_definition m WHERE m.parent IN (SELECT"
		"  d.id_bn_adm_definition FROM bn_adm_definition d WHERE d.parent = (SELECT id_bn_adm_definition"
		"  FROM bn_adm_definition WHERE id_bn_datatype = c.id_bn_datatype) AND d.id_bn_adm_definition != d.parent))"
		" ELSE NULL END";
}

/// An object of every object type the server serves and the demo has not, on the demo's device, with a row
/// for each of its required properties (its default, NULL where the object computes the value); then, for every data type of the catalogue (data type, tag and
/// structure) that a served object type has but no stored row holds, a row of the first such property on
/// the first object of that type. The sweep then covers each data type the catalogue gives the served
/// objects, a property added to the catalogue later among them.
std::string catalogueRows()
{
	const std::string eligible = "managed_internally = 0 AND id_bn_property_type NOT IN (75, 77, 79)";
	return "INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		" SELECT 1000 + t.id_bn_object_type, (SELECT id_bn_device FROM bn_device_object WHERE id_bn_object_type = 8"
		" LIMIT 1), t.id_bn_object_type, 1, 1 FROM bn_object_type t WHERE t.supported = 1 AND t.id_bn_object_type"
		" NOT IN (SELECT id_bn_object_type FROM bn_device_object);"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
		" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, -1, CASE WHEN (c.managed_internally & 1) = 1 THEN NULL"
		"  WHEN c.default_value IS NOT NULL THEN c.default_value"
		"  WHEN c.id_bn_property_type = 75 THEN o.id_bn_object_type || ',1'"
		"  WHEN c.id_bn_property_type = 77 THEN 'Swept ' || o.id_bn_object_type"
		"  WHEN c.id_bn_property_type = 79 THEN o.id_bn_object_type ELSE " + readableValue() + " END"
		" FROM bn_device_object o JOIN bn_properties_in_object c USING (id_bn_object_type)"
		" WHERE o.id_bn_device_object > 1000 AND c.optional < 4;"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
		" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, -1, " + readableValue()
		+ " FROM (SELECT *, row_number() OVER (PARTITION BY id_bn_datatype, tag, tag_structure"
		"  ORDER BY id_bn_object_type, id_bn_property_type) AS n FROM bn_properties_in_object k WHERE " + eligible
		+ "  AND id_bn_object_type IN (SELECT id_bn_object_type FROM bn_device_object)"
		"  AND NOT EXISTS (SELECT 1 FROM bn_device_object_property p JOIN bn_properties_in_object s"
		"   USING (id_bn_properties_in_object) WHERE ifnull(p.id_dv_port, -1) < 0 AND s.id_bn_datatype = k.id_bn_datatype"
		"   AND s.tag = k.tag AND s.tag_structure = k.tag_structure)) c"
		" JOIN (SELECT id_bn_object_type, min(id_bn_device_object) AS id_bn_device_object FROM bn_device_object"
		"  GROUP BY id_bn_object_type) o USING (id_bn_object_type)"
		" WHERE c.n = 1;";
}

/// One row of each kind of stored value (no port, no app parameter) that the served objects hold: the first
/// row of each data type, tag, structure and empty rule of the catalogue, as "row|object type|instance|tag",
/// from the stopped daemon's database. The values read by their kind, so one row answers for its kind.
std::vector<std::string> storedValueRows(WebDaemon& web)
{
	std::istringstream lines(web.sql("SELECT min(p.id_bn_device_object_property) || '|' || o.id_bn_object_type || '|' ||"
		" o.instance_nr || '|' || c.tag FROM bn_device_object_property p JOIN bn_device_object o USING (id_bn_device_object)"
		" JOIN bn_properties_in_object c USING (id_bn_properties_in_object) WHERE ifnull(p.id_dv_port, -1) < 0"
		" AND ifnull(p.id_ap_app_property_instance, -1) < 0 AND c.id_bn_property_type NOT IN (75, 77, 79)"
		" GROUP BY c.id_bn_datatype, c.tag, c.tag_structure, c.empty_allowed, c.managed_internally > 0 ORDER BY 1"));
	std::vector<std::string> rows;
	for (std::string line; std::getline(lines, line);)
		rows.push_back(line);
	return rows;
}

std::vector<std::string> fields(const std::string& line)
{
	std::vector<std::string> pieces;
	std::istringstream in(line);
	for (std::string piece; std::getline(in, piece, '|');)
		pieces.push_back(piece);
	return pieces;
}

void restart(WebDaemon& web)
{
	web.restart();
}

/// Every served object of the demo reads whole over the .bacnet tree of the running daemon.
void expectEveryObjectReads(WebDaemon& web, const std::set<std::string>& objects)
{
	for (const std::string& object : objects)
	{
		const Reply reply = web.curl(false, "/bacnetws/.blt/" + object + "?alt=json");
		EXPECT_EQ(reply.status, 200) << object << "\n" << reply.body.substr(0, 400) << web.daemon->output();
	}
	EXPECT_EQ(web.curl(false, "/bacnetws/.bltd/object-name?alt=plain").status, 200) << web.daemon->output();
}

} // namespace

TEST(StoredValueProcess, EveryPropertyTakesOnlyWhatItsDatatypeReadsAndTheDaemonStartsAgainOnIt)
{
	WebDaemon web(false, {}, demoRows() + catalogueRows());
	web.stop();
	const std::vector<std::string> rows = storedValueRows(web);
	ASSERT_GT(rows.size(), 20u);
	EXPECT_EQ(web.sql("SELECT group_concat(DISTINCT k.id_bn_datatype || '/' || k.tag || '/' || k.tag_structure)"
		" FROM bn_properties_in_object k WHERE k.managed_internally = 0 AND k.id_bn_property_type NOT IN (75, 77, 79)"
		" AND k.id_bn_object_type IN (SELECT id_bn_object_type FROM bn_object_type WHERE supported = 1) AND NOT EXISTS (SELECT 1"
		" FROM bn_device_object_property p JOIN bn_properties_in_object s USING (id_bn_properties_in_object)"
		" WHERE ifnull(p.id_dv_port, -1) < 0 AND s.id_bn_datatype = k.id_bn_datatype AND s.tag = k.tag"
		" AND s.tag_structure = k.tag_structure)"), "") << "data types of the served object types without a stored row";
	std::set<std::string> objects;
	std::istringstream names(web.sql("SELECT DISTINCT t.name || ',' || o.instance_nr FROM bn_device_object o"
		" JOIN bn_object_type t USING (id_bn_object_type) WHERE o.enabled = 1"));
	for (std::string name; std::getline(names, name);)
		objects.insert(name);
	ASSERT_GT(objects.size(), 15u);
	const std::string trendLogs = web.home.home() + "/tl";
	ASSERT_EQ(::mkdir(trendLogs.c_str(), 0755), 0);
	web.home.environment["TOVAK_TL"] = trendLogs;
	restart(web);
	// The first start had no directory for the trend logs' files, and said so: what counts below is what the starts
	// after its stop say.
	const std::string startedWithTrendLogs = "(SELECT min(id_lg_log) FROM lg_log WHERE id_lg_log_def IN (105, 106))";

	// A value of every datatype's stored form, and the forms that one reader or the other reads otherwise.
	const char* const VALUES[] = {"abc", "1e999", "21,5", "-1", "4294967296", "007", "2", "99999", "true,false",
		"2024-02-30", "2024-01-31", "25:61:00", "12:30:00", "analog-value,1", "2,4194304", "1|2", "0C00800001",
		"NULL", "", "21.5", "1"};
	for (const std::string& row : rows)
	{
		const std::string key = fields(row)[0];
		for (const char* value : VALUES)
		{
			const Reply reply = web.curl(false, CONFIGS + "object-properties/" + key + "/value?alt=plain", {"-X", "PUT"},
				value);
			EXPECT_TRUE(reply.status == 204 || reply.status == 403) << row << " " << value << " " << reply.status << reply.body;
			if (std::string(value) != "abc")
				continue;
			// The same text again answers as the first did: it changes nothing.
			const Reply again = web.curl(false, CONFIGS + "object-properties/" + key + "/value?alt=plain", {"-X", "PUT"},
				value);
			EXPECT_EQ(again.status, reply.status) << row << " " << value << again.body;
		}
	}

	// The other paths that write a value: whole rows in JSON and XML, a posted property and a posted object with
	// its properties nested.
	const std::string relinquish = ZT::Test::catalogueProperty(2, 104);
	const std::string covIncrement = ZT::Test::catalogueProperty(2, 22);
	const std::vector<ZT::Test::WriteCase> cases = {
		{"a word for a REAL, plain", "PUT", CONFIGS + "object-properties/40/value?alt=plain", "abc", 403,
			"Value not readable"},
		{"a word for a REAL in a JSON row", "PUT", CONFIGS + "object-properties/40?alt=json", R"({"value":"abc"})", 403,
			"Value not readable"},
		{"a decimal comma in an XML row", "PUT", CONFIGS + "object-properties/41?alt=xml",
			R"(<Object><String name="value" value="21,5"/></Object>)", 403, "Value not readable"},
		{"a REAL beyond its range in a posted object", "POST", CONFIGS + "objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"77",)"
			R"("properties":{"1":{"object-identifier":"-2","property-in-object-type-identifier":")" + relinquish
			+ R"(","value":"1e999"}}})", 403, "Value not readable"},
		{"a REAL in a posted object", "POST", CONFIGS + "objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"78",)"
			R"("properties":{"1":{"object-identifier":"-2","property-in-object-type-identifier":")" + relinquish
			+ R"(","value":"2.5"}}})", 200, ""},
		{"a word for a REAL in a posted property", "POST", CONFIGS + "object-properties?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-identifier-of-object":"x",)"
			R"("property-in-object-type-identifier":")" + covIncrement + R"(","object-id":"1","value":"abc"})", 403, ""},
	};
	ZT::Test::runWriteCases(web, cases);

	// Writes through the .bacnet tree reach the stored rows through the server's own WriteProperty: what it
	// takes must read at the next start too, a text with the list separator, an infinity and a NaN among them.
	const struct
	{
		const char* object;
		const char* property;
		std::vector<std::string> values;
	} TREE[] = {
		{"analog-value,1", "description", {"a|b", "|", "x\\|y", ""}},
		{"analog-value,1", "relinquish-default", {"inf", "-inf", "nan", "1e39", "3.4e38", "abc", "21,5"}},
		{"analog-value,2", "cov-increment", {"1e-45", "inf", "-0"}},
		{"analog-value,2", "present-value", {"nan", "-inf"}},
		{"binary-value,1", "out-of-service", {"true", "2"}},
		{"analog-value,2", "units", {"degrees-celsius", "99999"}},
		{"multi-state-value,1", "number-of-states", {"4294967295", "0"}},
		{"multi-state-value,1", "state-text", {"a|b", "one|two|three"}},
	};
	for (const auto& write : TREE)
	{
		for (const std::string& value : write.values)
		{
			const Reply reply = web.curl(false, "/bacnetws/.blt/" + std::string(write.object) + "/" + write.property
				+ "?alt=plain", {"-X", "PUT"}, value);
			EXPECT_TRUE(reply.status >= 200 && reply.status < 500) << write.object << " " << write.property << " " << value
				<< " " << reply.status << reply.body;
		}
	}

	// An infinity or a NaN, which a peer may write, reads back over the tree as it was written, and what a read
	// shows is taken back in every representation.
	const std::string relinquishDefault = "/bacnetws/.blt/analog-value,1/relinquish-default";
	for (const char* value : {"nan", "inf", "-inf"})
	{
		const Reply written = web.curl(false, relinquishDefault + "?alt=plain", {"-X", "PUT"}, value);
		EXPECT_EQ(written.status, 204) << value << " " << written.body;
		for (const char* alt : {"?alt=json", "?alt=xml", "?alt=plain"})
		{
			const Reply read = web.curl(false, relinquishDefault + alt);
			const Reply back = web.curl(false, relinquishDefault + alt, {"-X", "PUT"}, read.body);
			EXPECT_EQ(back.status, 204) << value << alt << " " << read.body << " " << back.body;
		}
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, relinquishDefault + "?alt=plain").body), value);
	}

	// The daemon starts on what was taken, and every object reads.
	restart(web);
	expectEveryObjectReads(web, objects);
	web.stop();
	// The object posted with its Relinquish_Default alone has no Object_Name row: it is not served, and the start says so.
	EXPECT_EQ(web.sql("SELECT group_concat(o.instance_nr) FROM lg_log l JOIN lg_log_param v USING (id_lg_log) JOIN"
		" bn_device_object o ON o.id_bn_device_object = CAST(v.value AS INTEGER) WHERE l.id_lg_log_def = 1532 AND v.param_nr = 0"
		" AND EXISTS (SELECT 1 FROM lg_log_param r WHERE r.id_lg_log = l.id_lg_log AND r.value = 'it has no Object_Name row')"),
		"78");
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log l WHERE id_lg_log_def IN (1531, 1532) AND l.id_lg_log > "
		+ startedWithTrendLogs + " AND NOT EXISTS (SELECT 1 FROM"
		" lg_log_param r WHERE r.id_lg_log = l.id_lg_log AND r.value = 'it has no Object_Name row')"), "0")
		<< "no stored value that the server cannot read: " << web.sql("SELECT group_concat(l.id_lg_log_def || ':' || v.value, ' ') FROM lg_log l JOIN lg_log_param v USING (id_lg_log) WHERE l.id_lg_log_def IN (1531, 1532)")
		<< "\n" << web.sql("SELECT group_concat(p.id_bn_device_object || ':' || c.id_bn_property_type || '=' || ifnull(p.value, 'NULL'), ' ')"
			" FROM bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object) WHERE"
			" p.id_bn_device_object IN (SELECT v.value FROM lg_log l JOIN lg_log_param v USING (id_lg_log) WHERE"
			" l.id_lg_log_def = 1532 AND v.param_nr = 0)");
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property WHERE value IN ('abc', '1e999', '21,5')"), "0");
}

TEST(StoredValueProcess, ADatabaseWithAValueOfEveryKindThatDoesNotReadStartsAndServesTheRest)
{
	// One stored value per datatype that the server cannot read, written by hand into the database.
	struct Bad
	{
		int objectType;
		int instance;
		int property;
		const char* value;
	};
	const Bad BAD[] = {
		{2, 1, 104, "abc"},      // REAL: Relinquish_Default
		{2, 1, 85, "1e999"},     // REAL: Present_Value beyond the range
		{2, 1, 22, "NULL"},      // REAL: COV_Increment without value
		{5, 1, 81, "maybe"},     // BOOLEAN: Out_Of_Service
		{2, 2, 117, "degrees"},  // ENUMERATED: Units
		{19, 1, 74, "many"},     // Unsigned: Number_Of_States
		{2, 2, 28, "a|b"},       // CharacterString: a list where one value is stored
		{2, 1, 35, "xyz"},       // BitString: Event_Enable neither hexadecimal nor flags
		{8, 4242, 56, "2024-02-30"}, // Date: Local_Date, a day the month does not have
		{8, 4242, 57, "25:61:00"},   // Time: Local_Time beyond the day
		{20, 1, 142, "2024-01-31 10:00:00"}, // BACnetDateTime: Start_Time as text, not its encoding
		{20, 1, 143, "A47C0101"},     // BACnetDateTime: Stop_Time with its time cut off
		{8, 4242, 209, "analog-value,1|nothing,5"}, // object identifiers: a list with a type that is none
		{2, 2, 75, "analog-value"}, // object identifier: Object_Identifier without its instance
	};
	// Each value replaces the row of the property, or is the object's row of it where the demo has none.
	std::string sql = demoRows();
	for (const Bad& bad : BAD)
	{
		const std::string object = "(SELECT id_bn_device_object FROM bn_device_object WHERE id_bn_object_type = "
			+ std::to_string(bad.objectType) + " AND instance_nr = " + std::to_string(bad.instance) + ")";
		const std::string property = "(SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE"
			" id_bn_object_type = " + std::to_string(bad.objectType) + " AND id_bn_property_type = "
			+ std::to_string(bad.property) + ")";
		sql += "DELETE FROM bn_device_object_property WHERE id_bn_device_object = " + object
			+ " AND id_bn_properties_in_object = " + property + ";"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
			" VALUES (" + object + ", " + property + ", -1, '" + bad.value + "');";
	}
	WebDaemon web(false, {}, sql);

	// The objects are served, without the properties that did not read; the trend log computes its counts.
	expectEveryObjectReads(web, {"analog-value,1", "analog-value,2", "binary-value,1", "multi-state-value,1",
		"trend-log,1", "device,4242"});
	EXPECT_EQ(web.curl(false, "/bacnetws/.blt/analog-value,1/relinquish-default?alt=plain").status, 404);
	EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, "/bacnetws/.blt/trend-log,1/record-count?alt=plain").body),
		"0");
	const Reply presentValue = web.curl(false, "/bacnetws/.blt/analog-value,2/present-value?alt=plain");
	EXPECT_EQ(presentValue.status, 200) << presentValue.body;
	web.stop();

	// Each row that did not read is logged with its key, none other.
	std::set<int> keys;
	for (const Bad& bad : BAD)
	{
		keys.insert(std::stoi(web.sql("SELECT p.id_bn_device_object_property FROM"
			" bn_device_object_property p JOIN bn_device_object o USING (id_bn_device_object) JOIN bn_properties_in_object c"
			" USING (id_bn_properties_in_object) WHERE o.id_bn_object_type = " + std::to_string(bad.objectType)
			+ " AND o.instance_nr = " + std::to_string(bad.instance) + " AND c.id_bn_property_type = "
			+ std::to_string(bad.property))));
	}
	std::string expected;
	for (int key : keys)
		expected += (expected.empty() ? "" : ",") + std::to_string(key);
	EXPECT_EQ(web.sql("SELECT group_concat(value) FROM (SELECT v.value FROM lg_log l JOIN lg_log_param v USING (id_lg_log)"
		" WHERE l.id_lg_log_def = 1531 AND v.param_nr = 0 ORDER BY CAST(v.value AS INTEGER))"), expected);
}

TEST(StoredValueProcess, ABadRowOfTheBusesPortsAppsOrTrendLogsLeavesTheRestStarted)
{
	// Rows besides the object properties that the daemon reads at its start, each with a text where its reader
	// takes a number, a flag or an address.
	const struct
	{
		const char* name;
		std::string sql;
	} CASES[] = {
		{"bus type as text", "UPDATE dv_bus SET id_dv_bus_type = 'abc' WHERE id_dv_bus = 2;"},
		{"bus number as text", "UPDATE dv_bus SET bus_id = 'x' WHERE id_dv_bus = 2;"},
		{"bus enabled as text", "UPDATE dv_bus SET enabled = 'maybe' WHERE id_dv_bus = 2;"},
		{"owserver address", "UPDATE dv_x_property_value SET value = 'abc:99999' WHERE id_dv_x_property = 4;"},
		{"device product as text", "UPDATE dv_device SET id_dv_product = 'abc' WHERE id_dv_device = 1;"},
		{"port property as text", "UPDATE dv_port SET id_dv_property = 'abc' WHERE id_dv_port = 1;"},
		{"port data type", "UPDATE dv_x_property_value SET value = 'abc' WHERE id_dv_x_property = 105;"},
		{"port scale", "UPDATE dv_x_property_value SET value = 'abc' WHERE id_dv_x_property = 108;"},
		{"port poll period", "UPDATE dv_x_property_value SET value = '-1' WHERE id_dv_x_property = 110;"},
		{"app start flag as text", "UPDATE ap_app_instance SET start_at_startup = 'maybe';"},
		{"app parameter", "UPDATE ap_app_property_instance SET value = 'abc';"},
		{"trend log interval", "UPDATE bn_device_object_property SET value = 'abc' WHERE id_bn_device_object = 900"
			" AND id_bn_properties_in_object IN (SELECT id_bn_properties_in_object FROM bn_properties_in_object"
			" WHERE id_bn_object_type = 20 AND id_bn_property_type = 134);"},
		{"trend log buffer size", "UPDATE bn_device_object_property SET value = '-5' WHERE id_bn_device_object = 900"
			" AND id_bn_properties_in_object IN (SELECT id_bn_properties_in_object FROM bn_properties_in_object"
			" WHERE id_bn_object_type = 20 AND id_bn_property_type = 126);"},
		{"trend log object instance as text", "UPDATE bn_device_object SET instance_nr = 'abc' WHERE id_bn_device_object = 900;"},
		{"object type as text", "UPDATE bn_device_object SET id_bn_object_type = 'x' WHERE id_bn_device_object = 900;"},
	};
	for (const auto& c : CASES)
	{
		SCOPED_TRACE(c.name);
		WebDaemon web(false, {}, demoRows() + c.sql);
		EXPECT_EQ(web.curl(false, "/bacnetws/.bltd/object-name?alt=plain").status, 200) << web.daemon->output();
		EXPECT_EQ(web.curl(false, "/bacnetws/.blt/analog-value,1?alt=json").status, 200) << web.daemon->output();
		EXPECT_EQ(web.curl(false, "/bacnetws/.blt/analog-input,1?alt=json").status, 200) << web.daemon->output();
	}
}

namespace {

/// The application-tagged encodings of the values a peer writes, as hex.
using ZT::Test::realHex;

std::string unsignedHex(std::uint32_t number, bool enumerated = false)
{
	char hex[16];
	std::snprintf(hex, sizeof hex, "%c4%08x", enumerated ? '9' : '2', number);
	return hex;
}

std::string textHex(const std::string& text)
{
	return ZT::Test::characterStringHex(text);
}

const char* const NULL_HEX = "00";
const int ACKNOWLEDGED = -1;
const int INVALID_DATA_TYPE = 9;
const int VALUE_OUT_OF_RANGE = 37;
const int NOT_AN_ARRAY = 50;

/// A property of a demo object as both writers name it.
struct Target
{
	int type;
	unsigned int instance;
	int property;
	const char* object;   ///< In the .bacnet tree.
	const char* name;     ///< In the .bacnet tree.
};

/// The APDU of a WriteProperty (or, without value, a ReadProperty) of the target, as hex.
std::string propertyRequest(const Target& target, std::uint8_t invokeId, const std::string& value, int priority,
	long long index)
{
	return ZT::Test::propertyRequest(target.type, target.instance, target.property, invokeId, value, priority, index);
}

} // namespace

TEST(StoredValueProcess, EveryWriterStoresOnlyWhatThePropertyHoldsAndEveryPropertyIsServedAfterARestart)
{
	WebDaemon web(false, {}, demoRows());
	const Target RELINQUISH{2, 1, 104, "analog-value,1", "relinquish-default"};
	const Target COV{2, 1, 22, "analog-value,1", "cov-increment"};
	const Target OTHER_COV{2, 2, 22, "analog-value,2", "cov-increment"};
	const Target OUT_OF_SERVICE{2, 1, 81, "analog-value,1", "out-of-service"};
	const Target DESCRIPTION{2, 1, 28, "analog-value,1", "description"};
	const Target SETPOINT{2, 1, 85, "analog-value,1", "present-value"};
	const Target INPUT_COV{0, 1, 22, "analog-input,1", "cov-increment"};
	const Target BINARY_DEFAULT{5, 1, 104, "binary-value,1", "relinquish-default"};
	const Target BINARY_VALUE{5, 1, 85, "binary-value,1", "present-value"};
	const Target STATE_DEFAULT{19, 1, 104, "multi-state-value,1", "relinquish-default"};
	const Target LOG_ENABLE{20, 1, 133, "trend-log,1", "enable"};
	const Target RECORD_COUNT{20, 1, 141, "trend-log,1", "record-count"};
	const Target LOGGING_TYPE{20, 1, 197, "trend-log,1", "logging-type"};
	const Target LOG_INTERVAL{20, 1, 134, "trend-log,1", "log-interval"};
	const Target APDU_TIMEOUT{8, 4242, 11, "device,4242", "apdu-timeout"};
	// One table for every writer: the peer's WriteProperty, the .bacnet tree (through the server's own
	// WriteProperty) and the configuration path (the stored text, checked by the web service).
	const struct
	{
		Target target;
		std::string value;   ///< The peer's value, application-tagged.
		int priority;        ///< 0: none.
		long long index;     ///< -1: none.
		int code;            ///< The error code of the answer (class property), or ACKNOWLEDGED.
		const char* tree;    ///< The value in the .bacnet tree's plain text; null: not written there.
		const char* stored;  ///< The stored text the configuration path is given; null: not written there.
	} CASES[] = {
		{RELINQUISH, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{COV, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{OUT_OF_SERVICE, NULL_HEX, 8, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{DESCRIPTION, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, nullptr},
		{INPUT_COV, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{BINARY_DEFAULT, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{STATE_DEFAULT, NULL_HEX, 0, -1, INVALID_DATA_TYPE, nullptr, "NULL"},
		{SETPOINT, realHex(7), 8, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{SETPOINT, NULL_HEX, 8, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{SETPOINT, realHex(7), 8, 0, NOT_AN_ARRAY, nullptr, nullptr},
		{DESCRIPTION, textHex("x"), 0, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{OUT_OF_SERVICE, "11", 0, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{APDU_TIMEOUT, unsignedHex(6000), 0, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{LOG_ENABLE, "11", 0, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{RECORD_COUNT, unsignedHex(0), 0, 1, NOT_AN_ARRAY, nullptr, nullptr},
		{STATE_DEFAULT, unsignedHex(0), 0, -1, VALUE_OUT_OF_RANGE, "0", "0"},
		{STATE_DEFAULT, unsignedHex(99), 0, -1, VALUE_OUT_OF_RANGE, "99", "99"},
		{BINARY_DEFAULT, unsignedHex(5, true), 0, -1, VALUE_OUT_OF_RANGE, "5", "5"},
		{BINARY_VALUE, unsignedHex(2, true), 8, -1, VALUE_OUT_OF_RANGE, nullptr, "2"},
		{BINARY_VALUE, unsignedHex(4294967295u, true), 8, -1, VALUE_OUT_OF_RANGE, nullptr, "4294967295"},
		{LOGGING_TYPE, unsignedHex(9, true), 0, -1, VALUE_OUT_OF_RANGE, "9", "9"},
		{APDU_TIMEOUT, unsignedHex(0), 0, -1, VALUE_OUT_OF_RANGE, "0", "0"},
		{LOG_INTERVAL, unsignedHex(4294967295u), 0, -1, VALUE_OUT_OF_RANGE, "4294967295", "4294967295"},
		{STATE_DEFAULT, unsignedHex(3), 0, -1, ACKNOWLEDGED, "3", "3"},
		{DESCRIPTION, textHex("p|q"), 0, -1, ACKNOWLEDGED, "p|q", "p|q"},
		// The largest REAL, by a peer and in the texts it is shown in (the shortest of them is above FLT_MAX as a
		// double, yet is that REAL).
		{RELINQUISH, realHex(-std::numeric_limits<float>::max()), 0, -1, ACKNOWLEDGED, "-3.4028235e+38",
			"-3.40282347e+38"},
		{OTHER_COV, realHex(std::numeric_limits<float>::max()), 0, -1, ACKNOWLEDGED, "3.40282347e+38", "3.4028235e+38"},
		{RELINQUISH, realHex(1234567), 0, -1, ACKNOWLEDGED, "1234567", "1234567"},
		{COV, realHex(21.123456f), 0, -1, ACKNOWLEDGED, "21.123456", "21.123455"},
	};

	// The configuration path's keys of the rows, from the stopped daemon's database.
	web.stop();
	const auto rowKey = [&](const Target& target) {
		return ZT::Test::propertyRowKey(web, target.type, target.instance, target.property);
	};
	std::map<std::string, std::string> keys;
	for (const auto& c : CASES)
		keys[std::string(c.target.object) + "/" + c.target.name] = rowKey(c.target);
	// Every stored property of every object but the identifiers, for the sweep of every data type below.
	std::vector<Target> everyProperty;
	std::istringstream stored(web.sql("SELECT o.id_bn_object_type || ' ' || o.instance_nr || ' ' || c.id_bn_property_type"
		" FROM bn_device_object_property p JOIN bn_device_object o USING (id_bn_device_object) JOIN bn_properties_in_object c"
		" USING (id_bn_properties_in_object) WHERE o.enabled = 1 AND c.id_bn_property_type != 75 ORDER BY 1"));
	for (std::string line; std::getline(stored, line);)
	{
		std::istringstream fields(line);
		Target target{0, 0, 0, "", ""};
		fields >> target.type >> target.instance >> target.property;
		everyProperty.push_back(target);
	}
	ASSERT_GT(everyProperty.size(), 60u);
	const std::string stateText = rowKey({19, 1, 110, "", ""});
	const std::string units = rowKey({2, 1, 117, "", ""});
	const std::string identifier = rowKey({2, 2, 75, "", ""});
	const std::string trendLogs = web.home.home() + "/tl";
	ASSERT_EQ(::mkdir(trendLogs.c_str(), 0755), 0);
	web.home.environment["TOVAK_TL"] = trendLogs;
	restart(web);
	ZT::Test::RawStation station(web.home.bacnetPort());

	std::uint8_t invokeId = 0;
	for (const auto& c : CASES)
	{
		const std::string what = std::string(c.target.object) + " " + c.target.name + " " + c.value + " [" +
			std::to_string(c.index) + "] @" + std::to_string(c.priority);
		++invokeId;
		char ack[8];
		std::snprintf(ack, sizeof ack, "20%02x0f", invokeId);
		char error[16];
		std::snprintf(error, sizeof error, "50%02x0f910291%02x", invokeId, c.code);
		const std::string answer = station.ask(ZT::Test::request(propertyRequest(c.target, invokeId, c.value, c.priority,
			c.index)));
		EXPECT_EQ(answer, c.code == ACKNOWLEDGED ? std::string(ack) : std::string(error)) << what;
		if (c.tree)
		{
			const Reply tree = web.curl(false, "/bacnetws/.blt/" + std::string(c.target.object) + "/" + c.target.name
				+ "?alt=plain" + (c.priority > 0 ? "&priority=" + std::to_string(c.priority) : ""), {"-X", "PUT"}, c.tree);
			EXPECT_EQ(tree.status == 204, c.code == ACKNOWLEDGED) << what << " .blt " << tree.status << tree.body;
		}
		if (c.stored)
		{
			const Reply stored = web.curl(false, CONFIGS + "object-properties/" + keys[std::string(c.target.object) + "/"
				+ c.target.name] + "/value?alt=plain", {"-X", "PUT"}, c.stored);
			EXPECT_EQ(stored.status, c.code == ACKNOWLEDGED ? 204 : 403) << what << " stored " << stored.body;
		}
	}

	// What only the web service takes: texts for list properties, second rows, and forms of numbers that read
	// otherwise; and paths that name nothing.
	const std::string covIncrement = ZT::Test::catalogueProperty(2, 22);
	const std::string objectName = ZT::Test::catalogueProperty(2, 77);
	const auto postedObject = [&](int instance, const std::string& name) {
		return R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":")"
			+ std::to_string(instance) + R"(","properties":{"1":{"object-identifier":"-2","property-in-object-type-identifier":")"
			+ objectName + R"(","value":")" + name + R"("}}})";
	};
	const std::vector<ZT::Test::WriteCase> rest = {
		{"null for a list of texts", "PUT", CONFIGS + "object-properties/" + stateText + "/value?alt=plain", "null", 403, ""},
		{"null for a list of texts in JSON", "PUT", CONFIGS + "object-properties/" + stateText + "/value?alt=json",
			R"({"$value":"null"})", 403, ""},
		{"a second row of a property", "POST", CONFIGS + "object-properties?alt=json",
			R"({"device-object-identifier":"2","property-in-object-type-identifier":")" + covIncrement
			+ R"(","value":"abc"})", 403, "31"},
		{"units beyond the enumeration", "PUT", CONFIGS + "object-properties/" + units + "/value?alt=plain", "4294967295",
			403, "enumeration"},
		{"a REAL with leading zeros", "PUT", CONFIGS + "object-properties/" + keys["analog-value,1/cov-increment"]
			+ "/value?alt=plain", "007", 403, ""},
		{"a negative zero", "PUT", CONFIGS + "object-properties/" + keys["analog-value,1/cov-increment"]
			+ "/value?alt=plain", "-0", 403, ""},
		{"a REAL that reads as 0", "PUT", CONFIGS + "object-properties/" + keys["analog-value,1/cov-increment"]
			+ "/value?alt=plain", "1e-46", 403, ""},
		{"an identifier with a sign", "PUT", CONFIGS + "object-properties/" + identifier + "/value?alt=plain", "+5", 403, ""},
		{"an identifier in hexadecimal", "PUT", CONFIGS + "object-properties/" + identifier + "/value?alt=plain", "0x10",
			403, ""},
		{"an identifier with digit grouping", "PUT", CONFIGS + "object-properties/" + identifier + "/value?alt=plain",
			"1,000", 403, ""},
		{"a decimal comma in the tree", "PUT", "/bacnetws/.blt/analog-value,2/cov-increment?alt=plain", "2,1", 403, "12"},
		{"a property the tree does not know", "PUT", "/bacnetws/.blt/analog-value,1/no-such-prop?alt=plain", "1", 404, "9"},
		{"a property row that is not there", "PUT", CONFIGS + "object-properties/99999/value?alt=plain", "1", 404, "9"},
		{"a property row that is not there is not deleted", "DELETE", CONFIGS + "object-properties/99999", "", 404, "9"},
		{"an object without a name", "POST", CONFIGS + "objects?alt=json", postedObject(80, ""), 403, ""},
		{"an object with another's name", "POST", CONFIGS + "objects?alt=json", postedObject(81, "Room setpoint"), 403,
			"Object_Name"},
	};
	ZT::Test::runWriteCases(web, rest);

	// After a restart every object is served whole, the setpoint is commanded and relinquished, and BACnet and
	// the configuration path read the same values: the ones acknowledged, the others as they were.
	restart(web);
	expectEveryObjectReads(web, {"analog-value,1", "analog-value,2", "binary-value,1", "multi-state-value,1",
		"trend-log,1", "device,4242", "analog-input,1"});
	ZT::Test::RawStation again(web.home.bacnetPort());
	const struct
	{
		Target target;
		std::string encoded; ///< The value of the ReadProperty-ACK.
		const char* stored;
	} READS[] = {
		{RELINQUISH, realHex(1234567), "1234567"},
		{COV, realHex(21.123456f), "21.123455"},
		{OTHER_COV, realHex(std::numeric_limits<float>::max()), "3.4028235e+38"},
		{DESCRIPTION, textHex("p|q"), "p|q"},
		{OUT_OF_SERVICE, "10", "0"},
		{INPUT_COV, "", nullptr},
		{BINARY_DEFAULT, "9100", "0"},
		{STATE_DEFAULT, "2103", "3"},
		{LOGGING_TYPE, "9100", "0"},
		{LOG_INTERVAL, "221770", "6000"},
		{APDU_TIMEOUT, "220bb8", "3000"},
		{{19, 1, 110, "multi-state-value,1", "state-text"}, "", nullptr},
		{{2, 1, 117, "analog-value,1", "units"}, "913e", nullptr},
	};
	for (const auto& r : READS)
	{
		const std::string what = std::string(r.target.object) + " " + r.target.name;
		const std::string answer = again.ask(ZT::Test::request(propertyRequest(r.target, 0x40, "", 0, -1)));
		ASSERT_GE(answer.size(), 6u) << what;
		EXPECT_EQ(answer.substr(0, 6), "30400c") << what << " " << answer;
		if (!r.encoded.empty())
			EXPECT_NE(answer.find("3e" + r.encoded + "3f"), std::string::npos) << what << " " << answer;
		if (r.stored)
		{
			const Reply stored = web.curl(false, CONFIGS + "object-properties/" + keys[std::string(r.target.object) + "/"
				+ r.target.name] + "/value?alt=plain");
			EXPECT_EQ(ZT::Test::withoutLastLineEnds(stored.body), r.stored) << what;
		}
	}
	// The states keep their three texts.
	EXPECT_NE(again.ask(ZT::Test::request(propertyRequest({19, 1, 110, "", ""}, 0x45, "", 0, 0))).find("3e21033f"),
		std::string::npos);
	EXPECT_EQ(again.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x41, realHex(23), 8, -1))), "20410f");
	EXPECT_NE(again.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x42, "", 0, -1))).find("3e" + realHex(23) + "3f"),
		std::string::npos);
	EXPECT_EQ(again.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x43, NULL_HEX, 8, -1))), "20430f");
	EXPECT_NE(again.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x44, "", 0, -1))).find("3e" + realHex(1234567) + "3f"),
		std::string::npos);

	// A value of every data type, NULL among them, to every property, whole and by index: every request is
	// answered, and whatever was taken the objects are served whole after a restart and the setpoint is still
	// commanded.
	const char* const EVERY_TYPE[] = {"00", "11", "2105", "31ff", "443fc00000", "9101", "720078", "c400800001",
		"6101ab", "820580", "a47c0c1f03", "b40c000000", ("5508" "3ff8000000000000")};
	std::size_t unanswered = 0;
	for (const Target& target : everyProperty)
		for (const char* value : EVERY_TYPE)
			for (long long index : {-1LL, 1LL})
				unanswered += again.ask(ZT::Test::request(propertyRequest(target, 0x50, value, 0, index))).empty();
	EXPECT_EQ(unanswered, 0u);
	restart(web);
	expectEveryObjectReads(web, {"analog-value,1", "analog-value,2", "binary-value,1", "multi-state-value,1",
		"trend-log,1", "device,4242", "analog-input,1"});
	ZT::Test::RawStation last(web.home.bacnetPort());
	EXPECT_EQ(last.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x51, realHex(24), 8, -1))), "20510f");
	EXPECT_NE(last.ask(ZT::Test::request(propertyRequest(SETPOINT, 0x52, "", 0, -1))).find("3e" + realHex(24) + "3f"),
		std::string::npos);
	web.stop();
	// No row that was taken is one the start cannot read (the first start, without a trend-log directory, left
	// the trend log out).
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def = 1531"), "0")
		<< web.sql("SELECT group_concat(v.value, ' ') FROM lg_log l JOIN lg_log_param v USING (id_lg_log)"
			" WHERE l.id_lg_log_def = 1531");
}
