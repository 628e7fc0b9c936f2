// The LoRaWAN network server's area served by the running daemon: its database built from the demo's SQL beside
// a recording fake of systemctl, its home with a server.json that holds secrets and a decoders directory. Every
// list, row and property of the seven tables is read in JSON, XML and plain (jq and xmllint read the replies) and
// compared with what sqlite3 reads from the server's database; the writes run inside the save bracket, which stops
// the server and starts it again, and sqlite3 checks what they changed and what they left alone.

#include "RecordingPrograms.h"
#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <Poco/File.h>

#include <signal.h>

#include <algorithm>
#include <thread>
#include <vector>
#include <map>

using ZT::Test::Reply;
using ZT::Test::Result;
using ZT::Test::WebDaemon;
using ZT::Test::jq;
using ZT::Test::readFile;
using ZT::Test::run;
using ZT::Test::xpath;

namespace {

/// The network server's side of the board: its database (made on request), its home and systemctl.
class Server: public ZT::Test::RecordingPrograms
{
public:
	Server()
	{
		run({"mkdir", "-p", dir.file("lorawan"), dir.file("home/decoders")});
		dir.write("home/server.json", "{\"port\": 1680, \"password\": \"s3cret-pw\",\n"
			" \"mqtt\": {\"host\": \"broker\", \"api_key\": \"AK-42\", \"tls\": {\"token\": \"tk-9\"}},\n"
			" \"regions\": [\"EU868\"]}\n");
		dir.write("home/decoders/room-sensor.js", "");
		dir.write("home/decoders/meter.js", "");
		script("bin/systemctl", recordLine() + "\n[ \"$1\" = status ] && echo '   Active: active (running) since today'\nexit 0");
	}

	std::map<std::string, std::string> environment() const
	{
		return {{"LORAWAN_SERVER_SERVICE", "tovak-lorawan.service"}, {"LORAWAN_SERVER_DB", dir.file("lorawan")},
			{"LORAWAN_SERVER_HOME", dir.file("home")}};
	}

	std::string database() const
	{
		return dir.file("lorawan/tovak-lorawan-server.db");
	}

	void createDatabase() const
	{
		const std::string root = ZT::Test::sourceDir();
		const Result made = run({"sh", "-c", "cat '" + root + "/db/tovak-lorawan-server.sql' '" + root
			+ "/db/tovak-lorawan-server-demo.sql' | sqlite3 '" + database() + "'"});
		ASSERT_EQ(made.exitCode, 0) << made.err;
	}

	/// What sqlite3 prints for the statement on the server's database, without the last line end.
	std::string sql(const std::string& statement) const
	{
		return ZT::Test::withoutLastLineEnds(run({"sqlite3", database(), statement}).out);
	}
};

const std::string AREA = "/bacnetws/tovak-system";
const char* const STOP = "systemctl status tovak-lorawan.service\nsystemctl stop tovak-lorawan.service\n";
const char* const START = "systemctl start tovak-lorawan.service\n";

Reply send(WebDaemon& web, const char* method, const std::string& path, const std::string& body = "")
{
	return web.curl(false, AREA + path, {"-X", method}, body);
}

Reply bracket(WebDaemon& web, const char* step)
{
	return send(web, "PUT", std::string("/bacnet-setup-restart/") + step + "?alt=plain", "1");
}

/// A GET and what its reply must hold: a value taken out by jq, xmllint's XPath or the body itself, equal to
/// sqlite3's answer to a query on the server's database, or to the text after "=".
struct Read
{
	std::string path;
	int status;
	const char* tool;
	const char* extract;
	std::string expected;
};

void check(WebDaemon& web, Server& server, const std::vector<Read>& reads)
{
	for (const Read& r : reads)
	{
		SCOPED_TRACE(r.path);
		const Reply reply = web.curl(false, AREA + r.path);
		EXPECT_EQ(reply.status, r.status) << reply.body;
		if (std::string(r.tool).empty())
			continue;
		const std::string got = std::string(r.tool) == "jq" ? jq(reply.body, r.extract)
			: std::string(r.tool) == "xpath" ? xpath(reply.body, r.extract) : reply.body;
		const std::string expected = r.expected[0] == '=' ? r.expected.substr(1) : server.sql(r.expected);
		EXPECT_EQ(got, expected) << reply.body;
	}
}

} // namespace

TEST(LoRaWANAreaProcess, WithoutItsDatabaseTheAreaSaysSoAndTheServerGoesOnRunning)
{
	Server server;
	WebDaemon web(false, {}, "", server.environment());
	const Reply list = web.curl(false, AREA + "/service-lorawan-gateways?alt=json");
	EXPECT_EQ(list.status, 400);
	EXPECT_NE(list.body.find("Cannot open LoRaWAN Server database."), std::string::npos) << list.body;
	const Reply prepared = bracket(web, "prepare-lorawan-server");
	EXPECT_EQ(prepared.body, "0");
	EXPECT_EQ(server.calls(), std::string(STOP) + START);
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/1/name?alt=plain", "x").status, 403);
	EXPECT_EQ(bracket(web, "save-completed").body, "0");
	EXPECT_EQ(server.calls(), "") << "the server was started already";
	// The files need no database; server.json is never created.
	EXPECT_EQ(web.curl(false, AREA + "/service-lorawan-decoders?alt=plain").body, "meter.js\nroom-sensor.js\n");
	Poco::File(server.dir.file("home/server.json")).remove();
	const Reply json = web.curl(false, AREA + "/service-lorawan-server-json?alt=plain");
	EXPECT_EQ(json.status, 200);
	EXPECT_EQ(json.body, "");
	EXPECT_FALSE(Poco::File(server.dir.file("home/server.json")).exists());

	// A later request opens the database once it is there.
	server.createDatabase();
	EXPECT_EQ(web.curl(false, AREA + "/service-lorawan-gateways/1/name?alt=plain").body, "Roof north");
}

