//
// NetworkingWrites.cpp
//
// The writes of the networking and time areas: PutHandler::updateNetworking, PutHandler::updateNTP,
// PostHandler::insertNetworking and DeleteHandler::deleteNetworking. Every write is parsed into its node,
// checked by the Validator and handed to the board's file layer; the database is not touched.
//

#include "WS/BACnetWS/Core/DeleteHandler.h"
#include "WS/BACnetWS/Core/PostHandler.h"
#include "WS/BACnetWS/Core/PutHandler.h"

#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/GetHandler.h"
#include "WS/BACnetWS/Networking/NTPPostHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingGetHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingPostHandlerHelper.h"
#include "WS/BACnetWS/Core/Validator.h"
#include "WS/ConstErrorTexts.h"
#include "WS/NTP/TulNTPManager.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"
#include "WS/BACnetWS/Core/WriteSupport.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using Network::TulRouterManager;
using Read = NetworkingGetHandlerHelper;
using Parse = NetworkingPostHandlerHelper;
using TulNTPManager = ::ZT::TovakWeb::NTP::TulNTPManager;

namespace
{
	/// What a write came to; answer() sends the matching reply.
	struct Outcome
	{
		enum Kind
		{
			WRITTEN,
			NOT_PARSED,  ///< the body (JSON or XML by alt) does not parse
			REFUSED,     ///< a check refused: text is the detail
			BAD_PATH,
			NOT_FOUND,   ///< no list entry has the key
			NOT_CREATED, ///< a list entry with the key is there already
			NOT_APPLIED, ///< the board's files or programs failed
			FAILED_BECAUSE, ///< failed for the reason in text: a written file's program failed, or the board lacks one
			BUSY         ///< another write keeps the board's files: text is the detail
		};
		Kind kind;
		std::string text;

		static Outcome of(const Validator::Result& check)
		{
			if (std::get<0>(check))
				return Outcome{WRITTEN, ""};
			// A name that the setting does not have names nothing that could be written.
			if (std::get<1>(check) == Validator::NO_SUCH_PROPERTY)
				return Outcome{NOT_FOUND, ""};
			return Outcome{REFUSED, std::get<1>(check)};
		}
	};

	/// Edits of the board's files are read-modify-write; one at a time keeps two requests from losing each
	/// other's change (twenty leases posted at once all stay).
	std::timed_mutex boardFilesMutex;

	/// How long a write waits for the board's files while another write holds them. A file edit holds them
	/// for milliseconds, a network setup while its interface is brought down and up again; a write that
	/// still waits after this is answered as busy instead of holding its web thread.
	const std::chrono::seconds BOARD_FILES_WAIT(10);

	/// Runs a write's checks and its apply step. The file layer checks every value once more before it
	/// touches a file: what it refuses is a refused value, anything else that fails on the way is a failed
	/// write.
	Outcome applied(const std::function<Outcome()>& write)
	{
		try
		{
			return write();
		}
		catch (const Poco::InvalidArgumentException& refused)
		{
			return Outcome{Outcome::REFUSED, refused.displayText()};
		}
		catch (const Poco::Exception& failed)
		{
			return Outcome{Outcome::NOT_APPLIED, failed.displayText()};
		}
		catch (const std::exception& failed)
		{
			return Outcome{Outcome::NOT_APPLIED, failed.what()};
		}
	}

	/// applied() with the board's files to itself, or BUSY when another write keeps them longer than
	/// BOARD_FILES_WAIT.
	Outcome guarded(const std::function<Outcome()>& write)
	{
		std::unique_lock<std::timed_mutex> lock(boardFilesMutex, BOARD_FILES_WAIT);
		if (!lock.owns_lock())
			return Outcome{Outcome::BUSY, "the board's files are kept by another write for more than "
				+ std::to_string(BOARD_FILES_WAIT.count()) + " s; nothing was changed"};
		return applied(write);
	}

	/// After a write that is done, the program that makes the board read its file, run without the board's
	/// files held: one that hangs keeps no other write waiting.
	Outcome thenRead(const Outcome& written, const std::function<void()>& program)
	{
		if (written.kind != Outcome::WRITTEN)
			return written;
		const Outcome read = applied([&] { program(); return written; });
		return read.kind == Outcome::NOT_APPLIED ? Outcome{Outcome::FAILED_BECAUSE, read.text} : read;
	}

