// A wired M-Bus bus of the running daemon Tovak on a socat pseudo-terminal, against a water meter of this test's
// own on the far side: it answers SND_NKE with the single character E5 and REQ_UD2 to its primary address with a
// long frame built here, octet by octet, as EN 13757-3 lays it out (68 L L 68, C, A, CI 72, the 12-octet fixed
// header, data records of DIF, VIF and their data least significant octet first, checksum, 16). The record is a
// volume whose octets differ, so that a value read in the wrong byte order shows. The meter has only a primary
// address, and its product's property keeps msb-first at its default 0. An npm BACnet client (@bacnet-js/client)
// reads the Analog Input bound to the record's port, and watches its Reliability and Status_Flags while the meter
// falls silent and answers again, while its line is gone, while it sends numbers beyond what a REAL holds and while
// another meter answers for it; with three ports on the meter, all three inputs are watched together.

#include "WebDaemon.h"
#include "PresentValueRead.h"

#include "NodePeer.h"
#include "PtyPair.h"
#include "ReliabilityWatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using BACnetStackNetTest::NodePeer;
using BACnetStackNetTest::RELIABILITY_COMMUNICATION_FAILURE;
using BACnetStackNetTest::RELIABILITY_NO_FAULT_DETECTED;
using BACnetStackNetTest::ReliabilityRound;
using BACnetStackNetTest::ReliabilityWatch;
using BACnetStackNetTest::watchReliability;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;
using ZT::Test::presentValueOfAnalogInput1;

namespace {

const int METER_ADDRESS = 5;
const int BAUD_RATE = 2400;
/// The volume the meter counts, in litres: VIF 13 is a volume in units of 10^-3 m^3. Its four octets all differ.
const std::uint32_t VOLUME_LITRES = 12347;

const char* const BACNET_STARTED = " ------- BACnet Server/Client is started ";

/// The REQ_UD2 that one read of a meter that does not answer sends: three attempts of the read, each with the
/// line's default of three repetitions after the first request.
const int REQUESTS_OF_A_FAILED_READ = 3 * (3 + 1);
/// The port of the meter's record.
const char* const PORT = "300";
/// The volumes of the meter's other two records, which the other ports of a meter with three read.
const std::uint32_t OTHER_LITRES[] = {22222, 33333};

/// The first record of an answer: its DIF (04 a 32-bit integer, 05 a 32-bit real, 06 a 48-bit integer) and its
/// data, the low octets of value, least significant first.
struct FirstRecord
{
	char dif = '\x04';
	std::uint64_t value = VOLUME_LITRES;

	int length() const { return dif == '\x06' ? 6 : 4; }
};

/// A long frame of the meter: RSP_UD from the address with the fixed header of a water meter and three records, the
/// first a volume, then the two volumes OTHER_LITRES (32-bit integers).
std::string responseFrame(const FirstRecord& first, int address = METER_ADDRESS)
{
	std::string body;
	body += '\x08'; // C: RSP_UD
	body += static_cast<char>(address);
	body += '\x72'; // CI: variable data structure, fixed header follows
	body += std::string("\x78\x56\x34\x12", 4); // identification number 12345678, BCD, least significant first
	body += std::string("\x93\x15", 2); // manufacturer code, least significant first
	body += '\x01'; // version
	body += '\x07'; // medium: water
	body += '\x01'; // access number
	body += '\x00'; // status
	body += std::string("\x00\x00", 2); // signature
	const auto volume = [&](char dif, std::uint64_t octets, int length)
	{
		body += dif; // instantaneous value
		body += '\x13'; // VIF: volume, 10^-3 m^3
		for (int shift = 0; shift < 8 * length; shift += 8)
			body += static_cast<char>((octets >> shift) & 0xFF);
	};
	volume(first.dif, first.value, first.length());
	for (const std::uint32_t other: OTHER_LITRES)
		volume('\x04', other, 4);
	unsigned checksum = 0;
	for (const char octet: body)
		checksum += static_cast<unsigned char>(octet);
	std::string frame;
	frame += '\x68';
	frame += static_cast<char>(body.size());
	frame += static_cast<char>(body.size());
	frame += '\x68';
	frame += body;
	frame += static_cast<char>(checksum & 0xFF);
	frame += '\x16';
	return frame;
}

/// The meter on the far side of the pair: it answers the short frames addressed to it (SND_NKE with E5, REQ_UD2
/// with its long frame) and counts the REQ_UD2 it answered. A silent meter reads the line and answers nothing, as a
/// meter that lost its supply or its wires; it counts the REQ_UD2 that it left unanswered.
class WaterMeter
{
public:
	explicit WaterMeter(const std::string& far): _device(far), _thread([this] { run(); })
	{
	}

