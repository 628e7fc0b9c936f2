//
// EthernetFileConfiguration.cpp
//

#include "WS/Network/EthernetFileConfiguration.h"

#include "WS/Network/InterfaceBlocks.h"
#include "WS/ConfigValue.h"
#include "WS/ConstEnvironment.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/NTP/CrontabFileConfiguration.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Reads and changes the setup of the two Ethernet ports, the internet interface and the router
	// switch. The data is spread over the interfaces file, the network settings file and, for the
	// modem check, the crontab. Both save methods check the values first, then take the file lock,
	// read the files as lists of words, edit these in memory and pass them to writeAll(), which
	// commits them in one transaction. An exception before the commit therefore leaves the files
	// as they were.
	const char* const SOURCE = "WS/Network/EthernetFileConfiguration";
	const char* const MODEM_JOB_NAME = "zt_check_ppp0";

	struct PortNames
	{
		const char* staticIP;
		const char* ip;
		const char* subnetMask;
		const char* gateway;
		const char* device;
	};

	// The row number is also the InterfaceBlocks::Block value of the port: PORTS[block] and the
	// cast in placePortLines() rely on it. Swapping the rows would send one port's values to the
	// other.
	const PortNames PORTS[] = {
		{"static-ip", "ip", "subnet-mask", "gateway", "eth0"},
		{"static-ip-port-2", "ip-port-2", "subnet-mask-port-2", "gateway-port-2", "eth1"}};

	// Points into the caller's setup record, so that one loop can fill either port; valid only as
	// long as that record.
	struct PortValues
	{
		bool* staticIP;
		std::string* ip;
		std::string* subnetMask;
		std::string* gateway;
	};

	void checkInterface(const std::string& property, const std::string& value)
	{
		ConfigValue::requireOneOf(property, value, {"ETHERNET", "ETHERNET2", "WIRELESS", "MODEM"});
	}

	void leaveRouterMode(InterfaceBlocks::Block block, std::vector<std::string>& words)
		/// The Wi-Fi interface leaves the access point and becomes a client.
	{
		if (block == InterfaceBlocks::HOSTAPD)
		{
			if (InterfaceBlocks::is(words[0], "address"))
				InterfaceBlocks::setWord(words, 1, "10.0.0.1");
			if (InterfaceBlocks::is(words[0], "netmask"))
				InterfaceBlocks::setWord(words, 1, "255.255.255.0");
		}
		// Runs for the lines of the other blocks too; only the fixed address above is limited to
		// the HOSTAPD block.
		InterfaceBlocks::switchAccessPoint(block, words, false);
	}

	void updateModemCheck(FileTransaction& transaction, const std::string& internetInterface)
	{
		NTP::CrontabFileConfiguration::Ptr pCrontab(new NTP::CrontabFileConfiguration);
		if (pCrontab->has(MODEM_JOB_NAME))
		{
			SystemFiles::Lines lines = SystemFiles::splitLines(pCrontab->getString(MODEM_JOB_NAME), SystemFiles::BLANKS);
			std::vector<std::string> words = lines.empty() ? std::vector<std::string>() : lines.front();
			if (!words.empty())
			{
				Poco::replaceInPlace(words[0], std::string("#"), std::string());
				if (internetInterface != "MODEM")
					words[0] = "#*/1";
			}
			// trimRight() removes any blank or line end that joinLines() leaves, since the model
			// holds the value of a single line.
			pCrontab->setString(MODEM_JOB_NAME, Poco::trimRight(SystemFiles::joinLines({words}, " ")));
		}
		else if (internetInterface == "MODEM")
			pCrontab->insertJob(MODEM_JOB_NAME, EthernetFileConfiguration::MODEM_CHECK_JOB);
		if (internetInterface == "MODEM")
		{
			// cron runs the job with its own environment, which has no TOVAK_SCRIPTS: the job line
			// and the script it starts need the daemon's.
			const std::string scripts = Poco::Environment::get(ConstEnvironment::TOVAK_SCRIPTS);
			ConfigValue::requireWord(ConstEnvironment::TOVAK_SCRIPTS, scripts, false);
			pCrontab->setEnvironment(ConstEnvironment::TOVAK_SCRIPTS, scripts);
		}
		pCrontab->addTo(transaction);
	}

	// The caller must hold SystemFiles::lock() since before it read the two lists. They are joined
	// with the separators they were split at, a blank and "=". A null internetInterface leaves the
	// crontab out of the transaction.
	void writeAll(SystemFiles::Lines& interfaces, SystemFiles::Lines& settings, const std::string* internetInterface)
	{
		FileTransaction transaction;
		transaction.add(SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES), SystemFiles::joinLines(interfaces, " "));
		transaction.add(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF), SystemFiles::joinLines(settings, "="));
		if (internetInterface)
			updateModemCheck(transaction, *internetInterface);
		transaction.commit();
	}

	void placePortLines(SystemFiles::Lines& interfaces, int index, const std::string& property, const std::string& value)
		/// After a one-property write of the port: an address line that its block lacks is added,
		/// on when the port has a fixed address; a port switched to a fixed address needs its
		/// address and netmask lines, and a write for a port whose block is missing is not applied.
	{
		const PortNames& port = PORTS[index];
		const InterfaceBlocks::Block block = static_cast<InterfaceBlocks::Block>(index);
		const char* keys[] = {"address", "netmask", "gateway"};
		const char* valueProperties[] = {port.ip, port.subnetMask, port.gateway};
		// Taken from the lines as already edited by the caller, so a port that has just been
		// switched counts with its new mode. The mode is the fourth word, as in "iface eth0 inet
		// static".
		bool fixed = false;
		InterfaceBlocks::walk(interfaces, [&](InterfaceBlocks::Block in, std::vector<std::string>& words)
		{
			if (in == block && words[0] == "iface" && words.size() >= 4)
				fixed = words[3] == "static";
		});
		for (int i = 0; i < 3; ++i)
		{
			// At most one of the three names matches, and none when the write concerns the other
			// port or no address at all. A false result from addLine() means there is no block to
			// put the line in.
			if (property == valueProperties[i] && !InterfaceBlocks::addLine(interfaces, block, keys[i], value, fixed))
				throw Poco::DataFormatException("the interfaces file has no block for the port", port.device);
		}
		// The gateway is not demanded here, since a fixed address works without one inside its own
		// network.
		if (property == port.staticIP && value == "1" && (!InterfaceBlocks::hasLine(interfaces, block, "address")
			|| !InterfaceBlocks::hasLine(interfaces, block, "netmask")))
			throw Poco::DataFormatException("the interfaces file holds no address of the port", port.device);
	}

	// Passes the function name and the device to the script as separate arguments. The exit status
	// is not looked at: the caller gets the trimmed output, whatever the run printed.
	std::string askScript(const char* function, const char* device)
	{
		TulLinuxCommandsNetwork runner;
		std::string output;
		runner.runProgram({"bash", SystemFiles::scriptsPath("general/zt_base_functions.sh"), function, device}, output);
		return Poco::trim(output);
	}
}


