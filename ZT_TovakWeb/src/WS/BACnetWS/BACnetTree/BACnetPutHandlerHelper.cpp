//
// BACnetPutHandlerHelper.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetPutHandlerHelper.h"

#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/BACnetWS/Core/Validator.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"
#include "WS/WebLog.h"

#include "ZT_BACnetServer/Client/DataObjectKey.h"

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/names.h>

#include <Poco/DOM/Document.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>
#include <Poco/Util/ServerApplication.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::ValueContainer;
using ZT::Utility::Message2;

const unsigned int BACnetPutHandlerHelper::LOG_DEF_WRITE_ISSUED = 3018;
const unsigned int BACnetPutHandlerHelper::LOG_DEF_WRITE_RESULT = 3019;
const unsigned int BACnetPutHandlerHelper::LOG_DEF_SAVE_EXPIRED = 3046;

namespace
{
	const char* const SOURCE = "src/WS/BACnetWS/BACnetPutHandlerHelper";
	const unsigned int LOG_DEF_BODY_NOT_PARSED = 3042;
	const unsigned int LOG_DEF_REQUEST_FAILED = 3041;
	const char* const NULL_BASE = "Null";

	void logNotConverted(int line)
	{
		writeLog(Message2(LOG_DEF_BODY_NOT_PARSED, SOURCE, line));
	}

	void logRequestFailed(const ZT::BACnet::DataError& error, int line)
	{
		std::string text;
		writeLog(Message2(LOG_DEF_REQUEST_FAILED, error.getString(text), SOURCE, line));
	}

	void logResult(BACNET_PROPERTY_ID property, const char* outcome)
	{
		writeLog(Message2(BACnetPutHandlerHelper::LOG_DEF_WRITE_RESULT, std::to_string(static_cast<unsigned int>(property)),
			std::string(outcome)));
	}

	/// A number in decimal, without digit grouping: "2,1" is no 21 here, as it is none on the configuration
	/// paths, where a decimal comma is refused.
	template <class T>
	bool parseNumber(const std::string& text, T& value);

	template <>
	bool parseNumber(const std::string& text, unsigned int& value)
	{
		return text.find(',') == std::string::npos && Poco::NumberParser::tryParseUnsigned(Poco::trim(text), value, ',');
	}

	template <>
	bool parseNumber(const std::string& text, int& value)
	{
		return text.find(',') == std::string::npos && Poco::NumberParser::tryParse(Poco::trim(text), value, ',');
	}

	template <>
	bool parseNumber(const std::string& text, double& value)
	{
		return text.find(',') == std::string::npos && Poco::NumberParser::tryParseFloat(Poco::trim(text), value, '.', ',');
	}

	/// A number that fits a field of width T; false, logged, otherwise.
	template <class Field>
	bool parseField(const std::string& text, Field& field)
	{
		unsigned int value = 0;
		if (!parseNumber(text, value) || value > std::numeric_limits<Field>::max())
		{
			logNotConverted(__LINE__);
			return false;
		}
		field = static_cast<Field>(value);
		return true;
	}

	/// The segments of a date or time: separated by any of the separators, empty ones dropped.
	std::vector<std::string> segments(const std::string& text, const char* separators)
	{
		return ParseHelper().splitString(text, separators, true);
	}

	/// The object type of a name of the object-type enumeration, or of a number.
	bool parseObjectType(const std::string& text, unsigned int& type)
	{
		const int named = Database::getDataTypeEnumeratedValue(BACNET_DT_OBJECT_TYPE, text);
		if (named >= 0)
		{
			type = static_cast<unsigned int>(named);
			return true;
		}
		return parseNumber(text, type);
	}

	/// The save hold: the save prepared and not completed, and the guard that completes it at the end of its
	/// time limit. One for the process, and one save at a time: a second preparation (a client's retry after
	/// a time-out) joins the open save, so that one completion commits everything written in it.
	class SaveHold
	{
	public:
		~SaveHold()
		{
			{
				std::lock_guard<std::mutex> lock(_mutex);
				_closing = true;
			}
			_changed.notify_all();
			if (_guard.joinable())
				_guard.join();
		}

