//
// IOTP_GatewayClient.cpp
//

#include "Watson_IOTP/IOTP_GatewayClient.h"

#include <mqtt/callback.h>
#include <mqtt/connect_options.h>
#include <mqtt/exception.h>
#include <mqtt/ssl_options.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Watson_IOTP {

const std::string IOTP_GatewayClient::SYSTEM_TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt";

namespace
{
	const char* const TOKEN_USER = "use-token-auth";
	const int KEEP_ALIVE_SECONDS = 60;
	const int SUBSCRIBE_QOS = 1;

	// The mutex guards the other three fields, which are written and read as a set. An empty host
	// means that no override is in force.
	struct ServerOverride
	{
		std::mutex mutex;
		std::string host;
		int port = 0;
		std::string trustStore;
	};

	ServerOverride& serverOverride()
	{
		static ServerOverride instance;
		return instance;
	}

	bool isTopicLevel(const std::string& level)
	{
		return !level.empty() && level.find_first_of("/+#") == std::string::npos;
	}

	// Turns a null pointer, from which a std::string must not be built, into an empty string. For
	// a topic level, isTopicLevel() then refuses it.
	std::string text(const char* value)
	{
		return value ? std::string(value) : std::string();
	}
}

class IOTP_GatewayClient::Callback: public mqtt::callback
	/// Hands arriving messages to the client, on the MQTT client's thread.
{
public:
	explicit Callback(IOTP_GatewayClient& client): _client(client)
	{
	}

	void message_arrived(mqtt::const_message_ptr message) override
	{
		_client.deliver(message);
	}

	void connected(const std::string&) override
	{
		// A clean session starts without subscriptions, also after an automatic reconnect.
		_client.subscribeAgain();
	}

private:
	IOTP_GatewayClient& _client;
};

// Host and port are settled before InitializeMqttClient(), which builds the server URI from them.
// That call is virtual, but from a constructor it runs this class's version even when a derived
// class overrides it. Organisation "abc" with a token and no domain gives the host
// "abc.messaging." plus the default domain, on port 8883.
IOTP_GatewayClient::IOTP_GatewayClient(Properties& properties)
	: _properties(properties)
	, _port(0)
	, _pHandler(nullptr)
{
	const std::string domain = _properties.getDomain().empty() ? Properties::DEFAULT_DOMAIN : _properties.getDomain();
	_host = _properties.getOrgId() + ".messaging." + domain;
	_port = hasToken() ? TLS_PORT : PLAIN_PORT;
	_trustStore = SYSTEM_TRUST_STORE;
	{
		ServerOverride& test = serverOverride();
		std::lock_guard<std::mutex> lock(test.mutex);
		// Read once per client, so a later change of the override does not move a client that
		// already exists. The scheme still follows the token, not the override.
		if (!test.host.empty())
		{
			_host = test.host;
			_port = test.port;
			_trustStore = test.trustStore;
		}
	}
	InitializeMqttClient();
}

IOTP_GatewayClient::~IOTP_GatewayClient()
{
	// The reset below is explicit because _pCallback is declared after _pClient and would
	// otherwise be destroyed before it.
	disconnect();
	// The MQTT client goes first: its thread must not find the callback gone.
	_pClient.reset();
}

void IOTP_GatewayClient::InitializeMqttClient()
{
	// No persistence: a gateway's events are live values, not worth replaying after a restart.
	_pClient = std::make_unique<mqtt::async_client>(getServerURI(), getClientId(), static_cast<mqtt::iclient_persistence*>(nullptr));
	_pCallback = std::make_unique<Callback>(*this);
	// Set before any connect, so that connected() is also called for the first connection.
	_pClient->set_callback(*_pCallback);
}

// The one test that picks scheme, default port and TLS options, which keeps the three in step.
bool IOTP_GatewayClient::hasToken() const
{
	return !_properties.getAuthToken().empty();
}

std::string IOTP_GatewayClient::getServerURI() const
{
	return std::string(hasToken() ? "ssl://" : "tcp://") + _host + ":" + std::to_string(_port);
}

std::string IOTP_GatewayClient::getClientId() const
{
	return "g:" + _properties.getOrgId() + ":" + _properties.getDeviceType() + ":" + _properties.getDeviceId();
}

void IOTP_GatewayClient::overrideServerForTests(const std::string& host, int port, const std::string& trustStore)
{
	ServerOverride& test = serverOverride();
	std::lock_guard<std::mutex> lock(test.mutex);
	test.host = host;
	test.port = port;
	test.trustStore = trustStore;
}

