//
// HostileValueTest.cpp
//
// Hostile values written through the network and time layer into a copy of the board, with the programs
// that read those files on a board reading the result: bash sourcing the files of the board's scripts,
// wpa_supplicant, hostapd, udhcpd, ifupdown and the time-zone database.
//

#include "BoardTree.h"

#include "ZT_TovakWeb/WS/NTP/TulNTPManager.h"
#include "ZT_TovakWeb/WS/Network/HostAPDFileConfiguration.h"
#include "ZT_TovakWeb/WS/Network/TulRouterManager.h"
#include "ZT_TovakWeb/WS/TulLinuxCommandsNetwork.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

class HostileValueTest: public ::testing::Test
{
protected:
	BoardTree board;
	Network::TulRouterManager manager;
	NTP::TulNTPManager ntp;

	std::vector<std::string> sourceInEmptyDirectory(const std::string& file, const std::vector<std::string>& names,
		std::vector<std::string>& appeared)
		/// Sources the file with bash in an empty directory and a bare environment, as the board's scripts
		/// do, and gives the values that the named variables then hold; appeared lists what the directory
		/// holds afterwards.
	{
		char pattern[] = "/tmp/zt-source-XXXXXX";
		EXPECT_NE(nullptr, ::mkdtemp(pattern));
		const std::string directory = pattern;
		std::vector<std::string> arguments = {"env", "-i", "PATH=/usr/bin:/bin", "bash", "-c",
			"cd \"$1\" || exit 9; shift; . \"$1\" || exit 8; shift; for name; do printf '%s\\036' \"${!name}\"; done",
			"bash", directory, file};
		arguments.insert(arguments.end(), names.begin(), names.end());
		std::string output;
		int status = TulLinuxCommandsNetwork().runProgram(arguments, output);
		EXPECT_EQ(0, status) << file;
		appeared.clear();
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
			appeared.push_back(it.name());
		Poco::File(directory).remove(true);
		std::vector<std::string> values;
		std::string::size_type start = 0;
		for (std::string::size_type end; (end = output.find('\036', start)) != std::string::npos; start = end + 1)
			values.push_back(output.substr(start, end - start));
		return values;
	}
};

const std::vector<std::string> SHELL_HOSTILE = {
	"pass;touch ran1", "$(touch ran2)", "`touch ran3`", "out>ran4", "x|touch ran5", "x&touch ran6", "(touch ran7)",
	"it's", "a b  c", "back\\slash", "\"quoted\"", "*", "~root", "#hash", "x=y", "$HOME", ""};

TEST_F(HostileValueTest, SourcedDynamicDnsFileHoldsThePasswordAsDataAndRunsNothing)
{
	const std::string file = board.path("scripts/ddns/zt_ddns.conf");
	for (const std::string& value: SHELL_HOSTILE)
	{
		manager.saveDDNSPropertyToConfig("password", value);
		std::vector<std::string> appeared;
		std::vector<std::string> values = sourceInEmptyDirectory(file, {"PASSWORD", "USERNAME", "HOST"}, appeared);
		EXPECT_EQ((std::vector<std::string>{value, "admin@example.org", "board"}), values) << value;
		EXPECT_TRUE(appeared.empty()) << value << " made " << appeared.front();
		EXPECT_EQ(value, manager.getDDNSServiceSetup().properties.password);
	}
	// The whole record writes the same words.
	BACnetWS::NetworkingDDNSService service = manager.getDDNSServiceSetup();
	service.properties.password = "p'w;reboot";
	service.properties.userName = "user;id";
	manager.setupDDNSService(service);
	std::vector<std::string> appeared;
	EXPECT_EQ((std::vector<std::string>{"p'w;reboot", "user;id"}),
		sourceInEmptyDirectory(file, {"PASSWORD", "USERNAME"}, appeared));
	EXPECT_TRUE(appeared.empty());
}

TEST_F(HostileValueTest, SourcedModemFilesHoldTheirValuesAsDataAndRunNothing)
{
	const std::string qmi = board.path("root/etc/qmi-network.conf");
	const std::string link = board.path("scripts/modem/zt_ppp0.conf");
	for (const std::string& value: SHELL_HOSTILE)
	{
		manager.saveMobilePropertyToConfig("password", value);
		std::vector<std::string> appeared;
		EXPECT_EQ((std::vector<std::string>{"internet.provider", "mobile", value}),
			sourceInEmptyDirectory(qmi, {"APN", "APN_USER", "APN_PASS"}, appeared)) << value;
		EXPECT_TRUE(appeared.empty()) << value;
	}
	for (const char* value: {"PPP;reboot", "x>ran", "a|b", "a&b", "(x)", "QMI"})
	{
		manager.saveMobilePropertyToConfig("protocol", value);
		std::vector<std::string> appeared;
		EXPECT_EQ((std::vector<std::string>{value, "8.8.8.8"}),
			sourceInEmptyDirectory(link, {"PROTOCOL", "PRIMARY_PING_ADDRESS"}, appeared)) << value;
		EXPECT_TRUE(appeared.empty()) << value;
		EXPECT_EQ(value, manager.getMobileSetup().properties.protocol);
	}
	// Values outside their field's class never reach a file.
	const std::map<std::string, std::string> before = board.files();
	for (const auto& refused: std::vector<std::pair<const char*, const char*>>{{"apn", "web;reboot"},
		{"apn", "web\"x"}, {"user-name", "a b"}, {"password", "pw\nAPN=evil"}, {"primary-ping", "-x"},
		{"protocol", "a b"}, {"pin", "12;4"}})
	{
		EXPECT_THROW(manager.saveMobilePropertyToConfig(refused.first, refused.second), Poco::InvalidArgumentException)
			<< refused.first << " " << refused.second;
	}
	EXPECT_EQ(before, board.files());
}

} // namespace
