// The daemon with its database on a small file system of its own (a tmpfs mounted in a private mount namespace of
// this test) that fills while a REST client and a BACnet peer (bacnet-js-write-client.js, @bacnet-js/client) write
// and read: writes are refused while there is no space and taken again when there is, reads are served throughout
// and the daemon never ends itself; a start on the full file
// system waits for the space, taking its termination signals. The database file moved away or replaced under the
// running daemon is a storage fault as well: writes are refused until the file is back at its path; so is a file
// system that fails under the daemon (a loop-mounted ext4 shut down by EXT4_IOC_SHUTDOWN), until a start on the
// file system mounted again, which holds every write answered as done before it failed.

#include "WebDaemon.h"

#include "NodePeer.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Test::Reply;
using ZT::Test::WAIT_MS;
using ZT::Test::WebDaemon;

namespace {

/// Present_Value of Analog Value 1, written before and while the disk is full.
const std::string VALUE = "/bacnetws/bacnet-configs/object-properties/61/value?alt=plain";
/// Present_Value of Analog Value 2, written once the space is back.
const std::string VALUE_AFTER = "/bacnetws/bacnet-configs/object-properties/64/value?alt=plain";

// Analog Values 1 and 2 of the controller's BACnet device, served by the BACnet server (each object with its
// Object_Name): their Present_Values (rows 61 and 64) are read and written over REST, the Relinquish_Default of
// Analog Value 1 (row 62, stored in the database) by a BACnet peer. BACnet writes wait in the grouped commit
// (max_commit_timeout_sec as seeded, 30 s), so that the disk fills while they are pending in the open transaction.
const char* const ROWS =
	"INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup)"
	" SELECT id_ap_app, 1, 1, 1 FROM ap_app WHERE type=1 AND app_id=101;"
	"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
	" VALUES (51, 1, 2, 1), (52, 1, 2, 2);"
	"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
	" id_dv_port, value) SELECT 61 + 3 * (o.id_bn_device_object - 51) + CASE c.id_bn_property_type WHEN 85 THEN 0"
	" WHEN 104 THEN 1 ELSE 2 END, o.id_bn_device_object, c.id_bn_properties_in_object, -1,"
	" CASE c.id_bn_property_type WHEN 85 THEN '21.5' WHEN 104 THEN '18' ELSE 'Setpoint ' || o.instance_nr END"
	" FROM bn_device_object o, bn_properties_in_object c WHERE o.id_bn_device_object IN (51, 52)"
	" AND c.id_bn_object_type=2 AND c.id_bn_property_type IN (85, 104, 77);"
	"INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value)"
	" SELECT o.id_bn_device_object, c.id_bn_properties_in_object, -1, 'Storage fault test' FROM bn_device_object o,"
	" bn_properties_in_object c WHERE o.id_bn_object_type=8 AND c.id_bn_object_type=8 AND c.id_bn_property_type=77;";

const char* const RELINQUISH_DEFAULT = "104";
/// What @bacnet-js/client makes of the Error that refuses a write for want of space: class resources (3), code
/// no-space-to-write-property (20).
const char* const NO_SPACE = "BacnetError - Class:3 - Code:20";

/// The first reply to the request, sent again every tenth of a second, whose status is the one awaited; the last
/// reply when none was within the time.
Reply awaitStatus(WebDaemon& web, const std::string& path, const std::vector<std::string>& args, const std::string& body,
	int status, long timeoutMs)
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	Reply reply = web.curl(false, path, args, body);
	while (reply.status != status && std::chrono::steady_clock::now() < until)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		reply = web.curl(false, path, args, body);
	}
	return reply;
}

Reply put(WebDaemon& web, const std::string& value, int status, long timeoutMs = 0, const std::string& path = VALUE)
{
	return awaitStatus(web, path, {"-X", "PUT"}, value, status, timeoutMs);
}

Reply get(WebDaemon& web, const std::string& path = VALUE)
{
	return web.curl(false, path);
}

