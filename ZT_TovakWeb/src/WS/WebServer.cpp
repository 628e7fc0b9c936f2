//
// WebServer.cpp
//

#include "ZT_TovakWeb/WS/WebServer.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/AutoPtr.h>

#include <iostream>

namespace ZT {
namespace TovakWeb {

using BACnetWS::BaseHandlerHelper;
using ZT::Utility::LogHelper;

namespace
{
	const int REQUEST_POOL_MIN_THREADS = 16;
	const int REQUEST_POOL_MAX_THREADS = 30;
	const int REQUEST_POOL_IDLE_SECONDS = 60;
}

const int WebServer::vendorIdentifier = 4242;
const std::string WebServer::vendorName("Ulvenor");
const std::string WebServer::softwareVersion("1.2021.10.15");

WebServer::WebServer(unsigned int bnDeviceInstance, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers,
	Poco::NotificationQueue* bacnetQueue, bool safeMode):
	NotificationQueueWorker(queue, subscribers),
	httpPort(80),
	httpsPort(443),
	requestPool("WebServer", REQUEST_POOL_MIN_THREADS, REQUEST_POOL_MAX_THREADS, REQUEST_POOL_IDLE_SECONDS)
{
	BaseHandlerHelper::staticBacnetDeviceIdentiferSelf = bnDeviceInstance;
	BaseHandlerHelper::pQueueResponse = _pReadQueue;
	BaseHandlerHelper::pQueueBACnetClient = bacnetQueue;
	BaseHandlerHelper::staticEventStopWebServer.set();
	BaseHandlerHelper::safeMode = safeMode;
}

WebServer::~WebServer()
{
}

void WebServer::run()
{
	BaseHandlerHelper::staticWebServerRunning = true;
	std::cout << "WebServer - available threads: " << requestPool.available() << std::endl;
	workerStarted();

	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		if (pNf.isNull())
			continue;
		if (handleNotification(pNf))
			break;
	}

	std::cout << LogHelper::timeStamp(false) << " WebServer waiting for termination permission..." << std::endl;
	BaseHandlerHelper::staticEventStopWebServer.wait();
	std::cout << LogHelper::timeStamp(false) << " WebServer terminating..." << std::endl;
	BaseHandlerHelper::staticWebServerRunning = false;

	std::cout << LogHelper::timeStamp(false) << " WebServer - stopping all threads (" << requestPool.used() << ") ..." << std::endl;
	requestPool.stopAll();
	std::cout << LogHelper::timeStamp(false) << " WebServer terminated." << std::endl;
}

} } // namespace ZT::TovakWeb
