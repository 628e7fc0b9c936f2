//
// BACnetGetHandlerHelperTree.cpp
//
// The browsing side of BACnetGetHandlerHelper: the root, the scope and the devices of the .bacnet tree
// with Who-Is discovery, the objects of a device with their properties, and the display names.
//

#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"

#include "WS/BACnetWS/BACnetTree/BACnet.h"
#include "WS/BACnetWS/BACnetTree/BACnetDevice.h"
#include "WS/BACnetWS/BACnetTree/BACnetLogBufferHelper.h"
#include "WS/BACnetWS/BACnetTree/BACnetObject.h"
#include "WS/BACnetWS/BACnetTree/BACnetScope.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Options.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstBACnetHelper.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"

#include "WS/WebLog.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/Clock.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <bacnet-stack/names.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::Client::DataPropertyRef;
using ZT::BACnet::Client::DataResponseRPM;
using ZT::BACnet::Client::DataResponseWhoIs;
using ZT::BACnet::Client::NotificationRequestRPM;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::LogHelper;
using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

namespace
{
	// Goes into the failed-request log entries next to the line number, which is taken where the
	// request failed.
	const char* const SOURCE = "src/WS/BACnetWS/BACnetGetHandlerHelper";

	// Numbers of the log definitions written here. 3014 and 3015 are taken by the class's public
	// LOG_DEF_ constants, so a new number must avoid those too.
	enum
	{
		DEF_RPM_START = 3010,
		DEF_RPM_DONE = 3011,
		DEF_RPM_OBJECT = 3012,
		DEF_PROPERTY_LIST_READ = 3013,
		DEF_REQUEST_FAILED = 3041
	};

	// Listings wait this time out in full, because nobody knows how many devices will answer;
	// pingBACnetDevice() returns earlier, at the first answer.
	const Poco::UInt16 DISCOVERY_WAIT_MS = 1000;
	// An instance number has 22 bits in BACnet: 4194303 is 2^22 - 1. It closes a range that a
	// scope filter leaves open at the top.
	const int HIGHEST_INSTANCE = 4194303;
	const Poco::UInt32 MAX_OBJECT_LIST_LENGTH = 65535;
		/// Most elements of an object list read element by element: far beyond what the devices of a building hold,
		/// far below the 4194303 a device could announce.
	const Poco::Clock::ClockDiff OBJECT_LIST_BUDGET_US = 30 * Poco::Clock::resolution();
		/// How long the element reads of one object list may take in all.
	const std::size_t READ_PROPERTY_MULTIPLE_BIT = 14;
	// The error class of a result that carries a value instead of an error.
	// setObjectDisplayNames() compares with the literal 0xFFFF, so the two must change together.
	const Poco::UInt16 NO_ERROR_CLASS = 0xFFFF;

	// Gives a pointer to the caller's own string, not to a copy: the string must outlive the
	// request it is passed to.
	const std::string* userText(const std::string& userId)
		/// The user text handed to the client: none when empty.
	{
		return userId.empty() ? nullptr : &userId;
	}

	// The line comes from the caller as __LINE__; taken in here it would be the same for every
	// failure. An error without text is logged as unknown, so the entry never has an empty field.
	void logFailedRequest(const DataError& error, int line)
	{
		std::string text;
		error.getString(text);
		writeLog(Message2(DEF_REQUEST_FAILED, text.empty() ? std::string(ConstBACnetHelper::UNKNOWN) : text, SOURCE, line));
	}

	// Both tests are needed: an empty element can keep the tag of its array's type and would pass
	// the tag test alone.
	bool isObjectIdentifier(const DataApplicationValue& value)
	{
		return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_OBJECT_ID;
	}

	std::string errorText(int errorNumber, const char* detail)
	{
		return Errors::getTextForErrorNumber(errorNumber) + detail;
	}

	// Takes any node type that has markup(writer, bool, bool), so the root, scope, device and
	// object nodes share one way out. The writing function refers to the node and does not copy
	// it.
	template <class Node>
	void writeNode(Node& node, const Options& options, Poco::Net::HTTPServerResponse& response)
		/// Writes the node as the response's top element, names resolved.
	{
		DocumentReply::write(options, response, true, [&node](MarkupFactory& writer) { node.markup(writer, false, true); });
	}

	// The type is kept as text, which getObjectTypeIndex() turns back into the number for later
	// requests. Type 200 with instance 5, for example, becomes objectType "200" and name "200,5",
	// since types above 127 are written as numbers.
	BACnetObject newObjectNode(const ObjectIdentifier& identifier)
		/// An object node named as paths name it; not truncated, without properties.
	{
		BACnetObject node;
		node.properties.objectType = BACnetGetHandlerHelper::getObjectTypeName(identifier.getObjectType());
		node.properties.instance = identifier.getInstance();
		node.properties.name = node.properties.objectType + "," + std::to_string(node.properties.instance);
		return node;
	}

	BACnetObject newObjectNode(const DataApplicationValue& identifier)
	{
		// Expects an element that holds an object identifier. getDeviceObjectList() and
		// buildPropertyObjectList() test that with isObjectIdentifier() before their elements get
		// here.
		return newObjectNode(ObjectIdentifier(identifier, nullptr));
	}

	std::vector<DataApplicationValue> primitives(const ValueContainer& value)
		/// The primitive values held; none when the container holds nothing or a constructed value.
	{
		std::vector<DataApplicationValue> values;
		try
		{
			value.getValues(values);
		}
		catch (const Poco::Exception&)
		{
			// Elements added before the exception are dropped, so a caller gets the whole list or
			// none and never takes a part for the whole.
			values.clear();
		}
		return values;
	}

