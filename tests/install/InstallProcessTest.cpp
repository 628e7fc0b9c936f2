// The controller as an integrator installs it: this build installed with `cmake --install` into a temporary
// prefix, the installed programs and libraries as the dynamic loader meets them (readelf, ldd), and the installed
// daemon started on the board tree of that prefix with the environment of the installed /etc/default/tovak,
// configured by the shell blocks of docs/install.md run as they stand there: it makes and revises its database,
// issues a token over HTTPS to the web user that the guide made, and answers a BACnet ReadProperty.

#include "ChildProcess.h"
#include "DaemonHome.h"
#include "TestSupport.h"

#include "ZT_Utility/Data/DbRevisor.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using ZT::Test::ChildProcess;
using ZT::Test::TempDir;

namespace {

// A sanitised daemon revises a new database and makes its signing key in some seconds; on two busy cores more.
const long WAIT_MS = 120000;

std::string readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

struct Finished
{
	int exitCode;
	std::string out;    ///< Standard output.
	std::string output; ///< Standard output and error, for failure messages.
};

// A program to its end, with the environment given (this process's when empty).
Finished run(const std::vector<std::string>& argv, std::map<std::string, std::string> environment = {})
{
	if (environment.empty())
		environment = ZT::Test::currentEnvironment();
	ChildProcess child(argv, environment);
	const int code = child.waitForExit(WAIT_MS);
	std::string out;
	for (const ChildProcess::Line& line: child.stdoutLines())
		out += line.text + "\n";
	return {code, out, child.output()};
}

// This build installed below a temporary prefix, once per test process.
class Installed: public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		dir = new TempDir;
		root = dir->path() + "/root";
		const Finished install = run({"/usr/bin/env", "cmake", "--install", ZT_BINARY_DIR, "--prefix", root});
		installLog = install.output;
		installed = install.exitCode == 0;
	}

	static void TearDownTestSuite()
	{
		delete dir;
		dir = nullptr;
	}

	void SetUp() override
	{
		ASSERT_TRUE(installed) << installLog;
	}

	static std::vector<std::string> filesIn(const std::string& directory)
	{
		std::vector<std::string> files;
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
		{
			if (it->isFile())
				files.push_back(it->path());
		}
		return files;
	}

	static TempDir* dir;
	static std::string root;
	static std::string installLog;
	static bool installed;
};

TempDir* Installed::dir = nullptr;
std::string Installed::root;
std::string Installed::installLog;
bool Installed::installed = false;

// The RUNPATH and RPATH entries of an ELF file, as readelf shows them: "RUNPATH <path>" per entry.
std::vector<std::string> runPaths(const std::string& file)
{
	const Finished readelf = run({"/usr/bin/readelf", "-d", "-W", file});
	std::vector<std::string> entries;
	const std::regex tag(R"(\((RUNPATH|RPATH)\)[^\[]*\[([^\]]*)\])");
	for (std::sregex_iterator it(readelf.out.begin(), readelf.out.end(), tag), end; it != end; ++it)
	{
		std::istringstream paths((*it)[2].str());
		std::string path;
		while (std::getline(paths, path, ':'))
			entries.push_back((*it)[1].str() + " " + path);
	}
	return entries;
}

TEST_F(Installed, ProgramsAndLibrariesLoadOnlyWhatTheInstallHolds)
{
	const std::string bin = root + "/bin";
	const std::string lib = root + "/lib/tovak";
	for (const char* program: {"Tovak", "zt-passthrough", "zt-i2ctest", "zt-bbsocket"})
		EXPECT_TRUE(Poco::File(bin + "/" + program).canExecute()) << program << "\n" << installLog;
	std::vector<std::string> elves = filesIn(bin);
	const std::vector<std::string> libraries = filesIn(lib);
	EXPECT_NE(std::find(libraries.begin(), libraries.end(), lib + "/libZT_TovakWeb.so"), libraries.end());
	elves.insert(elves.end(), libraries.begin(), libraries.end());
	for (const std::string& file: elves)
	{
		SCOPED_TRACE(file);
		const std::vector<std::string> entries = runPaths(file);
		const std::string expected = file.rfind(bin, 0) == 0 ? "RUNPATH $ORIGIN/../lib/tovak" : "RUNPATH $ORIGIN";
		EXPECT_EQ(entries, std::vector<std::string>{expected});
	}
	// The loader finds every library of ours in the install, none in the build tree.
	for (const std::string& program: filesIn(bin))
	{
		const Finished ldd = run({"/usr/bin/ldd", program});
		EXPECT_EQ(ldd.exitCode, 0) << ldd.output;
		EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << ldd.output;
		EXPECT_EQ(ldd.output.find(ZT_BINARY_DIR), std::string::npos) << ldd.output;
		std::istringstream lines(ldd.out);
		for (std::string line; std::getline(lines, line);)
		{
			const std::size_t arrow = line.find(" => ");
			const std::size_t address = line.rfind(" (");
			if (arrow == std::string::npos || address == std::string::npos || address < arrow)
				continue;
			const std::string path = line.substr(arrow + 4, address - arrow - 4);
			if (path.rfind("/lib/", 0) != 0 && path.rfind("/usr/", 0) != 0)
				EXPECT_EQ(Poco::Path(path).makeParent().toString(), Poco::Path(lib + "/").toString()) << program << ": " << line;
		}
	}
}