TEST(LoRaWANAreaProcess, EveryTableIsReadInEveryRepresentation)
{
	Server server;
	server.createDatabase();
	WebDaemon web(false, {}, "", server.environment());
	std::vector<Read> reads = {
		// Gateways: a whole one and one the network server added without name or place.
		{"/service-lorawan-gateways?alt=json", 200, "jq", "length", "SELECT count(*) FROM gateway"},
		{"/service-lorawan-gateways?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM gateway"},
		{"/service-lorawan-gateways?alt=plain", 403, "", "", ""},
		{"/service-lorawan-gateways/1?alt=json", 200, "jq", ".[\"mac-address\"]", "SELECT mac_address FROM gateway WHERE id_gateway=1"},
		{"/service-lorawan-gateways/02?alt=xml", 200, "xpath", "string(/*/*[@name='object-identifier']/@value)", "=2"},
		{"/service-lorawan-gateways/%202?alt=xml", 200, "xpath", "name(/*/*[@name='antenna-gain'])", "=Null"},
		{"/service-lorawan-gateways/1/loc-x?alt=plain", 200, "body", "", "=47.376888"},
		{"/service-lorawan-gateways/1/antenna-gain?alt=json", 200, "jq", ".[\"$value\"] // .", "SELECT antenna_gain FROM gateway WHERE id_gateway=1"},
		{"/service-lorawan-gateways/2/name?alt=xml", 200, "xpath", "name(/*)", "=Null"},
		{"/service-lorawan-gateways/1,0?alt=json", 404, "", "", ""},
		{"/service-lorawan-gateways/abc?alt=json", 404, "", "", ""},
		{"/service-lorawan-gateways?alt=json&filter=type%20eq%20x", 200, "jq", "length", "=0"},
		// Devices: the keys are never read; a device of NULLs renders.
		{"/service-lorawan-devices?alt=json", 200, "jq", "length", "SELECT count(*) FROM device"},
		{"/service-lorawan-devices?alt=json", 200, "jq", "[.[] | .appkey, .appskey, .nwkskey] | unique | join(\",\")", "="},
		{"/service-lorawan-devices?alt=xml", 200, "xpath", "count(//*[@name='appkey' and @error='41'])", "SELECT count(*) FROM device"},
		{"/service-lorawan-devices/1?alt=json", 200, "jq", ".name", "SELECT name FROM device WHERE id_device=1"},
		{"/service-lorawan-devices/1/appkey?alt=plain", 200, "body", "", "="},
		{"/service-lorawan-devices/1/ul-rssi?alt=json", 200, "jq", ".[\"$value\"] // .", "SELECT ul_rssi FROM device WHERE id_device=1"},
		{"/service-lorawan-devices/1/dev-nonce?alt=plain", 200, "body", "", "SELECT dev_nonce FROM device WHERE id_device=1"},
		{"/service-lorawan-devices/1/reset-nonce-fields?alt=plain", 200, "body", "", "=0"},
		{"/service-lorawan-devices/2?alt=xml", 200, "xpath", "count(/*/*)", "=43"},
		{"/service-lorawan-devices/10/fcnt-down?alt=plain", 200, "body", "", "SELECT fcnt_down FROM device WHERE id_device=10"},
		{"/service-lorawan-devices/10/rx2-freq?alt=xml", 200, "xpath", "string(/*/@value)", "=868.1"},
		{"/service-lorawan-devices?alt=json&filter=type%20eq%20meter", 200, "jq", "length", "=1"},
		{"/service-lorawan-devices/99?alt=json", 404, "", "", ""},
		{"/service-lorawan-devices/Name?alt=json", 404, "", "", ""},
		// Profiles and settables.
		{"/service-lorawan-profiles?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM profile"},
		{"/service-lorawan-profiles?alt=json", 200, "jq", "[.[] | .name] | join(\",\")", "SELECT group_concat(name) FROM profile"},
		{"/service-lorawan-profiles/1?alt=xml", 200, "xpath", "count(/*/*)", "=22"},
		{"/service-lorawan-profiles/2?alt=json", 200, "jq", ".[\"parent-identifier\"]", "SELECT id_parent FROM profile WHERE id_profile=2"},
		{"/service-lorawan-profiles/1/parent-identifier?alt=xml", 200, "xpath", "name(/*)", "=Null"},
		{"/service-lorawan-profiles/2/rx2-freq?alt=plain", 200, "body", "", "=869.525"},
		{"/service-lorawan-profiles/2/mac-version?alt=plain", 200, "body", "", "SELECT mac_version FROM profile WHERE id_profile=2"},
		{"/service-lorawan-settables?alt=json", 200, "jq", "length", "SELECT count(*) FROM settable"},
		{"/service-lorawan-settables/1/default-value?alt=plain", 200, "body", "", "SELECT default_value FROM settable WHERE id_settable=1"},
		{"/service-lorawan-settables/2?alt=xml", 200, "xpath", "name(/*/*[@name='prepend'])", "=Null"},
		{"/service-lorawan-settables?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM settable"},
		{"/service-lorawan-settables/1?alt=json", 200, "jq", ".port", "SELECT port FROM settable WHERE id_settable=1"},
		{"/service-lorawan-settables/1/name?alt=xml", 200, "xpath", "string(/*/@value)", "SELECT name FROM settable WHERE id_settable=1"},
		{"/service-lorawan-settables/x/name?alt=plain", 404, "", "", ""},
		// The radio tables: their keys are compared as texts.
		{"/service-lorawan-datarates?alt=json", 200, "jq", "length", "SELECT count(*) FROM datarate"},
		{"/service-lorawan-datarates/6?alt=xml", 200, "xpath", "count(/*/*)", "=11"},
		{"/service-lorawan-datarates?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM datarate"},
		{"/service-lorawan-datarates/7?alt=json", 200, "jq", ".bw", "SELECT bw FROM datarate WHERE id_datarate=7"},
		{"/service-lorawan-datarates/7/sf?alt=json", 200, "jq", ".[\"$value\"] // .", "SELECT sf FROM datarate WHERE id_datarate=7"},
		{"/service-lorawan-datarates/6/min-snr?alt=plain", 200, "body", "", "=-7.5"},
		{"/service-lorawan-datarates/8/min-snr?alt=xml", 200, "xpath", "name(/*)", "=Null"},
		{"/service-lorawan-datarates/06?alt=json", 404, "", "", ""},
		{"/service-lorawan-datarates?alt=plain", 403, "", "", ""},
		{"/service-lorawan-datarate-offsets?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM datarate_offset"},
		{"/service-lorawan-datarate-offsets/4,1/id-datarate-at-offset?alt=plain", 200, "body", "",
			"SELECT id_datarate_at_offset FROM datarate_offset WHERE id_datarate=4 AND rx1_dr_offset=1"},
		{"/service-lorawan-datarate-offsets/4?alt=json", 404, "", "", ""},
		{"/service-lorawan-datarate-offsets?alt=json", 200, "jq", "length", "SELECT count(*) FROM datarate_offset"},
		{"/service-lorawan-datarate-offsets/4,1?alt=xml", 200, "xpath", "string(/*/*[@name='object-identifier']/@value)", "=4,1"},
		{"/service-lorawan-datarate-offsets/4,2?alt=json", 200, "jq", ".[\"id-datarate-at-offset\"]",
			"SELECT id_datarate_at_offset FROM datarate_offset WHERE id_datarate=4 AND rx1_dr_offset=2"},
		{"/service-lorawan-datarate-offsets/4,%201?alt=json", 404, "", "", ""},
		{"/service-lorawan-regions?alt=json", 200, "jq", ".[\"1\"].name", "SELECT name FROM region"},
		{"/service-lorawan-regions/1/supported?alt=plain", 200, "body", "", "SELECT supported FROM region"},
		{"/service-lorawan-regions?alt=xml", 200, "xpath", "count(/*/*)", "SELECT count(*) FROM region"},
		{"/service-lorawan-regions/1?alt=xml", 200, "xpath", "string(/*/*[@name='name']/@value)", "SELECT name FROM region"},
		{"/service-lorawan-regions/1/name?alt=json", 200, "jq", ".[\"$value\"] // .", "SELECT name FROM region"},
		// The server's files: plain only, secrets blanked.
		{"/service-lorawan-server-json?alt=json", 404, "", "", ""},
		{"/service-lorawan-decoders?alt=xml", 404, "", "", ""},
		{"/service-lorawan-decoders?alt=plain", 200, "body", "", "=meter.js\nroom-sensor.js\n"},
	};
	check(web, server, reads);
	const std::string json = web.curl(false, AREA + "/service-lorawan-server-json?alt=plain").body;
	EXPECT_EQ(jq(json, "[.port, .password, .mqtt.host, .mqtt.api_key, .mqtt.tls.token, .regions[0]] | map(tostring) | join(\",\")"),
		"1680,,broker,,,EU868");
	for (const char* secret : {"s3cret-pw", "AK-42", "tk-9"})
		EXPECT_EQ(json.find(secret), std::string::npos) << json;
	EXPECT_EQ(server.calls(), "") << "reads stop nothing";
}