		/// Opens the save or joins the open one, with a new time limit; true when it opened it.
		bool prepared(bool terminate)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			const bool opened = !_open;
			_open = true;
			_terminating = _terminating || terminate;
			_deadline = std::chrono::steady_clock::now() + _limit;
			if (_guardRunning)
				return opened;
			if (_guard.joinable())
				_guard.join();
			_guardRunning = true;
			_guard = std::thread([this] { guard(); });
			return opened;
		}

		bool isOpen()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			return _open;
		}

		/// Ends the open save; false when none is open.
		bool completed()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			if (!_open)
				return false;
			_open = false;
			_terminating = false;
			_changed.notify_all();
			return true;
		}

		std::chrono::milliseconds limit()
		{
			std::lock_guard<std::mutex> lock(_mutex);
			return _limit;
		}

		void setLimit(std::chrono::milliseconds limit)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			_limit = limit;
		}

	private:
		void guard()
		{
			std::unique_lock<std::mutex> lock(_mutex);
			bool expired = false;
			while (!_closing && _open)
			{
				if (std::chrono::steady_clock::now() < _deadline)
				{
					_changed.wait_until(lock, _deadline);
					continue;
				}
				// The client has gone: its writes, and every other thread's in the same transaction,
				// are committed as the completion would have, and the daemon may stop.
				if (!expired)
				{
					const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(_limit).count();
					std::cout << ZT::Utility::LogHelper::timeStamp(false)
						<< " Saving not completed in time, completing it and permitting termination." << std::endl;
					writeLog(Message2(BACnetPutHandlerHelper::LOG_DEF_SAVE_EXPIRED, std::to_string(seconds)));
				}
				expired = true;
				try
				{
					if (ZT::Utility::Data::pDB)
						ZT::Utility::Data::pDB->releaseHeldWrites();
					_open = false;
				}
				catch (const Poco::InvalidAccessException&)
				{
					_open = false;
				}
				catch (const Poco::Exception& e)
				{
					// Without the space for its commit the save stays open: tried again in a while.
					std::cout << "Completing the save failed: " << e.displayText() << std::endl;
					_deadline = std::chrono::steady_clock::now()
						+ std::chrono::milliseconds(ZT::Utility::Data::TulDbSession::STORAGE_RETRY_MS);
				}
			}
			expired = expired && !_closing;
			if (expired)
			{
				if (_terminating)
					BaseHandlerHelper::staticEventStopWebServer.set();
				_terminating = false;
			}
			_guardRunning = false;
			lock.unlock();
			// The bracket ended without its completion: a LoRaWAN server that its preparation stopped runs again.
			if (expired)
				TovakSystemPostHandlerHelper::saveLoRaWANServerCompleted();
		}

		std::mutex _mutex;
		std::condition_variable _changed;
		std::thread _guard;
		bool _guardRunning = false;
		bool _closing = false;
		bool _open = false;
		bool _terminating = false;
		std::chrono::steady_clock::time_point _deadline;
		std::chrono::milliseconds _limit = std::chrono::minutes(5);
	};

	SaveHold& saveHold()
	{
		static SaveHold hold;
		return hold;
	}

	/// After a write that a device acknowledged: what the controller's own device stored for it is on disk,
	/// not left pending in the grouped commit of BACnet writes. False when that commit could not be made.
	bool writeStored()
	{
		try
		{
			if (ZT::Utility::Data::pDB)
				ZT::Utility::Data::pDB->commitWrites();
			return true;
		}
		catch (const Poco::Exception& e)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " A write acknowledged by the device is not stored: "
				<< e.displayText() << std::endl;
			return false;
		}
	}

	/// Sends the write: one to the controller's own device counts, until its server thread has made it, into the
	/// group of the next commit (TulDbSession::IncomingWrite), so that writes of several requests that come in
	/// while a commit is made are stored together by the next one.
	int sentWrite(unsigned int device, const std::function<int()>& send)
	{
		std::optional<ZT::Utility::Data::TulDbSession::IncomingWrite> incoming;
		if (ZT::Utility::Data::pDB && device == BaseHandlerHelper::staticBacnetDeviceIdentiferSelf)
			incoming.emplace(*ZT::Utility::Data::pDB);
		return send();
	}
}

