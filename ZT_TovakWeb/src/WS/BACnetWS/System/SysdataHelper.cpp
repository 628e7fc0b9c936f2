//
// SysdataHelper.cpp
//

#include "WS/BACnetWS/System/SysdataHelper.h"

#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/WebLog.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include "bacnet-stack/names.h"

#include <Poco/Exception.h>

#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::Client::DataResponseWhoIs;

namespace
{
	// Builds the .data node for one GET request from BACnet reads of the controller's own device.
	// markupSysdata drives it: appendData reads the object list and one name per object,
	// appendHistories and appendNodes turn these entries into numbered links, and Sysdata then
	// checks the path and writes the document. Failed reads are logged and leave gaps in the data
	// instead of ending the request. Nothing is kept between requests, so each one repeats the
	// reads.
	const char* const SOURCE = "src/WS/BACnetWS/SysdataHelper";
	const unsigned int DEF_REQUEST_FAILED = 3041;
	const int SUCCESS = 1;

	const char* const LINK_OWN_DEVICE = "/.blt";
	const char* const LINK_OWN_OBJECT = "/.blt/";
	const char* const LINK_REMOTE_DEVICE = "/.bacnet/.local/";
	const char* const NODE_PROTOCOL = "protocol";
	const char* const NODE_PROTOCOL_NAME = "BACnet protocol";
	const char* const LINK_PROTOCOL = "/.bacnet";
	const char* const NODE_DEVICE = "device";
	const char* const NODE_OBJECT = "object";
}

SysdataHelper::SysdataHelper() = default;

SysdataHelper::~SysdataHelper() = default;

Poco::NotificationQueue* SysdataHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* SysdataHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

// The caller passes its own __LINE__, so the log entry points at the request that failed and not
// at this method.
void SysdataHelper::logFailure(const DataError& error, int line) const
{
	std::string text;
	error.getString(text);
	writeLog(ZT::Utility::Message2(DEF_REQUEST_FAILED, text, std::string(SOURCE), std::to_string(line)));
}

void SysdataHelper::appendData(Sysdata& sysdata)
{
	std::vector<DeviceEntry> devices;
	try
	{
		std::vector<ObjectEntry> objects;
		getAllObjectsLinks(ConstMarkupHelper::PROPERTY_DOT_LOCAL,
			static_cast<int>(BaseHandlerHelper::staticBacnetDeviceIdentiferSelf), objects);
		// Also reached after a failed read, which returns normally: the device is then listed with
		// no objects, and no links come of it.
		devices.emplace_back(std::string(), LINK_OWN_DEVICE, std::move(objects));
	}
	catch (const std::exception&)
	{
		// An object list that does not hold object identifiers leaves the device out altogether.
		devices.clear();
	}
	// Both run after a failure too, since appendNodes has to create its three lists even when
	// there are no devices.
	appendHistories(sysdata, devices);
	appendNodes(sysdata, devices);
}