	/// Checks a record and applies it when the check passes.
	template <class Node>
	Outcome checkAndApply(const Node& node, void (*check)(const Node&, Validator::Result&),
		const std::function<void()>& apply)
	{
		Validator::Result checked(false, std::string());
		check(node, checked);
		if (std::get<0>(checked))
			apply();
		return Outcome::of(checked);
	}

	/// Checks one property and applies it when the check passes.
	Outcome checkAndApply(const std::string& property, const std::string& value,
		void (*check)(const std::string&, const std::string&, Validator::Result&), const std::function<void()>& apply)
	{
		Validator::Result checked(false, std::string());
		check(property, value, checked);
		if (std::get<0>(checked))
			apply();
		return Outcome::of(checked);
	}

	template <class Node>
	bool parsed(bool json, const std::string& body, void (*parseJSON)(const std::string&, std::tuple<bool, Node>&),
		void (*parseXML)(const std::string&, std::tuple<bool, Node>&), Node& node)
	{
		std::tuple<bool, Node> result(false, Node());
		(json ? parseJSON : parseXML)(body, result);
		node = std::get<1>(result);
		return std::get<0>(result);
	}

	/// A secret is never shown, so a client that writes back what it read sends it empty: the stored one stays.
	void keepStored(std::string& secret, const std::string& stored)
	{
		if (secret.empty())
			secret = stored;
	}

	/// The stored setting whose secrets a whole write keeps; a board whose files do not hold the setting yet
	/// (a key missing, a file not there) has none to keep, and the write sets it up.
	template <class Node>
	Node storedOrNew(Node (*read)())
	{
		try
		{
			return read();
		}
		catch (const Poco::Exception&)
		{
			return Node();
		}
	}

	template <class Entry>
	bool hasEntry(const std::vector<Entry>& list, const std::string& key)
	{
		for (const Entry& entry: list)
		{
			if (Read::keyOf(entry) == key)
				return true;
		}
		return false;
	}

	const NetworkingWifiNetwork* findNetwork(const std::vector<NetworkingWifiNetwork>& list, const std::string& ssid)
	{
		for (const NetworkingWifiNetwork& network: list)
		{
			if (network.properties.ssid == ssid)
				return &network;
		}
		return nullptr;
	}

	/// A port forward's key as a path names it: the from-port in decimal without sign or leading zero.
	bool isPortKey(const std::string& key)
	{
		return !key.empty() && key.size() <= 5 && key.find_first_not_of("0123456789") == std::string::npos
			&& key[0] != '0';
	}

	// The writes of each setting. A whole write gets the request body; a property write the property's
	// name and the value taken out of the body.

	Outcome writeNetworkSetup(const std::string& body)
	{
		NetworkingNetworkSetup node;
		if (!parsed(true, body, &Parse::processNetworkSetupJSON, &Parse::processNetworkSetupXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&] { return checkAndApply(node, &Validator::validateNetworkSetup,
			[&] { TulRouterManager().setupNetwork(node); }); });
	}

	Outcome writeNetworkSetup(const std::string& property, const std::string& value)
	{
		return guarded([&] { return checkAndApply(property, value, &Validator::validateNetworkSetup,
			[&] { TulRouterManager().saveEthernetPropertySetup(property, value); }); });
	}

	Outcome writeRouterSetup(const std::string& body)
	{
		NetworkingRouterSetup node;
		if (!parsed(true, body, &Parse::processRouterSetupJSON, &Parse::processRouterSetupXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&] { return checkAndApply(node, &Validator::validateRouterSetup,
			[&] { TulRouterManager().setupRouter(node); }); });
	}

	Outcome writeRouterSetup(const std::string& property, const std::string& value)
	{
		return guarded([&]
		{
			Validator::Result checked(false, std::string());
			Validator::validateRouterSetup(property, value, checked);
			// The DHCP range follows from four properties: one written alone must leave a range that works
			// with the three that are stored.
			NetworkingRouterSetup changed = Read::getRouterSetup();
			NetworkingRouterSetup::Properties& p = changed.properties;
			if (std::get<0>(checked) && (property == "dhcp-start-address" || property == "dhcp-max-clients"
				|| property == "router-ip" || property == "subnet-mask"))
			{
				if (property == "dhcp-start-address")
					p.dhcpStartAddress = std::stoi(value);
				else if (property == "dhcp-max-clients")
					p.dhcpMaxClients = std::stoi(value);
				else if (property == "router-ip")
					p.routerIp = value;
				else
					p.subnetMask = value;
				Validator::validateDHCPRange(changed, checked);
			}
			if (std::get<0>(checked))
				TulRouterManager().setupRouterProperty(property, value);
			return Outcome::of(checked);
		});
	}