TEST_F(Installed, BoardFilesLieWhereTheUnitAndTheDaemonLookForThem)
{
	EXPECT_EQ(readFile(root + "/lib/systemd/system/tovak.service"),
		readFile(ZT::Test::sourceDir() + "/Tovak/systemd/tovak.service"));
	EXPECT_EQ(readFile(root + "/opt/Ulvenor/Tovak/dbRevisions.sql"),
		readFile(ZT::Test::sourceDir() + "/db/dbRevisions.sql"));
	EXPECT_TRUE(Poco::File(root + "/var/www/TovakWSClient").isDirectory());
	// Debian's place for the copyright and the changelog, whose newest entry names the package's version.
	EXPECT_TRUE(Poco::File(root + "/share/doc/tovak/copyright").isFile());
	const Finished changelog = run({"/bin/gzip", "-dc", root + "/share/doc/tovak/changelog.gz"});
	EXPECT_EQ(changelog.exitCode, 0) << changelog.output;
	EXPECT_EQ(changelog.out.rfind("tovak (" ZT_PROJECT_VERSION ") ", 0), 0u) << changelog.out;
	// Every variable that the daemon and its libraries read is named in the default file, set or commented out.
	const std::string defaults = readFile(root + "/etc/default/tovak");
	for (const char* variable: {"TOVAK_HOME", "TOVAK_DB", "TOVAK_SCRIPTS", "TOVAK_TL", "TOVAK_WEB_ROOT",
			"TOVAK_WEB_ADDRESS", "TOVAK_WEB_NAMES", "TOVAK_RUN", "LORAWAN_SERVER_DB", "LORAWAN_SERVER_HOME",
			"LORAWAN_SERVER_SERVICE", "BACNET_IFACE", "BACNET_IP_PORT",
			"BACNET_APDU_TIMEOUT", "BACNET_APDU_RETRIES", "TOVAK_CLOCK_SETTER", "ZT_IOTHUB_HOST_SUFFIX",
			"ZT_IOTHUB_CA_FILE", "MALLOC_ARENA_MAX"})
		EXPECT_TRUE(std::regex_search(defaults, std::regex("(^|\n)#?" + std::string(variable) + "="))) << variable;
}

// The VARIABLE=value lines of an environment file as systemd reads them, comments and blank lines skipped.
std::map<std::string, std::string> environmentFile(const std::string& text)
{
	std::map<std::string, std::string> variables;
	std::istringstream lines(text);
	const std::regex assignment("([A-Za-z_][A-Za-z0-9_]*)=([^ \t\"']*)");
	for (std::string line; std::getline(lines, line);)
	{
		if (line.empty() || line[0] == '#')
			continue;
		std::smatch match;
		EXPECT_TRUE(std::regex_match(line, match, assignment)) << "not a plain VARIABLE=value line: " << line;
		if (!match.empty())
			variables[match[1]] = match[2];
	}
	return variables;
}

// A fenced shell block of the guide: the shell its fence names (sh or bash) and its text.
struct GuideBlock
{
	std::string shell;
	std::string text;

	// The block run by the shell its fence names (sh is the board's /bin/sh), stopping at the first failure.
	std::vector<std::string> command() const
	{
		if (shell == "bash")
			return {"/bin/bash", "-euo", "pipefail", "-c", text};
		return {"/bin/sh", "-eu", "-c", text};
	}
};

