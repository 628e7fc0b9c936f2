// The writes of /bacnetws/peripherals (and its second spelling "peripherials") through the running daemon Tovak,
// with curl: the catalogue and the topology posted with the rows nested in them, typed extended-property values,
// the plain records keyed by pairs, sensor names by their key text, deletes and refusals. The database is read
// with sqlite3 once the daemon has stopped (it holds it exclusively while it runs). The peripheral command is
// sent to a daemon whose peripheral manager runs a Pelican bus, and to one in safe mode, where none runs.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::WriteCase;
using ZT::Test::replyKeys;
using ZT::Test::runWriteCases;

namespace {

// Both spellings end in a slash, so a collection name is appended directly. The cases are spread
// over the two prefixes, so that rows written under either one end up in the same database checks.
// A path for the area itself has to be written out without the slash.
const std::string PERIPHERALS = "/bacnetws/peripherals/";
const std::string PERIPHERIALS = "/bacnetws/peripherials/";

/// A GPIO bus (not started) of controller 1 with a device, two ports, two interrupts, an initialisation step,
/// two extended-property values of the bus (an unsigned thread priority and a credentials file name) and a
/// sensor name.
const char* const TOPOLOGY =
	"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, name, enabled) VALUES (11, 1, 1, 'gpio', 0);"
	"INSERT INTO dv_device (id_dv_device, id_dv_bus, name) VALUES (21, 11, 'board');"
	"INSERT INTO dv_port (id_dv_port, id_dv_device, name) VALUES (31, 21, 'in'), (32, 21, 'out');"
	"INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device) VALUES (41, 17, 1, 21), (42, 18, 1, 21);"
	"INSERT INTO dv_dev_init (id_dv_dev_init, id_dv_port) VALUES (51, 31), (52, 32);"
	"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, value)"
	" VALUES (61, 2, 11, '1'), (62, 602, 11, 'site.cred');"
	"INSERT INTO dv_sensor_name (key, name) VALUES ('0a1b', 'kitchen');";

// Passes the method to curl with -X, so one helper serves POST and PUT alike. The body defaults to
// empty text, and the path must already carry its query, such as alt=json, because nothing is
// added to it here.
Reply send(WebDaemon& web, const char* method, const std::string& path, const std::string& body = "")
{
	return web.curl(false, path, {"-X", method}, body);
}

// Builds the header line expected after a POST that creates a row. It has no scheme and uses the
// port of this very daemon: with port 8080 and a path ending in vendors/5 it ends in
// ":8080/bacnetws/peripherals/vendors/5". Callers search for it within the whole header block, so
// the other headers do not matter.
std::string location(WebDaemon& web, const std::string& path)
{
	return "Location: //127.0.0.1:" + std::to_string(web.httpPort) + path;
}

} // namespace