	/// The router's restart script is the board's own: a board without one says so.
	bool routerRestartAvailable()
	{
		return TulLinuxCommandsNetwork::available(SystemFiles::scriptsPath(TulRouterManager::RESTART_SCRIPT));
	}

	Outcome routerRestartUnavailable()
	{
		return Outcome{Outcome::FAILED_BECAUSE, Poco::Path(TulRouterManager::RESTART_SCRIPT).getFileName()
			+ " is not available on this board"};
	}

	Outcome writeRouterRestart(const std::string& body)
	{
		NetworkingRouterRestart node;
		if (!parsed(true, body, &Parse::processRouterRestartJSON, &Parse::processRouterRestartXML, node))
			return {Outcome::NOT_PARSED, ""};
		// The restart writes no file: its programs run without the board's files, so that one that hangs
		// keeps no other write waiting.
		if (node.properties.restart && !routerRestartAvailable())
			return routerRestartUnavailable();
		// A program of the restart that did not do its part is named in the answer, with what became of it.
		const Outcome asked{Outcome::WRITTEN, ""};
		return node.properties.restart ? thenRead(asked, [] { TulRouterManager().restartRouter(); }) : asked;
	}

	Outcome writeRouterRestart(const std::string& property, const std::string& value)
	{
		if (property == "restart" && value == "1" && !routerRestartAvailable())
			return routerRestartUnavailable();
		const Outcome checked = applied([&] { return checkAndApply(property, value, &Validator::validateRouterRestart,
			[] {}); });
		return value == "1" ? thenRead(checked, [] { TulRouterManager().restartRouter(); }) : checked;
	}

	Outcome writeAPSetup(const std::string& body)
	{
		NetworkingAPSetup node;
		if (!parsed(true, body, &Parse::processAPSetupJSON, &Parse::processAPSetupXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&]
		{
			keepStored(node.properties.password, storedOrNew(&Read::getAPSetup).properties.password);
			return checkAndApply(node, &Validator::validateAccessPointSetup, [&]
			{
				Network::HostAPDFileConfiguration::Ptr file(new Network::HostAPDFileConfiguration);
				file->saveHostAP(node);
			});
		});
	}

	Outcome writeAPSetup(const std::string& property, const std::string& value)
	{
		return guarded([&]
		{
			Validator::Result checked(false, std::string());
			Validator::validateAccessPointSetup(property, value, checked);
			// Security, pass phrase, mode and channel only work together: the setting they make with what is
			// stored must be one that the access point starts with.
			if (std::get<0>(checked) && property != "ssid")
			{
				NetworkingAPSetup changed = Read::getAPSetup();
				NetworkingAPSetup::Properties& p = changed.properties;
				if (property == "password")
					p.password = value;
				else if (property == "secure")
					p.secure = std::stoi(value);
				else if (property == "hardware-mode")
					p.hardwareMode = value;
				else if (property == "channel")
					p.channel = std::stoi(value);
				Validator::validateAccessPointSetup(changed, checked);
			}
			if (std::get<0>(checked))
			{
				Network::HostAPDFileConfiguration::Ptr file(new Network::HostAPDFileConfiguration);
				file->saveHostAPProperty(property, value);
			}
			return Outcome::of(checked);
		});
	}

	Outcome writeWirelessStaticIP(const std::string& body)
	{
		NetworkingWirelessStaticIP node;
		if (!parsed(true, body, &Parse::processWirelessStaticIPJSON, &Parse::processWirelessStaticIPXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&]
		{
			if (node.properties.enabled != 1)
			{
				TulRouterManager().setWirelessStaticIP(node);
				return Outcome{Outcome::WRITTEN, ""};
			}
			keepStored(node.properties.passphrase, storedOrNew(&Read::getWirelessStaticIP).properties.passphrase);
			return checkAndApply(node, &Validator::validateWirelessStaticIP,
				[&] { TulRouterManager().setWirelessStaticIP(node); });
		});
	}

