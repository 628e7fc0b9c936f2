//
// WPAsupplicantFileConfiguration.cpp
//

#include "WS/Network/WPAsupplicantFileConfiguration.h"

#include "WS/Network/InterfaceBlocks.h"
#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "ZT_Utility/ConvertIt.h"

#include <Poco/String.h>

using ZT::Utility::ConvertIt;

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	const char* const SOURCE = "WS/Network/WPAsupplicantFileConfiguration";

	std::string path()
	{
		return SystemFiles::path(ConstNwSrvLinuxFiles::WPASUPPLICANT_CONF);
	}

	bool isKeyLine(const std::vector<std::string>& words)
	{
		return words.size() == 2;
	}

	bool isBlockEnd(const std::vector<std::string>& words)
	{
		return words.size() == 1 && words[0] == "}";
	}

	SystemFiles::Lines keyLines(const std::string& text)
		/// Each line trimmed and split at its first "=" into key and value, both trimmed, as
		/// wpa_supplicant reads them: a value may itself hold "=" ("ctrl_interface=DIR=... GROUP=...",
		/// a passphrase). A line without "=" is one word, a blank line none.
	{
		SystemFiles::Lines lines;
		for (const std::vector<std::string>& whole: SystemFiles::splitLines(text, "\n"))
		{
			if (whole.empty())
			{
				lines.emplace_back();
				continue;
			}
			const std::string& line = whole.front();
			std::string::size_type equals = line.find('=');
			if (equals == std::string::npos)
				lines.push_back({line});
			else
				lines.push_back({Poco::trim(line.substr(0, equals)), Poco::trim(line.substr(equals + 1))});
		}
		return lines;
	}

	SystemFiles::Lines readForRewrite()
	{
		std::string text;
		SystemFiles::readTextForRewrite(path(), text);
		return keyLines(text);
	}

	std::string quoted(const std::string& value)
		/// The text between the first and the last double quote, as wpa_supplicant reads a quoted
		/// string (blanks, "=" and quotes inside stay); an unquoted value whole.
	{
		if (value.size() >= 2 && value.front() == '"')
		{
			std::string::size_type last = value.rfind('"');
			if (last > 0)
				return value.substr(1, last - 1);
		}
		return value;
	}

	void requireInQuotes(const std::string& property, const std::string& value)
		/// wpa_supplicant ends a line at a "#" outside quotes, and a double quote inside a value
		/// would put the rest of it outside: the whole file would then fail to parse.
	{
		if (value.find('"') != std::string::npos)
			ConfigValue::refuse(property, value);
	}

	std::string quote(const std::string& text)
	{
		return "\"" + text + "\"";
	}

	std::string pskForm(const std::string& key)
		/// A passphrase between quotes; the pre-shared key itself (64 hexadecimal digits) without them,
		/// as wpa_supplicant tells the two apart.
	{
		return ConfigValue::isPassphrase(key) ? quote(key) : key;
	}

	void requirePSK(const std::string& property, const std::string& value)
	{
		if (!ConfigValue::isPSK(value))
			ConfigValue::refuse(property, value);
		requireInQuotes(property, value);
	}

	void write(const SystemFiles::Lines& lines)
	{
		FileTransaction transaction;
		transaction.add(path(), SystemFiles::joinLines(lines, "="));
		transaction.commit();
	}

	template <class Edit>
	SystemFiles::Lines editBlocks(const std::string& ssid, bool& seen, Edit edit)
		/// Runs edit on the key lines from the ssid line of a block of the SSID to the block's end;
		/// drops blank lines.
	{
		SystemFiles::Lines lines = readForRewrite();
		SystemFiles::Lines kept;
		bool target = false;
		for (std::vector<std::string>& words: lines)
		{
			if (isKeyLine(words))
			{
				if (words[0] == "ssid" && !quoted(words[1]).empty() && quoted(words[1]) == ssid)
				{
					seen = true;
					target = true;
				}
				if (seen && target)
					edit(words);
			}
			else if (isBlockEnd(words) && seen)
				target = false;
			if (!words.empty())
				kept.push_back(words);
		}
		return kept;
	}

	void addToBlocks(SystemFiles::Lines& lines, const std::string& ssid, const char* key, const std::string& value,
		bool on)
		/// Adds the key line (on or off) in front of the end of each block of the SSID that holds no
		/// line of the key, on or off: wpa_supplicant reads a network's keys in any order.
	{
		bool target = false;
		bool present = false;
		for (std::size_t i = 0; i < lines.size(); ++i)
		{
			const std::vector<std::string>& words = lines[i];
			if (isKeyLine(words) && words[0] == "ssid" && !quoted(words[1]).empty() && quoted(words[1]) == ssid)
			{
				target = true;
				present = false;
			}
			else if (target && isKeyLine(words) && InterfaceBlocks::is(words[0], key))
				present = true;
			else if (target && isBlockEnd(words))
			{
				if (!present)
				{
					std::vector<std::string> line = {std::string(), value};
					InterfaceBlocks::set(line[0], key, on);
					lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line);
					++i;
				}
				target = false;
			}
		}
	}

	bool activeIn(const SystemFiles::Lines& lines, const std::string& ssid, const char* key)
		/// A block of the SSID holds the key line on.
	{
		bool target = false;
		for (const std::vector<std::string>& words: lines)
		{
			if (isKeyLine(words) && words[0] == "ssid")
				target = !quoted(words[1]).empty() && quoted(words[1]) == ssid;
			else if (target && isKeyLine(words) && words[0] == key)
				return true;
			else if (isBlockEnd(words))
				target = false;
		}
		return false;
	}
}


