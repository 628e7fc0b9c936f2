// The peripheral manager on a test database with a scripted bus: port values published per second
// from the bus through the poller to 1 and 8 subscribers, and the cost of a synchronous getValue
// answered by the bus (a round trip through its queue and event) or by the poller's cache. Then the
// bus-manager base on a register bus in memory: a read through its loop, and the cost of a write of a
// whole register, of a bit field merged into the remembered register and of a bit field whose
// register must be read first.

#include "PeripheralConfig.h"
#include "RegisterBusManager.h"
#include "ScriptedBusManager.h"
#include "TestSupport.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Event.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Utility::Notification;

namespace {

const int POLLED_PORTS = 100;

/// Counts the port values that reach its queue and signals when it has seen the expected number.
class Subscriber: public Poco::Runnable
{
public:
    Poco::NotificationQueue queue;
    std::atomic<long> expected{0};
    std::atomic<long> seen{0};
    Poco::Event done{true};

    void run() override
    {
        for (;;)
        {
            Poco::AutoPtr<Poco::Notification> pNf(queue.waitDequeueNotification());
            if (!pNf)
                return;
            const auto* pValues = dynamic_cast<const NotificationPortValue*>(pNf.get());
            if (!pValues)
                continue;
            if (seen.fetch_add(static_cast<long>(pValues->ports.size())) + 1 >= expected.load())
                done.set();
        }
    }
};

/// A controller with one scripted bus: polled ports that change with every read (every
/// millisecond) and a port that only the bus answers.
class Peripherals
{
public:
    explicit Peripherals(bool polling)
    {
        // The revisor and the manager report on the console; the figures are what matters here.
        const std::streambuf* const previous = std::cout.rdbuf(_quiet.rdbuf());
        _pDb.reset(new ZT::Test::TestDatabase);
        _pConfig.reset(new ZT::Test::PeripheralConfig(*_pDb));
        const int idBus = _pConfig->bus(201, 1);
        const int idDevice = _pConfig->device(idBus);
        ZT::Test::ScriptedBusManager::Options options;
        if (polling)
        {
            for (int i = 0; i < POLLED_PORTS; ++i)
            {
                const int idPort = _pConfig->polledPort(idDevice, 1, DataPortValue::VT_UNSIGNED);
                options.values[idPort].setValue(0u, DataPortValue::VT_UNSIGNED);
                options.countingPorts.insert(static_cast<unsigned int>(idPort));
                if (polledPort < 0)
                    polledPort = idPort;
            }
            options.gated = true;
        }
        busPort = _pConfig->port(idDevice);
        options.values[busPort].setValue(7u, DataPortValue::VT_UNSIGNED);
        _buses.configure(static_cast<unsigned int>(idBus), options);
        _idBus = static_cast<unsigned int>(idBus);
        TulPeripheralManager::start(_pConfig->controllerId());
        while (ZT::Utility::NotificationQueueWorker::startingWorkers() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::cout.rdbuf(const_cast<std::streambuf*>(previous));
    }

    ~Peripherals()
    {
        const std::streambuf* const previous = std::cout.rdbuf(_quiet.rdbuf());
        TulPeripheralManager::stop();
        TulPeripheralManager::destroy();
        std::cout.rdbuf(const_cast<std::streambuf*>(previous));
    }

    void openGate() { _buses.bus(_idBus)->openGate(); }

    int busPort = 0;
    int polledPort = -1;

private:
    std::ostringstream _quiet;
    std::unique_ptr<ZT::Test::TestDatabase> _pDb;
    std::unique_ptr<ZT::Test::PeripheralConfig> _pConfig;
    ZT::Test::ScriptedBuses _buses;
    unsigned int _idBus = 0;
};

void BM_PublishedThroughThePoller(benchmark::State& state)
{
    const int fanOut = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Subscriber>> subscribers;
    std::vector<std::unique_ptr<Poco::Thread>> threads;
    long delivered = 0;
    {
        Peripherals peripherals(true);
        for (int i = 0; i < fanOut; ++i)
        {
            subscribers.emplace_back(new Subscriber);
            threads.emplace_back(new Poco::Thread);
            threads.back()->start(*subscribers.back());
            TulPeripheralManager::enqueueNotification(
                new Notification(Notification::SUBSCRIBE, Notification::COV_EVENT, &subscribers.back()->queue, nullptr), false, true);
        }
        peripherals.openGate();

        const long batch = 2000;
        for (auto _: state)
        {
            for (auto& pSubscriber: subscribers)
            {
                pSubscriber->done.reset();
                pSubscriber->expected = pSubscriber->seen.load() + batch;
            }
            for (auto& pSubscriber: subscribers)
                pSubscriber->done.wait();
            delivered += batch;
        }
    }
    for (auto& pSubscriber: subscribers)
        pSubscriber->queue.wakeUpAll();
    for (auto& pThread: threads)
        pThread->join();
    state.counters["published/s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    state.counters["deliveries/s"] = benchmark::Counter(static_cast<double>(delivered * fanOut), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PublishedThroughThePoller)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GetValueFromTheBus(benchmark::State& state)
{
    Peripherals peripherals(false);
    DataPortValue value;
    for (auto _: state)
    {
        if (TulPeripheralManager::getValue(peripherals.busPort, value, false, Notification::READ) != 0)
            state.SkipWithError("the bus did not answer");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValueFromTheBus)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetValueFromThePollerCache(benchmark::State& state)
{
    Peripherals peripherals(true);
    peripherals.openGate();
    DataPortValue value;
    while (TulPeripheralManager::getValue(peripherals.polledPort, value, true, Notification::READ) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _: state)
        benchmark::DoNotOptimize(TulPeripheralManager::getValue(peripherals.polledPort, value, true, Notification::READ));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValueFromThePollerCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// A register bus of the base on a test database: a two-octet root register with a three-bit field,
/// not running until start().
class RegisterBus
{
public:
    RegisterBus()
    {
        const std::streambuf* const previous = std::cout.rdbuf(_quiet.rdbuf());
        _pDb.reset(new ZT::Test::TestDatabase);
        _pConfig.reset(new ZT::Test::PeripheralConfig(*_pDb));
        const int idBus = _pConfig->bus(201);
        const int idDevice = _pConfig->device(idBus);
        const int idProperty = _pConfig->property(2);
        _pDb->exec("UPDATE dv_property SET msb_first=1 WHERE id_dv_property=" + std::to_string(idProperty));
        root = _pConfig->port(idDevice, 0, idProperty);
        _pConfig->portProperty(root, 105, std::to_string(DataPortValue::VT_UNSIGNED));
        _pConfig->portProperty(root, 108, "1");
        field = _pConfig->bitFieldPort(idDevice, root, 5, 3, DataPortValue::VT_UNSIGNED, 2);
        _pConfig->portProperty(field, 108, "1");
        ZT::Peripherals::Bus::TulBusManager::forgetWrittenRegisters();
        bus.reset(new ZT::Test::RegisterBusManager(static_cast<unsigned int>(idBus), &queue));
        bus->setRegister(static_cast<unsigned int>(root), "1234");
        std::cout.rdbuf(const_cast<std::streambuf*>(previous));
    }

    ~RegisterBus()
    {
        if (_thread.isRunning())
        {
            queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
            _thread.join();
        }
    }

    void start()
    {
        _thread.start(*bus);
        while (ZT::Utility::NotificationQueueWorker::startingWorkers() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const ZT::Peripherals::Bus::DataPortInfo& info(int idPort) { return *bus->getPortInfo(static_cast<unsigned int>(idPort)); }

    int root = 0;
    int field = 0;
    Poco::NotificationQueue queue;
    std::unique_ptr<ZT::Test::RegisterBusManager> bus;

private:
    std::ostringstream _quiet;
    std::unique_ptr<ZT::Test::TestDatabase> _pDb;
    std::unique_ptr<ZT::Test::PeripheralConfig> _pConfig;
    Poco::Thread _thread;
};

void BM_ReadThroughTheBaseLoop(benchmark::State& state)
{
    RegisterBus registers;
    registers.start();
    const int idPort = state.range(0) == 0 ? registers.root : registers.field;
    Poco::Event answered;
    for (auto _: state)
    {
        NotificationPortValue::Ptr pRead(new NotificationPortValue);
        pRead->action = Notification::READ;
        pRead->pEvent = &answered;
        pRead->ports.emplace_back(static_cast<unsigned int>(idPort));
        registers.queue.enqueueNotification(pRead);
        if (!answered.tryWait(5000))
            state.SkipWithError("the bus did not answer");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "whole register" : "bit field");
}
BENCHMARK(BM_ReadThroughTheBaseLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The write path of the base alone, on the calling thread: 0 a whole register, 1 a bit field merged
/// into the remembered register, 2 a bit field whose register is read from the bus first.
void BM_MaskedWrite(benchmark::State& state)
{
    RegisterBus registers;
    const bool masked = state.range(0) != 0;
    const bool readFirst = state.range(0) == 2;
    const ZT::Peripherals::Bus::DataPortInfo& info = registers.info(masked ? registers.field : registers.root);
    ZT::Utility::OctetBuffer buffer;
    unsigned int value = 0;
    for (auto _: state)
    {
        if (readFirst)
            ZT::Peripherals::Bus::TulBusManager::forgetWrittenRegisters();
        buffer.setUInt(++value & 7u, static_cast<unsigned int>(info.byteSpan()), true);
        if (registers.bus->maskAndWritePortValue(&info, buffer) != 0)
            state.SkipWithError("the write failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(!masked ? "whole register" : readFirst ? "bit field, register read first" : "bit field, remembered register");
}
BENCHMARK(BM_MaskedWrite)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
