#pragma once

// Runs one bus manager on a thread of its own and carries port-value requests to it, as the
// peripheral manager does.

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Platform/BusyThreadPool.h"

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZT {
namespace Test {

/// The queue of a bus manager and the thread that runs it: make the queue, build the manager on it,
/// then start(); the destructor stops the manager and waits for its thread.
class BusManagerRunner
{
public:
    /// Registers remembered by earlier buses of the process would stand in for reads of this bus.
    BusManagerRunner() { ZT::Peripherals::Bus::TulBusManager::forgetWrittenRegisters(); }
    ~BusManagerRunner() { stop(); }
    BusManagerRunner(const BusManagerRunner&) = delete;
    BusManagerRunner& operator=(const BusManagerRunner&) = delete;

    /// The queue to build the manager on.
    Poco::NotificationQueue* queue() { return &_queue; }

    void start(ZT::Peripherals::Bus::TulBusManager& bus)
    {
        _thread.start(bus);
    }

    /// Stops the manager with an urgent STOP_RUNNING; false when its thread did not end within 5 s.
    bool stop()
    {
        if (!_thread.isRunning())
            return true;
        _queue.enqueueUrgentNotification(
            new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING, ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
        return _thread.tryJoin(5000);
    }

    bool running() const { return _thread.isRunning(); }

    /// Sends a request of the action for the values and returns the answer that comes back to the
    /// request's reply queue, null when none came within 5 s.
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> request(ZT::Utility::Notification::ACTION action,
        const std::vector<ZT::Peripherals::DataPortValueWithId>& values)
    {
        send(action, values);
        Poco::AutoPtr<Poco::Notification> pAnswer(_replies.waitDequeueNotification(5000));
        return Poco::AutoPtr<ZT::Peripherals::NotificationPortValue>(
            dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pAnswer.get()), true);
    }

    /// Sends a request of the action for the values with this runner's reply queue and returns it.
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> send(ZT::Utility::Notification::ACTION action,
        const std::vector<ZT::Peripherals::DataPortValueWithId>& values)
    {
        Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRequest(new ZT::Peripherals::NotificationPortValue);
        pRequest->action = action;
        pRequest->responseQueue = &_replies;
        pRequest->ports = values;
        _queue.enqueueNotification(pRequest);
        return pRequest;
    }

    /// Reads the ports and returns the answer, null when none came within 5 s.
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> read(const std::vector<unsigned int>& ports)
    {
        std::vector<ZT::Peripherals::DataPortValueWithId> values;
        for (unsigned int port: ports)
            values.emplace_back(port);
        return request(ZT::Utility::Notification::READ, values);
    }

    /// Writes the value to the port; the write is not answered. A read sent after it comes back only
    /// once the write was carried out.
    void write(unsigned int port, const ZT::Peripherals::DataPortValue& value)
    {
        send(ZT::Utility::Notification::WRITE, {ZT::Peripherals::DataPortValueWithId(port, value)});
    }

private:
    Poco::NotificationQueue _queue;
    Poco::NotificationQueue _replies;
    Poco::Thread _thread;
};

/// The reliability of an error value, -1 for a value that is not an error.
inline long reliabilityOf(const ZT::Peripherals::DataPortValue& value)
{
    if (value.getValueType() != ZT::Peripherals::DataPortValue::VT_ERROR)
        return -1;
    return static_cast<long>(value.getUInt32(false));
}

/// True once a thread of the default pool runs under the name, false after about 5 s without.
inline bool busThreadRuns(const std::string& name)
{
    for (int waited = 0; waited < 5000; waited += 5)
    {
        const auto names = ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

/// Reads the port through the running peripheral manager's routing; the RESULT that comes back to
/// replies within 5 s, else null.
inline Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> readThroughPeripheralManager(Poco::NotificationQueue& replies,
    unsigned int port)
{
    Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRead(new ZT::Peripherals::NotificationPortValue);
    pRead->action = ZT::Utility::Notification::READ;
    pRead->responseQueue = &replies;
    pRead->ports.emplace_back(port);
    if (!ZT::Peripherals::TulPeripheralManager::enqueueNotification(pRead, false, false))
        return nullptr;
    Poco::AutoPtr<Poco::Notification> pAnswer(replies.waitDequeueNotification(5000));
    return Poco::AutoPtr<ZT::Peripherals::NotificationPortValue>(dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pAnswer.get()), true);
}

} // namespace Test
} // namespace ZT
