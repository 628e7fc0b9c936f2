//
// FileTransactionTest.cpp
//
// The board's files change as a whole set or not at all: a refused rename puts back what was renamed, a
// process killed at any moment of a commit leaves, after the start-up recovery, one whole set and no
// temporary file, and a symbolic link to a configuration file keeps pointing at the file that changed.
//

#include "BoardTree.h"

#include "WS/ConstGeneralLinuxCmd.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

// gtest builds a new fixture for each test, so board and manager are not shared between tests.
// board is declared first, so the tree exists before the manager is built and outlasts it.
class FileTransactionTest: public ::testing::Test
{
protected:
	BoardTree board;
	Network::TulRouterManager manager;

	void TearDown() override
	{
		// The fault setting is static and would carry over into the next test; -1 switches it off.
		// TearDown also runs after a failed assertion.
		FileTransaction::setFaultAfterRenames(-1);
	}

	static std::string readLink(const std::string& path)
	{
		char target[4096];
		// readlink() adds no terminating NUL, so the string is built from the returned length. A
		// path that is missing or no link gives an empty string.
		ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
		return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
	}

	static std::vector<std::string> names(const std::string& directory)
	{
		std::vector<std::string> all;
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
			all.push_back(it.name());
		// The directory order is not defined; sorting lets callers compare with a fixed list.
		std::sort(all.begin(), all.end());
		return all;
	}
};

BACnetWS::NetworkingRouterSetup routerSetup()
{
	BACnetWS::NetworkingRouterSetup setup;
	BACnetWS::NetworkingRouterSetup::Properties& p = setup.properties;
	p.routerIp = "192.168.20.1";
	p.subnetMask = "255.255.255.0";
	p.lanInterface = "ETHERNET";
	p.dhcpDns1 = "9.9.9.9";
	p.dhcpStartAddress = 50;
	p.dhcpMaxClients = 20;
	p.dhcpEnabled = 1;
	return setup;
}

TEST_F(FileTransactionTest, ARefusedRenamePutsBackEveryFileAlreadyRenamed)
{
	// The router setup changes four files: a refusal at each of them leaves all four as they were.
	const std::map<std::string, std::string> before = board.files();
	// The value is the number of renames that succeed before the refusal: 0 refuses the first
	// file, 3 refuses the fourth after three are already in place.
	for (int renamed = 0; renamed < 4; ++renamed)
	{
		FileTransaction::setFaultAfterRenames(renamed);
		EXPECT_THROW(manager.setupRouter(routerSetup()), Poco::WriteFileException) << renamed;
		// The map pairs paths with contents, so a changed file, a lost one and a leftover
		// temporary would all show.
		EXPECT_EQ(before, board.files()) << "after " << renamed << " renames";
	}
	FileTransaction::setFaultAfterRenames(-1);
	// The same setup passes once the fault is off, so the refusals above came from the fault and
	// not from the values.
	manager.setupRouter(routerSetup());
	EXPECT_NE(before, board.files());
}

TEST_F(FileTransactionTest, TurningTheWirelessStaticAddressOffIsOneCommit)
{
	BoardTree::writeFile(board.path("scripts/network/zt_network.conf"),
		"INTERNET_INTERFACE=WIRELESS\nROUTER=false\nROUTER_IP=192.168.10.1\n");
	BACnetWS::NetworkingWirelessStaticIP on;
	on.properties.enabled = 1;
	on.properties.staticIp = "192.168.3.9";
	on.properties.subnetMask = "255.255.255.0";
	on.properties.gateway = "192.168.3.1";
	on.properties.ssid = "Office";
	on.properties.passphrase = "officepass1";
	manager.setWirelessStaticIP(on);
	const std::map<std::string, std::string> enabled = board.files();
	// Without the stanza file there would be nothing to remove, and the fault below would test
	// nothing.
	ASSERT_EQ(1u, enabled.count("root/etc/network/interfaces.d/tovak_wifi_static_ip"));

	BACnetWS::NetworkingWirelessStaticIP off;
	// The stanza's removal is the second step: refused, the roaming block stays off as well.
	FileTransaction::setFaultAfterRenames(1);
	EXPECT_THROW(manager.setWirelessStaticIP(off), Poco::WriteFileException);
	// The first rename had gone through, so equality here means it was taken back.
	EXPECT_EQ(enabled, board.files());
	FileTransaction::setFaultAfterRenames(-1);
	manager.setWirelessStaticIP(off);
	const std::map<std::string, std::string> disabled = board.files();
	EXPECT_EQ(0u, disabled.count("root/etc/network/interfaces.d/tovak_wifi_static_ip"));
	// The leading newline ties the match to the start of a line, so a commented-out block does not
	// count.
	EXPECT_NE(std::string::npos, disabled.at("root/etc/network/interfaces").find("\nauto wlan0\nallow-hotplug wlan0\n"));
}

