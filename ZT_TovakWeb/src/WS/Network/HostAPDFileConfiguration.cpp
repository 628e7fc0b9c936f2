//
// HostAPDFileConfiguration.cpp
//

#include "WS/Network/HostAPDFileConfiguration.h"

#include "WS/Network/InterfaceBlocks.h"
#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "ZT_Utility/ConvertIt.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <set>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	const char* const SOURCE = "WS/Network/HostAPDFileConfiguration";

	// Switched on with WPA, off without it; "wmm_enabled" the other way round.
	const char* const SECURITY_KEYS[] = {"driver", "wpa", "wpa_passphrase", "wpa_key_mgmt", "wpa_pairwise",
		"rsn_pairwise", "macaddr_acl"};

	struct Change
		/// What a write changes: a value for each of the plain keys (null: unchanged), the
		/// security switch (0 off, 1 on, other: unchanged) and the passphrase.
	{
		const std::string* ssid = nullptr;
		const std::string* hardwareMode = nullptr;
		const std::string* channel = nullptr;
		int secure = -1;
		const std::string* password = nullptr;
		bool passwordOnlyWhenSecure = false;
	};

	void rewrite(const Change& change)
	{
		const std::string path = SystemFiles::path(ConstNwSrvLinuxFiles::HOSTAPD_CONF);
		Poco::Mutex::ScopedLock lock(SystemFiles::lock());
		SystemFiles::Lines lines = SystemFiles::readWordsForRewrite(path, "=");
		std::set<std::string> present;
		for (std::vector<std::string>& words: lines)
		{
			if (words.size() != 2)
				continue;
			std::string& key = words[0];
			present.insert(key);
			if (key == "ssid" && change.ssid)
				words[1] = *change.ssid;
			else if (key == "hw_mode" && change.hardwareMode)
				words[1] = *change.hardwareMode;
			else if (key == "channel" && change.channel)
				words[1] = *change.channel;
			if (change.secure >= 0)
			{
				for (const char* security: SECURITY_KEYS)
				{
					if (InterfaceBlocks::is(key, security))
						InterfaceBlocks::set(key, security, change.secure == 1);
				}
				if (InterfaceBlocks::is(key, "wmm_enabled"))
					InterfaceBlocks::set(key, "wmm_enabled", change.secure == 0);
			}
			if (InterfaceBlocks::is(key, "wpa_passphrase") && change.password &&
				(!change.passwordOnlyWhenSecure || change.secure == 1))
				words[1] = *change.password;
		}
		// A setting that the file lacks is added at its end, where hostapd reads it as well: a change
		// kept nowhere would be answered as written. Switching WPA on needs the file's WPA lines,
		// whose values are the board's.
		if (change.secure == 1 && !present.count("wpa") && !present.count("#wpa"))
			throw Poco::DataFormatException("the access point's file has no WPA settings to switch on", path);
		const std::pair<const char*, const std::string*> plain[] = {{"ssid", change.ssid},
			{"hw_mode", change.hardwareMode}, {"channel", change.channel}};
		for (const auto& setting: plain)
		{
			if (setting.second && !present.count(setting.first))
				lines.push_back({setting.first, *setting.second});
		}
		if (change.password && (!change.passwordOnlyWhenSecure || change.secure == 1)
			&& !present.count("wpa_passphrase") && !present.count("#wpa_passphrase"))
		{
			const bool on = std::any_of(lines.begin(), lines.end(),
				[](const std::vector<std::string>& words) { return words.size() == 2 && words[0] == "wpa"; });
			lines.push_back({on ? "wpa_passphrase" : "#wpa_passphrase", *change.password});
		}
		// hostapd does not start with WPA on and no valid passphrase: switching it on needs one.
		bool wpa = false;
		std::string passphrase;
		for (const std::vector<std::string>& words: lines)
		{
			if (words.size() == 2 && words[0] == "wpa")
				wpa = true;
			if (words.size() == 2 && words[0] == "wpa_passphrase")
				passphrase = words[1];
		}
		if (change.secure == 1 && wpa && !ConfigValue::isPassphrase(passphrase))
			ConfigValue::refuse("secure", "1");
		FileTransaction transaction;
		transaction.add(path, SystemFiles::joinLines(lines, "="));
		transaction.commit();
	}

	void checkSSID(const std::string& value)
	{
		// Words joined by blanks: the file is split at "=" and its words trimmed.
		if (!ConfigValue::isSpacedWord(value))
			ConfigValue::refuse("ssid", value);
		ConfigValue::requireSSID("ssid", value);
	}

	void checkPassphrase(const std::string& value)
	{
		// hostapd does not start with a passphrase outside 8 to 63 characters.
		ConfigValue::requireWord("password", value, false);
		ConfigValue::requirePassphrase("password", value);
	}
}


