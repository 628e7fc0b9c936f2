//
// TulNTPManager.cpp
//

#include "WS/NTP/TulNTPManager.h"

#include "WS/ConfigValue.h"
#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/NTP/CountryFileConfiguration.h"
#include "WS/NTP/NTPFileConfiguration.h"
#include "WS/NTP/TimeZoneFileConfiguration.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/LocalDateTime.h>
#include <Poco/RegularExpression.h>
#include <Poco/String.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	const char* const SERVERS_KEY = "NTPSERVERS";

	/// The path, modification time and size of a file, or empty when it cannot be looked at.
	std::string fileStamp(const std::string& path)
	{
		struct stat status{};
		if (::stat(path.c_str(), &status) != 0)
			return std::string();
		return path + " " + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec)
			+ " " + std::to_string(status.st_size) + " " + std::to_string(status.st_ino);
	}

	std::vector<std::string> serverList(const NTPFileConfiguration& model)
	{
		std::vector<std::string> names;
		if (!model.has(SERVERS_KEY))
			return names;
		SystemFiles::Lines lines = SystemFiles::splitLines(model.getString(SERVERS_KEY), "\" ");
		return lines.empty() ? names : lines.front();
	}

	std::string serversValue(const std::vector<std::string>& names)
	{
		std::string value;
		for (const std::string& name: names)
			value += (value.empty() ? "" : " ") + name;
		return "\"" + value + "\"";
	}

	void setServers(NTPFileConfiguration& model, const std::vector<std::string>& names)
	{
		if (names.empty())
			throw Poco::InvalidArgumentException("NTP servers", "the list is empty");
		for (const std::string& name: names)
			ConfigValue::requireHostName("NTP server", name, false);
		if (model.has(SERVERS_KEY))
			model.setString(SERVERS_KEY, serversValue(names));
		else
			model.insertServer(SERVERS_KEY, serversValue(names));
	}

	void writeZoneAndServers(NTPFileConfiguration& model, const std::string* zone)
	{
		// The zone name, its link and the servers change together.
		FileTransaction transaction;
		if (zone)
		{
			transaction.add(SystemFiles::path(ConstNwSrvLinuxFiles::CURRENT_TZ), *zone + "\n");
			transaction.link(SystemFiles::path(TulNTPManager::LOCALTIME), std::string(TulNTPManager::ZONEINFO) + *zone);
		}
		model.addTo(transaction);
		transaction.commit();
	}
}


const char* const TulNTPManager::ZONEINFO = "/usr/share/zoneinfo/";
const char* const TulNTPManager::LOCALTIME = "/etc/localtime";


TulNTPManager::TulNTPManager()
{
}


TulNTPManager::~TulNTPManager()
{
}


std::string TulNTPManager::getCurrentUtcDateTime() const
{
	return Poco::DateTimeFormatter::format(Poco::DateTime(), Poco::DateTimeFormat::ISO8601_FORMAT);
}


std::string TulNTPManager::getCurrentLocalDateTime() const
{
	return Poco::DateTimeFormatter::format(Poco::LocalDateTime(), Poco::DateTimeFormat::ISO8601_FORMAT);
}


void TulNTPManager::getCountriesFromFile(std::vector<std::vector<std::string>>& rows) const
{
	CountryFileConfiguration::Ptr pCountries(new CountryFileConfiguration);
	pCountries->getCountries(rows);
}


void TulNTPManager::getTimeZonesFromFile(std::vector<BACnetWS::NTPTimeZone>& zones) const
{
	TimeZoneFileConfiguration::Ptr pZones(new TimeZoneFileConfiguration);
	pZones->getTimeZones(zones);
}


void TulNTPManager::getAllTimeZones(std::vector<BACnetWS::NTPTimeZone>& zones) const
{
	// Every read of a zone, or of one of its properties, needs the whole list: the two tables are read
	// again only when one of them has changed (a new zone data package), not at every request.
	struct Cache
	{
		std::mutex mutex;
		std::string key;
		std::vector<BACnetWS::NTPTimeZone> zones;
	};
	static Cache cache;
	const std::string countriesStamp = fileStamp(SystemFiles::path(ConstNwSrvLinuxFiles::TZ_COUNTRIES));
	const std::string zonesStamp = fileStamp(SystemFiles::path(ConstNwSrvLinuxFiles::TIMEZONES));
	const std::string key = countriesStamp.empty() || zonesStamp.empty() ? std::string() : countriesStamp + "\n" + zonesStamp;
	{
		std::lock_guard<std::mutex> lock(cache.mutex);
		if (!key.empty() && key == cache.key)
		{
			zones.insert(zones.end(), cache.zones.begin(), cache.zones.end());
			return;
		}
	}

	std::vector<std::vector<std::string>> countries;
	getCountriesFromFile(countries);
	std::map<std::string, std::string> names;
	for (const std::vector<std::string>& country: countries)
		names[country[0]] = country[1];
	std::vector<BACnetWS::NTPTimeZone> read;
	getTimeZonesFromFile(read);
	for (BACnetWS::NTPTimeZone& zone: read)
	{
		const auto name = names.find(zone.properties.code);
		if (name != names.end())
			zone.properties.country = name->second;
	}
	zones.insert(zones.end(), read.begin(), read.end());
	std::lock_guard<std::mutex> lock(cache.mutex);
	cache.key = key;
	cache.zones = std::move(read);
}