TEST(LoRaWANAreaProcess, WritesRunInsideTheSaveBracketAndChangeOnlyWhatTheyName)
{
	Server server;
	server.createDatabase();
	WebDaemon web(false, {}, "", server.environment());
	const std::string untouched = "SELECT group_concat(quote(name) || quote(appkey) || fcnt_up || quote(dev_nonce), '|') FROM device"
		" WHERE id_device IN (2, 10)";
	const std::string before = server.sql(untouched);

	ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
	EXPECT_EQ(server.calls(), STOP);

	// New rows: the body's key only names the row in the reply.
	const Reply profile = send(web, "POST", "/service-lorawan-profiles?alt=xml",
		"<Object name=\"7\"><Unsigned name=\"object-identifier\" value=\"7\"/><String name=\"name\" value=\"Valve\"/>"
		"<String name=\"class\" value=\"A\"/><String name=\"type\" value=\"actor\"/><String name=\"decoder\" value=\"v.js\"/>"
		"<String name=\"mac-version\" value=\"1.0.2\"/><Unsigned name=\"dr-req\" value=\"4\"/>"
		"<Unsigned name=\"adr-method\" value=\"3\"/><Unsigned name=\"tx-power-idx-req\" value=\"2\"/></Object>");
	ASSERT_EQ(profile.status, 200) << profile.body;
	const int profileKey = ZT::Test::replyKeys(profile.body).at(7);
	EXPECT_EQ(server.sql("SELECT name || ',' || adr_method || ',' || ifnull(dr_req, 'NULL') || ',' || tx_power_idx_req"
		" FROM profile WHERE id_profile=" + std::to_string(profileKey)), "Valve,3,NULL,2");
	const Reply device = send(web, "POST", "/service-lorawan-devices?alt=json",
		"{\"object-identifier\":\"5\",\"profile-identifier\":\"" + std::to_string(profileKey) + "\",\"name\":\"Valve 1\","
		"\"dev-eui\":\"70B3D57ED00000FF\",\"fcnt-down\":\"0\",\"appkey\":\"A1A1A1A1A1A1A1A1A1A1A1A1A1A1A1A1\",\"fcnt-up\":\"77\",\"reset-nonce-fields\":\"1\"}");
	ASSERT_EQ(device.status, 200) << device.body;
	const std::map<int, int> deviceKeys = ZT::Test::replyKeys(device.body);
	ASSERT_EQ(deviceKeys.size(), 1u);
	const std::string deviceKey = std::to_string(deviceKeys.at(5));
	EXPECT_EQ(device.body, "{\"keys\":[{\"old\":\"5\",\"new\":\"" + deviceKey + "\"}]}");
	EXPECT_EQ(server.sql("SELECT max(id_device) FROM device"), deviceKey);
	EXPECT_EQ(server.sql("SELECT name || ',' || appkey || ',' || fcnt_up FROM device WHERE id_device=" + deviceKey), "Valve 1,A1A1A1A1A1A1A1A1A1A1A1A1A1A1A1A1,0");
	const Reply settable = send(web, "POST", "/service-lorawan-settables?alt=json",
		"{\"object-identifier\":\"0\",\"id-profile\":\"" + std::to_string(profileKey) + "\",\"name\":\"open\",\"port\":\"10\"}");
	EXPECT_EQ(settable.status, 200) << settable.body;
	const std::string settableKey = server.sql("SELECT max(id_settable) FROM settable");
	EXPECT_EQ(settable.body, "{\"keys\":[{\"old\":\"0\",\"new\":\"" + settableKey + "\"}]}");
	EXPECT_EQ(server.sql("SELECT port || quote(prepend) FROM settable WHERE id_settable=" + settableKey), "10NULL");
	// A body that gives its row no key learns the new key under the key 0.
	const std::vector<std::tuple<std::string, std::string, std::string>> keyless = {
		{"/service-lorawan-profiles?alt=json", "{\"name\":\"Keyless\",\"class\":\"A\"}", "SELECT max(id_profile) FROM profile"},
		{"/service-lorawan-devices?alt=json", "{\"profile-identifier\":\"" + std::to_string(profileKey)
			+ "\",\"name\":\"Keyless\",\"fcnt-down\":\"0\"}", "SELECT max(id_device) FROM device"},
		{"/service-lorawan-settables?alt=xml", "<Object><Unsigned name=\"id-profile\" value=\"" + std::to_string(profileKey)
			+ "\"/><String name=\"name\" value=\"close\"/></Object>", "SELECT max(id_settable) FROM settable"},
	};
	for (const auto& k : keyless)
	{
		const Reply created = send(web, "POST", std::get<0>(k), std::get<1>(k));
		EXPECT_EQ(created.status, 200) << std::get<0>(k) << "\n" << created.body;
		EXPECT_EQ(created.body, "{\"keys\":[{\"old\":\"0\",\"new\":\"" + server.sql(std::get<2>(k)) + "\"}]}") << std::get<0>(k);
	}
	server.sql("DELETE FROM device WHERE name='Keyless'");
	server.sql("DELETE FROM settable WHERE name='close'");
	server.sql("DELETE FROM profile WHERE name='Keyless'");

	// Changes: whole rows and single properties, the ADR rule, the nonce reset.
	const std::string at = "/service-lorawan-devices/" + deviceKey;
	EXPECT_EQ(send(web, "PUT", at + "?alt=json", "{\"adr-method\":\"1\",\"dr-req\":\"4\",\"name\":\"Valve one\",\"appkey\":\"\"}").status, 204);
	EXPECT_EQ(server.sql("SELECT adr_method || quote(dr_req) || name || appkey FROM device WHERE id_device=" + deviceKey), "1NULLValve oneA1A1A1A1A1A1A1A1A1A1A1A1A1A1A1A1");
	EXPECT_EQ(send(web, "PUT", at + "?alt=xml", "<Object><Unsigned name=\"adr-method\" value=\"3\"/>"
		"<Unsigned name=\"dr-req\" value=\"4\"/><String name=\"dev-eui\" value=\"\"/></Object>").status, 204);
	EXPECT_EQ(server.sql("SELECT adr_method || dr_req || quote(dev_eui) FROM device WHERE id_device=" + deviceKey), "34NULL");
	EXPECT_EQ(send(web, "PUT", at + "/nb-trans-req?alt=plain", "2").status, 204);
	EXPECT_EQ(send(web, "PUT", at + "/appkey?alt=json", "{\"$value\": \"B2B2B2B2B2B2B2B2B2B2B2B2B2B2B2B2\"}").status, 204);
	EXPECT_EQ(server.sql("SELECT nb_trans_req || appkey FROM device WHERE id_device=" + deviceKey),
		"2B2B2B2B2B2B2B2B2B2B2B2B2B2B2B2B2");
	server.sql("UPDATE device SET dev_nonce='[3,4]', app_nonce=9 WHERE id_device=" + deviceKey);
	EXPECT_EQ(send(web, "PUT", at + "?alt=json", "{\"reset-nonce-fields\":\"0\"}").status, 204);
	EXPECT_EQ(server.sql("SELECT dev_nonce || app_nonce FROM device WHERE id_device=" + deviceKey), "[3,4]9");
	EXPECT_EQ(send(web, "PUT", at + "/reset-nonce-fields?alt=plain", "1").status, 204);
	EXPECT_EQ(server.sql("SELECT quote(dev_nonce) || app_nonce FROM device WHERE id_device=" + deviceKey), "NULL0");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/2?alt=json", "{\"name\":\"Roof south\",\"loc-x\":\"47.5\"}").status, 204);
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/1/name?alt=plain&readback=true", "").status, 200)
		<< "an empty plain body is the empty text, as a JSON one is";
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/1/name?alt=json", "{\"$value\": \"\"}").status, 204);
	EXPECT_EQ(server.sql("SELECT group_concat(quote(name) || ',' || quote(loc_x), '|') FROM gateway"), "NULL,47.376888|'Roof south',47.5");
	const Reply readBack = send(web, "PUT", "/service-lorawan-profiles/" + std::to_string(profileKey) + "/rx2-freq?alt=plain&readback=true",
		"868.1");
	EXPECT_EQ(readBack.status, 200);
	EXPECT_EQ(readBack.body, "868.1");
	// A profile inherits its parent's settings: it is never its own ancestor, directly or through another.
	const std::string profileAt = "/service-lorawan-profiles/" + std::to_string(profileKey);
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-profiles/2/parent-identifier?alt=plain", std::to_string(profileKey)).status, 204);
	for (const std::string& parent : {std::to_string(profileKey), std::string("2")})
	{
		EXPECT_EQ(send(web, "PUT", profileAt + "/parent-identifier?alt=plain", parent).status, 403) << parent;
		EXPECT_EQ(send(web, "PUT", profileAt + "?alt=json", "{\"parent-identifier\":\"" + parent + "\"}").status, 403) << parent;
	}
	EXPECT_EQ(server.sql("SELECT quote(id_parent) FROM profile WHERE id_profile=" + std::to_string(profileKey)), "NULL");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-profiles/2/parent-identifier?alt=plain", "1").status, 204);
	EXPECT_EQ(send(web, "PUT", profileAt + "/parent-identifier?alt=plain", "2").status, 204);
	EXPECT_EQ(server.sql("SELECT id_parent FROM profile WHERE id_profile=" + std::to_string(profileKey)), "2");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-settables/" + settableKey + "/value-length?alt=plain", "4").status, 204);

	// A downlink counter is unsigned 32 bits: one of 2^31 or more is stored as it is, not wrapped negative, and
	// the demo's 4294967295 read and written back stays.
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-devices/1/fcnt-down?alt=plain", "3000000000").status, 204);
	EXPECT_EQ(server.sql("SELECT fcnt_down FROM device WHERE id_device=1"), "3000000000");
	const std::string counter = web.curl(false, AREA + "/service-lorawan-devices/10/fcnt-down?alt=plain").body;
	EXPECT_EQ(counter, "4294967295");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-devices/10/fcnt-down?alt=plain", counter).status, 204);
	EXPECT_EQ(server.sql("SELECT fcnt_down FROM device WHERE id_device=10"), "4294967295");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-devices/10/fcnt-down?alt=plain", "4294967296").status, 403);

	// Refusals change nothing.
	const std::string rows = "SELECT (SELECT group_concat(quote(name) || quote(mac_address) || quote(loc_x) || quote(loc_y)"
		" || quote(altitude) || quote(antenna_gain)) FROM gateway)"
		" || (SELECT count(*) FROM device)"
		" || (SELECT group_concat(quote(dr_max) || quote(class) || quote(mac_version) || quote(rx_window)"
		" || quote(tx_power_idx_max) || quote(decoder) || quote(enable_channels)) FROM profile)"
		" || (SELECT group_concat(quote(dev_eui) || quote(appkey) || quote(class) || quote(name) || quote(decoder)) FROM device)"
		" || (SELECT group_concat(quote(port) || quote(value_length)) FROM settable)";
	const std::string beforeRefusals = server.sql(rows);
	const std::string firstMac = server.sql("SELECT mac_address FROM gateway WHERE id_gateway=1");
	std::string firstMacLower = firstMac;
	std::transform(firstMacLower.begin(), firstMacLower.end(), firstMacLower.begin(), ::tolower);
	const std::vector<std::tuple<const char*, std::string, std::string, int>> refusals = {
		// Keys that name no row, or are no keys, name nothing to write or delete.
		{"PUT", "/service-lorawan-gateways/99/name?alt=plain", "x", 404},
		{"PUT", "/service-lorawan-gateways/1,0/name?alt=plain", "x", 404},
		{"PUT", "/service-lorawan-gateways/2x?alt=json", "{\"name\":\"x\"}", 404},
		{"DELETE", "/service-lorawan-gateways/2x", "", 404},
		{"DELETE", "/service-lorawan-devices/0", "", 404},
		{"DELETE", "/service-lorawan-devices/99", "", 404},
		{"PUT", "/service-lorawan-devices/99/reset-nonce-fields?alt=plain", "1", 404},
		{"PUT", "/service-lorawan-devices/1/fcnt-up?alt=plain", "5", 403},
		{"PUT", "/service-lorawan-devices/1/profile-identifier?alt=plain", "abc", 403},
		{"PUT", "/service-lorawan-profiles/1?alt=json", "{\"dr-max\":\"x\"}", 403},
		{"PUT", "/service-lorawan-profiles/1?alt=json", "{\"dr-max\":", 403},
		{"PUT", "/service-lorawan-devices?alt=json", "{}", 400},
		{"POST", "/service-lorawan-gateways?alt=json", "{\"name\":\"x\"}", 400},
		{"POST", "/service-lorawan-devices?alt=plain", "x", 400},
		{"POST", "/service-lorawan-devices?alt=json", "{\"name\":\"no profile\",\"fcnt-down\":\"0\"}", 403},
		{"POST", "/service-lorawan-devices?alt=json", "{\"profile-identifier\":\"999\",\"name\":\"x\",\"fcnt-down\":\"0\"}", 403},
		{"DELETE", "/service-lorawan-profiles/1", "", 403},
		// EUIs, keys and classes as the network server reads them.
		{"PUT", "/service-lorawan-devices/1/dev-eui?alt=plain", "zz", 403},
		{"PUT", "/service-lorawan-devices/1/dev-eui?alt=json", "{\"$value\": \"70B3D57ED0000001\\n\"}", 403},
		{"PUT", "/service-lorawan-devices/1/dev-eui?alt=plain", std::string(100000, 'A'), 403},
		{"PUT", "/service-lorawan-devices/1/appkey?alt=plain", "not-hex", 403},
		{"PUT", "/service-lorawan-devices/1/class?alt=plain", "any text", 403},
		{"PUT", "/service-lorawan-profiles/1?alt=json", "{\"class\":\"Z\"}", 403},
		// A gateway's MAC, by which devices name it, in the form the gateways report it.
		{"PUT", "/service-lorawan-gateways/1/mac-address?alt=plain", "zz", 403},
		{"PUT", "/service-lorawan-gateways/1/mac-address?alt=plain", "", 403},
		{"PUT", "/service-lorawan-gateways/1?alt=json", "{\"mac-address\":\"AA555A00000001011\"}", 403},
		{"PUT", "/service-lorawan-gateways/2?alt=json", "{\"mac-address\":\"AA:55:5A:00:00:00:01:03\",\"name\":\"x\"}", 403},
		// Values the network server and the devices read within their ranges, and names that stay on one line
		// and, for decoders, in the decoders' directory.
		{"PUT", "/service-lorawan-settables/1/port?alt=plain", "0", 403},
		{"PUT", "/service-lorawan-settables/1/port?alt=plain", "300", 403},
		{"PUT", "/service-lorawan-settables/1/value-length?alt=plain", "100000", 403},
		{"PUT", "/service-lorawan-profiles/2/mac-version?alt=plain", "banana", 403},
		{"PUT", "/service-lorawan-profiles/2/dr-max?alt=plain", "255", 403},
		{"PUT", "/service-lorawan-profiles/2/rx-window?alt=plain", "9", 403},
		{"PUT", "/service-lorawan-profiles/2/tx-power-idx-max?alt=plain", "200", 403},
		{"PUT", "/service-lorawan-profiles/2/enable-channels?alt=plain", "zz", 403},
		{"PUT", "/service-lorawan-profiles/2/enable-channels?alt=plain", "0-99", 403},
		{"PUT", "/service-lorawan-profiles/2/enable-channels?alt=plain", "7-0", 403},
		{"PUT", "/service-lorawan-devices/2/enable-channels?alt=plain", "0-7,16-8", 403},
		// The octets a settable's value is sent between, in hexadecimal digits.
		{"PUT", "/service-lorawan-settables/1/prepend?alt=plain", "zz", 403},
		{"PUT", "/service-lorawan-settables/1/prepend?alt=plain", "012", 403},
		{"PUT", "/service-lorawan-settables/1/append?alt=json", "{\"$value\":\"0x01\"}", 403},
		{"PUT", "/service-lorawan-profiles/2/decoder?alt=plain", "../x.js", 403},
		{"PUT", "/service-lorawan-devices/2/decoder?alt=plain", "../../etc/passwd", 403},
		{"PUT", "/service-lorawan-devices/2/name?alt=json", "{\"$value\":\"Office\\n2\"}", 403},
		{"PUT", "/service-lorawan-devices/2/name?alt=json", "{\"$value\":\"Office\\u20282\"}", 403},
		{"PUT", "/service-lorawan-gateways/1/loc-x?alt=plain", "1000", 403},
		{"PUT", "/service-lorawan-gateways/1/loc-y?alt=plain", "-500", 403},
		{"PUT", "/service-lorawan-gateways/1/altitude?alt=plain", "1e308", 403},
		{"PUT", "/service-lorawan-gateways/1/antenna-gain?alt=plain", "99999", 403},
		// ... and held by one gateway only, in whatever case it is written.
		{"PUT", "/service-lorawan-gateways/2/mac-address?alt=plain", firstMac, 403},
		{"PUT", "/service-lorawan-gateways/2?alt=json", "{\"mac-address\":\"" + firstMacLower + "\",\"name\":\"x\"}", 403},
	};
	for (const auto& r : refusals)
	{
		const Reply reply = send(web, std::get<0>(r), std::get<1>(r), std::get<2>(r));
		EXPECT_EQ(reply.status, std::get<3>(r)) << std::get<0>(r) << " " << std::get<1>(r) << "\n" << reply.body;
	}
	EXPECT_EQ(server.sql(rows), beforeRefusals);
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/1/mac-address?alt=plain", firstMac).status, 204)
		<< "a gateway keeps its own MAC";

	// Deletes.
	EXPECT_EQ(send(web, "DELETE", "/service-lorawan-settables/" + settableKey).status, 204);
	EXPECT_EQ(send(web, "DELETE", at).status, 204);
	EXPECT_EQ(send(web, "DELETE", "/service-lorawan-profiles/" + std::to_string(profileKey)).status, 204);
	EXPECT_EQ(server.sql("SELECT count(*) FROM device WHERE id_device=" + deviceKey), "0");
	EXPECT_EQ(send(web, "DELETE", "/service-lorawan-gateways").status, 400);

	EXPECT_EQ(server.calls(), "") << "no write runs a command";
	EXPECT_EQ(bracket(web, "save-completed").body, "0");
	EXPECT_EQ(server.calls(), START);
	EXPECT_EQ(server.sql(untouched), before);

	// A bracket whose write failed still starts the server.
	ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
	EXPECT_EQ(send(web, "PUT", "/service-lorawan-gateways/99?alt=json", "{\"name\":\"x\"}").status, 404);
	bracket(web, "save-completed");
	EXPECT_EQ(server.calls(), std::string(STOP) + START);
}