// Posts four trees whose rows carry negative identifiers that mean something only inside their own
// body. Each reply maps those body keys to the keys given by the database, and after the daemon
// has stopped the stored rows are looked up by the mapped keys. The posts build on each other: the
// value posted last needs the key of a bus created by the controller post.
TEST(PeripheralsWriteProcess, PostedRowsAreStoredWithTheirNestedRowsAndEachBodyKeyIsAnswered)
{
	// The fixture is needed although most rows here are new: the device posted below hangs on bus
	// 11, which only TOPOLOGY supplies.
	WebDaemon web(false, {}, TOPOLOGY);

	// A vendor with two products, the first with two product properties, under the first spelling, in JSON.
	const std::string vendors = PERIPHERALS + "vendors";
	// The body keys must differ across all levels of nesting, since they all come back in one map:
	// -1 is the vendor, -2 and -5 its products, -3 and -4 the properties of product -2. The
	// product ids 7 and 8 are ordinary columns and have no part in that mapping.
	const Reply vendor = send(web, "POST", vendors + "?alt=json",
		R"({"object-identifier":"-1","object-name":"Acme & Co","vendor-id":"4242","products":{)"
		R"("1":{"object-identifier":"-2","object-name":"Meter","product-id":"7","bustype-identifier":"202","properties":{)"
			R"("1":{"object-identifier":"-3","object-name":"volume","product-property-id":"1","bit-count":"32","scale-scale":"0.5"},)"
			R"("2":{"object-identifier":"-4","object-name":"flow","product-property-id":"2","max-poll-rates":"1000"}}},)"
		R"("2":{"object-identifier":"-5","object-name":"Valve","product-id":"8","bustype-identifier":"201"}}})");
	// ASSERT rather than EXPECT, here and at the key counts: it leaves the test at once, whereas
	// going on with an incomplete map would make a later at() throw and hide the reply that
	// explains the failure.
	ASSERT_EQ(vendor.status, 200) << vendor.headers << vendor.body;
	EXPECT_NE(vendor.headers.find("Content-Type: application/json"), std::string::npos) << vendor.headers;
	const std::map<int, int> vendorKeys = replyKeys(vendor.body);
	ASSERT_EQ(vendorKeys.size(), 5u) << vendor.body;
	// Five rows were stored, but the Location header names just the outermost one, the row posted
	// as -1, under the key the database gave it.
	EXPECT_NE(vendor.headers.find(location(web, vendors + "/" + std::to_string(vendorKeys.at(-1)))), std::string::npos)
		<< vendor.headers;

	// A controller with two buses under the second spelling, in XML.
	const std::string controllers = PERIPHERIALS + "controllers";
	// The nested buses do not name their controller; the database check further down expects them
	// to get its new key from the nesting. The parent is sent as 0, which for a new controller
	// must end as its own key and not as a stored 0.
	const Reply controller = send(web, "POST", controllers + "?alt=xml",
		R"(<Object><Unsigned name="object-identifier" value="-1"/><String name="object-name" value="Plant"/>)"
		R"(<Unsigned name="parent-identifier" value="0"/><Unsigned name="active" value="0"/>)"
		R"(<Composition name="buses">)"
		R"(<Object><Unsigned name="object-identifier" value="-2"/><String name="object-name" value="north"/>)"
		R"(<Unsigned name="bustype-identifier" value="201"/><Unsigned name="enabled" value="0"/></Object>)"
		R"(<Object><Unsigned name="object-identifier" value="-3"/><String name="object-name" value="south"/>)"
		R"(<Unsigned name="bustype-identifier" value="202"/><Unsigned name="enabled" value="0"/></Object>)"
		R"(</Composition></Object>)");
	ASSERT_EQ(controller.status, 200) << controller.headers << controller.body;
	const std::map<int, int> controllerKeys = replyKeys(controller.body);
	ASSERT_EQ(controllerKeys.size(), 3u) << controller.body;
	// The path is built from the second spelling, so the header must repeat the spelling that the
	// client used and not switch to the other one.
	EXPECT_NE(controller.headers.find(location(web, controllers + "/" + std::to_string(controllerKeys.at(-1)))),
		std::string::npos) << controller.headers;

	// A device with three ports and an interrupt: port -3 is a bit field of port -2, which is written after it
	// (the most recently read port first), and port -4 names no parent (0: its own).
	const Reply device = send(web, "POST", PERIPHERALS + "devices?alt=json",
		R"({"object-identifier":"-1","object-name":"meter","bus-identifier":"11","template":"0","enabled":"1","ports":{)"
		R"("1":{"object-identifier":"-2","object-name":"status","parent-port-identifier":"0","set-port-identifier":"0"},)"
		R"("2":{"object-identifier":"-3","object-name":"alarm bit","parent-port-identifier":"-2","set-port-identifier":"-2"},)"
		R"("3":{"object-identifier":"-4","object-name":"volume","parent-port-identifier":"0","set-port-identifier":"-1"}},)"
		R"("interrupts":{"1":{"object-identifier":"-5","gpio-nr":"22","edge":"3"}}})");
	ASSERT_EQ(device.status, 200) << device.headers << device.body;
	// Five keys again: the device, its three ports and its interrupt. Ports and interrupts are
	// separate lists in the body but share one range of body keys with the device.
	const std::map<int, int> deviceKeys = replyKeys(device.body);
	ASSERT_EQ(deviceKeys.size(), 5u) << device.body;

	// An extended-property value of the new south bus, typed by its property (an unsigned number).
	const Reply value = send(web, "POST", PERIPHERALS + "x-property-values?alt=json",
		R"({"object-identifier":"-1","property-identifier":"2","bus-identifier":")" + std::to_string(controllerKeys.at(-3))
		+ R"(","value":"3"})");
	// This body mixes the two kinds of key: its own identifier is the placeholder -1, while the
	// bus identifier is the real key that the controller reply gave for body key -3. A body key of
	// an earlier request would mean nothing here.
	ASSERT_EQ(value.status, 200) << value.headers << value.body;
	const std::map<int, int> valueKeys = replyKeys(value.body);
	ASSERT_EQ(valueKeys.size(), 1u) << value.body;

	// From here on no request can be sent. The maps were copied out of the replies beforehand, so
	// the database checks below can still use them.
	web.stop();
	// Turns a body key into the text of its database key, ready to be joined into a statement. A
	// key that the reply did not contain makes at() throw, so a missing key cannot quietly become
	// 0 in a query.
	const auto key = [](const std::map<int, int>& keys, int body) { return std::to_string(keys.at(body)); };
	EXPECT_EQ(web.sql("SELECT name || '|' || id_vendor FROM dv_vendor WHERE id_dv_vendor=" + key(vendorKeys, -1)),
		"Acme & Co|4242");
	// The inner select sorts the rows before group_concat joins them, which makes the expected
	// text independent of the order of writing. If -2 became 12 and -5 became 15, the result is
	// "12:Meter,15:Valve".
	EXPECT_EQ(web.sql("SELECT group_concat(id_dv_product || ':' || name, ',') FROM (SELECT * FROM dv_product WHERE id_dv_vendor="
		+ key(vendorKeys, -1) + " ORDER BY name)"), key(vendorKeys, -2) + ":Meter," + key(vendorKeys, -5) + ":Valve");
	// Joining NULL with || gives NULL in SQLite, and group_concat leaves NULL out, so without
	// ifnull a property with one unset column would vanish from the result. Here unset columns
	// show as empty places: volume has 32 and 0.5 but no poll rate, hence ":volume:32:0.5:", and
	// flow has only the poll rate, hence ":flow:::1000".
	EXPECT_EQ(web.sql("SELECT group_concat(id_dv_property || ':' || name || ':' || ifnull(bit_count,'') || ':'"
		" || ifnull(scale_scale,'') || ':' || ifnull(max_poll_rate,''), ',') FROM (SELECT * FROM dv_property WHERE id_dv_product="
		+ key(vendorKeys, -2) + " ORDER BY property_id)"),
		key(vendorKeys, -3) + ":volume:32:0.5:," + key(vendorKeys, -4) + ":flow:::1000");

	EXPECT_EQ(web.sql("SELECT name || '|' || id_parent FROM dv_controller WHERE id_dv_controller=" + key(controllerKeys, -1)),
		"Plant|" + key(controllerKeys, -1)) << "a new top-level controller is its own parent";
	EXPECT_EQ(web.sql("SELECT group_concat(id_dv_bus || ':' || name || ':' || id_dv_controller, ',') FROM (SELECT * FROM dv_bus"
		" WHERE id_dv_controller=" + key(controllerKeys, -1) + " ORDER BY name)"),
		key(controllerKeys, -2) + ":north:" + key(controllerKeys, -1) + "," + key(controllerKeys, -3) + ":south:"
		+ key(controllerKeys, -1));

	// The text ends in "=" so that a port's key can be appended, and each result reads
	// device:parent:set. Suppose the device became 22 and the ports -2, -3 and -4 became 33, 34
	// and 35: the three checks then expect "22:33:33", "22:33:33" and "22:35:-1". The first port
	// sent 0 for both references and so points to itself twice.
	const std::string ports = "SELECT id_dv_device || ':' || id_dv_port_parent || ':' || id_dv_port_set FROM dv_port WHERE id_dv_port=";
	const std::string newDevice = key(deviceKeys, -1);
	EXPECT_EQ(web.sql(ports + key(deviceKeys, -2)), newDevice + ":" + key(deviceKeys, -2) + ":" + key(deviceKeys, -2));
	EXPECT_EQ(web.sql(ports + key(deviceKeys, -3)), newDevice + ":" + key(deviceKeys, -2) + ":" + key(deviceKeys, -2))
		<< "a port named as parent by the key of the body gets that port's key, not its own";
	// Port -4 sent -1 as its set port. That number is also the body key of the device, yet it must
	// be stored as -1: in this column it is a value of its own and must not be replaced by the
	// device's new key.
	EXPECT_EQ(web.sql(ports + key(deviceKeys, -4)), newDevice + ":" + key(deviceKeys, -4) + ":-1");
	EXPECT_EQ(web.sql("SELECT id_dv_device || ':' || gpio_nr FROM dv_interrupt WHERE id_dv_interrupt=" + key(deviceKeys, -5)),
		newDevice + ":22");
	// The south bus was posted as -3, so its mapped key must appear here. The value was sent as
	// the text "3" and has to come back unchanged.
	EXPECT_EQ(web.sql("SELECT id_dv_x_property || ':' || id_dv_bus || ':' || value FROM dv_x_property_value"
		" WHERE id_dv_x_property_value=" + key(valueKeys, -1)), "2:" + key(controllerKeys, -3) + ":3");
}