HostAPDFileConfiguration::HostAPDFileConfiguration()
{
}


HostAPDFileConfiguration::~HostAPDFileConfiguration()
{
}


void HostAPDFileConfiguration::getHostAP(BACnetWS::NetworkingAPSetup& setup) const
{
	BACnetWS::NetworkingAPSetup::Properties& p = setup.properties;
	p = BACnetWS::NetworkingAPSetup::Properties();
	SystemFiles::Lines lines = SystemFiles::readWords(SystemFiles::path(ConstNwSrvLinuxFiles::HOSTAPD_CONF), "=", SOURCE);
	for (const std::vector<std::string>& words: lines)
	{
		if (words.size() != 2)
			continue;
		const std::string& key = words[0];
		if (key == "wpa")
			p.secure = 1;
		else if (key == "#wpa")
			p.secure = 0;
		else if (key == "ssid")
			p.ssid = words[1];
		else if (key == "hw_mode")
			p.hardwareMode = words[1];
		else if (key == "channel")
			p.channel = ZT::Utility::ConvertIt::getInt(words[1]);
		else if (key == "wpa_passphrase")
			p.password = words[1];
		else if (key == "#wpa_passphrase")
			p.password.clear();
	}
}


void HostAPDFileConfiguration::saveHostAPProperty(const std::string& property, const std::string& value) const
{
	Change change;
	if (property == "ssid")
	{
		checkSSID(value);
		change.ssid = &value;
	}
	else if (property == "hardware-mode")
	{
		ConfigValue::requireOneOf(property, value, {"a", "b", "g"});
		change.hardwareMode = &value;
	}
	else if (property == "channel")
	{
		ConfigValue::requireNumber(property, value, 0, 255);
		change.channel = &value;
	}
	else if (property == "secure")
	{
		ConfigValue::requireOneOf(property, value, {"0", "1"});
		change.secure = value == "1" ? 1 : 0;
	}
	else if (property == "password")
	{
		checkPassphrase(value);
		change.password = &value;
	}
	rewrite(change);
}


void HostAPDFileConfiguration::saveHostAP(const BACnetWS::NetworkingAPSetup& setup) const
{
	const BACnetWS::NetworkingAPSetup::Properties& p = setup.properties;
	checkSSID(p.ssid);
	ConfigValue::requireOneOf("hardware-mode", p.hardwareMode, {"a", "b", "g"});
	if (p.channel < 0 || p.channel > 255)
		ConfigValue::refuse("channel", std::to_string(p.channel));
	if (p.secure == 1)
		checkPassphrase(p.password);
	std::string channel = std::to_string(p.channel);
	Change change;
	change.ssid = &p.ssid;
	change.hardwareMode = &p.hardwareMode;
	change.channel = &channel;
	// Any value but 1 switches security off; only 0 switches "wmm_enabled" on.
	change.secure = p.secure == 1 ? 1 : (p.secure == 0 ? 0 : 2);
	change.password = &p.password;
	change.passwordOnlyWhenSecure = true;
	rewrite(change);
}


} } } // namespace ZT::TovakWeb::Network
