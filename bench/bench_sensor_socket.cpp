// The sensor-gateway bus on a test database: sensor messages per second from a gateway connection on
// the sensor socket to the COV_EVENT the bus publishes, for messages written one by one and in bursts.

#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/File.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

using ZT::Peripherals::Bus::Conectric::TulConectric;
using ZT::Utility::Notification;

namespace {

/// One sensor device with a port "temp" on a running sensor-gateway bus, and a gateway connection.
class SensorBus
{
public:
    SensorBus(): config(db)
    {
        const int bus = config.bus(300);
        const int device = config.device(bus);
        // message() sends this same value as its sensorId; change both together.
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(device)
                + ", '00000000000000A1')");
        const int property = config.property(4);
        // The name is also the payload key that message() fills with the new value.
        db.exec("UPDATE dv_property SET name='temp' WHERE id_dv_property=" + std::to_string(property));
        db.exec("UPDATE dv_product SET id_dv_bus_type=300, name='bench' WHERE id_dv_product=1");
        db.exec("UPDATE dv_device SET id_dv_product=1 WHERE id_dv_device=" + std::to_string(device));
        const int port = config.port(device, 0, property);
        config.portProperty(port, 105, "3");
        config.portProperty(port, 107, "0");
        config.portProperty(port, 108, "1");

        const std::string path = dir.file("sensor.sock");
        // The path is static state of the class, so it is set before the manager is constructed
        // and its thread started.
        TulConectric::setSocketPath(path);
        subscribers = {{&published, Notification::COV_EVENT}};
        manager.reset(new TulConectric(static_cast<unsigned int>(bus), 0, &queue, &subscribers));
        thread.start(*manager);
        // The socket file appears only once the bus thread has created it. The wait is bounded at
        // 100 x 50 ms, about 5 s; if the file is still missing then, the connect below throws.
        for (int i = 0; i < 100 && !Poco::File(path).exists(); ++i)
            Poco::Thread::sleep(50);
        gateway.connect(Poco::Net::SocketAddress(Poco::Net::SocketAddress::UNIX_LOCAL, path));
    }

    ~SensorBus()
    {
        gateway.close();
        // Urgent puts the stop ahead of whatever is still queued. The manager may be destroyed
        // only after the join, as its run() executes on that thread.
        queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
        thread.join();
        manager.reset();
    }

    void send(const std::string& bytes)
    {
        std::size_t sent = 0;
        // sendBytes() may take fewer octets than offered, so the rest is sent again from where it
        // stopped.
        while (sent < bytes.size())
            sent += static_cast<std::size_t>(gateway.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent)));
    }

    // Every message carries a new value, so that every one is published.
    std::string message()
    {
        ++sequence;
        return "{\"type\":\"bench\",\"sensorId\":\"00000000000000A1\",\"sequenceNumber\":" + std::to_string(sequence)
               + ",\"payload\":{\"temp\":" + std::to_string(sequence) + ",\"humidity\":40,\"battery\":\"3.0\"}}\n";
    }

    // Counts notifications without looking at their values. The 10 s limit applies to each one,
    // not to the whole count.
    void awaitPublished(long count)
    {
        for (long i = 0; i < count; ++i)
        {
            Poco::AutoPtr<Poco::Notification> n(published.waitDequeueNotification(10000));
            if (!n)
                throw std::runtime_error("no COV_EVENT within 10 s");
        }
    }

    // Members are destroyed in reverse order: config is built on db, and the queues and the
    // subscriber list are declared before the manager, which is given their addresses.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    ZT::Test::TempDir dir;
    Poco::NotificationQueue queue;
    Poco::NotificationQueue published;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers;
    std::unique_ptr<TulConectric> manager;
    Poco::Thread thread;
    Poco::Net::StreamSocket gateway;
    long sequence = 0;
};

void BM_SensorMessages(benchmark::State& state)
{
    SensorBus bus;
    const long burst = state.range(0);
    // One message goes all the way through before timing starts, so connection and first
    // publication stay out of the figure. The first burst of 100 then carries the values 2 to 101.
    bus.send(bus.message());
    bus.awaitPublished(1);
    for (auto _: state)
    {
        std::string bytes;
        for (long i = 0; i < burst; ++i)
            bytes += bus.message();
        bus.send(bytes);
        // The next burst waits until this one is fully published, so at most one burst is under
        // way. Building the text is part of the timed work.
        bus.awaitPublished(burst);
    }
    state.SetItemsProcessed(state.iterations() * burst);
    state.SetLabel("messages socket -> COV_EVENT");
}

// Wall-clock time, because the bus does its work on its own thread while this one waits.
BENCHMARK(BM_SensorMessages)->Arg(1)->Arg(100)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
