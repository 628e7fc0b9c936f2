// The trend-log pusher's parameters as the app manager's database holds them: the count check, the
// schedule rules and the FTP layout that names an IoT hub.

#include "Vendor4242/TrendLogPusher/AppTrendLogPusher.h"

#include "ZT_BACnetApps/AppManager.h"

#include "TestSupport.h"

#include "ZT_Utility/KemLogSystem.h"

#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZT::BACnet::App::Vendor4242::TrendLogPusher;

namespace {

// The using declarations make inherited members public, so a test can call pushTrendLogs()
// directly and check what getParameters() left in the receiver type, schedule, document and FTP
// server.
class Probe: public AppTrendLogPusher
{
public:
	// 21 is the id_ap_app_instance that configure() inserts. The two have to stay the same, or the
	// pusher looks for an instance the database does not hold.
	explicit Probe(ReceiverType type): AppTrendLogPusher(type, 21) {}
	using AppTrendLogPusher::_receiverType;
	using AppTrendLogPusher::_schedule;
	using AppTrendLogPusher::_document;
	using AppTrendLogPusher::_ftpServer;
	using AppTrendLogPusher::pushTrendLogs;
};

struct Parameter
{
	int datatype;  // also the application tag
	// Not owned: it points at a string literal or into the fixture's servers, and has to stay
	// valid until configure() has copied it into the database.
	const char* value;
};

class PusherParameters: public ::testing::Test
{
protected:
	// The FTP layout: 23 parameters.
	std::vector<Parameter> ftpLayout(const std::string& server, const char* interval, const char* offset)
	{
		// A Parameter keeps only a pointer, so the server text is copied into the fixture, where
		// it outlives this call. The next call replaces it, so configure a layout before building
		// another one.
		servers.assign(1, server);
		// Positions count from 0: the interval is at 8, the offset at 9, the server at 14, and
		// user, password and directory at 15 to 17.
		return {{2, "7"}, {7, "site-7"}, {7, "Site seven"}, {7, "tag"}, {7, "hub-user"}, {9, "1"}, {8, "true,false"}, {2, "0"},
			{2, interval}, {2, offset}, {2, "3"}, {2, "4"}, {9, "0"}, {9, "1"}, {7, servers[0].c_str()}, {7, "ftp-user"},
			{7, "secret"}, {7, "in"}, {9, "0"}, {2, "0"}, {0, "NULL"}, {0, "NULL"}, {0, "NULL"}};
	}

	// Writes one app, its root property and one instance, then one property per parameter in list
	// order. The position decides the id: position 14, the server, becomes id 15 in row 615.
	void configure(const std::vector<Parameter>& parameters)
	{
		// The root property 600 names itself as its parent, and all parameters are then inserted
		// beneath it.
		database.exec("INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (60, 4242, 500, 2, 'TL');"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, id_bn_app_tag,"
			" structure, default_value, id_bn_eng_unit) VALUES (600, 60, 600, 0, 0, 0, 0, NULL, 95);"
			"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, id_dv_controller, instance_nr) VALUES (21, 60, 1, 1)");
		int id = 1;
		for (const Parameter& p: parameters)
		{
			// Each value is put between quotes as it stands, so "NULL" is stored as a four-letter
			// text and not as an SQL null, and a value must not contain a single quote.
			database.exec("INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype,"
				" id_bn_app_tag, structure, default_value, id_bn_eng_unit) VALUES (" + std::to_string(600 + id) + ", 60, 600, "
				+ std::to_string(id) + ", " + std::to_string(p.datatype) + ", " + std::to_string(p.datatype) + ", 0, '"
				+ p.value + "', 95)");
			++id;
		}
	}

	// getParameters with its console lines; what it threw, if anything, in thrown.
	std::string read(Probe& pusher)
	{
		thrown.clear();
		// Both handlers below fall through to the end of this capture. Were it left open, the next
		// CaptureStdout() would abort the test program.
		testing::internal::CaptureStdout();
		try
		{
			pusher.getParameters();
		}
		catch (const Poco::Exception& e)
		{
			// Poco::Exception derives from std::exception and so has to be caught first. Its
			// displayText() holds the message as well, while what() gives just the kind of
			// exception.
			thrown = e.displayText();
		}
		catch (const std::exception& e)
		{
			thrown = e.what();
		}
		return testing::internal::GetCapturedStdout();
	}