// Sends one long list of writes to a single daemon and compares the final tables afterwards. The
// cases depend on their order: many address what an earlier case inserted or moved, so adding,
// dropping or reordering one can change both the replies of later cases and the rows expected at
// the end.
TEST(PeripheralsWriteProcess, RowsAndPropertiesAreWrittenByTheirKeysAndDeletedOneByOne)
{
	WebDaemon web(false, {}, TOPOLOGY);
	const std::string values = PERIPHERALS + "x-property-values/";
	const std::string bis = PERIPHERIALS + "binary-inputs";
	const std::string usb = PERIPHERALS + "usb-inits";
	const std::string reads = PERIPHERALS + "interrupt-ports-2-read";
	const std::string sensors = PERIPHERALS + "sensor-names";
	// Each case gives a label, the method, the path, the body, the expected status and a text
	// expected in the reply, left empty where none is asked for. A missing row is not answered
	// alike everywhere: value 999 expects 403 with the parse message, binary input 31,9 expects
	// 404, and sensor name ffff expects 403 with 16. Pair 32,42 is deleted before interrupt 42
	// itself is, so the interrupt is no longer referred to when its turn comes.
	const std::vector<WriteCase> cases = {
		// Extended-property values: the row and the property path, typed by the stored row's property. A value
		// arrives un-escaped once by its parser and is stored as it arrives.
		{"an unsigned value by its row", "PUT", values + "61?alt=json", R"({"value":"4"})", 204, ""},
		{"an unsigned value by its property, JSON", "PUT", values + "61/value?alt=json", R"({"$value":"2"})", 204, ""},
		{"the value that is stored", "PUT", values + "61/value?alt=plain", "2", 204, ""},
		{"the row as it is stored", "PUT", values + "61?alt=json", R"({"value":"2"})", 204, ""},
		{"a text value by its row, XML", "PUT", values + "62?alt=xml",
			R"(<Object><String name="value" value="first&amp;amp;second"/></Object>)", 204, ""},
		{"a text value by its property, XML", "PUT", values + "62/value?alt=xml",
			R"(<String value="pass&amp;amp;word &lt;1&gt;"/>)", 204, ""},
		{"a value row that does not exist", "PUT", values + "999?alt=xml", R"(<Object><String name="value" value="1"/></Object>)",
			403, "Can not parse this JSON"},

		// Binary inputs by "port,bit": inserted, the row moved from bit 2 to bit 4, the property moving it to 5.
		{"a binary input", "POST", bis + "?alt=json",
			R"({"port-identifier":"31","bit-number":"2","active-pulse-state":"1","max-debounce-micros":"500","min-pulse-length-micros":"20"})",
			204, ""},
		{"a second binary input", "POST", bis + "?alt=xml",
			R"(<Object><Unsigned name="port-identifier" value="31"/><Unsigned name="bit-number" value="7"/>)"
			R"(<Unsigned name="active-pulse-state" value="0"/><Unsigned name="max-debounce-micros" value="0"/>)"
			R"(<Unsigned name="min-pulse-length-micros" value="0"/></Object>)", 204, ""},
		{"the same binary input again", "POST", bis + "?alt=json",
			R"({"port-identifier":"31","bit-number":"2","active-pulse-state":"1","max-debounce-micros":"5","min-pulse-length-micros":"2"})",
			403, "31"},
		{"a binary input row moved", "PUT", bis + "/31,2?alt=json",
			R"({"port-identifier":"31","bit-number":"4","active-pulse-state":"0","max-debounce-micros":"600","min-pulse-length-micros":"30"})",
			204, ""},
		{"a binary input moved by its property", "PUT", bis + "/31,4/bit-number?alt=plain", "5", 204, ""},
		{"a binary input property that is no number", "PUT", bis + "/31,5/max-debounce-micros?alt=plain", "5; DROP", 403, "16"},
		{"a binary input property of no name", "PUT", bis + "/31,5/colour?alt=plain", "5", 404, "9"},
		{"a binary input that is not there", "PUT", bis + "/31,9?alt=json",
			R"({"port-identifier":"31","bit-number":"9","active-pulse-state":"0","max-debounce-micros":"0","min-pulse-length-micros":"0"})",
			404, "9"},
		{"a binary input key that is no pair", "PUT", bis + "/31?alt=plain", "5", 400, ""},
		{"a binary input key that is no number", "DELETE", bis + "/31,x", "", 404, "9"},
		{"a binary input deleted", "DELETE", bis + "/31,7", "", 204, ""},

		// USB transfers of an initialisation step: the client names the step.
		{"a USB transfer", "POST", usb + "?alt=json",
			R"({"object-identifier":"51","port-identifier":"31","bm-request-type":"64","b-request":"1","w-value":"2","w-index":"3"})",
			200, R"({"keys":[]})"},
		{"a second USB transfer", "POST", usb + "?alt=json",
			R"({"object-identifier":"52","port-identifier":"32","bm-request-type":"64","b-request":"1","w-value":"2","w-index":"3"})",
			200, ""},
		{"a USB transfer by its property", "PUT", usb + "/51/w-value?alt=plain", "1234", 204, ""},
		{"a USB transfer grouped", "PUT", usb + "/51/w-value?alt=plain", "1,234", 403, ""},
		{"a USB transfer row", "PUT", usb + "/52?alt=xml",
			R"(<Object><Unsigned name="object-identifier" value="52"/><Unsigned name="port-identifier" value="31"/>)"
			R"(<Unsigned name="bm-request-type" value="192"/><Unsigned name="b-request" value="9"/>)"
			R"(<Unsigned name="w-value" value="8"/><Unsigned name="w-index" value="7"/></Object>)", 204, ""},
		{"a USB transfer key that is no number", "PUT", usb + "/51x/w-value?alt=plain", "1", 400, ""},
		{"a USB transfer deleted", "DELETE", usb + "/52", "", 204, ""},

		// The ports an interrupt reads: a pair present already is no new row; a port read by another interrupt
		// is not moved by a POST.
		{"a port an interrupt reads", "POST", reads + "?alt=json", R"({"port-identifier":"31","interrupt-identifier":"41"})", 204, ""},
		{"the same pair again", "POST", reads + "?alt=json", R"({"port-identifier":"31","interrupt-identifier":"41"})", 204, ""},
		{"the port for another interrupt", "POST", reads + "?alt=json", R"({"port-identifier":"31","interrupt-identifier":"42"})",
			403, "31"},
		{"a second port", "POST", reads + "?alt=xml",
			R"(<Object><Unsigned name="port-identifier" value="32"/><Unsigned name="interrupt-identifier" value="42"/></Object>)",
			204, ""},
		{"a pair with a part missing", "POST", reads + "?alt=json", R"({"port-identifier":"32"})", 403, "Can not parse this JSON"},
		{"a pair is not written", "PUT", reads + "/32,42?alt=json", "{}", 400, ""},
		{"a pair deleted", "DELETE", reads + "/32,42", "", 204, ""},

		// Sensor names by their key text.
		{"a sensor name", "POST", sensors + "?alt=json", R"({"object-identifier":"7f00","auto-increment-key":"-1","object-name":"garage"})",
			200, R"("old":"-1")"},
		{"a sensor name by its key", "PUT", sensors + "/0a1b?alt=json", R"({"object-name":"living room"})", 204, ""},
		{"a sensor name that is not there", "PUT", sensors + "/ffff?alt=json", R"({"object-name":"x"})", 403, "16"},
		{"a sensor name's property", "PUT", sensors + "/0a1b/object-name?alt=plain", "x", 403, "15"},
		{"a sensor name in plain text", "PUT", sensors + "/0a1b?alt=plain", "x", 403, "15"},
		{"a sensor name deleted", "DELETE", sensors + "/7f00", "", 204, ""},

		// Ordinary rows by row and property path, under both spellings.
		{"a port's name", "PUT", PERIPHERIALS + "ports/32/object-name?alt=plain", "output <1>", 204, ""},
		{"a device row", "PUT", PERIPHERALS + "devices/21?alt=xml", R"(<Object><String name="object-name" value="main board"/></Object>)",
			204, ""},
		{"an interrupt deleted", "DELETE", PERIPHERALS + "interrupts/42", "", 204, ""},
	};
	runWriteCases(web, cases);

	// A PUT with readback writes, then answers with what the GET side answers for the same path.
	const Reply readback = send(web, "PUT", PERIPHERALS + "ports/31/object-name?alt=json&readback=true", R"({"$value":"input"})");
	// Just the status is checked here: a plain write would answer 204, so anything else shows that
	// the readback path was taken. That the write itself happened is shown later, when port 31 has
	// the name "input" in the database.
	EXPECT_NE(readback.status, 204) << readback.headers << readback.body;

	web.stop();
	// Value 61 starts as 1, becomes 4 by the row and 2 by the property. The two cases after that
	// send the 2 already stored and still expect 204, so a write that changes nothing must not be
	// mistaken for a missing row.
	EXPECT_EQ(web.sql("SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=61"), "2");
	// The XML attribute held "pass&amp;amp;word &lt;1&gt;". Un-escaping it once gives the text
	// expected here; doing so twice would leave a bare ampersand, and not at all would keep the
	// longer form.
	EXPECT_EQ(web.sql("SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=62"), "pass&amp;word <1>")
		<< "a value is un-escaped once";
	// One row must remain. Bit 2 was moved to 4 by the row and to 5 by the property, bit 7 was
	// deleted, and the PUT to bit 9 must not have created anything. The values 0, 600 and 30 come
	// from the row PUT; the refused second insert with 5 and 2 has left no trace.
	EXPECT_EQ(web.sql("SELECT id_dv_port || ',' || bit_nr || ':' || active_pulse_state || ':' || max_debounce_micros || ':'"
		" || min_pulse_length_micros FROM dv_bi ORDER BY bit_nr"), "31,5:0:600:30");
	// Step 52 was rewritten and then deleted, so 51 is alone. Its w_value is 1234 from the
	// property PUT; the grouped "1,234" that followed was refused and must not have cut it down to
	// 1.
	EXPECT_EQ(web.sql("SELECT id_dv_dev_init || ':' || id_dv_port || ':' || bm_request_type || ':' || b_request || ':' || w_value"
		" || ':' || w_index FROM dv_dev_init_usb ORDER BY id_dv_dev_init"), "51:31:64:1:1234:3");
	// Port 31 was posted twice for interrupt 41 and once for 42, and a single row with 41 must
	// result: the repeat adds nothing, and the refused post does not take the port away from its
	// interrupt.
	EXPECT_EQ(web.sql("SELECT id_dv_port || ',' || id_dv_interrupt FROM dv_interrupt_port_to_read"), "31,41");
	// The new key 7f00 was deleted again, the PUT to ffff must not have inserted a row, and the
	// two refused writes of "x" to 0a1b must have left "living room" in place.
	EXPECT_EQ(web.sql("SELECT group_concat(key || '=' || name, ';') FROM (SELECT * FROM dv_sensor_name ORDER BY key)"),
		"0a1b=living room");
	// Port 31 got its name through the readback request, port 32 through a plain-text body, where
	// "<1>" is ordinary text and is stored as sent.
	EXPECT_EQ(web.sql("SELECT group_concat(name, ';') FROM (SELECT name FROM dv_port WHERE id_dv_device=21 ORDER BY id_dv_port)"),
		"input;output <1>");
	EXPECT_EQ(web.sql("SELECT name FROM dv_device WHERE id_dv_device=21"), "main board");
	EXPECT_EQ(web.sql("SELECT group_concat(id_dv_interrupt) FROM dv_interrupt"), "41") << "only the addressed row deleted";
}