	~WaterMeter()
	{
		_stop = true;
		_thread.join();
	}

	int dataRequests() const { return _dataRequests; }
	int unansweredRequests() const { return _unanswered; }
	/// The REQ_UD2 left unanswered or answered with a cut frame.
	int failedRequests() const { return _failed; }

	void setSilent(bool silent) { _silent = silent; }

	/// The volume is sent as a 32-bit real of the value from now on.
	void sendReal(float value)
	{
		std::uint32_t bits = 0;
		std::memcpy(&bits, &value, sizeof bits);
		sendRecord('\x05', bits);
	}

	/// The first record is sent with the DIF and the value's octets from now on (see FirstRecord).
	void sendRecord(char dif, std::uint64_t value)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_first.dif = dif;
		_first.value = value;
	}

	/// The answers come from another meter from now on, checksum and all: from the address (0: the meter's own),
	/// with that meter's volume of litres as the first record.
	void answerAs(int address, std::uint32_t litres)
	{
		std::lock_guard<std::mutex> lock(_mutex);
		_otherAddress = address;
		_otherLitres = litres;
	}

	/// Each answer of REQ_UD2 ends after its first octets from now on (0: whole), as a meter whose transmitter
	/// fails within a frame; SND_NKE is still acknowledged.
	void cutAnswers(std::size_t octets) { _cutAfter = octets; }

private:
	void run()
	{
		std::string pending;
		while (!_stop)
		{
			pending += _device.receive(64, 100);
			// Short frames: 10 C A CS 16. Anything that does not start one is dropped octet by octet.
			while (!pending.empty())
			{
				if (pending[0] != '\x10')
				{
					pending.erase(0, 1);
					continue;
				}
				if (pending.size() < 5)
					break;
				const unsigned char control = static_cast<unsigned char>(pending[1]);
				const unsigned char address = static_cast<unsigned char>(pending[2]);
				const bool valid = static_cast<unsigned char>(pending[3]) == ((control + address) & 0xFF) && pending[4] == '\x16';
				pending.erase(0, valid ? 5 : 1);
				if (!valid || (address != METER_ADDRESS && address != 0xFE))
					continue;
				const bool dataRequest = (control & 0xCF) == 0x4B;
				if (_silent)
				{
					if (dataRequest)
					{
						++_unanswered;
						++_failed;
					}
				}
				else if (control == 0x40)
					_device.send("\xE5");
				else if (dataRequest)
				{
					std::string frame;
					{
						std::lock_guard<std::mutex> lock(_mutex);
						FirstRecord other;
						other.value = _otherLitres;
						frame = _otherAddress != 0 ? responseFrame(other, _otherAddress) : responseFrame(_first);
					}
					if (_cutAfter > 0 && _cutAfter < frame.size())
					{
						frame.resize(_cutAfter);
						++_failed;
					}
					_device.send(frame);
					++_dataRequests;
				}
			}
		}
	}

	ZT::Test::FarDevice _device;
	std::atomic<bool> _stop{false};
	std::atomic<bool> _silent{false};
	std::atomic<int> _dataRequests{0};
	std::atomic<int> _unanswered{0};
	std::atomic<int> _failed{0};
	std::mutex _mutex;
	FirstRecord _first;
	int _otherAddress = 0;
	std::uint32_t _otherLitres = 0;
	std::atomic<std::size_t> _cutAfter{0};
	std::thread _thread;
};

/// Sets the terminal to the speed, raw, without parity, as a line left at the bus's speed by an earlier run.
void setSpeed(const std::string& device, speed_t speed)
{
	const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
	ASSERT_GE(fd, 0) << device;
	termios settings{};
	ASSERT_EQ(tcgetattr(fd, &settings), 0);
	cfmakeraw(&settings);
	cfsetispeed(&settings, speed);
	cfsetospeed(&settings, speed);
	EXPECT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
	::close(fd);
}