	std::string thrown;
	ZT::Test::TestDatabase database;
	// Declared before appManager, which receives its address: members are built in this order and
	// destroyed in reverse, so the queue outlives the app manager.
	Poco::NotificationQueue queueApps;
	ZT::BACnet::App::AppManager appManager{1, 4242, &queueApps, nullptr};
	std::vector<std::string> servers;
};

TEST_F(PusherParameters, TooFewParametersNameTheirCountAndTheMinimum)
{
	std::vector<Parameter> parameters = ftpLayout("ftp.example.org", "15", "0");
	// Leaves 22 of the 23 parameters, one below the minimum.
	parameters.pop_back();
	configure(parameters);
	Probe pusher(RECEIVER_ULVENOR);
	const std::string console = read(pusher);
	EXPECT_EQ("Invalid argument: To few App parameters", thrown);
	EXPECT_NE(std::string::npos, console.find("AppTrendLogPusher: properties.size()=22. Minimum 23 parameters required"));
}

TEST_F(PusherParameters, TheFtpLayoutIsReadByPositionAndItsScheduleKeptInsideThePeriod)
{
	configure(ftpLayout("ftp.example.org", "15", "3600"));
	Probe pusher(RECEIVER_ULVENOR);
	const std::string console = read(pusher);
	ASSERT_EQ("", thrown) << console;
	EXPECT_EQ(RECEIVER_ULVENOR, pusher._receiverType);
	// An interval of 15 minutes is 900 seconds, so the offset of 3600 is cut to 899, the last
	// second inside the period.
	EXPECT_EQ(899u, pusher._schedule.offsetSeconds);
	EXPECT_EQ(3u, pusher._schedule.retries);
	EXPECT_EQ("site-7", pusher._document.sendLog.siteIdentifier);
	EXPECT_EQ("ftp-user", pusher._ftpServer.user);
	EXPECT_EQ(1, pusher._document.compression);
	EXPECT_TRUE(pusher._document.resolveNames) << "bit 0 of the markup flags";
	EXPECT_FALSE(pusher._document.formatted) << "bit 1 of the markup flags";
	EXPECT_NE(std::string::npos, console.find("There are no loggers...NULL")) << console;
	EXPECT_EQ(std::string::npos, console.find("secret")) << "no password on the console";
}

TEST_F(PusherParameters, AnFtpServerTextNamingAnIotHubMakesAHubPusherWithTheUserAsSite)
{
	configure(ftpLayout("HostName=plant.azure-devices.net;DeviceId=tl;SharedAccessKey=c2VjcmV0", "15", "0"));
	Probe pusher(RECEIVER_ULVENOR);
	const std::string console = read(pusher);
	ASSERT_EQ("", thrown) << console;
	// The pusher was built as RECEIVER_ULVENOR; reading the server text changes the type, and the
	// document's own copy has to change with it.
	EXPECT_EQ(RECEIVER_MS_AZURE, pusher._receiverType);
	EXPECT_EQ(RECEIVER_MS_AZURE, pusher._document.receiverType);
	// The site comes from the FTP user at position 15, not from "site-7" at position 1, which the
	// plain FTP layout uses.
	EXPECT_EQ("ftp-user", pusher._document.sendLog.siteIdentifier);
	EXPECT_EQ(1, pusher._document.markupFormat);
	EXPECT_EQ(1, pusher._document.compression) << "the configured compression is kept";
	EXPECT_EQ(std::string::npos, console.find("SharedAccessKey")) << console;
}

TEST_F(PusherParameters, AnFtpLoginOrDirectoryLeftEmptyOrNullIsNone)
{
	// Positions 15 to 17: user, password, directory.
	for (const char* unset: {"", "NULL"})
	{
		SCOPED_TRACE(std::string("stored as '") + unset + "'");
		// configure() inserts the same fixed ids on each pass, so the rows of the pass before have
		// to go first, the dependent tables ahead of ap_app.
		database.exec("DELETE FROM ap_app_property; DELETE FROM ap_app_instance; DELETE FROM ap_app");
		std::vector<Parameter> parameters = ftpLayout("ftp.example.org", "15", "0");
		for (std::size_t position: {15u, 16u, 17u}) parameters[position].value = unset;
		configure(parameters);
		Probe pusher(RECEIVER_ULVENOR);
		const std::string console = read(pusher);
		ASSERT_EQ("", thrown) << console;
		EXPECT_EQ("", pusher._ftpServer.user);
		EXPECT_EQ("", pusher._ftpServer.password);
		EXPECT_EQ("", pusher._ftpServer.directory);
		// The server at position 14 is kept, so only the three unset values are read as empty.
		EXPECT_EQ("ftp.example.org", pusher._ftpServer.server);
	}
}

TEST_F(PusherParameters, AFailedUploadIsLoggedWithTheAppInstanceAndTheServerButNoPassword)
{
	// Nothing listens on port 1 of the loopback address.
	configure(ftpLayout("ftp://127.0.0.1:1", "15", "0"));
	Probe pusher(RECEIVER_ULVENOR);
	const std::string console = read(pusher);
	ASSERT_EQ("", thrown) << console;
	// Installed after the parameters are read, so the one entry expected below comes from the
	// upload. It is taken out again before the ASSERT, which could otherwise leave the test early
	// with the logger still in place for later tests.
	ZT::Utility::KemLogSystem::replaceLogger(new ZT::Utility::KemLogSystem("BACnet Server", 1));
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_EQ(0, pusher.pushTrendLogs());
	testing::internal::GetCapturedStderr();
	testing::internal::GetCapturedStdout();
	ZT::Utility::KemLogSystem::replaceLogger(nullptr);
	const std::vector<std::string> logged = database.loggedParams(2410);
	ASSERT_EQ(1u, logged.size());
	// A find() result of 0 means that the entry begins with this text: instance id, server and the
	// step that failed.
	EXPECT_EQ(0u, logged[0].find("21/ftp://127.0.0.1:1/connect: ")) << logged[0];
	EXPECT_EQ(std::string::npos, logged[0].find("secret")) << logged[0];
}

} // namespace

