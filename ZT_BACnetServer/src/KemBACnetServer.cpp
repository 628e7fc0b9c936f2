//
// KemBACnetServer.cpp
//

#include "ZT_BACnetServer/KemBACnetServer.h"

#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/NotificationResponse.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "KemDeviceManager.h"
#include "NotificationCOV.h"
#include "ZT_BACnetServer/NotificationStoredRow.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include "Gateway/KemApduGateway.h"
#include "Gateway/NotificationApduGwResponseCOV.h"
#include "Gateway/NotificationApduGwResponseFail.h"
#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/strings.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/datalink.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/routing.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/AutoPtr.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Thread.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>

namespace ZT {
namespace BACnet {
namespace Server {

std::uint8_t Rx_Buf[KemBACnetServer::RX_BUFFER_SIZE];

bool KemBACnetServer::_routedRequest = false;
unsigned int KemBACnetServer::_routedRequestID = 0;
std::vector<Poco::NotificationQueue*> KemBACnetServer::_routerQueues;

namespace
{
	const int CODE_PORT_VALUES = 120;
	const int CODE_COV_TRIGGER = 130;
	const int CODE_GATEWAY_RESULT = 140;
	const int CODE_DEVICE_CREATION = 150;
	const int CODE_CLIENT_REQUEST = 160;
	const int CODE_CLIENT_RESPONSE = 170;

	const unsigned int LOG_TIME_SYNC_IGNORED = 1522;
	const unsigned int LOG_TIME_SYNC_REFUSED = 1524;
	const int EARLIEST_CLOCK_YEAR = 1970;

	const std::uint8_t ROUTED_APDU = 0x20;
	const std::uint8_t ROUTED_CLOCK = 0x30;

	const Poco::Timestamp::TimeDiff CLOCK_SYNC_TOLERANCE_US = 5000000;
	const unsigned int ADDRESS_CACHE_PERIOD_S = 59;

	const std::string LOCK_FAILURE("cannot signal event (lock)");

	void console(const std::string& text)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << text << std::endl;
	}

	/// Hands total to a timer whose argument is narrower than the count, in pieces it takes.
	void inChunks(std::uint64_t total, std::uint64_t largest, const std::function<void(std::uint64_t)>& timer)
	{
		while (total > largest)
		{
			timer(largest);
			total -= largest;
		}
		if (total > 0)
			timer(total);
	}

	/// Holds the client's answers made in a block and hands them over when it is left, also by an exception.
	class AnswerHold
	{
	public:
		AnswerHold()
		{
			ZT::BACnet::Client::KemBACnetClient::holdAnswers();
		}

		~AnswerHold()
		{
			try
			{
				release();
			}
			catch (...)
			{
				// Only running out of memory fails here; the callers' time limits end their waits.
			}
		}

		void release()
		{
			ZT::BACnet::Client::KemBACnetClient::releaseAnswers();
		}
	};

	/// Queues what the data link sends in a block and sends it with one system call when the block is left,
	/// also by an exception.
	class SendBatch
	{
	public:
		SendBatch() { bip_hold_sends(); }
		~SendBatch() { bip_flush_sends(); }
	};