	Outcome writeMobileSetup(const std::string& body)
	{
		NetworkingMobileSetup node;
		if (!parsed(true, body, &Parse::processMobileSetupJSON, &Parse::processMobileSetupXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&]
		{
			const NetworkingMobileSetup stored = storedOrNew(&Read::getMobileSetup);
			keepStored(node.properties.pin, stored.properties.pin);
			keepStored(node.properties.password, stored.properties.password);
			return checkAndApply(node, &Validator::validateMobileSetup, [&] { TulRouterManager().setupMobile(node); });
		});
	}

	Outcome writeMobileSetup(const std::string& property, const std::string& value)
	{
		return guarded([&] { return checkAndApply(property, value, &Validator::validateMobileSetup,
			[&] { TulRouterManager().saveMobilePropertyToConfig(property, value); }); });
	}

	Outcome writeDDNSService(const std::string& body)
	{
		NetworkingDDNSService node;
		if (!parsed(true, body, &Parse::processDDNSServiceJSON, &Parse::processDDNSServiceXML, node))
			return {Outcome::NOT_PARSED, ""};
		return guarded([&]
		{
			keepStored(node.properties.password, storedOrNew(&Read::getDDNSService).properties.password);
			return checkAndApply(node, &Validator::validateDDNSService,
				[&] { TulRouterManager().setupDDNSService(node); });
		});
	}

	Outcome writeDDNSService(const std::string& property, const std::string& value)
	{
		return guarded([&] { return checkAndApply(property, value, &Validator::validateDDNSService,
			[&] { TulRouterManager().saveDDNSPropertyToConfig(property, value); }); });
	}

	Outcome writeDNSSettings(const std::string& body)
	{
		NetworkingDNSsetting node;
		if (!parsed(true, body, &Parse::processDNSSettingsJSON, &Parse::processDNSSettingsXML, node))
			return {Outcome::NOT_PARSED, ""};
		return thenRead(guarded([&] { return checkAndApply(node, &Validator::validateDNSSetting,
			[&] { TulRouterManager().saveDNSsetting(node); }); }), [] { TulRouterManager().updateResolver(); });
	}

	/// A single setting: its whole write (JSON body) and its property write; null where it has none.
	struct Setting
	{
		const char* name;
		Outcome (*whole)(const std::string& body);
		Outcome (*property)(const std::string& property, const std::string& value);
	};

	const Setting SETTINGS[] = {
		{"network-setup", &writeNetworkSetup, &writeNetworkSetup},
		{"router-setup", &writeRouterSetup, &writeRouterSetup},
		{"router-restart", &writeRouterRestart, &writeRouterRestart},
		{"ap-setup", &writeAPSetup, &writeAPSetup},
		{"wireless-static-ip", &writeWirelessStaticIP, nullptr},
		{"mobile-setup", &writeMobileSetup, &writeMobileSetup},
		{"ddns-service", &writeDDNSService, &writeDDNSService},
		{"dns-settings", &writeDNSSettings, nullptr},
	};

	const Setting* settingNamed(const std::string& name)
	{
		for (const Setting& setting: SETTINGS)
		{
			if (name == setting.name)
				return &setting;
		}
		return nullptr;
	}

	// The three lists. An entry is added (POST), changed whole or by one property (PUT) and removed
	// (DELETE); an entry that a write names by its key must be there.

	const int CHANGE = 1;
	const int ADD = 2;

	/// The stored entries but the one of the key replaced (none when an entry is added).
	template <class Entry>
	std::vector<Entry> othersThan(const std::vector<Entry>& stored, const std::string* replaced)
	{
		std::vector<Entry> others;
		for (const Entry& entry: stored)
		{
			if (!replaced || Read::keyOf(entry) != *replaced)
				others.push_back(entry);
		}
		return others;
	}

	/// The one check of a lease, whether it is added, changed whole or changed by one property: its own
	/// values, its address a host of the router's subnet that no other lease has, and its MAC, in either
	/// letter case, no other lease's (a path could never tell two entries of one key apart).
	Outcome checkLease(const NetworkingIPtoMAC& lease, const std::string* replaced)
	{
		const std::vector<NetworkingIPtoMAC> others = othersThan(Read::getAllIPtoMACs(), replaced);
		Validator::Result checked(false, std::string());
		Validator::validateIPtoMAC(lease, others, storedOrNew(&Read::getRouterSetup), checked);
		if (!std::get<0>(checked))
			return Outcome::of(checked);
		for (const NetworkingIPtoMAC& other: others)
		{
			if (Poco::icompare(other.properties.mac, lease.properties.mac) == 0)
				return {Outcome::NOT_CREATED, ""};
		}
		return {Outcome::WRITTEN, ""};
	}

