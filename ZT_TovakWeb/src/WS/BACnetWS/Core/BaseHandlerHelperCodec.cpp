//
// BaseHandlerHelperCodec.cpp
//
// The codec of the typed values that configuration rows keep as text (app property instances, BACnet
// device object properties, extended-property values): stored text to CSML, and request values to the
// container whose text is stored.
//

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/NumberParser.h>
#include <Poco/RemotingNG/JSONRPC/JSONParser.h>
#include <Poco/RemotingNG/JSONRPC/JSValue.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::WS::MarkupFactory;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded;
using Poco::RemotingNG::JSONRPC::JSValue;

namespace {

const char* const SOURCE = "src/WS/BACnetWS/BaseHandlerHelper";
const char* const LAST_UPLOAD_TIMESTAMP = "last-upload-timestamp";
const char* const EMPTY_PRIMITIVE_LIST = "\\ ";
const Poco::UInt32 NO_ARRAY_INDEX = 0xFFFFFFFFu;
const int NO_DEVICE_TYPE = 65535;
const Poco::UInt32 NO_DEVICE_INSTANCE = 0xFFFFFFFFu;

void printNotice(const std::vector<std::string>& lines, int line)
	/// A notice of the codec on the console, bare (no time stamp), in one write so that the lines of
	/// concurrent requests do not mix.
{
	std::ostringstream text;
	for (const std::string& each : lines)
		text << each << '\n';
	text << SOURCE << ": line: " << line << '\n';
	std::cout << text.str() << std::flush;
}

// Markup

void element(MarkupFactory& writer, MarkupFactory::BaseType type, const std::string& name, const std::string& value,
	bool close, bool root)
{
	writer.markup(type, name, value, close, false, BACNET_DT_NULL, root);
}

void writeReferenceMembers(MarkupFactory& writer, const BACnetDeviceObjectReference& reference, bool alwaysDevice)
{
	if (alwaysDevice || reference.hasDevice())
		reference.getDeviceIdentifier().markup(writer, ConstMarkupHelper::PROPERTY_DEVICE_IDENTIFIER, false);
	reference.getObjectIdentifier().markup(writer, ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER, false);
}

void writeRecord(MarkupFactory& writer, const ZT::BACnet::DataType::BACnetComplex& record, const std::string& name)
{
	record.markup(writer, name, false);
}

void writeRecord(MarkupFactory& writer, const BACnetDeviceObjectReference& record, const std::string& name)
{
	element(writer, MarkupFactory::BASE_SEQUENCE, name, std::string(), false, false);
	writeReferenceMembers(writer, record, false);
	writer.closeOpenMarkup();
}

void writeRecord(MarkupFactory& writer, const BACnetTrendLogLastUploaded& record, const std::string& name)
{
	element(writer, MarkupFactory::BASE_SEQUENCE, name, std::string(), false, false);
	writeReferenceMembers(writer, record, true);
	element(writer, MarkupFactory::BASE_DATE_TIME, LAST_UPLOAD_TIMESTAMP,
		Poco::DateTimeFormatter::format(record.getUploaded(), Poco::DateTimeFormat::ISO8601_FORMAT,
			Poco::DateTimeFormatter::UTC), true, false);
	writer.closeOpenMarkup();
}

void openList(MarkupFactory& writer, bool root)
{
	element(writer, MarkupFactory::BASE_ARRAY, ConstMarkupHelper::PROPERTY_VALUE, std::string(), false, root);
}

template <class T>
void writeList(MarkupFactory& writer, std::string& text, int dataType, bool root)
{
	std::vector<T> records;
	BaseHandlerHelper::decodeVectorOfComplex(records, dataType, text);
	openList(writer, root);
	for (std::size_t i = 0; i < records.size(); ++i)
		writeRecord(writer, records[i], std::to_string(i + 1));
	writer.closeOpenMarkup();
}

template <class T>
void writeSingle(MarkupFactory& writer, T record, std::string& text, int dataType)
{
	BaseHandlerHelper::decodeSingleOfComplex(record, dataType, text);
	writeRecord(writer, record, ConstMarkupHelper::PROPERTY_VALUE);
}

void writePrimitiveList(MarkupFactory& writer, std::string& text, int dataType, bool root)
{
	ValueContainer container;
	if (!container.setText(static_cast<BACnetDataType>(dataType), static_cast<BACNET_APPLICATION_TAG>(dataType), text, true))
		throw Poco::DataFormatException("Stored list does not read as data type " + std::to_string(dataType), text);
	std::vector<DataApplicationValue> values;
	container.getValues(values);

	openList(writer, root);
	std::string item;
	for (std::size_t i = 0; i < values.size(); ++i)
		element(writer, MarkupFactory::BASE_ANY, std::to_string(i + 1), values[i].getString(item), true, false);
	writer.closeOpenMarkup();
}

// Request values

const std::string& memberText(const JSValue::Ptr& node, const std::string& key)
	/// The text of member key: the text of its "$value" when it has one, else its own text.
	/// Poco::NullPointerException when the node or the member is missing.
{
	const JSValue::Ptr& member = node->get(key);
	if (member->has(ConstBACnetBaseTypes::PARSE_JSON_VALUE))
		return member->get(ConstBACnetBaseTypes::PARSE_JSON_VALUE)->getText();
	return member->getText();
}

struct IdentifierPieces
{
	int type;
	Poco::UInt32 instance;
};

IdentifierPieces identifierPieces(const std::string& text, bool wideInstance)
	/// The object type and instance of "type,instance" as the markup shows it: two decimals written as they are
	/// read back (no blank, sign '+' or leading zero), the type 0 to 1023 and the instance 0 to 4194303 (the
	/// wildcard), what the 10 and 22 bits of an identifier hold; a larger number would be packed into another
	/// object. A wide identifier (a device's) may also be the one for no device, type 65535 or instance
	/// 4294967295.
{
	const std::size_t comma = text.find(',');
	if (comma == std::string::npos)
		throw Poco::SyntaxException("Not an object identifier", text);
	IdentifierPieces read;
	try
	{
		const Poco::Int64 type = ZT::TovakWeb::Entity::RowWrapper::integerOf(text.substr(0, comma), 0, NO_DEVICE_TYPE);
		const Poco::Int64 instance = ZT::TovakWeb::Entity::RowWrapper::integerOf(text.substr(comma + 1), 0, NO_DEVICE_INSTANCE);
		const bool noDevice = wideInstance && (type == NO_DEVICE_TYPE || instance == NO_DEVICE_INSTANCE);
		if (!noDevice && (type > BACNET_MAX_OBJECT || instance > BACNET_MAX_INSTANCE))
			throw Poco::RangeException("out of range");
		read.type = static_cast<int>(type);
		read.instance = static_cast<Poco::UInt32>(instance);
	}
	catch (const Poco::Exception&)
	{
		throw Poco::SyntaxException("Not an object identifier (an object type 0 to 1023 and an instance 0 to 4194303)", text);
	}
	return read;
}

ObjectIdentifier objectIdentifier(const std::string& text)
{
	const IdentifierPieces read = identifierPieces(text, false);
	return ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(read.type), read.instance);
}

