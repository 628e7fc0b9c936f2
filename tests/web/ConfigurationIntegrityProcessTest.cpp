// The three configuration areas through the running daemon Tovak with the demo's rows, with curl and sqlite3:
// every area reads whole although rows hold NULL columns, an insert never touches a stored row, and a write
// that the row cannot hold is refused with the database left as it was.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;
using ZT::Test::WriteCase;
using ZT::Test::readFile;
using ZT::Test::runWriteCases;

namespace {

/// The demo's rows, a vendor that an older write left without its vendor id and name, and a stored object
/// with a property of its own on the demo device.
std::string fixture()
{
	// Adjacent literals join into one SQL text with nothing between them, so each statement has to
	// end with its own semicolon. The keys are fixed because the tests address them: vendor 90,
	// limit row 777 and app property 5405. Property 5400 names itself as its parent, and 5405
	// hangs below it.
	return ZT::Test::demoWithObject()
		+ "INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (90, NULL, NULL);"
		  "INSERT INTO bn_device_max_active_requests (device_instance, max_active_requests, comment)"
		  " VALUES (777, 3, 'limit');"
		  // A hub pusher installed with its connection string not yet marked secret.
		  "INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (54, 4242, 504, 2, 'Hub pusher');"
		  "INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, structure)"
		  " VALUES (5400, 54, 5400, 0, 0, 0), (5405, 54, 5400, 5, 7, 0);"
		  "INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr) VALUES (540, 54, 1, 1);"
		  "INSERT INTO ap_app_property_instance (id_ap_app_instance, id_ap_app_property, value)"
		  " VALUES (540, 5405, 'HostName=hub;DeviceId=d;SharedAccessKey=S3CR3T');";
}

} // namespace

