//
// TulAzure.cpp
//

#include "ZT_CloudMsAzure/TulAzure.h"

#include "ZT_Utility/LogHelper.h"

#include <iostream>
#include <memory>

namespace ZT {
namespace CloudConnect {
namespace MS {
namespace Azure {

namespace {

typedef std::shared_ptr<TulAzure::CallBackInfo> CallBackInfoPtr;

void AzureConfirmationCallback(IOTHUB_CLIENT_CONFIRMATION_RESULT result, void* context)
	// Runs once per queued message on a thread of the device layer. The context is the callback's own
	// reference to the shared confirmation context, dropped here.
{
	if (!context) return;
	std::unique_ptr<CallBackInfoPtr> reference(static_cast<CallBackInfoPtr*>(context));
	TulAzure::CallBackInfo& info = **reference;
	Poco::FastMutex::ScopedLock lock(info.mutex);
	if (info.messageHandle)
	{
		IoTHubMessage_Destroy(info.messageHandle);
		info.messageHandle = nullptr;
	}
	// A message still pending when its client goes is no answer from the hub: a waiting send times out.
	if (result == IOTHUB_CLIENT_CONFIRMATION_BECAUSE_DESTROY) return;
	info.result = static_cast<int>(result);
	info.event.set();
}

IOTHUB_CLIENT_TRANSPORT_PROVIDER transportOf(TulAzure::TRANSPORT_PROVIDER2 transport)
{
	switch (transport)
	{
	case TulAzure::TRANSPORT_MQTT_WEBSOCKET: return MQTT_WebSocket_Protocol;
	case TulAzure::TRANSPORT_HTTP: return HTTP_Protocol;
	default: return MQTT_Protocol;
	}
}

void consoleLine(const std::string& text)
{
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << text << std::endl;
}

} // namespace

TulAzure::CallBackInfo::CallBackInfo(): event(Poco::Event::EVENT_AUTORESET), messageHandle(nullptr), result(-1)
{
}

TulAzure::TulAzure(): _clientHandle(nullptr)
{
	if (platform_init() != 0) std::cout << " Failed to initialize Azure platform" << std::endl;
}

TulAzure::~TulAzure()
{
	if (_clientHandle) disconnect();
	platform_deinit();
}

int TulAzure::connect(const std::string& connectionString, TRANSPORT_PROVIDER2 transport)
{
	// A second connect releases the client it replaces.
	disconnect();
	_clientHandle = IoTHubClient_CreateFromConnectionString(connectionString.c_str(), transportOf(transport));
	if (!_clientHandle)
	{
		_connectFailure = AzureIot::lastCreateFailure();
		consoleLine(" ERROR: Creating Azure IoT Hub client failed: " + _connectFailure);
		return -1;
	}
	_connectFailure.clear();
	return 0;
}

const std::string& TulAzure::connectFailure() const
{
	return _connectFailure;
}

int TulAzure::connect(const std::string& hostName, const std::string& deviceId, const std::string& sharedAccessKey, TRANSPORT_PROVIDER2 transport)
{
	consoleLine("Azure connect string is: \"HostName=" + hostName + ";DeviceId=" + deviceId + "\". Transport Provider is: "
		+ std::to_string(static_cast<int>(transport)));
	return connect("HostName=" + hostName + ";DeviceId=" + deviceId + ";SharedAccessKey=" + sharedAccessKey, transport);
}

void TulAzure::disconnect()
{
	if (!_clientHandle) return;
	IoTHubClient_Destroy(_clientHandle);
	_clientHandle = nullptr;
}

int TulAzure::sendEventAsync(const std::string& text, IOTHUB_CLIENT_EVENT_CONFIRMATION_CALLBACK callback, void* context)
{
	IOTHUB_MESSAGE_HANDLE message = IoTHubMessage_CreateFromString(text.c_str());
	if (!message)
	{
		consoleLine(" ERROR: Creating Azure message failed!");
		return -1;
	}
	CallBackInfo* pInfo = context ? static_cast<CallBackInfoPtr*>(context)->get() : nullptr;
	if (pInfo)
	{
		Poco::FastMutex::ScopedLock lock(pInfo->mutex);
		pInfo->messageHandle = message;
	}
	// Without a client there is nothing to send on: refused like a send the layer refuses.
	const int result = _clientHandle ? static_cast<int>(IoTHubClient_SendEventAsync(_clientHandle, message, callback, context))
	                                 : static_cast<int>(IOTHUB_CLIENT_NOT_CONNECTED);
	if (result == 0)
	{
		if (!pInfo) IoTHubMessage_Destroy(message); // the layer holds its own copy of the text
		return 0;
	}
	consoleLine(" ERROR: Send message failed! ret=" + std::to_string(result));
	if (pInfo)
	{
		Poco::FastMutex::ScopedLock lock(pInfo->mutex);
		pInfo->messageHandle = nullptr;
	}
	IoTHubMessage_Destroy(message);
	return result;
}

int TulAzure::sendEvent(const std::string& text, bool wait)
{
	CallBackInfoPtr info = std::make_shared<CallBackInfo>();
	// The confirmation's own reference; it is freed by the callback once the send was queued.
	auto* pCallbackReference = new CallBackInfoPtr(info);
	const int queued = sendEventAsync(text, AzureConfirmationCallback, pCallbackReference);
	if (queued != 0)
	{
		delete pCallbackReference;
		return queued;
	}
	if (!wait) return 0;
	if (info->event.tryWait(CONFIRMATION_TIMEOUT_MS))
	{
		Poco::FastMutex::ScopedLock lock(info->mutex);
		if (info->result == IOTHUB_CLIENT_CONFIRMATION_OK) return 0;
		consoleLine(" ERROR: Send message not confirmed! result=" + std::to_string(info->result));
		return info->result;
	}
	consoleLine(" TIMEOUT ERROR: Send message failed! ret=0");
	Poco::FastMutex::ScopedLock lock(info->mutex);
	if (info->messageHandle)
	{
		IoTHubMessage_Destroy(info->messageHandle);
		info->messageHandle = nullptr;
	}
	return -1;
}

} // namespace Azure
} // namespace MS
} // namespace CloudConnect
} // namespace ZT