bool deviceIdentifier(const std::string& text, ObjectIdentifier& device)
	/// A device identifier that names a device; false for "no device" (type 65535 or instance
	/// 4294967295).
{
	const IdentifierPieces read = identifierPieces(text, true);
	if (read.type == NO_DEVICE_TYPE || read.instance == NO_DEVICE_INSTANCE)
		return false;
	device = ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(read.type), read.instance);
	return true;
}

bool optionalDevice(const JSValue::Ptr& node, ObjectIdentifier& device)
{
	try
	{
		return deviceIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_DEVICE_IDENTIFIER), device);
	}
	catch (const std::exception&)
	{
		return false;
	}
}

Poco::UInt32 optionalArrayIndex(const JSValue::Ptr& node)
{
	try
	{
		return static_cast<Poco::UInt32>(Poco::NumberParser::parse64(memberText(node, ConstBACnetBaseTypes::PROP_PROPERTY_ARRAY_INDEX)));
	}
	catch (const std::exception&)
	{
		return NO_ARRAY_INDEX;
	}
}

BACNET_PROPERTY_ID propertyIdentifier(const JSValue::Ptr& node)
{
	return static_cast<BACNET_PROPERTY_ID>(Poco::NumberParser::parse(memberText(node, ConstMarkupHelper::PROPERTY_PROPERTY_IDENTIFIER)));
}