TEST(LoRaWANAreaProcess, TheServerRunsAgainWhereverASaveEndsWithoutItsCompletion)
{
	Server server;
	server.createDatabase();
	// The mark of a stopped server lives in the run directory, which outlives each daemon here.
	std::map<std::string, std::string> environment = server.environment();
	run({"mkdir", "-p", server.dir.file("run")});
	environment["TOVAK_RUN"] = server.dir.file("run");
	{
		WebDaemon web(false, {}, "", environment);
		ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
		EXPECT_EQ(server.calls(), STOP);
		web.daemon->signal(SIGKILL);
		web.daemon->waitForExit(ZT::Test::WAIT_MS);
		web.daemon.reset();
		EXPECT_EQ(server.calls(), "") << "a daemon that dies starts nothing";
	}
	{
		// The next start-up finds the save left open and starts the server it had stopped.
		WebDaemon web(false, {}, "", environment);
		EXPECT_EQ(server.calls(), START);
		EXPECT_EQ(web.curl(false, AREA + "/service-lorawan-gateways/1/name?alt=plain").body, "Roof north");

		// A bracket that the daemon's stop ends.
		ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
		EXPECT_EQ(server.calls(), STOP);
		web.stop();
		EXPECT_EQ(server.calls(), START);
	}
	{
		// Once started again, nothing is left to start.
		WebDaemon web(false, {}, "", environment);
		EXPECT_EQ(server.calls(), "");
	}
}