const char* const EthernetFileConfiguration::MODEM_CHECK_JOB = "*/1 * * * * root $TOVAK_SCRIPTS/modem/zt_check_ppp0.sh";


EthernetFileConfiguration::EthernetFileConfiguration()
{
}


EthernetFileConfiguration::~EthernetFileConfiguration()
{
}


void EthernetFileConfiguration::getNetworkSetup(BACnetWS::NetworkingNetworkSetup& setup) const
{
	BACnetWS::NetworkingNetworkSetup::Properties& p = setup.properties;
	// The record may hold values of an earlier read; a port that the file does not mention must
	// not keep them.
	p.staticIP = false;
	p.staticIPPort2 = false;
	p.ip.clear(); p.subnetMask.clear(); p.gateway.clear();
	p.ipPort2.clear(); p.subnetMaskPort2.clear(); p.gatewayPort2.clear();
	PortValues values[] = {{&p.staticIP, &p.ip, &p.subnetMask, &p.gateway},
		{&p.staticIPPort2, &p.ipPort2, &p.subnetMaskPort2, &p.gatewayPort2}};

	SystemFiles::Lines interfaces = SystemFiles::readWords(SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES), SystemFiles::BLANKS, SOURCE);
	InterfaceBlocks::walk(interfaces, [&](InterfaceBlocks::Block block, std::vector<std::string>& words)
	{
		// Blocks beyond the two Ethernet ports would index past the end of values.
		if (block > InterfaceBlocks::ETHERNET2)
			return;
		PortValues& port = values[block];
		if (words[0] == "iface")
			*port.staticIP = words.size() >= 4 && words[3] == "static";
		else if (words[0] == "address")
			*port.ip = words[1];
		else if (words[0] == "netmask")
			*port.subnetMask = words[1];
		else if (words[0] == "gateway")
			*port.gateway = words[1];
	});
	for (int i = 0; i < 2; ++i)
	{
		// The file holds no valid address for a port without "static", or without an iface line,
		// so the script is asked for the current one. This replaces address lines that may still
		// stand in the block.
		if (*values[i].staticIP)
			continue;
		*values[i].ip = askScript("getIp4", PORTS[i].device);
		*values[i].subnetMask = askScript("getSubmask4", PORTS[i].device);
		*values[i].gateway = *values[i].ip;
	}

	p.internetInterface.clear();
	p.routerSetup = false;
	SystemFiles::Lines settings = SystemFiles::readWords(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF), "=", SOURCE);
	for (const std::vector<std::string>& words: settings)
	{
		// A line without "=" and a value sets nothing. When a key is repeated, the last line
		// counts.
		if (words.size() < 2)
			continue;
		if (words[0] == "INTERNET_INTERFACE")
			p.internetInterface = words[1];
		else if (words[0] == "ROUTER")
			p.routerSetup = words[1] == "true";
	}
}


