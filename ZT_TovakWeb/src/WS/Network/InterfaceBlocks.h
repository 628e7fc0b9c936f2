//
// InterfaceBlocks.h
//
// The marked blocks of the interfaces file and the switching of its lines.
//

#ifndef ZT_TovakWeb_Network_InterfaceBlocks_INCLUDED
#define ZT_TovakWeb_Network_InterfaceBlocks_INCLUDED

#include "WS/SystemFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class InterfaceBlocks
	/// "/etc/network/interfaces" holds four blocks between comment lines whose second word is a
	/// marker ("# [CONFIGSTART=ETHERNET]" ... "# [CONFIGEND=ETHERNET]"). A stanza line is on when
	/// its first word is the keyword and off when the keyword has "#" directly in front of it.
{
public:
	enum Block
	{
		ETHERNET = 0,
		ETHERNET2 = 1,
		HOSTAPD = 2,
		WIFIROAMING = 3
	};

	typedef std::function<void(Block block, std::vector<std::string>& words)> Edit;

	static void walk(SystemFiles::Lines& lines, const Edit& edit);
		/// For every line of at least two words: first the markers open and close the blocks, then
		/// edit runs once for every block the line is in, in the order of Block.

	static bool addLine(SystemFiles::Lines& lines, Block block, const char* keyword, const std::string& value, bool on);
		/// When the block holds no line of the keyword, on or off, adds "keyword value" (on or off)
		/// in front of its end marker, where ifupdown reads it with the stanza above. False when
		/// the file has no such block.

	static bool hasLine(SystemFiles::Lines& lines, Block block, const char* keyword);
		/// The block holds a line of the keyword, on or off.

	static bool is(const std::string& word, const char* keyword);
		/// The word is the keyword, on or off.

	static void set(std::string& word, const char* keyword, bool on);
		/// Makes the word the keyword, on or off.

	static void setWord(std::vector<std::string>& words, std::size_t index, const std::string& value);
		/// Sets the word at index when the line has it.

	static void switchAccessPoint(Block block, std::vector<std::string>& words, bool accessPoint);
		/// In the access-point block switches "auto", "iface", "address" and "netmask" on when
		/// accessPoint, else off; in the roaming block "auto", "allow-hotplug", "iface",
		/// "wpa-roam" and "wpa-conf" the other way round.
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_InterfaceBlocks_INCLUDED