/// What a BACnet peer got for a WriteProperty of Analog Value 1's Relinquish_Default, sent again until it got the
/// awaited answer ("ok" for a SimpleACK) or the wait ran out, and for the ReadProperty of it that followed.
struct PeerWrite
{
	std::string write;
	std::string read;
};

PeerWrite writeRelinquishDefault(WebDaemon& web, const std::string& value, const std::string& awaited)
{
	const auto talk = BACnetStackNetTest::NodePeer::converse("bacnet-js-write-client.js", {std::to_string(web.home.bacnetPort()),
		"2", "1", RELINQUISH_DEFAULT, "real", value, awaited, std::to_string(WAIT_MS / 1000)});
	return {talk.step("write"), talk.step("read")};
}

class StorageFault: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A mount namespace of this process alone: the file system goes with it, whatever the test's end.
		if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
			GTEST_SKIP() << "no private mount namespace here (needs root or a user namespace)";
		std::string installLog;
		if (!BACnetStackNetTest::NodePeer::install(installLog))
			GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
		web.reset(new WebDaemon(false, {}, ROWS));
		web->stop();
		// The database moves onto a file system with a few MB to spare beyond it.
		const std::string db = web->home.db();
		const std::string aside = web->home.home() + "/db-aside";
		ASSERT_EQ(ZT::Test::run({"cp", "-a", db, aside}).exitCode, 0);
		struct stat database = {};
		ASSERT_EQ(::stat(web->home.database().c_str(), &database), 0);
		mounted = mountDatabaseFileSystem(database.st_size / 1024 + 8 * 1024);
		if (!mounted && mayBeUnmountable)
			GTEST_SKIP() << "loop devices cannot be mounted here";
		ASSERT_TRUE(mounted);
		// On the medium before the daemon starts.
		ASSERT_EQ(ZT::Test::run({"sh", "-c", "cp -a \"$0\"/. \"$1\"/ && sync -f \"$1\"", aside, db}).exitCode, 0);
		fill = db + "/fill";
	}

	void TearDown() override
	{
		if (web)
			web->daemon.reset();
		if (mounted)
			::umount2(web->home.db().c_str(), MNT_DETACH);
	}

	/// Mounts a file system of the size over the database's directory; false where that cannot be done.
	virtual bool mountDatabaseFileSystem(long long sizeKiB)
	{
		return ::mount("tmpfs", web->home.db().c_str(), "tmpfs", 0, ("size=" + std::to_string(sizeKiB) + "k").c_str()) == 0;
	}

	void fillUp() const
	{
		ZT::Test::run({"dd", "if=/dev/zero", "of=" + fill, "bs=64k"});
	}

	void freeUp() const
	{
		std::remove(fill.c_str());
	}

	std::unique_ptr<WebDaemon> web;
	std::string fill;
	bool mounted = false;
	bool mayBeUnmountable = false; ///< The machine may lack what the file system needs (loop devices).
};

} // namespace