// Changes one property and leaves the others alone. A property name that matches none of the tests
// passes unchecked, changes no setting and still has both network files written back.
void EthernetFileConfiguration::saveNetworkPropertySetup(const std::string& property, const std::string& value) const
{
	for (const PortNames& port: PORTS)
	{
		if (property == port.staticIP)
			ConfigValue::requireOneOf(property, value, {"0", "1"});
		else if (property == port.ip || property == port.gateway)
			ConfigValue::requireIPv4(property, value);
		else if (property == port.subnetMask)
			ConfigValue::requireNetmask(property, value);
	}
	if (property == "router-setup")
		ConfigValue::requireOneOf(property, value, {"0", "1"});
	if (property == "internet-interface")
		checkInterface(property, value);

	// Held from the read to the commit; otherwise a change saved by another request in between
	// would be overwritten with the older content.
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines interfaces = SystemFiles::readWordsForRewrite(SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES), SystemFiles::BLANKS);
	SystemFiles::Lines settings = SystemFiles::readWordsForRewrite(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF), "=");

	InterfaceBlocks::walk(interfaces, [&](InterfaceBlocks::Block block, std::vector<std::string>& words)
	{
		if (block > InterfaceBlocks::ETHERNET2)
		{
			// Only switching the router off edits these blocks; "1" just sets ROUTER in the
			// settings file.
			if (property == "router-setup" && value == "0")
				leaveRouterMode(block, words);
			return;
		}
		const PortNames& port = PORTS[block];
		const bool on = value == "1";
		// "iface eth0 inet dhcp" becomes "iface eth0 inet static", or the reverse.
		if (words[0] == "iface" && property == port.staticIP)
			InterfaceBlocks::setWord(words, 3, on ? "static" : "dhcp");
		const char* keys[] = {"address", "netmask", "gateway"};
		const char* valueProperties[] = {port.ip, port.subnetMask, port.gateway};
		for (int i = 0; i < 3; ++i)
		{
			if (!InterfaceBlocks::is(words[0], keys[i]))
				continue;
			// The static-ip property switches all three address lines on or off and keeps their
			// values. An address property replaces only the value and leaves the line on or off as
			// it was, so an address can be stored while the port still uses DHCP.
			if (property == port.staticIP)
				InterfaceBlocks::set(words[0], keys[i], on);
			else if (property == valueProperties[i])
				words[1] = value;
		}
	});

	// Has to follow the walk, because it judges the port by its new mode. The call for the port
	// that is not concerned does nothing.
	for (int i = 0; i < 2; ++i)
		placePortLines(interfaces, i, property, value);

	if (property == "internet-interface")
		SystemFiles::setKey(settings, "INTERNET_INTERFACE", value);
	else if (property == "router-setup")
		SystemFiles::setKey(settings, "ROUTER", value == "1" ? "true" : "false");
	writeAll(interfaces, settings, property == "internet-interface" ? &value : nullptr);
}