// The fenced shell blocks below the heading of docs/install.md, up to the next heading of its level.
std::vector<GuideBlock> guideBlocks(const std::string& heading)
{
	const std::string guide = readFile(ZT::Test::sourceDir() + "/docs/install.md");
	std::vector<GuideBlock> blocks;
	const std::size_t start = guide.find("\n## " + heading + "\n");
	if (start == std::string::npos)
		return blocks;
	const std::size_t end = guide.find("\n## ", start + 1);
	const std::string section = guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
	const std::regex block("```(sh|bash)\n([^`]*)```");
	for (std::sregex_iterator it(section.begin(), section.end(), block), last; it != last; ++it)
		blocks.push_back({(*it)[1].str(), (*it)[2].str()});
	return blocks;
}

// A ReadProperty of the device's Object_Identifier over BACnet/IP to the loopback port; the answer's datagram,
// empty when none came within a second.
std::vector<unsigned char> readDeviceIdentifier(int port, unsigned instance)
{
	const unsigned id = (8u << 22) | instance;
	const unsigned char request[] = {0x81, 0x0a, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, 0x2a, 0x0c, 0x0c,
		static_cast<unsigned char>(id >> 24), static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 8),
		static_cast<unsigned char>(id), 0x19, 0x4b};
	std::vector<unsigned char> answer;
	const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return answer;
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_port = htons(static_cast<uint16_t>(port));
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (::sendto(fd, request, sizeof(request), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == sizeof(request))
	{
		pollfd ready{fd, POLLIN, 0};
		unsigned char buffer[1500];
		if (::poll(&ready, 1, 1000) == 1)
		{
			const ssize_t length = ::recv(fd, buffer, sizeof(buffer), 0);
			if (length > 0)
				answer.assign(buffer, buffer + length);
		}
	}
	::close(fd);
	return answer;
}

// The device name that the guide's first configuration is given: an apostrophe, as a building's name often has,
// and other characters that SQL and the shell treat apart; it is stored as it stands.
const char* const GUIDE_DEVICE_NAME = "Building A's controller; \"east\" wing $HOME `x`";

// The installed board as the guide leaves it: the daemon's environment (the default file's variables, with the
// board's directories below the prefix, and BACnet/IP on the loopback with a port of this test's own), the
// database its first start made, and the web user and HTTPS port of the guide's first configuration.
struct GuideBoard
{
	std::map<std::string, std::string> environment; ///< The daemon's.
	std::map<std::string, std::string> board;       ///< The default file's variables, rebased.
	std::string rebased;                            ///< The default file with its values rebased.
	std::string database;
	std::string daemonPath;
	int bacnetPort = 0;
	int httpsPort = 0;
	std::string password;                           ///< The web user integrator's.
};

// The environment of the daemon on the installed board below root.
GuideBoard installedBoard(const std::string& root)
{
	GuideBoard b;
	b.environment = ZT::Test::environmentWithoutDaemonVariables();
	b.board = environmentFile(readFile(root + "/etc/default/tovak"));
	for (auto& variable: b.board)
	{
		if (!variable.second.empty() && variable.second[0] == '/')
			variable.second = root + variable.second;
		b.rebased += variable.first + "=" + variable.second + "\n";
		b.environment[variable.first] = variable.second;
	}
	b.database = b.board["TOVAK_DB"] + "/Tovak.db";
	b.bacnetPort = ZT::Test::reservedPort();
	b.environment["BACNET_IFACE"] = "lo";
	b.environment["BACNET_IP_PORT"] = std::to_string(b.bacnetPort);
	b.daemonPath = root + "/bin/Tovak";
	return b;
}

// The first start, which makes the database from the installed revision script and waits for a controller.
void startFirst(const GuideBoard& b)
{
	ChildProcess daemon({b.daemonPath}, b.environment);
	ASSERT_TRUE(daemon.waitForOutput(" NO ACTIVE CONTROLLER", WAIT_MS)) << daemon.output();
	ASSERT_TRUE(daemon.waitUntilWaitingForSignal(WAIT_MS)) << daemon.output();
	daemon.signal(SIGTERM);
	ASSERT_EQ(daemon.waitForExit(WAIT_MS), 0) << daemon.output();
}

