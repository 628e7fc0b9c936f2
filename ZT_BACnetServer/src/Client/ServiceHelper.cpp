//
// ServiceHelper.cpp
//

#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnetServer/Client/KemBACnetClient.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <unordered_map>

namespace ZT {
namespace BACnet {
namespace Client {

using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::Utility::Notification;

const std::string ServiceHelper::_txtResponseNullPtr("BACnet Client Response is NULL");
Poco::HashMap<std::uint32_t, ServiceHelper::DeviceRequests> ServiceHelper::_sequentialRequests;
Poco::FastMutex ServiceHelper::_mutexSequentialRequests;
std::atomic<bool> ServiceHelper::_deviceLimitsSet(false);
const unsigned int ServiceHelper::WAITER_ADMISSION_MS;

namespace
{
	const unsigned int LOG_CLIENT_ERROR = 2001;
	const unsigned int LOG_CLIENT_ABORT = 2002;
	const unsigned int LOG_CLIENT_REJECT = 2003;
	const long WAIT_SLICE_MS = 1000;

	const int NO_ANSWER = 0;
	const int SUCCESS = 1;
	const int FAILURE = 2;

	void logMessage(const ZT::Utility::Message2& message)
	{
		ZT::Utility::KemLogSystem::logIfExists(message);
	}

	// Poco's queue keeps its notifications and its lock private and offers no look at its head.
	// Taking the head out and putting it back lets another thread take or hand over the notification
	// behind it in between, so answers would come out of order. Explicit instantiation is exempt from
	// access checks: these two member pointers are named once, here, to read the head under the
	// queue's own lock.
	template <class Tag, typename Tag::Type member>
	struct MemberOf
	{
		friend typename Tag::Type memberPointer(Tag) { return member; }
	};

	struct QueueNotifications
	{
		using Type = std::deque<Poco::Notification::Ptr> Poco::NotificationQueue::*;
		friend Type memberPointer(QueueNotifications);
	};

	struct QueueMutex
	{
		using Type = Poco::FastMutex Poco::NotificationQueue::*;
		friend Type memberPointer(QueueMutex);
	};

	template struct MemberOf<QueueNotifications, &Poco::NotificationQueue::_nfQueue>;
	template struct MemberOf<QueueMutex, &Poco::NotificationQueue::_mutex>;
}

void ServiceHelper::post(Poco::NotificationQueue* queue, const Poco::AutoPtr<NotificationRequest>& request)
{
	queue->enqueueNotification(request);
	// The server loop may be waiting for a datagram: it takes the request now, not at the end of its wait.
	// Requests posted before it has taken the first wake-up cost no system call of their own.
	bip_wake();
}

bool ServiceHelper::stopRequested(Poco::NotificationQueue* queue)
{
	if (!queue)
		return false;
	Poco::FastMutex::ScopedLock lock(queue->*memberPointer(QueueMutex()));
	const std::deque<Poco::Notification::Ptr>& notifications = queue->*memberPointer(QueueNotifications());
	if (notifications.empty())
		return false;
	const auto* pHead = dynamic_cast<const Notification*>(notifications.front().get());
	return pHead && pHead->action == Notification::STOP_RUNNING;
}

ServiceHelper::ServiceHelper():
	// The engine answers every bound request within its own limit; the caller waits longer, so that the
	// failure of a silent device reaches it (and its log) instead of a bare time-out.
	_timeLimitMs(KemBACnetClient::requestLimitMs() + 3000),
	_stop(false),
	_boundOnly(false),
	_waitersPerDevice(0),
	_unlimitedDevice(0)
{
}

ServiceHelper::~ServiceHelper() = default;

ZT::BACnet::DataType::BACnetDeviceObjectReference ServiceHelper::getDeviceObjectReferenceBACnetServer() const
{
	return ZT::BACnet::DataType::BACnetDeviceObjectReference();
}

bool ServiceHelper::stopped() const
{
	return _stop;
}

int ServiceHelper::timeLimitMs() const
{
	return _timeLimitMs;
}

void ServiceHelper::setTimeLimitMs(int limitMs)
{
	_timeLimitMs = limitMs;
}

void ServiceHelper::setBoundDevicesOnly(bool boundOnly)
{
	_boundOnly = boundOnly;
}

void ServiceHelper::setWaitersPerDevice(unsigned int waiters, std::uint32_t unlimitedDevice)
{
	_waitersPerDevice = waiters;
	_unlimitedDevice = unlimitedDevice;
}

namespace
{
	/// The synchronous requests that wait on each device, of the helpers that limit them, and whether the device
	/// answers them.
	class DeviceWaiters
	{
	public:
		using Clock = std::chrono::steady_clock;