// Blocks for up to WAIT_SECONDS, and for as long again when the attempt times out and has to be
// disconnected. It must not be called on the MQTT client's thread, which delivers the answer.
bool IOTP_GatewayClient::connect()
{
	if (!_pClient)
		return false;
	// The method "token" without a token is refused before anything is sent. With any other method
	// a token that is set is still used, since hasToken() decides below.
	const bool tokenAuth = _properties.getAuthMethod() == Properties::TOKEN_AUTH;
	if (tokenAuth && !hasToken())
		return false;

	mqtt::connect_options options;
	options.set_mqtt_version(MQTTVERSION_3_1_1);
	options.set_clean_session(true);
	options.set_keep_alive_interval(KEEP_ALIVE_SECONDS);
	// After a lost connection the MQTT client connects again by itself; connected() then restores
	// the subscriptions.
	options.set_automatic_reconnect(true);
	if (hasToken())
	{
		// The token travels only inside TLS (the server URI is ssl:// whenever a token is set) to a
		// broker whose certificate and name check out.
		mqtt::ssl_options tls;
		tls.set_trust_store(_trustStore);
		tls.set_enable_server_cert_auth(true);
		tls.set_verify(true);
		options.set_ssl(tls);
		options.set_user_name(TOKEN_USER);
		options.set_password(_properties.getAuthToken());
	}
	try
	{
		mqtt::token_ptr pToken = _pClient->connect(options);
		if (!pToken->wait_for(std::chrono::seconds(WAIT_SECONDS)))
		{
			// The broker did not answer: give the attempt up rather than leave it running.
			_pClient->disconnect()->wait_for(std::chrono::seconds(WAIT_SECONDS));
			return false;
		}
		return pToken->get_return_code() == mqtt::SUCCESS && _pClient->is_connected();
	}
	catch (const mqtt::exception&)
	{
		return false;
	}
}

bool IOTP_GatewayClient::isConnected()
{
	return _pClient && _pClient->is_connected();
}

void IOTP_GatewayClient::disconnect()
{
	if (!_pClient || !_pClient->is_connected())
		return;
	// The destructor comes through here, and an exception leaving a destructor would end the
	// process.
	try
	{
		_pClient->disconnect()->wait_for(std::chrono::seconds(WAIT_SECONDS));
	}
	catch (const mqtt::exception&)
	{
	}
}

void IOTP_GatewayClient::setCommandHandler(CommandCallback* pHandler)
{
	// deliver() holds the same mutex while a handler runs. Once this returns, the previous handler
	// is no longer being called and may be destroyed by its owner. A handler must not call this
	// from processCommand(), because the mutex is not recursive.
	std::lock_guard<std::mutex> lock(_handlerMutex);
	_pHandler = pHandler;
}

bool IOTP_GatewayClient::supportDeviceActions() const
{
	return false;
}

bool IOTP_GatewayClient::supportFirmwareActions() const
{
	return false;
}

// Returns an empty string when a level does not fit, which publish() and subscribe() take as a
// refusal. Type "gw", id "g1", kind "evt", name "temp" and format "json" give
// "iot-2/type/gw/id/g1/evt/temp/fmt/json". Type and id may not be wildcards, even in a
// subscription.
std::string IOTP_GatewayClient::topic(const std::string& type, const std::string& id, const std::string& kind, const std::string& name, const std::string& format) const
{
	// Only a subscription names every command and format with the one-level wildcard.
	const bool subscription = kind == "cmd";
	const auto fits = [subscription](const std::string& level) { return (subscription && level == "+") || isTopicLevel(level); };
	if (!isTopicLevel(type) || !isTopicLevel(id) || !fits(name) || !fits(format))
		return std::string();
	return "iot-2/type/" + type + "/id/" + id + "/" + kind + "/" + name + "/fmt/" + format;
}

bool IOTP_GatewayClient::publish(const std::string& topicName, const char* data, int qos, mqtt::iaction_listener* pListener)
{
	if (topicName.empty() || !_pClient || qos < 0 || qos > 2)
		return false;
	// Null data is sent as an empty payload. The length comes from strlen, so the payload ends at
	// the first zero byte and binary data has to be encoded as text first.
	const char* payload = data ? data : "";
	try
	{
		if (pListener)
		{
			// Returns without waiting: true means that the message was handed over, not that it
			// arrived. The listener is called later on another thread and has to live until then.
			_pClient->publish(topicName, payload, std::strlen(payload), qos, false, nullptr, *pListener);
			return true;
		}
		mqtt::delivery_token_ptr pToken = _pClient->publish(topicName, payload, std::strlen(payload), qos, false);
		// False after a time-out does not prove that the broker has not received the message, so a
		// caller that repeats it may publish it twice.
		return pToken->wait_for(std::chrono::seconds(WAIT_SECONDS)) && pToken->get_return_code() == mqtt::SUCCESS;
	}
	catch (const mqtt::exception&)
	{
		return false;
	}
}