BACnetPutHandlerHelper::BACnetPutHandlerHelper()
{
	setWaitersPerDevice(BACNET_WAITERS_PER_DEVICE, staticBacnetDeviceIdentiferSelf);
}

BACnetPutHandlerHelper::~BACnetPutHandlerHelper()
{
}

Poco::NotificationQueue* BACnetPutHandlerHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* BACnetPutHandlerHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

//
// Request bodies
//

void BACnetPutHandlerHelper::processPlain(const std::string& body, ParsedBody& result)
{
	const bool text = !body.empty() && ParseHelper::isText(body);
	result = ParsedBody(text, std::string(), text ? body : std::string());
	if (!text)
		logNotConverted(__LINE__);
}

void BACnetPutHandlerHelper::processXML(const std::string& body, ParsedBody& result)
{
	result = ParsedBody(false, std::string(), std::string());
	try
	{
		Poco::AutoPtr<Poco::XML::Document> pDocument = ParseHelper::parseXMLDocument(body);
		Poco::XML::NodeIterator it(pDocument, Poco::XML::NodeFilter::SHOW_ALL);
		int nodes = 0;
		bool hasValue = false;
		for (Poco::XML::Node* pNode = it.nextNode(); pNode; pNode = it.nextNode())
		{
			if (pNode->nodeName() == ConstBACnetBaseTypes::PARSE_XML_DOCUMENT)
				continue;
			++nodes;
			std::get<1>(result) = pNode->nodeName();
			if (pNode->nodeName() == NULL_BASE)
			{
				std::get<0>(result) = true;
				return;
			}
			if (!pNode->hasAttributes())
				continue;
			Poco::AutoPtr<Poco::XML::NamedNodeMap> pAttributes = pNode->attributes();
			Poco::XML::Node* pValue = pAttributes->getNamedItem(ConstBACnetBaseTypes::PARSE_XML_VALUE);
			if (pValue)
			{
				std::get<2>(result) = pValue->nodeValue();
				hasValue = true;
			}
		}
		std::get<0>(result) = nodes == 1 && hasValue;
	}
	catch (...)
	{
		std::get<0>(result) = false;
	}
	if (!std::get<0>(result))
		logNotConverted(__LINE__);
}

void BACnetPutHandlerHelper::processJSON(const std::string& body, ParsedBody& result)
{
	using Poco::RemotingNG::JSONRPC::JSONParser;
	using Poco::RemotingNG::JSONRPC::JSValue;
	result = ParsedBody(false, std::string(), std::string());
	try
	{
		std::istringstream in(body);
		JSONParser parser(in);
		JSValue::Ptr pRoot = parser.parse();
		if (!pRoot.isNull() && !pRoot->isNull())
		{
			if (pRoot->has(ConstBACnetBaseTypes::PARSE_JSON_BASE))
			{
				std::get<1>(result) = pRoot->get(ConstBACnetBaseTypes::PARSE_JSON_BASE)->getText();
				if (std::get<1>(result) == NULL_BASE)
				{
					std::get<0>(result) = true;
					return;
				}
			}
			if (pRoot->has(ConstBACnetBaseTypes::PARSE_JSON_VALUE))
			{
				// Only a scalar has a text form; a text with a NUL would be cut short later on, a lone
				// surrogate read back as another character.
				const JSValue::Ptr& pValue = pRoot->get(ConstBACnetBaseTypes::PARSE_JSON_VALUE);
				if (pValue->isScalar() && !pValue->isNull() && ParseHelper::isText(pValue->getText()))
				{
					std::get<2>(result) = pValue->getText();
					std::get<0>(result) = true;
				}
			}
		}
	}
	catch (...)
	{
		std::get<0>(result) = false;
	}
	if (!std::get<0>(result))
		logNotConverted(__LINE__);
}

//
// Writes
//