// The guide's blocks of the TLS pair and the first configuration, with the default file read from dir; sets the
// HTTPS port and the password they printed.
void configureByTheGuide(GuideBoard& b, const TempDir& dir, unsigned instance)
{
	b.httpsPort = ZT::Test::reservedPort();
	std::map<std::string, std::string> shell = ZT::Test::environmentWithoutDaemonVariables();
	shell["DEVICE_INSTANCE"] = std::to_string(instance);
	shell["HTTPS_PORT"] = std::to_string(b.httpsPort);
	shell["BOARD_ADDRESS"] = "127.0.0.1";
	shell["DEVICE_NAME"] = GUIDE_DEVICE_NAME;
	const std::string defaults = dir.write("default-tovak", b.rebased);
	const auto guideBlock = [&](const char* heading) {
		const std::vector<GuideBlock> blocks = guideBlocks(heading);
		EXPECT_EQ(blocks.size(), 1u) << heading;
		GuideBlock block = blocks.empty() ? GuideBlock{"sh", std::string()} : blocks[0];
		const std::size_t at = block.text.find("/etc/default/tovak");
		EXPECT_NE(at, std::string::npos) << block.text;
		if (at != std::string::npos)
			block.text.replace(at, std::string("/etc/default/tovak").size(), defaults);
		return block;
	};
	const GuideBlock tlsPair = guideBlock("The TLS pair");
	const GuideBlock firstConfiguration = guideBlock("The first configuration");
	const Finished pair = run(tlsPair.command(), shell);
	ASSERT_EQ(pair.exitCode, 0) << tlsPair.text << "\n" << pair.output;
	const std::string storedRows = "SELECT (SELECT count(*) FROM dv_controller) || ',' || (SELECT count(*) FROM "
		"bn_device_object) || ',' || (SELECT count(*) FROM ap_app_instance) || ',' || (SELECT pass FROM tk_auth_int)";
	const std::string seeded = ZT::Test::queryFromOutside(b.database, storedRows);
	// Settings the block refuses before it writes anything: the wildcard instance, a number out of range, a user
	// name that the token form would have to encode. Nothing is stored and no password is shown.
	const struct
	{
		const char* variable;
		const char* value;
		const char* reason;
	} wrongSettings[] = {
		{"DEVICE_INSTANCE", "4194303", "4194303 is the wildcard"},
		{"DEVICE_INSTANCE", "12a", "is not a number"},
		{"HTTPS_PORT", "70000", "HTTPS_PORT must be 1 to 65535"},
		{"WEB_USER", "it's", "WEB_USER may hold only"},
	};
	for (const auto& setting: wrongSettings)
	{
		SCOPED_TRACE(std::string(setting.variable) + "=" + setting.value);
		std::map<std::string, std::string> wrong = shell;
		wrong[setting.variable] = setting.value;
		const Finished step = run(firstConfiguration.command(), wrong);
		EXPECT_NE(step.exitCode, 0) << step.output;
		EXPECT_NE(step.output.find(setting.reason), std::string::npos) << step.output;
		EXPECT_EQ(step.output.find("password:"), std::string::npos) << step.output;
		EXPECT_EQ(ZT::Test::queryFromOutside(b.database, storedRows), seeded);
	}
	{
		const Finished step = run(firstConfiguration.command(), shell);
		ASSERT_EQ(step.exitCode, 0) << firstConfiguration.text << "\n" << step.output;
		std::smatch said;
		if (std::regex_search(step.out, said, std::regex("web user: integrator password: (\\S+)")))
			b.password = said[1];
	}
	ASSERT_FALSE(b.password.empty());
	EXPECT_EQ(ZT::Test::queryFromOutside(b.database, "SELECT value FROM bn_device_object_property v JOIN "
		"bn_properties_in_object c USING (id_bn_properties_in_object) JOIN bn_property_type p USING "
		"(id_bn_property_type) WHERE p.name = 'object-name'"), GUIDE_DEVICE_NAME);
	// Run again, the block names the controller it finds, stores nothing and shows no other password.
	{
		const std::string configured = ZT::Test::queryFromOutside(b.database, storedRows);
		const Finished again = run(firstConfiguration.command(), shell);
		EXPECT_NE(again.exitCode, 0) << again.output;
		EXPECT_NE(again.output.find("holds a controller already"), std::string::npos) << again.output;
		EXPECT_EQ(again.output.find("password:"), std::string::npos) << again.output;
		EXPECT_EQ(ZT::Test::queryFromOutside(b.database, storedRows), configured);
	}
}