WPAsupplicantFileConfiguration::WPAsupplicantFileConfiguration()
{
}


WPAsupplicantFileConfiguration::~WPAsupplicantFileConfiguration()
{
}


void WPAsupplicantFileConfiguration::getWifiNetworks(std::vector<BACnetWS::NetworkingWifiNetwork>& networks) const
{
	std::string ssid, password;
	int secure = 0, priority = 0;
	bool inBlock = false;
	std::string text;
	SystemFiles::readText(path(), text, SOURCE);
	for (const std::vector<std::string>& words: keyLines(text))
	{
		if (isKeyLine(words) && (words[0] == "network" || inBlock))
		{
			const std::string& key = words[0];
			if (key == "ssid")
				ssid = quoted(words[1]);
			else if (key == "#ssid")
				ssid.clear();
			else if (key == "psk")
			{
				password = quoted(words[1]);
				secure = 1;
			}
			else if (key == "#psk")
			{
				password.clear();
				secure = 0;
			}
			else if (key == "priority")
				priority = ConvertIt::getInt(words[1]);
			inBlock = true;
		}
		else if (isBlockEnd(words))
		{
			bool known = false;
			for (BACnetWS::NetworkingWifiNetwork& network: networks)
			{
				if (network.properties.ssid == ssid)
				{
					network.properties.password = password;
					network.properties.secure = secure;
					network.properties.priority = priority;
					known = true;
				}
			}
			if (!known && !ssid.empty())
			{
				BACnetWS::NetworkingWifiNetwork network;
				network.properties.ssid = ssid;
				network.properties.password = password;
				network.properties.priority = priority;
				network.properties.secure = secure;
				network.properties.connect = true;
				networks.push_back(network);
			}
			inBlock = false;
		}
	}
}


