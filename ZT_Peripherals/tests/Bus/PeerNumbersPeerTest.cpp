// Numbers from a peer that no 32-bit type or single holds, sent to the sensor-gateway bus through its
// socket by socat as the gateway would: the bus publishes what it can, says why for the rest, drops a
// message it cannot take, and keeps running.

#include "Conectric/GatewayPeer.h"
#include "PeripheralConfig.h"

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/ValueReliability.h"

#include <Poco/File.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::Bus::Conectric::TulConectric;
using ZT::Utility::Notification;

namespace {

// A gateway bus in its own thread on a socket in a temporary directory, with a template device
// whose ports are named after the numbers in a message: count, temp and status. send() plays the
// gateway, nextEvent() and nextValues() take what the bus publishes to the subscriber queue, and
// read() asks for ports through the request queue.
class PeerNumbers: public ::testing::Test
{
protected:
    PeerNumbers(): config(db), idBus(config.bus(300))
    {
        const int templateId = config.device(idBus, true, true);
        db.exec("UPDATE dv_device SET id_dv_product=1, name='Meter' WHERE id_dv_device=" + std::to_string(templateId) + ";"
                "INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(templateId) + ", '0000')");
        // Each named number gets a port of its type with offset 0 and scale 1, so scaling does not
        // change the values sent. The status port also gets a bit-field port laid over it, so one
        // number in a message can lead to more than one published port.
        for (const auto& named: {std::make_pair("count", DataPortValue::VT_UNSIGNED), std::make_pair("temp", DataPortValue::VT_REAL),
                 std::make_pair("status", DataPortValue::VT_UNSIGNED)})
        {
            const int property = config.property(4);
            db.exec("UPDATE dv_property SET name='" + std::string(named.first) + "', msb_first=1 WHERE id_dv_property=" + std::to_string(property));
            const int port = config.port(templateId, 0, property);
            config.portProperty(port, 105, std::to_string(named.second));
            config.portProperty(port, 107, "0");
            config.portProperty(port, 108, "1");
            if (std::string(named.first) == "status")
                config.portProperty(config.bitFieldPort(templateId, port, 28, 4, DataPortValue::VT_UNSIGNED, 4), 108, "1");
        }
        // The template device was given product 1 above, and the name set here is the type that
        // send() puts in each message.
        db.exec("UPDATE dv_product SET id_dv_bus_type=300, name='meter' WHERE id_dv_product=1");

        // The socket path is a static setting, so it is set before the bus is made and started.
        TulConectric::setSocketPath(dir.file("sensor.sock"));
        subscribers = {{&events, Notification::COV_EVENT}};
        bus.reset(new TulConectric(static_cast<unsigned int>(idBus), 0, &queue, &subscribers));
        thread.start(*bus);
        // The socket file appears once the bus thread has created it. The loop waits for it up to
        // 100 times 50 ms, 5 s in all, because a message sent earlier would find no socket.
        for (int i = 0; i < 100 && !Poco::File(dir.file("sensor.sock")).exists(); ++i)
            Poco::Thread::sleep(50);
    }

    ~PeerNumbers() override
    {
        // The bus is the thread's Runnable, so the thread has to end before bus.reset(). The stop
        // goes in front of requests still queued, and the join waits at most 10 s.
        queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
        EXPECT_TRUE(thread.tryJoin(10000));
        bus.reset();
        // The path would otherwise still point to this test's directory when a later test runs in
        // the same process.
        TulConectric::setSocketPath("");
    }

    void send(int sequence, const std::string& payload)
    {
        ASSERT_TRUE(ZT::Test::sendFromGateway(dir, "message-" + std::to_string(sequence), dir.file("sensor.sock"),
            "{\"type\":\"meter\",\"sensorId\":\"00000000000000A1\",\"sequenceNumber\":" + std::to_string(sequence)
                + ",\"payload\":{" + payload + "}}"));
    }

    /// The port values of the next COV event, none after 5 s.
    std::vector<ZT::Peripherals::DataPortValueWithId> nextEvent()
    {
        // A time-out gives a null pointer and a notification of another class fails the cast; both
        // end as an empty list.
        Poco::AutoPtr<Poco::Notification> pNf(events.waitDequeueNotification(5000));
        const auto* pValues = dynamic_cast<const NotificationPortValue*>(pNf.get());
        return pValues ? pValues->ports : std::vector<ZT::Peripherals::DataPortValueWithId>();
    }

