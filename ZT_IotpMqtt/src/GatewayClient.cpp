//
// GatewayClient.cpp
//

#include "ZT_IotpMqtt/GatewayClient.h"

namespace ZT {
namespace MQTT {
namespace Watson {

namespace
{
	// Nothing is copied: the pointer is valid only while the caller's string lives unchanged. No
	// length goes along, so the library sees the text only up to its first null character.
	char* chars(const std::string& text)
	{
		// The library takes plain character pointers and only reads them during the call.
		return const_cast<char*>(text.c_str());
	}
}

// The properties are a protected base of DataConnection; the cast compiles because GatewayClient
// is its friend. The port is not part of that base and so stays behind.
GatewayClient::GatewayClient(DataConnection& connectionParams)
	: Watson_IOTP::IOTP_GatewayClient(static_cast<Watson_IOTP::Properties&>(connectionParams))
{
}

GatewayClient::~GatewayClient()
{
}

void GatewayClient::publishGatewayEvent(const std::string& eventType, const std::string& eventFormat, const std::string& data, int qos)
{
	// The base class must be named. Unqualified, the call would find this class's own overload,
	// turn the pointers back into strings and recurse without end.
	IOTP_GatewayClient::publishGatewayEvent(chars(eventType), chars(eventFormat), data.c_str(), qos);
}

void GatewayClient::publishGatewayEvent(const std::string& eventType, const std::string& eventFormat, const std::string& data, int qos, mqtt::iaction_listener& cb)
{
	// The listener is passed by reference and hears the outcome later, so the caller must keep it
	// alive until then.
	IOTP_GatewayClient::publishGatewayEvent(chars(eventType), chars(eventFormat), data.c_str(), qos, cb);
}

void GatewayClient::publishDeviceEvent(const std::string& deviceType, const std::string& deviceId, const std::string& eventType,
	const std::string& eventFormat, const std::string& data, int qos)
{
	IOTP_GatewayClient::publishDeviceEvent(chars(deviceType), chars(deviceId), chars(eventType), chars(eventFormat), data.c_str(), qos);
}

void GatewayClient::publishDeviceEvent(const std::string& deviceType, const std::string& deviceId, const std::string& eventType,
	const std::string& eventFormat, const std::string& data, int qos, mqtt::iaction_listener& cb)
{
	IOTP_GatewayClient::publishDeviceEvent(chars(deviceType), chars(deviceId), chars(eventType), chars(eventFormat), data.c_str(), qos, cb);
}

bool GatewayClient::subscribeGatewayCommands()
{
	// Qualified for the same reason: the plain name would call this method again.
	return IOTP_GatewayClient::subscribeGatewayCommands();
}

bool GatewayClient::subscribeDeviceCommands(const std::string& deviceType, const std::string& deviceId)
{
	return IOTP_GatewayClient::subscribeDeviceCommands(chars(deviceType), chars(deviceId));
}

} } } // namespace ZT::MQTT::Watson