/// The BACnet server with the controller's Device object 4711 named; an M-Bus bus (202) on the serial line
/// (topology 2) of the pseudo-terminal, a meter with only its primary address (property 51) whose product's
/// property is request kind 0 (REQ_UD2) with msb_first left at 0, and its ports (port 300 + i its record i, the
/// first the parent of the others) as reals, scale 1, polled every 500 ms; Analog Input i + 1 named and bound to port
/// 300 + i, with Status_Flags, Event_State, Reliability and Out_Of_Service.
std::string configuration(const std::string& line, int ports = 1)
{
	std::string records;
	for (int i = 1; i < ports; ++i)
	{
		const std::string port = std::to_string(300 + i);
		records += "INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
			" VALUES (" + port + ", 300, 300, 300, " + port + ", 'Volume " + port + "', 1);"
			"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
			" (101, " + port + ", '" + std::to_string(i) + "'), (105, " + port + ", '4'), (108, " + port + ", '1'), (109, " + port + ", '1'),"
			" (110, " + port + ", '500');"
			"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
			" VALUES (" + port + ", 1, 0, " + std::to_string(i + 1) + ", 1);"
			"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value, id_dv_port)"
			" SELECT " + port + ", id_bn_properties_in_object, CASE id_bn_property_type WHEN 77 THEN 'Volume " + port + "' WHEN 111 THEN NULL"
			" ELSE '0' END, CASE id_bn_property_type WHEN 85 THEN " + port + " END FROM bn_properties_in_object"
			" WHERE id_bn_object_type=0 AND id_bn_property_type IN (77, 85, 111, 36, 103, 81);";
	}
	return "INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) "
		"SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=101;"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)"
		" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, 'Process test' FROM bn_device_object o"
		" JOIN bn_properties_in_object c ON c.id_bn_object_type=8 AND c.id_bn_property_type=77 WHERE o.instance_nr=4711;"
		"INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (300, 300, 'Meter maker');"
		"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (300, 300, 1, 202, 'Water meter');"
		"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size, msb_first)"
		" VALUES (300, 300, 0, 'Volume', 0, 0);"
		"INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology)"
		" VALUES (300, 1, 202, 1, 'M-Bus', 1, 2);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES"
		" (4, 300, '" + line + "'), (5, 300, '" + std::to_string(BAUD_RATE) + "'), (6, 300, '2'), (7, 300, '8'), (8, 300, '1');"
		"INSERT INTO dv_device (id_dv_device, id_dv_bus, id_dv_product, name, template, enabled)"
		" VALUES (300, 300, 300, 'Water meter', 0, 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, 300, '"
		+ std::to_string(METER_ADDRESS) + "');"
		"INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled)"
		" VALUES (300, 300, 300, 300, 300, 'Volume', 1);"
		"INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES"
		" (101, 300, '0'), (105, 300, '4'), (108, 300, '1'), (109, 300, '1'), (110, 300, '500');"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled)"
		" VALUES (300, 1, 0, 1, 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value, id_dv_port)"
		" SELECT 300, id_bn_properties_in_object, CASE id_bn_property_type WHEN 77 THEN 'Volume' WHEN 111 THEN NULL"
		" ELSE '0' END, CASE id_bn_property_type WHEN 85 THEN 300 END FROM bn_properties_in_object"
		" WHERE id_bn_object_type=0 AND id_bn_property_type IN (77, 85, 111, 36, 103, 81);" + records;
}

} // namespace

