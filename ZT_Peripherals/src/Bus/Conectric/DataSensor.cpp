//
// DataSensor.cpp
//

#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>

#include <iostream>
#include <limits>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

namespace
{
	// Turns the text of one JSON sensor message into typed fields and tells its kind. parse()
	// reads the protocol before the payload, because the conversion of payload values depends on
	// it, and a missing required field or a malformed number fails the whole message with a text
	// for the caller. getType() and isStatusEvent() look at the type text alone, so they are
	// meaningful only after parse() has filled it.
	const std::string STATUS_SUFFIX("Status");

	// The text form of a key's value; a missing key or a JSON null has none.
	bool textOf(const Poco::JSON::Object& object, const std::string& key, std::string& text)
	{
		const Poco::Dynamic::Var value = object.get(key);
		if (value.isEmpty())
			return false;
		text = value.convert<std::string>();
		return true;
	}

	// Booleans become the integers 1 and 0 under every protocol. The text conversions below apply
	// to PROTOCOL_OTHER only; other values pass through unchanged.
	Poco::Dynamic::Var convertPayloadValue(const std::string& name, const Poco::Dynamic::Var& value, int protocol)
	{
		if (value.type() == typeid(bool))
			return value.extract<bool>() ? 1 : 0;
		if (protocol != DataSensor::PROTOCOL_OTHER || !value.isString())
			return value;
		const std::string text = value.extract<std::string>();
		// These two arrive as hexadecimal text, so "1F" becomes 31. Text that is not hexadecimal
		// throws, and parse() then rejects the whole message.
		if (name == "adcIn" || name == "adcMax")
			return static_cast<Poco::UInt32>(Poco::NumberParser::parseHex(text));
		if (name == "unit" || name == "temperatureUnit")
		{
			if (text == "F")
				return 64;
			if (text == "C")
				return 62;
		}
		return value;
	}
}

// Any type other than the two exact names counts as data, including the types that isStatusEvent()
// accepts.
int DataSensor::getType() const
{
	if (type == "boot")
		return TYPE_BOOT;
	if (type == "keepAlive")
		return TYPE_KEEP_ALIVE;
	return TYPE_DATA;
}

bool DataSensor::isStatusEvent() const
{
	// The strict comparison keeps a type that is just "Status" from matching, so cutting the
	// suffix off a status type always leaves some text.
	return type.size() > STATUS_SUFFIX.size()
		&& type.compare(type.size() - STATUS_SUFFIX.size(), STATUS_SUFFIX.size(), STATUS_SUFFIX) == 0;
}

// Fields are written as they are read and payload pairs are appended. After a false return the
// object may be partly filled, and a second parse() into the same object would add to the first
// payload.
bool DataSensor::parse(const std::string& text, std::string& error)
{
	try
	{
		Poco::JSON::Parser parser;
		const Poco::Dynamic::Var document = parser.parse(text);
		if (document.type() != typeid(Poco::JSON::Object::Ptr))
			throw Poco::SyntaxException("a sensor message must be a JSON object");
		const Poco::JSON::Object& message = *document.extract<Poco::JSON::Object::Ptr>();

		std::string value;
		if (message.has("protocol"))
		{
			if (!textOf(message, "protocol", value))
				throw Poco::SyntaxException("protocol");
			// Any other protocol text leaves the member at the value it had before.
			if (value == "wMbus")
				protocol = PROTOCOL_WMBUS;
			else if (value == "LoRaWAN")
				protocol = PROTOCOL_LORAWAN;
		}
		if (!textOf(message, "type", type))
			throw Poco::NotFoundException("type");
		if (message.has("timestamp"))
		{
			if (!textOf(message, "timestamp", value))
				throw Poco::SyntaxException("timestamp");
			const Poco::Int64 seconds = Poco::NumberParser::parse64(value, ',');
			// Seconds beyond what the microsecond clock holds are not a time.
			const Poco::Int64 limit = std::numeric_limits<Poco::Int64>::max() / Poco::Timestamp::resolution();
			if (seconds > limit || seconds < -limit)
				throw Poco::RangeException("timestamp", value);
			timestamp = Poco::Timestamp(seconds * Poco::Timestamp::resolution());
		}
		if (!textOf(message, "sensorId", value))
			throw Poco::NotFoundException("sensorId");
		// The id is hexadecimal text: "1A2" gives 418.
		sensorId = Poco::NumberParser::parseHex64(value);
		if (message.has("nativeId") && !textOf(message, "nativeId", nativeId))
			throw Poco::SyntaxException("nativeId");
		if (!textOf(message, "sequenceNumber", value))
			throw Poco::NotFoundException("sequenceNumber");
		sequenceNumber = Poco::NumberParser::parse(value, ',');
		// getObject() gives a null pointer both for a missing key and for a value that is not an
		// object, so one check covers the two cases.
		const Poco::JSON::Object::Ptr values = message.getObject("payload");
		if (values.isNull())
			throw Poco::NotFoundException("payload object");
		// Without insertion order the parser keeps the keys sorted.
		for (const std::string& name: values->getNames())
			payload.emplace_back(name, convertPayloadValue(name, values->get(name), protocol));
		return true;
	}
	catch (const Poco::Exception& e)
	{
		error = e.displayText();
		return false;
	}
}

void DataSensor::toConsole() const
{
	try
	{
		std::ostream& out = std::cout;
		out << ZT::Utility::LogHelper::timeStamp(false) << '\n' << "{\n"
			<< "    protocol: '" << protocol << "',\n"
			<< "    type: '" << type << "',\n"
			<< "    payload: {\n";
		for (const DataValuePair& pair: payload)
		{
			out << "        " << pair.name << ": ";
			if (pair.value.isString())
				out << '\'' << pair.value.convert<std::string>() << '\'';
			else if (!pair.value.isEmpty())
				out << pair.value.convert<std::string>();
			// The tags are independent tests, so one value can carry several, such as Numeric,
			// Integer and Signed.
			out << " (" << pair.value.type().name() << ")";
			if (pair.value.isString()) out << " (String)";
			if (pair.value.isBoolean()) out << " (Boolean)";
			if (pair.value.isNumeric()) out << " (Numeric)";
			if (pair.value.isInteger()) out << " (Integer)";
			if (pair.value.isSigned()) out << " (Signed)";
			if (pair.value.isDate()) out << " (Date)";
			if (pair.value.isTime()) out << " (Time)";
			out << '\n';
		}
		out << "    },\n"
			<< "    timestamp: " << timestamp.epochTime() << "("
			<< Poco::DateTimeFormatter::format(timestamp, Poco::DateTimeFormat::SORTABLE_FORMAT) << "),\n"
			<< "    sensorId: '" << Poco::NumberFormatter::formatHex(sensorId, 16) << "',\n"
			<< "    nativeId: '" << nativeId << "',\n"
			<< "    sequenceNumber: " << sequenceNumber << '\n'
			<< "}" << std::endl;
	}
	catch (...)
	{
		std::cout << "Error writing to console!" << std::endl;
	}
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