void TulNTPManager::setCurrentDateTime(const std::string& value) const
{
	SystemFiles::Lines pieces = SystemFiles::splitLines(value, " ");
	std::vector<std::string> words = pieces.size() == 1 ? pieces.front() : std::vector<std::string>();
	// Only a date and a time of the documented form reach the date program, so that no value can
	// be read as one of its options.
	static const Poco::RegularExpression date("^[0-9]{1,4}-[0-9]{1,2}-[0-9]{1,2}$");
	static const Poco::RegularExpression time("^[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}$");
	if (words.size() != 2 || !date.match(words[0]) || !time.match(words[1]))
		ConfigValue::refuse("current-local-date-time", value);
	// Date and time in one run: a second run for the time could fail after the first had put the
	// clock at midnight of the new day. The program is looked up on PATH.
	TulLinuxCommandsNetwork runner;
	std::string output;
	const int status = runner.runProgram({"date", "--set", words[0] + " " + words[1]}, output);
	if (status != 0)
		throw Poco::SystemException("the date program did not set the clock", "wait status " + std::to_string(status));
}


void TulNTPManager::getNTPfromConfig(BACnetWS::NTPSetup& setup) const
{
	NTPFileConfiguration::Ptr pModel(new NTPFileConfiguration);
	pModel->getCurrentTimeZone(setup);
	std::vector<std::string> names = serverList(*pModel);
	std::string* candidates[] = {&setup.properties.candidate1, &setup.properties.candidate2,
		&setup.properties.candidate3, &setup.properties.candidate4};
	for (std::size_t i = 0; i < 4 && i < names.size(); ++i)
		*candidates[i] = names[i];
}


BACnetWS::NTPSetup TulNTPManager::getNTPSetup() const
{
	BACnetWS::NTPSetup setup;
	getNTPfromConfig(setup);
	return setup;
}


void TulNTPManager::checkZoneName(const std::string& zone)
{
	// Only a zone of the zone table (or UTC) whose file is compiled zone data: "localtime" or a
	// directory of the database would make /etc/localtime point at itself or at nothing.
	ConfigValue::requireZone("time-zone", zone);
}


void TulNTPManager::saveNTPToConfig(const BACnetWS::NTPSetup& setup) const
{
	checkZoneName(setup.properties.timeZone);
	std::vector<std::string> names;
	for (const std::string* candidate: {&setup.properties.candidate1, &setup.properties.candidate2,
		&setup.properties.candidate3, &setup.properties.candidate4})
	{
		// A server name holds no blank: surrounding blanks would split it in the quoted list.
		if (!Poco::trim(*candidate).empty())
			names.push_back(Poco::trim(*candidate));
	}
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	NTPFileConfiguration::Ptr pModel(new NTPFileConfiguration);
	setServers(*pModel, names);
	writeZoneAndServers(*pModel, &setup.properties.timeZone);
}


void TulNTPManager::setupNTP(const BACnetWS::NTPSetup& setup) const
{
	saveNTPToConfig(setup);
}


void TulNTPManager::saveNTPPropertyToConfig(const std::string& property, const std::string& text) const
{
	const std::string value = property == "time-zone" ? text : Poco::trim(text);
	static const char* const candidates[] = {"candidate1", "candidate2", "candidate3", "candidate4"};
	std::size_t position = 0;
	for (std::size_t i = 0; i < 4; ++i)
	{
		if (property == candidates[i])
			position = i + 1;
	}
	if (property == "time-zone")
		checkZoneName(value);
	if (position > 0)
		ConfigValue::requireHostName(property, value, false);

	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	NTPFileConfiguration::Ptr pModel(new NTPFileConfiguration);
	if (position > 0)
	{
		std::vector<std::string> current = serverList(*pModel);
		std::vector<std::string> names;
		if (current.empty())
			names.push_back(value);
		else
		{
			for (std::size_t i = 0; i < current.size() && i < 4; ++i)
				names.push_back(i + 1 == position ? value : current[i]);
			if (current.size() < position)
				names.push_back(value);
		}
		if (names.size() > 4)
			names.resize(4);
		setServers(*pModel, names);
	}
	writeZoneAndServers(*pModel, property == "time-zone" ? &value : nullptr);
}


} } } // namespace ZT::TovakWeb::NTP