	std::string readObjectName(BACnetGetHandlerHelper& helper, int device, BACNET_OBJECT_TYPE type,
		unsigned int instance, DataError& error, const std::string& userId, bool& read)
		/// The object-name of the object; read tells whether the device answered. An answer that is
		/// no character string gives an empty name: what a device sends must not fail a listing.
	{
		ValueContainer value;
		// The index -1 asks for the whole property and not for one array element. The result is
		// kept apart from the name because an empty name can also come from a device that did
		// answer.
		read = helper.syncRP(DataPropertyKey(static_cast<unsigned int>(device), type, instance, PROP_OBJECT_NAME, -1),
			value, &error, userText(userId)) == 1;
		const std::vector<DataApplicationValue> values = primitives(value);
		std::string name;
		// The size is tested before the first element is touched: a failed read or a constructed
		// value leaves the vector empty.
		if (read && values.size() == 1 && !values[0].isNull() && values[0].tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
			values[0].getCharString(name);
		return name;
	}

	// getDeviceObjectsRPM() asks with PROP_ALL for everything an object has,
	// setObjectDisplayNames() with PROP_OBJECT_NAME for the names alone. The elements must be
	// object identifiers; nothing is tested here.
	std::vector<NotificationRequestRPM::Parameter> readEach(const std::vector<DataApplicationValue>& identifiers,
		BACNET_PROPERTY_ID property)
		/// The request of a ReadPropertyMultiple for the whole property of every object.
	{
		std::vector<NotificationRequestRPM::Parameter> parameters;
		for (const DataApplicationValue& identifier: identifiers)
		{
			const ObjectIdentifier object(identifier, nullptr);
			// Logged while the request is put together, so the log names the objects even when the
			// request then fails.
			writeLog(Message2(DEF_RPM_OBJECT, std::to_string(object.getObjectType()) + "," + std::to_string(object.getInstance())));
			NotificationRequestRPM::Parameter parameter(object);
			parameter.properties.push_back(DataPropertyRef(property, -1));
			parameters.push_back(parameter);
		}
		return parameters;
	}

	void addPropertyNodes(BACnetGetHandlerHelper& helper, int device, Options& options, const DataResponseRPM& reply,
		BACnetObject& object, bool rereadObjectList, const std::string& userId)
		/// A node for every property that the ReadPropertyMultiple answered with a value; the
		/// object-list again by ReadProperty when asked, so that its elements get names.
	{
		// The type comes from the answer, not from the node, because it decides how the values
		// that came with it are described.
		const BACNET_OBJECT_TYPE type = reply.objectIdentifier.getObjectType();
		for (const DataResponseRPM::PropertyValue& result: reply.values)
		{
			// A property answered with an error gets no node at all; the other properties of the
			// object are still shown.
			if (result.error.errorClass != NO_ERROR_CLASS)
				continue;
			const BACNET_PROPERTY_ID property = result.property.propertyIdentifier;
			if (rereadObjectList && property == PROP_OBJECT_LIST)
			{
				// This overload reads the property, names its elements when metadata is asked for
				// and appends the node itself. Without the continue the object-list would be
				// appended a second time from the bulk answer.
				helper.getPropertyValue(std::string(), device, type, property, options, object, userId);
				continue;
			}
			BACnetObjectProperty node;
			helper.buildProperty(result.value, static_cast<int>(type), static_cast<int>(property), options, node);
			if (property == PROP_LOG_DEVICE_OBJECT_PROPERTY)
				BACnetLogBufferHelper().checkLogDeviceObjectProperty(device, type,
					reply.objectIdentifier.getInstance(), node, userId);
			// Keeps the name that has just arrived, so that setObjectDisplayName(), which reads
			// only when the display name is empty, needs no further request for this object.
			if (!options.metadata.empty() && property == PROP_OBJECT_NAME)
				object.properties.displayName = node.properties.value;
			object.properties.properties.push_back(node);
		}
		// Has to follow the loop: the check works on the object's complete set of property nodes.
		if (type == OBJECT_TRENDLOG)
			BACnetLogBufferHelper::checkLogBuffer(object.properties.properties);
	}

	/// Who-Is discoveries in progress, by the id of their request. The web server's queue thread
	/// adds the I-Am answers; the requesting thread waits for them. Discoveries run side by side,
	/// each with the answers to its own request; an answer after its discovery has ended is dropped.
	struct Discovery
	{
		// Filled by gotIam() and copied out by collectIAms(), both while they hold
		// discoveriesMutex.
		std::vector<DataResponseWhoIs> replies;
		// Set before the discovery is registered and not changed afterwards. It decides both
		// whether the wait may end early and whether gotIam() wakes the waiters.
		bool untilFirst = false;
	};

	// Guards the map and also the contents of every Discovery in it. Neither may be touched
	// without it, since request threads and the queue thread meet here.
	std::mutex discoveriesMutex;
	// One condition variable serves all discoveries, so a wake-up reaches waiters it is not meant
	// for; each tests its own discovery and goes back to waiting.
	std::condition_variable discoveryAnswered;
	// An entry exists exactly as long as its discovery collects answers. Its presence is what
	// gotIam() goes by when it keeps or drops an answer.
	std::map<int, std::shared_ptr<Discovery>> discoveries;

	// Blocks the calling thread. The answers are appended to out, whose earlier contents stay.
	void collectIAms(BACnetGetHandlerHelper& helper, const ZT::BACnet::DataType::BACnetAddress& address, int low,
		int high, std::vector<DataResponseWhoIs>& out, Poco::UInt16 waitMs, bool untilFirst)
		/// Sends the Who-Is and collects the answers for waitMs, or until the first with untilFirst.
	{
		auto discovery = std::make_shared<Discovery>();
		discovery->untilFirst = untilFirst;
		std::unique_lock<std::mutex> lock(discoveriesMutex);
		// Registered under the lock before any answer can be handed in: the queue thread waits for
		// it only while the request is posted.
		const int id = static_cast<int>(helper.asyncWhoIs(address, low, high));
		// An id of 0 means that no request went out, so there is nothing to register and no answer
		// to wait for.
		if (id == 0)
			return;
		discoveries[id] = discovery;
		// The wait releases the mutex, which lets gotIam() add answers meanwhile. Without
		// untilFirst the condition stays false, so stray wake-ups do not cut the collection short
		// and the full time passes.
		discoveryAnswered.wait_for(lock, std::chrono::milliseconds(waitMs),
			[&]() { return discovery->untilFirst && !discovery->replies.empty(); });
		// The mutex is held again after the wait. Removing the entry now makes gotIam() drop later
		// answers, so the map does not grow with every discovery.
		discoveries.erase(id);
		out.insert(out.end(), discovery->replies.begin(), discovery->replies.end());
	}
}

// Each clause sets one limit, or both for "eq", and a later clause for the same limit replaces the
// earlier one. "name gt 100 and name lt 200" gives 101 to 199, "name ge 100" gives 100 to 4194303
// and "name eq 7" gives 7 to 7.
void BACnetGetHandlerHelper::scopeLimits(const std::string& filter, int& low, int& high)
{
	low = -1;
	high = -1;
	const ParseHelper parser;
	for (const std::string& clause: parser.splitStringWithDelimitor(filter, " and "))
	{
		const std::vector<std::string> tokens = parser.splitString(clause, " ", true);
		int n = 0;
		// The token count is tested first, as the later tests index the tokens. Commas are taken
		// out of the number, so "1,000" is read as 1000.
		if (tokens.size() < 3 || tokens[0] != "name" || !Poco::NumberParser::tryParse(Poco::remove(tokens[2], ','), n))
			continue;
		const std::string& op = tokens[1];
		if (op == "gt")
			low = n + 1;
		else if (op == "ge")
			low = n;
		else if (op == "lt")
			high = n - 1;
		else if (op == "le")
			high = n;
		else if (op == "eq")
			low = high = n;
	}
	// A range with one limit set must be closed on the other side as well: getBACnetDeviceIDs()
	// takes any negative limit for an open range and would then list the own device whatever the
	// other limit says.
	if (low != -1 || high != -1)
	{
		if (low == -1)
			low = 0;
		if (high == -1)
			high = HIGHEST_INSTANCE;
	}
}

//
// Root, scope and devices
//

bool BACnetGetHandlerHelper::markupBACnetRoot(Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& userId)
{
	BACnet root;
	getBACnetRoot(options, root, userId);
	writeNode(root, options, response);
	return true;
}

// Changes options.level, which later steps compare with the depth, so one Options object is good
// for one walk through the tree.
void BACnetGetHandlerHelper::getBACnetRoot(Options& options, BACnet& root, const std::string& userId)
{
	options.level += 1;
	BACnetScope scope;
	scope.properties.name = ConstMarkupHelper::PROPERTY_DOT_LOCAL;
	// A depth of -1 means that none was asked for: the devices are discovered but shown truncated.
	// A depth of 0 or 1 ends at the scope and saves the second of waiting for answers.
	if (options.depth == -1 || options.depth > 1)
	{
		// Counts the device and object levels in advance for all devices. From level 0 this makes
		// 3: depth 2 shows truncated devices, depth 3 adds their objects truncated, and depth 4
		// adds the objects' properties too, because 3 is then below the depth.
		options.level += 2;
		std::vector<int> ids;
		getBACnetDeviceIDs(ids, -1, -1);
		for (int id: ids)
		{
			BACnetDevice device;
			device.properties.name = std::to_string(id);
			if (options.depth < 1 || options.depth < options.level)
				device.properties.truncated = true;
			else
				getDeviceObjectList(ConstMarkupHelper::PROPERTY_DOT_LOCAL, id, options, device, userId);
			// Comes after the objects are read, so that the name of a device object among them can
			// be used instead of another request.
			setDeviceDisplayName(ConstMarkupHelper::PROPERTY_DOT_LOCAL, options, device, static_cast<unsigned int>(id), userId);
			scope.properties.devices.push_back(device);
		}
	}
	else
		scope.properties.truncated = true;
	root.properties.scopes.assign(1, scope);
}

bool BACnetGetHandlerHelper::markupBACnetScope(const std::string& scope, Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	BACnetScope node;
	getBACnetScope(scope, options, node, userId);
	writeNode(node, options, response);
	return true;
}

void BACnetGetHandlerHelper::getBACnetScope(const std::string& scope, Options& options, BACnetScope& node,
	const std::string& userId)
{
	// From level 0 this makes 1. Depth 1 then lists truncated devices, depth 2 adds their objects
	// and depth 3 the properties of these as well.
	options.level += 1;
	int low = -1;
	int high = -1;
	// Without a filter both limits stay at -1, which asks every device to answer.
	if (!options.filter.empty())
		scopeLimits(options.filter, low, high);
	std::vector<int> ids;
	getBACnetDeviceIDs(ids, low, high);
	for (int id: ids)
	{
		BACnetDevice device;
		device.properties.name = std::to_string(id);
		if (options.depth < 1)
			device.properties.truncated = true;
		else if (options.level < options.depth)
		{
			// The level is raised for the objects of this device only and lowered again
			// afterwards; otherwise each further device would be shown less deeply than the one
			// before.
			options.level += 1;
			getDeviceObjectList(scope, id, options, device, userId);
			options.level -= 1;
		}
		else
			device.properties.truncated = true;
		setDeviceDisplayName(scope, options, device, static_cast<unsigned int>(id), userId);
		node.properties.devices.push_back(device);
	}
}

bool BACnetGetHandlerHelper::markupBACnetDevice(const std::string& scope, const std::string& device, Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	BACnetDevice node;
	// The path segment must be set before the call, since getBACnetDevice() takes the device to
	// read from the node's name.
	node.properties.name = device;
	if (!getBACnetDevice(scope, options, node, userId))
		return false;
	writeNode(node, options, response);
	return true;
}

bool BACnetGetHandlerHelper::getBACnetDevice(const std::string& scope, Options& options, BACnetDevice& device,
	const std::string& userId)
{
	try
	{
		// Counts the device as the first level when it is the requested node, where the level
		// starts at 0; the depth tests below rely on that.
		options.level += 1;
		unsigned int instance = 0;
		if (!parseDeviceInstance(device.properties.name, instance))
			return false;
		device.properties.truncated = true;
		// Without a depth the objects are listed, but truncated, as continueDeviceObjectList()
		// does for any depth below 1. Depth 1 gives the same, and depth 2 adds the properties,
		// because level 1 is then below the depth.
		if ((options.depth == -1 && options.level == 1) || (options.depth > 0 && options.depth >= options.level))
		{
			device.properties.truncated = false;
			getDeviceObjectList(scope, static_cast<int>(instance), options, device, userId);
		}
		setDeviceDisplayName(scope, options, device, instance, userId);
		// Listed objects prove that the device is there and save the Who-Is. A device whose object
		// list could not be read can still be found by its answer and is then shown with error 21.
		return !device.properties.objects.empty() || pingBACnetDevice(static_cast<int>(instance));
	}
	catch (const std::exception&)
	{
		return false;
	}
}

//
// Discovery
//

void BACnetGetHandlerHelper::getBACnetDeviceIDs(std::vector<int>& ids, int low, int high)
{
	std::vector<DataResponseWhoIs> replies;
	whoIs(ZT::BACnet::DataType::BACnetAddress(), low, high, replies, DISCOVERY_WAIT_MS);
	// The controller answers the Who-Is itself, but its own I-Am does not come back to its client: its device
	// is listed whenever the client runs and the range takes it.
	const int own = static_cast<int>(staticBacnetDeviceIdentiferSelf);
	if (getQueueBACnetClient() && (low < 0 || high < 0 || (own >= low && own <= high)))
		ids.push_back(own);
	for (const DataResponseWhoIs& reply: replies)
	{
		const int id = static_cast<int>(reply.deviceInstance);
		// Several answers can carry the same instance; the first keeps its place. The test also
		// keeps the own device, added before the loop, from being listed twice.
		if (std::find(ids.begin(), ids.end(), id) == ids.end())
			ids.push_back(id);
	}
}

void BACnetGetHandlerHelper::whoIs(const ZT::BACnet::DataType::BACnetAddress& address, int low, int high,
	std::vector<DataResponseWhoIs>& out, Poco::UInt16 waitMs)
{
	// The last argument keeps the collection open for the whole waitMs, however many answers have
	// come.
	collectIAms(*this, address, low, high, out, waitMs, false);
}

bool BACnetGetHandlerHelper::pingBACnetDevice(int instance)
{
	std::vector<DataResponseWhoIs> replies;
	// With the instance as both limits only this device is asked to answer, so the first answer
	// settles the question and the wait can end there.
	collectIAms(*this, ZT::BACnet::DataType::BACnetAddress(), instance, instance, replies, DISCOVERY_WAIT_MS, true);
	return !replies.empty();
}

void BACnetGetHandlerHelper::gotIam(DataResponseWhoIs iAm, int requestId)
{
	// Held over the lookup and the insertion, so the discovery cannot end between the two.
	// collectIAms() holds the same mutex while it posts its request, which makes an early answer
	// wait here until the entry exists.
	std::lock_guard<std::mutex> lock(discoveriesMutex);
	const auto it = discoveries.find(requestId);
	if (it == discoveries.end())
		return;
	it->second->replies.push_back(iAm);
	// Discoveries that run for their full time need no wake-up. All waiters are notified because a
	// single notification could go to the thread of another discovery, and the right one would
	// sleep on until its time is up.
	if (it->second->untilFirst)
		discoveryAnswered.notify_all();
}

//
// Objects of a device
//

void BACnetGetHandlerHelper::getDeviceObjectList(const std::string& scope, int device, Options& options,
	BACnetDevice& node, const std::string& userId)
{
	ValueContainer value;
	DataError error;
	std::vector<DataApplicationValue> identifiers;
	// The object-list belongs to the device object, which carries the instance of the device
	// itself; hence the same number twice.
	const DataPropertyKey key(static_cast<unsigned int>(device), OBJECT_DEVICE, static_cast<unsigned int>(device),
		PROP_OBJECT_LIST, -1);
	// Stays true only if the list was read, could be decoded and holds nothing but object
	// identifiers. An empty list passes and gives a device without objects.
	bool listed = false;
	if (syncRP(key, value, &error, userText(userId)) == 1)
	{
		try
		{
			value.getValues(identifiers);
			listed = true;
		}
		catch (const Poco::Exception&)
		{
			identifiers.clear();
		}
	}
	if (!listed)
	{
		// Element by element: the length first, then every element that can be read. Each element is a request
		// on this thread, so the length the device announces is not taken beyond what a device holds, and the
		// reads end with their time budget: a list that cannot be read whole in it is not shown at all.
		std::vector<DataApplicationValue> length;
		// Element 0 of a BACnet array is its length; the elements themselves count from 1.
		readItemInDeviceObjectListArray(device, 0, length, userId);
		// If this read fails, length stays empty and the size test ends the attempt; count is then
		// 0 and no element is requested.
		listed = length.size() == 1 && !length[0].isNull() && length[0].tag == BACNET_APPLICATION_TAG_UNSIGNED_INT
			&& length[0].value.unsigned_int <= MAX_OBJECT_LIST_LENGTH;
		const Poco::UInt32 count = listed ? length[0].value.unsigned_int : 0;
		// Started after the length has been read, so only the element reads count against the
		// budget.
		const Poco::Clock started;
		for (Poco::UInt32 index = 1; listed && index <= count; ++index)
		{
			// Tested before each read, so a read under way is not interrupted and the total can
			// exceed the budget by that one read.
			if (started.isElapsed(OBJECT_LIST_BUDGET_US))
			{
				listed = false;
				identifiers.clear();
				break;
			}
			std::vector<DataApplicationValue> element;
			readItemInDeviceObjectListArray(device, static_cast<int>(index), element, userId);
			// An element that could not be read is left out and the list goes on without it.
			if (element.size() == 1)
				identifiers.push_back(element[0]);
		}
	}
	// What a device sends is not trusted to be a list of object identifiers: anything else marks
	// the device rather than failing the whole listing.
	for (const DataApplicationValue& identifier: identifiers)
		listed = listed && isObjectIdentifier(identifier);
	// All failures end here: no readable list, too great a length, the budget used up, or a single
	// element of another type. The device stays in its listing with the error, and nodes are built
	// from checked identifiers only.
	if (!listed)
	{
		node.properties.objects.clear();
		node.properties.error = "21";
		node.properties.errorText = errorText(21, ConstBACnetHelper::CAN_NOT_READ_OBJECT_LIST);
		return;
	}
	continueDeviceObjectList(scope, device, options, identifiers, node, userId);
}

void BACnetGetHandlerHelper::readItemInDeviceObjectListArray(int device, int index, std::vector<DataApplicationValue>& out,
	const std::string& userId)
{
	ValueContainer value;
	DataError error;
	const DataPropertyKey key(static_cast<unsigned int>(device), OBJECT_DEVICE, static_cast<unsigned int>(device),
		PROP_OBJECT_LIST, index);
	// On a failed read out is left alone. The caller passes an empty vector and recognises the
	// failure by its size.
	if (syncRP(key, value, &error, userText(userId)) != 1)
		return;
	std::vector<DataApplicationValue> values;
	try
	{
		value.getValues(values);
	}
	catch (const Poco::Exception&)
	{
		return;
	}
	out = values;
}

void BACnetGetHandlerHelper::continueDeviceObjectList(const std::string& scope, int device, Options& options,
	const std::vector<DataApplicationValue>& identifiers, BACnetDevice& node, const std::string& userId)
{
	// Bulk reading needs both a device that supports it and a depth that reaches the properties. A
	// device whose support could not be read (2) is treated like one without it and read object by
	// object.
	if (doesDeviceSupportReadPropertyMultiple(scope, device, userId) == 0 && options.depth > 0
		&& options.level < options.depth)
	{
		getDeviceObjectsRPM(scope, device, identifiers, options, node, userId);
		return;
	}
	std::vector<BACnetObject> objects;
	for (const DataApplicationValue& identifier: identifiers)
	{
		// Below depth 1 and at the last level the object is only named and marked truncated. With
		// the metadata option each object still costs one request for its display name.
		BACnetObject object = newObjectNode(identifier);
		if (options.depth < 1)
			object.properties.truncated = true;
		else if (options.level < options.depth)
			getObjectPropertyList(scope, device, options, object, userId);
		else
			object.properties.truncated = true;
		setObjectDisplayName(scope, options, object, static_cast<unsigned int>(device), userId);
		objects.push_back(object);
	}
	// Assigned at the end, so the node has its former objects or the complete new list, never a
	// part.
	node.properties.objects = objects;
}

int BACnetGetHandlerHelper::doesDeviceSupportReadPropertyMultiple(const std::string& scope, int device,
	const std::string& userId)
{
	ValueContainer value;
	DataError error;
	const DataPropertyKey key(static_cast<unsigned int>(device), OBJECT_DEVICE, static_cast<unsigned int>(device),
		PROP_PROTOCOL_SERVICES_SUPPORTED, -1);
	// An unreadable property is told apart from a missing service because getBACnetObject() gives
	// up on 2 but reads property by property on 1.
	if (syncRP(key, value, &error, userText(userId)) != 1)
	{
		std::cout << LogHelper::timeStamp(false) << " Error reading PROP_PROTOCOL_SERVICES_SUPPORTED. Scope: " << scope
			<< ", DeviceID: " << device << ", UserID: " << userId << std::endl;
		logFailedRequest(error, __LINE__);
		return 2;
	}
	std::string bits;
	value.getString(bits, ",", true);
	// The bit string is turned into text with one word per bit and then cut at the commas, so the
	// position in the vector is the service's bit number.
	const std::vector<std::string> segments = ParseHelper().splitString(Poco::remove(bits, ' '), ",", false);
	// Bit 14 stands for ReadPropertyMultiple in the services bit string. A device that sends 14
	// bits or fewer does not have it; the size test also keeps the index in range.
	return segments.size() > READ_PROPERTY_MULTIPLE_BIT && segments[READ_PROPERTY_MULTIPLE_BIT] == ConstBACnetHelper::TRUE ? 0 : 1;
}

void BACnetGetHandlerHelper::getDeviceObjectsRPM(const std::string& scope, int device,
	std::vector<DataApplicationValue> identifiers, Options& options, BACnetDevice& node, const std::string& userId)
{
	// One request for all objects saves many round trips, but its answer can be too large for a
	// device; the loop further down is the way out for that case.
	const std::vector<NotificationRequestRPM::Parameter> parameters = readEach(identifiers, PROP_ALL);
	writeLog(Message2(DEF_RPM_START));
	std::vector<DataResponseRPM> replies;
	DataError error;
	std::vector<BACnetObject> objects;
	if (syncRPM(static_cast<unsigned int>(device), parameters, replies, &error, userText(userId)) == 1)
	{
		writeLog(Message2(DEF_RPM_DONE));
		// Nodes are made from the answers, not from the identifiers asked for, so an object
		// without an answer does not appear.
		for (const DataResponseRPM& reply: replies)
		{
			DataApplicationValue identifier;
			identifier.setObjectIdentifier(reply.objectIdentifier);
			BACnetObject object = newObjectNode(identifier);
			// The false leaves the object-list as it came in the bulk answer, without reading the
			// names of its elements one by one.
			addPropertyNodes(*this, device, options, reply, object, false, userId);
			objects.push_back(object);
		}
		node.properties.objects = objects;
		return;
	}
	logFailedRequest(error, __LINE__);
	std::cout << LogHelper::timeStamp(false) << " " << ConstBACnetHelper::BULK_READ_PROPERTY_MULTIPLE_FAILED_USE_INSTEAD
		<< std::endl;
	// Each object is tried again with a smaller request, so one object that cannot be answered in
	// bulk does not cost the others theirs.
	for (const DataApplicationValue& identifier: identifiers)
	{
		BACnetObject object = newObjectNode(identifier);
		// Schedules are read property by property: their values overflow a single answer.
		if (object.properties.objectType == getObjectTypeName(OBJECT_SCHEDULE) || object.properties.objectType == "17"
			|| !getObjectPropertiesRPM(device, options, object, userId))
			getObjectPropertyList(scope, device, options, object, userId);
		setObjectDisplayName(scope, options, object, static_cast<unsigned int>(device), userId);
		objects.push_back(object);
	}
	node.properties.objects = objects;
}

bool BACnetGetHandlerHelper::getObjectPropertiesRPM(int device, Options& options, BACnetObject& object,
	const std::string& userId)
{
	try
	{
		// The node carries its type as text; the number for the request is recovered from it. Type
		// and instance must therefore be set before the call.
		const ObjectIdentifier identifier(ObjectIdentifier::createObjectIdentifier(
			getObjectTypeIndex(object.properties.objectType), object.properties.instance));
		NotificationRequestRPM::Parameter parameter(identifier);
		parameter.properties.push_back(DataPropertyRef(PROP_ALL, -1));
		writeLog(Message2(DEF_RPM_START));
		std::vector<DataResponseRPM> replies;
		DataError error;
		// Both callers answer false by reading the object property by property, so a failure here
		// does not end the listing.
		if (syncRPM(static_cast<unsigned int>(device), {parameter}, replies, &error, userText(userId)) != 1)
		{
			logFailedRequest(error, __LINE__);
			object.properties.error = "24";
			object.properties.errorText = Errors::getTextForErrorNumber(24);
			return false;
		}
		writeLog(Message2(DEF_RPM_DONE));
		// Cleared only once the answer is there: a failed request leaves the object's properties
		// as they were. Clearing also keeps nodes from being added twice.
		object.properties.properties.clear();
		for (const DataResponseRPM& reply: replies)
			addPropertyNodes(*this, device, options, reply, object, true, userId);
		return true;
	}
	catch (const std::exception&)
	{
		// An exception ends like a failed request for the caller, but sets no error on the object.
		return false;
	}
}

bool BACnetGetHandlerHelper::getPropertyValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
	BACNET_PROPERTY_ID property, Options& options, BACnetObject& object, const std::string& userId)
{
	BACnetObjectProperty node;
	// Stays zero when the catalogue has no entry for this property and type; the first field being
	// 0 is the test for that.
	Database::DataTypeOfProperty descriptor(0, std::string(), 0, 0);
	Database::getDataTypeForPropertyTypeID(property, objectType, descriptor);
	// The two log properties are tested before the catalogue, because they have readers of their
	// own and must reach them whatever the catalogue holds.
	if (property == PROP_LOG_BUFFER)
		BACnetLogBufferHelper().getLogBuffer(scope, device, objectType, object.properties.instance, options, node, userId);
	else if (property == PROP_LOG_DEVICE_OBJECT_PROPERTY)
		BACnetLogBufferHelper().getLogDeviceObjectProperty(device, objectType, object.properties.instance, node, userId);
	else if (std::get<0>(descriptor) == 0)
		node.properties.comment = ConstErrorTexts::NOT_IMPLEMENTED;
	else
		getPropertyValue(scope, device, objectType, object.properties.instance, property, options, node, userId);
	// The name tells whether the read got as far as a value: buildProperty() sets it before it
	// converts the value. A value with error 37 can thus count as read, while a failed request
	// with error 24 leaves the name empty.
	const bool named = !node.properties.name.empty();
	if (!named)
	{
		// Set before the name, since getPropertyName() replaces the base type for proprietary
		// properties: property 600 ends up as "600" with base type Any, a standard one keeps Null.
		node.properties.baseType = MarkupFactory::BASE_NULL;
		node.properties.name = getPropertyName(property, node);
	}
	// Appended in either case, so a property that could not be read keeps its place in the object.
	object.properties.properties.push_back(node);
	return named;
}