// Runs in three stages: reads over REST, then the table of writes, then SQL on the stored rows.
// The reads come first because the filter checks expect exact key lists, which objects added by
// the later writes would change. The SQL stage is needed because a refusal's status alone doesn't
// show that nothing was stored.
TEST(ConfigurationIntegrityProcess, TheAreasReadWholeAndWritesNeitherMoveRowsNorStoreWhatTheRowCannotHold)
{
	// The requests of this test send no Authorization header, so the daemon has to be started in a
	// mode that accepts writes without one.
	WebDaemon web(false, {}, fixture());

	// Every area answers whole, in both formats, although rows hold NULL columns.
	for (const char* path : {"/bacnetws/bacnet-configs", "/bacnetws/bacnet-configs/devices",
			"/bacnetws/bacnet-configs/objects", "/bacnetws/peripherals", "/bacnetws/peripherials",
			"/bacnetws/peripherals/vendors", "/bacnetws/peripherals/products", "/bacnetws/peripherals/product-properties",
			"/bacnetws/peripherals/devices", "/bacnetws/apps"})
	{
		// The ten paths are each asked for in both formats, 20 requests in all. The two spellings
		// "peripherals" and "peripherials" are both addresses that must answer.
		for (const char* alt : {"?alt=json", "?alt=xml"})
		{
			const Reply reply = web.curl(false, std::string(path) + alt);
			// EXPECT rather than ASSERT, so one failing area doesn't hide the others. The message
			// is cut to 400 characters because a whole area can be long.
			EXPECT_EQ(reply.status, 200) << path << alt << "\n" << reply.body.substr(0, 400);
		}
	}
	const Reply vendor = web.curl(false, "/bacnetws/peripherals/vendors/90?alt=json");
	EXPECT_EQ(vendor.status, 200) << vendor.body;
	// Only the member's name is looked for: a NULL column must still appear in the rendering
	// instead of dropping out of it.
	EXPECT_NE(vendor.body.find("vendor-id"), std::string::npos) << vendor.body;

	// A filter on the objects narrows the list by the property it names.
	struct Filtered
	{
		// Goes into the URL as it stands, so blanks are already written as %20: the first filter
		// reads "object-type-identifier eq 2".
		const char* filter;
		const char* keys;
	};
	// jq's keys sorts the keys as text, not as numbers, which is why the last list has 10 between
	// 1 and 2. A new demo object on device 1 has to be added here at its place in text order.
	for (const Filtered& f : {Filtered{"object-type-identifier%20eq%202", "2,3,9000"},
			Filtered{"object-instance-nr%20eq%204242", "1"}, Filtered{"device-identifier%20eq%201", "1,10,2,3,4,5,9000"}})
	{
		const Reply reply = web.curl(false, std::string("/bacnetws/bacnet-configs/objects?alt=json&filter=") + f.filter);
		EXPECT_EQ(reply.status, 200) << f.filter << reply.body;
		// The whole list is compared, so an object that the filter wrongly lets through fails the
		// check just as a missing one does.
		EXPECT_EQ(ZT::Test::jq(reply.body, "keys | join(\",\")"), f.keys) << f.filter;
	}

	// A credential parameter is marked secret over REST; from then on its values are never shown.
	const std::string apps = "/bacnetws/apps/";
	// The value has to be visible before the marking; otherwise its absence further down would
	// also pass if the instance were never listed at all.
	EXPECT_NE(web.curl(false, apps + "property-instances?alt=json").body.find("S3CR3T"), std::string::npos);
	EXPECT_EQ(web.curl(false, apps + "properties/5405/secret?alt=plain", {"-X", "PUT"}, "yes").status, 403);
	const Reply marked = web.curl(false, apps + "properties/5405/secret?alt=plain", {"-X", "PUT"}, "1");
	EXPECT_EQ(marked.status, 204) << marked.body;
	// The name of the same property isn't writable here and answers 400, whereas a bad value for
	// the writable "secret" answers 403.
	EXPECT_EQ(web.curl(false, apps + "properties/5405/name?alt=plain", {"-X", "PUT"}, "x").status, 400);
	EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, apps + "properties/5405/secret?alt=plain").body), "1");
	for (const char* alt : {"json", "xml"})
	{
		// The status is checked along with the absence of the value, since an error reply wouldn't
		// hold the value either and would pass the search alone.
		const Reply shown = web.curl(false, apps + "property-instances?alt=" + alt);
		EXPECT_EQ(shown.status, 200);
		EXPECT_EQ(shown.body.find("S3CR3T"), std::string::npos) << shown.body;
	}

	// Looked up instead of written out as a number, then spliced between two raw literals into the
	// body of the first case.
	const std::string description = ZT::Test::catalogueProperty(2, 28);
	// Each entry gives a description, method, path, body, expected status and a text expected in
	// the reply. Three POSTs answer 200 and three PUTs 204; the rest must be refused with 403. The
	// expected {"old":"9000","new":" stops at the open quote because the new row's key isn't known
	// beforehand. The refused instance 4194304 is 2^22, one past the largest that BACnet's 22 bits
	// hold.
	const std::vector<WriteCase> writes = {
		// The body's key of a stored row only names the new row in the reply.
		{"an object with the key of a stored one, and of a stored property", "POST",
			"/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"9000","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"901",)"
			R"("properties":{"1":{"object-identifier":"9500","property-in-object-type-identifier":")" + description
			+ R"(","value":"new"}}})", 200, "{\"old\":\"9000\",\"new\":\""},
		{"a device with the demo device's key and an object with a stored one's", "POST",
			"/bacnetws/bacnet-configs/devices?alt=json",
			R"({"object-identifier":"1","controller-identifier":"1","enabled":"0","objects":{)"
			R"("1":{"object-identifier":"9000","object-type-identifier":"8","object-instance-nr":"4343"}}})", 200,
			"{\"old\":\"1\",\"new\":\""},
		{"a peripheral device with the demo sensor's key and a port with its port's", "POST",
			"/bacnetws/peripherals/devices?alt=json",
			R"({"object-identifier":"1","object-name":"copy","bus-identifier":"2","ports":{)"
			R"("1":{"object-identifier":"1","object-name":"copied port","device-identifier":"-1",)"
			R"("parent-port-identifier":"0","set-port-identifier":"0"}}})", 200,
			"{\"old\":\"1\",\"new\":\""},
		{"instance beyond the range", "POST", "/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"4194304"})",
			403, "Bad value format"},
		{"a negative instance", "POST", "/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"-5"})",
			403, "Bad value format"},
		{"an unknown object type in XML", "POST", "/bacnetws/bacnet-configs/objects?alt=xml",
			R"(<Object><Unsigned name="object-identifier" value="-1"/><Unsigned name="device-identifier" value="1"/>)"
			R"(<Unsigned name="object-type-identifier" value="9999"/><Unsigned name="object-instance-nr" value="5"/></Object>)",
			403, "Bad value format"},
		{"a second object of a type and instance on the device", "POST", "/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"1"})",
			403, "Bad value format"},
		{"an object moved by PUT onto the type and instance of another on its device", "PUT",
			"/bacnetws/bacnet-configs/objects/9000/object-instance-nr?alt=plain", "1", 403,
			"The device has an object of this type and instance"},
		{"a whole object row that takes another's type and instance", "PUT", "/bacnetws/bacnet-configs/objects/9000?alt=json",
			R"({"object-type-identifier":"2","object-instance-nr":"1"})", 403, "The device has an object of this type and instance"},
		{"an object that keeps its own type and instance", "PUT", "/bacnetws/bacnet-configs/objects/9000?alt=json",
			R"({"object-instance-nr":"900","cov-enabled":"0"})", 204, ""},
		{"a device whose nested objects name one type and instance twice", "POST", "/bacnetws/bacnet-configs/devices?alt=json",
			R"({"object-identifier":"-1","controller-identifier":"1","enabled":"0","objects":{)"
			R"("1":{"object-identifier":"-2","object-type-identifier":"8","object-instance-nr":"4344"},)"
			R"("2":{"object-identifier":"-3","object-type-identifier":"2","object-instance-nr":"905"},)"
			R"("3":{"object-identifier":"-4","object-type-identifier":"2","object-instance-nr":"905"}}})", 403,
			"Bad value format"},
		{"a device object row written without its type or switch stays enabled", "PUT",
			"/bacnetws/bacnet-configs/objects/1?alt=json", R"({"cov-enabled":"0"})", 204, ""},
		{"an object without its type and instance", "POST", "/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","cov-enabled":"0"})", 403,
			"35 Missing required parameter. object-type-identifier"},
		{"an object without its type and instance in XML", "POST", "/bacnetws/bacnet-configs/objects?alt=xml",
			R"(<Object><Unsigned name="object-identifier" value="-1"/><Unsigned name="device-identifier" value="1"/></Object>)",
			403, "35 Missing required parameter. object-type-identifier"},
		{"a device object row switched off without its type stays enabled", "PUT",
			"/bacnetws/bacnet-configs/objects/1?alt=json", R"({"enabled":"0"})", 204, ""},
		{"a misspelt member", "POST", "/bacnetws/bacnet-configs/objects?alt=json",
			R"({"object-identifier":"-1","device-identifier":"1","object-type-identifier":"2","object-instance-nr":"902",)"
			R"("enabeld":"1"})", 403, "Bad value format"},
		{"a gateway body that is a list", "POST", "/bacnetws/bacnet-configs/gateways?alt=json", "[1,2]", 403, "Bad value format"},
		{"a gateway body that is a text", "POST", "/bacnetws/bacnet-configs/gateways?alt=json", "\"x\"", 403, "Bad value format"},
		{"an empty gateway body", "POST", "/bacnetws/bacnet-configs/gateways?alt=json", "{}", 403, "Bad value format"},
		{"a gateway body of unknown members", "POST", "/bacnetws/bacnet-configs/gateways?alt=json", R"({"nope":1})", 403, "Bad value format"},
		{"a vendor without its vendor id", "POST", "/bacnetws/peripherals/vendors?alt=json",
			R"({"object-identifier":"-1","object-name":"Acme"})", 403, "35 Missing required parameter. vendor-id"},
		{"a device whose product is no number", "POST", "/bacnetws/peripherals/devices?alt=json",
			R"({"object-identifier":"-1","object-name":"m","product-identifier":"notanumber"})", 403, "Bad value format"},
		{"a request limit that is no number", "PUT",
			"/bacnetws/bacnet-configs/device-max-active-requests/777/max-active-requests?alt=plain", "abc", 403,
			"Bad value format"},
		{"a request limit of a device instance beyond the range", "PUT",
			"/bacnetws/bacnet-configs/device-max-active-requests/777/device-instance?alt=plain", "4194304", 403,
			"Bad value format"},
		// A stored text is served as one CharacterString: one longer than an APDU carries is refused with why.
		{"a stored description longer than a CharacterString", "PUT",
			"/bacnetws/bacnet-configs/object-properties/9500/value?alt=plain", std::string(2000, 'd'), 403,
			"value: a text that no CharacterString holds"},
		{"a stored value that is a JSON null", "PUT", "/bacnetws/bacnet-configs/object-properties/9500?alt=json",
			R"({"value":null})", 403, "value: no value"},
		{"a stored value that is a JSON list", "PUT", "/bacnetws/bacnet-configs/object-properties/9500?alt=json",
			R"({"value":[]})", 403, "value: no value"},
		{"an extended-property value longer than a CharacterString", "PUT",
			"/bacnetws/peripherals/x-property-values/2/value?alt=plain", std::string(2000, 'x'), 403,
			"value: a text that no CharacterString holds"},
		{"a device on a bus that does not exist", "POST", "/bacnetws/peripherals/devices?alt=json",
			R"({"object-identifier":"-1","object-name":"m","bus-identifier":"987654"})", 403, "Bad value format"},
	};
	runWriteCases(web, writes);
	// The queries below run once the daemon has ended, so they judge what is in the database and
	// not what the daemon answers.
	web.stop();

	// The stored rows keep their children; the new rows have only theirs.
	EXPECT_EQ(web.sql("SELECT id_bn_device_object || '|' || value FROM bn_device_object_property"
		" WHERE id_bn_device_object_property = 9500"), "9000|kept") << "the stored object keeps its property";
	// The || joins the columns into one text, here device 1 and instance 900. A NULL in either
	// column would make the whole result NULL and fail the comparison.
	EXPECT_EQ(web.sql("SELECT id_bn_device || '|' || instance_nr FROM bn_device_object WHERE id_bn_device_object = 9000"),
		"1|900") << "the stored object stays on its device as it was";
	// The body gave its property the key 9500, which is taken. It must arrive as a new row below
	// object 901, while the stored 9500 stays below 9000.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object_property p JOIN bn_device_object o USING (id_bn_device_object)"
		" WHERE o.instance_nr = 901"), "1");
	// The posted device carried key 1 and a device object 4343. Had that key been taken literally,
	// the list for device 1 would hold 4343 as well.
	EXPECT_EQ(web.sql("SELECT group_concat(instance_nr) FROM bn_device_object WHERE id_bn_object_type = 8"
		" AND id_bn_device = 1"), "4242") << "the demo device keeps its device object";
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE id_bn_device = 1 AND instance_nr IN (900, 901)"), "2");
	// The posted port also had key 1; overwriting the stored one would show here as the name
	// "copied port".
	EXPECT_EQ(web.sql("SELECT id_dv_device || '|' || name FROM dv_port WHERE id_dv_port = 1"), "1|Room temperature")
		<< "the demo sensor keeps its port";
	// The port's body gave -1 as its device, so this join finds it only if it was attached to the
	// newly created device.
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_port p JOIN dv_device d USING (id_dv_device) WHERE d.name = 'copy'"), "1");
	// The 0 in the middle shows that a PUT did reach the row. The leading 1 shows that
	// "enabled":"0" changed nothing, although it was answered with 204.
	EXPECT_EQ(web.sql("SELECT enabled || '|' || cov_enabled || '|' || instance_nr FROM bn_device_object"
		" WHERE id_bn_device_object = 1"), "1|0|4242") << "the demo device object stays enabled";
	// Object 4344 was valid and listed before the two that clash as 905, so finding none of them
	// shows that the device is stored whole or not at all.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE instance_nr IN (905, 4344)"), "0")
		<< "nothing of a device whose objects name one identifier twice";
	// Leaves out 9000, so it counts the object that already held instance 1. The later count
	// without this exclusion must also be 1, which together shows that 9000 didn't join it.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE id_bn_device = 1 AND id_bn_object_type = 2"
		" AND instance_nr = 1 AND id_bn_device_object <> 9000"), "1") << "the object PUT refused keeps its place";
	// The refused XML case is looked for by its type 9999, the other three by their instance
	// numbers.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE instance_nr IN (4194304, -5, 902)"
		" OR id_bn_object_type = 9999"), "0");
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE instance_nr = 901 AND id_bn_device_object <> 9000"), "1");
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_device_object WHERE id_bn_device = 1 AND id_bn_object_type = 2"
		" AND instance_nr = 1"), "1");
	// Two counts are compared so that the check holds however many gateways the demo has: a row
	// with all three columns NULL would raise only the first.
	EXPECT_EQ(web.sql("SELECT count(*) FROM bn_gw"), web.sql("SELECT count(*) FROM bn_gw WHERE name IS NOT NULL"
		" OR id_bn_device IS NOT NULL OR id_dv_bus IS NOT NULL")) << "no gateway row of NULLs";
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_vendor WHERE name = 'Acme'"), "0");
	// There is no WHERE clause, so an additional row would also show up as a difference.
	EXPECT_EQ(web.sql("SELECT device_instance || '|' || max_active_requests FROM bn_device_max_active_requests"), "777|3");
	// Both refused peripheral devices, the one with a bad product and the one on an unknown bus,
	// were named "m", so one query covers them.
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_device WHERE name = 'm'"), "0");
}

