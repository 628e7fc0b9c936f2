//
// iothub_client.cpp
//
// The device client of our IoT-hub layer (see iothub_client.h): MQTT and MQTT over WebSocket through
// the Paho C++ client, HTTPS through POCO, signatures through OpenSSL.
//

#include "azure_iot/iothub_client.h"

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/NullStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <mqtt/async_client.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

// Sends device messages to an IoT hub over MQTT, MQTT through WebSocket or HTTPS, and reports
// their outcome through callbacks. Creation parses the connection string, settles host and port,
// tries the key by making a token, then connects or starts the HTTPS worker. A send records its
// callback under an id in the pending map before it hands the text on; an MQTT listener or the
// worker later takes the entry out and runs it. One mutex per client guards this shared state, and
// destruction settles the open entries before it stops the transport.
struct IotHubTransport
{
	enum Kind { MQTT, MQTT_WS, HTTP } kind;
};

struct IotHubMessage
{
	std::string text;
};

namespace {

const IotHubTransport mqttTransport{IotHubTransport::MQTT};
const IotHubTransport mqttWsTransport{IotHubTransport::MQTT_WS};
const IotHubTransport httpTransport{IotHubTransport::HTTP};

const char* const SYSTEM_TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt";
const char* const API_VERSION = "2021-04-12";
const long long TOKEN_LIFETIME_SECONDS = 3600;
const int CONNECT_TIMEOUT_SECONDS = 10;

std::mutex settingsMutex;
std::string trustStoreSetting;

// The path set by the program wins, then a non-empty environment variable, then the system's
// bundle. The setting is returned as a copy, so the caller can use it after the lock is gone.
std::string trustStore()
{
	std::lock_guard<std::mutex> lock(settingsMutex);
	if (!trustStoreSetting.empty()) return trustStoreSetting;
	const char* fromEnvironment = std::getenv("ZT_IOTHUB_CA_FILE");
	return fromEnvironment && *fromEnvironment ? fromEnvironment : SYSTEM_TRUST_STORE;
}

// The second argument adds the reserved characters to those escaped, so separators do not survive:
// "hub/devices/d1" becomes "hub%2Fdevices%2Fd1".
std::string urlEncode(const std::string& text)
{
	std::string encoded;
	Poco::URI::encode(text, "!#$&'()*+,/:;=?@[]%", encoded);
	return encoded;
}

// Parts without '=' or with an empty name are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> parseConnectionString(const std::string& text)
{
	std::map<std::string, std::string> fields;
	std::istringstream stream(text);
	std::string part;
	while (std::getline(stream, part, ';'))
	{
		// Only the first '=' splits, so the padding of a base64 value stays:
		// "SharedAccessKey=YWI=" gives "YWI=".
		const auto equals = part.find('=');
		if (equals == std::string::npos || equals == 0) continue;
		fields[part.substr(0, equals)] = part.substr(equals + 1);
	}
	return fields;
}

struct Pending
{
	IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback;
	void* context;
};

} // namespace

struct IotHubClient
{
	IotHubTransport::Kind kind = IotHubTransport::MQTT;
	std::string hostName; // as given, with a port if any: part of the signed resource and the MQTT user
	std::string host;
	int port = 0;
	std::string deviceId;
	std::string key;
	std::string caFile;

	// Guards pending, nextId, listeners, httpQueue and stopping. It is not recursive, so the
	// methods that lock it must be called without it. The connection fields above are set before
	// the worker starts and are read without it.
	std::mutex mutex;
	std::map<long, Pending> pending;
	long nextId = 1;

	// MQTT
	std::unique_ptr<mqtt::async_client> mqttClient;
	// Owned here because the MQTT library gets only a reference to a listener and calls it later,
	// from its own thread.
	std::vector<std::unique_ptr<mqtt::iaction_listener>> listeners;

	// HTTPS: one worker posts the queued messages in order.
	std::condition_variable queueChanged;
	std::deque<std::pair<long, std::string>> httpQueue;
	bool stopping = false;
	std::thread httpWorker;