TEST_F(FileTransactionTest, ALinkedConfigurationFileIsChangedWhereItLies)
{
	const std::string hostapd = board.path("root/etc/hostapd/hostapd.conf");
	const std::string site = board.path("root/etc/hostapd/site/hostapd-board.conf");
	Poco::File(board.path("root/etc/hostapd/site")).createDirectories();
	BoardTree::writeFile(site, BoardTree::readFile(hostapd));
	// The file has to go first, as symlink() fails on a name that exists. The link text is
	// relative and resolves from the link's own directory.
	Poco::File(hostapd).remove();
	ASSERT_EQ(0, ::symlink("site/hostapd-board.conf", hostapd.c_str()));

	Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
	pAccessPoint->saveHostAPProperty("ssid", "LinkedAP");
	// A rename onto the link's name would replace the link with a regular file; the commit has to
	// rename onto the file it points to.
	EXPECT_EQ("site/hostapd-board.conf", readLink(hostapd));
	EXPECT_NE(std::string::npos, BoardTree::readFile(site).find("\nssid=LinkedAP\n"));
	// Temporaries beside the real file have to be gone as well.
	EXPECT_EQ((std::vector<std::string>{"hostapd-board.conf"}), names(board.path("root/etc/hostapd/site")));
}

TEST_F(FileTransactionTest, AKilledCommitIsFinishedOrUndoneAtStartUpAndLeavesOneWholeSet)
{
	// A writer commits generation after generation of three files and a link; it is killed at a
	// random moment, and the start-up recovery must leave the files of one generation and nothing else.
	const std::string directory = board.path("root/etc/set");
	Poco::File(directory).createDirectories();
	const std::vector<std::string> files = {directory + "/a.conf", directory + "/b.conf", directory + "/c.conf"};
	// Generation 0 is itself a whole set, so a kill before the first commit also passes the
	// checks.
	for (const std::string& file: files)
		BoardTree::writeFile(file, "generation 0\n");
	ASSERT_EQ(0, ::symlink("gen-0", (directory + "/current").c_str()));
	const std::vector<std::string> wholeSet = {"a.conf", "b.conf", "c.conf", "current"};

	// A fixed seed repeats the same delays in each run, though the moment the kill hits still
	// depends on scheduling.
	std::mt19937 random(20261217);
	// Microseconds, so the writer lives for up to about 15 ms.
	std::uniform_int_distribution<int> delay(0, 15000);
	for (int kill = 0; kill < 150; ++kill)
	{
		pid_t writer = ::fork();
		ASSERT_GE(writer, 0);
		if (writer == 0)
		{
			// The loop has no end of its own; SIGKILL ends the child. Generations restart at 1 in
			// each round, so the checks compare the files with one another and not with the round
			// before.
			for (int generation = 1;; ++generation)
			{
				const std::string text = "generation " + std::to_string(generation) + "\n";
				FileTransaction transaction;
				for (const std::string& file: files)
					transaction.add(file, text);
				transaction.link(directory + "/current", "gen-" + std::to_string(generation));
				transaction.commit();
			}
		}
		::usleep(static_cast<useconds_t>(delay(random)));
		::kill(writer, SIGKILL);
		// Waiting for the child matters: until it is reaped it might still be renaming while
		// recover() works on the same files.
		int status;
		::waitpid(writer, &status, 0);

		FileTransaction::recover();
		const std::string first = BoardTree::readFile(files[0]);
		for (const std::string& file: files)
			ASSERT_EQ(first, BoardTree::readFile(file)) << "kill " << kill;
		// "generation " has 11 characters and the newline is one more. For "generation 17\n", 14
		// characters long, substr(11, 2) gives "17", so the link has to read "gen-17".
		ASSERT_EQ("gen-" + first.substr(11, first.size() - 12), readLink(directory + "/current")) << "kill " << kill;
		// The exact list also rules out temporaries, which would appear as further names.
		ASSERT_EQ(wholeSet, names(directory)) << "kill " << kill;
		ASSERT_FALSE(Poco::File(FileTransaction::journalPath()).exists());
	}
}

