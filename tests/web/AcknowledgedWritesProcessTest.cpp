// The demo daemon killed at random moments while REST clients and a BACnet peer of the test's own (raw
// WriteProperty datagrams from a UDP socket) write in loops: the database files, copied as the kill left them (as a
// power cut leaves them) and opened by sqlite3, hold the last write that each writer was answered as done, whatever
// the BACnet side's grouped commit held open at the time; with max_commit_timeout_sec 0 the peer's writes too. A stop
// that the service manager cuts short with SIGKILL keeps what was answered during it. A client's configuration save
// held open meanwhile, changing the rows that the others write, keeps none of its own writes and none of theirs back.

#include "WebDaemon.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

const char* const BACNET_STARTED = " ------- BACnet Server/Client is started ";
const char* const WEB_STARTED = "WebServer - available threads";

/// The demo's Binary Value 1 (object row 4): its Description row is written through the configuration area.
const char* const CONFIG_ROW = "SELECT p.id_bn_device_object_property FROM bn_device_object_property p"
	" JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
	" WHERE p.id_bn_device_object=4 AND c.id_bn_property_type=28";

/// The demo's Analog Value 1 (object row 2): its Description row.
const char* const ANALOG_VALUE_1_DESCRIPTION = "SELECT p.id_bn_device_object_property FROM bn_device_object_property p"
	" JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
	" WHERE p.id_bn_device_object=2 AND c.id_bn_property_type=28";

const std::string SAVE_BRACKET = "/bacnetws/tovak-system/bacnet-setup-restart";

/// The stored Description of a demo object row.
std::string descriptionOf(int objectRow)
{
	return "SELECT p.value FROM bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object)"
		" WHERE p.id_bn_device_object=" + std::to_string(objectRow) + " AND c.id_bn_property_type=28";
}

/// A BACnet/IP client of the test's own on 127.0.0.1: confirmed WriteProperty requests of a CharacterString
/// Description, one at a time, each waiting up to 2 s for its SimpleACK.
class RawWriter
{
public:
	explicit RawWriter(int daemonPort)
	{
		_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
		timeval timeout{0, 50000};
		::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
		_daemon.sin_family = AF_INET;
		_daemon.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		_daemon.sin_port = htons(static_cast<uint16_t>(daemonPort));
	}

	~RawWriter() { ::close(_fd); }

	RawWriter(const RawWriter&) = delete;
	RawWriter& operator=(const RawWriter&) = delete;

	/// True when the write of the Description of the object (Analog Value unless another type is given) was
	/// answered with a SimpleACK.
	bool writeDescription(unsigned int instance, const std::string& text, uint32_t objectType = 2)
	{
		const uint8_t invokeId = ++_invokeId;
		const uint32_t object = (objectType << 22) | instance;
		std::vector<uint8_t> frame = {0x81, 0x0a, 0x00, 0x00, 0x01, 0x04, 0x00, 0x05, invokeId, 0x0f,
			0x0c, static_cast<uint8_t>(object >> 24), static_cast<uint8_t>(object >> 16), static_cast<uint8_t>(object >> 8),
			static_cast<uint8_t>(object), 0x19, 28, 0x3e, 0x75, static_cast<uint8_t>(text.size() + 1), 0x00};
		frame.insert(frame.end(), text.begin(), text.end());
		frame.push_back(0x3f);
		frame[3] = static_cast<uint8_t>(frame.size());
		::sendto(_fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&_daemon), sizeof _daemon);
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (std::chrono::steady_clock::now() < end)
		{
			uint8_t answer[1600];
			const ssize_t length = ::recv(_fd, answer, sizeof answer, 0);
			// BVLC and an NPDU without addresses, then the answer of this invoke id: a SimpleACK of WriteProperty,
			// or an Error, Reject or Abort.
			if (length >= 9 && answer[4] == 1 && (answer[5] & 0x28) == 0 && (answer[6] & 0xF0) >= 0x20
				&& answer[7] == invokeId)
				return answer[6] == 0x20 && answer[8] == 0x0f;
		}
		return false;
	}

private:
	int _fd = -1;
	sockaddr_in _daemon{};
	uint8_t _invokeId = 0;
};

/// One writer's loop: writes numbered values until told to stop, and keeps the number of the last one that was
/// answered as done.
struct Writer
{
	const char* name = "";
	std::function<bool(int)> write;
	std::string createdPrefix;
		///< A writer of new rows (vendors named prefix and number): every one answered as created must be there.
	std::atomic<int> acknowledged{-1};
	std::set<int> acknowledgedAll;
	std::thread thread;

