// The daemon Tovak serving the demo's Analog Input 1 from a holding register of a Modbus TCP server that misbehaves
// as servers in the field do (tests/support/modbus/faulty_modbus_server.py): one that answers late for a while, one
// that closes the connection after each answer, one that is gone. @bacnet-js/client watches the input as a polling
// client does; what it reads, and what the controller's log holds, must tell the server's state and nothing else.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "FaultyModbusServer.h"
#include "NodePeer.h"
#include "PtyPair.h"
#include "ReliabilityWatch.h"

#include <Poco/Clock.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using BACnetStackNetTest::NodePeer;
using ZT::Test::ChildProcess;
using ZT::Test::DaemonHome;
using ZT::Test::FaultyModbusServer;
using BACnetStackNetTest::ReliabilityRound;

namespace {

const long WAIT_MS = 60000;
const char* const BACNET_STARTED = " ------- BACnet Server/Client is started ";
/// The demo's Analog Input 1 and its commandable Analog Value 1.
const int ANALOG_INPUT = 0;
const int ANALOG_VALUE = 2;
const int INSTANCE = 1;

/// The log entries of a connection to a Modbus TCP server that failed, and of the transfer that failed with it.
const char* const LOG_TCP_CONNECT = "514";
const char* const LOG_PREPARE_FAILED = "517";

/// A Modbus TCP bus (type 201, topology 1) in place of the demo's 1-Wire bus: a device (slave 1) at the server's
/// address with one port, holding register 40 (function code 3 in the upper 16 bits of the property), two octets
/// most significant first, read with a time-out of 500 ms and polled every 500 ms as a real number of scale 1;
/// Present_Value of the demo's Analog Input 1 follows the port.
std::string modbusBus(const std::string& tcpPort)
{
	return "UPDATE dv_bus SET enabled = 0 WHERE id_dv_bus = 2;"
		"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name)"
		" VALUES (20, 1, 20, 201, 'Heat meter');"
		"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first,"
		" swap_bytes_in_word, timeout_read) VALUES (20, 20, " + std::to_string((3 << 16) | 40)
		+ ", 'flow temperature', 2, 1, 1, 500);"
		"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)"
		" VALUES (20, 20, 201, 1, 'Modbus TCP', 1, 1);"
		"INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled)"
		" VALUES (20, 20, 20, 'Heat meter', 0, 1);"
		"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
		" VALUES (20, 20, 20, 20, 20, 'Flow temperature', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES"
		" (51, 20, '1'), (53, 20, '127.0.0.1'), (54, 20, '" + tcpPort + "');"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
		" (105, 20, '4'), (108, 20, '1'), (109, 20, '1'), (110, 20, '500');"
		"UPDATE bn_device_object_property SET id_dv_port = 20 WHERE id_dv_port = 1;";
}

/// The demo's commandable Analog Value 1 on holding register 41 of the same device, a real number of two octets, polled
/// every 500 ms.
std::string analogValueOnRegister41()
{
	return "INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first,"
		" swap_bytes_in_word, timeout_read) VALUES (21, 20, " + std::to_string((3 << 16) | 41) + ", 'setpoint', 2, 1, 1, 500);"
		"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
		" VALUES (21, 20, 21, 21, 21, 'Setpoint', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
		" (105, 21, '4'), (108, 21, '1'), (109, 21, '1'), (110, 21, '500');"
		"UPDATE bn_device_object_property SET id_dv_port = 21 WHERE id_bn_device_object = 2 AND id_bn_properties_in_object ="
		" (SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_object_type = 2 AND id_bn_property_type = 85);";
}

/// Analog Value 1 on register 41 as above, but of slave 2 at the same address (or on the same line): a device of its
/// own beside the heat meter.
std::string analogValueOnSlave2(const std::string& tcpPort)
{
	return analogValueOnRegister41()
		+ "INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled)"
		" VALUES (21, 20, 20, 'Second meter', 0, 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES"
		" (51, 21, '2'), (53, 21, '127.0.0.1'), (54, 21, '" + tcpPort + "');"
		"UPDATE dv_port SET id_dv_device = 21 WHERE id_dv_port = 21;";
}

/// The bus on the serial line of the device (a pseudo-terminal) in RTU over RS-232, 38400 baud, 8N1.
std::string rtuLine(const std::string& device)
{
	return "UPDATE dv_bus SET id_dv_bus_topology = 2 WHERE id_dv_bus = 20;"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES (4, 20, '" + device + "'),"
		" (5, 20, '38400'), (6, 20, '0'), (7, 20, '8'), (8, 20, '1');";
}

/// The demo with its Analog Input 1 on the server's register, the server and the daemon.
class BACnetModbusFault: public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string installLog;
		if (!NodePeer::install(installLog))
			GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
		server = std::make_unique<FaultyModbusServer>();
		home.prepareDemo();
		home.exec(modbusBus(server->port()));
	}

	void start()
	{
		daemon = home.start();
		ASSERT_TRUE(daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << daemon->output();
	}

	std::vector<ReliabilityRound> watch(int seconds, bool untilGood, int type = ANALOG_INPUT,
		const std::function<void()>& onRound = {})
	{
		BACnetStackNetTest::ReliabilityWatch how;
		how.seconds = seconds;
		how.untilGood = untilGood;
		return BACnetStackNetTest::watchReliability(home.bacnetPort(), type, INSTANCE, how, log, onRound);
	}

	/// Watches until the object is good; it must then show the value (any value when empty).
	void awaitGood(const std::string& value, int type = ANALOG_INPUT)
	{
		const std::vector<ReliabilityRound> rounds = watch(30, true, type);
		ASSERT_FALSE(rounds.empty()) << log;
		ASSERT_TRUE(rounds.back().good()) << log << daemon->output();
		if (!value.empty())
			ASSERT_EQ(rounds.back().presentValue, value) << log;
	}

	/// The entries of the log definition in the controller's log, once the daemon has ended.
	std::string logged(const char* definition)
	{
		if (daemon)
		{
			daemon->signal(SIGTERM);
			EXPECT_EQ(daemon->waitForExit(WAIT_MS), 0) << daemon->output();
			daemon.reset();
		}
		return home.query(std::string("SELECT count(*) FROM lg_log WHERE id_lg_log_def = ") + definition);
	}

	/// Writes Present_Value of Analog Value 1, again until the answer is the awaited one or the seconds passed (0: once);
	/// the last answer.
	std::string writeAnalogValue(const std::string& value, const std::string& awaited, int seconds)
	{
		const auto talk = NodePeer::converse("bacnet-js-write-client.js", {std::to_string(home.bacnetPort()),
			std::to_string(ANALOG_VALUE), std::to_string(INSTANCE), "85", "real", value, awaited, std::to_string(seconds)});
		return talk.step("write");
	}

	DaemonHome home;
	std::unique_ptr<FaultyModbusServer> server;
	std::unique_ptr<ChildProcess> daemon;
	std::string log;
};

} // namespace