TEST_F(FileTransactionTest, RecoveryFollowsTheStateTheJournalWasLeftIn)
{
	const std::string file = board.path("root/etc/timezone");
	const std::string original = BoardTree::readFile(file);
	// One moment of a crash: the state on the journal's first line, whether the new file had
	// already been renamed over the target, and the content that recovery has to leave.
	struct Left
	{
		const char* state;
		bool temporaryRenamed;
		const char* expected;
	};
	// "prepare" and "undo" lead back to the old content, "commit" forward to the new one. For
	// "commit" and "undo" both positions of the rename are tried, since a crash can fall on either
	// side of it.
	const Left cases[] = {
		{"prepare", false, "old"},
		{"commit", false, "new"},
		{"commit", true, "new"},
		{"undo", true, "old"},
		{"undo", false, "old"},
	};
	for (const Left& left: cases)
	{
		BoardTree::writeFile(file, "old\n");
		const std::string temporary = file + ".tovak-new-1-1";
		const std::string old = file + ".tovak-old-1-2";
		// A hard link keeps the old content reachable after a rename has replaced the target;
		// undoing depends on it.
		ASSERT_EQ(0, ::link(file.c_str(), old.c_str()));
		BoardTree::writeFile(temporary, "new\n");
		if (left.temporaryRenamed)
		{
			// After this the temporary name no longer exists, so recovery has to cope with a
			// journal entry whose temporary is missing.
			ASSERT_EQ(0, ::rename(temporary.c_str(), file.c_str()));
		}
		// Builds the journal by hand: the state line, then one tab-separated record with target,
		// temporary and old name. A change of the journal format has to be made here too.
		BoardTree::writeFile(FileTransaction::journalPath(),
			std::string(left.state) + "\nW\t" + file + "\t" + temporary + "\t" + old + "\n");
		// A journal cut off while being written under its ".new" name must not count; recovery
		// follows the finished one and removes this.
		BoardTree::writeFile(FileTransaction::journalPath() + ".new", "half a journal");

		FileTransaction::recover();
		EXPECT_EQ(std::string(left.expected) + "\n", BoardTree::readFile(file)) << left.state << left.temporaryRenamed;
		for (const std::string& name: names(board.path("root/etc")))
		{
			EXPECT_EQ(std::string::npos, name.find(".tovak-")) << name;
		}
		EXPECT_FALSE(Poco::File(temporary).exists());
		// When the temporary was not renamed, target and old name are the same inode. POSIX
		// rename() between two such names does nothing and keeps both, so the old name needs a
		// removal of its own.
		EXPECT_FALSE(Poco::File(old).exists());
		EXPECT_FALSE(Poco::File(FileTransaction::journalPath()).exists());
		EXPECT_FALSE(Poco::File(FileTransaction::journalPath() + ".new").exists());
	}
	BoardTree::writeFile(file, original);
}