int BACnetPutHandlerHelper::setValue(const std::string& scope, const std::string& device, const std::string& objectType,
	const std::string& objectInstance, const std::string& property, const std::string& value,
	const std::vector<std::string>& segments, unsigned int priority, bool isNull)
{
	// A command goes to one of the 16 slots of a priority array. The stack sends a write without a priority
	// for 0, which a device takes as slot 16: priorities outside 1 to 16 are refused here as a device refuses
	// them, for every device.
	if (priority < BACNET_MIN_PRIORITY || priority > BACNET_MAX_PRIORITY)
	{
		logResult(PROP_ALL, "PRIORITY OUT OF RANGE");
		_refusal = ZT::BACnet::DataError(ZT::BACnet::DataError::ERROR_CLASS_REJECT,
			static_cast<BACNET_ERROR_CODE>(REJECT_REASON_PARAMETER_OUT_OF_RANGE));
		return WRITE_FAILED;
	}
	unsigned int deviceInstance = 0;
	if (!BACnetGetHandlerHelper::parseDeviceInstance(device, deviceInstance))
	{
		logNotConverted(__LINE__);
		return BAD_VALUE_FORMAT;
	}
	const bool deviceObject = objectType == ConstMarkupHelper::PROPERTY_DOT_DEVICE;
	unsigned int type = OBJECT_DEVICE;
	if (!deviceObject && !bactext_object_type_index(objectType.c_str(), &type))
		return NO_SUCH_NODE;
	// The device object of the device the path names, the controller's own or a remote one.
	unsigned int instance = deviceInstance;
	if (!deviceObject && !BACnetGetHandlerHelper::parseInstance(objectInstance, instance))
	{
		logNotConverted(__LINE__);
		return BAD_VALUE_FORMAT;
	}
	BACNET_PROPERTY_ID propertyId = PROP_ALL;
	if (!BACnetGetHandlerHelper::parseProperty(property, propertyId))
		return NO_SUCH_NODE;
	const auto objectTypeId = static_cast<BACNET_OBJECT_TYPE>(type);
	if (objectTypeId == OBJECT_TRENDLOG && propertyId == PROP_LOG_DEVICE_OBJECT_PROPERTY && segments.size() > 6)
	{
		return setLogDeviceObjectProperty(scope, static_cast<int>(deviceInstance), objectTypeId, instance, propertyId,
			value, segments, priority);
	}
	return setValue(scope, static_cast<int>(deviceInstance), objectTypeId, instance, propertyId, value, priority, isNull);
}

bool BACnetPutHandlerHelper::readPriority(const std::string& text, unsigned int& priority)
{
	if (text.empty() || (text[0] == '0' && text.size() > 1)
		|| text.find_first_not_of("0123456789") != std::string::npos)
		return false;
	unsigned long long number = 0;
	for (const char digit : text)
	{
		number = number * 10 + static_cast<unsigned long long>(digit - '0');
		if (number > std::numeric_limits<unsigned int>::max())
		{
			priority = std::numeric_limits<unsigned int>::max();
			return true;
		}
	}
	priority = static_cast<unsigned int>(number);
	return true;
}

bool BACnetPutHandlerHelper::fitsWriteRequest(const ValueContainer& container)
{
	// Beside the value, a WriteProperty request holds at most: the confirmed-request header (4), the
	// object identifier (5), the property (5), an array index (5), the opening and closing tags (2) and the
	// priority (2).
	const int REQUEST_WITHOUT_VALUE = 23;
	std::vector<ZT::BACnet::DataApplicationValue> primitives;
	container.getBACnetPrimitives(primitives);
	int length = REQUEST_WITHOUT_VALUE;
	for (const ZT::BACnet::DataApplicationValue& primitive : primitives)
	{
		const int encoded = bacapp_encode_data(nullptr, &primitive);
		if (encoded <= 0)
			return false;
		length += encoded;
	}
	return length <= MAX_APDU;
}