		/// Takes a place for a waiter on the device; false when all places stayed taken. A device that does not
		/// answer (or is not yet known to) gets WAITER_ADMISSION_MS. One that answered its last request within
		/// ANSWER_FRESH_MS is only slow: up to QUEUED_PER_DEVICE requests queue for its places for as long as their
		/// caller waits (patienceMs) and it goes on answering; once it has not answered for ANSWER_FRESH_MS they
		/// leave, so that a device that has just gone silent holds no more threads than one known to be.
		bool enter(std::uint32_t device, unsigned int limit, int patienceMs)
		{
			const Clock::time_point start = Clock::now();
			const Clock::time_point admission = start + std::chrono::milliseconds(ServiceHelper::WAITER_ADMISSION_MS);
			const Clock::time_point patience = start + std::chrono::milliseconds(std::max(0, patienceMs));
			std::unique_lock<std::mutex> lock(_mutex);
			Entry& entry = _devices[device];
			bool queued = false;
			while (entry.waiting >= limit)
			{
				const Clock::time_point now = Clock::now();
				const Clock::time_point fresh = entry.lastAnswer + std::chrono::milliseconds(ANSWER_FRESH_MS);
				const bool answering = entry.answered && now < fresh;
				if (!queued && answering && entry.queued < QUEUED_PER_DEVICE)
				{
					++entry.queued;
					queued = true;
				}
				const Clock::time_point until = queued && answering ? std::max(admission, std::min(patience, fresh)) : admission;
				if (now >= until)
					break;
				_changed.wait_until(lock, until);
			}
			if (queued)
				--entry.queued;
			if (entry.waiting >= limit)
			{
				forgetIdle(device, entry);
				return false;
			}
			++entry.waiting;
			return true;
		}

		void leave(std::uint32_t device, bool answered)
		{
			{
				std::lock_guard<std::mutex> lock(_mutex);
				auto it = _devices.find(device);
				if (it != _devices.end())
				{
					Entry& entry = it->second;
					--entry.waiting;
					entry.answered = answered;
					entry.silent = !answered;
					if (answered)
						entry.lastAnswer = Clock::now();
					forgetIdle(device, entry);
				}
			}
			_changed.notify_all();
		}

		bool silent(std::uint32_t device)
		{
			std::lock_guard<std::mutex> lock(_mutex);
			auto it = _devices.find(device);
			return it != _devices.end() && it->second.silent;
		}

		static DeviceWaiters& instance()
		{
			static DeviceWaiters waiters;
			return waiters;
		}

	private:
		// With the four places of the web service's readers, 20 of its 30 request threads at most wait on one
		// slow device.
		static constexpr unsigned int QUEUED_PER_DEVICE = 16;
		// An APDU time-out: a device that answers within it answers at least this often while it is asked.
		static constexpr unsigned int ANSWER_FRESH_MS = 3000;

		struct Entry
		{
			unsigned int waiting = 0;
			unsigned int queued = 0;
			bool answered = false;
				///< The last request that ended was answered (at lastAnswer).
			bool silent = false;
				///< The last request that ended was not.
			Clock::time_point lastAnswer;
		};

		/// A device known neither way with nobody at it holds no entry: the table stays as small as the set of
		/// devices in use.
		void forgetIdle(std::uint32_t device, const Entry& entry)
		{
			if (entry.waiting == 0 && entry.queued == 0 && !entry.answered && !entry.silent)
				_devices.erase(device);
		}

		std::mutex _mutex;
		std::condition_variable _changed;
		std::unordered_map<std::uint32_t, Entry> _devices;
	};

	/// A place of a waiter, given back when the wait ends with whether the device answered.
	class WaiterPlace
	{
	public:
		WaiterPlace(std::uint32_t device, unsigned int limit, int patienceMs):
			_device(device),
			_taken(limit == 0 || DeviceWaiters::instance().enter(device, limit, patienceMs)),
			_counted(limit != 0 && _taken)
		{
		}

