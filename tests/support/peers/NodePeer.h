//
// NodePeer.h
//
// A script of tests/peers run under node as a process of its own (the npm peers, @bacnet-js/client pinned with a
// lock file), whose standard output the test reads line by line, or whose datagrams it receives.
//

#ifndef BACnetStackNetTest_NodePeer_INCLUDED
#define BACnetStackNetTest_NodePeer_INCLUDED

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace BACnetStackNetTest
{

class NodePeer
	/// One node process running a script of tests/peers; ended (and waited for) when destroyed.
{
public:
	struct Conversation
		/// What a script that asks step by step printed: "<step> <result>" lines, and "frame <out|in> <hex>"
		/// lines for each datagram it sent or received.
	{
		std::map<std::string, std::string> steps;
			/// The result of the first line of each step.
		std::vector<std::pair<std::string, std::string>> lines;
			/// Every step line, as step and result, in order.
		std::vector<std::vector<uint8_t>> frames;
			/// The datagrams, in order.
		std::string log;
			/// The step lines as printed, for failure messages.

		std::string step(const std::string& name) const;
			/// The step's result, "(missing)" when the script did not print it.
	};

	static Conversation converse(const std::string& script, const std::vector<std::string>& arguments,
	                             const std::function<void(const std::string& step)>& onStep = {});
		/// Runs the script until it prints the step "done", its output ends or it says nothing for 30 s; onStep
		/// (when given) is called for each step line as it arrives, so that a test can act between two steps.

	static bool install(std::string& log);
		/// Installs the pinned packages with npm ci unless they are there (under a lock, as several test
		/// processes may start at once); false when they cannot be loaded. What the installer printed goes to log.

	static std::vector<std::vector<uint8_t>> receiveDatagrams(const std::string& script, size_t count,
	                                                          std::string& log);
		/// Runs the script with the port of a fresh UDP socket on 127.0.0.1 as its only argument and returns the
		/// first count datagrams it sends there, in order (fewer when it sends none for 10 s). What the script
		/// printed is added to log.

	NodePeer(const std::string& script, const std::vector<std::string>& arguments);
		/// Starts node with the script and its arguments in tests/peers; the process is ended after 120 s at the
		/// latest, whatever the test does.

	~NodePeer();

	NodePeer(const NodePeer&) = delete;
	NodePeer& operator=(const NodePeer&) = delete;

	bool running() const;
		/// True when the process was started and has not been ended by terminate.

	bool readLine(std::string& line, unsigned timeoutMs);
		/// The next line of the script's standard output (without its line end); false when none came within
		/// the time or the output ended.

	void terminate();
		/// Ends the process and waits for it.

private:
	pid_t _pid = -1;
	int _output = -1;
	std::string _pending;
};

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_NodePeer_INCLUDED