TEST_F(FileTransactionTest, StartUpRemovesTheTemporariesOfCommitsThatLeftNoJournal)
{
	const std::map<std::string, std::string> before = board.files();
	// Covers several name forms after ".tovak-" and several directories, among them one stray
	// whose base file need not exist.
	const std::vector<std::string> stray = {"root/etc/udhcpd.conf.tovak-Ab12Cd", "root/etc/timezone.tovak-new-7-1",
		"root/etc/wpa_supplicant/wpa_supplicant.conf.tovak-old-7-2", "scripts/ddns/zt_ddns.conf.tovak-x9Yz01",
		"root/etc/network/interfaces.d/tovak_wifi_static_ip.tovak-QwErTy"};
	for (const std::string& file: stray)
		BoardTree::writeFile(board.path(file), "half\n");
	ASSERT_EQ(0, ::symlink("/usr/share/zoneinfo/UTC", board.path("root/etc/localtime.tovak-new").c_str()));
	// A file of another program is left alone, whatever its name.
	BoardTree::writeFile(board.path("root/etc/udhcpd.conf.bak"), "kept\n");

	// No journal exists here, so the strays can be recognised by name and place alone; they are
	// dropped, never finished.
	FileTransaction::recover();
	std::map<std::string, std::string> expected = before;
	expected["root/etc/udhcpd.conf.bak"] = "kept\n";
	EXPECT_EQ(expected, board.files());
	EXPECT_FALSE(Poco::File(board.path("root/etc/localtime.tovak-new")).exists());
}

TEST_F(FileTransactionTest, ASecretFileReachedThroughALinkIsWrittenForItsOwnerOnly)
{
	// Each secret file of the board is a link to a name that no list holds, readable by all.
	const std::string secrets[] = {board.path("root") + ConstNwSrvLinuxFiles::HOSTAPD_CONF,
		board.path("root") + ConstNwSrvLinuxFiles::WPASUPPLICANT_CONF, board.path("root") + ConstNwSrvLinuxFiles::WVDIAL_CONF,
		board.path("root/etc/qmi-network.conf"), board.path("root/etc/network/interfaces.d/tovak_wifi_static_ip"),
		board.path("scripts/") + ConstNwSrvLinuxFiles::ZT_DDNS_CONF, board.path("scripts/") + ConstNwSrvLinuxFiles::AUTH_INT_PRV_KEY,
		board.path("scripts/") + ConstGeneralLinuxCmd::SSL_KEY_CUSTOM};
	int counter = 0;
	for (const std::string& secret: secrets)
	{
		SCOPED_TRACE(secret);
		// The secret is known by the name of the link, while the file behind it has a name of no
		// special standing. The mode must therefore follow from the name that was asked for.
		ASSERT_TRUE(SystemFiles::isSecretFile(secret));
		Poco::File(Poco::Path(secret).parent()).createDirectories();
		// Several secrets share a directory; the counter keeps their targets apart.
		const std::string target = Poco::Path(secret).parent().toString() + "linked-" + std::to_string(++counter);
		BoardTree::writeFile(target, "public\n");
		// Set explicitly, because the mode at creation depends on the umask.
		ASSERT_EQ(0, ::chmod(target.c_str(), 0644));
		if (Poco::File(secret).exists())
			Poco::File(secret).remove();
		ASSERT_EQ(0, ::symlink(Poco::Path(target).getFileName().c_str(), secret.c_str()));

		FileTransaction::writeFile(secret, "secret\n");
		struct stat info;
		// Looks at the target and not at the link. Had the write replaced the link, the target
		// would still be 0644 and the next check would fail.
		ASSERT_EQ(0, ::stat(target.c_str(), &info));
		EXPECT_EQ(0600u, info.st_mode & 0777u);
		EXPECT_EQ("secret\n", BoardTree::readFile(secret));
	}
}