TEST_F(StorageFault, WritesAreRefusedWhileTheDiskIsFullAndTakenAgainAfterwardsWithReadsServedThroughout)
{
	web->daemon = web->home.start({});
	ASSERT_TRUE(web->daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web->daemon->output();
	ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
	// The BACnet write waits in the grouped commit; the REST write answered 204 after it is in the same open
	// transaction when the disk fills.
	ASSERT_EQ(writeRelinquishDefault(*web, "19", "ok").write, "ok") << web->daemon->output();
	ASSERT_EQ(put(*web, "22.5", 204).status, 204);

	fillUp();
	// A write that cannot be stored is refused, not reported as done: over REST, and to a BACnet peer with an Error
	// that says why (a write left unanswered would look like a lost datagram to the peer, and be sent again). The
	// refused REST write leaves nothing behind in the pending transaction: it reads back the value before it. The
	// first write after the disk filled is refused already (the fault need not have been found by anyone else).
	const Reply refused = put(*web, "23.5", 403);
	EXPECT_EQ(refused.status, 403) << refused.body << web->daemon->output();
	EXPECT_NE(refused.body.find("Write failed"), std::string::npos) << refused.body;
	EXPECT_EQ(get(*web).body, "22.5") << web->daemon->output();
	ASSERT_TRUE(web->daemon->waitForOutput(" The database cannot be written: ", WAIT_MS)) << web->daemon->output();
	const PeerWrite refusedToPeer = writeRelinquishDefault(*web, "20", NO_SPACE);
	EXPECT_EQ(refusedToPeer.write, NO_SPACE) << web->daemon->output();
	EXPECT_EQ(refusedToPeer.read, "19");

	// Longer than the daemon took to end itself after the first failed commit, and past the grouped commit's
	// deadline: it goes on serving reads.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(35);
	while (std::chrono::steady_clock::now() < until)
	{
		const Reply read = get(*web);
		ASSERT_EQ(read.status, 200) << read.body << web->daemon->output();
		EXPECT_EQ(read.body, "22.5");
		EXPECT_EQ(put(*web, "24.5", 403).status, 403);
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	EXPECT_EQ(web->daemon->output().find("terminates in 10 s"), std::string::npos) << web->daemon->output();
	EXPECT_EQ(writeRelinquishDefault(*web, "20", NO_SPACE).read, "19") << web->daemon->output();

	// A configuration save completed while the disk is full is refused as every write is, in plain and in JSON, and
	// stays open to be completed once there is space.
	const std::string bracket = "/bacnetws/tovak-system/bacnet-setup-restart";
	EXPECT_EQ(awaitStatus(*web, bracket + "/prepare-save?alt=plain", {"-X", "PUT"}, "1", 200, 0).body, "1");
	for (const Reply& completion : {awaitStatus(*web, bracket + "/save-completed?alt=plain", {"-X", "PUT"}, "1", 403, 0),
		awaitStatus(*web, bracket + "?alt=json", {"-X", "PUT"}, R"({"prepare-save": 0, "save-completed": 1})", 403, 0)})
	{
		EXPECT_EQ(completion.status, 403) << completion.body;
		EXPECT_NE(completion.body.find("Write failed"), std::string::npos) << completion.body;
	}

	freeUp();
	EXPECT_EQ(put(*web, "25.5", 204, WAIT_MS, VALUE_AFTER).status, 204) << web->daemon->output();
	EXPECT_EQ(awaitStatus(*web, bracket + "/save-completed?alt=plain", {"-X", "PUT"}, "1", 200, 0).body, "1")
		<< "the save was still open, and its writes are committed now";
	EXPECT_TRUE(web->daemon->waitForOutput(" The database can be written again", WAIT_MS)) << web->daemon->output();
	EXPECT_EQ(get(*web, VALUE_AFTER).body, "25.5");
	EXPECT_EQ(get(*web).body, "22.5");
	const PeerWrite taken = writeRelinquishDefault(*web, "20", "ok");
	EXPECT_EQ(taken.write, "ok") << web->daemon->output();
	EXPECT_EQ(taken.read, "20");

	web->stop();
	// What was answered as done is stored, the pending writes of before the fault among them; what was refused is not.
	EXPECT_EQ(web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=61"), "22.5");
	EXPECT_EQ(web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=64"), "25.5");
	EXPECT_EQ(web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=62"), "20");
	// The fault and its end are each logged once, and both entries were stored.
	EXPECT_EQ(web->sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=120"), "1");
	EXPECT_EQ(web->sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=121"), "1");
}

TEST_F(StorageFault, ClientsWritingAtOnceAsTheDiskFillsHaveEveryAnsweredWriteStoredAndNoRefusedOne)
{
	web->daemon = web->home.start({});
	ASSERT_TRUE(web->daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web->daemon->output();
	ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
	// Six clients create vendors at once, so that their writes are committed in groups, while the disk fills and is
	// freed again: a group whose commit cannot be made is refused as a whole.
	struct Client
	{
		std::vector<int> created;
		std::vector<int> refused;
		std::thread thread;
	};
	std::vector<Client> clients(6);
	std::atomic<bool> stop(false);
	const auto nameOf = [](std::size_t client, int n) { return "G" + std::to_string(client) + "-" + std::to_string(n); };
	for (std::size_t k = 0; k < clients.size(); ++k)
		clients[k].thread = std::thread([&, k]
		{
			for (int n = 0; !stop; ++n)
			{
				const Reply reply = web->curl(false, "/bacnetws/peripherals/vendors?alt=json", {"-X", "POST", "--max-time", "5"},
					R"({"object-identifier":"-1","vendor-id":"9","object-name":")" + nameOf(k, n) + "\"}");
				if (reply.status == 200)
					clients[k].created.push_back(n);
				else if (reply.status == 403)
					clients[k].refused.push_back(n);
			}
		});
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	fillUp();
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	freeUp();
	std::this_thread::sleep_for(std::chrono::milliseconds(2500));
	stop = true;
	for (Client& client : clients)
		client.thread.join();
	const std::string output = web->daemon->output();
	web->stop();

	std::size_t created = 0;
	std::size_t refused = 0;
	for (std::size_t k = 0; k < clients.size(); ++k)
	{
		const auto namesOf = [&](const std::vector<int>& numbers)
		{
			std::string list;
			for (int n : numbers)
				list += std::string(list.empty() ? "" : ",") + "'" + nameOf(k, n) + "'";
			return list;
		};
		created += clients[k].created.size();
		refused += clients[k].refused.size();
		EXPECT_EQ(web->sql("SELECT count(*) FROM dv_vendor WHERE name IN (" + namesOf(clients[k].created) + ")"),
			std::to_string(clients[k].created.size())) << "client " << k << ": a vendor answered as created is missing";
		EXPECT_EQ(web->sql("SELECT group_concat(name) FROM dv_vendor WHERE name IN (" + namesOf(clients[k].refused) + ")"), "")
			<< "client " << k << ": vendors refused are stored";
	}
	EXPECT_GT(created, 0u) << output.substr(output.size() > 3000 ? output.size() - 3000 : 0);
	EXPECT_GT(refused, 0u) << "the full disk refused no write";
}

TEST_F(StorageFault, AStartOnAFullDiskWaitsForSpaceTakingItsSignalsAndStartsWhenThereIsSome)
{
	fillUp();
	struct Case
	{
		const char* name;
		bool freed; ///< The space comes back before the signal.
	};
	for (const Case& c: {Case{"a signal while it waits ends it in order", false}, Case{"space lets it start", true}})
	{
		SCOPED_TRACE(c.name);
		web->daemon = web->home.start({});
		ASSERT_TRUE(web->daemon->waitForOutput("waiting for space", WAIT_MS)) << web->daemon->output();
		// It waits instead of ending at once (and being started again and again by the service manager).
		std::this_thread::sleep_for(std::chrono::seconds(2));
		ASSERT_TRUE(web->daemon->waitUntilWaitingForSignal(WAIT_MS)) << web->daemon->output();
		if (c.freed)
		{
			freeUp();
			ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
			EXPECT_EQ(put(*web, "26.5", 204).status, 204);
		}
		web->daemon->signal(SIGTERM);
		EXPECT_EQ(web->daemon->waitForExit(WAIT_MS), 0) << web->daemon->output();
		web->daemon.reset();
	}
	EXPECT_EQ(web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=61"), "26.5");
}

TEST(StorageFaultOfTheFile, TheDatabaseFileGoneFromItsPathRefusesWritesServesReadsAndTakesWritesWhenItIsBack)
{
	std::string installLog;
	if (!BACnetStackNetTest::NodePeer::install(installLog))
		GTEST_SKIP() << "@bacnet-js/client cannot be installed: " << installLog;
	WebDaemon web(false, {}, ROWS);
	// Each case starts a daemon of its own on the home.
	web.stop();
	const std::string database = web.home.database();
	const std::string aside = database + ".aside";
	struct Case
	{
		const char* name;
		std::function<void()> takeAway; ///< What happens to the file at the database's path.
		const char* said;               ///< How the console names it.
		std::function<void()> bringBack;
	};
	const std::vector<Case> cases = {
		{"moved away (as removed: no file at the path)", [&] { ASSERT_EQ(std::rename(database.c_str(), aside.c_str()), 0); },
			"was removed", [&] { ASSERT_EQ(std::rename(aside.c_str(), database.c_str()), 0); }},
		{"replaced by a copy (another file at the path)", [&]
			{
				ASSERT_EQ(std::rename(database.c_str(), aside.c_str()), 0);
				ASSERT_EQ(ZT::Test::run({"cp", aside, database}).exitCode, 0);
			},
			"was replaced by another file", [&] { ASSERT_EQ(std::rename(aside.c_str(), database.c_str()), 0); }},
	};
	int round = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		++round;
		const std::string before = std::to_string(round) + ".5";
		const std::string refused = std::to_string(round) + ".25";
		const std::string after = std::to_string(round) + ".75";
		web.daemon = web.home.start({});
		ASSERT_TRUE(web.daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web.daemon->output();
		ASSERT_TRUE(web.daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web.daemon->output();
		ASSERT_EQ(put(web, before, 204).status, 204) << web.daemon->output();

		c.takeAway();
		const Reply refusal = put(web, refused, 403);
		EXPECT_EQ(refusal.status, 403) << refusal.body << web.daemon->output();
		EXPECT_NE(refusal.body.find("Write failed"), std::string::npos) << refusal.body;
		EXPECT_EQ(awaitStatus(web, "/bacnetws/peripherals/vendors?alt=json", {"-X", "POST"},
			R"({"object-identifier":"-1","vendor-id":"9","object-name":"refused"})", 403, 0).status, 403);
		EXPECT_EQ(put(web, refused, 403, 0, VALUE_AFTER).status, 403);
		const Reply read = get(web);
		EXPECT_EQ(read.status, 200);
		EXPECT_EQ(read.body, before) << "reads are served";
		EXPECT_EQ(writeRelinquishDefault(web, "30", NO_SPACE).write, NO_SPACE) << web.daemon->output();
		EXPECT_TRUE(web.daemon->waitForOutput(std::string("The database cannot be written: the database file ") + database
			+ " " + c.said, WAIT_MS)) << web.daemon->output();

		c.bringBack();
		EXPECT_EQ(put(web, after, 204, WAIT_MS, VALUE_AFTER).status, 204) << web.daemon->output();
		EXPECT_TRUE(web.daemon->waitForOutput(" The database can be written again", WAIT_MS)) << web.daemon->output();
		EXPECT_EQ(writeRelinquishDefault(web, std::to_string(30 + round), "ok").write, "ok");
		web.stop();
		// The refused writes left nothing; the file at the path holds what was answered as done.
		EXPECT_EQ(web.sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=61"), before);
		EXPECT_EQ(web.sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=64"), after);
		EXPECT_EQ(web.sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=62"),
			std::to_string(30 + round));
		EXPECT_EQ(web.sql("SELECT count(*) FROM dv_vendor WHERE name='refused'"), "0");
		EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=120"), std::to_string(round)) << "logged once";
		EXPECT_EQ(web.sql("SELECT count(*) FROM lg_log WHERE id_lg_log_def=121"), std::to_string(round));
		std::remove(aside.c_str());
	}
}

namespace {

/// The database on an ext4 file system of its own, a loop-mounted image.
class StorageFaultOfTheFileSystem: public StorageFault
{
protected:
	StorageFaultOfTheFileSystem()
	{
		mayBeUnmountable = true;
	}

	bool mountDatabaseFileSystem(long long sizeKiB) override
	{
		image = web->home.home() + "/db.ext4";
		return ZT::Test::run({"truncate", "-s", std::to_string(std::max(sizeKiB, 32LL * 1024)) + "K", image}).exitCode == 0
			&& ZT::Test::run({"mkfs.ext4", "-q", "-F", image}).exitCode == 0 && mountImage();
	}

	bool mountImage()
	{
		mounted = ZT::Test::run({"mount", "-o", "loop", image, web->home.db()}).exitCode == 0;
		return mounted;
	}

	/// Stops the daemon and mounts the shut-down file system again: it then holds what reached its medium.
	void stopAndMountAgain()
	{
		web->daemon->signal(SIGTERM);
		EXPECT_NE(web->daemon->waitForExit(WAIT_MS), -1) << "the stop ends" << web->daemon->output();
		web->daemon.reset();
		ASSERT_EQ(::umount2(web->home.db().c_str(), MNT_DETACH), 0);
		mounted = false;
		ASSERT_TRUE(mountImage());
	}

	/// What the file system does when its medium fails: every call on it fails with EIO from now on. The time, on
	/// the monotonic clock, right before the file system was told to stop.
	double shutDown() const
	{
		const ZT::Test::Result stopped = ZT::Test::run({"python3", "-c", "import fcntl, os, struct, sys, time\n"
			"fd = os.open(sys.argv[1], os.O_RDONLY)\n"
			"print('%.6f' % time.monotonic(), flush=True)\n"
			"fcntl.ioctl(fd, 0x8004587D, struct.pack('I', 2))  # EXT4_IOC_SHUTDOWN, EXT4_GOING_FLAGS_NOLOGFLUSH\n",
			web->home.db()});
		EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
		return std::atof(stopped.out.c_str());
	}

	std::string image;
};

} // namespace

TEST_F(StorageFaultOfTheFileSystem, AnIOErrorRefusesWritesKeepsTheDaemonRunningAndAStartOnTheMountedAgainSystemWrites)
{
	web->daemon = web->home.start({});
	ASSERT_TRUE(web->daemon->waitForOutput(" ------- BACnet Server/Client is started ", WAIT_MS)) << web->daemon->output();
	ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
	ASSERT_EQ(put(*web, "22.5", 204).status, 204) << web->daemon->output();
	ASSERT_EQ(get(*web).body, "22.5");

	ASSERT_GT(shutDown(), 0);
	// Every writer is refused and told so, promptly; the daemon runs on, past the time it took to end itself.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
	int round = 0;
	while (std::chrono::steady_clock::now() < until)
	{
		++round;
		const Reply refused = put(*web, std::to_string(round) + ".25", 403);
		ASSERT_EQ(refused.status, 403) << refused.body << web->daemon->output();
		EXPECT_NE(refused.body.find("Write failed"), std::string::npos) << refused.body;
		const Reply created = web->curl(false, "/bacnetws/peripherals/vendors?alt=json", {"-X", "POST", "--max-time", "5"},
			R"({"object-identifier":"-1","vendor-id":"9","object-name":"refused"})");
		EXPECT_EQ(created.status, 403) << created.body << web->daemon->output();
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
	}
	EXPECT_EQ(writeRelinquishDefault(*web, "30", NO_SPACE).write, NO_SPACE) << web->daemon->output();
	EXPECT_TRUE(web->daemon->waitForOutput("The database cannot be written: ", WAIT_MS)) << web->daemon->output();
	EXPECT_EQ(web->daemon->output().find("terminates in 10 s"), std::string::npos) << web->daemon->output();
	ASSERT_TRUE(web->daemon->waitUntilWaitingForSignal(WAIT_MS)) << "it runs on" << web->daemon->output();

	// The file system stays shut down until it is mounted again; the daemon started on it then writes.
	ASSERT_NO_FATAL_FAILURE(stopAndMountAgain());
	web->daemon = web->home.start({});
	ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();
	EXPECT_EQ(get(*web).body, "22.5") << "what was answered as done before the fault is on the file system";
	EXPECT_EQ(put(*web, "26.5", 204, 0, VALUE_AFTER).status, 204) << web->daemon->output();
	web->stop();
	EXPECT_EQ(web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property=64"), "26.5");
	EXPECT_EQ(web->sql("SELECT count(*) FROM dv_vendor WHERE name='refused'"), "0");
}

TEST_F(StorageFaultOfTheFileSystem, WritersAnsweredAsTheFileSystemFailsUnderThemAreOnItWhenItIsMountedAgain)
{
	web->daemon = web->home.start({});
	ASSERT_TRUE(web->daemon->waitForOutput("WebServer - available threads", WAIT_MS)) << web->daemon->output();

	// Writers of a row each, in a loop on a connection each, so that the file system stops while some of them wait
	// for their commits to reach it: what is not on it then is lost as in a power cut (nothing that was not
	// synchronised is written after the stop). Each writer's row must hold, on the file system mounted again, the
	// last value answered 204 before the file system was told to stop, or one sent after it. A write whose commit
	// is being synchronised while the stop is under way has no sure outcome: the kernel can end that fdatasync with
	// success although the stop's journal abort discarded the transaction that held its size (seen as the frame
	// missing from the WAL on the file system mounted again, its fdatasync having begun before the stop and
	// returned 0 after it), which no program can tell from a durable commit. Each writer prints "row answered sent
	// refused" and then "value@time" of each answer, on the monotonic clock.
	const char* const writers = R"(
import http.client, sys, threading, time, urllib.parse
url = urllib.parse.urlsplit(sys.argv[1])
until = time.monotonic() + float(sys.argv[3])
figures = {}
def write(row):
    answered = sent = refused = 0
    answers = []
    connection = http.client.HTTPConnection(url.hostname, url.port, timeout=15)
    while time.monotonic() < until and refused < 5:
        sent += 1
        try:
            connection.request("PUT", url.path + row + "/value?alt=plain", body="%d.5" % sent)
            reply = connection.getresponse()
            reply.read()
            if reply.status == 204:
                answered = sent
                answers.append("%d@%.6f" % (sent, time.monotonic()))
            else:
                refused += 1
        except OSError:
            refused += 1
            connection.close()
            connection = http.client.HTTPConnection(url.hostname, url.port, timeout=15)
    figures[row] = (answered, sent, refused, answers)
threads = [threading.Thread(target=write, args=(row,)) for row in sys.argv[2].split(",")]
for thread in threads: thread.start()
for thread in threads: thread.join()
for row, (answered, sent, refused, answers) in figures.items(): print(row, answered, sent, refused, *answers)
)";
	ZT::Test::Result written;
	std::thread writing([&]
	{
		written = ZT::Test::run({"python3", "-c", writers, web->url(false, "/bacnetws/bacnet-configs/object-properties/"),
			"61,62,64,65", "3"});
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	const double stopAt = shutDown();
	ASSERT_GT(stopAt, 0);
	writing.join();
	ASSERT_EQ(written.exitCode, 0) << written.err;

	ASSERT_NO_FATAL_FAILURE(stopAndMountAgain());
	std::istringstream lines(written.out);
	int rows = 0;
	std::string line;
	while (std::getline(lines, line))
	{
		std::istringstream fields(line);
		std::string row;
		int answered = 0;
		int sent = 0;
		int refused = 0;
		if (!(fields >> row >> answered >> sent >> refused))
			continue;
		int answeredBeforeTheStop = 0;
		std::string answer;
		while (fields >> answer)
		{
			const auto at = answer.find('@');
			if (at != std::string::npos && std::atof(answer.c_str() + at + 1) < stopAt)
				answeredBeforeTheStop = std::max(answeredBeforeTheStop, std::atoi(answer.c_str()));
		}
		SCOPED_TRACE("row " + row + ", last answered " + std::to_string(answered) + " of " + std::to_string(sent)
			+ ", before the stop " + std::to_string(answeredBeforeTheStop));
		++rows;
		ASSERT_GT(answeredBeforeTheStop, 0) << "the writer wrote before the stop";
		EXPECT_GT(refused, 0) << "the writer was refused after it";
		const std::string stored = web->sql("SELECT value FROM bn_device_object_property WHERE id_bn_device_object_property="
			+ row);
		const double value = std::atof(stored.c_str());
		EXPECT_GE(value, answeredBeforeTheStop + 0.5) << stored << ": an answered write is lost";
		EXPECT_LE(value, sent + 0.5) << stored;
	}
	EXPECT_EQ(rows, 4) << written.out;
}