BACnetDeviceObjectPropertyReference readDeviceObjectPropertyReference(const JSValue::Ptr& node)
{
	const ObjectIdentifier object = objectIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER));
	const BACNET_PROPERTY_ID property = propertyIdentifier(node);
	const Poco::UInt32 arrayIndex = optionalArrayIndex(node);
	ObjectIdentifier device;
	optionalDevice(node, device);
	// A device identifier of another type than Device names no device and is not encoded.
	return BACnetDeviceObjectPropertyReference(object, property, arrayIndex, device);
}

BACnetDeviceObjectReference readDeviceObjectReference(const JSValue::Ptr& node)
{
	ObjectIdentifier device;
	optionalDevice(node, device);
	const ObjectIdentifier object = objectIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER));
	return BACnetDeviceObjectReference(object, device);
}

BACnetObjectPropertyReference readObjectPropertyReference(const JSValue::Ptr& node)
{
	const ObjectIdentifier object = objectIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER));
	const BACNET_PROPERTY_ID property = propertyIdentifier(node);
	return BACnetObjectPropertyReference(object, property, optionalArrayIndex(node));
}

BACnetDateTime readDateTime(const JSValue::Ptr& node, const Poco::LocalDateTime& defaultTime)
	/// The node's text "year-month-day" "T" "hour:minute:second", taken as local time; "Z", double quotes
	/// and the digits of a zone offset are ignored. Text without both halves gives defaultTime.
{
	std::string text = node->getText();
	Poco::replaceInPlace(text, std::string("Z"), std::string());
	Poco::replaceInPlace(text, std::string("\""), std::string());
	BACnetDateTime dateTime;
	const int options = Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY;
	const Poco::StringTokenizer halves(text, "T", options);
	if (halves.count() < 2)
	{
		dateTime.setLocalDateTime(defaultTime);
		return dateTime;
	}
	const Poco::StringTokenizer date(halves[0], "-", options);
	const Poco::StringTokenizer time(halves[1], ":-+", options);
	if (date.count() < 3 || time.count() < 3)
	{
		dateTime.setLocalDateTime(defaultTime);
		return dateTime;
	}
	const int year = Poco::NumberParser::parse(date[0]);
	const int month = Poco::NumberParser::parse(date[1]);
	const int day = Poco::NumberParser::parse(date[2]);
	const int hour = Poco::NumberParser::parse(time[0]);
	const int minute = Poco::NumberParser::parse(time[1]);
	const int second = Poco::NumberParser::parse(time[2]);
	if (!Poco::DateTime::isValid(year, month, day, hour, minute, second))
		throw Poco::SyntaxException("Not a date and time", text);
	dateTime.setLocalDateTime(Poco::LocalDateTime(year, month, day, hour, minute, second, 0, 0));
	return dateTime;
}

BACnetRecipient readRecipientOf(const JSValue::Ptr& node, const ObjectIdentifier* device)
{
	if (device)
		return BACnetRecipient(*device);

	const JSValue::Ptr& address = node->get(ConstMarkupHelper::PROPERTY_ADDRESS);
	const int network = Poco::NumberParser::parse(memberText(address, ConstMarkupHelper::PROPERTY_NETWORK_NUMBER));
	const std::string& macText = memberText(address, ConstMarkupHelper::PROPERTY_MAC_ADDRESS);
	BACnetAddress parsed;
	if (!parsed.setMAC(macText))
		throw Poco::SyntaxException("Not a MAC address", macText);

	// On a remote network the address is the station's address there, which is what is encoded and
	// decoded again; the local MAC keeps the same octets.
	BACnet_Device_Address record = parsed.getDeviceAddress();
	record.net = static_cast<uint16_t>(network);
	if (record.net != 0)
	{
		record.adr_len = record.mac_len;
		std::memcpy(record.adr, record.mac, sizeof(record.adr));
	}
	return BACnetRecipient(BACnetAddress(record));
}

bool readRecipient(const JSValue::Ptr& node, BACnetRecipient& recipient)
	/// A recipient of "device" or else "address"; false when the node has neither.
{
	if (node->has(ConstMarkupHelper::PROPERTY_DEVICE))
	{
		const ObjectIdentifier device = objectIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_DEVICE));
		recipient = readRecipientOf(node, &device);
		return true;
	}
	if (node->has(ConstMarkupHelper::PROPERTY_ADDRESS))
	{
		recipient = readRecipientOf(node, nullptr);
		return true;
	}
	return false;
}