// Each number is written alone, read in plain text and XML, and then sent back as part of the
// whole row, where a loss of digits in the JSON rendering would alter the stored value.
TEST(ConfigurationIntegrityProcess, ARealIsReadBackWithEveryDigitItWasWrittenWithAndWrittenBackUnchanged)
{
	WebDaemon web(false, {}, fixture());
	// Both members belong to this one row, so writing the row back also carries the other member's
	// last value from an earlier step.
	const std::string row = "/bacnetws/peripherals/product-properties/1";

	// What a member reads after its write.
	struct Written
	{
		const char* member;
		const char* value;
		// The shortest text that gives the same double: "1.50" reads as 1.5, and
		// 18446744073709551615 rounds to 2^64 and reads as 1.8446744073709552e+19. The nine digits
		// of 1.23456789 would not survive single precision.
		const char* read;
	};
	// The order matters: the last entry for each member is what stays in the row, and the SQL
	// check and the read after the restart expect exactly those two.
	const std::vector<Written> written = {
		{"scale-scale", "1.23456789", "1.23456789"},
		{"scale-offset", "4294967296", "4294967296"},
		{"scale-scale", "0.1", "0.1"},
		{"scale-offset", "-273.15", "-273.15"},
		{"scale-scale", "1.50", "1.5"},
		{"scale-offset", "2.5e-07", "2.5e-07"},
		{"scale-scale", "18446744073709551615", "1.8446744073709552e+19"},
	};
	for (const Written& w : written)
	{
		const std::string path = row + "/" + w.member;
		// ASSERT here, because the comparisons that follow mean nothing if the number was not
		// stored.
		const Reply stored = web.curl(false, path + "?alt=plain", {"-X", "PUT"}, w.value);
		ASSERT_EQ(stored.status, 204) << w.member << " " << w.value << "\n" << stored.body;
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, path + "?alt=plain").body), w.read) << w.value;
		// The row as it reads, written back whole, leaves every member as it was.
		const Reply before = web.curl(false, row + "?alt=json");
		const Reply back = web.curl(false, row + "?alt=json", {"-X", "PUT"}, before.body);
		EXPECT_EQ(back.status, 204) << before.body << "\n" << back.body;
		// The full body is compared as text, so a change in another member of the row is caught
		// too.
		EXPECT_EQ(web.curl(false, row + "?alt=json").body, before.body) << w.value;
		const Reply xml = web.curl(false, row + "?alt=xml");
		EXPECT_EQ(ZT::Test::xpath(xml.body, std::string("string(//*[@name='") + w.member + "']/@value)"), w.read);
	}

	// A zero with a sign would read back as "0".
	for (const char* zero : {"-0", "-0.0", "-0e3"})
	{
		// The three spellings are the same value, so the refusal has to go by the number and not
		// by one way of writing it.
		const Reply refused = web.curl(false, row + "/scale-offset?alt=plain", {"-X", "PUT"}, zero);
		EXPECT_EQ(refused.status, 403) << zero << "\n" << refused.body;
		EXPECT_NE(refused.body.find("scale-offset"), std::string::npos) << refused.body;
	}
	web.stop();
	// Compared as numbers inside SQLite, not as text. The offset is still 2.5e-07, which also
	// shows that the refused zeros, sent after it, left the row alone.
	EXPECT_EQ(web.sql("SELECT scale_offset = 2.5e-07 AND scale_scale = 18446744073709551615.0 FROM dv_property"
		" WHERE id_dv_property = 1"), "1") << "the numbers written, not the ones a reader was shown";

	// A new run on the same database has to take the number from storage, so nothing held in
	// memory by the first run can make this pass.
	web.restart();
	EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, row + "/scale-offset?alt=plain").body), "2.5e-07");
}
