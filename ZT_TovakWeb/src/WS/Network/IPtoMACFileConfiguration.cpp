//
// IPtoMACFileConfiguration.cpp
//

#include "WS/Network/IPtoMACFileConfiguration.h"

#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

namespace
{
	// Reads and edits the static leases of the DHCP server's file as lists of words, one list for
	// a line. The same test, isLease, picks the lines for reading and for editing. An edit checks
	// new MACs and addresses first, then takes the lock, reads the file, changes the words in
	// memory and passes all lines to write, which commits them in one FileTransaction.
	const char* const SOURCE = "WS/Network/IPtoMACFileConfiguration";

	bool isLease(const std::vector<std::string>& words)
		/// udhcpd ends a line at "#": a lease with a comment after it is a lease all the same.
	{
		// The size test comes first, so words[3] is read only when it exists: "static_lease MAC IP
		// #printer" passes, "static_lease MAC IP printer" does not.
		return words.size() >= 3 && words[0] == "static_lease" && (words.size() == 3 || words[3][0] == '#');
	}

	void write(const std::string& path, const SystemFiles::Lines& lines)
	{
		FileTransaction transaction;
		transaction.add(path, SystemFiles::joinLines(lines, " "));
		transaction.commit();
	}
}


IPtoMACFileConfiguration::IPtoMACFileConfiguration()
{
}


IPtoMACFileConfiguration::~IPtoMACFileConfiguration()
{
}


void IPtoMACFileConfiguration::getIPtoMACs(std::vector<BACnetWS::NetworkingIPtoMAC>& leases) const
{
	for (const std::vector<std::string>& words:
		SystemFiles::readWords(SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF), SystemFiles::BLANKS, SOURCE))
	{
		if (!isLease(words))
			continue;
		BACnetWS::NetworkingIPtoMAC lease;
		lease.properties.ip = words[2];
		lease.properties.mac = words[1];
		// Mode 1 means change, so a record handed back to setIPtoMACs edits its lease instead of
		// adding another.
		lease.properties.editMode = 1;
		leases.push_back(lease);
	}
}


void IPtoMACFileConfiguration::setIPtoMACs(const BACnetWS::NetworkingIPtoMAC& lease) const
{
	const BACnetWS::NetworkingIPtoMAC::Properties& p = lease.properties;
	if (p.editMode != 1 && p.editMode != 2 && p.editMode != 3)
		return;
	// A removal only compares the MAC, so it also reaches a lease whose values would fail these
	// checks.
	if (p.editMode != 3)
	{
		ConfigValue::requireMAC("mac", p.mac);
		ConfigValue::requireIPv4("ip", p.ip);
	}
	const std::string path = SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF);
	// Held from the read to the commit, so that no other edit under this lock is lost between
	// them.
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines lines = SystemFiles::readWordsForRewrite(path, SystemFiles::BLANKS);
	SystemFiles::Lines kept;
	for (std::vector<std::string>& words: lines)
	{
		const bool match = isLease(words) && words[1] == p.mac;
		if (p.editMode == 1 && match)
			words[2] = p.ip;
		// Adding also drops lines of fewer than two words, such as empty ones; removing drops the
		// matching leases.
		if ((p.editMode == 2 && words.size() < 2) || (p.editMode == 3 && match))
			continue;
		kept.push_back(words);
	}
	if (p.editMode == 2)
		kept.push_back({"static_lease", p.mac, p.ip});
	write(path, kept);
}


void IPtoMACFileConfiguration::setIPtoMACProperty(const std::string& mac, const std::string& property,
	const std::string& value) const
{
	if (property == "mac")
		ConfigValue::requireMAC(property, value);
	else if (property == "ip")
		ConfigValue::requireIPv4(property, value);
	const std::string path = SystemFiles::path(ConstNwSrvLinuxFiles::DHCP_CONF);
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	SystemFiles::Lines lines = SystemFiles::readWordsForRewrite(path, SystemFiles::BLANKS);
	for (std::vector<std::string>& words: lines)
	{
		if (!isLease(words) || words[1] != mac)
			continue;
		if (property == "mac")
			words[1] = value;
		else if (property == "ip")
			words[2] = value;
	}
	write(path, lines);
}


} } } // namespace ZT::TovakWeb::Network