TEST(PeripheralsMBusProcess, AMeterWithOnlyAPrimaryAddressOnALineAtTheAskedSpeedIsReadAsItSentItsRecord)
{
	std::string installLog;
	if (!NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	ZT::Test::PtyPair pair;
	// The line already runs at the bus's speed: only the framing is left to set, which a pseudo-terminal refuses
	// in part (it has no parity).
	setSpeed(pair.near(), B2400);
	WaterMeter meter(pair.far());

	WebDaemon web(false, {}, configuration(pair.near()));
	ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();
	EXPECT_EQ(presentValueOfAnalogInput1(web, std::to_string(VOLUME_LITRES), 20), std::to_string(VOLUME_LITRES))
		<< web.daemon->output();
	EXPECT_GT(meter.dataRequests(), 0);

	web.stop();
	// The line said that it runs without parity, once, when it opened.
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=547"), "1");
	EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def IN (540, 541)"), "0");
}


namespace {

/// Every round of a watch tells one state of the input: communication failure with the fault flag, or no fault
/// without it, and always the value the meter sent last.
void expectAgreeing(const std::vector<ReliabilityRound>& rounds, const std::string& log)
{
	for (std::size_t i = 0; i < rounds.size(); ++i)
	{
		const ReliabilityRound& round = rounds[i];
		const bool failing = round.reliability == RELIABILITY_COMMUNICATION_FAILURE;
		EXPECT_TRUE(failing || round.reliability == RELIABILITY_NO_FAULT_DETECTED) << "round " << i << ": " << round.line;
		EXPECT_EQ(round.fault(), failing) << "round " << i << ": " << round.line << "\n" << log;
		EXPECT_EQ(round.presentValue, std::to_string(VOLUME_LITRES)) << "round " << i << ": " << round.line;
	}
}

/// A daemon reading the meter on the pair, with Analog Input 1 at the meter's value.
class PeripheralsMBusWatch: public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string installLog;
		if (!NodePeer::install(installLog))
			GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
		pair = std::make_unique<ZT::Test::PtyPair>();
		meter = std::make_unique<WaterMeter>(pair->far());
		web = std::make_unique<WebDaemon>(false, std::vector<std::string>{}, configuration(pair->near(), ports));
		ASSERT_TRUE(web->daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web->daemon->output();
		ASSERT_EQ(presentValueOfAnalogInput1(*web, std::to_string(VOLUME_LITRES), 20), std::to_string(VOLUME_LITRES))
			<< web->daemon->output();
	}

	/// Rounds of one ReadPropertyMultiple each of Analog Input 1, every 200 ms for the seconds; with the meter's
	/// unanswered requests when each round arrived in unanswered.
	std::vector<ReliabilityRound> watch(int seconds, bool untilGood, std::vector<int>& unanswered)
	{
		ReliabilityWatch how;
		how.seconds = seconds;
		how.intervalMs = 200;
		how.untilGood = untilGood;
		how.multiple = true;
		unanswered.clear();
		roundMs.clear();
		const auto began = std::chrono::steady_clock::now();
		const std::vector<ReliabilityRound> rounds = watchReliability(web->home.bacnetPort(), 0, 1, how, log,
			[&]
			{
				unanswered.push_back(meter ? meter->unansweredRequests() : 0);
				roundMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
					std::chrono::steady_clock::now() - began).count());
			});
		EXPECT_EQ(unanswered.size(), rounds.size());
		return rounds;
	}

	/// The index of the first round with the fault flag; the number of rounds when none has it.
	static std::size_t firstFault(const std::vector<ReliabilityRound>& rounds)
	{
		std::size_t first = 0;
		while (first < rounds.size() && !rounds[first].fault())
			++first;
		return first;
	}

	std::string logged(const std::string& definitions)
	{
		return web->sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def IN (" + definitions + ")");
	}

	int ports = 1;
	std::vector<long long> roundMs;
		///< With the rounds of the last watch, when each arrived, in milliseconds from the watch's start.
	std::unique_ptr<ZT::Test::PtyPair> pair;
	std::unique_ptr<WaterMeter> meter;
	std::unique_ptr<WebDaemon> web;
	std::string log;
};

/// The present value of a round as the number it shows.
double shownNumber(const ReliabilityRound& round)
{
	try
	{
		return std::stod(round.presentValue);
	}
	catch (const std::exception&)
	{
		return std::nan("");
	}
}

std::uint32_t bitsOf(float value)
{
	std::uint32_t bits = 0;
	std::memcpy(&bits, &value, sizeof bits);
	return bits;
}

/// The daemon reading a meter with three ports.
class PeripheralsMBusMeterOfThreePorts: public PeripheralsMBusWatch
{
protected:
	PeripheralsMBusMeterOfThreePorts() { ports = 3; }
};

} // namespace

