#pragma once

// Runs one bus manager on a thread of its own and carries port-value requests to it, as the
// peripheral manager does.

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <memory>
#include <vector>

namespace ZT {
namespace Test {

/// The queue of a bus manager and the thread that runs it: make the queue, build the manager on it,
/// then start(); the destructor stops the manager and waits for its thread.
class BusManagerRunner
{
public:
    BusManagerRunner() = default;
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

} // namespace Test
} // namespace ZT