	// The token runs out an hour after this call. HTTPS makes a new one for each post, MQTT one
	// for each connection.
	std::string token() const
	{
		const long long expiry = std::chrono::duration_cast<std::chrono::seconds>(
			std::chrono::system_clock::now().time_since_epoch()).count() + TOKEN_LIFETIME_SECONDS;
		return AzureIot::sasToken(hostName + "/devices/" + deviceId, key, expiry);
	}

	// Must come before the message is queued or published; otherwise a quick confirmation would
	// find no entry and the callback would be lost.
	long addPending(IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback, void* context)
	{
		std::lock_guard<std::mutex> lock(mutex);
		const long id = nextId++;
		pending[id] = Pending{callback, context};
		return id;
	}

	void dropPending(long id)
	{
		std::lock_guard<std::mutex> lock(mutex);
		pending.erase(id);
	}

	void confirm(long id, IOTHUB_CLIENT_CONFIRMATION_RESULT result)
		// Runs a message's callback exactly once: whoever takes the entry out calls it.
	{
		// The entry is copied out and the lock released before the callback runs, so a callback
		// may send another message without blocking on the mutex.
		Pending entry{nullptr, nullptr};
		{
			std::lock_guard<std::mutex> lock(mutex);
			const auto it = pending.find(id);
			if (it == pending.end()) return;
			entry = it->second;
			pending.erase(it);
		}
		if (entry.callback) entry.callback(result, entry.context);
	}

	// Swapping empties the map in one step under the lock. A confirm that comes later for one of
	// these ids finds nothing and returns, so no callback runs twice.
	void confirmAll(IOTHUB_CLIENT_CONFIRMATION_RESULT result)
	{
		std::map<long, Pending> taken;
		{
			std::lock_guard<std::mutex> lock(mutex);
			taken.swap(pending);
		}
		for (const auto& [id, entry]: taken)
			if (entry.callback) entry.callback(result, entry.context);
	}

	void runHttp();
	IOTHUB_CLIENT_CONFIRMATION_RESULT postHttp(const std::string& text);
};

namespace {

class DeliveryListener: public mqtt::iaction_listener
{
public:
	DeliveryListener(IotHubClient& client, long id): _client(client), _id(id) {}

	void on_success(const mqtt::token&) override { _client.confirm(_id, IOTHUB_CLIENT_CONFIRMATION_OK); }
	void on_failure(const mqtt::token&) override { _client.confirm(_id, IOTHUB_CLIENT_CONFIRMATION_ERROR); }

private:
	// The listener does not own the client, which must outlive every delivery that can still
	// report.
	IotHubClient& _client;
	long _id;
};

// Kept per thread: the reason can be read only on the thread whose create call failed, and the
// next create call there clears it.
thread_local std::string createFailure;
/// Whether the hub answered the last connection of this thread with a refusal (a CONNACK return code).
thread_local bool createRefused = false;

/// What an MQTT 3.1.1 CONNACK return code (1 to 5) says.
std::string connackText(int code)
{
	// The index is the code less one, so the caller must have checked the range: 5 reads TEXTS[4],
	// "not authorized".
	static const char* const TEXTS[] = {"unacceptable protocol version", "identifier rejected", "server unavailable",
		"bad user name or password", "not authorized"};
	return "CONNACK return code " + std::to_string(code) + ": " + TEXTS[code - 1];
}

// Returns null so that a failing create can record its reason and leave in one statement.
IOTHUB_CLIENT_HANDLE failCreate(const std::string& why)
{
	createFailure = why;
	return nullptr;
}

// Returns false with createFailure filled in, and with createRefused set if the hub itself said
// no. The caller then disposes of the client object.
bool connectMqtt(IotHubClient& client)
{
	const bool webSocket = client.kind == IotHubTransport::MQTT_WS;
	const std::string uri = std::string(webSocket ? "wss://" : "ssl://") + client.host + ":" + std::to_string(client.port)
		+ (webSocket ? "/$iothub/websocket" : "");
	// The cast chooses the constructor that takes a persistence object; null means none, so
	// messages in flight are not kept on disk.
	client.mqttClient = std::make_unique<mqtt::async_client>(uri, client.deviceId, static_cast<mqtt::iclient_persistence*>(nullptr));

	mqtt::ssl_options tls;
	tls.set_trust_store(client.caFile);
	tls.set_enable_server_cert_auth(true);
	tls.set_verify(true);

	mqtt::connect_options options;
	options.set_mqtt_version(MQTTVERSION_3_1_1);
	options.set_clean_session(true);
	options.set_keep_alive_interval(240);
	options.set_connect_timeout(CONNECT_TIMEOUT_SECONDS);
	// Uses hostName, not host, so that the user name and the resource signed in the token name the
	// hub alike, port included.
	options.set_user_name(client.hostName + "/" + client.deviceId + "/?api-version=" + API_VERSION);
	options.set_password(client.token());
	options.set_ssl(tls);
	try
	{
		// A failed attempt throws here, while a timeout only returns false, hence the separate
		// check of the connection below. The extra second lets the library's own timeout report
		// first.
		client.mqttClient->connect(options)->wait_for(std::chrono::seconds(CONNECT_TIMEOUT_SECONDS + 1));
		if (!client.mqttClient->is_connected())
			createFailure = "no connection within " + std::to_string(CONNECT_TIMEOUT_SECONDS) + " s";
		return client.mqttClient->is_connected();
	}
	catch (const mqtt::exception& exception)
	{
		// A connection that the hub answers with a refusal fails with the CONNACK's return code (1 to 5);
		// the library's own failures are negative.
		const int code = exception.get_return_code();
		createRefused = code >= 1 && code <= 5;
		createFailure = createRefused ? connackText(code) : exception.what();
		return false;
	}
}

} // namespace