void BACnetGetHandlerHelper::getObjectPropertyList(const std::string& scope, int device, Options& options,
	BACnetObject& object, const std::string& userId)
{
	const BACNET_OBJECT_TYPE type = getObjectTypeIndex(object.properties.objectType);
	// The identifier is known from the path or the object list, so its node is made without a
	// request.
	BACnetObjectProperty identifier;
	identifier.properties.baseType = MarkupFactory::BASE_OBJECT_IDENTIFIER;
	identifier.properties.name = bactext_property_name(PROP_OBJECT_IDENTIFIER);
	identifier.properties.value = object.properties.name;
	object.properties.properties.push_back(identifier);
	// The result is not looked at: an object whose name cannot be read is still shown.
	getPropertyValue(scope, device, type, PROP_OBJECT_NAME, options, object, userId);
	// Serves as the test of whether the object exists, as every BACnet object has an object-type.
	// If it cannot be read, the nodes collected so far are removed, and getBACnetObject() takes
	// the empty list as not found.
	if (!getPropertyValue(scope, device, type, PROP_OBJECT_TYPE, options, object, userId))
	{
		object.properties.properties.clear();
		return;
	}

	// Passes over the three properties already added above, which would otherwise appear twice,
	// and the property-list itself.
	const auto readListed = [&](unsigned int property)
	{
		if (property != PROP_OBJECT_IDENTIFIER && property != PROP_OBJECT_NAME && property != PROP_OBJECT_TYPE
			&& property != PROP_PROPERTY_LIST)
			getPropertyValue(scope, device, type, static_cast<BACNET_PROPERTY_ID>(property), options, object, userId);
	};
	writeLog(Message2(DEF_PROPERTY_LIST_READ));
	ValueContainer value;
	DataError error;
	std::vector<DataApplicationValue> listed;
	bool read = syncRP(DataPropertyKey(static_cast<unsigned int>(device), type, object.properties.instance, PROP_PROPERTY_LIST, -1), value, &error) == 1;
	if (read)
	{
		try
		{
			value.getValues(listed);
		}
		catch (const Poco::Exception&)
		{
			// An empty list holds no value.
		}
	}
	// An empty list that was read ends here too, with only the first three properties; the
	// database is asked only when the request failed.
	if (read)
	{
		for (const DataApplicationValue& element: listed)
		{
			if (element.isNull())
				continue;
			std::string text;
			unsigned int property = 0;
			// The number is taken from the element's text. An element without a number is logged
			// and passed over, and the rest of the list is still read.
			if (Poco::NumberParser::tryParseUnsigned(element.getString(text), property))
				readListed(property);
			else
				writeLog(Message2(DEF_REQUEST_FAILED, ConstBACnetHelper::UNKNOWN, SOURCE, __LINE__));
		}
		return;
	}
	std::cout << ConstBACnetHelper::NO_PROPERTY_LIST_READ_OBJECT_TYPE_INSTEAD << std::endl;
	std::vector<unsigned int> properties;
	// The database knows which properties a type can have, not which ones this object has. Those
	// the object lacks show up as nodes without a value, and error 21 marks the object as listed
	// this way.
	Database::getPropertyTypeIDsForObjectType(type, properties);
	for (unsigned int property: properties)
		readListed(property);
	object.properties.error = "21";
	object.properties.errorText = errorText(21, ConstBACnetHelper::CAN_NOT_READ_PROPERTY_LIST);
}

