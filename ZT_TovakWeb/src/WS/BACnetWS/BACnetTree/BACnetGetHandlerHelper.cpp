//
// BACnetGetHandlerHelper.cpp
//
// The property read of the .bacnet tree and the name resolution that every .bacnet GET uses.
//

#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/ConstErrorTexts.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/WebLog.h"

#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include <bacnet-stack/names.h>

#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <memory>
#include <tuple>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::Message2;

const unsigned int BACnetGetHandlerHelper::LOG_DEF_READ_ISSUED = 3014;
const unsigned int BACnetGetHandlerHelper::LOG_DEF_VALUE_FORMATTED = 3015;
const BACNET_OBJECT_TYPE BACnetGetHandlerHelper::NO_OBJECT_TYPE = static_cast<BACNET_OBJECT_TYPE>(0xFFFF);

namespace
{
	const char* const ERROR_TEXT_COMMUNICATION = " 24 Comm with the remote device failed";
	const char* const ERROR_TEXT_UNSUPPORTED_TYPE = " 37 Unsupported data type";
	const char* const ARROW_ERROR = "-> ERROR";
	const unsigned int FIRST_PROPRIETARY_PROPERTY = 512;
	const unsigned int LAST_STANDARD_OBJECT_TYPE = 127;

	void logFormatted(unsigned int property, std::size_t position, const std::string& text)
	{
		// Every value read writes one: its texts are formed only when the log keeps it.
		if (logAdmits(BACnetGetHandlerHelper::LOG_DEF_VALUE_FORMATTED))
			writeLog(BACnetGetHandlerHelper::LOG_DEF_VALUE_FORMATTED, std::to_string(property), std::to_string(position), text);
	}

	bool parseUnsigned(const std::string& text, unsigned int& value)
	{
		return !text.empty() && Poco::NumberParser::tryParseUnsigned(text, value, ',');
	}

	/// An element of another type than the descriptor names (a NULL stands in for any type, as in a
	/// priority array) is a value the property's node cannot show as its type.
	const char* const NULL_TEXT = "NULL";
		///< What a NULL element shows, as the value writer spells the application tag.

	/// What a client that met a busy device is told to wait before it asks again: about as long as the
	/// requests before it take a device that answers in a second.
	const long long RETRY_BUSY_SECONDS = 2;

	void checkTag(const ValueContainer::DataPropertyInObject& descriptor, const DataApplicationValue& element)
	{
		if (!element.isNull() && element.tag != descriptor.tag)
			throw Poco::BadCastException("The value is not of the property's type");
	}
}

BACnetGetHandlerHelper::BACnetGetHandlerHelper()
{
	setWaitersPerDevice(BACNET_WAITERS_PER_DEVICE, staticBacnetDeviceIdentiferSelf);
}

BACnetGetHandlerHelper::~BACnetGetHandlerHelper()
{
}

Poco::NotificationQueue* BACnetGetHandlerHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* BACnetGetHandlerHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

//
// Name resolution
//

bool BACnetGetHandlerHelper::parseDeviceInstance(const std::string& text, unsigned int& instance)
{
	if (text == ConstMarkupHelper::PROPERTY_DOT_SELF || text == ConstMarkupHelper::PROPERTY_DOT_THIS)
	{
		instance = BaseHandlerHelper::staticBacnetDeviceIdentiferSelf;
		return true;
	}
	// No device has an instance beyond the range, nor the one that stands for "none": asked for, it would be
	// searched for until the client's time-out.
	return parseUnsigned(text, instance) && instance < BACNET_MAX_INSTANCE;
}

bool BACnetGetHandlerHelper::parseInstance(const std::string& text, unsigned int& instance)
{
	return parseUnsigned(text, instance);
}

bool BACnetGetHandlerHelper::parseProperty(const std::string& text, BACNET_PROPERTY_ID& property)
{
	unsigned int found = 0;
	if (!bactext_property_index(text.c_str(), &found))
		return false;
	property = static_cast<BACNET_PROPERTY_ID>(found);
	return true;
}

std::string BACnetGetHandlerHelper::getObjectTypeName(BACNET_OBJECT_TYPE objectType)
{
	const unsigned int number = static_cast<unsigned int>(objectType);
	if (number > LAST_STANDARD_OBJECT_TYPE)
		return std::to_string(number);
	const std::string name(bactext_object_type_name(number));
	return name == BACNET_TEXT_RESERVED ? std::to_string(number) : name;
}

BACNET_OBJECT_TYPE BACnetGetHandlerHelper::getObjectTypeIndex(const std::string& text)
{
	unsigned int number = 0;
	if (parseUnsigned(text, number))
		return static_cast<BACNET_OBJECT_TYPE>(number & 0xFFFF);
	if (bactext_object_type_index(text.c_str(), &number))
		return static_cast<BACNET_OBJECT_TYPE>(number);
	return NO_OBJECT_TYPE;
}