// Opening a FIFO normally blocks until the other end is opened, so a plain open() of one would
// hang, and with it whatever waits for the layer's lock.
TEST_F(FileTransactionTest, AFifoInPlaceOfABoardFileIsRefusedWithoutHoldingTheLayer)
{
	const std::string hostapd = board.path("root/etc/hostapd/hostapd.conf");
	Poco::File(hostapd).remove();
	ASSERT_EQ(0, ::mkfifo(hostapd.c_str(), 0600));
	const std::string fifo = board.path("root/etc/set.fifo");
	ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

	// The change reads the file under the layer's lock, then writes it; neither may wait for a writer.
	std::future<void> change = std::async(std::launch::async, []
	{
		Network::HostAPDFileConfiguration::Ptr pAccessPoint(new Network::HostAPDFileConfiguration);
		pAccessPoint->saveHostAPProperty("ssid", "FifoAP");
	});
	// Both calls run on threads of their own, so that a hang can be timed. The future of
	// std::async waits in its destructor, so a thread left blocked would also block the end of the
	// test.
	std::future<void> write = std::async(std::launch::async, [&] { FileTransaction::writeFile(fifo, "content\n"); });
	// Both results are stored before the FIFOs are opened below, since that would release a
	// blocked reader and hide the hang.
	const bool changeEnded = change.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
	const bool writeEnded = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
	// A reader still waiting is let go by a writer that comes and goes, so that the test ends.
	for (const std::string& path: {hostapd, fifo})
	{
		// With O_NONBLOCK this open fails at once when no reader is there, which is the expected
		// case. A waiting reader gets end of file when the descriptor closes.
		const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
		if (fd >= 0)
			::close(fd);
	}
	EXPECT_TRUE(changeEnded) << "the read of a FIFO waited for a writer";
	EXPECT_TRUE(writeEnded) << "the write to a FIFO waited for a reader";
	// get() rethrows what was thrown on the other thread.
	EXPECT_THROW(change.get(), Poco::Exception);
	EXPECT_THROW(write.get(), Poco::Exception);
	struct stat info;
	// lstat() shows the entry itself, so a regular file renamed over the FIFO would be noticed.
	ASSERT_EQ(0, ::lstat(fifo.c_str(), &info));
	EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "what is not a regular file is left as it is";
}

TEST_F(FileTransactionTest, TwoProcessesCommittingToOneScriptsDirectoryLeaveOneWholeSet)
{
	// Two writers, each with generations of its own, commit the same three files and are killed at
	// a random moment; one commit at a time over both processes leaves one writer's whole set.
	const std::string directory = board.path("root/etc/set");
	Poco::File(directory).createDirectories();
	const std::vector<std::string> files = {directory + "/a.conf", directory + "/b.conf", directory + "/c.conf"};
	for (const std::string& file: files)
		BoardTree::writeFile(file, "writer 0 generation 0\n");
	const std::vector<std::string> wholeSet = {"a.conf", "b.conf", "c.conf"};

	std::mt19937 random(20261218);
	std::uniform_int_distribution<int> delay(0, 20000);
	for (int round = 0; round < 60; ++round)
	{
		pid_t writers[2];
		for (int w = 0; w < 2; ++w)
		{
			writers[w] = ::fork();
			ASSERT_GE(writers[w], 0);
			if (writers[w] == 0)
			{
				for (int generation = 1;; ++generation)
				{
					// The text names writer and generation, so comparing whole contents finds a
					// mix of two writers as well as of two generations. Writer 0 stands for the
					// initial set.
					const std::string text = "writer " + std::to_string(w + 1) + " generation " + std::to_string(generation) + "\n";
					// An exception must not leave the child's loop, or the child would go on
					// running the parent's test. _exit() skips the destructors and exit handlers
					// of the state copied by fork().
					try
					{
						FileTransaction transaction;
						for (const std::string& file: files)
							transaction.add(file, text);
						transaction.commit();
					}
					catch (...)
					{
						::_exit(3);
					}
				}
			}
		}
		::usleep(static_cast<useconds_t>(delay(random)));
		int statuses[2];
		// The first writer is reaped before the second is signalled, so the second may briefly
		// commit on top of what the killed one left behind.
		for (int w = 0; w < 2; ++w)
		{
			::kill(writers[w], SIGKILL);
			::waitpid(writers[w], &statuses[w], 0);
		}
		// A writer that ended through _exit(3) was not killed by a signal, so a commit that threw
		// fails the round here.
		for (int w = 0; w < 2; ++w)
			ASSERT_TRUE(WIFSIGNALED(statuses[w])) << "writer " << w + 1 << " failed in round " << round;

		// Runs with both writers dead, so nothing else touches the files or the journal.
		FileTransaction::recover();
		const std::string first = BoardTree::readFile(files[0]);
		for (const std::string& file: files)
			ASSERT_EQ(first, BoardTree::readFile(file)) << "round " << round;
		ASSERT_EQ(wholeSet, names(directory)) << "round " << round;
		ASSERT_FALSE(Poco::File(FileTransaction::journalPath()).exists());
	}
}

} // namespace
