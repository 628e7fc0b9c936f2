//
// TrendLogRecords.cpp
//

#include "Vendor4242/TrendLogPusher/TrendLogRecords.h"

#include "ZT_BACnet/Utility/ConvertIt.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_Utility/ConvertIt.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timezone.h>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::WS::MarkupFactory;

namespace {

// Turns the collected devices, their trend logs and the logged channels into nested markup, and
// tells for each of the three which BACnet properties are required. DataDevice::markup writes the
// device and calls the markup of its logs, which in turn call that of their channels; each level
// opens a composition and closes it itself. The found flag of a log decides whether it appears,
// and through the count also whether its device does. Optional properties are left out when they
// hold their marker for "no value".
const char* const SEPARATOR = ", ";

// The helpers below wrap a plain number or flag in a ValueContainer and come here, so that
// enumerations, booleans, dates and times all get their text from the same conversion.
std::string textOf(const ValueContainer& value)
{
	std::string text;
	return value.getString(text, SEPARATOR, false);
}

std::string enumText(unsigned int number)
{
	ValueContainer value;
	value.setEnum(number);
	return textOf(value);
}

std::string boolText(bool flag)
{
	ValueContainer value;
	value.setBool(flag);
	return textOf(value);
}

// Names the element by BACnet object type and property id, whereas the other markup calls here
// pass a base type and a literal name.
void property(MarkupFactory& writer, BACNET_OBJECT_TYPE type, BACNET_PROPERTY_ID id, const std::string& value, bool array = false)
{
	writer.markup(type, id, value, true, array, false);
}

// The name is a number: the instance for a device, the position counted from 1 for logs and
// channels. The caller has to close the composition.
void openComposition(MarkupFactory& writer, unsigned int name, bool array)
{
	writer.markup(MarkupFactory::BASE_COMPOSITION, std::to_string(name), false, array, BACNET_DT_NULL, false);
}

} // namespace

// ---- channel

bool DataChannel::Properties::isRequired(BACNET_PROPERTY_ID property)
{
	// Knows only the listed properties and throws for any other id, unlike the versions for logs
	// and devices, which answer false. A property newly read for channels has to be added here
	// too.
	switch (property)
	{
	case PROP_MODEL_NAME:
	case PROP_OBJECT_NAME:
	case PROP_VENDOR_IDENTIFIER:
	case PROP_VENDOR_NAME: return true;
	case PROP_MAX_PRES_VALUE:
	case PROP_RELIABILITY:
	case PROP_UNITS: return false;
	default: throw Poco::InvalidArgumentException();
	}
}

// In the initializers the name outside the brackets is the member and the one inside is the
// parameter. The device identifier is kept beside the reference because getHexIdentifier needs
// both.
DataChannel::DataChannel(const ObjectIdentifier& deviceIdentifier, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference):
	reference(reference), deviceIdentifier(deviceIdentifier)
{
}

void DataChannel::markup(MarkupFactory& writer, unsigned int position, bool arrayFlag) const
{
	openComposition(writer, position, arrayFlag);
	std::string identifier;
	writer.markup(MarkupFactory::BASE_OCTET_STRING, "unique-idetnifier", reference.getHexIdentifier(deviceIdentifier, identifier), true, false,
		BACNET_DT_NULL, false);
	property(writer, OBJECT_DEVICE, PROP_VENDOR_IDENTIFIER, std::to_string(properties.vendorIdentifier));
	property(writer, OBJECT_DEVICE, PROP_VENDOR_NAME, properties.vendorName);
	property(writer, OBJECT_DEVICE, PROP_MODEL_NAME, properties.modelName);
	writer.markup(MarkupFactory::BASE_STRING, "device-name", properties.deviceName, true, false, BACNET_DT_NULL, false);
	// Name, reliability, units and maximum belong to the logged object, so they are written under
	// its own type and not as device properties.
	const BACNET_OBJECT_TYPE type = reference.getObjectIdentifier().getObjectType();
	property(writer, type, PROP_OBJECT_NAME, properties.objectName);
	// 65535 stands for "not known" here and for the units, as 4294967295 does for the maximum;
	// such a property is left out. A reliability of 0 is a real value and is written.
	if (properties.reliability < 65535) property(writer, type, PROP_RELIABILITY, enumText(static_cast<unsigned int>(properties.reliability)));
	if (properties.units != 65535) property(writer, type, PROP_UNITS, enumText(static_cast<unsigned int>(properties.units)));
	if (properties.maxPresValue != 4294967295u) property(writer, type, PROP_MAX_PRES_VALUE, std::to_string(properties.maxPresValue));
	writer.closeOpenMarkup();
}