TEST(LoRaWANAreaProcess, AServerThatDoesNotRunAgainIsReportedAndStartedAtTheNextStart)
{
	Server server;
	server.createDatabase();
	std::map<std::string, std::string> environment = server.environment();
	run({"mkdir", "-p", server.dir.file("run")});
	environment["TOVAK_RUN"] = server.dir.file("run");
	const std::string mark = server.dir.file("run/lorawan-server-stopped-for-save");
	const std::string startFails = server.dir.file("start-fails");
	const std::string statusHangs = server.dir.file("status-hangs");
	server.script("bin/systemctl", server.recordLine() + "\n"
		"[ \"$1\" = status ] && [ -e " + statusHangs + " ] && exec sleep 60\n"
		"[ \"$1\" = status ] && echo '   Active: active (running) since today'\n"
		"[ \"$1\" = start ] && [ -e " + startFails + " ] && exit 1\nexit 0");
	{
		WebDaemon web(false, {}, "", environment);
		ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
		EXPECT_EQ(server.calls(), STOP);
		server.dir.write("start-fails", "");
		const Reply completed = bracket(web, "save-completed");
		EXPECT_EQ(completed.status, 403) << completed.body;
		EXPECT_NE(completed.body.find("The LoRaWAN server was not started again"), std::string::npos) << completed.body;
		EXPECT_EQ(server.calls(), START);
		EXPECT_TRUE(Poco::File(mark).exists()) << "kept for the next start";

		// A status that does not answer is refused within seconds, and so are the preparations behind it.
		server.dir.write("status-hangs", "");
		std::vector<Reply> prepared(3);
		std::vector<std::thread> clients;
		for (Reply& reply : prepared)
			clients.emplace_back([&] { reply = send(web, "PUT", "/bacnet-setup-restart/prepare-lorawan-server?alt=plain", "1"); });
		for (std::thread& client : clients)
			client.join();
		for (const Reply& reply : prepared)
		{
			EXPECT_EQ(reply.status, 403) << reply.body;
			EXPECT_NE(reply.body.find("Write failed"), std::string::npos) << reply.body;
		}
		Poco::File(statusHangs).remove();
		Poco::File(startFails).remove();
		web.stop();
	}
	{
		// The next start-up starts the server that the save left stopped.
		server.calls();
		WebDaemon web(false, {}, "", environment);
		EXPECT_NE(server.calls().find(START), std::string::npos);
		EXPECT_FALSE(Poco::File(mark).exists());
	}
}