Poco::Timestamp uploadTime(const JSValue::Ptr& node)
	/// The last-upload time: the clock time written, taken as UTC.
{
	int zone = 0;
	const Poco::DateTime written = Poco::DateTimeParser::parse(Poco::DateTimeFormat::ISO8601_FORMAT,
		memberText(node, LAST_UPLOAD_TIMESTAMP), zone);
	return Poco::Timestamp::fromUtcTime(written.utcTime());
}

BACnetTrendLogLastUploaded readTrendLogLastUploaded(const JSValue::Ptr& node, bool timeRequired)
{
	// A device identifier that is given names a device within its ranges (or is the one for no device): a text
	// that is none would silently name no device, or another one once packed.
	const std::string& deviceText = memberText(node, ConstMarkupHelper::PROPERTY_DEVICE_IDENTIFIER);
	ObjectIdentifier device;
	if (!deviceText.empty() && deviceIdentifier(deviceText, device)
		&& (device.getObjectType() != OBJECT_DEVICE || identifierPieces(deviceText, true).instance > BACNET_MAX_INSTANCE))
		throw Poco::SyntaxException("Not a device identifier", deviceText);
	const ObjectIdentifier object = objectIdentifier(memberText(node, ConstMarkupHelper::PROPERTY_OBJECT_IDENTIFIER));
	BACnetTrendLogLastUploaded record(object, device, Poco::Timestamp());
	// A time that is given is a real moment (no 30 February): taken for the time of the write, it would hold
	// back every record before it. Without one, where none is required, the record keeps the time of the write.
	if (timeRequired || !memberText(node, LAST_UPLOAD_TIMESTAMP).empty())
		record.setUploaded(uploadTime(node));
	return record;
}

bool sameTrendLog(const BACnetTrendLogLastUploaded& a, const BACnetTrendLogLastUploaded& b)
	/// The same trend log: the same object on the same device, or on no device for both.
{
	if (static_cast<uint32_t>(a.getObjectIdentifier()) != static_cast<uint32_t>(b.getObjectIdentifier()))
		return false;
	if (a.hasDevice() != b.hasDevice())
		return false;
	return !a.hasDevice() || static_cast<uint32_t>(a.getDeviceIdentifier()) == static_cast<uint32_t>(b.getDeviceIdentifier());
}

std::vector<BACnetTrendLogLastUploaded> mergeTrendLogs(const std::string& storedText,
	const std::vector<BACnetTrendLogLastUploaded>& written)
	/// The stored records that a written one names, in stored order with the written time, then the written
	/// records that name no stored one, in written order.
{
	std::vector<BACnetTrendLogLastUploaded> stored;
	if (!storedText.empty() && storedText != "NULL")
	{
		ValueContainer scratch;
		scratch.setText(BACNET_DT_TREND_LOG_LAST_UPLOADED, BACNET_APPLICATION_TAG_NULL, storedText, true);
		try
		{
			scratch.getValues(stored);
		}
		catch (const std::exception&)
		{
			stored.clear();
		}
	}

	std::vector<BACnetTrendLogLastUploaded> result;
	for (const BACnetTrendLogLastUploaded& old : stored)
	{
		const BACnetTrendLogLastUploaded* latest = nullptr;
		for (const BACnetTrendLogLastUploaded& record : written)
		{
			if (sameTrendLog(old, record))
				latest = &record;
		}
		if (latest)
		{
			result.push_back(old);
			result.back().setUploaded(latest->getUploaded());
		}
	}
	for (const BACnetTrendLogLastUploaded& record : written)
	{
		bool named = false;
		for (const BACnetTrendLogLastUploaded& old : stored)
			named = named || sameTrendLog(old, record);
		if (!named)
			result.push_back(record);
	}
	return result;
}

template <class Each>
void forEachElement(const JSValue::Ptr& list, Each&& each)
	/// The elements of a list value, in order: those of a JSON list, or the members of an object keyed "0",
	/// "1", ... up to its member count. A null is the empty list; any other value is no list, refused rather
	/// than stored as the empty one.
{
	if (list->isArray())
	{
		for (std::size_t i = 0; i < list->size(); ++i)
			each(list->element(i));
		return;
	}
	if (list->isNull())
		return;
	if (list->isScalar())
		throw Poco::DataFormatException("a list value that is no list");
	std::size_t taken = 0;
	for (std::size_t i = 0; i <= list->size(); ++i)
	{
		const std::string key = std::to_string(i);
		if (list->has(key))
		{
			each(list->get(key));
			++taken;
		}
	}
	// An object of members none of which is an element (a whole row, say) is no list.
	if (taken == 0 && list->size() > 0)
		throw Poco::DataFormatException("a list value without elements keyed by number");
}