int BACnetPutHandlerHelper::setValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
	unsigned int objectInstance, BACNET_PROPERTY_ID property, const std::string& value, unsigned int priority,
	bool isNull)
{
	writeLog(Message2(LOG_DEF_WRITE_ISSUED, std::to_string(static_cast<unsigned int>(property))));
	const ZT::BACnet::Client::DataPropertyKey key(static_cast<unsigned int>(device), objectType, objectInstance,
		property, -1);
	ValueContainer container;
	if (!isNull)
	{
		ValueContainer::DataPropertyInObject descriptor;
		bool converted = false;
		try
		{
			if (ValueContainer::getValueTypeAndStructure(objectType, property, descriptor))
			{
				if (descriptor.tag == BACNET_APPLICATION_TAG_BIT_STRING)
					getBitString(scope, device, objectType, objectInstance, property, container);
				converted = formatValue(descriptor, value, container);
			}
		}
		catch (...)
		{
			converted = false;
		}
		if (converted && !fitsWriteRequest(container))
		{
			// The stack does not segment: a value longer than one request can carry cannot be written, and
			// is refused here rather than sent as something else.
			logResult(property, "TOO LONG");
			return BAD_VALUE_FORMAT;
		}
		if (!converted)
		{
			logResult(property, "CANNOT FORMAT");
			logNotConverted(__LINE__);
			return BAD_VALUE_FORMAT;
		}
	}
	ZT::BACnet::DataError error;
	if (sentWrite(key.deviceInstance, [&] { return syncWP(key, priority, container, &error); }) == 1 && writeStored())
	{
		logResult(property, "SUCCESS");
		return WRITTEN;
	}
	logResult(property, "FAIL");
	logRequestFailed(error, __LINE__);
	_refusal = error;
	return WRITE_FAILED;
}

std::string BACnetPutHandlerHelper::refusal() const
{
	using ZT::BACnet::DataError;
	if (_refusal.errorClass == DataError::ERROR_CLASS_NONE)
		return std::string();
	if (_refusal.errorClass == DataError::ERROR_CLASS_ABORT)
		return std::string("abort: ") + bactext_abort_reason_name(_refusal.errorCode);
	if (_refusal.errorClass == DataError::ERROR_CLASS_REJECT)
		return std::string("reject: ") + bactext_reject_reason_name(_refusal.errorCode);
	return std::string(bactext_error_class_name(_refusal.errorClass)) + ": " + bactext_error_code_name(_refusal.errorCode);
}

