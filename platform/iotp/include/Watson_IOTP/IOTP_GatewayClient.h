//
// IOTP_GatewayClient.h
//
// A gateway's MQTT client for the IoT platform.
//

#ifndef Watson_IOTP_IOTP_GatewayClient_INCLUDED
#define Watson_IOTP_IOTP_GatewayClient_INCLUDED

#include "Watson_IOTP/CommandCallback.h"
#include "Watson_IOTP/Properties.h"

#include <mqtt/async_client.h>
#include <mqtt/iaction_listener.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Watson_IOTP {

class IOTP_GatewayClient
	/// Connects a gateway to its organisation's broker, <orgId>.messaging.<domain>, as client
	/// g:<orgId>:<deviceType>:<deviceId>, publishes events of the gateway and of its devices
	/// (iot-2/type/<type>/id/<id>/evt/<event>/fmt/<format>) and subscribes to their commands
	/// (iot-2/type/<type>/id/<id>/cmd/+/fmt/+), handing each command to the command handler.
	///
	/// A gateway with a token authenticates as "use-token-auth" with the token as password, and only
	/// over TLS (port 8883) with the broker's certificate and host name verified against the
	/// system's trusted authorities; plain MQTT (port 1883) serves only a gateway without a token.
	///
	/// Topic levels come from the caller: a level that is empty or holds "/", "+" or "#" would name
	/// another topic or break the protocol, so such a publish or subscribe is refused (false).
{
public:
	static constexpr int TLS_PORT = 8883;
	static constexpr int PLAIN_PORT = 1883;
	static const std::string SYSTEM_TRUST_STORE;
		/// "/etc/ssl/certs/ca-certificates.crt", the system's trusted authorities.
	static constexpr int WAIT_SECONDS = 30;
		/// The longest wait for the broker's answer to a connect, publish or subscribe.

	explicit IOTP_GatewayClient(Properties& properties);
		/// Takes a copy of the properties and sets up the MQTT client; connects nothing yet.

	virtual ~IOTP_GatewayClient();
		/// Disconnects when connected.

	virtual void InitializeMqttClient();
		/// Creates the MQTT client for the server and client id of the properties.

	bool connect();
		/// Connects and waits for the broker's answer; false when the broker is not reached or
		/// refuses the gateway (a wrong token among others), or a token is set on an unsafe set-up.

	bool isConnected();

	void disconnect();

	void setCommandHandler(CommandCallback* pHandler);
		/// The handler of arriving commands (not owned; null: commands are dropped).

	bool supportDeviceActions() const;
	bool supportFirmwareActions() const;
		/// This client offers no device management: false.

	bool publishGatewayEvent(char* eventType, char* eventFormat, const char* data, int qos);
		/// Publishes an event of the gateway itself and waits until the broker took it.

	bool publishGatewayEvent(char* eventType, char* eventFormat, const char* data, int qos, mqtt::iaction_listener& listener);
		/// Publishes an event of the gateway itself; listener learns the outcome. True when it is on its way.

	bool publishDeviceEvent(char* deviceType, char* deviceId, char* eventType, char* eventFormat, const char* data, int qos);
		/// Publishes an event of a device behind the gateway and waits until the broker took it.

	bool publishDeviceEvent(char* deviceType, char* deviceId, char* eventType, char* eventFormat, const char* data, int qos, mqtt::iaction_listener& listener);
		/// Publishes an event of a device behind the gateway; listener learns the outcome.

	bool subscribeGatewayCommands();
		/// Subscribes to every command for the gateway itself. The session is a clean one: the
		/// client subscribes again to every filter asked for so far whenever it (re)connects.

	bool subscribeDeviceCommands(char* deviceType, char* deviceId);
		/// Subscribes to every command for one device behind the gateway.

	std::string getServerURI() const;
		/// ssl://<host>:8883 with a token, tcp://<host>:1883 without.

	std::string getClientId() const;

	static void overrideServerForTests(const std::string& host, int port, const std::string& trustStore);
		/// Makes every client created from now on connect to host:port and trust the authorities in
		/// trustStore instead of the platform's broker: for tests against a broker of their own.
		/// TLS and its verification stay as they are. An empty host ends the override.

private:
	class Callback;

	IOTP_GatewayClient(const IOTP_GatewayClient&) = delete;
	IOTP_GatewayClient& operator=(const IOTP_GatewayClient&) = delete;

	bool hasToken() const;
	std::string topic(const std::string& type, const std::string& id, const std::string& kind, const std::string& name, const std::string& format) const;
	bool publish(const std::string& topic, const char* data, int qos, mqtt::iaction_listener* pListener);
	bool subscribe(const std::string& topic);
	void deliver(mqtt::const_message_ptr message);
	void subscribeAgain();
		/// Subscribes to every remembered filter without waiting (on the MQTT client's thread).

	Properties _properties;
	std::string _host;
	int _port;
	std::string _trustStore;
	std::unique_ptr<mqtt::async_client> _pClient;
	std::unique_ptr<Callback> _pCallback;
	std::mutex _handlerMutex;
	CommandCallback* _pHandler;
	std::mutex _filtersMutex;
	std::vector<std::string> _filters;
		/// Every filter subscribed to, in order; a broker keeps none of them past a lost connection.
};

} // namespace Watson_IOTP

#endif // Watson_IOTP_IOTP_GatewayClient_INCLUDED