void SysdataHelper::getAllObjectsLinks(const std::string&, int deviceInstance, std::vector<ObjectEntry>& objects)
{
	ValueContainer value;
	DataError error;
	// A device object has the same instance number as its device, hence the number is given twice.
	// BACNET_ARRAY_ALL asks for the whole list, not one element.
	const DataPropertyKey key(static_cast<unsigned>(deviceInstance), OBJECT_DEVICE, static_cast<unsigned>(deviceInstance),
		PROP_OBJECT_LIST, static_cast<int>(BACNET_ARRAY_ALL));
	if (syncRP(key, value, &error) != SUCCESS)
	{
		logFailure(error, __LINE__);
		return;
	}
	std::vector<DataApplicationValue> elements;
	value.getValues(elements);
	// Collected apart from the caller's vector, so an element that throws halfway leaves objects
	// as it was.
	std::vector<ObjectEntry> read;
	for (const DataApplicationValue& element: elements)
	{
		if (element.isNull() || element.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
			throw Poco::BadCastException("object-list element is no object identifier");
		const ZT::BACnet::DataType::ObjectIdentifier object(element, nullptr);
		const unsigned type = object.getObjectType();
		const std::string typeName = bactext_object_type_name(type);
		const std::string reference = typeName + "," + std::to_string(object.getInstance());
		// Own objects link into .blt, others into .bacnet: for the type name analog-input and
		// instance 2 the own link is /.blt/analog-input,2, and for a device 77 it is
		// /.bacnet/.local/77/analog-input,2.
		const std::string link = static_cast<unsigned>(deviceInstance) == BaseHandlerHelper::staticBacnetDeviceIdentiferSelf
			? LINK_OWN_OBJECT + reference
			: LINK_REMOTE_DEVICE + std::to_string(deviceInstance) + "/" + reference;
		// Each object costs a further read, so a list of 200 objects takes 201 requests. If a name
		// cannot be read the object stays in the list with an empty name.
		read.emplace_back(getObjectName(ConstMarkupHelper::PROPERTY_DOT_LOCAL, deviceInstance, type, object.getInstance()),
			link, static_cast<unsigned short>(type));
	}
	objects.insert(objects.end(), read.begin(), read.end());
}

std::string SysdataHelper::getObjectName(const std::string&, int deviceInstance, unsigned objectType,
	unsigned objectInstance)
{
	ValueContainer value;
	DataError error;
	const DataPropertyKey key(static_cast<unsigned>(deviceInstance), static_cast<BACNET_OBJECT_TYPE>(objectType),
		objectInstance, PROP_OBJECT_NAME, static_cast<int>(BACNET_ARRAY_ALL));
	if (syncRP(key, value, &error) != SUCCESS)
	{
		logFailure(error, __LINE__);
		return std::string();
	}
	std::string name;
	return value.getCharString(name);
}

void SysdataHelper::appendHistories(Sysdata& sysdata, std::vector<DeviceEntry>& devices)
{
	std::vector<Sysdata::Link> histories;
	for (const DeviceEntry& device: devices)
	{
		for (const ObjectEntry& object: std::get<2>(device))
		{
			// The link name is the position among the trend logs, not the object instance: trend
			// logs 5 and 9 become "1" and "2". A path to one history can therefore mean another
			// object once the object list changes.
			if (std::get<2>(object) == OBJECT_TRENDLOG)
				histories.emplace_back(std::to_string(histories.size() + 1), std::get<0>(object), std::get<1>(object));
		}
	}
	sysdata.properties.histories = std::move(histories);
}

void SysdataHelper::appendNodes(Sysdata& sysdata, std::vector<DeviceEntry>& devices)
{
	std::vector<Sysdata::Link> deviceLinks;
	std::vector<Sysdata::Link> objectLinks;
	for (const DeviceEntry& device: devices)
	{
		for (const ObjectEntry& object: std::get<2>(device))
		{
			// Takes the link of the device entry, /.blt, instead of the object's own. The device
			// object is also listed among the objects below, there with its own link and a
			// separate number.
			if (std::get<2>(object) == OBJECT_DEVICE)
				deviceLinks.emplace_back(std::to_string(deviceLinks.size() + 1), std::get<0>(object), std::get<1>(device));
			objectLinks.emplace_back(std::to_string(objectLinks.size() + 1), std::get<0>(object), std::get<1>(object));
		}
	}
	std::vector<Sysdata::Node> nodes;
	// This link is constant and depends on no read. The order of the three calls is the order in
	// which the lists are written.
	nodes.emplace_back(NODE_PROTOCOL, std::vector<Sysdata::Link>{Sysdata::Link("1", NODE_PROTOCOL_NAME, LINK_PROTOCOL)});
	nodes.emplace_back(NODE_DEVICE, std::move(deviceLinks));
	nodes.emplace_back(NODE_OBJECT, std::move(objectLinks));
	sysdata.properties.nodes = std::move(nodes);
}

void SysdataHelper::getBACnetDeviceIDs(std::vector<int>& ids)
{
	std::vector<DataResponseWhoIs> answers;
	DataError error;
	if (syncWhoIs(ZT::BACnet::DataType::BACnetAddress(), -1, -1, answers, &error) != SUCCESS)
	{
		logFailure(error, __LINE__);
		return;
	}
	// Appends to what ids already holds and does not check for duplicates.
	for (const DataResponseWhoIs& answer: answers)
		ids.push_back(static_cast<int>(answer.deviceInstance));
}

bool SysdataHelper::markupSysdata(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& child, const std::string& subNode)
{
	Sysdata sysdata;
	{
		// The data has to be read before the path can be checked, as the names of the histories
		// exist only afterwards. The block ends the helper before the reply is written.
		SysdataHelper helper;
		helper.appendData(sysdata);
	}
	// Checked before the reply is begun, so that on false the caller can still send an answer of
	// its own.
	if (!sysdata.names(child, subNode))
		return false;
	DocumentReply::write(options, response, false, [&](ZT::BACnet::WS::MarkupFactory& writer)
	{
		sysdata.markup(writer, false, true, child, subNode);
	});
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