bool BACnetPutHandlerHelper::formatValue(const ValueContainer::DataPropertyInObject& descriptor,
	const std::string& value, ValueContainer& out)
{
	switch (descriptor.tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
	{
		const std::string lower = Poco::toLower(value);
		if (lower == "true" || lower == "1")
			out.setBool(true);
		else if (lower == "false" || lower == "0")
			out.setBool(false);
		else
			return false;
		return true;
	}
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
	{
		unsigned int number = 0;
		if (!parseNumber(value, number))
			break;
		out.setUInt(number);
		return true;
	}
	case BACNET_APPLICATION_TAG_SIGNED_INT:
	{
		int number = 0;
		if (!parseNumber(value, number))
			break;
		out.setInt(number);
		return true;
	}
	case BACNET_APPLICATION_TAG_REAL:
	case BACNET_APPLICATION_TAG_DOUBLE:
	{
		// A REAL may hold an infinity or NaN, as a peer may write it; the tree reads them as these texts and
		// takes them back in the same form.
		double number = 0;
		if (value == "inf" || value == "-inf")
			number = value[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
		else if (value == "nan")
			number = std::numeric_limits<double>::quiet_NaN();
		else if (!parseNumber(value, number))
			break;
		// A number beyond the single-precision range would be stored as an infinity.
		if (descriptor.tag == BACNET_APPLICATION_TAG_REAL && std::isfinite(number)
			&& ZT::Utility::ConvertIt::beyondSingle(number))
			break;
		if (descriptor.tag == BACNET_APPLICATION_TAG_REAL)
			out.setReal(static_cast<float>(number));
		else
			out.setDouble(number);
		return true;
	}
	case BACNET_APPLICATION_TAG_OCTET_STRING:
	{
		ZT::BACnet::DataType::OctetString octets;
		octets.setString(value);
		if (octets.size() > MAX_OCTET_STRING_BYTES)
			break;
		out.setOctetString(octets);
		return true;
	}
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		// The stack's string holds this much; a longer text would be sent as an empty one.
		if (value.size() > MAX_CHARACTER_STRING_BYTES)
			break;
		out.setCharString(value);
		return true;
	case BACNET_APPLICATION_TAG_BIT_STRING:
	{
		// The present value, read before, is changed bit by bit.
		if (out.getTag() != BACNET_APPLICATION_TAG_BIT_STRING)
			return false;
		ZT::BACnet::DataType::BitString bits;
		out.getBitString(bits);
		for (const std::string& piece : ParseHelper().splitString(value, ";", true))
		{
			if (piece[0] != '+' && piece[0] != '-')
				return false;
			const std::string name = Poco::trim(piece.substr(1));
			int bit = Database::getDataTypeBitStringBit(descriptor.type, name);
			unsigned int number = 0;
			if (bit < 0)
			{
				if (!parseNumber(name, number) || number > 255)
				{
					logNotConverted(__LINE__);
					return false;
				}
				bit = static_cast<int>(number);
			}
			if (static_cast<unsigned int>(bit) >= bits.getBitsUsed())
				bits.setBitsUsed(static_cast<unsigned int>(bit) + 1);
			bits.setBit(static_cast<unsigned int>(bit), piece[0] == '+');
		}
		out.setBitString(bits);
		return true;
	}
	case BACNET_APPLICATION_TAG_ENUMERATED:
	{
		const int named = Database::getDataTypeEnumeratedValue(descriptor.type, value);
		if (named >= 0)
		{
			out.setEnum(static_cast<unsigned int>(named));
			return true;
		}
		unsigned int number = 0;
		if (!parseNumber(value, number))
			break;
		if (Database::getDataTypeEnumeratedValueID(descriptor.type, std::to_string(number)) < 0)
			return false;
		out.setEnum(number);
		return true;
	}
	case BACNET_APPLICATION_TAG_DATE:
	{
		const std::vector<std::string> fields = segments(value, "- ");
		ZT::BACnet::DataType::Date date;
		if (fields.size() < 3 || !parseField(fields[0], date.year) || !parseField(fields[1], date.month)
			|| !parseField(fields[2], date.day) || (fields.size() > 3 && !parseField(fields[3], date.weekday)))
			return false;
		out.setDate(date);
		return true;
	}
	case BACNET_APPLICATION_TAG_TIME:
	{
		const std::vector<std::string> fields = segments(value, ":.");
		ZT::BACnet::DataType::Time time;
		if (fields.size() < 3 || !parseField(fields[0], time.hour) || !parseField(fields[1], time.minute)
			|| !parseField(fields[2], time.second) || (fields.size() > 3 && !parseField(fields[3], time.hundredths)))
			return false;
		out.setTime(time);
		return true;
	}
	case BACNET_APPLICATION_TAG_OBJECT_ID:
	{
		const std::vector<std::string> fields = ParseHelper().splitString(value, ",", false);
		unsigned int type = 0;
		unsigned int instance = 0;
		if (fields.size() != 2 || !parseObjectType(Poco::trim(fields[0]), type) || !parseNumber(fields[1], instance))
			break;
		out.setObjectIdentifier(ZT::BACnet::DataType::ObjectIdentifier(
			ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type), instance)));
		return true;
	}
	default:
		break;
	}
	logNotConverted(__LINE__);
	return false;
}

void BACnetPutHandlerHelper::getBitString(const std::string&, int device, BACNET_OBJECT_TYPE objectType,
	unsigned int objectInstance, BACNET_PROPERTY_ID property, ValueContainer& out)
{
	writeLog(Message2(BACnetGetHandlerHelper::LOG_DEF_READ_ISSUED, std::to_string(static_cast<unsigned int>(property))));
	ZT::BACnet::DataError error;
	ValueContainer read;
	if (syncRP(ZT::BACnet::Client::DataPropertyKey(static_cast<unsigned int>(device), objectType, objectInstance,
		property, -1), read, &error) == 1)
		out = read;
	else
		logRequestFailed(error, __LINE__);
}