template <class T, class Read>
void encodeRecords(ValueContainer& result, const JSValue::Ptr& value, int structure, Read&& read)
	/// One record read from the value, or a list of them read from its elements.
{
	if (structure <= 0)
	{
		result.setValue(read(value, true), nullptr);
		return;
	}
	std::vector<T> records;
	forEachElement(value, [&](const JSValue::Ptr& element) { records.push_back(read(element, false)); });
	result.setValue(records, nullptr);
}

const char* encodingName(int dataType)
{
	switch (dataType)
	{
	case BACNET_DT_DATE_TIME: return "BACnetDateTime";
	case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE: return "BACnetDeviceObjectPropertyReference";
	case BACNET_DT_DEVICE_OBJECT_REFERENCE: return "BACnetDeviceObjectReference";
	case BACNET_DT_OBJECT_PROPERTY_REFERENCE: return "BACnetObjectPropertyReference";
	case BACNET_DT_RECIPIENT: return "BACnetRecipient";
	case BACNET_DT_TREND_LOG_LAST_UPLOADED: return "ProprietaryTrendLogLastUploaded";
	default: return "Vector of primitives";
	}
}

} // namespace

// Stored text to markup

bool BaseHandlerHelper::isDataTypeImplemented(int dataType)
{
	switch (dataType)
	{
	case BACNET_DT_DATE_TIME:
	case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
	case BACNET_DT_DEVICE_OBJECT_REFERENCE:
	case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
	case BACNET_DT_RECIPIENT:
	case BACNET_DT_TREND_LOG_LAST_UPLOADED:
		return true;
	default:
		return false;
	}
}

ValueContainer BaseHandlerHelper::encodePrimitiveValue(const std::string& text, const JSValue* member)
{
	if (member && (member->isNull() || !member->isScalar()))
		throw Poco::DataFormatException("Not a value of CharacterString", "null, an object or a list");
	ValueContainer container;
	try
	{
		DataApplicationValue value;
		value.setCharString(text);
		// A text that no CharacterString holds (one longer than an APDU carries, one with a NUL) is left
		// out of it: stored, the value would be another.
		std::string held;
		if (value.getString(held) != text)
			throw Poco::DataFormatException("a text that no CharacterString holds");
		container.setApplicationValue(value, nullptr);
	}
	catch (const std::exception& exc)
	{
		printNotice({"Error encoding primitive value.", exc.what()}, __LINE__);
		throw Poco::DataFormatException("Not a value of CharacterString", exc.what());
	}
	return container;
}