std::string BACnetGetHandlerHelper::getPropertyName(unsigned int property, BACnetObjectProperty& node)
{
	if (property >= FIRST_PROPRIETARY_PROPERTY)
	{
		node.properties.baseType = MarkupFactory::BASE_ANY;
		return std::to_string(property);
	}
	const std::string name(bactext_property_name(property));
	return name == BACNET_TEXT_RESERVED ? std::to_string(property) : name;
}

std::string BACnetGetHandlerHelper::stringEncode(Options& options, const std::string& text)
{
	std::string copy(text);
	if (options.alt == "xml")
	{
		encodeEscapingXML(copy);
		Poco::replaceInPlace(copy, std::string("'"), std::string("&apos;"));
		return copy;
	}
	if (options.alt == "json")
		return encodeEscapingJSON(copy);
	return copy;
}

//
// The property read
//

bool BACnetGetHandlerHelper::markupBACnetProperty(const std::string& scope, const std::string& device,
	const std::string& objectType, const std::string& objectInstance, const std::string& property, Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	BACnetObjectProperty node;
	_deviceInUse = false;
	if (!getBACnetProperty(scope, device, objectType, objectInstance, property, options, node, userId))
	{
		if (!_deviceInUse)
			return false;
		Errors::sendServiceUnavailable(options, response, "The device is busy with other requests", RETRY_BUSY_SECONDS);
		return true;
	}
	// Plain text has no room for an error beside the value: a value that cannot be shown is answered with
	// its error.
	if (options.alt == "plain" && !node.properties.error.empty() && node.properties.error != "0")
	{
		Errors::sendErrorUnsupportedDataType(options, response);
		return true;
	}
	// A document too large to be held is sent in chunks, and the connection stays open for the client's
	// next request instead of ending with the body.
	response.setChunkedTransferEncoding(true);
	DocumentReply::write(options, response, true, [&node](MarkupFactory& writer) { node.markup(writer, false, true); });
	return true;
}

bool BACnetGetHandlerHelper::markupBACnetPropertyWithinDefaultDeviceObject(const std::string& scope,
	const std::string& device, const std::string& property, Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& userId)
{
	const bool self = device == ConstMarkupHelper::PROPERTY_DOT_SELF || device == ConstMarkupHelper::PROPERTY_DOT_THIS;
	const std::string instance = self ? std::to_string(BaseHandlerHelper::staticBacnetDeviceIdentiferSelf) : device;
	return markupBACnetProperty(scope, device, ConstMarkupHelper::PROPERTY_DEVICE, instance, property, options,
		response, userId);
}

bool BACnetGetHandlerHelper::getBACnetProperty(const std::string& scope, const std::string& device,
	const std::string& objectType, const std::string& objectInstance, const std::string& property, Options& options,
	BACnetObjectProperty& node, const std::string& userId)
{
	try
	{
		unsigned int deviceInstance = 0;
		BACNET_PROPERTY_ID propertyId = PROP_ALL;
		if (!parseDeviceInstance(device, deviceInstance) || !parseProperty(property, propertyId))
			return false;
		const BACNET_OBJECT_TYPE type = getObjectTypeIndex(objectType);
		if (propertyId == PROP_LOG_BUFFER || propertyId == PROP_LOG_DEVICE_OBJECT_PROPERTY)
		{
			// Log buffers and a trend log's reference are read by the log-buffer reader.
			if (propertyId == PROP_LOG_DEVICE_OBJECT_PROPERTY && options.alt != "xml" && options.alt != "json")
				node.properties.error = "27";
			else
				node.properties.comment = ConstErrorTexts::NOT_IMPLEMENTED;
			return false;
		}
		Database::DataTypeOfProperty record(0, std::string(), 0, 0);
		if (type != NO_OBJECT_TYPE)
			Database::getDataTypeForPropertyTypeID(propertyId, type, record);
		// A property the catalogue does not know; a constructed one (no application tag) is read like any other.
		if (std::get<0>(record) == 0)
		{
			node.properties.comment = ConstErrorTexts::NOT_IMPLEMENTED;
			return false;
		}
		unsigned int instance = 0;
		if (!parseInstance(objectInstance, instance))
			return false;
		getPropertyValue(scope, static_cast<int>(deviceInstance), type, instance, propertyId, options, node, userId);
		return node.properties.baseType != MarkupFactory::BASE_NONE;
	}
	catch (...)
	{
		return false;
	}
}