	/// The one check of a port forward: its own values, and a from-port that no other forward has.
	Outcome checkPortForward(const NetworkingPortForward& rule, const std::string* replaced)
	{
		Validator::Result checked(false, std::string());
		Validator::validatePortForward(rule, checked);
		if (!std::get<0>(checked))
			return Outcome::of(checked);
		if (hasEntry(othersThan(Read::getAllPortForwards(), replaced), Read::keyOf(rule)))
			return {Outcome::NOT_CREATED, ""};
		return {Outcome::WRITTEN, ""};
	}

	/// A lease or port forward added (its key must name no entry yet) or changed whole (its key must name an
	/// entry).
	template <class Entry>
	Outcome writeEntry(Entry entry, int editMode, Outcome (*check)(const Entry&, const std::string*),
		std::vector<Entry> (*read)(), void (TulRouterManager::*modify)(const Entry&) const)
	{
		const std::string key = Read::keyOf(entry);
		if (editMode == CHANGE && !hasEntry(read(), key))
		{
			// The body's values are checked first: a refused value is answered as such.
			const Outcome own = check(entry, &key);
			return own.kind == Outcome::WRITTEN ? Outcome{Outcome::NOT_FOUND, ""} : own;
		}
		const Outcome checked = check(entry, editMode == CHANGE ? &key : nullptr);
		if (checked.kind != Outcome::WRITTEN)
			return checked;
		entry.properties.editMode = editMode;
		(TulRouterManager().*modify)(entry);
		return {Outcome::WRITTEN, ""};
	}

	/// An entry changed by one property: the property's value checked alone, then the entry it makes
	/// checked as a whole write would check it.
	template <class Entry>
	Outcome writeEntryProperty(const std::string& key, const std::string& property, const std::string& value,
		void (*checkValue)(const std::string&, const std::string&, Validator::Result&),
		bool (*set)(Entry&, const std::string&, const std::string&), Outcome (*check)(const Entry&, const std::string*),
		std::vector<Entry> (*read)(), const std::function<void()>& apply)
	{
		Validator::Result checked(false, std::string());
		checkValue(property, value, checked);
		if (!std::get<0>(checked))
			return Outcome::of(checked);
		for (Entry entry: read())
		{
			if (Read::keyOf(entry) != key)
				continue;
			if (!set(entry, property, value))
				return {Outcome::NOT_FOUND, ""};
			const Outcome whole = check(entry, &key);
			if (whole.kind == Outcome::WRITTEN)
				apply();
			return whole;
		}
		return {Outcome::NOT_FOUND, ""};
	}

	bool setLeaseProperty(NetworkingIPtoMAC& lease, const std::string& property, const std::string& value)
	{
		if (property == "ip")
			lease.properties.ip = value;
		else if (property == "mac")
			lease.properties.mac = value;
		else
			return false;
		return true;
	}

	bool setPortForwardProperty(NetworkingPortForward& rule, const std::string& property, const std::string& value)
	{
		if (property == "ip")
			rule.properties.ip = value;
		else if (property == "from-port")
			rule.properties.fromPort = std::stoi(value);
		else if (property == "to-port")
			rule.properties.toPort = std::stoi(value);
		else
			return false;
		return true;
	}

	Outcome writeLease(const NetworkingIPtoMAC& lease, int editMode)
	{
		return writeEntry(lease, editMode, &checkLease, &Read::getAllIPtoMACs, &TulRouterManager::modifyIPtoMAC);
	}

	Outcome writePortForward(const NetworkingPortForward& rule, int editMode)
	{
		return writeEntry(rule, editMode, &checkPortForward, &Read::getAllPortForwards,
			&TulRouterManager::modifyPortForward);
	}

	/// A list entry's key stands in its path as one segment that reads back as the key itself.
	bool isPathKey(const std::string& key)
	{
		const std::vector<std::string> segments = MethodHandler::splitPath(key);
		return segments.size() == 1 && segments[0] == key && key != "." && key != "..";
	}