// Sends requests that must all fail and then looks for traces in the tables, because an error
// status alone would not show that nothing had been written before the refusal.
TEST(PeripheralsWriteProcess, RequestsThatNameNothingWritableAreRefused)
{
	WebDaemon web(false, {}, TOPOLOGY);
	// The statuses separate three situations. 400 is expected where the path gives no writable
	// target, 404 where the row or property it names is absent, and 403 where the body or its
	// values are refused. The method matters as well: a port key that is no number gives 400 on
	// PUT but 404 on DELETE.
	const std::vector<WriteCase> cases = {
		{"a collection alone", "PUT", PERIPHERALS + "vendors?alt=json", "{}", 400, ""},
		{"the area alone", "PUT", "/bacnetws/peripherals?alt=json", "{}", 400, ""},
		{"an unknown collection", "PUT", PERIPHERALS + "gadgets/1?alt=json", "{}", 400, ""},
		{"an unknown collection, POST", "POST", PERIPHERALS + "gadgets?alt=json", "{}", 400, ""},
		{"an unknown collection, DELETE", "DELETE", PERIPHERALS + "gadgets/1", "", 400, ""},
		{"a row path in plain text", "PUT", PERIPHERALS + "ports/31?alt=plain", "x", 400, ""},
		{"a key that is no number", "PUT", PERIPHERALS + "ports/31abc/object-name?alt=plain", "x", 400, ""},
		{"a key that is no number, DELETE", "DELETE", PERIPHERALS + "ports/abc", "", 404, "9"},
		{"a property of no name", "PUT", PERIPHERALS + "ports/31/colour?alt=plain", "red", 404, "9"},
		{"a vendor's property of no name", "PUT", PERIPHERALS + "vendors/1/zz?alt=plain", "ACME", 404, "9"},
		{"a row that does not exist", "PUT", PERIPHERALS + "ports/999?alt=json", R"({"object-name":"x"})", 404, "9"},
		{"a property of a row that does not exist", "PUT", PERIPHERALS + "vendors/999/object-name?alt=plain", "x", 404, "9"},
		{"a JSON body that does not parse", "PUT", PERIPHERALS + "ports/31?alt=json", R"({"object-name":)", 403,
			"Can not parse this JSON"},
		{"an XML body that does not parse", "POST", PERIPHERALS + "vendors?alt=xml", "<Object", 403, "Can not parse this XML"},
		{"a property value that does not parse", "PUT", PERIPHERALS + "ports/31/object-name?alt=json", "x", 403,
			"Can not parse this JSON"},
		{"a product without its vendor", "POST", PERIPHERALS + "products?alt=json", R"({"object-identifier":"-1","object-name":"x"})",
			403, "31"},
		// A new row without a member it needs names the member.
		{"a vendor without its vendor-id", "POST", PERIPHERALS + "vendors?alt=json",
			R"({"object-identifier":"-1","object-name":"nameless"})", 403, "35 Missing required parameter. vendor-id"},
		{"a vendor without its vendor-id, XML", "POST", PERIPHERALS + "vendors?alt=xml",
			R"(<Object><Unsigned name="object-identifier" value="-1"/><String name="object-name" value="nameless"/></Object>)",
			403, "35 Missing required parameter. vendor-id"},
		{"a value of no bus, device or port", "POST", PERIPHERALS + "x-property-values?alt=json",
			R"({"object-identifier":"-1","property-identifier":"2","device-identifier":"","port-identifier":"","value":"3"})",
			403, "35 Missing required parameter. bus-identifier or device-identifier or port-identifier"},
		{"a value of bus 0, XML", "POST", PERIPHERALS + "x-property-values?alt=xml",
			R"(<Object><Unsigned name="property-identifier" value="2"/><Unsigned name="bus-identifier" value="0"/>)"
			R"(<String name="value" value="3"/></Object>)",
			403, "bus-identifier: names no row of dv_bus"},
		{"a DELETE without a key", "DELETE", PERIPHERALS + "vendors", "", 400, ""},
	};
	runWriteCases(web, cases);
	web.stop();
	// Several of the refused requests address port 31, so both names must still be those of the
	// fixture.
	EXPECT_EQ(web.sql("SELECT group_concat(name, ';') FROM (SELECT name FROM dv_port ORDER BY id_dv_port)"), "in;out");
	// Both vendor posts, the JSON one and the XML one, use the name "nameless", so this one count
	// covers the two formats.
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_vendor WHERE name='nameless'"), "0");
	// ifnull makes an unset reference count like 0, so a row that refers to no bus, device or port
	// is found whether the columns hold NULL or 0. The fixture's values 61 and 62 belong to bus 11
	// and are not counted.
	EXPECT_EQ(web.sql("SELECT count(*) FROM dv_x_property_value WHERE ifnull(id_dv_bus, 0) < 1 AND ifnull(id_dv_device, 0) < 1"
		" AND ifnull(id_dv_port, 0) < 1"), "0");
}

