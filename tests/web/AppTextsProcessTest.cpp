// The trend-log pusher's texts that go out on one line, stored through the running daemon's apps area: of its FTP
// layout (app 500) the site name and the FTP password, of its hub layout (app 504) the connection string, which the
// hub client splits into its fields, and the site. A C1 control or a Unicode line break is refused with the others,
// and a connection string is taken only as the hub client reads it.

#include "WebDaemon.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using ZT::Test::Reply;
using ZT::Test::WebDaemon;

namespace {

/// Both layouts of the pusher with the parameters at test, each with one instance holding a valid value.
const char* const SEED =
	"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (901, 4242, 500, 2, 'Pusher500'),"
	" (902, 4242, 504, 2, 'Pusher504');"
	"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
	" structure, name, default_value, secret) VALUES"
	" (2003, 901, 2003, 3, 7, 7, 0, 'site name', '', 0), (2017, 901, 2017, 17, 7, 7, 0, 'password', '', 1),"
	" (3005, 902, 3005, 5, 7, 7, 0, 'connection string', '', 1), (3006, 902, 3006, 6, 7, 7, 0, 'site', '', 0);"
	"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr, name, start_at_startup,"
	" start_now) VALUES (960, 901, 1, 1, 'ftp', 0, 0), (961, 902, 1, 1, 'hub', 0, 0);"
	"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property, value)"
	" VALUES (2003, 960, 2003, 'Site'), (2017, 960, 2017, 'pw'), (3005, 961, 3005, 'HostName=hub.example;DeviceId=d;"
	"SharedAccessKey=a2V5'), (3006, 961, 3006, 'Site');";

} // namespace

TEST(AppTextsProcess, ALineTextOfThePusherHoldsNoLineBreakAndAConnectionStringReadsAsTheHubClientSplitsIt)
{
	WebDaemon web(false, {}, SEED);
	const std::string key = "HostName=hub.example;DeviceId=";
	const struct
	{
		const char* what;
		int row;
		std::string value; ///< The JSON value of the member "value".
		int status;
		const char* detail; ///< What the refusal says after "value: ".
	} WRITES[] = {
		{"a site name with a C1 control", 2003, "\"Site\\u0085two\"", 403, "holds a control character or a line break"},
		{"a site name with a line separator", 2003, "\"Site\\u2028two\"", 403, "holds a control character or a line break"},
		{"a password with a paragraph separator", 2017, "\"pw\\u2029x\"", 403, "holds a control character or a line break"},
		{"a password with a C1 control", 2017, "\"pw\\u009bx\"", 403, "holds a control character or a line break"},
		{"a hub site with a line separator", 3006, "\"Site\\u2028\"", 403, "holds a control character or a line break"},
		{"a device id with a path", 3005, "\"" + key + "a/b#;SharedAccessKey=a2V5\"", 403, "names no device identity"},
		{"a port past 65535", 3005, "\"HostName=hub.example:99999;DeviceId=d;SharedAccessKey=a2V5\"", 403, "names no port"},
		{"a line feed", 3005, "\"" + key + "d;SharedAccessKey=a2V5\\n\"", 403, "holds a control character"},
		{"no device id", 3005, "\"HostName=hub.example;SharedAccessKey=a2V5\"", 403, "lacks HostName, DeviceId"},
		{"a site name with letters beyond ASCII", 2003, "\"S\\u00e9te\"", 204, ""},
		{"a password with blanks", 2017, "\"p w\"", 204, ""},
		{"a connection string with its port", 3005, "\"HostName=hub.example:8883;DeviceId=pusher-2;SharedAccessKey=a2V5\"",
			204, ""},
	};
	for (const auto& w : WRITES)
	{
		SCOPED_TRACE(w.what);
		const Reply reply = web.curl(false, "/bacnetws/apps/property-instances/" + std::to_string(w.row) + "?alt=json",
			{"-X", "PUT"}, "{\"value\":" + w.value + "}");
		EXPECT_EQ(reply.status, w.status) << reply.body;
		if (w.status != 204)
			EXPECT_NE(reply.body.find(std::string("value: ") + w.detail), std::string::npos) << reply.body;
	}
	web.stop();
	EXPECT_EQ(web.sql("SELECT group_concat(value, ' | ') FROM (SELECT value FROM ap_app_property_instance"
		" ORDER BY id_ap_app_property_instance)"),
		"S\xC3\xA9te | p w | HostName=hub.example:8883;DeviceId=pusher-2;SharedAccessKey=a2V5 | Site");
}