	/// Adds, changes or (connect 0) removes the network the body names; a pass phrase left empty keeps the one
	/// the network has.
	Outcome writeWifiNetwork(NetworkingWifiNetwork network)
	{
		const std::vector<NetworkingWifiNetwork> networks = Read::getAllWifiNetworks();
		if (const NetworkingWifiNetwork* stored = findNetwork(networks, network.properties.ssid))
			keepStored(network.properties.password, stored->properties.password);
		else if (!isPathKey(network.properties.ssid))
			// Added, the network could never be named again by a path ("a/b", " lead", "..").
			return {Outcome::REFUSED, ConstErrorTexts::NOT_SSID};
		return checkAndApply(network, &Validator::validateWifiNetwork,
			[&] { TulRouterManager().saveWifiNetwork(network); });
	}

	struct List
	{
		const char* name;
		Outcome (*post)(bool json, const std::string& body, std::string& key);
		Outcome (*put)(const std::string& body);
		Outcome (*property)(const std::string& key, const std::string& property, const std::string& value);
		bool (*has)(const std::string& key);
		void (*remove)(const std::string& key);
		void (*read)(); ///< Makes the board read the list's file after a change; null when nothing must.
	};

	Outcome thenRead(const List& list, const Outcome& written)
	{
		return list.read ? thenRead(written, list.read) : written;
	}

	const List LISTS[] = {
		{"ip-to-macs",
			[](bool json, const std::string& body, std::string& key)
			{
				NetworkingIPtoMAC lease;
				if (!parsed(json, body, &Parse::processIpToMacJSON, &Parse::processIpToMacXML, lease))
					return Outcome{Outcome::NOT_PARSED, ""};
				key = lease.properties.mac;
				return guarded([&] { return writeLease(lease, ADD); });
			},
			[](const std::string& body)
			{
				NetworkingIPtoMAC lease;
				if (!parsed(true, body, &Parse::processIpToMacJSON, &Parse::processIpToMacXML, lease))
					return Outcome{Outcome::NOT_PARSED, ""};
				return guarded([&] { return writeLease(lease, CHANGE); });
			},
			[](const std::string& key, const std::string& property, const std::string& value)
			{
				return writeEntryProperty<NetworkingIPtoMAC>(key, property, value, &Validator::validateIPtoMAC,
					&setLeaseProperty, &checkLease, &Read::getAllIPtoMACs,
					[&] { TulRouterManager().modifyIPtoMACProperty(key, property, value); });
			},
			[](const std::string& key) { return hasEntry(Read::getAllIPtoMACs(), key); },
			[](const std::string& key)
			{
				NetworkingIPtoMAC lease;
				lease.properties.mac = key;
				lease.properties.editMode = 3;
				TulRouterManager().modifyIPtoMAC(lease);
			},
			nullptr},
		{"port-forwards",
			[](bool json, const std::string& body, std::string& key)
			{
				NetworkingPortForward rule;
				if (!parsed(json, body, &Parse::processPortForwardJSON, &Parse::processPortForwardXML, rule))
					return Outcome{Outcome::NOT_PARSED, ""};
				key = std::to_string(rule.properties.fromPort);
				return guarded([&] { return writePortForward(rule, ADD); });
			},
			[](const std::string& body)
			{
				NetworkingPortForward rule;
				if (!parsed(true, body, &Parse::processPortForwardJSON, &Parse::processPortForwardXML, rule))
					return Outcome{Outcome::NOT_PARSED, ""};
				return guarded([&] { return writePortForward(rule, CHANGE); });
			},
			[](const std::string& key, const std::string& property, const std::string& value)
			{
				return writeEntryProperty<NetworkingPortForward>(key, property, value, &Validator::validatePortForward,
					&setPortForwardProperty, &checkPortForward, &Read::getAllPortForwards,
					[&] { TulRouterManager().modifyPortForwardProperty(key, property, value); });
			},
			[](const std::string& key) { return isPortKey(key) && hasEntry(Read::getAllPortForwards(), key); },
			[](const std::string& key)
			{
				NetworkingPortForward rule;
				rule.properties.fromPort = std::stoi(key);
				rule.properties.editMode = 3;
				TulRouterManager().modifyPortForward(rule);
			},
			nullptr},
		{"wifi-connections",
			[](bool json, const std::string& body, std::string& key)
			{
				NetworkingWifiNetwork network;
				if (!parsed(json, body, &Parse::processWifiNetworkJSON, &Parse::processWifiNetworkXML, network))
					return Outcome{Outcome::NOT_PARSED, ""};
				key = network.properties.ssid;
				return guarded([&] { return writeWifiNetwork(network); });
			},
			[](const std::string& body)
			{
				NetworkingWifiNetwork network;
				if (!parsed(true, body, &Parse::processWifiNetworkJSON, &Parse::processWifiNetworkXML, network))
					return Outcome{Outcome::NOT_PARSED, ""};
				return guarded([&] { return writeWifiNetwork(network); });
			},
			[](const std::string& key, const std::string& property, const std::string& value)
			{
				// A network is renamed or removed only whole: written alone, these two would change nothing.
				if (property == "ssid" || property == "connect")
					return Outcome{Outcome::BAD_PATH, ""};
				Validator::Result checked(false, std::string());
				Validator::validateWifiNetwork(property, value, checked);
				if (std::get<0>(checked) && (property == "secure" || property == "password"))
				{
					// The network must still join with what it has once the one property is changed.
					NetworkingWifiNetwork changed = *findNetwork(Read::getAllWifiNetworks(), key);
					if (property == "secure")
						changed.properties.secure = std::stoi(value);
					else
						changed.properties.password = value;
					Validator::validateWifiNetwork(changed, checked);
				}
				if (std::get<0>(checked))
					TulRouterManager().saveWifiNetworkProperty(key, property, value);
				return Outcome::of(checked);
			},
			[](const std::string& key) { return findNetwork(Read::getAllWifiNetworks(), key) != nullptr; },
			[](const std::string& key)
			{
				NetworkingWifiNetwork network;
				network.properties.ssid = key;
				network.properties.connect = false;
				TulRouterManager().saveWifiNetwork(network);
			},
			[] { TulRouterManager().reloadWifi(); }},
	};

