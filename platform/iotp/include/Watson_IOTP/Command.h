//
// Command.h
//
// A command the platform sent to the gateway or to one of its devices.
//

#ifndef Watson_IOTP_Command_INCLUDED
#define Watson_IOTP_Command_INCLUDED

#include <json/value.h>

#include <memory>
#include <string>

namespace Watson_IOTP {

class Command
	/// One command message, taken apart from its topic iot-2/type/<type>/id/<id>/cmd/<name>/fmt/<format>.
{
public:
	Command(const std::string& deviceType, const std::string& deviceId, const std::string& commandName,
		const std::string& format, const std::string& payload);
		/// A payload in the "json" format is parsed as well; one that does not parse leaves the
		/// JSON value null.

	~Command();

	const std::string& getDeviceType() const;
	const std::string& getDeviceId() const;
	const std::string& getCommandName() const;
	const std::string& getFormat() const;
	const std::string& getPayload() const;
		/// The payload as it came.

	const Json::Value& getPayloadJson() const;
		/// The parsed payload of a "json" command; null for any other format or a payload that is
		/// not JSON.

	static std::unique_ptr<Command> fromTopic(const std::string& topic, const std::string& payload);
		/// The command of a command topic and its payload; null for any other topic.

private:
	std::string _deviceType;
	std::string _deviceId;
	std::string _commandName;
	std::string _format;
	std::string _payload;
	Json::Value _payloadJson;
};

} // namespace Watson_IOTP

#endif // Watson_IOTP_Command_INCLUDED
