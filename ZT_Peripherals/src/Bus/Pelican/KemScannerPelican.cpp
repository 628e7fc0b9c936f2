//
// KemScannerPelican.cpp
//

#include "Bus/Pelican/KemScannerPelican.h"

#include "Bus/Pelican/PelicanApi.h"

#include <Poco/DOM/Node.h>
#include <Poco/Exception.h>

#include <algorithm>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

using Entity::DvMBusDiscover;

namespace
{
	// Finds a site's thermostats through its API and turns the XML replies into discovery rows.
	// The scan asks for a few attributes with an open selection, the details step for a long list
	// with one serial number; both hand the reply to processResult, which maps child elements to
	// row columns. The details step then merges the matching thermostat into the caller's row and
	// stores the reply as its payload.
	const char* const SCAN_PAYLOAD = "Run Action \"Get Details\" to get full payload information.";
	const char* const OBJECT_THERMOSTAT = "Thermostat";
	const char* const SCAN_VALUES = "serialNo;name;groupName;version";
	// Of these attributes only serialNo, name, groupName, version and runStatus get a column in
	// processResult; the others reach the row just as part of the payload.
	const char* const DETAIL_VALUES =
		"serialNo;name;groupName;system;heatSetting;coolSetting;fan;status;temperature;humidity;humidifySetting;"
		"dehumidifySetting;co2Setting;co2Level;setBy;frontKeypad;runStatus;statusDisplay;auxStatus;slaves;description;cycleRate;"
		"anticipationDegrees;calibrationOffset;heatStages;coolStages;fanStages;HeatNeedsFan;temperatureFormat;systemType;"
		"reversingValve;minHeatSetting;maxHeatSetting;minCoolSetting;maxCoolSetting;fanCirculationTime;heatingType;heating2Type;"
		"heatingAuxType;coolingType;cooling2Type;humidityControl;minSafeHumidity;maxSafeHumidity;allowKeypadDisable;weight;"
		"notificationSensitivity;notificationSetpoint;notificationUnreachable;minSafeTemp;maxSafeTemp;gateway;version;installDate;"
		"schedule;scheduleName;scheduleRepeat;scheduleSetTimes;scheduleMultipleSystem;scheduleMultipleFan";

	const int DETAILS_NO_THERMOSTAT = -1;
}

const char* const KemScannerPelican::MANUFACTURER = "Pelican Wireless Systems";

// The URL and the connection are held by reference: a change by their owner takes effect with the
// next request, and a temporary must not be passed.
KemScannerPelican::KemScannerPelican(int idDvBus, Poco::NotificationQueue* busQueue, const std::string& apiUrl,
	const DataPelicanConnection& connection):
	KemScanner(idDvBus, busQueue),
	_apiUrl(apiUrl),
	_connection(connection)
{
}

KemScannerPelican::~KemScannerPelican() = default;

bool KemScannerPelican::detailsNeeded() const
{
	return false;
}

bool KemScannerPelican::descBusManagerReady()
{
	return true;
}

bool KemScannerPelican::descPrepareForScanForDevices(NotificationPeripheralCommand*)
{
	return true;
}

void KemScannerPelican::descScanForDevices(std::vector<DvMBusDiscover>& found, Poco::Event*)
{
	std::string reply;
	// The parameters are appended with a leading "&", so _apiUrl must already contain the start of
	// a query. The selection has no serial number before its ":", which asks for every thermostat.
	sendPelicanRequest(_apiUrl + "&request=get&object=" + OBJECT_THERMOSTAT + "&selection=:&value=" + SCAN_VALUES, std::string(),
		std::string(), std::string(), reply, _connection);
	processResult(reply, found);
}