TEST(HubConnectionString, IsTakenOnlyAsTheHubClientConnectsWithIt)
{
	using ZT::BACnet::App::Vendor4242::TrendLogPusher::ftpServerRefusal;
	const std::string host = "HostName=plant.azure-devices.net";
	// Each refused row spoils one part of a text that is otherwise taken: the characters of the
	// device id, the key's base64, a port above 65535 or not a number, a space in the host, a line
	// break, or no device id at all.
	const struct
	{
		std::string text;
		bool taken;
	} cases[] = {
		{host + ";DeviceId=tl-1;SharedAccessKey=c2VjcmV0", true},
		{host + ":8883;DeviceId=tl-1;SharedAccessKey=c2VjcmV0", true},
		{host + ";DeviceId=a/b#;SharedAccessKey=c2VjcmV0", false},
		{host + ";DeviceId=a+b;SharedAccessKey=c2VjcmV0", false},
		{host + ";DeviceId=tl-1;SharedAccessKey=not base64!!", false},
		{host + ":99999;DeviceId=tl-1;SharedAccessKey=c2VjcmV0", false},
		{host + ":x;DeviceId=tl-1;SharedAccessKey=c2VjcmV0", false},
		{"HostName=plant .azure-devices.net;DeviceId=tl-1;SharedAccessKey=c2VjcmV0", false},
		{host + ";DeviceId=tl-1\n;SharedAccessKey=c2VjcmV0", false},
		{host + ";SharedAccessKey=c2VjcmV0", false},
	};
	// Compares two truth values, so a row fails both when a good text is refused and when a bad
	// one is taken. An empty refusal means taken.
	for (const auto& c : cases)
		EXPECT_EQ(ftpServerRefusal(c.text).empty(), c.taken) << c.text << ": " << ftpServerRefusal(c.text);
}
