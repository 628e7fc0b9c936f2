//
// PortForwardFileConfiguration.cpp
//

#include "WS/Network/PortForwardFileConfiguration.h"

#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "ZT_Utility/ConvertIt.h"

using ZT::Utility::ConvertIt;

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Reads and edits port-forwarding rules kept as text lines, one "from-port=address,to-port"
	// each. A line is split at "=" into two words, and its right word at "," into address and
	// to-port. An edit checks the values it will store, takes the lock shared through SystemFiles,
	// reads the file, changes the lines in memory and writes the whole file back in one
	// transaction.
	const char* const SOURCE = "WS/Network/PortForwardFileConfiguration";

	// Callers index both words only after this test; a blank line or one with another word count
	// is no rule.
	bool isRule(const std::vector<std::string>& words)
	{
		return words.size() == 2;
	}

	std::vector<std::string> target(const std::string& word)
		/// Address and to-port of a rule's right word; missing pieces are empty.
	{
		SystemFiles::Lines lines = SystemFiles::splitLines(word, ",");
		std::vector<std::string> pieces = lines.empty() ? std::vector<std::string>() : lines.front();
		pieces.resize(2);
		return pieces;
	}

	void checkPort(const char* property, int port)
	{
		if (port < 0 || port > 65535)
			ConfigValue::refuse(property, std::to_string(port));
	}

	std::string path()
	{
		return SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_PORTFORWARD_CONF);
	}

	void write(const SystemFiles::Lines& lines)
	{
		FileTransaction transaction;
		transaction.add(path(), SystemFiles::joinLines(lines, "="));
		transaction.commit();
	}
}


PortForwardFileConfiguration::PortForwardFileConfiguration()
{
}


PortForwardFileConfiguration::~PortForwardFileConfiguration()
{
}


void PortForwardFileConfiguration::getPortForwardPorts(std::vector<BACnetWS::NetworkingPortForward>& rules) const
{
	for (const std::vector<std::string>& words: SystemFiles::readWords(path(), "=", SOURCE))
	{
		if (!isRule(words))
			continue;
		std::vector<std::string> pieces = target(words[1]);
		BACnetWS::NetworkingPortForward rule;
		rule.properties.fromPort = ConvertIt::getInt(words[0]);
		rule.properties.ip = pieces[0];
		rule.properties.toPort = ConvertIt::getInt(pieces[1]);
		// A rule read out carries the change mode, so handing it back to setPortForwardPorts
		// rewrites it instead of adding it again.
		rule.properties.editMode = 1;
		rules.push_back(rule);
	}
}


void PortForwardFileConfiguration::setPortForwardPorts(const BACnetWS::NetworkingPortForward& rule) const
{
	const BACnetWS::NetworkingPortForward::Properties& p = rule.properties;
	if (p.editMode != 1 && p.editMode != 2 && p.editMode != 3)
		return;
	// A removal needs the from-port alone, so address and to-port stay unchecked and the text
	// built from them goes unused.
	if (p.editMode != 3)
	{
		checkPort("from-port", p.fromPort);
		checkPort("to-port", p.toPort);
		ConfigValue::requireIPv4("ip", p.ip);
	}
	const std::string right = p.ip + "," + std::to_string(p.toPort);
	// Held from the read to the write: another edit under this lock cannot come in between and be
	// overwritten.
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines lines = SystemFiles::readWordsForRewrite(path(), "=");
	SystemFiles::Lines kept;
	for (std::vector<std::string>& words: lines)
	{
		const bool match = isRule(words) && ConvertIt::getInt(words[0]) == p.fromPort;
		if (p.editMode == 1 && match)
			words[1] = right;
		// Adding also drops lines of fewer than two words, blank ones included; removing drops the
		// matching rules.
		if ((p.editMode == 2 && words.size() < 2) || (p.editMode == 3 && match))
			continue;
		kept.push_back(words);
	}
	if (p.editMode == 2)
		kept.push_back({std::to_string(p.fromPort), right});
	write(kept);
}


void PortForwardFileConfiguration::setPortForwardProperty(const std::string& id, const std::string& property,
	const std::string& value) const
{
	if (property == "from-port" || property == "to-port")
		ConfigValue::requireNumber(property, value, 0, 65535);
	else if (property == "ip")
		ConfigValue::requireIPv4(property, value);
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines lines = SystemFiles::readWordsForRewrite(path(), "=");
	for (std::vector<std::string>& words: lines)
	{
		// The id is compared as text, unlike the numeric match in setPortForwardPorts: "080" does
		// not name the rule "80".
		if (!isRule(words) || words[0] != id)
			continue;
		// The piece that is not being changed is carried over from the old right word.
		std::vector<std::string> pieces = target(words[1]);
		if (property == "from-port")
			words[0] = value;
		else if (property == "ip")
			words[1] = value + "," + pieces[1];
		else if (property == "to-port")
			words[1] = pieces[0] + "," + value;
	}
	write(lines);
}


} } } // namespace ZT::TovakWeb::Network
