//
// NodePeer.cpp
//

#include "NodePeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BACnetStackNetTest
{

namespace
{

// The path comes from ZT_SOURCE_DIR, a compile-time definition, so scripts and node_modules are
// found whatever directory the test runs in.
const std::string PEERS = std::string(ZT_SOURCE_DIR) + "/tests/peers";

/// Longest life of a peer process, in seconds.
const char* const LIFETIME = "120";

/// Longest silence of a conversing script, in milliseconds.
const unsigned CONVERSATION_SILENCE_MS = 30000;

// Decodes two digits at a time and drops an odd digit at the end: "810a0" gives 0x81 and 0x0a. A
// pair that does not start with a hex digit makes std::stoul throw.
std::vector<uint8_t> fromHex(const std::string& hex)
{
	std::vector<uint8_t> octets;
	for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
		octets.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
	return octets;
}

} // namespace

std::string NodePeer::Conversation::step(const std::string& name) const
{
	const auto it = steps.find(name);
	return it == steps.end() ? std::string("(missing)") : it->second;
}

// The 30 s limit is for each line, while LIFETIME bounds the whole run. When the output ends early
// or falls silent, what came so far is returned, and step("done") then gives "(missing)". The
// local peer is terminated on every return, even when the script would go on after "done".
NodePeer::Conversation NodePeer::converse(const std::string& script, const std::vector<std::string>& arguments,
                                          const std::function<void(const std::string& step)>& onStep)
{
	Conversation conversation;
	NodePeer peer(script, arguments);
	std::string line;
	while (peer.readLine(line, CONVERSATION_SILENCE_MS))
	{
		const std::size_t space = line.find(' ');
		// Without a space, find returns npos and substr takes the whole line, so a bare "done" is
		// a step with an empty result.
		const std::string step = line.substr(0, space);
		const std::string result = space == std::string::npos ? "" : line.substr(space + 1);
		if (step == "frame")
		{
			// For "frame out 810a" the result is "out 810a"; cutting after its space leaves
			// "810a". The direction is not kept.
			conversation.frames.push_back(fromHex(result.substr(result.find(' ') + 1)));
			continue;
		}
		conversation.log += line + "\n";
		conversation.lines.emplace_back(step, result);
		// emplace leaves an existing entry alone, so a repeated step keeps its first result here,
		// while lines holds each of them.
		conversation.steps.emplace(step, result);
		if (onStep)
			onStep(step);
		if (step == "done")
			break;
	}
	return conversation;
}

// The check runs inside the lock: a process that waited for another's installation then finds the
// packages and skips npm ci, which would delete node_modules under a running peer. A failing node
// command also leads to npm ci.
bool NodePeer::install(std::string& log)
{
	// Every package of package.json must be there, not only the first peer's: npm ci lays them all out again.
	const std::string command = "cd '" + PEERS +
	                            "' && timeout 300 flock /tmp/tovak-test-peers-npm.lock sh -c "
	                            "'node -e \"for (const name of Object.keys(require(\\\"./package.json\\\").dependencies)) "
	                            "if (!require(\\\"fs\\\").existsSync(\\\"node_modules/\\\" + name + \\\"/package.json\\\")) "
	                            "process.exit(1)\" 2>/dev/null "
	                            "|| npm ci --no-audit --no-fund --loglevel=error' 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	if (!pipe)
	{
		log = "cannot start the installer";
		return false;
	}
	char buffer[4096];
	size_t read = 0;
	while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		log.append(buffer, read);
	// Zero means that the check or the installation succeeded; a timeout or a failed cd gives
	// another status.
	return pclose(pipe) == 0;
}

std::vector<std::vector<uint8_t>> NodePeer::receiveDatagrams(const std::string& script, size_t count,
                                                              std::string& log)
{
	std::vector<std::vector<uint8_t>> datagrams;
	const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	// The port stays 0, so bind lets the system pick a free one and getsockname reads it back for
	// the script's argument. Binding before the script starts means its first datagram already has
	// a socket to wait in.
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
	    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
	{
		log += "cannot open a UDP socket on loopback\n";
		if (sock >= 0)
			close(sock);
		return datagrams;
	}

	NodePeer peer(script, {std::to_string(ntohs(address.sin_port))});
	// running() is false here only when the process could not be started. A script that has exited
	// is noticed by the 10 s without a datagram.
	while (peer.running() && datagrams.size() < count)
	{
		pollfd ready{sock, POLLIN, 0};
		if (poll(&ready, 1, 10000) <= 0)
			break;
		uint8_t buffer[2048];
		const ssize_t received = recv(sock, buffer, sizeof(buffer), 0);
		if (received <= 0)
			break;
		datagrams.emplace_back(buffer, buffer + received);
	}
	// Collects the printed lines until the output ends or a second passes without a complete line.
	std::string line;
	while (peer.readLine(line, 1000))
		log += line + "\n";
	close(sock);
	return datagrams;
}

// When the pipe or the fork fails, _pid and _output stay negative, so running and readLine return
// false instead of the constructor throwing.
NodePeer::NodePeer(const std::string& script, const std::vector<std::string>& arguments)
{
	int pipeEnds[2];
	if (pipe2(pipeEnds, O_CLOEXEC) != 0)
		return;
	std::vector<std::string> words = {"env", "TZ=UTC", "timeout", LIFETIME, "node", script};
	words.insert(words.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv;
	// argv points into the strings of words, so words must not change from here until the exec.
	// Building it before the fork spares the child any allocation.
	for (std::string& word : words)
		argv.push_back(&word[0]);
	argv.push_back(nullptr);

	_pid = fork();
	if (_pid == 0)
	{
		// The copy made by dup2 does not inherit O_CLOEXEC, so standard output survives the exec
		// while both original pipe ends close.
		dup2(pipeEnds[1], STDOUT_FILENO);
		if (chdir(PEERS.c_str()) == 0)
			execvp(argv[0], argv.data());
		// _exit skips the exit handlers and the stdio buffers copied from the test process, which
		// exit would run and flush a second time.
		_exit(127);
	}
	// The parent must give up its write end, or read would never report the end of the output
	// after the child is gone.
	close(pipeEnds[1]);
	if (_pid < 0)
		close(pipeEnds[0]);
	else
		_output = pipeEnds[0];
}

NodePeer::~NodePeer()
{
	terminate();
}

bool NodePeer::running() const
{
	return _pid > 0;
}

bool NodePeer::readLine(std::string& line, unsigned timeoutMs)
{
	using Clock = std::chrono::steady_clock;
	// One deadline covers the whole call, so output that trickles in without a line end cannot
	// prolong it.
	const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	for (;;)
	{
		// Buffered text is searched before any waiting: one read may bring several lines, and the
		// later ones are handed out by the next calls without touching the pipe.
		const size_t end = _pending.find('\n');
		if (end != std::string::npos)
		{
			line = _pending.substr(0, end);
			_pending.erase(0, end + 1);
			return true;
		}
		if (_output < 0)
			return false;
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
		pollfd ready{_output, POLLIN, 0};
		// The check of left comes first because poll takes a negative timeout as waiting without
		// limit.
		if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0)
			return false;
		char buffer[512];
		const ssize_t got = read(_output, buffer, sizeof(buffer));
		// Text after the last line end stays in _pending and is not returned as a line.
		if (got <= 0)
			return false;
		_pending.append(buffer, static_cast<size_t>(got));
	}
}

// May be called again, as the destructor does: resetting _pid and _output keeps a second call from
// signalling a process number or closing a descriptor that may by then belong to something else.
void NodePeer::terminate()
{
	if (_pid > 0)
	{
		kill(_pid, SIGTERM);
		waitpid(_pid, nullptr, 0);
		_pid = -1;
	}
	if (_output >= 0)
	{
		close(_output);
		_output = -1;
	}
}

} // namespace BACnetStackNetTest
