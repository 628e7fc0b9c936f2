// The web service as the way to mend a configuration, through the running daemon Tovak with curl and sqlite3: a
// write whose result would leave no way in at the next start is refused with its reason; after a write that stops
// the BACnet side, and on a database whose rows the start cannot read (put there by hand), the next start serves
// the web service, a token answers, and the log says what the start left out.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

/// The demo's controller, its BACnet device 1 (with its objects) and its start-up modules (BACnet server and client,
/// web server, app manager) in place of the harness's; the modules' instances keyed 900 and their app's key.
std::string demo()
{
	return ZT::Test::demoWithObject() + "UPDATE ap_app_instance SET id_ap_app_instance = 900 + id_ap_app;";
}

const std::string DEVICE = "1";
const std::string SERVER_INSTANCE = "901";

/// A write with the token as its bearer.
Reply write(WebDaemon& web, const std::string& token, const char* method, const std::string& path, const std::string& body = "")
{
	return web.curl(true, path, {"-X", method, "-H", "Authorization: Bearer " + token}, body);
}

std::vector<std::string> lines(const std::string& text)
{
	std::vector<std::string> found;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
	{
		if (!line.empty())
			found.push_back(line);
	}
	return found;
}

/// The entries the start logged about what it left out (111) and the web service in safe mode (112), as
/// "definition: parameters", from the stopped daemon's database.
std::string leftOutEntries(WebDaemon& web)
{
	return web.sql("SELECT group_concat(e, char(10)) FROM (SELECT l.id_lg_log_def || ': ' || (SELECT group_concat(p.value, ' | ')"
		" FROM lg_log_param p WHERE p.id_lg_log = l.id_lg_log) AS e FROM lg_log l WHERE l.id_lg_log_def IN (111, 112, 113, 114)"
		" ORDER BY l.id_lg_log)");
}

/// Stops the daemon, clears the log and starts it again on its database; true when its web service came up.
bool restart(WebDaemon& web)
{
	web.stop();
	web.sql("DELETE FROM lg_log");
	web.daemon = web.home.start({});
	return web.daemon->waitForOutput("WebServer - available threads", WAIT_MS);
}

} // namespace