bool BACnetGetHandlerHelper::getBACnetObject(const std::string& scope, const std::string& deviceSegment,
	Options& options, BACnetObject& object, const std::string& userId)
{
	try
	{
		unsigned int instance = 0;
		// Tested before any request, so a path without a valid device costs no network traffic.
		if (!parseDeviceInstance(deviceSegment, instance))
			return false;
		const int device = static_cast<int>(instance);
		// A type the stack cannot name addresses no object: nothing to ask the device.
		if (getObjectTypeIndex(object.properties.objectType) == NO_OBJECT_TYPE)
			return false;
		const int support = doesDeviceSupportReadPropertyMultiple(scope, device, userId);
		// The device did not answer a property of its own device object, so further requests would
		// most likely only wait for their time limits.
		if (support == 2)
			return false;
		if (support == 0)
		{
			if (getObjectPropertiesRPM(device, options, object, userId))
			{
				// A successful answer can consist of errors alone, which leave no nodes; such an
				// object counts as not found.
				if (object.properties.properties.empty())
					return false;
				setObjectDisplayName(scope, options, object, static_cast<unsigned int>(device), userId);
				return true;
			}
			std::cout << LogHelper::timeStamp(false) << " " << ConstBACnetHelper::READ_PROPERTY_MULTIPLE_FAILED_USE_INSTEAD
				<< std::endl;
		}
		// Reached when the device lacks ReadPropertyMultiple and also when it has the service but
		// the request for this object failed.
		getObjectPropertyList(scope, device, options, object, userId);
		setObjectDisplayName(scope, options, object, static_cast<unsigned int>(device), userId);
		return !object.properties.properties.empty();
	}
	catch (const std::exception&)
	{
		return false;
	}
}

