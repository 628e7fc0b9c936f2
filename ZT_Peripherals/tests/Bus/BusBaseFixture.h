#pragma once

// A test database with one bus and one device, and a register bus manager that runs the base's loop
// on a thread of its own.

#include "PeripheralFixture.h"
#include "RegisterBusManager.h"

#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

class BusBaseFixture: public ::testing::Test
{
protected:
    BusBaseFixture()
        : config(db)
        , idBus(config.bus(201))
        , idDevice(config.device(idBus))
    {
        ZT::Peripherals::Bus::TulBusManager::forgetWrittenRegisters();
    }

    ~BusBaseFixture() override
    {
        stop();
    }

    /// A root port with a register of bufferSize octets and the value type; msb first unless asked.
    int rootPort(int bufferSize, int dataType, bool msbFirst = true)
    {
        const int idProperty = config.property(bufferSize);
        db.exec("UPDATE dv_property SET msb_first=" + std::string(msbFirst ? "1" : "0") + " WHERE id_dv_property=" + std::to_string(idProperty));
        const int id = config.port(idDevice, 0, idProperty);
        config.portProperty(id, 105, std::to_string(dataType));
        config.portProperty(id, 108, "1");
        return id;
    }

    /// A bit field under the parent, with a register of the parent's size.
    int fieldPort(int idParent, int bitOffset, int bitCount, int dataType, int bufferSize)
    {
        const int id = config.bitFieldPort(idDevice, idParent, bitOffset, bitCount, dataType, bufferSize);
        config.portProperty(id, 108, "1");
        db.exec("UPDATE dv_property SET msb_first=1 WHERE id_dv_property=(SELECT id_dv_property FROM dv_port WHERE id_dv_port="
                + std::to_string(id) + ")");
        return id;
    }

    /// Creates the bus manager (not yet running).
    RegisterBusManager& create(bool textRegisters = false, int timeoutMs = -1, std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers = nullptr)
    {
        bus.reset(new RegisterBusManager(static_cast<unsigned int>(idBus), &queue, subscribers, textRegisters, timeoutMs));
        return *bus;
    }

    /// Runs the created bus manager on its thread and waits until it serves its queue.
    void start()
    {
        if (!bus)
            create();
        thread.start(*bus);
        readEvent({});
    }

    void stop()
    {
        if (!thread.isRunning())
            return;
        queue.enqueueUrgentNotification(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
            ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
        EXPECT_TRUE(thread.tryJoin(10000));
    }

    /// A port-value request of the action for the ports.
    static ZT::Peripherals::NotificationPortValue::Ptr request(ZT::Utility::Notification::ACTION action, const std::vector<int>& ports)
    {
        ZT::Peripherals::NotificationPortValue::Ptr pNf(new ZT::Peripherals::NotificationPortValue);
        pNf->action = action;
        for (int id: ports)
            pNf->ports.emplace_back(static_cast<unsigned int>(id));
        return pNf;
    }

    /// Sends a request with an event and waits for its answer (the request itself); null when none
    /// came within five seconds. An empty list of ports only waits for the queue to drain to it.
    ZT::Peripherals::NotificationPortValue::Ptr readEvent(const std::vector<int>& ports,
        ZT::Utility::Notification::ACTION action = ZT::Utility::Notification::READ)
    {
        if (ports.empty())
        {
            // An empty request is dropped; a READ of an unknown port is answered, which is enough to
            // know that everything queued before it was handled.
            ZT::Peripherals::NotificationPortValue::Ptr pSync(request(ZT::Utility::Notification::READ, {999999}));
            Poco::Event done;
            pSync->pEvent = &done;
            queue.enqueueNotification(pSync);
            EXPECT_TRUE(done.tryWait(5000));
            return nullptr;
        }
        ZT::Peripherals::NotificationPortValue::Ptr pNf(request(action, ports));
        Poco::Event done;
        pNf->pEvent = &done;
        queue.enqueueNotification(pNf);
        if (!done.tryWait(5000))
            return nullptr;
        return pNf;
    }

    /// Sends a WRITE of the values and waits until the bus handled it.
    ZT::Peripherals::NotificationPortValue::Ptr write(const std::vector<std::pair<int, ZT::Peripherals::DataPortValue>>& values)
    {
        ZT::Peripherals::NotificationPortValue::Ptr pNf(new ZT::Peripherals::NotificationPortValue);
        pNf->action = ZT::Utility::Notification::WRITE;
        for (const auto& value: values)
            pNf->ports.emplace_back(static_cast<unsigned int>(value.first), value.second);
        queue.enqueueNotification(pNf);
        readEvent({});
        return pNf;
    }

    static ZT::Peripherals::DataPortValue unsignedValue(unsigned int number)
    {
        ZT::Peripherals::DataPortValue value;
        value.setValue(number, ZT::Peripherals::DataPortValue::VT_UNSIGNED);
        return value;
    }

    /// The reliability of an error value, 0 for a value.
    static unsigned int reliabilityOf(const ZT::Peripherals::DataPortValue& value)
    {
        return value.getValueType() == ZT::Peripherals::DataPortValue::VT_ERROR ? value.getUInt32(false) : 0;
    }

    static std::string hex(const ZT::Utility::OctetBuffer& octets)
    {
        std::string text;
        return octets.getHexString(text, true);
    }

    TestDatabase db;
    PeripheralConfig config;
    const int idBus;
    const int idDevice;
    Poco::NotificationQueue queue;
    std::unique_ptr<RegisterBusManager> bus;
    Poco::Thread thread;
};

} // namespace Test
} // namespace ZT