TEST_F(PeripheralsMBusWatch, AMeterThatStopsAnsweringIsFailedByItsFirstFailedReadWithReliabilityAndFlagsAgreeing)
{
	meter->setSilent(true);
	std::vector<int> unanswered;
	// Longer than the records of the last answer serve and several failed reads take.
	std::vector<ReliabilityRound> rounds = watch(24, false, unanswered);
	ASSERT_FALSE(rounds.empty()) << log;
	expectAgreeing(rounds, log);
	const std::size_t fault = firstFault(rounds);
	ASSERT_LT(fault, rounds.size()) << log << web->daemon->output();
	// The read whose attempts all went unanswered tells it: the input shows it before the next read has had its
	// first attempt's repetitions.
	EXPECT_LE(unanswered[fault], REQUESTS_OF_A_FAILED_READ + 4) << log;
	// From then on every round tells it, with the last value the meter sent.
	for (std::size_t i = fault; i < rounds.size(); ++i)
		EXPECT_EQ(rounds[i].reliability, RELIABILITY_COMMUNICATION_FAILURE) << "round " << i << ": " << rounds[i].line;
	const int requestsWhileSilent = meter->unansweredRequests();
	EXPECT_GE(requestsWhileSilent, 2 * REQUESTS_OF_A_FAILED_READ) << "the silent meter was read only once";

	// The meter answers again: the input is good again, and said nothing else in between.
	meter->setSilent(false);
	rounds = watch(30, true, unanswered);
	ASSERT_FALSE(rounds.empty()) << log;
	expectAgreeing(rounds, log);
	EXPECT_EQ(rounds.back().reliability, RELIABILITY_NO_FAULT_DETECTED) << log << web->daemon->output();

	web->stop();
	// The failing port was logged when it started failing, with the time-outs of its first failed read only, and
	// once when it worked again.
	EXPECT_GE(std::stoi(logged("534")), 1);
	EXPECT_LE(std::stoi(logged("534")), REQUESTS_OF_A_FAILED_READ) << "after " << requestsWhileSilent << " requests";
	EXPECT_EQ(web->sql("SELECT group_concat(p.value) FROM lg_log l JOIN lg_log_param p ON p.id_lg_log = l.id_lg_log"
		" AND p.param_nr = 1 WHERE l.id_lg_log_def = 625"), PORT);
}