bool BACnetGetHandlerHelper::markupBACnetObject(const std::string& scope, const std::string& device,
	const std::string& objectSegment, const std::string& type, const std::string& instance, Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	BACnetObject object;
	unsigned int number = 0;
	// Parsed first, so that a malformed instance is refused before the device is asked anything.
	if (!parseInstance(instance, number))
		return false;
	// The node keeps the segment as the client wrote it, while type and instance address the
	// object in the requests.
	object.properties.name = objectSegment;
	object.properties.instance = number;
	object.properties.objectType = type;
	if (!getBACnetObject(scope, device, options, object, userId))
		return false;
	writeNode(object, options, response);
	return true;
}

bool BACnetGetHandlerHelper::markupDefaultBACnetDeviceObject(const std::string& scope, const std::string& device,
	Options& options, Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	const bool own = device == ConstMarkupHelper::PROPERTY_DOT_SELF || device == ConstMarkupHelper::PROPERTY_DOT_THIS;
	// The object's instance must be a number, so ".self" and ".this" are replaced here. The device
	// segment is passed on unchanged, because parseDeviceInstance() understands both words.
	const std::string instance = own ? std::to_string(staticBacnetDeviceIdentiferSelf) : device;
	return markupBACnetObject(scope, device, std::string(ConstBACnetHelper::DEVICE) + "," + instance,
		ConstBACnetHelper::DEVICE, instance, options, response, userId);
}