	std::string isoLocal(const Poco::Timestamp& time)
	{
		return Poco::DateTimeFormatter::format(Poco::LocalDateTime(time), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
	}

	std::string describeSource(const BACnet_Device_Address* pSource)
	{
		if (!pSource)
			return "BACnet time synchronisation";
		std::ostringstream text;
		text << "BACnet time synchronisation from ";
		if (pSource->mac_len == 6)
		{
			text << static_cast<unsigned>(pSource->mac[0]) << '.' << static_cast<unsigned>(pSource->mac[1]) << '.'
				<< static_cast<unsigned>(pSource->mac[2]) << '.' << static_cast<unsigned>(pSource->mac[3]) << ':'
				<< ((static_cast<unsigned>(pSource->mac[4]) << 8) | pSource->mac[5]);
		}
		else
			text << "a MAC of " << static_cast<unsigned>(pSource->mac_len) << " octets";
		if (pSource->net != 0)
			text << " on network " << pSource->net;
		return text.str();
	}

	/// The date and time of a time synchronisation as a time stamp read in UTC; false, with the reason,
	/// for a field left unspecified (the year 255 would read as 2155), a date or time that is no real
	/// calendar day and time of day, or a date before 1970, which no system clock can take.
	bool fieldsTimestamp(const BACnet_Date& date, const BACnet_Time& time, Poco::Timestamp& fields, std::string& refusal)
	{
		if (date.year == BACNET_WILDCARD_YEAR || date.month == BACNET_WILDCARD || date.day == BACNET_WILDCARD
			|| time.hour == BACNET_WILDCARD || time.minute == BACNET_WILDCARD || time.second == BACNET_WILDCARD
			|| time.hundredths == BACNET_WILDCARD)
		{
			refusal = "a field is unspecified";
			return false;
		}
		if (!datetime_date_is_valid(date.year, date.month, date.day)
			|| !Poco::DateTime::isValid(date.year, date.month, date.day, time.hour, time.minute, time.second, time.hundredths * 10))
		{
			refusal = "no real date and time";
			return false;
		}
		if (date.year < EARLIEST_CLOCK_YEAR)
		{
			refusal = "before " + std::to_string(EARLIEST_CLOCK_YEAR);
			return false;
		}
		fields = Poco::DateTime(date.year, date.month, date.day, time.hour, time.minute, time.second, time.hundredths * 10).timestamp();
		return true;
	}

	/// The received fields as text for the log: year-month-day hour:minute:second.hundredths, 255 where unspecified.
	std::string fieldsText(const BACnet_Date& date, const BACnet_Time& time)
	{
		const int year = date.year == BACNET_WILDCARD_YEAR ? 255 : date.year;
		char text[64];
		std::snprintf(text, sizeof(text), "%d-%u-%u %u:%u:%u.%u", year, static_cast<unsigned>(date.month),
			static_cast<unsigned>(date.day), static_cast<unsigned>(time.hour), static_cast<unsigned>(time.minute),
			static_cast<unsigned>(time.second), static_cast<unsigned>(time.hundredths));
		return text;
	}

	/// The instant of date-time fields (a time stamp read in UTC) that are UTC or local time.
	Poco::Timestamp instantOf(const Poco::Timestamp& fields, bool utc)
	{
		if (utc)
			return fields;
		const Poco::DateTime dateTime(fields);
		Poco::LocalDateTime local(dateTime.year(), dateTime.month(), dateTime.day(), dateTime.hour(), dateTime.minute(),
			dateTime.second(), dateTime.millisecond(), dateTime.microsecond());
		return local.utc().timestamp();
	}
}

KemBACnetServer::KemBACnetServer(int idBnDevice, Poco::NotificationQueue* queue, bool clientEnabled, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_pGatewayDeviceManager(nullptr),
	_idBnDevice(idBnDevice),
	_clientEnabled(clientEnabled),
	_pClient(nullptr),
	_addressCacheSeconds(0),
	_lastPerformedRequest(0),
	_lastPerformedRequestTS1(0),
	_lastPerformedRequestTS2(0)
{
	if (_idBnDevice < 0)
		return;
	apdu_init(0);
	KemObject::_idBnDevice = _idBnDevice;
	KemObject::_pQueueBACnetClient = _pReadQueue;
	try
	{
		ZT::BACnet::Client::ServiceHelper::dbGetDeviceMaxActiveRequests();
		KemSystemClock::dbLoad();
		const int objects = KemDeviceManager::dbGetObjects(_idBnDevice);
		KemDeviceManager::printStartupInformation();
		// A server without its own device answers nothing and names no device to its peers: the start is told,
		// so that it runs the rest without it.
		if (objects == 0)
			throw Poco::DataException("bn_device " + std::to_string(_idBnDevice) + " serves no object: it is disabled or a"
				" template, or its Device object is disabled or has no Object_Name row");
		startApduGateway();
	}
	catch (...)
	{
		// No destructor runs for a server that was never made: the device managers loaded so far (and
		// their objects) must not stay in the process-wide list, where later lookups and the end of the
		// process would find them.
		KemDeviceManager::clearAll();
		Gateway::KemApduGateway::destroy();
		throw;
	}
}

void KemBACnetServer::startApduGateway()
{
	// The devices behind a power-line master's pass-through ports are reached through one gateway, on
	// the first of the device's gateway rows whose bus is such a master.
	std::vector<int> gateways;
	int device = _idBnDevice;
	int masterBus = ZT::Peripherals::BUS_POWERLINE_MASTER;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT a.id_bn_gw FROM bn_gw a, dv_bus b WHERE a.id_dv_bus=b.id_dv_bus AND b.id_dv_bus_type=? AND a.id_bn_device=? "
			"ORDER BY a.id_bn_gw LIMIT 1",
		Poco::Data::Keywords::into(gateways), Poco::Data::Keywords::use(masterBus), Poco::Data::Keywords::use(device), Poco::Data::Keywords::now;
	if (!gateways.empty())
		Gateway::KemApduGateway::start(_idBnDevice, _pReadQueue);
}

KemBACnetServer::~KemBACnetServer()
{
	KemSystemClock::stopClockWriter();
	delete _pClient;
	bip_cleanup();
	KemDeviceManager::clearAll();
	Gateway::KemApduGateway::destroy();
}

ZT::BACnet::Client::KemBACnetClient* KemBACnetServer::getClient()
{
	return _pClient;
}

void KemBACnetServer::initServiceHandlers(unsigned int)
{
	handler_register_device_services(handlerTimeSync, handlerTimeSyncUTC);
}

void KemBACnetServer::run()
{
	_pGatewayDeviceManager = getGatewayDeviceManager();
	address_init();
	initServiceHandlers(0);
	// The passwords are settings of the controller; none is built in.
	reinit_set_password(KemSystemClock::reinitPassword().c_str());
	dcc_set_password(KemSystemClock::dccPassword().c_str());
	if (!dlenv_init())
		console(" BACnet/IP: the data link could not be opened; nothing is received");
	initializeDeviceAddresses();
	ZT::Peripherals::TulPeripheralManager::getRouterQueues(_routerQueues);
	sendIamRouterForAllGateways(_dnetList);
	Poco::AutoPtr<Poco::Notification> pNf(_pReadQueue->dequeueNotification());
	_clockChange.update();
	workerStarted();
	// From here on this thread serves: no read of a port waits for its bus. The values of the ports that
	// only their buses have come back on this queue, before the first reads.
	struct ServingReads
	{
		ServingReads() { KemDeviceManager::setPortReadsWait(false); }
		~ServingReads() { KemDeviceManager::setPortReadsWait(true); }
	} serving;
	KemDeviceManager::refreshPortValues();
	deviceRestartProcedure();
	_addressCacheSeconds = 0;

	for (;;)
	{
		try
		{
			// Notifications queued behind the first are handled in the same pass, up to a bound that keeps the
			// datagrams and the timers in turn: client requests posted together go out together, with one
			// system call, and a device that they go to is woken once for them.
			if (!pNf.isNull())
			{
				SendBatch batch;
				for (unsigned int handled = 0; !pNf.isNull();)
				{
					Poco::AutoPtr<Poco::Notification> pHandled(pNf);
					pNf = nullptr;
					if (handleOne(pHandled))
						return;
					if (++handled < MAX_NOTIFICATIONS_PER_PASS)
						pNf = _pReadQueue->dequeueNotification();
				}
			}

			if (bip_valid())
			{
				// The first datagram is waited for, unless notifications are queued, and it comes with those
				// queued behind it (one system call): that whole batch is served in the same pass without another
				// look at the socket, up to a bound that keeps the queue and the timers in turn. A request posted
				// during the wait ends it (bip_wake); the wait is never cut short on a guess that a datagram comes
				// soon. The client's answers to the datagrams of the pass are handed over together at its end, so
				// that a caller is woken once for them and posts its next requests together, which then go out
				// with one system call. A request queued meanwhile waits for the batch already taken: leaving the
				// batch for it would hand over a few answers at a time, and each hand-over wakes the caller and,
				// with its few requests, the device.
				unsigned int timeoutMs = _pReadQueue->empty() ? RECEIVE_TIMEOUT_MS : 0;
				AnswerHold answers;
				for (unsigned int served = 0; served < MAX_DATAGRAMS_PER_PASS; ++served)
				{
					BACnet_Device_Address source{};
					const std::uint16_t length = bvlc_receive(&source, Rx_Buf, RX_BUFFER_SIZE, timeoutMs);
					if (length > 0)
						routing_npdu_handler(&source, _dnetList.data(), Rx_Buf, length);
					// What came after the batch was taken ends the next pass's wait at once, after the queue has
					// been looked at.
					if (bip_held_datagrams() == 0)
						break;
					timeoutMs = 0;
				}
				// Answers queued for datagrams of the batch still held go out before other work.
				bip_flush_sends();
				answers.release();
			}
			else
			{
				// Without a socket the pass still takes its time, so that the loop does not spin; a notification
				// queued meanwhile ends the wait and is served next.
				pNf = _pReadQueue->waitDequeueNotification(RECEIVE_TIMEOUT_MS);
			}

			if (_pClient)
				_pClient->retryIfNeeded();

			const std::int64_t seconds = _clockChange.timeDiff(_clockChange.clock.elapsed(), ZT::Utility::ClockChange::SECONDS);
			if (seconds > 0)
				secondsElapsed(static_cast<unsigned int>(seconds));
		}
		catch (const Poco::Exception& ex)
		{
			std::cout << "BACnet Exception: " << ex.displayText() << " Message: " << ex.message() << std::endl;
			if (ex.message() == LOCK_FAILURE)
				ex.rethrow();
		}
		catch (...)
		{
			std::cout << "BACnet \"...\" Exception" << std::endl;
		}
		if (pNf.isNull())
			pNf = _pReadQueue->dequeueNotification();
	}
}

bool KemBACnetServer::handleOne(Poco::AutoPtr<Poco::Notification> pNf)
{
	// Client requests are tried first: under load they are most of what comes, and no other kind derives
	// from them.
	if (auto* pRequest = dynamic_cast<ZT::BACnet::Client::NotificationRequest*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_CLIENT_REQUEST;
		_lastPerformedRequestTS1.update();
		handleClientRequest(pRequest);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (auto* pPortValues = dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_PORT_VALUES;
		_lastPerformedRequestTS1.update();
		handlePortValues(*pPortValues);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (auto* pCov = dynamic_cast<NotificationCOV*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_COV_TRIGGER;
		_lastPerformedRequestTS1.update();
		interrupt_cov_task(pCov->deviceInstance, pCov->objectIdentifier.getObjectType(), pCov->objectIdentifier.getInstance(), 0);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (auto* pStored = dynamic_cast<NotificationStoredRow*>(pNf.get()))
	{
		KemDeviceManager::storedRowWritten(pStored->idBnDeviceObject, pStored->propertyId);
		return false;
	}
	if (auto* pGatewayResult = dynamic_cast<Gateway::NotificationApduGwResponse*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_GATEWAY_RESULT;
		_lastPerformedRequestTS1.update();
		handleGatewayResult(*pGatewayResult);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (auto* pCreate = dynamic_cast<ZT::Peripherals::NotificationCreateDevice*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_DEVICE_CREATION;
		_lastPerformedRequestTS1.update();
		KemDeviceManager::createDevice(_idBnDevice, pCreate);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (auto* pResponse = dynamic_cast<ZT::BACnet::Client::NotificationResponseBase*>(pNf.get()))
	{
		_lastPerformedRequest = CODE_CLIENT_RESPONSE;
		_lastPerformedRequestTS1.update();
		ZT::BACnet::Client::ServiceHelper::sequentialNext(pResponse, _pReadQueue);
		routeClientResponse(*pResponse);
		_lastPerformedRequestTS2.update();
		return false;
	}
	if (!handleNotification(pNf))
		return false;
	Gateway::KemApduGateway::stop();
	delete _pClient;
	_pClient = nullptr;
	return true;
}

void KemBACnetServer::handleGatewayResult(Gateway::NotificationApduGwResponse& result)
{
	KemDeviceManager* pManager = KemDeviceManager::findDeviceManager(result.propRef.getDeviceIdentifier().getInstance(), true);
	if (!pManager)
		return;
	if (auto* pValue = dynamic_cast<Gateway::NotificationApduGwResponseCOV*>(&result))
		pManager->apduGwCovEvent(result.id, result.propRef, pValue->value, pValue->priority);
	else if (auto* pFail = dynamic_cast<Gateway::NotificationApduGwResponseFail*>(&result))
		pManager->apduGwFailEvent(result.id, result.propRef, pFail->error);
}

void KemBACnetServer::handleClientRequest(ZT::BACnet::Client::NotificationRequest* request)
{
	if (!_clientEnabled)
	{
		// A caller of a server without its client gets its answer at once instead of waiting out its time.
		ZT::BACnet::Client::KemBACnetClient::failRequest(request,
			DataError(ERROR_CLASS_SERVICES, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED), _pReadQueue);
		return;
	}
	if (!_pClient)
		_pClient = new ZT::BACnet::Client::KemBACnetClient(false, _pReadQueue);
	_pClient->dispatch(request);
}

void KemBACnetServer::routeClientResponse(ZT::BACnet::Client::NotificationResponseBase& response)
{
	using namespace ZT::BACnet::Client;
	using ZT::Utility::Notification;
	const DataType::ObjectIdentifier device = response.requester.getDeviceIdentifier();
	if (device.getObjectType() != OBJECT_DEVICE)
		return;
	KemDeviceManager* pManager = KemDeviceManager::findDeviceManager(device.getInstance(), false);
	if (!pManager)
		return;
	const DataType::ObjectIdentifier object = response.requester.getObjectIdentifier();
	Poco::AutoPtr<KemObject> pObject = pManager->getObject(object.getObjectType(), object.getInstance());
	if (pObject.isNull())
		return;
	const int id = response.id;
	if (auto* p = dynamic_cast<NotificationResponse<DataResponseCOV>*>(&response))
		pObject->handlerResponseCOV(id, p->result);
	else if (auto* p = dynamic_cast<NotificationResponse<DataResponseWhoIs>*>(&response))
		pObject->handlerResponseWhoIs(id, p->result);
	else if (response.action == Notification::ERROR)
		pObject->handlerResponseFail(id, findResponseError(&response));
	else if (auto* p = dynamic_cast<NotificationResponse<ValueContainer>*>(&response))
		pObject->handlerResponseRP(id, p->result);
	else if (auto* p = dynamic_cast<NotificationResponse<std::vector<DataResponseRPM>>*>(&response))
		pObject->handlerResponseRPM(id, p->result);
	else if (auto* p = dynamic_cast<NotificationResponse<ReadRangeResult>*>(&response))
		pObject->handlerResponseRR(id, p->result);
	else if (response.action == Notification::ACK)
		pObject->handlerResponseSimpleAck(id, 0);
}

void KemBACnetServer::handlePortValues(Poco::Notification& notification)
{
	auto& portValues = static_cast<ZT::Peripherals::NotificationPortValue&>(notification);
	for (ZT::Peripherals::DataPortValueWithId& value: portValues.ports)
	{
		if (value.idPort != 0)
		{
			// Each value on its own: one that no object takes does not keep the others back.
			KemDeviceManager::covEvent(value.idPort, portValues.action, value);
			continue;
		}
		if (value.getValueType() != ZT::Peripherals::DataPortValue::VT_OCTET_STRING)
			continue;
		_routedRequestID = static_cast<unsigned int>(portValues.id);
		_routedRequest = true;
		try
		{
			ZT::Utility::OctetBuffer octets;
			value.getOctetBuffer(octets, 0, 0.0f, 1.0f, true);
			routedRequest(octets);
		}
		catch (...)
		{
			_routedRequest = false;
			throw;
		}
		_routedRequest = false;
	}
}

void KemBACnetServer::routedRequest(ZT::Utility::OctetBuffer& octets)
{
	if (octets.size() <= 1)
		return;
	if (octets[0] == ROUTED_APDU)
	{
		BACnet_Device_Address source{};
		apdu_handler(&source, octets.begin() + 1, static_cast<std::uint16_t>(octets.size() - 1), 0);
	}
	else if (octets[0] == ROUTED_CLOCK)
	{
		ZT::Utility::OctetBuffer message(octets.begin() + 1, octets.size() - 1);
		setSystemTimeFromApduServer(message);
	}
}

void KemBACnetServer::secondsElapsed(unsigned int seconds)
{
	checkForSystemClockChange();
	Poco::Timestamp now;
	if (seconds >= 2)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " ELAPSED SECONDS = " << seconds
			<< ", lastPerformedRequest = " << _lastPerformedRequest
			<< ", started at: " << isoLocal(_lastPerformedRequestTS1)
			<< ", ended at: " << isoLocal(_lastPerformedRequestTS2)
			<< ", elapsed since: " << (now - _lastPerformedRequestTS2) << " uS" << std::endl;
	}
	dcc_timer_seconds(seconds);
	inChunks(seconds, 0xFFFF, [](std::uint64_t part) { bvlc_maintenance_timer(static_cast<std::uint16_t>(part)); });
	inChunks(seconds, 0xFFFF, [](std::uint64_t part) { dlenv_maintenance_timer(static_cast<std::uint16_t>(part)); });
	// A stall of more than 65 s would wrap the transactions' 16-bit milliseconds.
	inChunks(static_cast<std::uint64_t>(seconds) * 1000u, 0xFFFF,
		[](std::uint64_t part) { tsm_timer_milliseconds(static_cast<std::uint16_t>(part)); });
	if (_pClient)
		_pClient->tickSeconds(seconds);
	KemDeviceManager::tickSeconds(seconds, now);
	_addressCacheSeconds += seconds;
	if (_addressCacheSeconds > ADDRESS_CACHE_PERIOD_S)
	{
		inChunks(_addressCacheSeconds, 0xFFFF, [](std::uint64_t part) { address_cache_timer(static_cast<std::uint16_t>(part)); });
		_addressCacheSeconds = 0;
	}
	handler_cov_timer_seconds(seconds);
}

std::int64_t KemBACnetServer::checkForSystemClockChange()
{
	const std::int64_t jump = _clockChange.clockChange(ZT::Utility::ClockChange::SECONDS, true);
	if (jump != 0)
	{
		console(" WARNING: SYSTEM CLOCK WAS CHANGED ABOUT:" + std::to_string(jump) + " Sec.");
		if (_pGatewayDeviceManager)
			_pGatewayDeviceManager->systemClockChanged(static_cast<int>(jump));
	}
	return jump;
}

void KemBACnetServer::handlerTimeSync(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source)
{
	timeSync(apdu, length, source, false);
}

void KemBACnetServer::handlerTimeSyncUTC(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source)
{
	timeSync(apdu, length, source, true);
}

void KemBACnetServer::timeSync(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source, bool utc)
{
	BACnet_Date date{};
	BACnet_Time time{};
	if (timesync_decode_service_request(apdu, length, &date, &time) <= 0)
		return;
	KemDeviceManager* pManager = KemDeviceManager::findDeviceManager(Routed_Device_Get_Current_Device_Instance(), false);
	if (!pManager)
		return;
	Poco::Timestamp fields;
	std::string refusal;
	if (!fieldsTimestamp(date, time, fields, refusal))
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_TIME_SYNC_REFUSED, fieldsText(date, time),
			describeSource(source), refusal));
		return;
	}
	// Time for a device behind the APDU gateway is the device's, not this controller's.
	if (pManager->isApduGatewayDevice())
	{
		if (Gateway::KemApduGateway::isRunning())
			Gateway::KemApduGateway::srvBACnetTimeSync(pManager->getGatewayBusId(), pManager->getDeviceInstanceNr(), fields, utc);
		return;
	}
	const std::string origin = describeSource(source);
	if (!KemSystemClock::timeSyncSetsClock())
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_TIME_SYNC_IGNORED,
			KemSystemClock::localTimeText(instantOf(fields, utc)), origin));
		return;
	}
	// Setting the clock may run a program for seconds: the server thread only hands it on.
	KemSystemClock::setClockLater(instantOf(fields, utc), origin);
}

bool KemBACnetServer::setSystemTime(const Poco::Timestamp& time, bool utc)
{
	return KemSystemClock::setClockLater(instantOf(time, utc), "power-line master");
}

bool KemBACnetServer::setSystemTimeFromApduServer(const ZT::Utility::OctetBuffer& octets)
{
	ZT::Peripherals::DataApduGwTimeSync message(octets);
	const Poco::Timestamp now;
	const Poco::Timestamp localNow = Poco::LocalDateTime(now).timestamp();
	const Poco::Timestamp::TimeDiff delta = localNow - message.getLocalAdjustedArgTime();
	console(": CLOCK SYNC FROM N-PLC master: " + Poco::DateTimeFormatter::format(message.getAdjustedArgTime(), "%Y-%m-%d %H:%M:%S")
		+ ", UTC is " + (message.utc ? "TRUE" : "FALSE") + ", DELTA IS: " + std::to_string(delta));
	if (delta >= -CLOCK_SYNC_TOLERANCE_US && delta <= CLOCK_SYNC_TOLERANCE_US)
		return false;
	console("  TIME SYNCHRONIZED ON SLAVE!!!");
	return setSystemTime(message.getAdjustedArgTime(), message.utc);
}

void KemBACnetServer::initializeDeviceAddresses()
{
	const std::uint32_t ipv4 = bip_get_addr();
	const std::uint16_t port = bip_get_port();
	std::uint8_t ipOctets[4];
	std::uint8_t portOctets[2];
	std::memcpy(ipOctets, &ipv4, sizeof(ipOctets));
	std::memcpy(portOctets, &port, sizeof(portOctets));

	KemDeviceManager* pOwn = getGatewayDeviceManager();
	if (!pOwn)
		return;
	setCurrentDeviceManager(0);
	BACnet_Device_Address& own = pOwn->deviceAddress();
	std::memcpy(own.mac, ipOctets, 4);
	std::memcpy(own.mac + 4, portOctets, 2);
	own.mac_len = 6;
	own.net = 0;
	own.adr_len = 0;
	Send_I_Am(Handler_Transmit_Buffer);

	const std::size_t count = deviceManagersSize();
	const unsigned int indexOctets = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : count <= 0xFFFFFF ? 3 : 4;
	for (std::size_t i = 1; i < count; ++i)
	{
		KemDeviceManager* pManager = KemDeviceManager::getRoutedDeviceObject(static_cast<int>(i));
		BACnet_Device_Address& address = pManager->deviceAddress();
		std::uint8_t mac[6];
		for (unsigned int k = 0; k < 4 - indexOctets; ++k)
			mac[k] = ipOctets[3 - k];
		for (unsigned int k = 0; k < indexOctets; ++k)
			mac[4 - indexOctets + k] = static_cast<std::uint8_t>(i >> (8 * (indexOctets - 1 - k)));
		mac[4] = portOctets[0];
		mac[5] = portOctets[1];
		std::memcpy(address.mac, mac, 6);
		address.mac_len = 6;
		std::memcpy(address.adr, mac, 6);
		address.adr_len = 6;
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " - Routed device [" << i << "] ID " << pManager->getDeviceInstanceNr()
			<< " at " << static_cast<unsigned>(mac[0]) << '.' << static_cast<unsigned>(mac[1]) << '.'
			<< static_cast<unsigned>(mac[2]) << '.' << static_cast<unsigned>(mac[3]) << std::endl;
		Send_I_Am(Handler_Transmit_Buffer);
	}
}

void KemBACnetServer::sendIamRouterForAllGateways(std::vector<int>& dnetList)
{
	dnetList.clear();
	const std::size_t count = deviceManagersSize();
	for (std::size_t i = 1; i < count; ++i)
	{
		KemDeviceManager* pManager = KemDeviceManager::getRoutedDeviceObject(static_cast<int>(i));
		const int network = pManager->deviceAddress().net;
		if (network != 0 && (dnetList.empty() || dnetList.back() != network))
		{
			const int announced[2] = {network, -1};
			Send_I_Am_Router_To_Network(announced);
			dnetList.push_back(network);
		}
	}
	dnetList.push_back(-1);
}

void KemBACnetServer::deviceRestartProcedure()
{
	const std::size_t count = deviceManagersSize();
	for (std::size_t i = 1; i < count; ++i)
		KemDeviceManager::getRoutedDeviceObject(static_cast<int>(i))->deviceRestartProcedure();
}

//
// The routing bus's hooks
//

} } } // namespace ZT::BACnet::Server

extern "C" bool isRoutedRequest(void)
{
	return ZT::BACnet::Server::KemBACnetServer::_routedRequest;
}

extern "C" void routedRequestResponse(uint8_t* pdu, unsigned length)
{
	using ZT::BACnet::Server::KemBACnetServer;
	using ZT::Peripherals::DataPortValue;
	ZT::Utility::OctetBuffer octets(pdu, length);
	for (Poco::NotificationQueue* pQueue: KemBACnetServer::_routerQueues)
	{
		// One notification per queue: a notification that crosses threads carries its own copy.
		Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pReply(new ZT::Peripherals::NotificationPortValue);
		pReply->action = ZT::Utility::Notification::RESULT;
		pReply->id = static_cast<int>(KemBACnetServer::_routedRequestID);
		ZT::Peripherals::DataPortValueWithId value(0);
		value.setValue(Poco::Any(octets), DataPortValue::VT_OCTET_STRING);
		pReply->ports.push_back(value);
		pQueue->enqueueNotification(pReply);
	}
}