    /// The bus's answer to a read of the ports, as a served read asks it; none after 5 s.
    std::vector<ZT::Peripherals::DataPortValueWithId> read(const std::vector<ZT::Peripherals::DataPortValueWithId>& ports)
    {
        // The reply queue belongs to this one call, so the answer cannot mix with published events
        // or with another read's.
        Poco::NotificationQueue replies;
        NotificationPortValue::Ptr request(new NotificationPortValue);
        request->action = Notification::READ;
        request->responseQueue = &replies;
        for (const auto& port: ports)
            request->ports.emplace_back(port.idPort);
        queue.enqueueNotification(request);
        Poco::AutoPtr<Poco::Notification> pNf(replies.waitDequeueNotification(5000));
        const auto* pValues = dynamic_cast<const NotificationPortValue*>(pNf.get());
        return pValues ? pValues->ports : std::vector<ZT::Peripherals::DataPortValueWithId>();
    }

    /// The values of the next COV event by the name of their template port's property, empty after 5 s.
    std::map<std::string, DataPortValue> nextValues()
    {
        std::map<std::string, DataPortValue> values;
        for (const auto& value: nextEvent())
            values[db.queryInSession("SELECT d.name FROM dv_port p, dv_property d WHERE p.id_dv_property=d.id_dv_property AND p.id_dv_port="
                + std::to_string(value.idPort))] = value;
        return values;
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    ZT::Test::TempDir dir;
    const int idBus;
    // The bus is given pointers to queue and subscribers, and subscribers holds one to events, so
    // these are declared before bus and outlive it.
    Poco::NotificationQueue queue;
    Poco::NotificationQueue events;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers;
    std::unique_ptr<TulConectric> bus;
    Poco::Thread thread;
};

} // namespace

TEST_F(PeerNumbers, NoNumberAPeerSendsStopsTheBus)
{
    // 3000000000 is above 2147483647, and 1e39 is above the largest single, about 3.4e38. The
    // first is expected as a double with its value intact, the second as an error value that
    // carries its reason as a number.
    send(1, "\"count\":3000000000,\"temp\":1e39,\"status\":1");
    std::map<std::string, DataPortValue> values = nextValues();
    ASSERT_EQ(values.count("count"), 1u) << "the first message is published";
    EXPECT_EQ(values["count"].getValueType(), DataPortValue::VT_DOUBLE);
    EXPECT_EQ(values["count"].getDouble(false), 3000000000.0);
    ASSERT_EQ(values["temp"].getValueType(), DataPortValue::VT_ERROR);
    EXPECT_EQ(values["temp"].getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_OVER_RANGE));

    // A negative number gives its fields from its two's-complement bits; the bus goes on.
    send(2, "\"status\":-1");
    values = nextValues();
    ASSERT_EQ(values.count("status"), 1u) << "a negative number is published";
    send(3, "\"temp\":21.5");
    values = nextValues();
    ASSERT_EQ(values.count("temp"), 1u) << "a later message is still served";
    EXPECT_EQ(values["temp"].getFloat(false), 21.5f);
    EXPECT_TRUE(thread.isRunning());
}

TEST_F(PeerNumbers, ReadsAnswerWhatTheBusPublishedNeverAnotherConversionOfIt)
{
    // Above 32 bits, above what a single holds, and negative on an unsigned port.
    send(1, "\"count\":5000000000,\"temp\":1e39,\"status\":-1");
    const std::vector<ZT::Peripherals::DataPortValueWithId> published = nextEvent();
    // At least three and not exactly three, as the bit-field port over status may add a value.
    ASSERT_GE(published.size(), 3u);
    // Started after the event has arrived, so the text collected is what is printed during the
    // reads.
    testing::internal::CaptureStdout();
    for (int round = 0; round < 20; ++round)
    {
        // read() passes on the port ids alone, so the published values cannot come back merely
        // because they were sent along.
        const std::vector<ZT::Peripherals::DataPortValueWithId> answered = read(published);
        ASSERT_EQ(published.size(), answered.size());
        for (std::size_t i = 0; i < published.size(); ++i)
        {
            SCOPED_TRACE("port " + std::to_string(published[i].idPort) + ", read " + std::to_string(round));
            EXPECT_EQ(published[i].getValueType(), answered[i].getValueType());
            EXPECT_TRUE(published[i] == answered[i]) << published[i].getStringIfPossible() << " was read as "
                                                     << answered[i].getStringIfPossible();
        }
    }
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, console.find("Bad cast")) << console;
}
