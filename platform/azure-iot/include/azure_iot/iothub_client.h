//
// iothub_client.h
//
// Our small device-to-cloud layer for the IoT hub: one device client made from a device connection
// string, event messages sent with a delivery confirmation, over MQTT (TLS, port 8883), MQTT over a
// secure WebSocket (port 443) or HTTPS (port 443). The device authenticates with a shared-access
// signature that the layer derives from the device key by HMAC-SHA256; the key itself never leaves
// the process and no line of this layer names it.
//
// The server certificate is checked against a trust store: the system's CA bundle unless
// platform_set_trust_store() names another file, or the environment variable ZT_IOTHUB_CA_FILE does.
//

#ifndef AZURE_IOT_IOTHUB_CLIENT_INCLUDED
#define AZURE_IOT_IOTHUB_CLIENT_INCLUDED

#include <cstddef>
#include <string>

enum IOTHUB_CLIENT_RESULT
{
	IOTHUB_CLIENT_OK = 0,
	IOTHUB_CLIENT_INVALID_ARG = 1,
	IOTHUB_CLIENT_ERROR = 2,
	IOTHUB_CLIENT_NOT_CONNECTED = 3
};

enum IOTHUB_CLIENT_CONFIRMATION_RESULT
{
	IOTHUB_CLIENT_CONFIRMATION_OK = 0,
		/// The hub acknowledged the message.
	IOTHUB_CLIENT_CONFIRMATION_BECAUSE_DESTROY = 1,
		/// The client was destroyed while the message was still pending.
	IOTHUB_CLIENT_CONFIRMATION_MESSAGE_TIMEOUT = 2,
		/// The layer gave up waiting for the acknowledgement.
	IOTHUB_CLIENT_CONFIRMATION_ERROR = 3
		/// The message was refused or could not be delivered.
};

struct IotHubTransport;
typedef const IotHubTransport* (*IOTHUB_CLIENT_TRANSPORT_PROVIDER)();

const IotHubTransport* MQTT_Protocol();
const IotHubTransport* MQTT_WebSocket_Protocol();
const IotHubTransport* HTTP_Protocol();

struct IotHubClient;
typedef IotHubClient* IOTHUB_CLIENT_HANDLE;
struct IotHubMessage;
typedef IotHubMessage* IOTHUB_MESSAGE_HANDLE;

typedef void (*IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK)(IOTHUB_CLIENT_CONFIRMATION_RESULT result, void* context);

int platform_init();
	/// Prepares the layer; 0 on success.
void platform_deinit();

void platform_set_trust_store(const char* caFile);
	/// The PEM file of the authorities that may sign the hub's certificate; null or empty returns to
	/// ZT_IOTHUB_CA_FILE, else the system's bundle. Clients created afterwards use it.

IOTHUB_CLIENT_HANDLE IoTHubClient_CreateFromConnectionString(const char* connectionString, IOTHUB_CLIENT_TRANSPORT_PROVIDER protocol);
	/// Parses "HostName=…;DeviceId=…;SharedAccessKey=…" (HostName may carry ":port") and connects
	/// (MQTT transports) within 10 seconds. Null when the text is incomplete or the hub cannot be reached;
	/// AzureIot::lastCreateFailure() then tells which.

void IoTHubClient_Destroy(IOTHUB_CLIENT_HANDLE handle);
	/// Disconnects; every message still pending is confirmed with BECAUSE_DESTROY first.

IOTHUB_CLIENT_RESULT IoTHubClient_SendEventAsync(IOTHUB_CLIENT_HANDLE handle, IOTHUB_MESSAGE_HANDLE message,
	IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback, void* context);
	/// Queues the message (the layer copies its content; the caller keeps the handle). The callback
	/// runs once on a thread of the layer. INVALID_ARG for a null handle or message, NOT_CONNECTED
	/// when the connection is down (no callback then).

IOTHUB_MESSAGE_HANDLE IoTHubMessage_CreateFromString(const char* text);
void IoTHubMessage_Destroy(IOTHUB_MESSAGE_HANDLE message);

namespace AzureIot {

std::string lastCreateFailure();
	/// Why the calling thread's last IoTHubClient_CreateFromConnectionString() gave null ("" after one that
	/// succeeded): a connection string that lacks a part or holds one that is not valid, or a hub that could
	/// not be reached (with the host, port and what the connection attempt reported). Never holds the key.

std::string sasToken(const std::string& resource, const std::string& base64Key, long long expirySeconds);
	/// "SharedAccessSignature sr=<resource, URL-encoded>&sig=<URL-encoded base64 of HMAC-SHA256 of
	/// resource + "\n" + expiry under the decoded key>&se=<expiry>". Throws std::invalid_argument for a
	/// key that is not base64.

} // namespace AzureIot

#endif