TEST_F(BACnetModbusFault, AfterLateAnswersTheInputIsGoodAgainWithTheCurrentValueWithinAPollOrTwo)
{
	server->value(41);
	start();
	awaitGood("41");

	// Answers 2 s late against a read time-out of 500 ms: the input fails, and late answers pile up on the way.
	server->delay(2000);
	std::vector<ReliabilityRound> rounds = watch(10, false);
	ASSERT_FALSE(rounds.empty()) << log;
	EXPECT_TRUE(rounds.back().fault()) << log;

	// Prompt again with a new value. On TCP a late answer dies with its connection, so the server looked silent
	// and rests: it is asked again within its longest rest (4 s), and from that answer on, within a poll or two
	// (the client's rounds take about 600 ms each), the input is good with the register's current value, and stays
	// so; no late answer is taken for a new one.
	server->value(48);
	server->delay(0);
	rounds = watch(16, false);
	ASSERT_GT(rounds.size(), 14u) << log;
	std::size_t firstGood = 0;
	while (firstGood < rounds.size() && !(rounds[firstGood].good() && rounds[firstGood].presentValue == "48"))
		++firstGood;
	EXPECT_LE(firstGood, 11u) << log << daemon->output();
	for (std::size_t i = firstGood; i < rounds.size(); ++i)
	{
		EXPECT_TRUE(rounds[i].good()) << "round " << i << ": " << rounds[i].line;
		EXPECT_EQ(rounds[i].presentValue, "48") << "round " << i << ": " << rounds[i].line;
	}
}