TEST(LoRaWANAreaProcess, AWholeRowIsWrittenByAJsonOrXmlBodyAlone)
{
	Server server;
	server.createDatabase();
	WebDaemon web(false, {}, "", server.environment());
	ASSERT_EQ(bracket(web, "prepare-lorawan-server").body, "1");
	const std::string before = server.sql("SELECT name FROM gateway WHERE id_gateway=1");
	const Reply plain = send(web, "PUT", "/service-lorawan-gateways/1?alt=plain", "Renamed");
	EXPECT_EQ(plain.status, 400) << plain.body;
	EXPECT_NE(plain.body.find(" 28 "), std::string::npos) << plain.body;
	EXPECT_EQ(bracket(web, "save-completed").body, "0") << "no configuration save was open";
	EXPECT_EQ(server.sql("SELECT name FROM gateway WHERE id_gateway=1"), before);
}

TEST(LoRaWANAreaProcess, TheServersSettingsAreShownWithoutAnyPassword)
{
	Server server;
	// Secrets by member name, and logins inside addresses whatever their member is called.
	server.dir.write("home/server.json", "{\"storage\": \"postgres://lora:pg-pw-1@db.local:5432/lora\",\n"
		" \"brokers\": [\"tcp://mq:mq-pw-2@broker:1883\", \"tcp://broker2:1883\"],\n"
		" \"wifi\": {\"psk\": \"psk-3\", \"pwd\": \"pwd-4\", \"ssid\": \"Plant\"},\n"
		" \"note\": \"mail admin@example.org\", \"port\": 1680,\n"
		" \"api\": {\"bearer\": \"b-5\", \"jwt\": \"j-6\", \"cookie\": \"c-7\", \"private\": \"p-8\", \"sim_pin\": \"n-9\","
		" \"aes\": \"a-10\", \"signing\": \"s-11\", \"hmac\": \"h-12\", \"ping\": \"every-60\", \"sign\": \"g-13\","
		" \"signal\": \"strong\"}}\n");
	WebDaemon web(false, {}, "", server.environment());
	const Reply shown = web.curl(false, AREA + "/service-lorawan-server-json?alt=plain");
	EXPECT_EQ(shown.status, 200);
	for (const char* secret : {"pg-pw-1", "mq-pw-2", "psk-3", "pwd-4", "b-5", "j-6", "c-7", "p-8", "n-9", "a-10", "s-11",
		"h-12", "g-13"})
		EXPECT_EQ(shown.body.find(secret), std::string::npos) << secret << " shown in\n" << shown.body;
	for (const char* kept : {"postgres://lora@db.local:5432/lora", "tcp://mq@broker:1883", "tcp://broker2:1883", "Plant",
		"mail admin@example.org", "1680", "every-60", "strong"})
		EXPECT_NE(shown.body.find(kept), std::string::npos) << kept << " missing from\n" << shown.body;
}