TEST_F(Installed, DaemonRunsAFreshBoardConfiguredByTheGuide)
{
	GuideBoard b = installedBoard(root);
	for (const char* directory: {"TOVAK_HOME", "TOVAK_DB", "TOVAK_SCRIPTS", "TOVAK_TL", "TOVAK_WEB_ROOT",
			"LORAWAN_SERVER_DB", "LORAWAN_SERVER_HOME"})
	{
		ASSERT_TRUE(b.board.count(directory)) << directory;
		EXPECT_TRUE(Poco::File(b.board[directory]).isDirectory()) << directory << " " << b.board[directory];
	}
	ASSERT_EQ(b.board["TOVAK_SCRIPTS"].back(), '/');
	const std::string& database = b.database;
	const std::map<std::string, std::string>& environment = b.environment;
	const std::string& daemonPath = b.daemonPath;
	const int bacnetPort = b.bacnetPort;

	startFirst(b);
	if (HasFatalFailure())
		return;
	{
		auto session = ZT::Test::openSession(database);
		Poco::Timestamp revision;
		ZT::Utility::Data::DbRevisor::dbGetRevision(session.get(), revision);
		EXPECT_EQ(revision, ZT::Utility::Data::DbRevisor::getRevision(Poco::Path(b.board["TOVAK_HOME"] + "/dbRevisions.sql")));
	}
	EXPECT_EQ(ZT::Test::queryFromOutside(database, "SELECT count(*) FROM lg_log WHERE id_lg_log_def=109"), "1");

	const unsigned instance = 260001;
	configureByTheGuide(b, *dir, instance);
	if (HasFatalFailure())
		return;
	const int httpsPort = b.httpsPort;
	const std::string& password = b.password;

	ChildProcess daemon({daemonPath}, environment);
	ASSERT_TRUE(daemon.waitForOutput("WebServer - available threads", WAIT_MS)) << daemon.output();
	const std::string base = "https://127.0.0.1:" + std::to_string(httpsPort) + "/bacnetws";
	const std::string grant = "grant_type=password&username=integrator&password=";
	const Finished token = run({"/usr/bin/curl", "-sk", "--max-time", "60", base + "/.auth/int/token",
		"-d", grant + password});
	std::smatch issued;
	ASSERT_TRUE(std::regex_search(token.out, issued, std::regex("\"access_token\" *: *\"([^\"]+)\"")))
		<< token.output << daemon.output();
	const Finished read = run({"/usr/bin/curl", "-sk", "--max-time", "60", "-o", "/dev/null", "-w", "%{http_code}",
		base + "/.bacnet", "-H", "Authorization: Bearer " + issued[1].str()});
	EXPECT_EQ(read.out, "200\n");
	const Finished name = run({"/usr/bin/curl", "-sk", "--max-time", "60",
		base + "/.blt/device," + std::to_string(instance) + "/object-name?alt=plain",
		"-H", "Authorization: Bearer " + issued[1].str()});
	EXPECT_EQ(name.out, std::string(GUIDE_DEVICE_NAME) + "\n") << name.output;
	// The endpoint takes one request per 0.2 s from an address.
	::usleep(300000);
	const Finished refused = run({"/usr/bin/curl", "-sk", "--max-time", "60", "-o", "/dev/null", "-w", "%{http_code}",
		base + "/.auth/int/token", "-d", grant + password + "x"});
	EXPECT_EQ(refused.out, "401\n");

	// The ComplexACK of the ReadProperty names the device the guide configured.
	std::vector<unsigned char> answer;
	for (int attempt = 0; attempt < 30 && answer.empty(); ++attempt)
		answer = readDeviceIdentifier(bacnetPort, instance);
	const unsigned id = (8u << 22) | instance;
	const std::vector<unsigned char> value = {0xc4, static_cast<unsigned char>(id >> 24),
		static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id)};
	ASSERT_GE(answer.size(), 7u) << daemon.output();
	EXPECT_EQ(answer[0], 0x81);
	EXPECT_EQ(answer[6], 0x30) << "not a ComplexACK";
	EXPECT_NE(std::search(answer.begin(), answer.end(), value.begin(), value.end()), answer.end());

	daemon.signal(SIGTERM);
	EXPECT_EQ(daemon.waitForExit(WAIT_MS), 0) << daemon.output();
}

} // namespace

