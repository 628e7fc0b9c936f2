//
// NTPGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Networking/NTPGetHandlerHelper.h"

#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/NTP/TulNTPManager.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using TulNTPManager = ::ZT::TovakWeb::NTP::TulNTPManager;

namespace
{
	// Answers GET requests for the time area by picking a node from the path, reading it and
	// writing it as a document. The markup methods read their data before DocumentReply starts, so
	// a failed read returns false with the response untouched and markupPath() can still send an
	// error. The getters turn exceptions into false, except those of the zone list, which pass
	// through unless getNTP() catches them.
	template <class Node>
	bool markupRead(const Options& options, Poco::Net::HTTPServerResponse& response, bool (*read)(Node&),
		const std::string& property)
	{
		Node node;
		if (!read(node))
			return false;
		DocumentReply::write(options, response, false,
			[&](MarkupFactory& factory) { node.markup(factory, false, true, property); });
		return true;
	}
}

NTPGetHandlerHelper::~NTPGetHandlerHelper()
{
}

bool NTPGetHandlerHelper::getNtpSetup(NTPSetup& record)
{
	try
	{
		// The read comes before the assignment, so a read that throws leaves record as it was.
		record = TulNTPManager().getNTPSetup();
		return true;
	}
	catch (...)
	{
		return false;
	}
}

bool NTPGetHandlerHelper::getCurrentDateTime(NTPCurrentDateTime& record)
{
	try
	{
		const TulNTPManager manager;
		// Filled field by field: if reading the local time throws, record already holds the UTC
		// time although false is returned.
		record.properties.currentUtcDateTime = manager.getCurrentUtcDateTime();
		record.properties.currentLocalDateTime = manager.getCurrentLocalDateTime();
		return true;
	}
	catch (...)
	{
		return false;
	}
}

std::vector<NTPTimeZone> NTPGetHandlerHelper::getAllTimeZones()
{
	// The zone table's entries get their country names from the country table; UTC, which has no
	// country, is put in front only afterwards so that its "-" stays.
	std::vector<NTPTimeZone> zones;
	TulNTPManager().getAllTimeZones(zones);
	NTPTimeZone utc;
	utc.properties.timeZone = "UTC";
	utc.properties.code = "-";
	utc.properties.country = "-";
	utc.properties.comments = "-";
	zones.insert(zones.begin(), utc);
	return zones;
}

bool NTPGetHandlerHelper::getTimeZone(NTPTimeZone& record, const std::string& name)
{
	for (const NTPTimeZone& zone: getAllTimeZones())
	{
		// The match is exact, including case, and "UTC" is found through the entry that
		// getAllTimeZones() puts in front.
		if (zone.properties.timeZone == name)
		{
			record = zone;
			return true;
		}
	}
	return false;
}

bool NTPGetHandlerHelper::getNTP(NTP& record)
{
	try
	{
		// Built aside, so that record changes only after the zone list has been read.
		NTP area;
		// The results of these two reads are ignored: a failed setup or clock does not fail the
		// area, while an exception from the zone list does.
		getNtpSetup(area.properties.ntpSetup);
		getCurrentDateTime(area.properties.currentDateTime);
		area.properties.timeZones = getAllTimeZones();
		record = area;
		return true;
	}
	catch (...)
	{
		return false;
	}
}

bool NTPGetHandlerHelper::markupNtpSetup(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupRead(options, response, &getNtpSetup, property);
}

bool NTPGetHandlerHelper::markupCurrentDateTime(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupRead(options, response, &getCurrentDateTime, property);
}

bool NTPGetHandlerHelper::markupTimeZone(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& name, const std::string& property)
{
	NTPTimeZone zone;
	if (!getTimeZone(zone, name))
		return false;
	DocumentReply::write(options, response, false,
		[&](MarkupFactory& factory) { zone.markup(factory, false, true, property); });
	return true;
}

void NTPGetHandlerHelper::markupAllTimezones(const Options& options, Poco::Net::HTTPServerResponse& response, bool root)
{
	// Read before the reply is created, so an exception here leaves the response unsent.
	const std::vector<NTPTimeZone> zones = getAllTimeZones();
	DocumentReply::write(options, response, false, [&](MarkupFactory& factory)
	{
		// Only the collection can be the document's root; the zones inside it pass false.
		factory.markup(MarkupFactory::BASE_COLLECTION, "", "", false, false, BACNET_DT_NULL, root);
		for (const NTPTimeZone& zone: zones)
			zone.markup(factory, false, false, "");
		factory.closeOpenMarkup();
	});
}

bool NTPGetHandlerHelper::markupNTP(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	NTP area;
	if (!getNTP(area))
		return false;
	DocumentReply::write(options, response, false, [&](MarkupFactory& factory) { area.markup(factory, false, true); });
	return true;
}

void NTPGetHandlerHelper::markupPath(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::vector<std::string>& segments)
{
	// An index past the end gives an empty string, which the markup methods take as a request for
	// the whole node.
	const auto segment = [&segments](std::size_t index) { return index < segments.size() ? segments[index] : std::string(); };
	if (segments.size() <= 2)
	{
		if (options.alt == "plain")
			Errors::sendErrorNotRepresentable(options, response);
		else if (!markupNTP(options, response))
			Errors::sendDataNotFound(options, response);
		return;
	}
	const std::string& node = segments[2];
	// A node and its member: a segment beyond names no child.
	const bool beyondMember = segments.size() > 4;
	bool written = false;
	if (node == "ntp-setup" && !beyondMember)
		written = markupNtpSetup(options, response, segment(3));
	else if (node == "current-date-time" && !beyondMember)
		written = markupCurrentDateTime(options, response, segment(3));
	else if (node == "time-zones" && segments.size() == 3)
	{
		markupAllTimezones(options, response, true);
		written = true;
	}
	else if (node == "time-zones")
	{
		// A zone's name has one part (UTC), two (area/city) or three (area/region/city); the segment after
		// the name is the property, and nothing lies below it. The longest name that the list holds wins.
		for (std::size_t parts = 3; parts >= 1 && !written; --parts)
		{
			// Needs every part of the name and at most one segment after it. For
			// time-zones/Europe/Berlin (five segments in all) three parts are skipped, two give
			// "Europe/Berlin" without a property, and only if that is not listed does one part try
			// "Europe" with property "Berlin". With "code" appended, three parts try
			// "Europe/Berlin/code" first, then two give "Europe/Berlin" with property "code".
			if (segments.size() < 3 + parts || segments.size() > 4 + parts)
				continue;
			std::string name = segments[3];
			for (std::size_t i = 1; i < parts; ++i)
				name += "/" + segments[3 + i];
			written = markupTimeZone(options, response, name, segment(3 + parts));
		}
	}
	// Still false for an unknown node, a segment too many, a failed read or an unlisted zone; none
	// of these has started a document.
	if (!written)
		Errors::sendDataNotFound(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