bool IOTP_GatewayClient::subscribe(const std::string& topicFilter)
{
	if (topicFilter.empty() || !_pClient)
		return false;
	{
		// Remembered also when this attempt fails: the next connection subscribes to it.
		std::lock_guard<std::mutex> lock(_filtersMutex);
		// Each filter is kept once, so repeated calls do not make the list that subscribeAgain()
		// works through any longer.
		if (std::find(_filters.begin(), _filters.end(), topicFilter) == _filters.end())
			_filters.push_back(topicFilter);
	}
	// The lock is released before this wait. Otherwise subscribeAgain() could block on it in the
	// MQTT client's thread, the one that has to deliver the answer awaited here.
	try
	{
		mqtt::token_ptr pToken = _pClient->subscribe(topicFilter, SUBSCRIBE_QOS);
		if (!pToken->wait_for(std::chrono::seconds(WAIT_SECONDS)))
			return false;
		// A broker that refuses the filter grants 0x80 instead of a QoS.
		const mqtt::subscribe_response response = pToken->get_subscribe_response();
		for (mqtt::ReasonCode granted: response.get_reason_codes())
		{
			// Granted levels are 0 to 2, so a refusal of 0x80, which is 128, is above the limit.
			// False leaves the filter remembered all the same.
			if (granted > mqtt::GRANTED_QOS_2)
				return false;
		}
		return true;
	}
	catch (const mqtt::exception&)
	{
		return false;
	}
}

bool IOTP_GatewayClient::publishGatewayEvent(char* eventType, char* eventFormat, const char* data, int qos)
{
	// The gateway is addressed like a device, by its own type and id from the properties.
	return publish(topic(_properties.getDeviceType(), _properties.getDeviceId(), "evt", text(eventType), text(eventFormat)), data, qos, nullptr);
}

bool IOTP_GatewayClient::publishGatewayEvent(char* eventType, char* eventFormat, const char* data, int qos, mqtt::iaction_listener& listener)
{
	return publish(topic(_properties.getDeviceType(), _properties.getDeviceId(), "evt", text(eventType), text(eventFormat)), data, qos, &listener);
}

bool IOTP_GatewayClient::publishDeviceEvent(char* deviceType, char* deviceId, char* eventType, char* eventFormat, const char* data, int qos)
{
	return publish(topic(text(deviceType), text(deviceId), "evt", text(eventType), text(eventFormat)), data, qos, nullptr);
}

bool IOTP_GatewayClient::publishDeviceEvent(char* deviceType, char* deviceId, char* eventType, char* eventFormat, const char* data, int qos, mqtt::iaction_listener& listener)
{
	return publish(topic(text(deviceType), text(deviceId), "evt", text(eventType), text(eventFormat)), data, qos, &listener);
}

bool IOTP_GatewayClient::subscribeGatewayCommands()
{
	return subscribe(topic(_properties.getDeviceType(), _properties.getDeviceId(), "cmd", "+", "+"));
}

bool IOTP_GatewayClient::subscribeDeviceCommands(char* deviceType, char* deviceId)
{
	// A null or unfit type or id gives an empty filter, which subscribe() refuses before
	// remembering it.
	return subscribe(topic(text(deviceType), text(deviceId), "cmd", "+", "+"));
}

void IOTP_GatewayClient::subscribeAgain()
{
	std::vector<std::string> filters;
	{
		std::lock_guard<std::mutex> lock(_filtersMutex);
		// Works on a copy, so the lock is not held during the calls to the MQTT client.
		filters = _filters;
	}
	for (const std::string& filter: filters)
	{
		// Caught for each filter separately, so that one failure does not keep the remaining
		// filters from being subscribed.
		try
		{
			// Waiting here would block the thread that delivers the answer.
			_pClient->subscribe(filter, SUBSCRIBE_QOS);
		}
		catch (const mqtt::exception&)
		{
		}
	}
}

void IOTP_GatewayClient::deliver(mqtt::const_message_ptr message)
{
	// Runs on the MQTT client's thread. A message whose topic does not have the form of a command
	// is dropped without notice.
	const std::unique_ptr<Command> pCommand = Command::fromTopic(message->get_topic(), message->to_string());
	if (!pCommand)
		return;
	// Held during the whole call, so the handler cannot be exchanged while it runs; a slow handler
	// also holds up setCommandHandler().
	std::lock_guard<std::mutex> lock(_handlerMutex);
	if (_pHandler)
		_pHandler->processCommand(*pCommand);
}

} // namespace Watson_IOTP
