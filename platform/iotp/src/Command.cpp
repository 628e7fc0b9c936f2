//
// Command.cpp
//

#include "Watson_IOTP/Command.h"

#include <json/reader.h>

#include <memory>
#include <vector>

namespace Watson_IOTP {

namespace
{
	// Splits at each slash and keeps empty levels: "a//b" gives "a", "" and "b", and an empty
	// topic gives one empty level. The number of parts is thus the number of slashes plus one,
	// which fromTopic() relies on.
	std::vector<std::string> levels(const std::string& topic)
	{
		std::vector<std::string> parts;
		std::string::size_type start = 0;
		for (;;)
		{
			const std::string::size_type end = topic.find('/', start);
			parts.push_back(topic.substr(start, end == std::string::npos ? std::string::npos : end - start));
			if (end == std::string::npos)
				return parts;
			start = end + 1;
		}
	}
}

Command::Command(const std::string& deviceType, const std::string& deviceId, const std::string& commandName,
	const std::string& format, const std::string& payload)
	: _deviceType(deviceType)
	, _deviceId(deviceId)
	, _commandName(commandName)
	, _format(format)
	, _payload(payload)
{
	// The comparison is exact, so "JSON" or "Json" is not parsed.
	if (_format == "json")
	{
		Json::CharReaderBuilder builder;
		const std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
		std::string errors;
		// A failed parse may leave part of a value behind, so it is reset to null. The error text
		// is not passed on.
		if (!pReader->parse(_payload.data(), _payload.data() + _payload.size(), &_payloadJson, &errors))
			_payloadJson = Json::Value();
	}
}

Command::~Command()
{
}

const std::string& Command::getDeviceType() const { return _deviceType; }
const std::string& Command::getDeviceId() const { return _deviceId; }
const std::string& Command::getCommandName() const { return _commandName; }
const std::string& Command::getFormat() const { return _format; }
const std::string& Command::getPayload() const { return _payload; }
const Json::Value& Command::getPayloadJson() const { return _payloadJson; }

std::unique_ptr<Command> Command::fromTopic(const std::string& topic, const std::string& payload)
{
	const std::vector<std::string> parts = levels(topic);
	// The size is tested first, which makes the indexes valid. For
	// "iot-2/type/pump/id/p1/cmd/reset/fmt/json" the fixed words are at 0, 1, 3, 5 and 7, and the
	// values pump, p1, reset and json at 2, 4, 6 and 8.
	if (parts.size() != 9 || parts[0] != "iot-2" || parts[1] != "type" || parts[3] != "id" || parts[5] != "cmd" || parts[7] != "fmt")
		return nullptr;
	return std::make_unique<Command>(parts[2], parts[4], parts[6], parts[8], payload);
}

} // namespace Watson_IOTP
