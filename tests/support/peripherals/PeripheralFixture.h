#pragma once

// The peripheral manager of a test database, with its buses played by scripted bus managers.

#include "PeripheralConfig.h"
#include "ScriptedBusManager.h"
#include "TestSupport.h"

#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/AutoPtr.h>
#include <Poco/Clock.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace ZT {
namespace Test {

/// Waits, at most about five seconds, until the condition holds.
inline bool eventually(const std::function<bool()>& condition, int limitMs = 5000)
{
    for (int waited = 0; waited < limitMs; waited += 5)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

/// Takes port-value notifications of the action from the queue, skipping others, for at most
/// limitMs; null when none came.
inline Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> nextPortValue(Poco::NotificationQueue& queue,
    ZT::Utility::Notification::ACTION action, long limitMs = 5000)
{
    const Poco::Clock started;
    for (;;)
    {
        const long left = limitMs - static_cast<long>(started.elapsed() / 1000);
        if (left <= 0)
            return nullptr;
        Poco::AutoPtr<Poco::Notification> pNf(queue.waitDequeueNotification(left));
        if (!pNf)
            return nullptr;
        auto* pValues = dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pNf.get());
        if (pValues && pValues->action == action)
            return Poco::AutoPtr<ZT::Peripherals::NotificationPortValue>(pValues, true);
    }
}

/// The port values of the action that arrive in the queue within windowMs, in order.
inline std::vector<ZT::Peripherals::DataPortValueWithId> collect(Poco::NotificationQueue& queue,
    ZT::Utility::Notification::ACTION action, long windowMs)
{
    std::vector<ZT::Peripherals::DataPortValueWithId> values;
    const Poco::Clock started;
    for (long left = windowMs; left > 0; left = windowMs - static_cast<long>(started.elapsed() / 1000))
    {
        Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pValues = nextPortValue(queue, action, left);
        if (pValues)
            values.insert(values.end(), pValues->ports.begin(), pValues->ports.end());
    }
    return values;
}

/// An unsigned port value.
inline ZT::Peripherals::DataPortValue unsignedValue(unsigned int number)
{
    ZT::Peripherals::DataPortValue value;
    value.setValue(number, ZT::Peripherals::DataPortValue::VT_UNSIGNED);
    return value;
}

/// Captures what the code writes to standard output while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture(): _previous(std::cout.rdbuf(_text.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(_previous); }
    std::string text() const { return _text.str(); }

private:
    std::ostringstream _text;
    std::streambuf* _previous;
};

/// A test database with controller 1 and scripted Modbus buses; start() runs the peripheral
/// manager and waits until its workers run, the end of the test stops and destroys it.
class PeripheralFixture: public ::testing::Test
{
protected:
    PeripheralFixture()
        : config(db)
    {
    }

    ~PeripheralFixture() override
    {
        shutDown();
    }

    void start()
    {
        const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
        ZT::Peripherals::TulPeripheralManager::start(config.controllerId());
        started = true;
        ASSERT_TRUE(eventually([&] { return ZT::Utility::NotificationQueueWorker::startingWorkers() <= before; }));
    }

    void shutDown()
    {
        if (!started)
            return;
        started = false;
        ZT::Peripherals::TulPeripheralManager::stop();
        EXPECT_TRUE(eventually([] { return ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames().empty(); }));
        ZT::Peripherals::TulPeripheralManager::destroy();
    }

    /// Subscribes the queue for the filter through the manager.
    void subscribe(Poco::NotificationQueue& queue, ZT::Utility::Notification::ACTION filter)
    {
        ASSERT_TRUE(ZT::Peripherals::TulPeripheralManager::enqueueNotification(
            new ZT::Utility::Notification(ZT::Utility::Notification::SUBSCRIBE, filter, &queue, nullptr), false, true));
    }

    TestDatabase db;
    PeripheralConfig config;
    ScriptedBuses buses;
    Poco::NotificationQueue subscriber;
        ///< A queue that outlives the workers, which may publish to it until they stop.
    Poco::NotificationQueue replies;
    bool started = false;
};

/// The fixture with one scripted Modbus bus and one device on it, whose ports the tests add.
class OneBusFixture: public PeripheralFixture
{
protected:
    OneBusFixture()
        : idBus(config.bus(201, 1))
        , idDevice(config.device(idBus))
    {
    }

    /// Starts with the bus options and subscribes the fixture's queue for the filters before the
    /// bus answers its first read or plays its script.
    void startGated(ScriptedBusManager::Options options, std::initializer_list<ZT::Utility::Notification::ACTION> filters)
    {
        options.gated = true;
        buses.configure(static_cast<unsigned int>(idBus), options);
        start();
        for (ZT::Utility::Notification::ACTION filter: filters)
            subscribe(subscriber, filter);
        bus().openGate();
    }

    ScriptedBusManager& bus() { return *buses.bus(static_cast<unsigned int>(idBus)); }

    const int idBus;
    const int idDevice;
};

} // namespace Test
} // namespace ZT