namespace {

// systemctl as systemd acts for the installed unit on this board: "kill" signals the main process, and a process
// that ends without a "systemctl stop" is started again when the unit says Restart=always; a start reads the
// unit's EnvironmentFile= lines (below the prefix; /etc/default/tovak is the environment it inherits) and runs its
// ExecStart with each $variable split into words. The main process id is kept in the state directory.
const char* const SYSTEMCTL = R"sh(#!/bin/bash
state=$ZT_STANDIN_STATE
root=$ZT_STANDIN_ROOT
unit="$root/lib/systemd/system/tovak.service"
echo "systemctl $*" >> "$state/calls"
mainPid() { cat "$state/main.pid" 2>/dev/null; }
running() { local pid; pid=$(mainPid); [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }
rebase() { case "$1" in /usr/bin/*) echo "$root/bin/${1#/usr/bin/}" ;; *) echo "$root$1" ;; esac; }
setting() { sed -n "s/^$1=//p" "$unit" | tail -n 1; }
start() {
	local line file optional command word words argv=()
	while IFS= read -r line; do
		case "$line" in
		EnvironmentFile=*)
			file=${line#EnvironmentFile=}; optional=
			[ "${file#-}" != "$file" ] && { optional=1; file=${file#-}; }
			[ "$file" = /etc/default/tovak ] && continue
			file=$(rebase "$file")
			if [ -f "$file" ]; then set -a; . "$file"; set +a
			elif [ -z "$optional" ]; then echo "no $file" >> "$state/calls"; return 1; fi ;;
		ExecStart=*) command=${line#ExecStart=} ;;
		esac
	done < "$unit"
	read -ra words <<< "$command"
	for word in "${words[@]}"; do
		if [[ "$word" =~ ^\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?$ ]]; then
			local name=${BASH_REMATCH[1]}
			# shellcheck disable=SC2206
			argv+=(${!name})
		else
			argv+=("$word")
		fi
	done
	argv[0]=$(rebase "${argv[0]}")
	echo "start ${argv[*]}" >> "$state/calls"
	setsid "${argv[@]}" >> "$state/daemon.log" 2>&1 < /dev/null &
	echo $! > "$state/main.pid"
}
case "$1" in
start) running || start ;;
kill)
	running || exit 1
	pid=$(mainPid)
	if [ "$(setting Restart)" = always ]; then
		# systemd restarts the unit from outside the daemon: the watcher is in a session of its own before the
		# signal goes out, so that the daemon's stop, which ends the programs it runs with their groups, misses it.
		rm -f "$state/watcher.ready"
		setsid bash -c 'touch "$3/watcher.ready"; while kill -0 "$0" 2>/dev/null; do sleep 0.1; done; sleep "$1"; exec "$2" start' \
			"$pid" "${ZT_STANDIN_RESTART_SEC:-$(setting RestartSec)}" "$0" "$state" < /dev/null > /dev/null 2>&1 &
		for _ in $(seq 200); do [ -e "$state/watcher.ready" ] && break; sleep 0.05; done
	fi
	kill -TERM "$pid" ;;
is-active) running ;;
status) running && echo "   Active: active (running)" || { echo "   Active: inactive (dead)"; exit 3; } ;;
*) ;;
esac
)sh";

} // namespace

TEST_F(Installed, TheSystemAreaRestartsIntoSafeModeAndBackAndReadsTheBoard)
{
	GuideBoard b = installedBoard(root);
	for (const char* file: {"Tovak.db", "Tovak.db-wal", "Tovak.db-shm"})
		::unlink((b.board["TOVAK_DB"] + "/" + file).c_str());
	startFirst(b);
	if (HasFatalFailure())
		return;
	configureByTheGuide(b, *dir, 260002);
	if (HasFatalFailure())
		return;
	// Safe mode opens the plain listener too: on a port of this test's own.
	const int httpPort = ZT::Test::reservedPort();
	ASSERT_EQ(run({"/usr/bin/sqlite3", b.database, "UPDATE tk_http SET http_port = " + std::to_string(httpPort)}).exitCode, 0);

	// The board's system root is the prefix; systemctl is the stand-in.
	const std::string state = dir->path() + "/systemd";
	ASSERT_EQ(run({"/bin/mkdir", "-p", state + "/bin"}).exitCode, 0);
	const std::string systemctl = dir->write("systemd/bin/systemctl", SYSTEMCTL);
	ASSERT_EQ(::chmod(systemctl.c_str(), 0755), 0);
	b.environment["TOVAK_SYSTEM_ROOT"] = root;
	b.environment["PATH"] = state + "/bin:" + b.environment["PATH"];
	b.environment["ZT_STANDIN_STATE"] = state;
	b.environment["ZT_STANDIN_ROOT"] = root;
	b.environment["ZT_STANDIN_RESTART_SEC"] = "0.2";
	const std::function<pid_t()> mainPid = [&]
	{
		const std::string text = readFile(state + "/main.pid");
		return text.empty() ? pid_t(0) : static_cast<pid_t>(std::stol(text));
	};
	struct Ended
	{
		const std::function<pid_t()>& pid;
		~Ended()
		{
			if (const pid_t left = pid())
				::kill(left, SIGKILL);
		}
	} ended{mainPid};

	ChildProcess first({b.daemonPath}, b.environment);
	dir->write("systemd/main.pid", std::to_string(first.pid()));
	ASSERT_TRUE(first.waitForOutput("WebServer - available threads", WAIT_MS)) << first.output();
	const std::string base = "https://127.0.0.1:" + std::to_string(b.httpsPort) + "/bacnetws";
	const auto token = [&]
	{
		// The endpoint takes one request per 0.2 s from an address.
		::usleep(300000);
		const Finished issued = run({"/usr/bin/curl", "-sk", "--max-time", "60", base + "/.auth/int/token",
			"-d", "grant_type=password&username=integrator&password=" + b.password});
		std::smatch match;
		return std::regex_search(issued.out, match, std::regex("\"access_token\" *: *\"([^\"]+)\"")) ? match[1].str()
			: std::string();
	};
	std::string bearer = "Authorization: Bearer " + token();
	const auto request = [&](const std::string& method, const std::string& path, const std::string& body = "")
	{
		std::vector<std::string> argv = {"/usr/bin/curl", "-sk", "--max-time", "60", "-X", method, "-w", "\n%{http_code}",
			base + path, "-H", bearer};
		if (!body.empty())
			argv.insert(argv.end(), {"--data-binary", body});
		const std::string out = run(argv).out;
		return out.empty() ? out : out.substr(0, out.size() - 1);
	};
	const auto jq = [&](const std::string& document, const std::string& filter)
	{
		const std::string out = run({"/usr/bin/jq", "-r", filter, dir->write("reply.json",
			document.substr(0, document.rfind('\n')))}).out;
		return out.empty() ? out : out.substr(0, out.size() - 1);
	};

	// The state scripts read the system: the host name, the memory, the root file system, the Ethernet port.
	char host[256] = {};
	::gethostname(host, sizeof(host) - 1);
	long memoryKb = 0;
	{
		std::ifstream meminfo("/proc/meminfo");
		std::string key;
		meminfo >> key >> memoryKb;
	}
	const std::string system = request("GET", "/tovak-system?alt=json");
	EXPECT_EQ(jq(system, "[.[\"tovak-daemon-restart\"][\"running-message\"], .[\"is-in-safe-mode\"],"
		" .[\"memory-usage\"][\"memory-total\"], (.[\"disk-usage\"][\"rootfs-total\"] > 0),"
		" (.[\"cpu-usage\"].uptime | length > 0), (.[\"cpu-usage\"][\"average-cpu-load-last-minute\"] | tonumber >= 0)]"
		" | map(tostring) | join(\"|\")"),
		"Tovak is running.|0|" + std::to_string(memoryKb) + "|true|true|true") << system;
	EXPECT_EQ(request("GET", "/tovak-system/hostname?alt=plain"), std::string(host) + "\n200");
	if (Poco::File("/sys/class/net/eth0").exists())
	{
		const Finished address = run({"/bin/sh", "-c", "ip -4 -o addr show dev eth0 scope global | awk '{print $4; exit}'"});
		const std::string ip = address.out.substr(0, address.out.find('/'));
		const std::string status = request("GET", "/networking/status?alt=json");
		EXPECT_EQ(jq(status, "[.[\"interface-state\"][\"ethernet-present\"], .[\"interface-state\"].ip] | map(tostring) | join(\"|\")"),
			"1|" + (ip.empty() ? std::string("None") : ip)) << status;
	}

	// A board program that the package does not ship answers its node so, and is logged once, not at every read.
	const std::string owRestart = request("PUT", "/tovak-system/ow-daemon-restart/restart?alt=plain", "1");
	EXPECT_NE(owRestart.find("owserver is not available on this board"), std::string::npos) << owRestart;
	for (int i = 0; i < 4; ++i)
		request("GET", "/tovak-system?alt=json");

	// The certificate node makes a pair for the address: the key fits the certificate that names it.
	EXPECT_EQ(request("PUT", "/tovak-system/http-certificate/create-self-signed?alt=plain", "10.77.0.1"), "\n204");
	const std::string ssl = b.board["TOVAK_SCRIPTS"] + "ssl/";
	const Finished made = run({"/usr/bin/openssl", "x509", "-in", ssl + "https.crt", "-noout", "-ext", "subjectAltName"});
	EXPECT_NE(made.out.find("IP Address:10.77.0.1"), std::string::npos) << made.output;
	EXPECT_EQ(run({"/usr/bin/openssl", "x509", "-in", ssl + "https.crt", "-noout", "-pubkey"}).out,
		run({"/usr/bin/openssl", "pkey", "-in", ssl + "https.key", "-pubout"}).out);

	// Into safe mode: the unit starts the daemon again with the options the write left, and the new pair.
	// The stop that the restart asks for may close the connection before its answer leaves (curl then says 000):
	// what counts is that the daemon comes back in safe mode.
	const std::string intoSafeMode = request("PUT", "/tovak-system/tovak-daemon-restart-safe-mode?alt=json", "{\"restart\": 1}");
	EXPECT_TRUE(intoSafeMode == "\n204" || intoSafeMode == "\n000") << intoSafeMode;
	EXPECT_EQ(first.waitForExit(WAIT_MS), 0) << first.output();
	EXPECT_EQ(readFile(root + "/opt/Ulvenor/Tovak/bin/tovak-stack-args.conf"), "args=-s\n");
	const auto waitForSafeMode = [&](const std::string& flag)
	{
		std::string answer;
		for (int attempt = 0; attempt < 600 && answer != flag + "\n200"; ++attempt)
		{
			::usleep(200000);
			answer = request("GET", "/tovak-system/is-in-safe-mode?alt=plain");
		}
		return answer;
	};
	EXPECT_EQ(waitForSafeMode("1"), "1\n200") << readFile(state + "/calls") << readFile(state + "/daemon.log");
	const pid_t safe = mainPid();
	EXPECT_NE(safe, first.pid());
	EXPECT_NE(run({"/bin/sh", "-c", "openssl s_client -connect 127.0.0.1:" + std::to_string(b.httpsPort)
		+ " </dev/null 2>/dev/null | openssl x509 -noout -ext subjectAltName"}).out.find("IP Address:10.77.0.1"),
		std::string::npos) << "the listener serves the new pair";

	// And back.
	bearer = "Authorization: Bearer " + token();
	const std::string back = request("PUT", "/tovak-system/tovak-daemon-restart?alt=json", "{\"restart\": 1}");
	EXPECT_TRUE(back == "\n204" || back == "\n000") << back;
	EXPECT_TRUE(ZT::Test::waitUntilEnded(safe, WAIT_MS));
	EXPECT_EQ(waitForSafeMode("0"), "0\n200") << readFile(state + "/calls") << readFile(state + "/daemon.log");
	EXPECT_EQ(readFile(root + "/opt/Ulvenor/Tovak/bin/tovak-stack-args.conf"), "args=\n");
	EXPECT_EQ(readFile(state + "/calls").find("no "), std::string::npos) << readFile(state + "/calls");

	const pid_t last = mainPid();
	::kill(last, SIGTERM);
	EXPECT_TRUE(ZT::Test::waitUntilEnded(last, WAIT_MS)) << readFile(state + "/daemon.log");
	dir->write("systemd/main.pid", "");
	EXPECT_EQ(ZT::Test::queryFromOutside(b.database, "SELECT count(*) FROM lg_log l JOIN lg_log_param p ON"
		" p.id_lg_log=l.id_lg_log AND p.param_nr=0 WHERE l.id_lg_log_def=3038 AND p.value LIKE '%owserver status (not available on this board)'"), "1");
}