void BaseHandlerHelper::decodeValue(MarkupFactory& writer, std::string& text, int dataType, int structure, bool root)
{
	const std::string& name = ConstMarkupHelper::PROPERTY_VALUE;
	if (structure > 0)
	{
		const bool empty = text.empty() || text == "NULL" || dataType == BACNET_DT_LOG_RECORD
			|| (!isDataTypeImplemented(dataType) && text == EMPTY_PRIMITIVE_LIST);
		if (empty)
		{
			openList(writer, root);
			writer.closeOpenMarkup();
			return;
		}
		switch (dataType)
		{
		case BACNET_DT_DATE_TIME: writeList<BACnetDateTime>(writer, text, dataType, root); break;
		case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
			writeList<BACnetDeviceObjectPropertyReference>(writer, text, dataType, root);
			break;
		case BACNET_DT_DEVICE_OBJECT_REFERENCE:
			writeList<BACnetDeviceObjectReference>(writer, text, dataType, root);
			break;
		case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
			writeList<BACnetObjectPropertyReference>(writer, text, dataType, root);
			break;
		case BACNET_DT_RECIPIENT: writeList<BACnetRecipient>(writer, text, dataType, root); break;
		case BACNET_DT_TREND_LOG_LAST_UPLOADED:
			writeList<BACnetTrendLogLastUploaded>(writer, text, dataType, root);
			break;
		default: writePrimitiveList(writer, text, dataType, root); break;
		}
		return;
	}

	switch (dataType)
	{
	case BACNET_DT_TREND_LOG_LAST_UPLOADED:
		writeSingle(writer, BACnetTrendLogLastUploaded(), text, dataType);
		break;
	case BACNET_DT_DEVICE_OBJECT_REFERENCE:
		writeSingle(writer, BACnetDeviceObjectReference(), text, dataType);
		break;
	case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
		writeSingle(writer, BACnetDeviceObjectPropertyReference(), text, dataType);
		break;
	case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
		writeSingle(writer, BACnetObjectPropertyReference(), text, dataType);
		break;
	case BACNET_DT_RECIPIENT:
		writeSingle(writer, BACnetRecipient(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 0))),
			text, dataType);
		break;
	case BACNET_DT_DATE_TIME:
		if (text.empty() || text == "NULL" || text.find(':') != std::string::npos)
		{
			BACnetDateTime dateTime;
			dateTime.setLocalDateTime(Poco::LocalDateTime(1, 1, 1, 0, 0, 0, 0, 0));
			writeRecord(writer, dateTime, name);
		}
		else
		{
			writeSingle(writer, BACnetDateTime(), text, dataType);
		}
		break;
	case BACNET_DT_LOG_RECORD:
		element(writer, MarkupFactory::BASE_STRING, name, std::string(), true, root);
		break;
	default:
	{
		// A text stored with a "|" or "\\" is escaped as a list element is: it is shown as the one text the
		// server reads. The writer escapes the text for its format.
		std::string shown = text;
		if (dataType == BACNET_DT_CHARACTER_STRING && text.find('\\') != std::string::npos)
		{
			const std::vector<std::string> pieces = ValueContainer::listElements(text);
			if (pieces.size() == 1)
				shown = pieces.front();
		}
		element(writer, MarkupFactory::BASE_STRING, name, shown, true, root);
		break;
	}
	}
}

template <class T>
void BaseHandlerHelper::decodeSingleOfComplex(T& record, int dataType, std::string& text)
{
	if (text.empty())
		return;
	try
	{
		// A text that does not decode leaves the record's defaults, or what decoding filled in.
		record.setString(text);
	}
	catch (const std::exception& exc)
	{
		printNotice({"Error decoding: Single of complex.", "Datatype: " + std::to_string(dataType) + ", Value: " + text,
			exc.what()}, __LINE__);
	}
}

template <class T>
void BaseHandlerHelper::decodeVectorOfComplex(std::vector<T>& records, int dataType, std::string& text)
{
	if (text.empty() || text == "NULL")
		return;
	try
	{
		ValueContainer container;
		container.setText(static_cast<BACnetDataType>(dataType), BACNET_APPLICATION_TAG_NULL, text, true);
		container.getValues(records);
	}
	catch (const std::exception& exc)
	{
		records.clear();
		printNotice({"Error decoding: Vector of complex.", "Datatype: " + std::to_string(dataType) + ", Value: " + text,
			exc.what()}, __LINE__);
	}
}

template void BaseHandlerHelper::decodeSingleOfComplex(BACnetDateTime&, int, std::string&);
template void BaseHandlerHelper::decodeSingleOfComplex(BACnetDeviceObjectPropertyReference&, int, std::string&);
template void BaseHandlerHelper::decodeSingleOfComplex(BACnetDeviceObjectReference&, int, std::string&);
template void BaseHandlerHelper::decodeSingleOfComplex(BACnetObjectPropertyReference&, int, std::string&);
template void BaseHandlerHelper::decodeSingleOfComplex(BACnetRecipient&, int, std::string&);
template void BaseHandlerHelper::decodeSingleOfComplex(BACnetTrendLogLastUploaded&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetDateTime>&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetDeviceObjectPropertyReference>&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetDeviceObjectReference>&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetObjectPropertyReference>&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetRecipient>&, int, std::string&);
template void BaseHandlerHelper::decodeVectorOfComplex(std::vector<BACnetTrendLogLastUploaded>&, int, std::string&);

// Request values to the container