int BACnetPutHandlerHelper::setLogDeviceObjectProperty(const std::string&, int device, BACNET_OBJECT_TYPE objectType,
	unsigned int objectInstance, BACNET_PROPERTY_ID property, const std::string& value,
	const std::vector<std::string>& segments, unsigned int priority)
{
	using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
	using ZT::BACnet::DataType::ObjectIdentifier;
	try
	{
		writeLog(Message2(LOG_DEF_WRITE_ISSUED, std::to_string(static_cast<unsigned int>(property))));
		const ZT::BACnet::Client::DataPropertyKey key(static_cast<unsigned int>(device), objectType, objectInstance,
			property, -1);
		ZT::BACnet::DataError error;
		ValueContainer present;
		if (syncRP(key, present, &error) != 1)
		{
			logRequestFailed(error, __LINE__);
			_refusal = error;
			return WRITE_FAILED;
		}
		BACnetDeviceObjectPropertyReference reference;
		present.getValue(reference);

		const std::string& member = segments[6];
		Validator::Result checked;
		Validator::validateDeviceObjectPropertyReference(member, value, checked);
		if (!std::get<0>(checked))
			return BAD_VALUE_FORMAT;
		ObjectIdentifier object = reference.getObjectIdentifier();
		BACNET_PROPERTY_ID referenced = reference.getPropertyIdentifier();
		std::uint32_t arrayIndex = reference.getArrayIndex();
		ObjectIdentifier referencedDevice = reference.getDeviceIdentifier();
		if (member == ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER || member == ConstMarkupHelper::PROPERTY_DEVICE_IDENTIFIER)
		{
			const std::vector<std::string> fields = ParseHelper().splitString(value, ",", true);
			unsigned int type = 0;
			unsigned int instance = 0;
			if (!parseNumber(fields[0], type))
				bactext_object_type_index(fields[0].c_str(), &type);
			parseNumber(fields[1], instance);
			const ObjectIdentifier identifier(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type),
				instance));
			(member == ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER ? object : referencedDevice) = identifier;
		}
		else if (member == ConstMarkupHelper::PROPERTY_PROPERTY_IDENTIFIER)
		{
			unsigned int number = 0;
			referenced = static_cast<BACNET_PROPERTY_ID>(parseNumber(value, number) ? number
				: static_cast<unsigned int>(bactext_property_id(value.c_str())));
		}
		else
		{
			int index = 0;
			parseNumber(value, index);
			arrayIndex = static_cast<std::uint32_t>(index);
		}

		ValueContainer::DataPropertyInObject descriptor;
		descriptor.type = BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE;
		ValueContainer written;
		written.setValue(BACnetDeviceObjectPropertyReference(object, referenced, arrayIndex, referencedDevice), &descriptor);
		if (sentWrite(key.deviceInstance, [&] { return syncWP(key, priority, written, &error); }) == 1 && writeStored())
		{
			logResult(property, "SUCCESS");
			return WRITTEN;
		}
		logResult(property, "FAIL");
		logRequestFailed(error, __LINE__);
		_refusal = error;
		return WRITE_FAILED;
	}
	catch (...)
	{
		return WRITE_FAILED;
	}
}

//
// The save hold
//

void BACnetPutHandlerHelper::prepareSave(bool terminate, std::string& result)
{
	result = "1";
	if (terminate)
	{
		std::cout << "WebServer asking for process termination." << std::endl;
		BaseHandlerHelper::staticEventStopWebServer.reset();
		Poco::Util::ServerApplication::terminate();
	}
	// The client's writes wait in the session until the save is completed; the daemon's own writes go on
	// being committed meanwhile. A save prepared again goes on with the hold it has.
	if (!saveHold().prepared(terminate))
		return;
	try
	{
		ZT::Utility::Data::pDB->holdWrites();
	}
	catch (...)
	{
		saveHold().completed();
		throw;
	}
}

void BACnetPutHandlerHelper::saveCompleted(bool terminate, std::string& result)
{
	if (!saveHold().isOpen())
		throw Poco::InvalidAccessException("No configuration save is open");
	// The client is told the save is stored: it is on disk before the answer, and a save opened next
	// cannot join it. A commit that cannot be made leaves the save open (Poco::IOException).
	ZT::Utility::Data::pDB->releaseHeldWrites();
	saveHold().completed();
	result = "1";
	if (terminate)
	{
		std::cout << "Saving completed, permit termination." << std::endl;
		BaseHandlerHelper::staticEventStopWebServer.set();
	}
}

bool BACnetPutHandlerHelper::isSaveOpen()
{
	return saveHold().isOpen();
}

std::chrono::milliseconds BACnetPutHandlerHelper::saveHoldLimit()
{
	return saveHold().limit();
}

void BACnetPutHandlerHelper::setSaveHoldLimit(std::chrono::milliseconds limit)
{
	saveHold().setLimit(limit);
}

} } } // namespace ZT::TovakWeb::BACnetWS