TEST_F(PeripheralsMBusWatch, ALineThatIsGoneFailsEveryReadOfTheInputAndIsLoggedOnce)
{
	// The test holds the line's terminal open while its pair goes: its number is not given to another test's pair
	// (which the daemon, trying the line again at every read, would open), and the line can no longer be opened.
	const int held = ::open(pair->near().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
	ASSERT_GE(held, 0) << pair->near();
	meter.reset();
	pair.reset();
	std::vector<int> unanswered;
	const std::vector<ReliabilityRound> rounds = watch(15, false, unanswered);
	// Held until the daemon has stopped, whatever the checks below find.
	const std::shared_ptr<void> release(nullptr, [&](void*) { web->stop(); ::close(held); });
	ASSERT_FALSE(rounds.empty()) << log;
	expectAgreeing(rounds, log);
	const std::size_t fault = firstFault(rounds);
	ASSERT_LT(fault, rounds.size()) << log << web->daemon->output();
	for (std::size_t i = fault; i < rounds.size(); ++i)
		EXPECT_EQ(rounds[i].reliability, RELIABILITY_COMMUNICATION_FAILURE) << "round " << i << ": " << rounds[i].line;
	// The bus tries the line again at every read and says so on its console only with the log entries it writes.
	EXPECT_EQ(web->daemon->output().find("Null pointer"), std::string::npos) << web->daemon->output();

	web->stop();
	// The line was found gone, and could not be opened again, by the first failed read: tens of reads later that
	// is still all the log holds of it.
	const int lineFailures = std::stoi(logged("539, 540, 541"));
	EXPECT_GE(lineFailures, 1);
	EXPECT_LE(lineFailures, 2);
	EXPECT_EQ(logged("530"), "0");
}

TEST_F(PeripheralsMBusWatch, ARealRecordKeepsItsFractionAndAMeterThatCutsItsAnswersShortFailsAsASilentOne)
{
	// A 32-bit real record (DIF 05) of 1.5: the input shows it whole, not rounded to 2.
	meter->sendReal(1.5f);
	ASSERT_EQ(presentValueOfAnalogInput1(*web, "1.5", 20), "1.5") << web->daemon->output();

	// Every answer ends after 17 octets, within the fixed header: the read fails as a silent meter's does, as soon
	// as the records of the last answer expire and the read's attempts are used up.
	meter->cutAnswers(17);
	std::vector<int> unanswered;
	const std::vector<ReliabilityRound> rounds = watch(20, false, unanswered);
	ASSERT_FALSE(rounds.empty()) << log;
	const std::size_t fault = firstFault(rounds);
	ASSERT_LT(fault, rounds.size()) << log << web->daemon->output();
	for (std::size_t i = 0; i < rounds.size(); ++i)
	{
		EXPECT_EQ(rounds[i].presentValue, "1.5") << "round " << i << ": " << rounds[i].line;
		EXPECT_EQ(rounds[i].reliability, i < fault ? RELIABILITY_NO_FAULT_DETECTED : RELIABILITY_COMMUNICATION_FAILURE)
			<< "round " << i << ": " << rounds[i].line;
	}
}

TEST_F(PeripheralsMBusMeterOfThreePorts, AFailedReadOfTheMeterFailsEveryPortOfItAtOnce)
{
	const std::uint32_t values[] = {VOLUME_LITRES, OTHER_LITRES[0], OTHER_LITRES[1]};
	for (int input = 2; input <= 3; ++input)
		ASSERT_EQ(ZT::Test::presentValueOfAnalogInput(*web, input, std::to_string(values[input - 1]), 20), std::to_string(values[input - 1]))
			<< web->daemon->output();
	struct Case
	{
		const char* what;
		bool silent;
		std::size_t cutAfter;
	};
	const Case cases[] = {
		{"a silent meter", true, 0},
		{"a meter that cuts its answers short", false, 17},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		/// One input's watch: the rounds, and with each the requests the meter failed since it began to fail.
		struct Input
		{
			std::vector<ReliabilityRound> rounds;
			std::vector<int> failed;
			std::vector<long long> ms;
			std::string log;
		};
		Input inputs[3];
		const int failedBefore = meter->failedRequests();
		const auto began = std::chrono::steady_clock::now();
		meter->setSilent(c.silent);
		meter->cutAnswers(c.cutAfter);
		std::vector<std::thread> watches;
		for (int i = 0; i < 3; ++i)
		{
			watches.emplace_back([&, i]
			{
				ReliabilityWatch how;
				how.seconds = 24;
				how.intervalMs = 200;
				how.multiple = true;
				Input& input = inputs[i];
				input.rounds = watchReliability(web->home.bacnetPort(), 0, i + 1, how, input.log, [&]
				{
					input.failed.push_back(meter->failedRequests() - failedBefore);
					input.ms.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
						std::chrono::steady_clock::now() - began).count());
				});
			});
		}
		for (std::thread& watch: watches)
			watch.join();

		for (int i = 0; i < 3; ++i)
		{
			SCOPED_TRACE("Analog Input " + std::to_string(i + 1));
			const Input& input = inputs[i];
			ASSERT_FALSE(input.rounds.empty()) << input.log;
			ASSERT_EQ(input.failed.size(), input.rounds.size());
			const std::size_t fault = firstFault(input.rounds);
			ASSERT_LT(fault, input.rounds.size()) << "no fault shown in " << input.rounds.size() << " rounds";
			std::cout << c.what << ": Analog Input " << (i + 1) << " shows the fault " << input.ms[fault] << " ms after the meter"
				" began to fail, after " << input.failed[fault] << " failed requests" << std::endl;
			// The one failed read of the meter tells every port of it: none waits for reads of its own.
			EXPECT_LE(input.failed[fault], REQUESTS_OF_A_FAILED_READ + 4) << "the input stayed good with its last value";
			for (std::size_t r = 0; r < input.rounds.size(); ++r)
			{
				const ReliabilityRound& round = input.rounds[r];
				EXPECT_EQ(round.presentValue, std::to_string(values[i])) << "round " << r << ": " << round.line;
				EXPECT_EQ(round.reliability, r < fault ? RELIABILITY_NO_FAULT_DETECTED : RELIABILITY_COMMUNICATION_FAILURE)
					<< "round " << r << ": " << round.line;
			}
		}

		meter->setSilent(false);
		meter->cutAnswers(0);
		for (int input = 1; input <= 3; ++input)
		{
			std::vector<int> ignored;
			ReliabilityWatch how;
			how.seconds = 30;
			how.intervalMs = 200;
			how.untilGood = true;
			const std::vector<ReliabilityRound> rounds = watchReliability(web->home.bacnetPort(), 0, input, how, log);
			ASSERT_FALSE(rounds.empty()) << log;
			ASSERT_TRUE(rounds.back().good()) << "Analog Input " << input << ": " << rounds.back().line;
		}
	}
}