ValueContainer BaseHandlerHelper::encodeComplexValue(const std::string& text, const JSValue* member, int dataType,
	int structure, const std::string& storedText)
{
	JSValue::Ptr value;
	if (member)
		value = JSValue::Ptr(const_cast<JSValue*>(member), true);
	else
	{
		std::istringstream in(text);
		Poco::RemotingNG::JSONRPC::JSONParser parser(in);
		value = parser.parse();
		if (value.isNull())
			throw Poco::SyntaxException("no JSON value");
	}
	return encodeComplexValue(value, dataType, structure, storedText);
}

ValueContainer BaseHandlerHelper::encodeComplexValue(const JSValue::Ptr& value, int dataType, int structure,
	const std::string& storedText)
{
	ValueContainer result;
	try
	{
		switch (dataType)
		{
		case BACNET_DT_DATE_TIME:
			encodeRecords<BACnetDateTime>(result, value, structure, [](const JSValue::Ptr& node, bool single) {
				// The single form falls back to the UTC epoch, a list element to midnight local time.
				return readDateTime(node, single ? Poco::LocalDateTime(Poco::DateTime(1970, 1, 1, 0, 0, 0, 0, 0))
					: Poco::LocalDateTime(1970, 1, 1, 0, 0, 0, 0, 0));
			});
			break;
		case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
			encodeRecords<BACnetDeviceObjectPropertyReference>(result, value, structure,
				[](const JSValue::Ptr& node, bool) { return readDeviceObjectPropertyReference(node); });
			break;
		case BACNET_DT_DEVICE_OBJECT_REFERENCE:
			encodeRecords<BACnetDeviceObjectReference>(result, value, structure,
				[](const JSValue::Ptr& node, bool) { return readDeviceObjectReference(node); });
			break;
		case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
			encodeRecords<BACnetObjectPropertyReference>(result, value, structure,
				[](const JSValue::Ptr& node, bool) { return readObjectPropertyReference(node); });
			break;
		case BACNET_DT_RECIPIENT:
			if (structure <= 0)
			{
				BACnetRecipient recipient;
				if (!readRecipient(value, recipient))
					throw Poco::DataFormatException("A recipient needs a device or an address");
				result.setValue(recipient, nullptr);
			}
			else
			{
				std::vector<BACnetRecipient> recipients;
				forEachElement(value, [&](const JSValue::Ptr& element) {
					BACnetRecipient recipient;
					if (readRecipient(element, recipient))
						recipients.push_back(recipient);
				});
				result.setValue(recipients, nullptr);
			}
			break;
		case BACNET_DT_TREND_LOG_LAST_UPLOADED:
			if (structure <= 0)
			{
				result.setValue(readTrendLogLastUploaded(value, true), nullptr);
			}
			else
			{
				std::vector<BACnetTrendLogLastUploaded> written;
				forEachElement(value, [&](const JSValue::Ptr& element) { written.push_back(readTrendLogLastUploaded(element, false)); });
				result.setValue(mergeTrendLogs(storedText, written), nullptr);
			}
			break;
		case BACNET_DT_ADDRESS_BINDING:
		case BACNET_DT_LOG_RECORD:
			break;
		case BACNET_DT_COV_SUBSCRIPTION:
		case BACNET_DT_SPECIAL_EVENT:
		case BACNET_DT_DAILY_SCHEDULE:
			std::cout << "Error encoding: DataType: " << dataType << ". Not implemented." << std::endl;
			throw Poco::NotImplementedException("Values of this data type cannot be written", std::to_string(dataType));
		default:
			if (structure > 0)
			{
				std::vector<DataApplicationValue> elements;
				forEachElement(value, [&](const JSValue::Ptr& element) {
					elements.emplace_back();
					elements.back().setCharString(element->has(ConstBACnetBaseTypes::PARSE_JSON_VALUE)
						? element->get(ConstBACnetBaseTypes::PARSE_JSON_VALUE)->getText() : element->getText());
				});
				// A list of one is stored as a single value, whose stored text is escaped like a list element.
				result.setValue(elements, nullptr);
			}
			break;
		}
	}
	catch (const Poco::NotImplementedException&)
	{
		throw;
	}
	catch (const std::exception& exc)
	{
		printNotice({std::string("Error encoding: ") + encodingName(dataType) + ".", exc.what()}, __LINE__);
		throw Poco::DataFormatException(std::string("Not a value of ") + encodingName(dataType), exc.what());
	}
	return result;
}

} } } // namespace ZT::TovakWeb::BACnetWS