// ---- trend log

bool DataTrendLog::Properties::isRequired(BACNET_PROPERTY_ID property)
{
	// Properties outside this list, such as the interval settings, may be missing without the log
	// being incomplete; markup then has to cope with their absence.
	switch (property)
	{
	case PROP_OBJECT_NAME:
	case PROP_BUFFER_SIZE:
	case PROP_ENABLE:
	case PROP_RECORD_COUNT:
	case PROP_TOTAL_RECORD_COUNT: return true;
	default: return false;
	}
}

// The key converts to the identifier of the log object alone, so the device identifier is built
// separately from the key's device instance.
DataTrendLog::DataTrendLog(const ZT::BACnet::Client::DataObjectKey& key, const Poco::Timestamp& lastUploaded):
	lastUploaded(ObjectIdentifier(key),
		ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, key.deviceInstance)), lastUploaded)
{
}

DataTrendLog::DataTrendLog(const ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded& lastUploaded):
	lastUploaded(lastUploaded)
{
}

bool DataTrendLog::isLog(const ObjectIdentifier& device, const ObjectIdentifier& object) const
{
	// Both parts are compared because an object instance is unique only within its device: trend
	// log 5 of device 10 is not trend log 5 of device 20. The cast compares type and instance
	// together as one number.
	return static_cast<uint32_t>(lastUploaded.getDeviceIdentifier()) == static_cast<uint32_t>(device)
		&& static_cast<uint32_t>(lastUploaded.getObjectIdentifier()) == static_cast<uint32_t>(object);
}

void DataTrendLog::markup(MarkupFactory& writer, unsigned int position, bool arrayFlag) const
{
	// A log that was not found writes nothing but still uses up its position, so with the second
	// of three logs missing the names are 1 and 3.
	if (!found) return;
	openComposition(writer, position, arrayFlag);
	property(writer, OBJECT_TRENDLOG, PROP_OBJECT_NAME, properties.objectName);
	property(writer, OBJECT_TRENDLOG, PROP_ENABLE, boolText(properties.enable));
	std::string number;
	property(writer, OBJECT_TRENDLOG, PROP_LOGGING_TYPE, ZT::Utility::ConvertIt::setInt(properties.loggingType, number), true);
	property(writer, OBJECT_TRENDLOG, PROP_BUFFER_SIZE, std::to_string(properties.bufferSize));
	property(writer, OBJECT_TRENDLOG, PROP_RECORD_COUNT, std::to_string(properties.recordCount));
	property(writer, OBJECT_TRENDLOG, PROP_TOTAL_RECORD_COUNT, std::to_string(properties.totalRecordCount));
	// A negative value means the setting is not known. Interval and offset are then left out with
	// it; 0 is written as false and a positive value as true.
	if (properties.alignIntervals >= 0)
	{
		property(writer, OBJECT_TRENDLOG, PROP_ALIGN_INTERVALS, boolText(properties.alignIntervals != 0));
		property(writer, OBJECT_TRENDLOG, PROP_LOG_INTERVAL, std::to_string(properties.logInterval), true);
		property(writer, OBJECT_TRENDLOG, PROP_INTERVAL_OFFSET, std::to_string(properties.intervalOffset));
	}
	// Only the values up to 2 are sent; a larger one leaves the property out.
	if (properties.proprietaryType <= 2)
		property(writer, OBJECT_TRENDLOG, static_cast<BACNET_PROPERTY_ID>(512), enumText(static_cast<unsigned int>(properties.proprietaryType)));
	writer.markup(MarkupFactory::BASE_ARRAY, "channels", false, false, BACNET_DT_NULL, false);
	// The array flag goes to the first entry only, and only when there are several: three channels
	// get true, false, false, a single one gets false.
	for (std::size_t i = 0; i < channels.size(); ++i)
		channels[i].markup(writer, static_cast<unsigned int>(i + 1), i == 0 && channels.size() >= 2);
	writer.closeOpenMarkup();
	// The call before ended "channels"; this one ends the log's own composition, which keeps the
	// caller's nesting intact.
	writer.closeOpenMarkup();
}

