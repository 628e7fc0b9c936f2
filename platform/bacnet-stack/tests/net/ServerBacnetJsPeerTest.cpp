//
// ServerBacnetJsPeerTest.cpp
//
// A real BACnet client, @bacnet-js/client (pinned in tests/peers), asks the stack of this process over UDP on
// loopback: the stack serves the test device table from a thread of its own, as the server's loop does, and
// a script prints what each answer carried as the package decoded it. The script tests/peers/
// bacnet-js-server-client.js asks as a client does; tests/peers/bacnet-js-broadcast-client.js sends WriteProperty
// requests the ways a broadcast travels (Original-Broadcast-NPDU, Forwarded-NPDU, to all networks, to every
// station of the routed network), which no device may execute or answer.
//

#include "NodePeer.h"
#include "OctetTestSupport.h"
#include "ServerTestSupport.h"
#include "TestDeviceTable.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace BACnetStackNetTest;

namespace
{

template <typename Script>
class ScriptAgainstServer : public testing::Test
	/// Runs the script once against the served stack and keeps its lines by step, all it printed, and the
	/// exceptions that reached the server loop meanwhile.
{
protected:
	static void SetUpTestSuite()
	{
		if (!NodePeer::install(_output))
			return;
		std::string routedMac;
		for (char c : BACnetStackTest::toHex(TestDeviceTable::routedMac()))
			if (c != ' ')
				routedMac += c;
		ServerLoop loop;
		NodePeer client(Script::path(), {std::to_string(loop.port()), routedMac});
		// Each step answers within a few seconds; the script ends its output when it is through.
		std::string line;
		while (client.readLine(line, 20000))
		{
			_output += line + "\n";
			const size_t blank = line.find(' ');
			if (blank != std::string::npos)
				_results[line.substr(0, blank)] = line.substr(blank + 1);
		}
		_exceptions = loop.exceptions();
	}

	static std::string result(const std::string& step)
	{
		auto it = _results.find(step);
		if (it == _results.end())
		{
			ADD_FAILURE() << "no result for " << step << "; the script said:\n" << _output;
			return "";
		}
		return it->second;
	}

	static std::map<std::string, std::string> _results;
	static std::string _output;
	static std::vector<std::string> _exceptions;
};

template <typename Script>
std::map<std::string, std::string> ScriptAgainstServer<Script>::_results;
template <typename Script>
std::string ScriptAgainstServer<Script>::_output;
template <typename Script>
std::vector<std::string> ScriptAgainstServer<Script>::_exceptions;

struct ClientScript
{
	static std::string path()
	{
		return "bacnet-js-server-client.js";
	}
};

struct BroadcastScript
{
	static std::string path()
	{
		return "bacnet-js-broadcast-client.js";
	}
};

using ServerBacnetJs = ScriptAgainstServer<ClientScript>;
using ConfirmedBroadcast = ScriptAgainstServer<BroadcastScript>;

TEST_F(ServerBacnetJs, whoIsGetsTheIAmOfEveryDeviceAsked)
{
	EXPECT_EQ("1234@0", result("who-is"));
	EXPECT_EQ("1234@0 5678@1001", result("who-is-everywhere"));
}

TEST_F(ServerBacnetJs, readsReturnTheValuesTheTableHolds)
{
	EXPECT_EQ("21.5", result("read-pv"));
	EXPECT_EQ("Test Gateway", result("read-name"));
	EXPECT_EQ("object=2:1 properties=75,77,79,85,111,36,81,117,371,87,104,22,512 pv=21.5", result("rpm-all"));
	const std::string mixed = result("rpm-mixed");
	EXPECT_EQ(0u, mixed.find("85=21.5 84=")) << mixed;
	EXPECT_NE(std::string::npos, mixed.find("\"errorClass\":2,\"errorCode\":32")) << mixed;
	EXPECT_EQ("items=5 first=11", result("read-range")) << "positions 1 to 5, the first record's value";
}

TEST_F(ServerBacnetJs, writePropertyCommandsAtItsPriority)
{
	EXPECT_EQ("slot8=25 pv=25", result("write-pv"));
}

TEST_F(ServerBacnetJs, subscribeCovIsFollowedByNotifications)
{
	EXPECT_EQ("process=17 device=1234 object=2:1 remaining=60 pv=25 net=0", result("subscribe"));
	const std::string change = result("notify-change");
	EXPECT_EQ(0u, change.find("process=17 device=1234 object=2:1 remaining=")) << change;
	EXPECT_NE(std::string::npos, change.find(" pv=27 net=0")) << change;
}

TEST_F(ServerBacnetJs, errorsRejectsAndAbortsReachTheClient)
{
	EXPECT_EQ("BacnetError - Class:1 - Code:31", result("read-unknown-object"));
	EXPECT_EQ("BacnetError - Class:2 - Code:32", result("read-unknown-property"));
	EXPECT_EQ("BacnetError - Class:2 - Code:40", result("write-read-only"));
	EXPECT_EQ("BacnetError - Class:1 - Code:45", result("subscribe-no-cov"));
	EXPECT_EQ("BacnetAbort - Reason:4", result("read-too-long")) << "segmentation-not-supported";
	EXPECT_EQ("BacnetAbort - Reason:9", result("routed-reinitialize")) << "the Reject unrecognized-service";
}

TEST_F(ServerBacnetJs, theRoutedDeviceAnswersThroughTheGateway)
{
	EXPECT_EQ("1234.5", result("routed-read"));
	EXPECT_EQ("process=19 device=5678 object=0:2 remaining=0 pv=1234.5 net=1001", result("routed-subscribe"));
}

TEST_F(ServerBacnetJs, nothingReachedTheServerLoop)
{
	EXPECT_TRUE(_exceptions.empty()) << _exceptions.front();
	EXPECT_EQ(std::string::npos, _output.find("script-error")) << _output;
}

TEST_F(ConfirmedBroadcast, noDeviceExecutesOrAnswersAWriteThatCameAsABroadcast)
{
	for (const char* step : {"write-local-broadcast", "write-forwarded", "write-everywhere", "write-routed-network"})
		EXPECT_EQ("ERR_TIMEOUT", result(step)) << step;
	EXPECT_EQ("Test Gateway|Routed Meter", result("names")) << "neither device was renamed";
}

TEST_F(ConfirmedBroadcast, unconfirmedRequestsAndRequestsForOneStationAreServed)
{
	EXPECT_EQ("1234", result("who-is-by-broadcast"));
	EXPECT_EQ("answered", result("write-routed-station-by-broadcast"));
	EXPECT_EQ("Routed Station", result("routed-name"));
}

TEST_F(ConfirmedBroadcast, nothingReachedTheServerLoop)
{
	EXPECT_TRUE(_exceptions.empty()) << _exceptions.front();
	EXPECT_EQ(std::string::npos, _output.find("error")) << _output;
}

} // namespace
