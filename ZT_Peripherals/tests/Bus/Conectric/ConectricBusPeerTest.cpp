// The sensor-gateway bus manager with its configuration in a real database, fed through the sensor
// socket by socat as the gateway would, and its write-back messages taken by a socat listener.

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/DataPortValueWithId.h"
#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "PeripheralConfig.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "GatewayPeer.h"

#include <Poco/AutoPtr.h>
#include <Poco/Data/Statement.h>
#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace Poco::Data::Keywords;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationCreateDevice;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::Bus::Conectric::TulConectric;
using ZT::Utility::Notification;

namespace {

/// A template device of the product "tempHumidity" with the ports temp (scaled by 0.1), status with a
/// 4-bit field at bit offset 4, msgCnt, open and its rising-edge port open-pulse; a sensor-gateway bus
/// running on its thread with its socket in a temporary directory.
class ConectricBus: public ::testing::Test
{
protected:
    ConectricBus(): config(db), idBus(busOfItsOwn(config))
    {
        templateId = config.device(idBus, true, true);
        db.exec("UPDATE dv_device SET id_dv_product=1, name='Room climate' WHERE id_dv_device=" + std::to_string(templateId));
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(templateId) + ", '0000')");
        temp = namedPort("temp", 4, "4", "0.1");
        status = namedPort("status", 2, "2");
        field = config.bitFieldPort(templateId, status, 4, 4, 2, 2);
        config.portProperty(field, 107, "0");
        config.portProperty(field, 108, "1");
        msgCnt = namedPort("msgCnt", 2, "2");
        open = namedPort("open", 2, "2");
        openPulse = namedPort("open-pulse", 2, "2");
        db.exec("UPDATE dv_product SET id_dv_bus_type=300, name='tempHumidity' WHERE id_dv_product=1");
        db.exec("UPDATE dv_bus_type SET socket_address='" + dir.file("gateway.sock") + "' WHERE id_dv_bus_type=300");

        TulConectric::setSocketPath(dir.file("sensor.sock"));
        subscribers = {{&events, Notification::UNDEFINED}};
        startBus();
    }

    ~ConectricBus() override
    {
        stopBus();
        TulConectric::setSocketPath("");
    }

    // The bus managers count the devices they created per bus id for the life of the process: each
    // test's bus gets an id that no earlier test of the process used (disabled buses of another kind
    // take the ids before it).
    static int busOfItsOwn(ZT::Test::PeripheralConfig& config)
    {
        static int testsBefore = 0;
        for (int i = 0; i < testsBefore; ++i)
            config.bus(1, i + 1, false);
        ++testsBefore;
        return config.bus(300);
    }

    // A new bus manager of the bus, as the peripheral manager makes one each time the bus starts.
    void startBus()
    {
        bus.reset(new TulConectric(static_cast<unsigned int>(idBus), 0, &queue, &subscribers));
        thread.start(*bus);
        for (int i = 0; i < 100 && !Poco::File(dir.file("sensor.sock")).exists(); ++i)
            Poco::Thread::sleep(50);
    }

    void stopBus()
    {
        queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
        EXPECT_TRUE(thread.tryJoin(10000));
        bus.reset();
    }

    // A root port of the template taking the named value; scale offset 0 and the given factor.
    int namedPort(const std::string& name, int bufferSize, const std::string& dataType, const std::string& factor = "1")
    {
        const int property = config.property(bufferSize);
        db.exec("UPDATE dv_property SET name='" + name + "', msb_first=1 WHERE id_dv_property=" + std::to_string(property));
        const int port = config.port(templateId, 0, property);
        config.portProperty(port, 105, dataType);
        config.portProperty(port, 107, "0");
        config.portProperty(port, 108, factor);
        return port;
    }

    // The created device's copy of a template port.
    int copyOf(int templatePort)
    {
        int id = -1;
        Poco::Data::Statement query(db.session());
        query << "SELECT ifnull(max(p.id_dv_port), -1) FROM dv_port p, dv_device d, dv_port t WHERE t.id_dv_port=" + std::to_string(templatePort)
                 + " AND p.id_dv_property=t.id_dv_property AND p.id_dv_device=d.id_dv_device AND d.template=0",
            into(id), now;
        return id;
    }

