//
// TulAzure.h
//
// A thin device client for the IoT hub: one client from a device connection string, text documents
// sent as device-to-cloud events, each optionally confirmed by the hub within 5 seconds.
//

#ifndef ZT_CloudMsAzure_TulAzure_INCLUDED
#define ZT_CloudMsAzure_TulAzure_INCLUDED

#include <azure_iot/iothub_client.h>

#include <Poco/Event.h>
#include <Poco/Mutex.h>

#include <string>

namespace ZT {
namespace CloudConnect {
namespace MS {
namespace Azure {

class TulAzure
	/// Reports every problem as a line on standard output and as a result code. No line carries the
	/// connection string or the access key. One thread uses a connector at a time.
{
public:
	enum TRANSPORT_PROVIDER2 : int
		/// The underlying type is fixed: a stored setting of any other number is a valid value, and means MQTT.
	{
		TRANSPORT_MQTT = 1,
		TRANSPORT_MQTT_WEBSOCKET = 2,
		TRANSPORT_HTTP = 3
			/// Every value other than 2 and 3 selects MQTT.
	};

	struct CallBackInfo
		/// The context of one delivery confirmation, shared by the waiting send and the confirmation
		/// callback; whichever is last frees it.
	{
		CallBackInfo();

		Poco::Event event;
			/// Auto-reset; signalled by the confirmation.
		Poco::FastMutex mutex;
		IOTHUB_MESSAGE_HANDLE messageHandle;
			/// The message in flight; null when none.
		int result;
			/// The confirmation result; -1 until one arrived.
	};

	TulAzure();
		/// Prepares the device layer; on failure prints " Failed to initialize Azure platform" and stays
		/// usable (its sends then fail).

	~TulAzure();

	int connect(const std::string& connectionString, TRANSPORT_PROVIDER2 transport);
		/// 0 connected; -1 (with its console line, which says why) when no client could be made.

	int connect(const std::string& hostName, const std::string& deviceId, const std::string& sharedAccessKey, TRANSPORT_PROVIDER2 transport);
		/// Builds the connection string and connects; prints host and device id, never the key.

	void disconnect();
		/// Destroys the client if there is one.

	const std::string& connectFailure() const;
		/// Why the last connect made no client: a connection string that is not valid, or a hub that
		/// could not be reached. Empty after a connect that succeeded.

	int sendEventAsync(const std::string& text, IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback, void* context);
		/// 0 queued; the layer's result when the send was refused (also without a client); -1 when no
		/// message could be made. The context, if any, must point to a std::shared_ptr<CallBackInfo>.

	int sendEvent(const std::string& text, bool wait);
		/// 0 when queued and, with wait, confirmed as delivered within 5000 ms; -1 on time-out; the
		/// confirmation result when the hub or the layer reported the message as not delivered; the
		/// layer's result when the send was refused.

	static const long CONFIRMATION_TIMEOUT_MS = 5000;

private:
	TulAzure(const TulAzure&) = delete;
	TulAzure& operator=(const TulAzure&) = delete;

	IOTHUB_CLIENT_HANDLE _clientHandle;
	std::string _connectFailure;
};

} // namespace Azure
} // namespace MS
} // namespace CloudConnect
} // namespace ZT

#endif
