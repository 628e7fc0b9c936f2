//
// InterfaceBlocks.cpp
//

#include "WS/Network/InterfaceBlocks.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Finds and changes lines in the marked blocks of the interfaces file, held in memory as lists
	// of words. Both marker arrays are indexed by Block, so their order must follow the enum. walk
	// tracks which blocks are open and hands their lines to a callback, where is, set, setWord and
	// switchAccessPoint can work on the words; addLine scans by itself, because it may insert a
	// line.
	const char* const START_MARKERS[] = {"[CONFIGSTART=ETHERNET]", "[CONFIGSTART=ETHERNET2]", "[CONFIGSTART=HOSTAPD]",
		"[CONFIGSTART=WIFIROAMING]"};
	const char* const END_MARKERS[] = {"[CONFIGEND=ETHERNET]", "[CONFIGEND=ETHERNET2]", "[CONFIGEND=HOSTAPD]",
		"[CONFIGEND=WIFIROAMING]"};
}


void InterfaceBlocks::walk(SystemFiles::Lines& lines, const Edit& edit)
{
	bool inside[4] = {false, false, false, false};
	for (std::vector<std::string>& words: lines)
	{
		// An edit callback can therefore use words[0] and words[1] without testing the size.
		if (words.size() < 2)
			continue;
		for (int block = 0; block < 4; ++block)
		{
			if (words[1] == START_MARKERS[block])
				inside[block] = true;
			if (words[1] == END_MARKERS[block])
				inside[block] = false;
		}
		// The flags are already up to date here: a start marker's own line is passed to edit for
		// its block, an end marker's line is not.
		for (int block = 0; block < 4; ++block)
		{
			if (inside[block])
				edit(static_cast<Block>(block), words);
		}
	}
}


bool InterfaceBlocks::addLine(SystemFiles::Lines& lines, Block block, const char* keyword, const std::string& value,
	bool on)
{
	bool inside = false;
	for (std::size_t i = 0; i < lines.size(); ++i)
	{
		const std::vector<std::string>& words = lines[i];
		if (words.size() >= 2 && words[1] == START_MARKERS[block])
			inside = true;
		else if (inside && words.size() >= 2 && words[1] == END_MARKERS[block])
		{
			std::vector<std::string> line = {std::string(), value};
			set(line[0], keyword, on);
			// The insertion invalidates the reference words, so the function must return without
			// another pass.
			lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line);
			return true;
		}
		else if (inside && !words.empty() && is(words[0], keyword))
			return true;
	}
	return false;
}


bool InterfaceBlocks::hasLine(SystemFiles::Lines& lines, Block block, const char* keyword)
{
	bool found = false;
	walk(lines, [&](Block in, std::vector<std::string>& words)
	{
		if (in == block && is(words[0], keyword))
			found = true;
	});
	return found;
}


bool InterfaceBlocks::is(const std::string& word, const char* keyword)
{
	// The "#" must touch the keyword: "#auto" matches, while "#" alone, as split from "# auto",
	// does not.
	return word == keyword || (word.size() > 1 && word[0] == '#' && word.compare(1, std::string::npos, keyword) == 0);
}


void InterfaceBlocks::set(std::string& word, const char* keyword, bool on)
{
	word = on ? std::string(keyword) : "#" + std::string(keyword);
}


void InterfaceBlocks::setWord(std::vector<std::string>& words, std::size_t index, const std::string& value)
{
	if (index < words.size())
		words[index] = value;
}


void InterfaceBlocks::switchAccessPoint(Block block, std::vector<std::string>& words, bool accessPoint)
{
	static const char* const apKeys[] = {"auto", "iface", "address", "netmask"};
	static const char* const roamingKeys[] = {"auto", "allow-hotplug", "iface", "wpa-roam", "wpa-conf"};
	// The two blocks are switched in opposite directions, so one value of accessPoint leaves only
	// one of them on; lines of the Ethernet blocks stay as they are.
	if (block == HOSTAPD)
	{
		for (const char* key: apKeys)
		{
			if (is(words[0], key))
			{
				set(words[0], key, accessPoint);
				return;
			}
		}
	}
	else if (block == WIFIROAMING)
	{
		for (const char* key: roamingKeys)
		{
			if (is(words[0], key))
			{
				set(words[0], key, !accessPoint);
				return;
			}
		}
	}
}


} } } // namespace ZT::TovakWeb::Network