void WPAsupplicantFileConfiguration::saveWifiNetworkProperty(const std::string& ssid, const std::string& property,
	const std::string& value) const
{
	if (property == "secure")
		ConfigValue::requireOneOf(property, value, {"0", "1"});
	else if (property == "password")
		requirePSK(property, value);
	else if (property == "priority")
		ConfigValue::requireNumber(property, value, -1000000, 1000000);
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	bool seen = false;
	bool withoutPassphrase = false;
	SystemFiles::Lines lines = editBlocks(ssid, seen, [&](std::vector<std::string>& words)
	{
		if (InterfaceBlocks::is(words[0], "key_mgmt") && property == "secure")
			InterfaceBlocks::set(words[0], "key_mgmt", value != "1");
		if (InterfaceBlocks::is(words[0], "psk") && property == "secure")
		{
			InterfaceBlocks::set(words[0], "psk", value == "1");
			withoutPassphrase = withoutPassphrase || (value == "1" && !ConfigValue::isPSK(quoted(words[1])));
		}
		if (InterfaceBlocks::is(words[0], "psk") && property == "password")
			words[1] = pskForm(value);
		if (words[0] == "priority" && property == "priority")
			words[1] = value;
	});
	// A line that the network's block lacks is added, so that the write is kept: a passphrase
	// stays commented out on an open network; an open network needs key_mgmt=NONE.
	if (seen && property == "priority")
		addToBlocks(lines, ssid, "priority", value, true);
	else if (seen && property == "password")
		addToBlocks(lines, ssid, "psk", pskForm(value), !activeIn(lines, ssid, "key_mgmt"));
	else if (seen && property == "secure" && value == "0")
		addToBlocks(lines, ssid, "key_mgmt", "NONE", true);
	else if (seen && property == "secure" && !activeIn(lines, ssid, "psk"))
		withoutPassphrase = true;
	// An active psk="" makes wpa_supplicant refuse the whole file, every network with it: a
	// network is protected once it has a passphrase ("password" first, then "secure").
	if (withoutPassphrase)
		ConfigValue::refuse(property, value);
	write(lines);
}


void WPAsupplicantFileConfiguration::saveWifiNetwork(const BACnetWS::NetworkingWifiNetwork& network) const
{
	const BACnetWS::NetworkingWifiNetwork::Properties& p = network.properties;
	if (!p.connect)
	{
		Poco::Mutex::ScopedLock lock(SystemFiles::lock());
		SystemFiles::Lines lines = readForRewrite();
		SystemFiles::Lines kept;
		bool dropping = false;
		for (std::size_t i = 0; i < lines.size(); ++i)
		{
			const std::vector<std::string>& words = lines[i];
			if (isKeyLine(words) && words[0] == "network" && i + 1 < lines.size() && lines[i + 1].size() >= 2 &&
				quoted(lines[i + 1][1]) == p.ssid && !p.ssid.empty())
				dropping = true;
			if (!dropping)
				kept.push_back(words);
			else if (isBlockEnd(words))
				dropping = false;
		}
		write(kept);
		return;
	}

	// wpa_supplicant refuses the whole file for one bad network: every network would be lost.
	ConfigValue::requireSSID("ssid", p.ssid);
	requireInQuotes("ssid", p.ssid);
	if (p.secure == 1)
		requirePSK("password", p.password);
	const bool secure = p.secure == 1;
	std::string priority;
	ConvertIt::setInt(p.priority, priority);

	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	bool seen = false;
	SystemFiles::Lines lines = editBlocks(p.ssid, seen, [&](std::vector<std::string>& words)
	{
		if (InterfaceBlocks::is(words[0], "key_mgmt"))
			InterfaceBlocks::set(words[0], "key_mgmt", !secure);
		if (InterfaceBlocks::is(words[0], "psk"))
		{
			InterfaceBlocks::set(words[0], "psk", secure);
			words[1] = secure ? pskForm(p.password) : quote(std::string());
		}
		if (words[0] == "priority")
			words[1] = priority;
	});
	if (seen)
	{
		// What the network's block lacks is added, so that the whole setting is kept.
		if (secure)
			addToBlocks(lines, p.ssid, "psk", pskForm(p.password), true);
		else
			addToBlocks(lines, p.ssid, "key_mgmt", "NONE", true);
		addToBlocks(lines, p.ssid, "priority", priority, true);
	}
	else
	{
		std::string identifier = Poco::toLower(p.ssid);
		Poco::replaceInPlace(identifier, std::string(" "), std::string());
		lines.push_back({"network", "{"});
		lines.push_back({"ssid", quote(p.ssid)});
		lines.push_back({secure ? "#key_mgmt" : "key_mgmt", "NONE"});
		lines.push_back({secure ? "psk" : "#psk", secure ? pskForm(p.password) : quote(std::string())});
		lines.push_back({"priority", priority});
		lines.push_back({"id_str", quote(identifier)});
		lines.push_back({"}"});
	}
	write(lines);
}


} } } // namespace ZT::TovakWeb::Network