	void start(const std::atomic<bool>& stop, int first)
	{
		acknowledged = -1;
		acknowledgedAll.clear();
		thread = std::thread([this, &stop, first]
		{
			for (int n = first; !stop; ++n)
				if (write(n))
				{
					acknowledgedAll.insert(n);
					acknowledged = n;
				}
		});
	}
};

/// The number at the end of "<prefix><number>"; -1 for another text.
int numberIn(const std::string& text, const std::string& prefix)
{
	if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size())
		return -1;
	return std::atoi(text.c_str() + prefix.size());
}

} // namespace

TEST(AcknowledgedWrites, TheLastWriteAnsweredToEachWriterSurvivesAKillWhateverTheBACnetSideHoldsOpen)
{
	// Clients of other addresses than the save's own.
	ZT::Test::enterOwnNetworkNamespace();
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	web.stop();
	const std::string configRow = web.sql(CONFIG_ROW);
	ASSERT_FALSE(configRow.empty());
	const auto configPathOf = [](const std::string& row)
		{ return "/bacnetws/bacnet-configs/object-properties/" + row + "/value?alt=plain"; };
	const std::string configPath = configPathOf(configRow);
	// Inside a save, the Description rows of Binary Value 1 and Analog Value 2, which the BACnet tree and the peer
	// write then.
	const std::vector<std::string> describedRows = {configRow, web.sql(
		"SELECT p.id_bn_device_object_property FROM bn_device_object_property p JOIN bn_properties_in_object c"
		" USING (id_bn_properties_in_object) WHERE p.id_bn_device_object=3 AND c.id_bn_property_type=28")};
	const std::string scratch = web.home.home();
	const auto request = [&web, &scratch](const char* method, const std::string& path, const std::string& body,
		const char* from = "127.0.0.1")
		{ return ZT::Test::curlRequest(web.url(false, path), {"-X", method, "--max-time", "5", "--interface", from}, body,
			scratch); };

	struct Case
	{
		const char* name;
		int commitTimeoutSec; ///< max_commit_timeout_sec of the served device: how long BACnet writes may wait.
		bool stopFirst;       ///< SIGTERM first, SIGKILL 0.3 s later (a stop cut short by the service manager).
		int kills;
		bool saveOpen = false; ///< A client holds a save open and writes the rows that the others write.
		int vendorClients = 1; ///< Clients that create vendors at once: their writes are committed in groups.
	};
	const std::vector<Case> cases = {
		{"grouped BACnet commits of up to 30 s", 30, false, 5},
		{"BACnet writes committed at once", 0, false, 4},
		{"a stop cut short by a kill", 30, true, 3},
		{"a save held open by one client while the others write its rows", 0, false, 4, true},
		{"clients whose writes are committed together", 30, false, 4, false, 6},
	};
	std::mt19937 random(20261228);
	int first = 0;
	int lostInAll = 0;
	int killsInAll = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ZT::Test::run({"sqlite3", web.home.database(), "UPDATE bn_device SET max_commit_timeout_sec="
			+ std::to_string(c.commitTimeoutSec)});
		// Inside the save, the writers of its rows are answered (or the case shows nothing): on a loaded machine a
		// kill may come before a writer's first answer, so this holds over the case's kills, not each of them.
		std::vector<int> answeredKills(5, 0);
		for (int kill = 0; kill < c.kills; ++kill)
		{
			web.daemon = web.home.start({});
			ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();
			ASSERT_TRUE(web.daemon->waitForOutput(WEB_STARTED, WAIT_MS)) << web.daemon->output();
			RawWriter peer(web.home.bacnetPort());
			std::vector<std::unique_ptr<Writer>> writers;
			const auto add = [&writers](const char* name, std::function<bool(int)> write, const std::string& created = "")
				{
					writers.emplace_back(new Writer);
					writers.back()->name = name;
					writers.back()->write = std::move(write);
					writers.back()->createdPrefix = created;
				};
			if (c.saveOpen)
			{
				// The save's client changes the rows that the BACnet tree and the peer write; what it writes is held
				// until a completion that never comes, so none of it may be on disk.
				ASSERT_EQ(request("PUT", SAVE_BRACKET + "/prepare-save?alt=plain", "1").body, "1") << web.daemon->output();
				add("the save's own client through the configuration area", [&](int n)
					{ return request("PUT", configPathOf(describedRows[n % 2]), "S-" + std::to_string(n)).status == 204; });
			}
			else
				add("PUT of an object property", [&](int n)
					{ return request("PUT", configPath, "C-" + std::to_string(n)).status == 204; });
			add("PUT through the BACnet tree", [&](int n)
				{ return request("PUT", c.saveOpen ? "/bacnetws/.bacnet/.local/.this/binary-value,1/description?alt=plain"
					: "/bacnetws/.bacnet/.local/4242/analog-value,1/description?alt=plain", "T-" + std::to_string(n)).status
					== 204; });
			const auto createVendor = [&](const std::string& prefix, const std::string& from)
				{
					return [&request, prefix, from](int n)
						{ return request("POST", "/bacnetws/peripherals/vendors?alt=json",
							R"({"object-identifier":"-1","vendor-id":"9","object-name":")" + prefix + std::to_string(n) + "\"}",
							from.c_str()).status == 200; };
				};
			add("POST of a vendor", createVendor("V-", c.saveOpen ? "127.0.0.2" : "127.0.0.1"), "V-");
			add("BACnet WriteProperty", [&](int n) { return peer.writeDescription(2, "B-" + std::to_string(n)); });
			if (c.saveOpen)
				add("another client through the configuration area", [&](int n)
					{ return request("PUT", configPathOf(describedRows[n % 2]), "O-" + std::to_string(n), "127.0.0.3").status
						== 204; });
			// More clients creating vendors, from addresses of their own, after the writers that the rows above name.
			static const char* const moreVendorClients[] = {"POST of a vendor by a second client",
				"POST of a vendor by a third client", "POST of a vendor by a fourth client",
				"POST of a vendor by a fifth client", "POST of a vendor by a sixth client"};
			for (int k = 1; k < c.vendorClients && k <= 5; ++k)
				add(moreVendorClients[k - 1], createVendor("V" + std::to_string(k) + "-", "127.0.1." + std::to_string(k)),
					"V" + std::to_string(k) + "-");

			std::atomic<bool> stop(false);
			for (auto& writer : writers)
				writer->start(stop, first);
			std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1000)(random)));
			if (c.stopFirst)
			{
				web.daemon->signal(SIGTERM);
				std::this_thread::sleep_for(std::chrono::milliseconds(300));
			}
			web.daemon->signal(SIGKILL);
			web.daemon->waitForExit(WAIT_MS);
			const std::string output = web.daemon->output();
			web.daemon.reset();
			stop = true;
			for (auto& writer : writers)
				writer->thread.join();

			// The files as the kill left them, opened (and their journal replayed or rolled back) by sqlite3.
			const std::string copy = scratch + "/cut";
			ZT::Test::run({"rm", "-rf", copy});
			ZT::Test::run({"mkdir", "-p", copy});
			ZT::Test::run({"sh", "-c", "cp -a \"$0\"* \"$1\"/", web.home.database(), copy});
			const auto stored = [&copy](const std::string& sql)
				{ return ZT::Test::withoutLastLineEnds(ZT::Test::run({"sqlite3", copy + "/Tovak.db", sql}).out); };
			const std::vector<int> found = {
				numberIn(stored("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=" + configRow), "C-"),
				numberIn(stored(descriptionOf(c.saveOpen ? 4 : 2)), "T-"),
				-1,
				numberIn(stored(descriptionOf(3)), "B-"),
				-1,
			};
			for (std::size_t i = 0; i < writers.size(); ++i)
			{
				const Writer& writer = *writers[i];
				if (writer.acknowledged >= 0 && i < answeredKills.size())
					++answeredKills[i];
				// A BACnet write may wait in the grouped commit for up to max_commit_timeout_sec, as documented: with a
				// deferral, the peer's last write may go with a kill.
				if (writer.acknowledged < 0 || (i == 3 && c.commitTimeoutSec > 0))
					continue;
				bool kept = true;
				if (c.saveOpen && i == 0)
				{
					// Held writes: answered as taken into the save, and stored only by its completion.
					kept = numberIn(stored(descriptionOf(4)), "S-") < 0 && numberIn(stored(descriptionOf(3)), "S-") < 0;
				}
				else if (c.saveOpen && i == 4)
				{
					// Another client's write of a saved row is refused while the save is open, never taken.
					kept = false;
				}
				else if (!writer.createdPrefix.empty())
				{
					// Every vendor that was answered as created is there, the last one among them.
					std::string list;
					for (int n : writer.acknowledgedAll)
						list += (list.empty() ? "" : ",") + std::to_string(n);
					const std::string missing = stored("SELECT count(*) FROM (SELECT '" + writer.createdPrefix
						+ "' || value AS name FROM json_each('[" + list + "]')) WHERE name NOT IN (SELECT name FROM dv_vendor)");
					kept = missing == "0";
				}
				else
					kept = found[i] >= writer.acknowledged;
				if (!kept)
					++lostInAll;
				EXPECT_TRUE(kept) << writer.name << ": answered " << writer.acknowledged << ", stored "
					<< (i < found.size() ? found[i] : -1)
					<< " (kill " << kill << ")\n" << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
			}
			++killsInAll;
			first += 100000;
		}
		if (c.saveOpen)
			for (std::size_t i : {0u, 1u, 3u})
				EXPECT_GT(answeredKills[i], 0) << "writer " << i << " was answered before none of the kills";
	}
	std::cout << "kills: " << killsInAll << ", last acknowledged writes lost: " << lostInAll << std::endl;
}