void BACnetGetHandlerHelper::buildPropertyObjectList(const ValueContainer& value, int device, int objectType,
	int property, Options& options, BACnetObjectProperty& node, const std::string& userId)
{
	// Builds the children first; the loop below only adds display names to them.
	buildProperty(value, objectType, property, options, node);
	if (options.metadata.empty())
		return;
	// The children stand for the elements in order; an element that is no object identifier
	// names nothing to read.
	const std::vector<DataApplicationValue> elements = primitives(value);
	// Both bounds are needed: buildProperty() stops at the first element of a wrong type. For an
	// identifier, a number and another identifier it leaves one child for three elements, and the
	// loop ends after the first.
	for (std::size_t i = 0; i < elements.size() && i < node.properties.children.size(); ++i)
	{
		// A NULL element has a child but names no object, so it is passed over. Every other child
		// costs one request for its object-name.
		if (isObjectIdentifier(elements[i]))
			node.properties.children[i].properties.displayName = getObjectName(std::string(), device, options,
				newObjectNode(elements[i]), userId);
	}
}

//
// Display names
//

std::string BACnetGetHandlerHelper::getDeviceName(const std::string&, int device, const std::string& userId)
{
	DataError error;
	bool read = false;
	const std::string name = readObjectName(*this, device, OBJECT_DEVICE, static_cast<unsigned int>(device), error, userId,
		read);
	// Only a failed request is logged. A device that answers with something other than a character
	// string gives an empty name without an entry.
	if (!read)
		logFailedRequest(error, __LINE__);
	return name;
}