int KemScannerPelican::descGetDetailsFromDevice(DvMBusDiscover& row)
{
	const std::string address = row.vars[static_cast<std::size_t>(DvMBusDiscover::_COL_ADDRESS)].convert<std::string>();
	// An empty selection would select every thermostat of the site.
	if (address.empty())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	std::string reply;
	// Encoding keeps a serial number from altering the query: "A:1" is sent as "A%3A1", and only
	// the ":" appended after it stays a separator.
	sendPelicanRequest(_apiUrl + "&request=get&object=" + OBJECT_THERMOSTAT + "&selection=" + encodeQueryValue(address)
		+ ":&value=" + DETAIL_VALUES, std::string(), std::string(), std::string(), reply, _connection);
	std::vector<DvMBusDiscover> found;
	processResult(reply, found);
	// Only the row's own thermostat details it: a reply with others (a gateway that answers every
	// thermostat of the site) must not give the row another's serial number.
	const auto own = std::find_if(found.begin(), found.end(), [&address](const DvMBusDiscover& thermostat)
	{
		return thermostat.vars[static_cast<std::size_t>(DvMBusDiscover::_COL_ADDRESS)].convert<std::string>() == address;
	});
	// Nothing has been written to the row yet, so it stays as it was when its thermostat is not in
	// the reply.
	if (own == found.end())
		return DETAILS_NO_THERMOSTAT;

	// The row keeps its own key and what the scanner recorded; the thermostat's columns come from
	// the reply.
	const DvMBusDiscover& thermostat = *own;
	// Column 0 is the key, hence the start at 1.
	for (std::size_t column = 1; column < thermostat.vars.size() && column < row.vars.size(); ++column)
	{
		// A column that the reply left empty must not erase what the scan recorded.
		if (!thermostat.vars[column].isEmpty())
			row.setVar(static_cast<int>(column), thermostat.vars[column], true);
	}
	// This must follow the loop, which has just copied the scan's placeholder text into the
	// payload column. processResult has already cut any text before the XML declaration off the
	// reply.
	row.setVar(DvMBusDiscover::_COL_PAYLOAD, boundedPayload(reply), true);
	return 0;
}

bool KemScannerPelican::processResult(std::string& reply, std::vector<DvMBusDiscover>& found)
{
	// Cleared before parsing, so that an exception from the parser leaves no rows of an earlier
	// reply.
	found.clear();
	return processPelicanReply(reply, [&found](const Poco::XML::Node& object)
	{
		DvMBusDiscover row(false);
		row.setVar(DvMBusDiscover::_COL_MANUFACTURER, std::string(MANUFACTURER), true);
		row.setVar(DvMBusDiscover::_COL_PRODUCT_NAME, object.nodeName(), true);
		row.setVar(DvMBusDiscover::_COL_PAYLOAD, std::string(SCAN_PAYLOAD), true);
		row.setVar(DvMBusDiscover::_COL_ADDRESS, std::string(), true);
		std::string address;
		for (Poco::XML::Node* pChild = object.firstChild(); pChild != nullptr; pChild = pChild->nextSibling())
		{
			// Text nodes, such as the white space between elements, have no local name.
			if (pChild->localName().empty())
				continue;
			const std::string text = pChild->innerText();
			// An empty element leaves its column unset, which the merge in
			// descGetDetailsFromDevice relies on.
			if (text.empty())
				continue;
			const std::string& name = pChild->nodeName();
			if (name == "serialNo")
			{
				address = text;
				row.setVar(DvMBusDiscover::_COL_ADDRESS, text, true);
			}
			else if (name == "name")
				row.setVar(DvMBusDiscover::_COL_NAME, text, true);
			else if (name == "groupName")
				row.setVar(DvMBusDiscover::_COL_MEDIUM, text, true);
			else if (name == "version")
				row.setVar(DvMBusDiscover::_COL_VERSION, text, true);
			else if (name == "runStatus")
				row.setVar(DvMBusDiscover::_COL_STATUS, text, true);
		}
		// The callback also runs for the attribute elements, as they have a text node as child.
		// For a Thermostat with serialNo "A1" the first call finds the address and adds a row; the
		// call for serialNo itself sees only text, finds no address and adds none.
		if (!address.empty())
			found.push_back(row);
	});
}

std::string KemScannerPelican::boundedPayload(const std::string& reply)
{
	if (reply.size() <= PAYLOAD_LIMIT)
		return reply;
	// The reply is longer than the limit here, so reply[end] exists and is the first octet to be
	// cut off. If a three-octet character starts at 65535, the octet at 65536 is a continuation;
	// end moves back to 65535 and the whole character is dropped.
	std::size_t end = PAYLOAD_LIMIT;
	// Back over continuation octets (10xxxxxx), so that the cut falls before a whole character.
	while (end > 0 && (static_cast<unsigned char>(reply[end]) & 0xC0) == 0x80)
		--end;
	return reply.substr(0, end);
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