// A command changes no table that could be compared, so this test follows it through the daemon's
// output. The bus is inserted enabled, unlike the one in TOPOLOGY, because a command can only be
// taken by a bus that is running.
TEST(PeripheralsWriteProcess, TheCommandReachesTheRunningBusThatItNames)
{
	// A Pelican bus of the controller: it starts without a site gateway and reports every command it takes.
	WebDaemon web(false, {},
		"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, name, enabled) VALUES (77, 600, 1, 'thermostats', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES (4, 77, 'http://127.0.0.1:9/api?x=1');");
	const std::string command = PERIPHERALS + "peripheral-command";
	const Reply sent = send(web, "PUT", command + "?alt=json", R"({"cmd": 2, "table-name": "dv_bus", "row-identifier": 77, "bus-identifier": 77})");
	EXPECT_EQ(sent.status, 204) << sent.headers << sent.body;
	// The 204 shows that the request was accepted, and this line shows that bus 77 itself took the
	// command. The output may appear after the reply, so it is waited for rather than read once.
	EXPECT_TRUE(web.daemon->waitForOutput("INCOMING BUS COMMAND FOR BUS 77, cmd = 2", WAIT_MS)) << web.daemon->output();

	const std::vector<WriteCase> cases = {
		{"a command in XML", "PUT", command + "?alt=xml", R"(<Object><Integer name="cmd" value="2"/></Object>)", 501,
			"Not implemented"},
		{"a longer path", "PUT", command + "/77?alt=json", R"({"cmd": 2, "bus-identifier": 77})", 400, ""},
		{"a body that is no JSON", "PUT", command + "?alt=json", "cmd=2", 403, "Can not parse this JSON"},
		{"a command that is no number", "PUT", command + "?alt=json", R"({"cmd": "abc"})", 403, "Can not parse this JSON"},
		{"a bus that does not run", "PUT", command + "?alt=json", R"({"cmd": 2, "bus-identifier": 78})", 404, ""},
		{"no bus id and no M-Bus bus", "PUT", command + "?alt=json", R"({"cmd": 2})", 404, ""},
		{"a POST of a command", "POST", command + "?alt=json", R"({"cmd": 2})", 400, ""},
	};
	// These cases go to the same daemon as the accepted command, so its output keeps the first
	// entry and would gain another for any of them that got through.
	runWriteCases(web, cases);
	const std::string output = web.daemon->output();
	std::size_t taken = 0;
	// Searches for the text without a bus number, so a command delivered to whichever bus would be
	// counted. Each search starts one character after the last hit; starting at the hit itself
	// would find it again and never end.
	for (std::size_t at = output.find("INCOMING BUS COMMAND"); at != std::string::npos; at = output.find("INCOMING BUS COMMAND", at + 1))
		++taken;
	EXPECT_EQ(taken, 1u) << "only the first command was sent\n" << output;
}

// The daemon is started with --safeMode and without fixture rows. The command is well formed, so
// the 503 must come from the absence of a peripheral manager and not from a body that cannot be
// parsed.
TEST(PeripheralsWriteProcess, WithoutAPeripheralManagerTheCommandIsRefused)
{
	WebDaemon web(false, {"--safeMode"});
	const Reply sent = send(web, "PUT", PERIPHERALS + "peripheral-command?alt=json", R"({"cmd": 2, "bus-identifier": 4})");
	EXPECT_EQ(sent.status, 503) << sent.headers << sent.body;
	EXPECT_NE(sent.body.find("Service unavailable"), std::string::npos) << sent.body;
	web.stop();
	// The refusal must also leave an entry in the daemon's log table. COUNT gives the text "0"
	// when there is none; the exact number is left open, so further entries of the same definition
	// do no harm.
	EXPECT_NE(web.home.query("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3056"), "0");
}