TEST_F(BACnetModbusFault, AServerThatClosesAfterEachAnswerGivesNoFaultAtAnyRead)
{
	server->value(7);
	server->closeAfterEachAnswer(true);
	start();
	awaitGood("7");

	// Every poll meets the connection the server closed after its last answer: each is opened again unseen.
	const std::vector<ReliabilityRound> rounds = watch(15, false);
	ASSERT_GE(rounds.size(), 20u) << log;
	for (std::size_t i = 0; i < rounds.size(); ++i)
	{
		EXPECT_TRUE(rounds[i].good()) << "round " << i << ": " << rounds[i].line;
		EXPECT_EQ(rounds[i].presentValue, "7") << "round " << i << ": " << rounds[i].line;
	}
}

TEST_F(BACnetModbusFault, AServerThatIsGoneIsLoggedOnceAndNotAtEveryPoll)
{
	server->value(3);
	start();
	awaitGood("3");

	// The server ends: every poll from then on fails to connect, some twenty of them while the client watches.
	server.reset();
	const std::vector<ReliabilityRound> rounds = watch(10, false);
	ASSERT_FALSE(rounds.empty()) << log;
	EXPECT_TRUE(rounds.back().fault()) << log;
	EXPECT_EQ(rounds.back().reliability, BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE) << log;
	EXPECT_EQ(logged(LOG_TCP_CONNECT), "1") << log;
	EXPECT_EQ(logged(LOG_PREPARE_FAILED), "1") << log;
}

TEST_F(BACnetModbusFault, AServerThatNeverAnsweredReadsCommunicationFailure)
{
	// The server takes the connection but never answers slave 1: the input never had a value. Until the first read
	// has failed (three time-outs of 500 ms, by the third round of about 600 ms) nothing is known but that; from then
	// on the input reads the failure's reason.
	server->silent(1);
	start();
	const std::vector<ReliabilityRound> rounds = watch(5, false);
	ASSERT_GT(rounds.size(), 3u) << log;
	for (std::size_t i = 0; i < rounds.size(); ++i)
	{
		EXPECT_TRUE(rounds[i].fault()) << "round " << i << ": " << rounds[i].line;
		if (i >= 3)
			EXPECT_EQ(rounds[i].reliability, BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE) << "round " << i << ": " << rounds[i].line;
	}
}

TEST_F(BACnetModbusFault, AnAnswerOfAnotherSlaveIsAFaultAndNeverTheInputsValue)
{
	server->value(41);
	start();
	awaitGood("41");

	// From now on the answers come from slave 2, whose register holds 103: right transaction, right length.
	server->value(103);
	server->answerAsUnit(2);
	std::vector<ReliabilityRound> rounds = watch(8, false);
	ASSERT_FALSE(rounds.empty()) << log;
	for (std::size_t i = 0; i < rounds.size(); ++i)
		EXPECT_NE(rounds[i].presentValue, "103") << "round " << i << ": " << rounds[i].line;
	std::size_t firstFault = 0;
	while (firstFault < rounds.size() && !rounds[firstFault].fault())
		++firstFault;
	EXPECT_LE(firstFault, 4u) << log;
	EXPECT_TRUE(rounds.back().fault()) << log;
	EXPECT_EQ(rounds.back().reliability, BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE) << log;

	server->answerAsUnit(-1);
	awaitGood("103");
}