void BACnetGetHandlerHelper::setDeviceDisplayName(const std::string& scope, Options& options, BACnetDevice& device,
	unsigned int instance, const std::string& userId)
{
	if (options.metadata.empty())
		return;
	// If the device object is among the listed objects, its display name is already known and
	// saves a request. Both spellings are tested because a type without a name in the stack is
	// written as its number, 8 for a device.
	for (const BACnetObject& object: device.properties.objects)
	{
		if (object.properties.objectType == ConstBACnetHelper::DEVICE || object.properties.objectType == "8")
			device.properties.displayName = object.properties.displayName;
	}
	// Also the way for a truncated device, which has no objects to look through.
	if (device.properties.displayName.empty())
		device.properties.displayName = getDeviceName(scope, static_cast<int>(instance), userId);
}

std::string BACnetGetHandlerHelper::getObjectName(const std::string& scope, int device, Options&,
	const BACnetObject& object, const std::string& userId)
{
	const BACNET_OBJECT_TYPE type = getObjectTypeIndex(object.properties.objectType);
	DataError error;
	bool read = false;
	const std::string name = readObjectName(*this, device, type, object.properties.instance, error, userId, read);
	// An answer counts even when the name is empty; the lines below are for requests that failed.
	if (read)
		return name;
	std::cout << LogHelper::timeStamp(false) << " Error reading PROP_OBJECT_NAME. Scope: " << scope << ", DeviceID: "
		<< device << ", Object:" << type << "," << object.properties.instance << ", UserID: " << userId << std::endl;
	logFailedRequest(error, __LINE__);
	return std::string();
}