// Writes the whole setup at once. Addresses of a port without a fixed address are neither checked
// nor written, so they may hold anything; a fixed port needs an address and a netmask, while its
// gateway may be empty.
void EthernetFileConfiguration::saveNetworkSetup(const BACnetWS::NetworkingNetworkSetup& setup) const
{
	const BACnetWS::NetworkingNetworkSetup::Properties& p = setup.properties;
	checkInterface("internet-interface", p.internetInterface);
	const bool statics[] = {p.staticIP, p.staticIPPort2};
	const std::string* addresses[2][3] = {{&p.ip, &p.subnetMask, &p.gateway}, {&p.ipPort2, &p.subnetMaskPort2, &p.gatewayPort2}};
	for (int i = 0; i < 2; ++i)
	{
		if (!statics[i])
			continue;
		ConfigValue::requireIPv4(PORTS[i].ip, *addresses[i][0]);
		ConfigValue::requireNetmask(PORTS[i].subnetMask, *addresses[i][1]);
		ConfigValue::requireIPv4(PORTS[i].gateway, *addresses[i][2], true);
	}

	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines interfaces = SystemFiles::readWordsForRewrite(SystemFiles::path(ConstNwSrvLinuxFiles::INTERFACES), SystemFiles::BLANKS);
	SystemFiles::Lines settings = SystemFiles::readWordsForRewrite(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NETWORK_CONF), "=");

	InterfaceBlocks::walk(interfaces, [&](InterfaceBlocks::Block block, std::vector<std::string>& words)
	{
		if (block > InterfaceBlocks::ETHERNET2)
		{
			if (!p.routerSetup)
				leaveRouterMode(block, words);
			return;
		}
		const bool on = statics[block];
		if (words[0] == "iface")
			InterfaceBlocks::setWord(words, 3, on ? "static" : "dhcp");
		const char* keys[] = {"address", "netmask", "gateway"};
		for (int i = 0; i < 3; ++i)
		{
			if (!InterfaceBlocks::is(words[0], keys[i]))
				continue;
			const std::string& field = *addresses[block][i];
			// A fixed port with an empty gateway gets its gateway line switched off, and a port on
			// DHCP all three lines. A line that is switched off keeps its old value.
			const bool write = on && !(i == 2 && field.empty());
			InterfaceBlocks::set(words[0], keys[i], write);
			if (write)
				words[1] = field;
		}
	});

	// A port with a fixed address gets the address lines that its block lacks.
	const char* keys[] = {"address", "netmask", "gateway"};
	for (int port = 0; port < 2; ++port)
	{
		for (int i = 0; statics[port] && i < 3; ++i)
		{
			// Address and netmask passed the checks above, so only an empty gateway is skipped
			// here. Lines that the walk has already filled are not added a second time.
			if (!addresses[port][i]->empty() && !InterfaceBlocks::addLine(interfaces,
				static_cast<InterfaceBlocks::Block>(port), keys[i], *addresses[port][i], true))
				throw Poco::DataFormatException("the interfaces file has no block for the port", PORTS[port].device);
		}
	}

	SystemFiles::setKey(settings, "INTERNET_INTERFACE", p.internetInterface);
	SystemFiles::setKey(settings, "ROUTER", p.routerSetup ? "true" : "false");
	// The interface is passed on at every full save, so the modem check in the crontab follows it
	// even when it has not changed.
	writeAll(interfaces, settings, &p.internetInterface);
}


} } } // namespace ZT::TovakWeb::Network