TEST_F(BACnetModbusFault, AWriteBeyondTheRegisterIsRefusedWithValueOutOfRangeAndNeverReachesTheServer)
{
	home.exec(analogValueOnRegister41());
	server->value(7);
	start();
	awaitGood("7");

	const auto write = [&](const std::string& value, const std::string& awaited) { return writeAnalogValue(value, awaited, 10); };
	EXPECT_EQ(write("1234", "ok"), "ok");
	for (int wait = 0; wait < 50 && server->registerValue(41) != 1234; ++wait)
		::usleep(100000);
	ASSERT_EQ(server->registerValue(41), 1234u);

	// 70000 would reach the register as its low 16 bits, 4464.
	EXPECT_EQ(write("70000", "BacnetError - Class:2 - Code:37"), "BacnetError - Class:2 - Code:37");
	EXPECT_EQ(write("-40000", "BacnetError - Class:2 - Code:37"), "BacnetError - Class:2 - Code:37");
	EXPECT_EQ(server->registerValue(41), 1234u);
}

TEST_F(BACnetModbusFault, AnRtuSlaveThatAnswersLateIsNeverReadOneAnswerBehind)
{
	// The same device as slave 1 of an RTU line on a pseudo-terminal, with the faulty slave on its far side: Analog
	// Input 1 on register 40 and Analog Value 1 on register 41, which hold different values.
	ZT::Test::PtyPair pair;
	std::unique_ptr<FaultyModbusServer> slave = FaultyModbusServer::rtu(pair.far());
	slave->registerValue(40, -180);
	slave->registerValue(41, 4083);
	home.exec(analogValueOnRegister41() + rtuLine(pair.near()));
	start();
	awaitGood("-180");

	// Every answer comes 600 ms after its request, 100 ms after the master gave up on it: the input fails, and never
	// shows the other register's value.
	slave->delay(600);
	std::vector<ReliabilityRound> rounds = watch(10, false);
	ASSERT_FALSE(rounds.empty()) << log;
	for (std::size_t i = 0; i < rounds.size(); ++i)
		EXPECT_EQ(rounds[i].presentValue, "-180") << "round " << i << ": " << rounds[i].line;
	EXPECT_TRUE(rounds.back().fault()) << log;

	slave->delay(0);
	awaitGood("-180");
	rounds = watch(4, false);
	for (std::size_t i = 0; i < rounds.size(); ++i)
		EXPECT_TRUE(rounds[i].good() && rounds[i].presentValue == "-180") << "round " << i << ": " << rounds[i].line;
}

TEST_F(BACnetModbusFault, AWriteTheDeviceDidNotTakeIsAFaultUntilItIsSentAgainAndTaken)
{
	// Ways a device does not take a write of Analog Value 1's register, and how each ends.
	struct Lie
	{
		const char* name;
		std::function<void(FaultyModbusServer&)> begin;
		std::function<void(FaultyModbusServer&)> end;
	};
	const Lie lies[] = {
		{"silent device", [](FaultyModbusServer& s) { s.silent(1); }, [](FaultyModbusServer& s) { s.silent(-1); }},
		{"exception 4", [](FaultyModbusServer& s) { s.writes("exception 4"); }, [](FaultyModbusServer& s) { s.writes("take"); }},
		{"another address echoed", [](FaultyModbusServer& s) { s.writes("echo 1"); }, [](FaultyModbusServer& s) { s.writes("take"); }},
	};
	home.exec(analogValueOnRegister41());
	server->value(7);
	start();
	// Analog Value 1 shows its commanded value (its relinquish default until written); its port's polls tell
	// whether the register holds it.
	awaitGood("", ANALOG_VALUE);

	unsigned written = 1000;
	for (const Lie& lie: lies)
	{
		SCOPED_TRACE(lie.name);
		written += 100;
		const std::string text = std::to_string(written);
		lie.begin(*server);
		writeAnalogValue(text, "ok", 0);

		// The object shows the commanded value at once; whether the device took it is known once the write was
		// answered or timed out (500 ms) and the port was polled after it (500 ms): the fault shows within the
		// watch (on a busy machine a few rounds later than on an idle one), and from then on, while the register
		// does not hold the value, no round shows it as in force.
		std::vector<unsigned> held;
		const std::vector<ReliabilityRound> rounds = watch(6, false, ANALOG_VALUE, [&] { held.push_back(server->registerValue(41)); });
		ASSERT_FALSE(rounds.empty()) << log;
		std::size_t wrongGood = 0;
		std::size_t wrongGoodBeforeFault = 0;
		std::size_t firstFault = rounds.size();
		for (std::size_t i = 0; i < rounds.size(); ++i)
		{
			if (firstFault == rounds.size() && rounds[i].fault())
				firstFault = i;
			if (rounds[i].good() && rounds[i].presentValue == text && i < held.size() && held[i] != written)
				++(firstFault < rounds.size() ? wrongGood : wrongGoodBeforeFault);
		}
		std::cout << "write not taken (" << lie.name << "): " << wrongGood + wrongGoodBeforeFault << " of " << rounds.size()
			<< " rounds show the written value in force (" << wrongGoodBeforeFault << " before the first fault, at round " << firstFault
			<< ")" << std::endl;
		EXPECT_LT(firstFault + 2, rounds.size()) << log;
		EXPECT_EQ(wrongGood, 0u) << log;
		EXPECT_TRUE(rounds.back().fault()) << log;

		// The device takes writes again: the value is sent again without another write, and then it is good.
		lie.end(*server);
		for (int wait = 0; wait < 150 && server->registerValue(41) != written; ++wait)
			::usleep(100000);
		EXPECT_EQ(server->registerValue(41), written);
		awaitGood(text, ANALOG_VALUE);
	}
}

