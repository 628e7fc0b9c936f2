//
// RouterFileConfiguration.cpp
//

#include "WS/Network/RouterFileConfiguration.h"

#include "WS/Network/InterfaceBlocks.h"
#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "ZT_Utility/ConvertIt.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <cstdint>
#include <set>

using ZT::Utility::ConvertIt;

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Keeps one router record in step across four configuration files: network settings,
	// interfaces, DHCP server and DHCP settings. Both savers take the same path: check the values,
	// take the shared lock, load all four files into a Files object, edit its lines in memory and
	// write them in a single transaction. A refusal or exception before that write leaves the
	// files as they were. The reader goes the other way and derives the client count from the
	// start and end of the DHCP range.
	const char* const SOURCE = "WS/Network/RouterFileConfiguration";

	// The paths and split lines of the four files as one unit. readForRewrite must run before
	// write, because write puts out whatever the line lists hold, even when they were not filled.
	struct Files
	{
		std::string settingsPath = SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF);
		std::string interfacesPath = SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES);
		std::string dhcpPath = SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF);
		std::string dhcpSettingsPath = SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DHCP_CONF);
		SystemFiles::Lines settings, interfaces, dhcp, dhcpSettings;

		// Each file is split here by the separator that write joins it with: "=" for the two files
		// below the scripts directory, blanks for the other two.
		void readForRewrite()
		{
			settings = SystemFiles::readWordsForRewrite(settingsPath, "=");
			interfaces = SystemFiles::readWordsForRewrite(interfacesPath, SystemFiles::BLANKS);
			dhcp = SystemFiles::readWordsForRewrite(dhcpPath, SystemFiles::BLANKS);
			dhcpSettings = SystemFiles::readWordsForRewrite(dhcpSettingsPath, "=");
		}

		void write()
		{
			FileTransaction transaction;
			transaction.add(settingsPath, SystemFiles::joinLines(settings, "="));
			transaction.add(interfacesPath, SystemFiles::joinLines(interfaces, " "));
			transaction.add(dhcpPath, SystemFiles::joinLines(dhcp, " "));
			transaction.add(dhcpSettingsPath, SystemFiles::joinLines(dhcpSettings, "="));
			transaction.commit();
		}
	};

	// One ROUTER=true line is enough: a later ROUTER=false does not turn the mode off, whereas
	// keyValue takes the last line of a key.
	bool routerMode(const SystemFiles::Lines& settings)
	{
		bool on = false;
		for (const std::vector<std::string>& words: settings)
		{
			if (words.size() == 2 && words[0] == "ROUTER" && words[1] == "true")
				on = true;
		}
		return on;
	}

	std::string lineName(const std::vector<std::string>& words)
		/// A line of the DHCP server file by what it sets: its keyword, or "option" and the option.
	{
		if (words.size() >= 3 && (words[0] == "opt" || words[0] == "option"))
			return "option " + words[1];
		return words.empty() ? std::string() : words[0];
	}

	void addMissing(SystemFiles::Lines& dhcp, const std::vector<std::vector<std::string>>& wanted)
		/// Adds each wanted line whose keyword or option the DHCP server file lacks at its end, where
		/// udhcpd reads it as well: a change kept nowhere would be answered as written.
	{
		// The names are collected once, before anything is added, so wanted lines are compared
		// with the file and not with each other. A line already present keeps its old value:
		// callers must update existing lines themselves.
		std::set<std::string> present;
		for (const std::vector<std::string>& words: dhcp)
			present.insert(lineName(words));
		for (const std::vector<std::string>& words: wanted)
		{
			if (!present.count(lineName(words)))
				dhcp.push_back(words);
		}
	}

	bool isOption(const std::vector<std::string>& words, const char* option)
		/// udhcpd takes "option" and its short form "opt" alike; boards have both.
	{
		return words.size() >= 3 && (words[0] == "opt" || words[0] == "option") && words[1] == option;
	}

	// The last line of the key wins; an absent key gives an empty string.
	std::string keyValue(const SystemFiles::Lines& lines, const char* key)
	{
		std::string value;
		for (const std::vector<std::string>& words: lines)
		{
			if (words.size() == 2 && words[0] == key)
				value = words[1];
		}
		return value;
	}

	void checkRange(const Files& files, const std::string& property)
		/// The range that the DHCP server file now holds must lie among the host addresses of the
		/// router's subnet: udhcpd refuses a part above 255 or an end before the start, and hands
		/// out whatever else it is given.
	{
		std::string start, end;
		for (const std::vector<std::string>& words: files.dhcp)
		{
			if (words.size() >= 2 && words[0] == "start")
				start = words[1];
			else if (words.size() >= 2 && words[0] == "end")
				end = words[1];
		}
		const std::string router = keyValue(files.settings, "ROUTER_IP");
		const std::string mask = keyValue(files.settings, "ROUTER_NETMASK");
		const std::string::size_type startDot = start.rfind('.'), endDot = end.rfind('.');
		const bool sameNetwork = ConfigValue::isIPv4(start) && ConfigValue::isIPv4(end) &&
			start.compare(0, startDot, router, 0, router.rfind('.')) == 0 &&
			end.compare(0, endDot, router, 0, router.rfind('.')) == 0;
		if (!sameNetwork || !ConfigValue::isDHCPRange(router, mask, std::stol(start.substr(startDot + 1)),
			std::stol(end.substr(endDot + 1))))
			ConfigValue::refuse(property, end);
	}

	std::vector<std::string> addressParts(const std::string& address)
	{
		SystemFiles::Lines lines = SystemFiles::splitLines(address, ".");
		return lines.empty() ? std::vector<std::string>() : lines.front();
	}

	std::string joinParts(const std::vector<std::string>& parts)
	{
		std::string address;
		for (std::size_t i = 0; i < parts.size(); ++i)
			address += (i ? "." : "") + parts[i];
		return address;
	}

	std::string lastPart(const std::string& address)
	{
		std::vector<std::string> parts = addressParts(address);
		return parts.size() >= 4 ? parts[3] : std::string();
	}

	std::string withNetwork(const std::string& network, const std::string& last)
		/// The first three parts of network and the given last part.
	{
		std::vector<std::string> parts = addressParts(network);
		parts.resize(3);
		parts.push_back(last);
		return joinParts(parts);
	}

	void setDns(std::vector<std::string>& words, const std::string& first, const std::string& second)
		/// The third word becomes both addresses; a fourth word is emptied, so the line ends in a
		/// blank and reads back as the same two addresses.
	{
		// Both addresses share one word here; they become two words in the file because its
		// separator is a blank as well.
		words[2] = second.empty() ? first : first + " " + second;
		if (words.size() == 4)
			words[3].clear();
	}

	/// What udhcpd hands out when its file sets no lease time: ten days.
	const int UDHCPD_DEFAULT_LEASE = 864000;

	std::string leaseText(std::int64_t seconds)
		/// udhcpd reads the number with base prefixes ("010" is eight): written as plain decimal.
	{
		return std::to_string(seconds);
	}

	// Rewrites each lease line that has a value, in either spelling, and cuts what follows the
	// number; when there is none, one is added at the end.
	void setLease(SystemFiles::Lines& dhcp, std::int64_t seconds)
	{
		for (std::vector<std::string>& words: dhcp)
		{
			if (isOption(words, "lease"))
			{
				words.resize(3);
				words[2] = leaseText(seconds);
			}
		}
		addMissing(dhcp, {{"option", "lease", leaseText(seconds)}});
	}

	void checkLan(const std::string& value)
	{
		ConfigValue::requireOneOf("lan-interface", value, {"ETHERNET", "ETHERNET2", "WIRELESS", "BOTH"});
	}
}