		~WaiterPlace()
		{
			if (_counted)
				DeviceWaiters::instance().leave(_device, _answered);
		}

		bool taken() const
		{
			return _taken;
		}

		void answered(bool answered)
		{
			_answered = answered;
		}

	private:
		std::uint32_t _device;
		bool _taken;
		bool _counted;
		bool _answered = false;
	};

	/// The failures that say the device did not answer at all: no binding found, or no answer within the
	/// stack's transaction span.
	bool isSilence(const DataError& error)
	{
		return error.errorClass == ERROR_CLASS_COMMUNICATION && (error.errorCode == 124 || error.errorCode == 126);
	}
}

bool ServiceHelper::isDeviceSilent(std::uint32_t deviceInstance)
{
	return DeviceWaiters::instance().silent(deviceInstance);
}

std::uint32_t ServiceHelper::getNewCOVSubscriberProcessIdentifier()
{
	return KemBACnetClient::getNewCOVSubscriberProcessIdentifier();
}

bool ServiceHelper::tryWait(AnswerSignal& event)
{
	if (_timeLimitMs <= 0)
		return false;
	for (int slices = (_timeLimitMs + WAIT_SLICE_MS - 1) / WAIT_SLICE_MS; slices > 0; --slices)
	{
		if (event.tryWait(WAIT_SLICE_MS))
			return true;
		if (stopRequested(getQueueResponse()))
		{
			_stop = true;
			return false;
		}
	}
	return false;
}

void ServiceHelper::manageFailureResponse(const DataError& error) const
{
	if (error.errorClass == DataError::ERROR_CLASS_ABORT)
		logMessage(ZT::Utility::Message2(LOG_CLIENT_ABORT, static_cast<int>(error.errorCode)));
	else if (error.errorClass == DataError::ERROR_CLASS_REJECT)
		logMessage(ZT::Utility::Message2(LOG_CLIENT_REJECT, static_cast<int>(error.errorCode)));
	else
		logMessage(ZT::Utility::Message2(LOG_CLIENT_ERROR, static_cast<int>(error.errorClass), static_cast<int>(error.errorCode)));
}

void ServiceHelper::manageObjectAccessFailureResponse(Poco::AutoPtr<Notification> response, DataError* error)
{
	const DataError found = findResponseError(response.get());
	manageFailureResponse(found);
	if (error)
		*error = found;
}

template <class Request>
int ServiceHelper::syncDeviceRequest(Poco::AutoPtr<Request> request, Poco::AutoPtr<Notification>& answer, DataError* error,
	Notification::ACTION success)
{
	if (_stop || !getQueueBACnetClient())
		return NO_ANSWER;
	WaiterPlace place(request->deviceInstance, request->deviceInstance == _unlimitedDevice ? 0 : _waitersPerDevice,
		_timeLimitMs);
	if (!place.taken())
	{
		const DataError busy(ERROR_CLASS_DEVICE, ERROR_CODE_BUSY);
		manageFailureResponse(busy);
		if (error)
			*error = busy;
		return FAILURE;
	}
	request->boundOnly = _boundOnly;
	AnswerSignal& event = request->ownEvent();
	sequentialAppend(Poco::AutoPtr<NotificationRequestDeviceAccess>(request.get(), true));
	// The caller sleeps on the request's signal until the server thread has attached the answer: a caller that
	// looked for the answer in a loop would take the processor that the server thread needs to answer it,
	// and under load every request thread would. An answer attached before the wait has set the event already.
	if (!request->answered() && !tryWait(event))
	{
		// A late answer finds the request cancelled; the engine frees its slot when it answers.
		request->cancel();
		return NO_ANSWER;
	}
	answer = request->takeResponse();
	if (answer.isNull())
		return NO_ANSWER;
	if (answer->action == success)
	{
		place.answered(true);
		return SUCCESS;
	}
	place.answered(!isSilence(findResponseError(answer.get())));
	manageObjectAccessFailureResponse(answer, error);
	return FAILURE;
}

namespace
{
	template <class Response>
	const Response& expect(const Poco::AutoPtr<Notification>& answer)
	{
		auto* pResponse = dynamic_cast<const Response*>(answer.get());
		if (!pResponse)
			throw Poco::NullPointerException(ServiceHelper::_txtResponseNullPtr);
		return *pResponse;
	}
}

int ServiceHelper::syncRP(const DataPropertyKey& key, ValueContainer& value, DataError* error, const std::string*)
{
	Poco::AutoPtr<NotificationRequestRP> request(new NotificationRequestRP(key, nullptr, nullptr,
		getDeviceObjectReferenceBACnetServer()));
	Poco::AutoPtr<Notification> answer;
	const int result = syncDeviceRequest(request, answer, error, Notification::RESULT);
	if (result == SUCCESS)
		value = expect<NotificationResponsePropertyAccess<ValueContainer>>(answer).result;
	return result;
}

int ServiceHelper::syncRPM(unsigned int deviceInstance, std::vector<NotificationRequestRPM::Parameter> parameters,
	std::vector<DataResponseRPM>& out, DataError* error, const std::string*)
{
	Poco::AutoPtr<NotificationRequestRPM> request(new NotificationRequestRPM(deviceInstance, parameters, nullptr, nullptr,
		getDeviceObjectReferenceBACnetServer()));
	Poco::AutoPtr<Notification> answer;
	const int result = syncDeviceRequest(request, answer, error, Notification::RESULT);
	if (result == NO_ANSWER && !_stop)
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << "syncRPM(requestID=" << request->id << ") tryWait() timed out HOLY SHIT!" << std::endl;
	if (result == SUCCESS)
		out = expect<NotificationResponseDeviceAccess<std::vector<DataResponseRPM>>>(answer).result;
	return result;
}

int ServiceHelper::syncRR(const DataPropertyKey& key, const Range& range, ReadRangeResult& out, DataError* error, const std::string*)
{
	Poco::AutoPtr<NotificationRequestRR> request(new NotificationRequestRR(key, range, nullptr, nullptr,
		getDeviceObjectReferenceBACnetServer()));
	Poco::AutoPtr<Notification> answer;
	const int result = syncDeviceRequest(request, answer, error, Notification::RESULT);
	if (result == SUCCESS)
		out = expect<NotificationResponsePropertyAccess<ReadRangeResult>>(answer).result;
	return result;
}

int ServiceHelper::syncWP(const DataPropertyKey& key, unsigned int priority, const ValueContainer& value, DataError* error)
{
	Poco::AutoPtr<NotificationRequestWP> request(new NotificationRequestWP(key, static_cast<unsigned char>(priority & 0xFF), value,
		nullptr, nullptr, getDeviceObjectReferenceBACnetServer()));
	Poco::AutoPtr<Notification> answer;
	return syncDeviceRequest(request, answer, error, Notification::ACK);
}

int ServiceHelper::syncSubscribeCOV(const DataPropertyKey& key, const NotificationRequestSubscribeCOV::Parameters& parameters,
	DataError* error)
{
	Poco::AutoPtr<NotificationRequestSubscribeCOV> request(new NotificationRequestSubscribeCOV(key, parameters,
		getQueueResponse(), nullptr, getDeviceObjectReferenceBACnetServer()));
	Poco::AutoPtr<Notification> answer;
	return syncDeviceRequest(request, answer, error, Notification::ACK);
}

int ServiceHelper::syncWhoIs(const ZT::BACnet::DataType::BACnetAddress& target, int low, int high,
	std::vector<DataResponseWhoIs>& out, DataError* error)
{
	Poco::NotificationQueue* pQueue = getQueueBACnetClient();
	if (_stop || !pQueue)
		return NO_ANSWER;
	Poco::AutoPtr<NotificationRequestWhoIs> request(new NotificationRequestWhoIs(nullptr, nullptr, target, low, high,
		getDeviceObjectReferenceBACnetServer()));
	AnswerSignal& event = request->ownEvent();
	post(pQueue, request);
	while (tryWait(event))
	{
		// The event is auto-reset: every answer attached before it fired is taken now.
		for (Poco::AutoPtr<Notification> answer = request->takeResponse(); !answer.isNull(); answer = request->takeResponse())
		{
			if (answer->action == Notification::RESULT)
			{
				if (auto* pIAm = dynamic_cast<NotificationResponse<DataResponseWhoIs>*>(answer.get()))
					out.push_back(pIAm->result);
				continue;
			}
			if (answer->action != Notification::ERROR)
				continue;
			auto* pEnd = dynamic_cast<NotificationResponse<DataError>*>(answer.get());
			if (!pEnd)
				continue;
			if (pEnd->result.errorClass == ERROR_CLASS_COMMUNICATION && pEnd->result.errorCode == 124)
				return SUCCESS;
			manageFailureResponse(pEnd->result);
			if (error)
				*error = pEnd->result;
			return FAILURE;
		}
	}
	request->cancel();
	return NO_ANSWER;
}

template <class Request>
std::uint32_t ServiceHelper::asyncDeviceRequest(Poco::AutoPtr<Request> request)
{
	if (!getQueueBACnetClient())
		return 0;
	const std::uint32_t id = static_cast<std::uint32_t>(request->id);
	sequentialAppend(Poco::AutoPtr<NotificationRequestDeviceAccess>(request.get(), true));
	return id;
}

std::uint32_t ServiceHelper::asyncRP(const DataPropertyKey& key)
{
	return asyncDeviceRequest(Poco::AutoPtr<NotificationRequestRP>(new NotificationRequestRP(key, getQueueResponse(), nullptr,
		getDeviceObjectReferenceBACnetServer())));
}

std::uint32_t ServiceHelper::asyncRPM(unsigned int deviceInstance, std::vector<NotificationRequestRPM::Parameter> parameters)
{
	return asyncDeviceRequest(Poco::AutoPtr<NotificationRequestRPM>(new NotificationRequestRPM(deviceInstance, parameters,
		getQueueResponse(), nullptr, getDeviceObjectReferenceBACnetServer())));
}

std::uint32_t ServiceHelper::asyncRR(const DataPropertyKey& key, const Range& range)
{
	return asyncDeviceRequest(Poco::AutoPtr<NotificationRequestRR>(new NotificationRequestRR(key, range, getQueueResponse(),
		nullptr, getDeviceObjectReferenceBACnetServer())));
}

std::uint32_t ServiceHelper::asyncWP(const DataPropertyKey& key, unsigned int priority, const ValueContainer& value)
{
	return asyncDeviceRequest(Poco::AutoPtr<NotificationRequestWP>(new NotificationRequestWP(key,
		static_cast<unsigned char>(priority & 0xFF), value, getQueueResponse(), nullptr, getDeviceObjectReferenceBACnetServer())));
}

std::uint32_t ServiceHelper::asyncSubscribeCOV(const DataPropertyKey& key, const NotificationRequestSubscribeCOV::Parameters& parameters)
{
	return asyncDeviceRequest(Poco::AutoPtr<NotificationRequestSubscribeCOV>(new NotificationRequestSubscribeCOV(key, parameters,
		getQueueResponse(), nullptr, getDeviceObjectReferenceBACnetServer())));
}

std::uint32_t ServiceHelper::asyncWhoIs(const ZT::BACnet::DataType::BACnetAddress& target, int low, int high)
{
	Poco::NotificationQueue* pQueue = getQueueBACnetClient();
	if (!pQueue)
		return 0;
	Poco::AutoPtr<NotificationRequestWhoIs> request(new NotificationRequestWhoIs(getQueueResponse(), nullptr, target, low, high,
		getDeviceObjectReferenceBACnetServer()));
	post(pQueue, request);
	return static_cast<std::uint32_t>(request->id);
}

//
// Per-device request limits
//

ServiceHelper::RequestLink::RequestLink(Poco::AutoPtr<NotificationRequestDeviceAccess> linkRequest, bool linkSent):
	request(linkRequest),
	sent(linkSent)
{
}

ServiceHelper::RequestLink::~RequestLink() = default;

ServiceHelper::DeviceRequests::DeviceRequests():
	maxActiveRequests(1),
	activeRequests(0)
{
}

void ServiceHelper::dbGetDeviceMaxActiveRequests()
{
	using namespace Poco::Data::Keywords;
	Poco::HashMap<std::uint32_t, DeviceRequests> limits;
	Poco::Nullable<Poco::Int64> deviceInstance;
	Poco::Nullable<Poco::Int64> maxActive;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT device_instance, max_active_requests FROM bn_device_max_active_requests ORDER BY 1",
		into(deviceInstance), into(maxActive), range(0, 1);
	while (!select.done())
	{
		if (select.execute() == 0)
			break;
		const std::uint32_t device = deviceInstance.isNull() ? 0 : static_cast<std::uint32_t>(deviceInstance.value());
		const std::uint32_t count = maxActive.isNull() ? 0 : static_cast<std::uint32_t>(maxActive.value());
		std::cout << "ServiceHelper::dbGetDeviceMaxActiveRequests() devInstance=" << device << ", maxActiveRequests=" << count << std::endl;
		if (count == 0)
		{
			limits.erase(device);
			continue;
		}
		DeviceRequests entry;
		entry.maxActiveRequests = count;
		limits[device] = entry;
	}
	Poco::FastMutex::ScopedLock lock(_mutexSequentialRequests);
	_sequentialRequests.swap(limits);
	_deviceLimitsSet.store(!_sequentialRequests.empty(), std::memory_order_release);
}

bool ServiceHelper::getDeviceRequests(std::uint32_t deviceInstance, DeviceRequests& out)
{
	Poco::FastMutex::ScopedLock lock(_mutexSequentialRequests);
	auto it = _sequentialRequests.find(deviceInstance);
	if (it == _sequentialRequests.end())
		return false;
	out = it->second;
	return true;
}

void ServiceHelper::sequentialAppend(Poco::AutoPtr<NotificationRequestDeviceAccess> request)
{
	if (request.isNull())
		throw Poco::NullPointerException();
	Poco::NotificationQueue* pQueue = getQueueBACnetClient();
	// A request posted while limits are loaded is answered as one of a device without a limit: the answer
	// finds no link of its own and frees no slot.
	if (_deviceLimitsSet.load(std::memory_order_acquire))
	{
		Poco::FastMutex::ScopedLock lock(_mutexSequentialRequests);
		auto it = _sequentialRequests.find(request->deviceInstance);
		if (it != _sequentialRequests.end())
		{
			DeviceRequests& device = it->second;
			Poco::AutoPtr<RequestLink> link(new RequestLink(request, false));
			if (device.tail.isNull())
				device.head = link;
			else
				device.tail->next = link;
			device.tail = link;
			if (device.activeRequests >= device.maxActiveRequests)
				return;
			link->sent = true;
			++device.activeRequests;
			// Posted under the lock: a limited device's requests reach the queue in the order of admission.
			pQueue->enqueueNotification(request);
			pQueue = nullptr;
		}
	}
	// The requests of a device without a limit keep no order among callers: they are posted without the lock,
	// which the server thread takes for every answer.
	if (pQueue)
		pQueue->enqueueNotification(request);
	bip_wake();
}

bool ServiceHelper::postNextHeldBack(DeviceRequests& device, Poco::AutoPtr<RequestLink> from, Poco::NotificationQueue* queue)
{
	if (device.activeRequests >= device.maxActiveRequests || !queue)
		return false;
	for (Poco::AutoPtr<RequestLink> link = from; !link.isNull(); link = link->next)
	{
		if (link->sent)
			continue;
		link->sent = true;
		++device.activeRequests;
		queue->enqueueNotification(link->request);
		return true;
	}
	return false;
}

void ServiceHelper::sequentialNext(NotificationResponseBase* response, Poco::NotificationQueue* queue)
{
	if (!response || !_deviceLimitsSet.load(std::memory_order_acquire))
		return;
	unsigned int deviceInstance = 0;
	if (!findResponseDevice(*response, deviceInstance))
		return;
	// The next held-back request goes out after the lock is released: the wake-up is a system call.
	{
		Poco::FastMutex::ScopedLock lock(_mutexSequentialRequests);
		auto it = _sequentialRequests.find(deviceInstance);
		if (it == _sequentialRequests.end())
			return;
		DeviceRequests& device = it->second;
		Poco::AutoPtr<RequestLink> previous;
		Poco::AutoPtr<RequestLink> link = device.head;
		while (!link.isNull())
		{
			if (response->id != 0 && link->request->id == response->id)
			{
				if (!link->sent)
					break;
				Poco::AutoPtr<RequestLink> next = link->next;
				if (previous.isNull())
					device.head = next;
				else
					previous->next = next;
				if (device.tail.get() == link.get())
					device.tail = previous;
				link->next = nullptr;
				--device.activeRequests;
				link = next;
				break;
			}
			if (!link->sent)
				break;
			previous = link;
			link = link->next;
		}
		if (!postNextHeldBack(device, link, queue))
			return;
	}
	bip_wake();
}

} } } // namespace ZT::BACnet::Client