/// A dead device beside a live one on a Modbus TCP bus (false) or an RTU line (true).
class BACnetModbusDeadDevice: public BACnetModbusFault, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BACnetModbusDeadDevice, TakesABoundedShareOfTheBusAndReadsCommunicationFailureUntilItAnswers)
{
	// Analog Input 1 on slave 1, which answers; Analog Value 1 on slave 2, which never answers: each read of it
	// would hold the bus for three time-outs of 500 ms.
	ZT::Test::PtyPair pair;
	std::unique_ptr<FaultyModbusServer> rtuSlave;
	FaultyModbusServer* pPeer = server.get();
	if (GetParam())
	{
		rtuSlave = FaultyModbusServer::rtu(pair.far());
		pPeer = rtuSlave.get();
		home.exec(analogValueOnSlave2("0") + rtuLine(pair.near()));
	}
	else
	{
		home.exec(analogValueOnSlave2(server->port()));
	}
	pPeer->value(5);
	pPeer->silent(2);
	start();
	awaitGood("5");

	// The live slave is polled every 500 ms: while it is asked 30 times, the dead one is asked a few times, not three
	// times for each of its polls.
	const unsigned live = pPeer->requestsTo(1);
	const unsigned dead = pPeer->requestsTo(2);
	const Poco::Clock watched;
	for (int wait = 0; wait < 600 && pPeer->requestsTo(1) < live + 30; ++wait)
		::usleep(100000);
	const unsigned liveAsked = pPeer->requestsTo(1) - live;
	const unsigned deadAsked = pPeer->requestsTo(2) - dead;
	std::cout << "dead device beside a live one (" << (GetParam() ? "RTU" : "TCP") << "): " << liveAsked << " requests to the live one in "
		<< watched.elapsed() / 1000 << " ms, " << deadAsked << " to the dead one" << std::endl;
	EXPECT_GE(liveAsked, 30u);
	EXPECT_LE(deadAsked * 3, liveAsked);

	// It never answered: a communication failure, not an unknown one.
	std::vector<ReliabilityRound> rounds = watch(3, false, ANALOG_VALUE);
	ASSERT_FALSE(rounds.empty()) << log;
	EXPECT_TRUE(rounds.back().fault()) << log;
	EXPECT_EQ(rounds.back().reliability, BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE) << log;

	// Once it answers, a probe finds it within its longest rest.
	pPeer->silent(-1);
	awaitGood("", ANALOG_VALUE);
}

INSTANTIATE_TEST_SUITE_P(TcpAndRtu, BACnetModbusDeadDevice, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rtu" : "Tcp"; });