RouterFileConfiguration::RouterFileConfiguration()
{
}


RouterFileConfiguration::~RouterFileConfiguration()
{
}


// Collects the record from three files; the interfaces file is not needed. Where a key is
// repeated, the last line counts. The text fields are cleared first, so a missing line leaves them
// empty and not with the caller's old text.
void RouterFileConfiguration::getRouterSetup(BACnetWS::NetworkingRouterSetup& setup) const
{
	BACnetWS::NetworkingRouterSetup::Properties& p = setup.properties;
	p.routerIp.clear(); p.subnetMask.clear(); p.lanInterface.clear();
	for (const std::vector<std::string>& words:
		SystemFiles::readWords(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF), "=", SOURCE))
	{
		if (words.size() != 2)
			continue;
		if (words[0] == "LAN_INTERFACE")
			p.lanInterface = words[1];
		else if (words[0] == "ROUTER_IP")
			p.routerIp = words[1];
		else if (words[0] == "ROUTER_NETMASK")
			p.subnetMask = words[1];
	}

	std::string start, end, lease;
	p.dhcpDns1.clear(); p.dhcpDns2.clear();
	for (const std::vector<std::string>& words:
		SystemFiles::readWords(SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF), SystemFiles::BLANKS, SOURCE))
	{
		if (words.size() < 2)
			continue;
		if (words[0] == "start")
			start = words[1];
		else if (words[0] == "end")
			end = words[1];
		else if (isOption(words, "dns"))
		{
			p.dhcpDns1 = words[2];
			p.dhcpDns2 = words.size() == 4 ? words[3] : std::string();
		}
		else if (isOption(words, "lease"))
			lease = words[2];
	}

	std::string enabled;
	p.ipToMac = false;
	for (const std::vector<std::string>& words:
		SystemFiles::readWords(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_DHCP_CONF), "=", SOURCE))
	{
		if (words.size() != 2)
			continue;
		if (words[0] == "DHCP_IP_TO_MAC")
			p.ipToMac = words[1] == "true";
		else if (words[0] == "DHCP_ENABLED")
			enabled = words[1] == "true" ? "1" : "0";
	}

	int startNumber = ConvertIt::getInt(lastPart(start));
	int endNumber = ConvertIt::getInt(lastPart(end));
	p.dhcpEnabled = ConvertIt::getInt(enabled);
	p.dhcpStartAddress = startNumber;
	// Both ends belong to the range, hence the added one: 100 to 149 are 50 clients. The savers
	// reverse this with start + clients - 1.
	p.dhcpMaxClients = endNumber - startNumber + 1;
	// Without a lease line the result is the time udhcpd itself falls back on, not zero.
	p.dhcpLeaseTime = lease.empty() ? UDHCPD_DEFAULT_LEASE : ConvertIt::getInt(lease);
}