TEST(AcknowledgedWrites, AWriteAnsweredInsideAnotherClientsSaveIsOnDiskAndRowsOnlyTheSaveChangedAreNot)
{
	WebDaemon web(false, {}, ZT::Test::demoWithObject());
	web.stop();
	const std::string configRow = web.sql(CONFIG_ROW);
	const std::string saveOnlyRow = web.sql(ANALOG_VALUE_1_DESCRIPTION);
	ASSERT_FALSE(configRow.empty());
	ASSERT_FALSE(saveOnlyRow.empty());
	const std::string saveOnlyBefore = web.sql(descriptionOf(2));
	const auto configPath = [](const std::string& row)
		{ return "/bacnetws/bacnet-configs/object-properties/" + row + "/value?alt=plain"; };
	const std::string scratch = web.home.home();
	const auto request = [&web, &scratch](const char* method, const std::string& path, const std::string& body)
		{ return ZT::Test::curlRequest(web.url(false, path), {"-X", method, "--max-time", "15"}, body, scratch); };
	// BACnet writes are committed before their SimpleACK.
	ZT::Test::run({"sqlite3", web.home.database(), "UPDATE bn_device SET max_commit_timeout_sec=0"});

	struct Case
	{
		const char* name;
		std::function<bool(RawWriter&, const std::string&)> write; ///< The write of Binary Value 1's Description.
	};
	const std::vector<Case> cases = {
		{"a peer's WriteProperty", [](RawWriter& peer, const std::string& text)
			{ return peer.writeDescription(1, text, 5); }},
		{"the save's own client through the BACnet tree", [&request](RawWriter&, const std::string& text)
			{ return request("PUT", "/bacnetws/.bacnet/.local/.this/binary-value,1/description?alt=plain", text).status
				== 204; }},
	};
	int round = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		++round;
		web.daemon = web.home.start({});
		ASSERT_TRUE(web.daemon->waitForOutput(BACNET_STARTED, WAIT_MS)) << web.daemon->output();
		ASSERT_TRUE(web.daemon->waitForOutput(WEB_STARTED, WAIT_MS)) << web.daemon->output();
		RawWriter peer(web.home.bacnetPort());
		// Client A opens a save and changes two rows through the configuration area.
		ASSERT_EQ(request("PUT", SAVE_BRACKET + "/prepare-save?alt=plain", "1").body, "1") << web.daemon->output();
		const std::string saved = "saved " + std::to_string(round);
		ASSERT_EQ(request("PUT", configPath(configRow), saved).status, 204) << web.daemon->output();
		ASSERT_EQ(request("PUT", configPath(saveOnlyRow), "save only " + std::to_string(round)).status, 204);
		const std::string live = "live " + std::to_string(round);
		ASSERT_TRUE(c.write(peer, live)) << web.daemon->output();
		// A write of the daemon after it, committed while the save goes on.
		ASSERT_EQ(request("POST", "/bacnetws/peripherals/vendors?alt=json",
			R"({"object-identifier":"-1","vendor-id":"9","object-name":"after )" + std::to_string(round) + "\"}").status,
			200);

		web.daemon->signal(SIGKILL);
		web.daemon->waitForExit(WAIT_MS);
		const std::string output = web.daemon->output();
		web.daemon.reset();
		// What was answered as done is there; what only the open save wrote is not.
		EXPECT_EQ(web.sql(descriptionOf(4)), live) << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
		EXPECT_EQ(web.sql(descriptionOf(2)), saveOnlyBefore);
	}
}