	const List* listNamed(const std::string& name)
	{
		for (const List& list: LISTS)
		{
			if (name == list.name)
				return &list;
		}
		return nullptr;
	}

	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	/// The error reply of a write that did not come to WRITTEN; false for WRITTEN, which the caller answers.
	bool answerFailure(const Outcome& outcome, const Options& options, Poco::Net::HTTPServerResponse& response)
	{
		switch (outcome.kind)
		{
		case Outcome::WRITTEN:
			return false;
		case Outcome::NOT_PARSED:
			Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options));
			break;
		case Outcome::REFUSED:
			Errors::sendErrorBadValueFormat(options, response, outcome.text);
			break;
		case Outcome::BAD_PATH:
			Errors::sendBadPathSyntax(options, response);
			break;
		case Outcome::NOT_FOUND:
			Errors::sendDataNotFound(options, response);
			break;
		case Outcome::NOT_APPLIED:
			Errors::sendErrorWriteFailed(options, response);
			break;
		case Outcome::FAILED_BECAUSE:
			Errors::sendErrorWriteFailed(options, response, outcome.text);
			break;
		case Outcome::NOT_CREATED:
			Errors::sendErrorCannotCreate(options, response);
			break;
		case Outcome::BUSY:
			Errors::sendServiceUnavailable(options, response, outcome.text);
			break;
		}
		return true;
	}

	/// A property value out of the body by alt, or the reply that it does not parse.
	bool propertyValue(const Options& options, const std::string& body, std::string& value,
		Poco::Net::HTTPServerResponse& response)
	{
		if (WriteSupport::propertyValue(options, body, value))
			return true;
		Errors::sendErrorBadValueFormat(options, response, WriteSupport::notParsedText(options));
		return false;
	}
}

void PutHandler::updateNetworking(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string node = segment(segments, 2);
	const bool json = options.alt == "json";
	Outcome outcome{Outcome::BAD_PATH, ""};
	std::string value;
	if (const Setting* setting = settingNamed(node))
	{
		if (segments.size() == 3 && json)
			outcome = setting->whole(requestBody);
		else if (segments.size() > 3 && setting->property)
		{
			if (!propertyValue(options, requestBody, value, response))
				return;
			outcome = setting->property(segments[3], value);
		}
	}
	else if (const List* list = listNamed(node))
	{
		if (segments.size() == 4 && json)
			outcome = thenRead(*list, list->put(requestBody));
		else if (segments.size() > 4)
		{
			if (!propertyValue(options, requestBody, value, response))
				return;
			const std::string& key = segments[3];
			const std::string& property = segments[4];
			outcome = thenRead(*list, guarded([&] { return list->has(key) ? list->property(key, property, value)
				: Outcome{Outcome::NOT_FOUND, ""}; }));
		}
	}
	if (answerFailure(outcome, options, response))
		return;
	// Plain text reads a setting's property one segment deeper: the read-back asks for it there.
	std::string readPath = path;
	if (settingNamed(node) && segments.size() == 4 && options.alt == "plain")
		readPath += "/" + segments[3];
	replyWritten(response, [&](GetHandler& reader) { reader.network(readPath, query, response); });
}

