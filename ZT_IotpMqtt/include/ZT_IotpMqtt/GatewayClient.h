//
// GatewayClient.h
//
// The IoT platform's gateway client as the system uses it.
//

#ifndef ZT_IotpMqtt_GatewayClient_INCLUDED
#define ZT_IotpMqtt_GatewayClient_INCLUDED

#include "ZT_IotpMqtt/DataConnection.h"

#include "Watson_IOTP/IOTP_GatewayClient.h"

#include <string>

namespace ZT {
namespace MQTT {
namespace Watson {

class GatewayClient: protected Watson_IOTP::IOTP_GatewayClient
	/// Publishes events of the gateway and of its devices and subscribes to their commands. Every
	/// call is forwarded to the client library's gateway client with the caller's strings; the
	/// wrapper adds no behaviour of its own.
{
public:
	explicit GatewayClient(DataConnection& connectionParams);
		/// Sets up the library's client from the connection properties (the port stays with the caller).

	~GatewayClient() override;

	void publishGatewayEvent(const std::string& eventType, const std::string& eventFormat, const std::string& data, int qos);
	void publishGatewayEvent(const std::string& eventType, const std::string& eventFormat, const std::string& data, int qos, mqtt::iaction_listener& cb);

	void publishDeviceEvent(const std::string& deviceType, const std::string& deviceId, const std::string& eventType,
		const std::string& eventFormat, const std::string& data, int qos);
	void publishDeviceEvent(const std::string& deviceType, const std::string& deviceId, const std::string& eventType,
		const std::string& eventFormat, const std::string& data, int qos, mqtt::iaction_listener& cb);

	bool subscribeGatewayCommands();
	bool subscribeDeviceCommands(const std::string& deviceType, const std::string& deviceId);

	using Watson_IOTP::IOTP_GatewayClient::connect;
	using Watson_IOTP::IOTP_GatewayClient::isConnected;
	using Watson_IOTP::IOTP_GatewayClient::disconnect;
	using Watson_IOTP::IOTP_GatewayClient::setCommandHandler;
	using Watson_IOTP::IOTP_GatewayClient::supportDeviceActions;
	using Watson_IOTP::IOTP_GatewayClient::supportFirmwareActions;
};

} } } // namespace ZT::MQTT::Watson

#endif // ZT_IotpMqtt_GatewayClient_INCLUDED
