//
// AppTrendLogPusher.cpp
//

#include "Vendor4242/TrendLogPusher/AppTrendLogPusher.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace App {
namespace Vendor4242 {
namespace TrendLogPusher {

using ZT::BACnet::Client::DataObjectKey;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::Client::DataPropertyRef;
using ZT::BACnet::Client::DataResponseRPM;
using ZT::BACnet::Client::NotificationRequestRPM;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::ValueContainer;
using ZT::Utility::LogHelper;

namespace {

// Index that asks for a property as a whole instead of one element, so the read of
// PROP_OBJECT_LIST brings the complete list.
const int ALL = -1;
// A result whose error class has this value carries a usable value; failed() treats any other
// class as an error.
const int NO_ERROR_CLASS = 65535;
const unsigned int LOG_UPLOAD_FAILED = 2410;

ObjectIdentifier objectId(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

// A value's text; none for a NULL value, whose display text "NULL" would otherwise become an FTP login or
// working directory.
std::string text(const ValueContainer& value)
{
	std::string out;
	if (value.getType() == BACNET_DT_NULL) return out;
	return value.getString(out, ", ", false);
}

// Puts several properties of one object into a single request. The results come back per property,
// each with its own error, so callers test them with failed() before taking a value.
NotificationRequestRPM::Parameter request(const ObjectIdentifier& object, std::initializer_list<BACNET_PROPERTY_ID> properties)
{
	NotificationRequestRPM::Parameter parameter(object);
	for (BACNET_PROPERTY_ID property: properties) parameter.properties.emplace_back(property, ALL);
	return parameter;
}

bool failed(const DataResponseRPM::PropertyValue& result)
{
	return static_cast<int>(result.error.errorClass) != NO_ERROR_CLASS;
}

}

// The members are initialised in the order the header declares them, so _collection and _appDevice
// exist before _document is constructed with them. The storage callbacks capture just the instance
// number, while the document's page reader captures this and calls syncRR on the app.
AppTrendLogPusher::AppTrendLogPusher(ReceiverType receiverType, int idAppInstance):
	AppBase(idAppInstance),
	_receiverType(receiverType),
	_collection(
		[idAppInstance](const ValueContainer& value) {
			AppBase::dbUpdatePropertyInstance(idAppInstance, _PROPERTY_ID_LOGGERS, value, 4294967295u);
		},
		[idAppInstance](ValueContainer& value) { AppBase::dbGetPropertyInstance(idAppInstance, _PROPERTY_ID_LOGGERS, value); }),
	_appDevice(getBACnetServerDeviceInstance()),
	_collectMode(0),
	_rescanMinutes(0),
	_retryCount(0),
	_document(_collection, _appDevice,
		[this](const DataPropertyKey& key, const TrendLogDocument::Range& range, TrendLogDocument::Page& page,
			ZT::BACnet::DataError* error) { return syncRR(key, range, page, error); })
{
	_document.receiverType = receiverType;
}

AppTrendLogPusher::~AppTrendLogPusher()
{
}

const std::string& AppTrendLogPusher::appName() const
{
	static const std::string name("AppTrendLogPusher ");
	return name;
}

std::string AppTrendLogPusher::hubHostSuffix()
{
	return TrendLogPusher::hubHostSuffix();
}

ZT::BACnet::WS::MarkupFactory* AppTrendLogPusher::createMarkupFactory(std::ostream& stream) const
{
	return _document.createMarkupFactory(stream);
}

// Two parameter layouts feed the same settings: the FTP one has at least 23 positions, the hub one
// at least 11. The order matters at the end: startFrom must be set before the loggers are merged,
// because initLoggers raises their times to it.
void AppTrendLogPusher::getParameters()
{
	std::vector<ValueContainer> values;
	getProperties(values);
	// Fixed before the receiver type may change to the hub further down, so at() keeps reading FTP
	// positions through the whole method: the loggers then still come from position 20, not 8.
	const bool ftp = _receiverType == RECEIVER_ULVENOR;
	const std::size_t minimum = ftp ? 23 : 11;
	if (values.size() < minimum)
	{
		printLine(std::cout, "AppTrendLogPusher: properties.size()=" + std::to_string(values.size()) + ". Minimum "
			+ std::to_string(minimum) + " parameters required");
		throw Poco::InvalidArgumentException("To few App parameters");
	}
	TrendLogDocument& d = _document;
	// These three hold for the hub layout, which has no parameters for them; the FTP layout
	// overwrites them.
	d.markupFormat = 1;
	d.resolveNames = true;
	d.formatted = false;

	// Positions of the FTP layout, or of the hub layout where it has the parameter.
	auto at = [&](int ftpPosition, int hubPosition) -> const ValueContainer& {
		return values.at(static_cast<std::size_t>(ftp ? ftpPosition : hubPosition));
	};
	if (ftp)
	{
		d.sendLog.parentIdentifier = values[0].getUInt();
		values[1].getCharString(d.sendLog.siteIdentifier);
		values[2].getCharString(d.sendLog.siteName);
		values[3].getCharString(d.sendLog.fileTag);
		values[4].getCharString(d.sendLog.x7hubUser);
		d.markupFormat = static_cast<int>(values[5].getEnum());
		// Formats up to 4 pass; 7, for example, becomes 0, for which uploadFileName gives ".xml"
		// when nothing is compressed.
		if (d.markupFormat > 4) d.markupFormat = 0;
		ZT::BACnet::DataType::BitString bits;
		values[6].getBitString(bits);
		// The number of bits is checked before a bit is read, so a short bit string switches the
		// option off: with one bit used, resolveNames follows bit 0 and formatted is false.
		d.resolveNames = bits.getBitsUsed() > 0 && bits.getBit(0);
		d.formatted = bits.getBitsUsed() > 1 && bits.getBit(1);
		d.alwaysSendDevices = values[7].getUInt() != 0;
		d.compression = static_cast<int>(values[13].getEnum());
		// With an empty user uploadToFtp skips the login, and with an empty directory it skips the
		// change of directory.
		_ftpServer.user = text(values[15]);
		_ftpServer.password = text(values[16]);
		_ftpServer.directory = text(values[17]);
	}
	_schedule.intervalMinutes = at(8, 0).getUInt();
	_schedule.offsetSeconds = at(9, 1).getUInt();
	_schedule.retries = at(10, 2).getUInt();
	_schedule.retryMinutes = at(11, 3).getUInt();
	_ftpServer.server = text(at(14, 4));
	if (!ftp) values[5].getCharString(d.sendLog.siteIdentifier);
	_collectMode = static_cast<int>(at(18, 6).getEnum());
	_rescanMinutes = at(19, 7).getUInt();
	// Needs all four schedule values, so it follows them. With an interval of 15 minutes, 5
	// retries and 5 minutes between them, 15 <= 25 cuts the retries to 15 / 5 = 3; a retry wait of
	// 15 minutes or more sets them to 0.
	_schedule.normalise();

	// A server text with the hub suffix turns the FTP app into a hub uploader: the FTP user
	// becomes the site identifier and the format settings return to those of the hub layout. The
	// document holds its own receiver type, so both are changed together.
	if (ftp && _ftpServer.server.find(hubHostSuffix()) != std::string::npos)
	{
		_receiverType = RECEIVER_MS_AZURE;
		d.receiverType = RECEIVER_MS_AZURE;
		d.sendLog.siteIdentifier = _ftpServer.user;
		d.markupFormat = 1;
		d.resolveNames = true;
		d.formatted = false;
	}

	const ValueContainer& loggersValue = at(20, 8);
	std::vector<TrendLogCollection::LastUploaded> loggers;
	if (loggersValue.getType() == BACNET_DT_NULL)
	{
		printLine(std::cout, LogHelper::timeStamp(false) + " TL_UPLOADER getParameters(), There are no loggers...NULL");
	}
	else
	{
		loggers = TrendLogCollection::loggersOf(loggersValue);
		printLine(std::cout, LogHelper::timeStamp(false) + " TL_UPLOADER getParameters(), loggers.size() = " + std::to_string(loggers.size()));
	}

	const ValueContainer& blackList = at(21, 9);
	// A value of another type, such as NULL, leaves the present black list as it is.
	if (blackList.getType() == BACNET_DT_DEVICE_OBJECT_REFERENCE)
	{
		_collection.blackList.clear();
		blackList.getValues(_collection.blackList);
	}

	const ValueContainer& startFrom = at(22, 10);
	// Zero sets no lower limit, and a NULL parameter leaves it at that. A value that is neither
	// NULL nor a date and time throws before any logger is merged.
	_collection.startFrom = Poco::Timestamp(0);
	if (startFrom.getType() != BACNET_DT_NULL)
	{
		ZT::BACnet::DataType::BACnetDateTime time;
		if (startFrom.getType() != BACNET_DT_DATE_TIME) throw Poco::BadCastException("start-from is no date and time");
		startFrom.getValue(time);
		_collection.startFrom = time.getTimestamp();
		printLine(std::cout, LogHelper::timeStamp(false) + " Start from=\""
			+ Poco::DateTimeFormatter::format(_collection.startFrom, Poco::DateTimeFormat::SORTABLE_FORMAT) + "\"\n");
		// One second back, in microseconds: a start at 12:00:00 becomes 11:59:59. Logs count as
		// uploaded up to that time, so a record stamped exactly 12:00:00 is still later. Zero is
		// left alone, as it would turn negative.
		if (_collection.startFrom > Poco::Timestamp(0)) _collection.startFrom -= 1000000;
	}
	_collection.initLoggers(loggers, false);
}

// Only a count above 0 stores the times and marks the document; 0 and -1 leave both as they are.
// The count differs by mode: the stored list counts the entries it walked, the other two count
// newly found logs.
int AppTrendLogPusher::collectTrendLogs()
{
	int result;
	if (_collectMode == 0) result = collectTrendLogsFromParameterList();
	else if (_collectMode == 1) result = collectTrendLogsFromDevice(getBACnetServerDeviceInstance());
	else result = collectNetworkedTrendLogs();
	if (result > 0)
	{
		_collection.dbUpdateLastRetrievedTimestamps();
		_document.devicesCollected = true;
	}
	// The next scan is timed from now whatever the result, so a failed scan is repeated after a
	// full rescan period.
	if (_rescanMinutes != 0)
	{
		_nextCollect.update();
		// The cast comes first so that the product is computed in 64 bits: 72 minutes are
		// 4,320,000,000 microseconds, more than 32 bits hold.
		_nextCollect += static_cast<Poco::Clock::ClockDiff>(_rescanMinutes) * 60 * 1000000;
	}
	return result;
}

// Returns the number of entries walked: known logs and entries of other object types count,
// black-listed logs do not. A log that cannot be read ends the walk with -1, while a device that
// cannot be read is only reported on the console.
int AppTrendLogPusher::collectTrendLogsFromParameterList()
{
	int count = 0;
	for (DataDevice& device: _collection.devices)
	{
		// collectTrendLog may append to the list it reads; walk it by position.
		for (std::size_t i = 0; i < device.trendLogs.size(); ++i)
		{
			// Copies, because an append in collectTrendLog can move the list's elements.
			const ObjectIdentifier object = device.trendLogs[i].lastUploaded.getObjectIdentifier();
			const ObjectIdentifier deviceId = device.trendLogs[i].lastUploaded.getDeviceIdentifier();
			const BACNET_OBJECT_TYPE type = object.getObjectType();
			if (type == OBJECT_TRENDLOG || type == OBJECT_TREND_LOG_MULTIPLE)
			{
				if (_collection.isBlackList(BACnetDeviceObjectReference(object, deviceId))) continue;
				if (collectTrendLog(DataObjectKey(device.instance, object), device.trendLogs) < 0) return -1;
			}
			++count;
		}
		if (!collectDevice(device)) printLine(std::cout, LogHelper::timeStamp(false) + "collectDevice() FAILED");
	}
	return count;
}

// Returns the number of new logs, 0 for a black-listed device and -1 when a read fails. A device
// not yet in the collection is built up in created and added only after its reads have succeeded,
// so an abort leaves no half-filled device behind. A device without trend logs is not added.
int AppTrendLogPusher::collectTrendLogsFromDevice(unsigned int deviceInstance)
{
	const ObjectIdentifier deviceId = objectId(OBJECT_DEVICE, deviceInstance);
	if (_collection.isBlackList(BACnetDeviceObjectReference(deviceId, deviceId))) return 0;

	auto existing = std::find_if(_collection.devices.begin(), _collection.devices.end(),
		[deviceInstance](const DataDevice& device) { return device.instance == deviceInstance; });
	// collectTrendLog skips logs that are marked as found; clearing the marks makes this scan read
	// them again.
	if (existing != _collection.devices.end()) existing->setLoggersFound(false);

	ValueContainer objectList;
	ZT::BACnet::DataError error;
	if (syncRP(DataPropertyKey(deviceInstance, OBJECT_DEVICE, deviceInstance, PROP_OBJECT_LIST, ALL), objectList, &error) != 1)
		return -1;
	std::vector<ObjectIdentifier> objects;
	objectList.getValues(objects);

	std::unique_ptr<DataDevice> created;
	int count = 0;
	for (const ObjectIdentifier& object: objects)
	{
		const BACNET_OBJECT_TYPE type = object.getObjectType();
		if (type != OBJECT_TRENDLOG && type != OBJECT_TREND_LOG_MULTIPLE) continue;
		if (existing == _collection.devices.end() && !created) created.reset(new DataDevice(deviceInstance));
		// The reference into the collection stays valid because _collection.devices grows only
		// after the loop.
		DataDevice& record = created ? *created : *existing;
		if (_collection.isBlackList(BACnetDeviceObjectReference(object, deviceId))) continue;
		const int result = collectTrendLog(DataObjectKey(deviceInstance, object), record.trendLogs);
		if (result < 0) return -1;
		if (result == 1)
		{
			++count;
			// 6 is above the limit of 5 tested after the loop, so a known device that gained a log
			// has its own properties read again.
			if (!created) record.properties.systemStatus = 6;
		}
	}
	DataDevice* record = created ? created.get() : (existing != _collection.devices.end() ? &*existing : nullptr);
	if (record && record->properties.systemStatus > 5 && !collectDevice(*record)) return -1;
	if (created) _collection.devices.push_back(*created);
	return count;
}

// Sums the new logs of the devices that answer. The first device that fails ends the walk with its
// negative result; devices collected before it stay in the collection.
int AppTrendLogPusher::collectNetworkedTrendLogs()
{
	std::vector<ZT::BACnet::Client::DataResponseWhoIs> answers;
	ZT::BACnet::DataError error;
	// 4194303 is the largest number that fits the 22 bits of a BACnet instance.
	if (syncWhoIs(ZT::BACnet::DataType::BACnetAddress(), 1, 4194303, answers, &error) != 1) return -1;
	int sum = 0;
	for (const auto& answer: answers)
	{
		const int result = collectTrendLogsFromDevice(answer.deviceInstance);
		if (result < 0) return result;
		sum += result;
	}
	return sum;
}

// Fills the properties from one read. An error on a required property ends it with false; an error
// on another one keeps the value the record had before.
bool AppTrendLogPusher::collectDevice(DataDevice& device)
{
	std::vector<DataResponseRPM> answer;
	ZT::BACnet::DataError error;
	const int result = syncRPM(device.instance,
		{request(objectId(OBJECT_DEVICE, device.instance),
			{PROP_SYSTEM_STATUS, PROP_VENDOR_NAME, PROP_VENDOR_IDENTIFIER, PROP_MODEL_NAME, PROP_OBJECT_NAME, PROP_DESCRIPTION,
				PROP_LOCATION, PROP_LOCAL_DATE, PROP_LOCAL_TIME, PROP_UTC_OFFSET, PROP_DAYLIGHT_SAVINGS_STATUS})},
		answer, &error);
	if (result != 1 || answer.empty()) return false;
	DataDevice::Properties& p = device.properties;
	for (const DataResponseRPM::PropertyValue& value: answer.front().values)
	{
		const BACNET_PROPERTY_ID property = value.property.propertyIdentifier;
		if (failed(value))
		{
			if (DataDevice::Properties::isRequired(property)) return false;
			continue;
		}
		switch (property)
		{
		case PROP_SYSTEM_STATUS: p.systemStatus = static_cast<int>(value.value.getEnum()); break;
		case PROP_VENDOR_NAME: p.vendorName = text(value.value); break;
		case PROP_VENDOR_IDENTIFIER: p.vendorIdentifier = static_cast<Poco::UInt16>(value.value.getUInt()); break;
		case PROP_MODEL_NAME: p.modelName = text(value.value); break;
		case PROP_OBJECT_NAME: p.objectName = text(value.value); break;
		case PROP_DESCRIPTION: p.description = text(value.value); break;
		case PROP_LOCATION: p.location = text(value.value); break;
		case PROP_LOCAL_DATE: value.value.getDate(p.localDate); break;
		case PROP_LOCAL_TIME: value.value.getTime(p.localTime); break;
		case PROP_UTC_OFFSET: p.utcOffset = value.value.getInt(); break;
		case PROP_DAYLIGHT_SAVINGS_STATUS: p.daylightSavingsStatus = value.value.getBool(); break;
		default: break;
		}
	}
	return true;
}

// Returns 1 for a new log, 0 for a known one and -1 when a read fails. It works on a copy that is
// written back or appended only after the properties and the channels have been read, so a failure
// leaves the list as it was.
int AppTrendLogPusher::collectTrendLog(const DataObjectKey& key, std::vector<DataTrendLog>& trendLogs)
{
	const ObjectIdentifier deviceId = objectId(OBJECT_DEVICE, key.deviceInstance);
	const ObjectIdentifier object(static_cast<const ObjectIdentifier&>(key));
	auto found = std::find_if(trendLogs.begin(), trendLogs.end(),
		[&](const DataTrendLog& log) { return log.isLog(deviceId, object); });
	// A log already read, for instance one listed twice by its device, is not requested again.
	if (found != trendLogs.end() && found->found) return 0;
	// The copy carries over the last-uploaded time of a known log; a new log begins at startFrom.
	DataTrendLog record = found != trendLogs.end() ? *found : DataTrendLog(key, _collection.startFrom);

	std::vector<DataResponseRPM> answer;
	ZT::BACnet::DataError error;
	const int result = syncRPM(key.deviceInstance,
		{request(object, {PROP_OBJECT_NAME, PROP_LOG_DEVICE_OBJECT_PROPERTY, PROP_ENABLE, PROP_LOGGING_TYPE, PROP_BUFFER_SIZE,
			PROP_RECORD_COUNT, PROP_TOTAL_RECORD_COUNT, PROP_ALIGN_INTERVALS, PROP_LOG_INTERVAL, PROP_INTERVAL_OFFSET,
			static_cast<BACNET_PROPERTY_ID>(512)})},
		answer, &error);
	if (result != 1 || answer.empty()) return -1;
	DataTrendLog::Properties& p = record.properties;
	std::vector<BACnetDeviceObjectPropertyReference> references;
	for (const DataResponseRPM::PropertyValue& value: answer.front().values)
	{
		const BACNET_PROPERTY_ID property = value.property.propertyIdentifier;
		if (failed(value))
		{
			if (DataTrendLog::Properties::isRequired(property)) return -1;
			continue;
		}
		// Switching on the integer lets the plain number 512 stand as a case beside the
		// enumerators.
		switch (static_cast<int>(property))
		{
		case PROP_OBJECT_NAME: p.objectName = text(value.value); break;
		case PROP_ENABLE: p.enable = value.value.getBool(); break;
		case PROP_ALIGN_INTERVALS: p.alignIntervals = value.value.getBool() ? 1 : 0; break;
		case PROP_BUFFER_SIZE: p.bufferSize = value.value.getUInt(); break;
		case PROP_RECORD_COUNT: p.recordCount = value.value.getUInt(); break;
		case PROP_TOTAL_RECORD_COUNT: p.totalRecordCount = value.value.getUInt(); break;
		case PROP_LOG_INTERVAL: p.logInterval = value.value.getUInt(); break;
		case PROP_INTERVAL_OFFSET: p.intervalOffset = value.value.getUInt(); break;
		case PROP_LOGGING_TYPE: p.loggingType = static_cast<int>(value.value.getEnum()); break;
		case 512: p.proprietaryType = static_cast<int>(value.value.getEnum()); break;
		case PROP_LOG_DEVICE_OBJECT_PROPERTY:
			// A multiple trend log may refer to several properties, so its references are read as
			// a list; a value of another type leaves the list empty and the log without channels.
			// A plain trend log yields exactly one reference.
			if (answer.front().objectIdentifier.getObjectType() == OBJECT_TREND_LOG_MULTIPLE)
			{
				if (value.value.getType() == BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE) value.value.getValues(references);
			}
			else
			{
				BACnetDeviceObjectPropertyReference reference;
				value.value.getValue(reference);
				references.assign(1, reference);
			}
			break;
		default: break;
		}
	}
	if (!collectLoggingFromObjects(deviceId, references, record.channels)) return -1;
	record.found = true;
	if (found != trendLogs.end())
	{
		*found = record;
		return 0;
	}
	trendLogs.push_back(record);
	return 1;
}

// Rebuilds the channels in the order of the references. Clearing first keeps the channels of an
// earlier scan from appearing twice. After false the list may be partly filled, but
// collectTrendLog then drops the copy it belongs to.
bool AppTrendLogPusher::collectLoggingFromObjects(const ObjectIdentifier& device,
	const std::vector<BACnetDeviceObjectPropertyReference>& references, std::vector<DataChannel>& channels)
{
	channels.clear();
	for (const BACnetDeviceObjectPropertyReference& reference: references)
	{
		DataChannel channel(device, reference);
		if (!collectLoggingFromObject(reference, channel)) return false;
		channels.push_back(channel);
	}
	return true;
}

// Reads first the device that holds the logged object, then the object itself. Only a read result
// of 0 gives false and so fails the whole trend log; with other errors the channel is kept with
// what was read up to then.
bool AppTrendLogPusher::collectLoggingFromObject(const BACnetDeviceObjectPropertyReference& reference, DataChannel& channel)
{
	unsigned int deviceInstance = reference.getDeviceIdentifier().getInstance();
	// The highest instance number stands for no particular device, so the object is looked up on
	// the device of the trend log itself, which the channel was constructed with.
	if (deviceInstance == 4194303) deviceInstance = channel.deviceIdentifier.getInstance();
	DataChannel::Properties& p = channel.properties;

	std::vector<DataResponseRPM> answer;
	ZT::BACnet::DataError error;
	int result = syncRPM(deviceInstance,
		{request(objectId(OBJECT_DEVICE, deviceInstance), {PROP_OBJECT_NAME, PROP_VENDOR_IDENTIFIER, PROP_VENDOR_NAME, PROP_MODEL_NAME})},
		answer, &error);
	if (result == 0) return false;
	if (result == 1 && !answer.empty())
	{
		for (const DataResponseRPM::PropertyValue& value: answer.front().values)
		{
			// An error on one of the four device properties ends the method before the object is
			// read.
			if (failed(value)) return true;
			switch (value.property.propertyIdentifier)
			{
			case PROP_OBJECT_NAME: p.deviceName = text(value.value); break;
			case PROP_VENDOR_NAME: p.vendorName = text(value.value); break;
			case PROP_MODEL_NAME: p.modelName = text(value.value); break;
			case PROP_VENDOR_IDENTIFIER: p.vendorIdentifier = value.value.getUInt(); break;
			default: break;
			}
		}
	}

	const ObjectIdentifier object = reference.getObjectIdentifier();
	std::vector<DataResponseRPM> objectAnswer;
	NotificationRequestRPM::Parameter properties = request(object, {PROP_OBJECT_NAME, PROP_UNITS, PROP_RELIABILITY});
	if (object.getObjectType() == OBJECT_ACCUMULATOR) properties.properties.emplace_back(PROP_MAX_PRES_VALUE, ALL);
	result = syncRPM(deviceInstance, {properties}, objectAnswer, &error);
	if (result == 0) return false;
	if (result == 1 && !objectAnswer.empty())
	{
		for (const DataResponseRPM::PropertyValue& value: objectAnswer.front().values)
		{
			const BACNET_PROPERTY_ID property = value.property.propertyIdentifier;
			if (failed(value))
			{
				// An object that does not give its name is not evaluated further, whereas an error
				// on its units or reliability leaves just that value unset.
				if (property == PROP_OBJECT_NAME) return true;
				continue;
			}
			switch (property)
			{
			case PROP_OBJECT_NAME: p.objectName = text(value.value); break;
			case PROP_UNITS: p.units = static_cast<int>(value.value.getEnum()); break;
			case PROP_RELIABILITY: p.reliability = static_cast<int>(value.value.getEnum()); break;
			case PROP_MAX_PRES_VALUE: p.maxPresValue = value.value.getUInt(); break;
			default: break;
			}
		}
	}
	return true;
}

// With _retryCount at 0 this is the time to the next regular upload, otherwise the configured wait
// between retries.
long long AppTrendLogPusher::getTimoutMilliseconds() const
{
	return _schedule.timeoutMilliseconds(Poco::Timestamp(), _retryCount);
}

// The file name is made anew from the current time for each attempt. With tag "plant", format 1
// and compression 0 it starts with "tl_plant_" and ends in ".json"; with compression 1 it ends in
// ".gz", and the transfer is binary.
int AppTrendLogPusher::pushTrendLogsToUlvenor()
{
	const std::string fileName = uploadFileName(_document.sendLog.fileTag, Poco::Timestamp(), _document.markupFormat, _document.compression);
	std::string failure;
	const int result = uploadToFtp(_ftpServer, fileName, _document.compression != 0,
		[this](std::ostream& out) { return _document.streamAll(out); }, &failure);
	if (result == 0) logUploadFailure(ftpServerName(_ftpServer), failure);
	return result;
}

// uploadToHub stores the times after each confirmed event, so when a later event fails, the reload
// in settleUpload returns to the last confirmed one. Only the host name is logged, because the
// connection string also holds the access key.
int AppTrendLogPusher::pushTrendLogsToMsAzure()
{
	std::string failure;
	const int result = uploadToHub(_ftpServer.server, [this](const EventSender& send) { return _document.hubEvents(send); },
		_collection, &failure);
	if (result == 0) logUploadFailure(hubHostName(_ftpServer.server), failure);
	return result;
}

void AppTrendLogPusher::logUploadFailure(const std::string& server, const std::string& why) const
{
	ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_UPLOAD_FAILED, static_cast<int>(_idAppInstance), server, why));
}

// Returns 0 when nothing was delivered, which descRun takes as a reason to retry. The receiver
// types without support return before settling, so the times are neither stored nor reloaded for
// them.
int AppTrendLogPusher::pushTrendLogs()
{
	int result = 0;
	switch (_receiverType)
	{
	case RECEIVER_ULVENOR: result = pushTrendLogsToUlvenor(); break;
	case RECEIVER_MS_AZURE: result = pushTrendLogsToMsAzure(); break;
	case RECEIVER_AMAZON_WS: printLine(std::cout, LogHelper::timeStamp(false) + " APP TL-Pusher does not support Amazon WS"); return 0;
	case RECEIVER_IBM_WATSON: printLine(std::cout, LogHelper::timeStamp(false) + " APP TL-Pusher does not support IBM Watson"); return 0;
	case RECEIVER_WATTICS: printLine(std::cout, LogHelper::timeStamp(false) + " APP TL-Pusher does not support Wattics"); return 0;
	default:
		printLine(std::cout,
			LogHelper::timeStamp(false) + " APP TL-Pusher does not support unknown Receiver Type " + std::to_string(static_cast<int>(_receiverType)));
		return 0;
	}
	// After a failure the mark stays set, so the retry builds its document under the same
	// condition.
	if (result != 0) _document.devicesCollected = false;
	// Only a confirmed delivery advances the stored times (settling prints the line that says so); anything
	// else puts them back.
	return settleUpload(result, _collection);
}

// The parameters must come first, as they choose the collect mode and the schedule. The results of
// the first two collections are not checked: the loop starts even if a device does not answer, and
// a later rescan can fill the gap when one is configured.
bool AppTrendLogPusher::descRun()
{
	Poco::Thread::sleep(5000);
	printLine(std::cout, LogHelper::timeStamp(false) + " AppTrendLogPusher(" + std::to_string(_idAppInstance) + ") starting\n");
	getParameters();
	collectDevice(_appDevice);
	collectTrendLogs();
	for (;;)
	{
		// Keeps the wait positive: less than a millisecond before the due time, or with a retry
		// wait of 0 minutes, the computed time is 0.
		const long long wait = std::max<long long>(1, getTimoutMilliseconds());
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(static_cast<long>(wait)));
		if (!pNf)
		{
			// With 2 retries, a first failure sets the count to 1 and a second to 2; a third finds
			// 2 < 2 false and sets it to 0, so the next attempt waits for the regular period. A
			// success also resets it.
			if (pushTrendLogs() == 0 && _retryCount < _schedule.retries) ++_retryCount;
			else _retryCount = 0;
			// Checked only after an upload attempt, so a rescan that falls due between uploads
			// waits for the next one.
			if (_rescanMinutes != 0 && _nextCollect.isElapsed(0)) collectTrendLogs();
			continue;
		}
		if (handleNotification(pNf)) return false;
	}
}

} // namespace TrendLogPusher
} // namespace Vendor4242
} // namespace App
} // namespace BACnet
} // namespace ZT