// Replaces the whole record. The checks come before the lock, so a refused value costs no file
// access; after that, existing lines are changed in place and absent DHCP lines are added.
void RouterFileConfiguration::saveRouterSetup(const BACnetWS::NetworkingRouterSetup& setup) const
{
	const BACnetWS::NetworkingRouterSetup::Properties& p = setup.properties;
	ConfigValue::requireIPv4("router-ip", p.routerIp);
	ConfigValue::requireNetmask("subnet-mask", p.subnetMask);
	checkLan(p.lanInterface);
	ConfigValue::requireIPv4("dhcp-dns1", p.dhcpDns1);
	ConfigValue::requireIPv4("dhcp-dns2", p.dhcpDns2, true);
	// Widened to 64 bits before the addition, so that two large int values cannot overflow before
	// the check sees their sum. Start 100 with 50 clients gives the end 149. The plain int sums
	// further down depend on this check having passed.
	ConfigValue::requireDHCPRange(p.routerIp, p.subnetMask, p.dhcpStartAddress,
		static_cast<std::int64_t>(p.dhcpStartAddress) + p.dhcpMaxClients - 1);
	ConfigValue::requireNumber("dhcp-lease-time", std::to_string(p.dhcpLeaseTime), 0, INT32_MAX);

	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	Files files;
	files.readForRewrite();

	const bool router = routerMode(files.settings);
	SystemFiles::setKey(files.settings, "LAN_INTERFACE", p.lanInterface);
	SystemFiles::setKey(files.settings, "ROUTER_IP", p.routerIp);
	SystemFiles::setKey(files.settings, "ROUTER_NETMASK", p.subnetMask);

	// The access point is on only in router mode and with a LAN that includes the wireless side;
	// with ETHERNET or ETHERNET2 it is switched off.
	const bool accessPoint = router && (p.lanInterface == "WIRELESS" || p.lanInterface == "BOTH");
	InterfaceBlocks::walk(files.interfaces, [&](InterfaceBlocks::Block block, std::vector<std::string>& words)
	{
		// The Ethernet gateway follows the router address only in router mode with ETHERNET as the
		// LAN; otherwise the line keeps its value.
		if (block == InterfaceBlocks::ETHERNET && words[0] == "gateway" && router && p.lanInterface == "ETHERNET")
			words[1] = p.routerIp;
		if (block == InterfaceBlocks::HOSTAPD)
		{
			// InterfaceBlocks::is also matches a line that is switched off, so the address and
			// netmask are current when the block is switched on later.
			if (InterfaceBlocks::is(words[0], "address"))
				words[1] = p.routerIp;
			if (InterfaceBlocks::is(words[0], "netmask"))
				words[1] = p.subnetMask;
		}
		InterfaceBlocks::switchAccessPoint(block, words, accessPoint);
	});

	for (std::vector<std::string>& words: files.dhcp)
	{
		if (words.size() < 2)
			continue;
		if (words[0] == "start")
			words[1] = withNetwork(p.routerIp, std::to_string(p.dhcpStartAddress));
		else if (words[0] == "end")
			words[1] = withNetwork(p.routerIp, std::to_string(p.dhcpStartAddress + p.dhcpMaxClients - 1));
		else if (words[0] == "interface")
			words[1] = p.lanInterface == "WIRELESS" ? "br0" : "eth0";
		else if (isOption(words, "dns"))
			setDns(words, p.dhcpDns1, p.dhcpDns2);
		else if (isOption(words, "subnet"))
			words[2] = p.subnetMask;
		else if (isOption(words, "router"))
			words[2] = p.routerIp;
	}

	// Lines the loop found already hold the new values, so this adds just those it did not find.
	// The two name servers form one word, as in setDns.
	addMissing(files.dhcp, {{"start", withNetwork(p.routerIp, std::to_string(p.dhcpStartAddress))},
		{"end", withNetwork(p.routerIp, std::to_string(p.dhcpStartAddress + p.dhcpMaxClients - 1))},
		{"interface", p.lanInterface == "WIRELESS" ? "br0" : "eth0"},
		{"option", "dns", p.dhcpDns2.empty() ? p.dhcpDns1 : p.dhcpDns1 + " " + p.dhcpDns2},
		{"option", "subnet", p.subnetMask}, {"option", "router", p.routerIp}});

	setLease(files.dhcp, p.dhcpLeaseTime);

	SystemFiles::setKey(files.dhcpSettings, "DHCP_IP_TO_MAC", p.ipToMac ? "true" : "false");
	// Only exactly 1 enables the server; another number is stored as false.
	SystemFiles::setKey(files.dhcpSettings, "DHCP_ENABLED", p.dhcpEnabled == 1 ? "true" : "false");
	// The only step that changes files, so it stays last: an exception in the edits above leaves
	// all four as they were.
	files.write();
}


// Changes one property and whatever depends on it in the four files. An unknown name matches no
// branch, and the files are written back with their values unchanged. Setting "dhcp-dns2" while
// there is no dns line throws before the write, because a second server cannot stand without a
// first.
void RouterFileConfiguration::saveRouterPropertySetup(const std::string& property, const std::string& value) const
{
	// These checks look at the value alone. Whether a new address, mask, start or client count
	// fits the others is decided by checkRange once the edits are made.
	if (property == "router-ip" || property == "dhcp-dns1" || property == "dhcp-dns2")
		ConfigValue::requireIPv4(property, value);
	else if (property == "subnet-mask")
		ConfigValue::requireNetmask(property, value);
	else if (property == "lan-interface")
		checkLan(value);
	else if (property == "dhcp-start-address" || property == "dhcp-max-clients")
		ConfigValue::requireNumber(property, value, 0, 255);
	else if (property == "ip-to-mac")
		ConfigValue::requireOneOf(property, value, {"0", "1"});
	else if (property == "dhcp-lease-time")
		ConfigValue::requireNumber(property, value, 0, INT32_MAX);

	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	Files files;
	files.readForRewrite();

	const bool router = routerMode(files.settings);
	if (property == "lan-interface")
		SystemFiles::setKey(files.settings, "LAN_INTERFACE", value);
	else if (property == "router-ip")
		SystemFiles::setKey(files.settings, "ROUTER_IP", value);
	else if (property == "subnet-mask")
		SystemFiles::setKey(files.settings, "ROUTER_NETMASK", value);

	// Computed for each property but meaningful only for "lan-interface", where value is a LAN
	// name; the walk below uses it in that case alone.
	const bool accessPoint = router && (value == "WIRELESS" || value == "BOTH");
	InterfaceBlocks::walk(files.interfaces, [&](InterfaceBlocks::Block block, std::vector<std::string>& words)
	{
		// A new router address moves the gateway in router mode whatever the LAN interface is,
		// unlike in saveRouterSetup, which also asks for ETHERNET.
		if (block == InterfaceBlocks::ETHERNET && words[0] == "gateway" && router && property == "router-ip")
			words[1] = value;
		// Here the access-point address and netmask change in router mode only, while
		// saveRouterSetup sets them in either mode.
		if (block == InterfaceBlocks::HOSTAPD && router)
		{
			if (InterfaceBlocks::is(words[0], "address") && property == "router-ip")
				words[1] = value;
			if (InterfaceBlocks::is(words[0], "netmask") && property == "subnet-mask")
				words[1] = value;
		}
		if (property == "lan-interface")
			InterfaceBlocks::switchAccessPoint(block, words, accessPoint);
	});

	// Carries the host number from the start line to the end line, as the new end is computed from
	// it; an end line is recomputed only after a start line was seen.
	bool startSeen = false;
	int startNumber = 0;
	for (std::vector<std::string>& words: files.dhcp)
	{
		if (words.size() < 2)
			continue;
		std::vector<std::string> parts = addressParts(words[1]);
		if (words[0] == "start" && parts.size() == 4)
		{
			startSeen = true;
			// Taken from parts, which were split before the line is rewritten. A new start address
			// leaves the end line alone, so the client count changes with it: 100 to 149 with the
			// new start 110 leaves 40 clients.
			startNumber = ConvertIt::getInt(parts[3]);
			if (property == "dhcp-start-address")
				words[1] = withNetwork(words[1], value);
		}
		// Start 100 and 50 clients give the end 149. With 200 clients the part would be 299, which
		// checkRange refuses before anything is written.
		if (words[0] == "end" && parts.size() == 4 && property == "dhcp-max-clients" && startSeen)
			words[1] = withNetwork(words[1], std::to_string(startNumber + ConvertIt::getInt(value) - 1));
		if ((words[0] == "start" || words[0] == "end") && parts.size() == 4 && property == "router-ip")
			words[1] = withNetwork(value, parts[3]);
		if (words[0] == "interface" && property == "lan-interface")
			words[1] = value == "WIRELESS" ? "br0" : "eth0";
		// The line holds both name servers, so the one that is not being changed is passed along;
		// without it, setting the first would drop the second.
		if (isOption(words, "dns") && property == "dhcp-dns1")
			setDns(words, value, words.size() >= 4 ? words[3] : std::string());
		else if (isOption(words, "dns") && property == "dhcp-dns2")
			setDns(words, words[2], value);
		if (isOption(words, "subnet") && property == "subnet-mask")
			words[2] = value;
		if (isOption(words, "router") && property == "router-ip")
			words[2] = value;
	}

	// A start or end line that the file lacks fails the range check below.
	if (property == "lan-interface")
		addMissing(files.dhcp, {{"interface", value == "WIRELESS" ? "br0" : "eth0"}});
	else if (property == "dhcp-dns1")
		addMissing(files.dhcp, {{"option", "dns", value}});
	else if (property == "dhcp-dns2" && std::none_of(files.dhcp.begin(), files.dhcp.end(),
		[](const std::vector<std::string>& words) { return isOption(words, "dns"); }))
		throw Poco::DataFormatException("the DHCP server file names no first name server", files.dhcpPath);
	else if (property == "subnet-mask")
		addMissing(files.dhcp, {{"option", "subnet", value}});
	else if (property == "router-ip")
		addMissing(files.dhcp, {{"option", "router", value}});
	else if (property == "dhcp-lease-time")
		setLease(files.dhcp, std::stoll(value));

	// For these two switches only "1" is stored as "true"; other text becomes "false".
	if (property == "ip-to-mac")
		SystemFiles::setKey(files.dhcpSettings, "DHCP_IP_TO_MAC", value == "1" ? "true" : "false");
	else if (property == "dhcp-enabled")
		SystemFiles::setKey(files.dhcpSettings, "DHCP_ENABLED", value == "1" ? "true" : "false");
	// Must follow the edits and precede the write, because it judges the lines as they will be
	// stored. These four properties are the ones that move the range or the subnet it has to lie
	// in.
	if (property == "router-ip" || property == "subnet-mask" || property == "dhcp-start-address" ||
		property == "dhcp-max-clients")
		checkRange(files, property);
	files.write();
}


} } } // namespace ZT::TovakWeb::Network