void IotHubClient::runHttp()
{
	std::unique_lock<std::mutex> lock(mutex);
	for (;;)
	{
		// The wait gives up the mutex while it sleeps and holds it again when the condition is
		// tested and the queue is read.
		queueChanged.wait(lock, [this] { return stopping || !httpQueue.empty(); });
		// Stopping goes before the queue: messages still waiting are dropped without being posted.
		if (stopping) return;
		// This copies the front element, so id and text stay valid after the pop.
		auto [id, text] = httpQueue.front();
		httpQueue.pop_front();
		// Sends can go on queueing during the slow post, and confirm takes the same mutex, so
		// holding it here would deadlock.
		lock.unlock();
		const IOTHUB_CLIENT_CONFIRMATION_RESULT result = postHttp(text);
		confirm(id, result);
		lock.lock();
	}
}

IOTHUB_CLIENT_CONFIRMATION_RESULT IotHubClient::postHttp(const std::string& text)
{
	try
	{
		// The last argument keeps the default authorities out, so the server's certificate is
		// checked against caFile alone.
		Poco::Net::Context::Ptr context = new Poco::Net::Context(
			Poco::Net::Context::TLS_CLIENT_USE, "", "", caFile, Poco::Net::Context::VERIFY_RELAXED, 9, false);
		Poco::Net::HTTPSClientSession session(host, static_cast<Poco::UInt16>(port), context);
		// Limits the network waits, and with them how long destruction may have to wait for a post
		// under way.
		session.setTimeout(Poco::Timespan(CONNECT_TIMEOUT_SECONDS, 0));
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST,
			"/devices/" + urlEncode(deviceId) + "/messages/events?api-version=" + API_VERSION, Poco::Net::HTTPMessage::HTTP_1_1);
		request.set("Authorization", token());
		request.setHost(host, static_cast<Poco::UInt16>(port));
		request.setContentType("application/octet-stream");
		request.setContentLength(static_cast<std::streamsize>(text.size()));
		session.sendRequest(request) << text;
		Poco::Net::HTTPResponse response;
		std::istream& body = session.receiveResponse(response);
		Poco::NullOutputStream discard;
		Poco::StreamCopier::copyStream(body, discard);
		const int status = response.getStatus();
		// Any 2xx status counts as delivered: 204 gives OK, 401 gives ERROR.
		return status >= 200 && status < 300 ? IOTHUB_CLIENT_CONFIRMATION_OK : IOTHUB_CLIENT_CONFIRMATION_ERROR;
	}
	catch (...)
	{
		// Nothing may escape: this runs on the worker thread, where an uncaught exception would
		// end the process.
		return IOTHUB_CLIENT_CONFIRMATION_ERROR;
	}
}

const IotHubTransport* MQTT_Protocol() { return &mqttTransport; }
const IotHubTransport* MQTT_WebSocket_Protocol() { return &mqttWsTransport; }
const IotHubTransport* HTTP_Protocol() { return &httpTransport; }