TEST(LoRaWANAreaProcess, AWriteAfterTheStartOpensTheDatabaseItself)
{
	// Each write is the first request of its daemon: no client has read the area before it.
	struct FirstWrite
	{
		const char* name;
		const char* method;
		const char* path;
		const char* body;
		int status;
		const char* check; ///< sqlite3's query on the server's database after the write
		const char* expected;
	};
	const std::vector<FirstWrite> writes = {
		{"a property", "PUT", "/service-lorawan-gateways/1/name?alt=plain", "Roof south", 204,
			"SELECT name FROM gateway WHERE id_gateway=1", "Roof south"},
		{"a new row", "POST", "/service-lorawan-settables?alt=json",
			"{\"object-identifier\":\"0\",\"id-profile\":\"1\",\"name\":\"open\",\"port\":\"12\"}", 200,
			"SELECT port FROM settable WHERE name='open'", "12"},
		{"a row deleted", "DELETE", "/service-lorawan-settables/2", "", 204, "SELECT count(*) FROM settable WHERE id_settable=2",
			"0"},
		// A row that is not there is the client's error: answered, and no failure of the daemon is logged.
		{"a row that is not there", "DELETE", "/service-lorawan-settables/99", "", 404, "SELECT count(*) FROM settable", "2"},
	};
	for (const FirstWrite& w : writes)
	{
		SCOPED_TRACE(w.name);
		Server server;
		server.createDatabase();
		WebDaemon web(false, {}, "", server.environment());
		const Reply reply = send(web, w.method, w.path, w.body);
		EXPECT_EQ(reply.status, w.status) << reply.body;
		EXPECT_EQ(server.sql(w.check), w.expected);
		web.stop();
		EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=3040"), "0");
	}
}