TEST(StartRepairProcess, AWriteThatWouldLeaveNoWayInIsRefusedWithItsReasonAndChangesNothing)
{
	WebDaemon web(false, {}, demo());
	const std::string device = DEVICE;
	const struct
	{
		const char* name;
		std::string path;
		const char* body;
		const char* reason;
	} CASES[] = {
		{"a parent that is no controller", "/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "99999",
			"no row of dv_controller"},
		{"another parent that is no controller", "/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "2",
			"no row of dv_controller"},
		{"the whole controller with such a parent", "/bacnetws/peripherals/controllers/1?alt=json",
			"{\"parent-identifier\": 77}", "no row of dv_controller"},
		{"HTTPS off while tokens come over it alone", "/bacnetws/tovak-system/http-setup/use-https?alt=plain", "0",
			"tokens are issued over HTTPS only"},
		{"the own device a template", "/bacnetws/bacnet-configs/devices/" + device + "/template?alt=plain", "1",
			"cannot be a template"},
		{"the own device a template in a whole row", "/bacnetws/bacnet-configs/devices/" + device + "?alt=json",
			"{\"template\": 1}", "cannot be a template"},
		{"the own device disabled", "/bacnetws/bacnet-configs/devices/" + device + "/enabled?alt=plain", "0",
			"cannot be disabled"},
	};
	for (const auto& c : CASES)
	{
		SCOPED_TRACE(c.name);
		const Reply reply = web.curl(false, c.path, {"-X", "PUT"}, c.body);
		EXPECT_GE(reply.status, 400) << reply.body;
		EXPECT_LT(reply.status, 500) << reply.body;
		EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.status << " " << reply.body;
	}
	// What the checks take: a parent that exists, HTTPS on, the own device enabled and no template.
	for (const auto& write : std::vector<std::pair<std::string, const char*>>{
			{"/bacnetws/peripherals/controllers/1/parent-identifier?alt=plain", "1"},
			{"/bacnetws/tovak-system/http-setup/use-https?alt=plain", "1"},
			{"/bacnetws/bacnet-configs/devices/" + device + "/template?alt=plain", "0"},
			{"/bacnetws/bacnet-configs/devices/" + device + "/enabled?alt=plain", "1"}})
	{
		const Reply reply = web.curl(false, write.first, {"-X", "PUT"}, write.second);
		EXPECT_EQ(reply.status, 204) << write.first << "\n" << reply.body;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT id_parent FROM dv_controller WHERE id_dv_controller = 1"), "1");
	EXPECT_EQ(web.sql("SELECT use_https FROM tk_http"), "1");
	EXPECT_EQ(web.sql("SELECT enabled || template FROM bn_device WHERE id_bn_device = " + device), "10");
}

TEST(StartRepairProcess, AfterAWriteThatStopsTheBACnetSideTheNextStartServesTheWebServiceAndSaysWhy)
{
	WebDaemon web(true, {}, demo());
	ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started", WAIT_MS)) << web.daemon->output();
	const std::string startAtStartup = "/bacnetws/apps/instances/" + SERVER_INSTANCE + "/start-at-startup?alt=plain";

	// The BACnet server no longer started: its client, which runs inside it, is left out, the rest runs.
	ASSERT_EQ(write(web, web.token(), "PUT", startAtStartup, "0").status, 204);
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const std::string token = web.token();
	ASSERT_FALSE(token.empty());
	EXPECT_EQ(write(web, token, "PUT", startAtStartup, "1").status, 204);
	web.stop();
	const std::string withoutServer = leftOutEntries(web);
	EXPECT_NE(withoutServer.find("111: The BACnet client | the BACnet server does not run | no start-up module starts the BACnet server"),
		std::string::npos) << withoutServer;
	EXPECT_NE(withoutServer.find("112: the BACnet side does not run"), std::string::npos) << withoutServer;

	// Undone over REST, the next start serves the BACnet side again.
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	EXPECT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started", WAIT_MS)) << web.daemon->output();

	// The own device deleted with its objects: the web service runs in safe mode, where a device can be made anew.
	const Reply deleted = write(web, web.token(), "DELETE", "/bacnetws/bacnet-configs/devices/" + DEVICE);
	ASSERT_EQ(deleted.status, 204) << deleted.body;
	ASSERT_TRUE(restart(web)) << web.daemon->output();
	const std::string again = web.token();
	ASSERT_FALSE(again.empty());
	EXPECT_EQ(write(web, again, "GET", "/bacnetws/.bltd/object-name?alt=plain").status, 503);
	EXPECT_EQ(write(web, again, "GET", "/bacnetws/bacnet-configs/devices?alt=json").status, 200);
	web.stop();
	const std::string withoutDevice = leftOutEntries(web);
	EXPECT_NE(withoutDevice.find("111: The BACnet server | controller 1 has no BACnet device"), std::string::npos)
		<< withoutDevice;
	EXPECT_NE(withoutDevice.find("112: the BACnet side does not run"), std::string::npos) << withoutDevice;
}

TEST(StartRepairProcess, ACreatedTimeHoldingAnyTextIsShownAndCanBeWrittenAgain)
{
	for (const char* stored : {"'zz'", "printf('%.200000c', 'x')", "NULL", "-1", "'2025-02-30 25:00:00'"})
	{
		SCOPED_TRACE(stored);
		WebDaemon web(false, {}, demo() + "UPDATE bn_device SET created = " + stored + ";");
		const std::string device = DEVICE;
		for (const std::string& path : {std::string("/bacnetws/bacnet-configs?alt=json"),
				std::string("/bacnetws/bacnet-configs/devices?alt=xml"), "/bacnetws/bacnet-configs/devices/" + device + "?alt=json",
				"/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain"})
		{
			const Reply reply = web.curl(false, path);
			EXPECT_EQ(reply.status, 200) << path << "\n" << reply.body.substr(0, 300);
		}
		const Reply written = web.curl(false, "/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain", {"-X", "PUT"},
			"2026-12-28T10:00:00Z");
		EXPECT_EQ(written.status, 204) << written.body;
		EXPECT_EQ(ZT::Test::withoutLastLineEnds(web.curl(false, "/bacnetws/bacnet-configs/devices/" + device
			+ "/created?alt=plain").body), "2026-12-28T10:00:00Z");
		EXPECT_GE(web.curl(false, "/bacnetws/bacnet-configs/devices/" + device + "/created?alt=plain", {"-X", "PUT"},
			"yesterday").status, 400);
	}
}