int platform_init()
{
	return 0;
}

void platform_deinit()
{
}

// Null or an empty string clears the setting. Clients take their copy when they are created, so a
// change does not reach existing ones.
void platform_set_trust_store(const char* caFile)
{
	std::lock_guard<std::mutex> lock(settingsMutex);
	trustStoreSetting = caFile ? caFile : "";
}

IOTHUB_CLIENT_HANDLE IoTHubClient_CreateFromConnectionString(const char* connectionString, IOTHUB_CLIENT_TRANSPORT_PROVIDER protocol)
{
	createFailure.clear();
	createRefused = false;
	if (!connectionString || !protocol || !protocol()) return failCreate("no connection string or transport");
	auto fields = parseConnectionString(connectionString);
	// Looking up a missing name in the map creates an empty value, so missing and empty fields
	// fail alike.
	if (fields["HostName"].empty() || fields["DeviceId"].empty() || fields["SharedAccessKey"].empty())
		return failCreate("the connection string lacks HostName, DeviceId or SharedAccessKey");

	auto client = std::make_unique<IotHubClient>();
	client->kind = protocol()->kind;
	client->hostName = fields["HostName"];
	client->deviceId = fields["DeviceId"];
	client->key = fields["SharedAccessKey"];
	client->caFile = trustStore();
	// With "hub:8884" the host is "hub" and the port 8884. Without a colon, rfind gives npos,
	// substr takes the whole name, and the default port for the transport stays.
	const auto colon = client->hostName.rfind(':');
	client->host = client->hostName.substr(0, colon);
	client->port = client->kind == IotHubTransport::MQTT ? 8883 : 443;
	if (colon != std::string::npos)
	{
		try
		{
			client->port = std::stoi(client->hostName.substr(colon + 1));
		}
		catch (const std::exception&)
		{
			return failCreate("the connection string's HostName has a port that is not a number");
		}
	}
	try
	{
		client->token(); // a key that is not base64 fails here, not at the first send
	}
	catch (const std::invalid_argument&)
	{
		return failCreate("the connection string's SharedAccessKey is not base64");
	}

	if (client->kind == IotHubTransport::HTTP)
	{
		// The worker starts last, when all the fields it reads are set. Its plain pointer stays
		// valid because release gives up ownership without moving the object.
		IotHubClient* raw = client.get();
		client->httpWorker = std::thread([raw] { raw->runHttp(); });
		return client.release();
	}
	if (!connectMqtt(*client))
	{
		client->mqttClient.reset();
		const std::string hub = "the hub at " + client->host + ":" + std::to_string(client->port);
		if (createRefused)
		{
			// 4 and 5 are the answers to the login: the device's key (or its SAS token) is not taken.
			const bool credentials = createFailure.find("code 4:") != std::string::npos
				|| createFailure.find("code 5:") != std::string::npos;
			return failCreate(hub + (credentials ? " refused the device's credentials (" : " refused the connection (")
				+ createFailure + ")");
		}
		return failCreate(hub + " could not be reached (" + createFailure + ")");
	}
	return client.release();
}

// Open callbacks run first, with BECAUSE_DESTROY; a post or delivery that ends afterwards finds no
// entry and stays silent. Must not be called from a callback on the HTTPS worker, since a thread
// cannot join itself.
void IoTHubClient_Destroy(IOTHUB_CLIENT_HANDLE handle)
{
	if (!handle) return;
	std::unique_ptr<IotHubClient> client(handle);
	client->confirmAll(IOTHUB_CLIENT_CONFIRMATION_BECAUSE_DESTROY);
	if (client->httpWorker.joinable())
	{
		{
			std::lock_guard<std::mutex> lock(client->mutex);
			// Set under the mutex, so the worker cannot test the flag, miss the wake-up and then
			// sleep for good.
			client->stopping = true;
		}
		client->queueChanged.notify_all();
		client->httpWorker.join();
	}
	if (client->mqttClient)
	{
		try
		{
			if (client->mqttClient->is_connected()) client->mqttClient->disconnect()->wait_for(std::chrono::seconds(2));
		}
		catch (const mqtt::exception&)
		{
		}
		// Done by hand because listeners is declared after mqttClient and would be destroyed
		// first, while the library could still call into it.
		client->mqttClient.reset();
	}
}