TEST_F(PeripheralsMBusWatch, ANumberOfTheMeterIsShownWholeOrAsAFaultNeverAsAnotherNumber)
{
	// A record the port cannot hold fails the port's read; the poller shows a failed read as a communication failure.
	struct Case
	{
		const char* what;
		char dif;
		std::uint64_t octets;
		double shown;               ///< As the REAL of the object holds it.
		bool fault;
	};
	const float infinity = std::numeric_limits<float>::infinity();
	const Case cases[] = {
		{"real 3e9", '\x05', bitsOf(3e9f), 3e9f, false},
		{"real 1e20", '\x05', bitsOf(1e20f), 1e20f, false},
		{"real 3.4e38", '\x05', bitsOf(3.4e38f), 3.4e38f, false},
		{"real +Inf", '\x05', bitsOf(infinity), 0, true},
		{"real -Inf", '\x05', bitsOf(-infinity), 0, true},
		{"real NaN", '\x05', bitsOf(std::numeric_limits<float>::quiet_NaN()), 0, true},
		{"integer 2147483647", '\x04', 0x7FFFFFFFu, 2147483647.0f, false},
		{"48-bit integer 2^47 - 1", '\x06', 0x7FFFFFFFFFFFull, static_cast<float>(0x7FFFFFFFFFFFull), false},
	};
	// The numbers the meter sent so far, as the object holds them: a round that shows no fault shows one of them.
	std::vector<double> sent{static_cast<double>(VOLUME_LITRES)};
	int wrongGood = 0;
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		meter->sendRecord(c.dif, c.octets);
		if (!c.fault)
			sent.push_back(c.shown);
		std::vector<int> unanswered;
		// Longer than the records of the last answer serve and the next read takes.
		const std::vector<ReliabilityRound> rounds = watch(8, false, unanswered);
		ASSERT_FALSE(rounds.empty()) << log;
		for (std::size_t i = 0; i < rounds.size(); ++i)
		{
			const ReliabilityRound& round = rounds[i];
			EXPECT_EQ(round.fault(), round.reliability != RELIABILITY_NO_FAULT_DETECTED) << "round " << i << ": " << round.line;
			if (round.fault())
				continue;
			if (std::find(sent.begin(), sent.end(), shownNumber(round)) == sent.end())
			{
				++wrongGood;
				ADD_FAILURE() << "round " << i << " shows a number the meter never sent, without a fault: " << round.line;
			}
		}
		const ReliabilityRound& last = rounds.back();
		EXPECT_EQ(last.fault(), c.fault) << last.line << "\n" << web->daemon->output();
		if (!c.fault)
			EXPECT_EQ(shownNumber(last), c.shown) << last.line;
	}
	std::cout << "numbers shown without a fault that the meter never sent: " << wrongGood << std::endl;
}

TEST_F(PeripheralsMBusWatch, AnAnswerFromAnotherAddressIsNeverTakenForTheMeters)
{
	// The meter at address 6 answers the requests for 5, with a right checksum and its own volume.
	const std::uint32_t otherLitres = 99999;
	meter->answerAs(METER_ADDRESS + 1, otherLitres);
	std::vector<int> unanswered;
	std::vector<ReliabilityRound> rounds = watch(16, false, unanswered);
	ASSERT_FALSE(rounds.empty()) << log;
	int wrongGood = 0;
	for (std::size_t i = 0; i < rounds.size(); ++i)
	{
		if (!rounds[i].fault() && rounds[i].presentValue != std::to_string(VOLUME_LITRES))
		{
			++wrongGood;
			ADD_FAILURE() << "round " << i << ": " << rounds[i].line;
		}
	}
	const std::size_t fault = firstFault(rounds);
	ASSERT_LT(fault, rounds.size()) << log << web->daemon->output();
	std::cout << "answers of address 6: " << wrongGood << " of " << rounds.size() << " rounds wrong without a fault; the fault"
		" shows " << roundMs[fault] << " ms after the other meter began to answer" << std::endl;
	for (std::size_t i = fault; i < rounds.size(); ++i)
		EXPECT_EQ(rounds[i].reliability, RELIABILITY_COMMUNICATION_FAILURE) << "round " << i << ": " << rounds[i].line;

	// The meter answers for itself again.
	meter->answerAs(0, 0);
	rounds = watch(30, true, unanswered);
	ASSERT_FALSE(rounds.empty()) << log;
	EXPECT_TRUE(rounds.back().good()) << rounds.back().line;
	EXPECT_EQ(rounds.back().presentValue, std::to_string(VOLUME_LITRES));
	web->stop();
	EXPECT_GE(std::stoi(logged("548")), 1);
}