void BACnetGetHandlerHelper::getPropertyValue(const std::string&, int device, BACNET_OBJECT_TYPE objectType,
	unsigned int objectInstance, BACNET_PROPERTY_ID property, Options& options, BACnetObjectProperty& node,
	const std::string& userId)
{
	try
	{
		if (logAdmits(LOG_DEF_READ_ISSUED))
			writeLog(LOG_DEF_READ_ISSUED, std::to_string(static_cast<unsigned int>(property)));
		const auto build = [&](const ValueContainer& value)
		{
			if (property == PROP_OBJECT_LIST && !options.metadata.empty())
				buildPropertyObjectList(value, device, objectType, property, options, node, userId);
			else
				buildProperty(value, objectType, property, options, node);
		};
		// The present value of a served object is answered as the server last answered it while nothing it
		// is made of has changed since (shared, not copied); else, and for everything else, the BACnet
		// thread reads it.
		if (property == PROP_PRESENT_VALUE && device >= 0)
		{
			if (const std::shared_ptr<const ValueContainer> kept = ZT::BACnet::Server::KemPresentValueCache::find(
					static_cast<unsigned int>(device), objectType, objectInstance))
			{
				build(*kept);
				return;
			}
		}
		const ZT::BACnet::Client::DataPropertyKey key(static_cast<unsigned int>(device), objectType, objectInstance,
			property, -1);
		ValueContainer value;
		ZT::BACnet::DataError error;
		if (syncRP(key, value, &error, userId.empty() ? nullptr : &userId) == 1)
		{
			build(value);
			return;
		}
		_deviceInUse = error.errorClass == ERROR_CLASS_DEVICE && error.errorCode == ERROR_CODE_BUSY
			&& !isDeviceSilent(static_cast<std::uint32_t>(device));
	}
	catch (...)
	{
	}
	node.properties.error = "24";
	node.properties.errorText = ERROR_TEXT_COMMUNICATION;
}

void BACnetGetHandlerHelper::buildProperty(const ValueContainer& value, int objectType, int property, Options& options,
	BACnetObjectProperty& node)
{
	const unsigned int propertyNumber = static_cast<unsigned int>(property);
	std::size_t position = 0;
	try
	{
		ValueContainer::DataPropertyInObject descriptor;
		if (!ValueContainer::getValueTypeAndStructure(static_cast<BACNET_OBJECT_TYPE>(objectType),
			static_cast<BACNET_PROPERTY_ID>(property), descriptor))
			descriptor = value.getDescriptor();
		if (descriptor.structure == 1 || descriptor.structure == 2)
		{
			node.properties.baseType = descriptor.structure == 1 ? MarkupFactory::BASE_ARRAY : MarkupFactory::BASE_LIST;
			node.properties.name = getPropertyName(propertyNumber, node);
			// Constructed elements (the days of a weekly schedule) are written by their own types.
			for (ValueContainer::ElementMarkup& markup : value.getConstructedMarkups())
			{
				BACnetObjectProperty child;
				child.properties.name = std::to_string(++position);
				child.properties.baseType = MarkupFactory::BASE_ANY;
				child.properties.constructed = std::move(markup);
				node.properties.children.push_back(std::move(child));
			}
			if (position > 0)
				return;
			// An empty list or array arrives as no value at all (nothing of any type), which is no NULL element.
			std::vector<DataApplicationValue> elements;
			if (value.getType() != BACNET_DT_NULL || value.getTag() != BACNET_APPLICATION_TAG_NULL)
				value.getValues(elements);
			for (const DataApplicationValue& element : elements)
			{
				++position;
				checkTag(descriptor, element);
				BACnetObjectProperty child;
				child.properties.name = std::to_string(position);
				child.properties.baseType = descriptor.tag;
				child.properties.dataType = descriptor.type;
				showValue(descriptor, element, options, child.properties.value);
				logFormatted(propertyNumber, position, child.properties.value);
				node.properties.children.push_back(std::move(child));
			}
			return;
		}
		node.properties.baseType = descriptor.tag;
		node.properties.dataType = descriptor.type;
		node.properties.name = getPropertyName(propertyNumber, node);
		std::string text;
		value.getString(text, ", ", true);
		DataApplicationValue single;
		value.getValue(single);
		checkTag(descriptor, single);
		if (single.isNull())
			text = NULL_TEXT;
		else
			formatValue(descriptor, single, options, text);
		node.properties.value = text;
		logFormatted(propertyNumber, 0, text);
	}
	catch (...)
	{
		// A value the descriptor does not describe (a constructed value, an element of another
		// type): the property is answered with the error rather than not at all.
		node.properties.error = "37";
		node.properties.errorText = ERROR_TEXT_UNSUPPORTED_TYPE;
		logFormatted(propertyNumber, position, ARROW_ERROR);
	}
}

void BACnetGetHandlerHelper::showValue(const ValueContainer::DataPropertyInObject& descriptor,
	const DataApplicationValue& element, Options& options, std::string& text)
{
	// An empty slot (a priority array's) is NULL whether it came from a remote device's encoding, which tags it
	// NULL, or from the own server, which keeps it typed for its array.
	if (element.isNull())
	{
		text = NULL_TEXT;
		return;
	}
	element.getString(text);
	formatValue(descriptor, element, options, text);
}

void BACnetGetHandlerHelper::formatValue(const ValueContainer::DataPropertyInObject& descriptor,
	const DataApplicationValue& element, Options&, std::string& text)
{
	if (descriptor.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
		return;
	if (element.isNull() || element.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
		throw Poco::BadCastException("An object identifier was expected");
	const BACnet_Object_Id& id = element.value.object_id;
	text = getObjectTypeName(static_cast<BACNET_OBJECT_TYPE>(id.type)) + "," + std::to_string(id.instance);
}

} } } // namespace ZT::TovakWeb::BACnetWS