void PutHandler::updateNTP(std::string& path, std::string& query, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const std::string node = segment(segments, 2);
	const bool whole = segments.size() == 3 && options.alt == "json";
	const bool property = segments.size() > 3;
	// A node and its member: a segment beyond names no node.
	if ((node == "ntp-setup" || node == "current-date-time") && WriteSupport::answeredBelow(segments, 4, options, response))
		return;
	Outcome outcome{Outcome::BAD_PATH, ""};
	std::string value;
	if (property && (node == "ntp-setup" || node == "current-date-time")
		&& !propertyValue(options, requestBody, value, response))
		return;
	if (node == "ntp-setup" && whole)
	{
		std::tuple<bool, NTPSetup> parsedSetup(false, NTPSetup());
		NTPPostHandlerHelper::processNTPSetupJSON(requestBody, parsedSetup);
		const NTPSetup& setup = std::get<1>(parsedSetup);
		outcome = !std::get<0>(parsedSetup) ? Outcome{Outcome::NOT_PARSED, ""} : guarded([&]
			{ return checkAndApply(setup, &Validator::validateNtpSetup, [&] { TulNTPManager().setupNTP(setup); }); });
	}
	else if (node == "ntp-setup" && property)
		outcome = guarded([&] { return checkAndApply(segments[3], value, &Validator::validateNtpSetup,
			[&] { TulNTPManager().saveNTPPropertyToConfig(segments[3], value); }); });
	else if (node == "current-date-time" && whole)
	{
		std::tuple<bool, NTPCurrentDateTime> parsedClock(false, NTPCurrentDateTime());
		NTPPostHandlerHelper::processCurrentDateTimeJSON(requestBody, parsedClock);
		const NTPCurrentDateTime& clock = std::get<1>(parsedClock);
		// Setting the clock writes no file either.
		outcome = !std::get<0>(parsedClock) ? Outcome{Outcome::NOT_PARSED, ""} : applied([&]
			{
				return checkAndApply(clock, &Validator::validateCurrentDateTime, [&]
					{ TulNTPManager().setCurrentDateTime(Validator::normalDateTime(clock.properties.currentLocalDateTime)); });
			});
	}
	else if (node == "current-date-time" && property && segments[3] == "current-local-date-time")
		outcome = applied([&] { return checkAndApply(segments[3], value, &Validator::validateCurrentDateTime,
			[&] { TulNTPManager().setCurrentDateTime(Validator::normalDateTime(value)); }); });
	if (!answerFailure(outcome, options, response))
		replyWritten(response, [&](GetHandler& reader) { reader.ntp(path, query, response); });
}

void PostHandler::insertNetworking(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const List* list = listNamed(segment(segments, 2));
	if (!list)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	if (options.alt != "json" && options.alt != "xml")
	{
		Errors::sendErrorBadMethod(options, response, ConstErrorTexts::UNSUPPORTED_REPRESENTATION_FORMAT);
		return;
	}
	std::string key;
	if (answerFailure(thenRead(*list, list->post(options.alt == "json", requestBody, key)), options, response))
		return;
	// The row is stored under the key its body gives it: the pair names that key twice, as every POST of the
	// service answers the keys of its new rows.
	std::string encodedKey;
	Poco::URI::encode(key, "/?#", encodedKey);
	replyKeyPairs(requestHost, path, encodedKey, {{key, key}}, response);
}

void DeleteHandler::deleteNetworking(std::string& path, std::string&, Poco::Net::HTTPServerResponse& response)
{
	const std::vector<std::string> segments = splitPath(path);
	const List* list = listNamed(segment(segments, 2));
	if (!list || segments.size() < 4)
	{
		Errors::sendBadPathSyntax(options, response);
		return;
	}
	const std::string& key = segments[3];
	const Outcome outcome = thenRead(*list, guarded([&]
	{
		if (!list->has(key))
			return Outcome{Outcome::NOT_FOUND, ""};
		list->remove(key);
		return Outcome{Outcome::WRITTEN, ""};
	}));
	if (!answerFailure(outcome, options, response))
		Errors::sendNoContentMessage(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
