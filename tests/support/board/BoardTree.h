//
// BoardTree.h
//
// A temporary copy of the board's configuration files with recording fakes of its programs.
//

#ifndef ZT_Test_BoardTree_INCLUDED
#define ZT_Test_BoardTree_INCLUDED

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// Copies the fixture board (ZT_TovakWeb/tests/netcfg/data/board: "root" for the system paths, "scripts" for the
/// scripts directory) into a temporary tree and points TOVAK_SYSTEM_ROOT, TOVAK_SCRIPTS and PATH at it while it
/// lives. The tree's /usr/share/zoneinfo is the machine's real time-zone database and /etc/localtime links into it.
///
/// The programs that stay outside the daemon (ifup, wpa_action, resolvconf, date) and the board's scripts are
/// fakes that append their call to a log ("ifup eth0", "$TOVAK_SCRIPTS/network/zt_restart_router.sh") and print
/// what canned() set for their name; nothing reaches the machine's clock or network.
class BoardTree
{
public:
	BoardTree();
	~BoardTree();

	BoardTree(const BoardTree&) = delete;
	BoardTree& operator = (const BoardTree&) = delete;

	std::string path(const std::string& relative) const;
		/// A path in the tree: "root/etc/crontab", "scripts/ddns/zt_ddns.conf".

	void canned(const std::string& program, const std::string& output);
		/// What the fake program or script prints from now on; "name arguments" for one call only.

	void exitStatus(const std::string& program, int status);
		/// The status with which the fake program or script ends from now on (0 before).

	std::vector<std::string> calls() const;
		/// The recorded calls in order.

	std::map<std::string, std::string> files() const;
		/// Every configuration file of the tree by its relative path, with its content; a symbolic
		/// link as "-> " and its target. The fakes and the time-zone database are left out.

	static std::string dataDir();
		/// ZT_TovakWeb/tests/netcfg/data of the source tree.

	static std::string readFile(const std::string& path);
	static void writeFile(const std::string& path, const std::string& content);

private:
	std::string _dir;
	std::map<std::string, std::string> _savedEnvironment;
};

} } // namespace ZT::Test

#endif // ZT_Test_BoardTree_INCLUDED