    void sendFromGateway(const std::string& bytes)
    {
        ASSERT_TRUE(ZT::Test::sendFromGateway(dir, "message-" + std::to_string(++sent), dir.file("sensor.sock"), bytes));
    }

    // The next notification of the action the bus published, null when none came within limitMs.
    // Notifications of other actions on the way are dropped.
    Poco::AutoPtr<Notification> next(Notification::ACTION action, long limitMs = 5000)
    {
        for (long waited = 0; waited < limitMs; waited += 100)
        {
            Poco::AutoPtr<Poco::Notification> n(events.waitDequeueNotification(100));
            Poco::AutoPtr<Notification> z = n.cast<Notification>();
            if (!z.isNull() && z->action == action)
                return z;
        }
        return nullptr;
    }

    static std::map<unsigned int, std::string> valuesOf(const Poco::AutoPtr<Notification>& n)
    {
        std::map<unsigned int, std::string> values;
        const NotificationPortValue* p = dynamic_cast<const NotificationPortValue*>(n.get());
        if (p)
            for (const auto& value: p->ports)
                values[value.idPort] = value.getVar().convert<std::string>();
        return values;
    }

    static std::string message(const std::string& type, int sequence, const std::string& payload)
    {
        return "{\"type\":\"" + type + "\",\"sensorId\":\"00000000000000A1\",\"sequenceNumber\":" + std::to_string(sequence)
               + ",\"payload\":{" + payload + "}}";
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    ZT::Test::TempDir dir;
    int idBus;
    int templateId = 0, temp = 0, status = 0, field = 0, msgCnt = 0, open = 0, openPulse = 0;
    int sent = 0;
    Poco::NotificationQueue queue;
    Poco::NotificationQueue events;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers;
    std::unique_ptr<TulConectric> bus;
    Poco::Thread thread;
};

TEST_F(ConectricBus, NewSensorBecomesADeviceAndItsMessagesBecomeNotifications)
{
    sendFromGateway(message("tempHumidity", 1, "\"temp\":215,\"status\":43981,\"open\":false"));
    Poco::AutoPtr<Notification> created = next(Notification::DEVICE_CREATED);
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ("Room climate", created.cast<NotificationCreateDevice>()->templateName);
    const unsigned int cTemp = copyOf(temp), cStatus = copyOf(status), cField = copyOf(field), cMsgCnt = copyOf(msgCnt),
        cOpen = copyOf(open), cOpenPulse = copyOf(openPulse);

    // The first message: every value at once, scaled, with the bit field; a pulse for the message.
    Poco::AutoPtr<Notification> pulse = next(Notification::PULSE);
    EXPECT_EQ((std::map<unsigned int, std::string>{{cMsgCnt, "1"}}), valuesOf(pulse));
    Poco::AutoPtr<Notification> cov = next(Notification::COV_EVENT);
    EXPECT_EQ((std::map<unsigned int, std::string>{{cTemp, "21.5"}, {cStatus, "43981"}, {cField, "11"}, {cOpen, "0"}}), valuesOf(cov));

    // Unchanged values publish nothing; the rising edge of open fires its pulse port.
    sendFromGateway(message("tempHumidity", 2, "\"temp\":215,\"status\":43981,\"open\":true"));
    std::map<unsigned int, int> pulses;
    for (int i = 0; i < 2; ++i)
        for (const auto& value: valuesOf(next(Notification::PULSE)))
            ++pulses[value.first];
    EXPECT_EQ((std::map<unsigned int, int>{{cMsgCnt, 1}, {cOpenPulse, 1}}), pulses);
    EXPECT_EQ((std::map<unsigned int, std::string>{{cOpen, "1"}}), valuesOf(next(Notification::COV_EVENT)));

    // A changed status publishes the field only when its bits (hexadecimal ABCD: B) changed.
    sendFromGateway(message("tempHumidity", 3, "\"temp\":215,\"status\":43982,\"open\":true"));
    EXPECT_EQ((std::map<unsigned int, std::string>{{cStatus, "43982"}}), valuesOf(next(Notification::COV_EVENT)));
    sendFromGateway(message("tempHumidity", 4, "\"status\":44238"));
    EXPECT_EQ((std::map<unsigned int, std::string>{{cStatus, "44238"}, {cField, "12"}}), valuesOf(next(Notification::COV_EVENT)));

    // Keep-alive and boot set the reliability of the sensor's value ports (not of the bit field).
    const std::map<unsigned int, std::string> noFault{{cTemp, "0"}, {cStatus, "0"}, {cMsgCnt, "0"}, {cOpen, "0"}, {cOpenPulse, "0"}};
    sendFromGateway(message("keepAlive", 5, ""));
    EXPECT_EQ(noFault, valuesOf(next(Notification::VALUE_RELIABILITY)));
    sendFromGateway(message("boot", 6, ""));
    std::map<unsigned int, std::string> unreliable = noFault;
    for (auto& value: unreliable)
        value.second = "7";
    EXPECT_EQ(unreliable, valuesOf(next(Notification::VALUE_RELIABILITY)));
    EXPECT_TRUE(next(Notification::PULSE, 300).isNull()) << "keep-alive and boot count no message";
}

TEST_F(ConectricBus, ANegativeNumberGivesItsFieldsFromItsTwosComplementBits)
{
    // -21555 is hexadecimal ABCD in 16 bits: the field is B, and the message's other values arrive with it.
    sendFromGateway(message("tempHumidity", 1, "\"temp\":215,\"status\":-21555"));
    ASSERT_FALSE(next(Notification::DEVICE_CREATED).isNull());
    const std::map<unsigned int, std::string> values = valuesOf(next(Notification::COV_EVENT));
    EXPECT_EQ("21.5", values.count(copyOf(temp)) ? values.at(copyOf(temp)) : "missing");
    EXPECT_EQ("11", values.count(copyOf(field)) ? values.at(copyOf(field)) : "missing");
}

TEST_F(ConectricBus, UnknownProductCreatesNothingAndStatusTypesNameTheirDataProduct)
{
    sendFromGateway(message("unknownProduct", 1, "\"temp\":1"));
    sendFromGateway(message("tempHumidityStatus", 2, "\"temp\":300"));
    // The status type names the product of its data type: the device comes with the second message.
    ASSERT_FALSE(next(Notification::DEVICE_CREATED).isNull());
    EXPECT_EQ((std::map<unsigned int, std::string>{{static_cast<unsigned int>(copyOf(temp)), "30"}}), valuesOf(next(Notification::COV_EVENT)));
    int devices = 0;
    Poco::Data::Statement count(db.session());
    count << "SELECT count(*) FROM dv_device WHERE template=0", into(devices), now;
    EXPECT_EQ(1, devices);
}

TEST_F(ConectricBus, ReadsAnswerTheLastValueReceived)
{
    sendFromGateway(message("tempHumidity", 1, "\"temp\":215,\"status\":43981"));
    ASSERT_FALSE(next(Notification::COV_EVENT).isNull());
    Poco::NotificationQueue replies;
    NotificationPortValue::Ptr read(new NotificationPortValue);
    read->action = Notification::READ;
    read->responseQueue = &replies;
    for (int port: {copyOf(temp), copyOf(field), copyOf(open)})
        read->ports.emplace_back(static_cast<unsigned int>(port));
    queue.enqueueNotification(read);
    Poco::AutoPtr<Poco::Notification> answer(replies.waitDequeueNotification(5000));
    ASSERT_FALSE(answer.isNull());
    const NotificationPortValue* values = dynamic_cast<const NotificationPortValue*>(answer.get());
    ASSERT_NE(nullptr, values);
    ASSERT_EQ(3u, values->ports.size());
    EXPECT_FLOAT_EQ(21.5f, values->ports[0].getVar().convert<float>());
    EXPECT_EQ(11, values->ports[1].getVar().convert<int>());
    EXPECT_EQ(DataPortValue::VT_ERROR, values->ports[2].getValueType()) << "open has no value yet";
}

TEST_F(ConectricBus, PortWriteSendsTheWriteBackMessageToTheGateway)
{
    sendFromGateway(message("tempHumidity", 1, "\"temp\":215"));
    ASSERT_FALSE(next(Notification::COV_EVENT).isNull());

    const std::string captured = dir.file("captured");
    Poco::ProcessHandle gateway = Poco::Process::launch("socat",
        {"-u", "UNIX-LISTEN:" + dir.file("gateway.sock"), "CREATE:" + captured});
    for (int i = 0; i < 100 && !Poco::File(dir.file("gateway.sock")).exists(); ++i)
        Poco::Thread::sleep(50);

    NotificationPortValue::Ptr write(new NotificationPortValue);
    write->action = Notification::WRITE;
    DataPortValue value;
    value.setValue(22.5f, DataPortValue::VT_REAL);
    write->ports.emplace_back(static_cast<unsigned int>(copyOf(temp)), value);
    queue.enqueueNotification(write);
    ASSERT_TRUE(ZT::Test::reap(gateway, 5000));

    std::ifstream in(captured);
    std::stringstream text;
    text << in.rdbuf();
    Poco::JSON::Parser parser;
    Poco::JSON::Object::Ptr json = parser.parse(text.str()).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ("temp", json->getValue<std::string>("propertyName"));
    EXPECT_EQ(161, json->getValue<int>("sensorId"));
    const std::string hex = json->getValue<std::string>("propertyValue");
    EXPECT_FALSE(hex.empty());
    EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF")) << hex;
    EXPECT_EQ(0u, text.str().find("{\"propertyName\":")) << "keys in the gateway's order, no white space: " << text.str();
}

TEST_F(ConectricBus, NewSensorsAreCreatedUpToTheLimit)
{
    std::string stream;
    for (int sensor = 1; sensor <= TulConectric::MAX_CREATED_DEVICES + 3; ++sensor)
        stream += "{\"type\":\"tempHumidity\",\"sensorId\":\"" + std::to_string(sensor) + "FF\",\"sequenceNumber\":1,\"payload\":{\"temp\":1}}";
    sendFromGateway(stream);
    // Creation may be slow on a loaded machine: wait long for the devices up to the limit, then a while
    // for any beyond it.
    int created = 0;
    while (created < TulConectric::MAX_CREATED_DEVICES && !next(Notification::DEVICE_CREATED, 30000).isNull())
        ++created;
    while (!next(Notification::DEVICE_CREATED, 2000).isNull())
        ++created;
    EXPECT_EQ(TulConectric::MAX_CREATED_DEVICES, created);
    int devices = 0;
    Poco::Data::Statement count(db.session());
    count << "SELECT count(*) FROM dv_device WHERE template=0", into(devices), now;
    EXPECT_EQ(TulConectric::MAX_CREATED_DEVICES, devices);

    // A sensor that has its device goes on.
    sendFromGateway("{\"type\":\"tempHumidity\",\"sensorId\":\"1FF\",\"sequenceNumber\":2,\"payload\":{\"temp\":2}}");
    EXPECT_FALSE(next(Notification::COV_EVENT).isNull());

    // A restart of the bus does not start the count again; known sensors still go on.
    stopBus();
    startBus();
    sendFromGateway("{\"type\":\"tempHumidity\",\"sensorId\":\"ABCDEF\",\"sequenceNumber\":1,\"payload\":{\"temp\":1}}"
                    "{\"type\":\"tempHumidity\",\"sensorId\":\"2FF\",\"sequenceNumber\":2,\"payload\":{\"temp\":3}}");
    // The known sensor's values come after the new sensor was handled: nothing is created on the way.
    bool createdOnTheWay = false;
    Poco::AutoPtr<Notification> z;
    for (long waited = 0; waited < 5000 && (z.isNull() || z->action != Notification::COV_EVENT); waited += 100)
    {
        z = Poco::AutoPtr<Poco::Notification>(events.waitDequeueNotification(100)).cast<Notification>();
        createdOnTheWay = createdOnTheWay || (!z.isNull() && z->action == Notification::DEVICE_CREATED);
    }
    ASSERT_FALSE(z.isNull());
    EXPECT_EQ(Notification::COV_EVENT, z->action);
    EXPECT_FALSE(createdOnTheWay);
    Poco::Data::Statement recount(db.session());
    recount << "SELECT count(*) FROM dv_device WHERE template=0", into(devices), now;
    EXPECT_EQ(TulConectric::MAX_CREATED_DEVICES, devices);
}

} // namespace