// OK means accepted, not delivered; the outcome comes through the callback.
IOTHUB_CLIENT_RESULT IoTHubClient_SendEventAsync(IOTHUB_CLIENT_HANDLE handle, IOTHUB_MESSAGE_HANDLE message,
	IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback, void* context)
{
	if (!handle || !message) return IOTHUB_CLIENT_INVALID_ARG;
	IotHubClient& client = *handle;
	if (client.kind == IotHubTransport::HTTP)
	{
		const long id = client.addPending(callback, context);
		{
			std::lock_guard<std::mutex> lock(client.mutex);
			// The text is copied into the queue, so the caller may destroy the message once this
			// returns.
			client.httpQueue.emplace_back(id, message->text);
		}
		client.queueChanged.notify_all();
		return IOTHUB_CLIENT_OK;
	}
	if (!client.mqttClient || !client.mqttClient->is_connected()) return IOTHUB_CLIENT_NOT_CONNECTED;
	const long id = client.addPending(callback, context);
	auto listener = std::make_unique<DeliveryListener>(client, id);
	// Taken before the move empties the unique_ptr; the listener itself stays at the same address.
	mqtt::iaction_listener& listenerRef = *listener;
	{
		std::lock_guard<std::mutex> lock(client.mutex);
		client.listeners.push_back(std::move(listener));
	}
	try
	{
		// Quality of service 1 asks the hub for an acknowledgement, which is what on_success
		// reports; false means not retained.
		client.mqttClient->publish("devices/" + client.deviceId + "/messages/events/", message->text.data(), message->text.size(), 1, false,
			nullptr, listenerRef);
		return IOTHUB_CLIENT_OK;
	}
	catch (const mqtt::exception&)
	{
		// The return value reports this failure, so the entry goes, or destruction would run its
		// callback as well.
		client.dropPending(id);
		return IOTHUB_CLIENT_NOT_CONNECTED;
	}
}

// The text is copied; the caller owns the result and frees it with IoTHubMessage_Destroy.
IOTHUB_MESSAGE_HANDLE IoTHubMessage_CreateFromString(const char* text)
{
	if (!text) return nullptr;
	return new IotHubMessage{text};
}

void IoTHubMessage_Destroy(IOTHUB_MESSAGE_HANDLE message)
{
	delete message;
}

namespace AzureIot {

std::string sasToken(const std::string& resource, const std::string& base64Key, long long expirySeconds)
{
	std::string key;
	{
		std::istringstream in(base64Key);
		Poco::Base64Decoder decoder(in);
		try
		{
			// Reading straight from the stream buffer lets the decoder's exception through;
			// ordinary stream reads would turn it into an error flag.
			key.assign(std::istreambuf_iterator<char>(decoder), std::istreambuf_iterator<char>());
		}
		catch (const Poco::Exception&)
		{
			throw std::invalid_argument("the device key is not base64");
		}
	}
	if (key.empty()) throw std::invalid_argument("the device key is empty");

	const std::string encodedResource = urlEncode(resource);
	// The signed text is the escaped resource, a line feed and the expiry, as in
	// "hub%2Fdevices%2Fd1\n1700003600". The token must carry the same two values, or the signature
	// will not match.
	const std::string toSign = encodedResource + "\n" + std::to_string(expirySeconds);
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int digestLength = 0;
	if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(toSign.data()), toSign.size(),
			digest, &digestLength))
		throw std::runtime_error("HMAC-SHA256 failed");
	std::ostringstream signature;
	{
		Poco::Base64Encoder encoder(signature);
		encoder.rdbuf()->setLineLength(0);
		encoder.write(reinterpret_cast<const char*>(digest), digestLength);
		// Writes the last, incomplete group: 32 digest octets are ten groups of three and two left
		// over, which give 44 characters with one '='.
		encoder.close();
	}
	return "SharedAccessSignature sr=" + encodedResource + "&sig=" + urlEncode(signature.str()) + "&se=" + std::to_string(expirySeconds);
}

} // namespace AzureIot

std::string AzureIot::lastCreateFailure()
{
	return createFailure;
}