void BACnetGetHandlerHelper::setObjectDisplayName(const std::string& scope, Options& options, BACnetObject& object,
	unsigned int device, const std::string& userId)
{
	// The name may already have come with a bulk read through addPropertyNodes(); then nothing is
	// requested again.
	if (!options.metadata.empty() && object.properties.displayName.empty())
		object.properties.displayName = getObjectName(scope, static_cast<int>(device), options, object, userId);
}

bool BACnetGetHandlerHelper::setObjectDisplayNames(const std::string&, int device,
	std::vector<DataApplicationValue> identifiers, Options&, BACnetDevice& node, const std::string& userId)
{
	// All identifiers are checked before the request is built, so a foreign element ends the call
	// with the device untouched and nothing sent.
	for (const DataApplicationValue& identifier: identifiers)
	{
		if (!isObjectIdentifier(identifier))
			return false;
	}
	const std::vector<NotificationRequestRPM::Parameter> parameters = readEach(identifiers, PROP_OBJECT_NAME);
	writeLog(Message2(DEF_RPM_START));
	std::vector<DataResponseRPM> replies;
	DataError error;
	if (syncRPM(static_cast<unsigned int>(device), parameters, replies, &error, userText(userId)) != 1)
	{
		logFailedRequest(error, __LINE__);
		std::cout << LogHelper::timeStamp(false) << " Error reading object-names via read-property-multiple." << std::endl;
		return false;
	}
	writeLog(Message2(DEF_RPM_DONE));
	std::vector<BACnetObject> objects;
	for (const DataResponseRPM& reply: replies)
	{
		DataApplicationValue identifier;
		identifier.setObjectIdentifier(reply.objectIdentifier);
		BACnetObject object = newObjectNode(identifier);
		// Only the name was asked for, so the node must not pass for an object without properties.
		object.properties.truncated = true;
		for (const DataResponseRPM::PropertyValue& result: reply.values)
		{
			// An object whose name was answered with an error keeps its node, with an empty
			// display name.
			if (result.error.errorClass == 0xFFFF && result.property.propertyIdentifier == PROP_OBJECT_NAME)
			{
				std::string text;
				object.properties.displayName = result.value.getString(text, ", ", true);
			}
		}
		objects.push_back(object);
	}
	// Reached only after a successful request, so every earlier return leaves the device's former
	// objects in place.
	node.properties.objects = objects;
	return true;
}

} } } // namespace ZT::TovakWeb::BACnetWS