// ---- device

bool DataDevice::Properties::isRequired(BACNET_PROPERTY_ID property)
{
	// Description, location and the clock properties are not required; markup tests the first two
	// for empty text and the date for year 0.
	switch (property)
	{
	case PROP_MODEL_NAME:
	case PROP_OBJECT_NAME:
	case PROP_SYSTEM_STATUS:
	case PROP_VENDOR_IDENTIFIER:
	case PROP_VENDOR_NAME: return true;
	default: return false;
	}
}

DataDevice::DataDevice(unsigned int instance): instance(instance)
{
}

void DataDevice::setLoggersFound(bool found)
{
	// Sets the flag for all logs at once; it governs both the markup here and whether the records
	// of a log are read for an upload.
	for (DataTrendLog& log: trendLogs) log.found = found;
}

unsigned int DataDevice::getFoundLoggerCnt() const
{
	unsigned int count = 0;
	for (const DataTrendLog& log: trendLogs)
		if (log.found) ++count;
	return count;
}

// Not const, because the clock properties are refreshed in the device while it is written.
void DataDevice::markup(MarkupFactory& writer, bool arrayFlag, bool ownDevice)
{
	const unsigned int found = getFoundLoggerCnt();
	// A device without found logs writes nothing at all, not even an empty composition; the own
	// device is exempt.
	if (found == 0 && !ownDevice) return;
	openComposition(writer, instance, arrayFlag);
	property(writer, OBJECT_DEVICE, PROP_SYSTEM_STATUS, enumText(static_cast<unsigned int>(properties.systemStatus)));
	property(writer, OBJECT_DEVICE, PROP_VENDOR_IDENTIFIER, std::to_string(properties.vendorIdentifier));
	property(writer, OBJECT_DEVICE, PROP_VENDOR_NAME, properties.vendorName);
	property(writer, OBJECT_DEVICE, PROP_MODEL_NAME, properties.modelName);
	property(writer, OBJECT_DEVICE, PROP_OBJECT_NAME, properties.objectName);
	if (!properties.description.empty()) property(writer, OBJECT_DEVICE, PROP_DESCRIPTION, properties.description);
	if (!properties.location.empty()) property(writer, OBJECT_DEVICE, PROP_LOCATION, properties.location);
	// The stored date only tells whether the clock properties are sent. The values written are
	// this computer's date and time at the moment of writing, and they replace the stored ones.
	if (properties.localDate.year != 0)
	{
		const Poco::LocalDateTime now;
		ZT::BACnet::Utility::ConvertIt::getBACnetDate(now, properties.localDate);
		ZT::BACnet::Utility::ConvertIt::getBACnetTime(now, properties.localTime);
		// Poco gives seconds, positive east of Greenwich, while BACnet counts minutes, positive to
		// the west. An offset of 3600 seconds thus becomes -60.
		properties.utcOffset = now.tzd() / -60;
		ValueContainer date;
		date.setDate(properties.localDate);
		property(writer, OBJECT_DEVICE, PROP_LOCAL_DATE, textOf(date));
		ValueContainer time;
		time.setTime(properties.localTime);
		property(writer, OBJECT_DEVICE, PROP_LOCAL_TIME, textOf(time));
		std::string offset;
		property(writer, OBJECT_DEVICE, PROP_UTC_OFFSET, ZT::Utility::ConvertIt::setInt(properties.utcOffset, offset));
	}
	// Taken from this computer's time zone and written for every device that gets this far,
	// whether or not it has a stored date.
	properties.daylightSavingsStatus = Poco::Timezone::isDst(Poco::Timestamp());
	property(writer, OBJECT_DEVICE, PROP_DAYLIGHT_SAVINGS_STATUS, boolText(properties.daylightSavingsStatus));
	// The own device ends without this list; for others it holds the found logs, of which there is
	// at least one after the check at the top.
	if (!ownDevice)
	{
		writer.markup(MarkupFactory::BASE_LIST, "loggers", false, false, BACNET_DT_NULL, false);
		for (std::size_t i = 0; i < trendLogs.size(); ++i) trendLogs[i].markup(writer, static_cast<unsigned int>(i + 1), i == 0 && found >= 2);
		writer.closeOpenMarkup();
	}
	writer.closeOpenMarkup();
}

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT
