// Tests of the GPIO interrupts as the peripheral manager runs them: which dv_interrupt rows become
// interrupts and on which pin, the worker "PM Interrupt Manager" and its place among the queues,
// an edge that makes the real GPIO bus publish its pin's level, and the stop.

#include "GpioTestSupport.h"
#include "PeripheralFixture.h"

#include "ZT_Peripherals/BusType.h"

#include <algorithm>

using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Platform::BusyThreadPool;
using ZT::Test::EdgeLine;
using ZT::Test::FakeGpioTree;
using ZT::Test::eventually;
using ZT::Utility::Notification;

namespace {

// The two numbers differ so that a 68 in the tree proves the translation through hw_cpu_gpio took
// place.
const int GPIO_NR = 4;       // the controller's number of the pin
const int CPU_PIN = 68;      // the processor's number of it

class GpioPeripheralManagerTest: public ZT::Test::PeripheralFixture
{
protected:
    // Prepares one enabled device with a single one-octet port whose property is GPIO 4, mapped to
    // processor pin 68. It adds no interrupt: each test inserts its own before start().
    GpioPeripheralManagerTest()
        : idBus(config.bus(ZT::Peripherals::BUS_GPIO, 1))
    {
        db.exec("INSERT INTO hw_cpu (id_hw_cpu, name) VALUES (2, 'CPU');"
                "UPDATE dv_controller SET id_hw_cpu=2 WHERE id_dv_controller=" + std::to_string(config.controllerId()) + ";"
                "INSERT INTO hw_cpu_gpio (id_hw_cpu, id_hw_gpio, cpu_gpio) VALUES (2, " + std::to_string(GPIO_NR) + ", "
                + std::to_string(CPU_PIN) + ");"
                "INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 1, 'Board');"
                "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (1, 1, 1, 1, 'Input');"
                "INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, rw, buffer_size) VALUES (1, 1, "
                + std::to_string(GPIO_NR) + ", 'Level', 1, 1);"
                "INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES (1, 1, "
                + std::to_string(idBus) + ", 'Input', 0, 1);"
                "INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled) "
                "VALUES (1, 1, 1, 1, 1, 'Level', 1);"
                "INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES (105, 1, '2'), (108, 1, '1')");
        root.addPin(CPU_PIN);
    }

    // Members of this class are destroyed before the base class, so a stop left to the base would
    // come after the tree is gone.
    ~GpioPeripheralManagerTest() override
    {
        // The interrupt worker gives its pins back while the test tree is still the GPIO root.
        shutDown();
    }

    /// An interrupt of the device on the controller's pin, reading the ports.
    void interrupt(int idInterrupt, int gpioNr, int edge, const std::vector<int>& ports)
    {
        // With an empty port list only the dv_interrupt row is written, which gives an interrupt
        // that has nothing to read.
        db.exec("INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device, thread_priority) VALUES ("
                + std::to_string(idInterrupt) + ", " + std::to_string(gpioNr) + ", " + std::to_string(edge) + ", 1, 3)");
        for (int idPort: ports)
            db.exec("INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (" + std::to_string(idPort) + ", "
                    + std::to_string(idInterrupt) + ")");
    }

    // Finds the worker by its thread name among the busy threads of the default pool, so it tells
    // whether the thread runs now, not whether it ever did.
    static bool interruptThreadRuns()
    {
        const auto names = BusyThreadPool::defaultPool().busyThreadNames();
        return std::find(names.begin(), names.end(), "PM Interrupt Manager") != names.end();
    }

    FakeGpioTree root;
    const int idBus;
};

} // namespace

// Follows one edge through the whole chain: the worker wakes on the pin's value descriptor, has
// the GPIO bus read port 1, and the bus publishes the level to its subscriber. Edge 1 is written
// as "rising" with its NUL, seven characters.
TEST_F(GpioPeripheralManagerTest, AnEdgeMakesTheBusPublishThePinsLevel)
{
    interrupt(1, GPIO_NR, 1, {1});
    start();
    EXPECT_TRUE(interruptThreadRuns());
    EXPECT_EQ(root.pinFile(CPU_PIN, "edge"), std::string("rising", 7)) << "the processor's pin of the configured GPIO";

    // The interrupt queue comes first and the bus queue last, which the two comparisons below rely
    // on.
    std::vector<Poco::NotificationQueue*> queues;
    EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, false), 5) << "interrupt, debounce, poll, port link, bus";
    std::vector<Poco::NotificationQueue*> gpioBuses;
    ASSERT_EQ(TulPeripheralManager::getBusQueues(ZT::Peripherals::BUS_GPIO, gpioBuses), 1);
    EXPECT_EQ(queues.back(), gpioBuses.front());
    EXPECT_NE(queues.front(), queues[1]);

    // The GPIO bus publishes to the subscribers it has; the test subscribes at the bus itself.
    gpioBuses.front()->enqueueNotification(new Notification(Notification::SUBSCRIBE, Notification::COV_EVENT, &subscriber, nullptr));

    EdgeLine line;
    int valueDescriptor = -1;
    // The worker opens the value file on its own thread, so the descriptor may appear only some
    // time after start() returns.
    ASSERT_TRUE(eventually([&] { return (valueDescriptor = ZT::Test::openDescriptorOf(root.valuePath(CPU_PIN))) >= 0; }));
    line.attach(valueDescriptor);
    // The level has to be set before the edge is raised, or the bus might read the pin while it
    // still has its old level.
    root.setLevel(CPU_PIN, true);
    line.fire();

    Poco::AutoPtr<NotificationPortValue> pEvent = ZT::Test::nextPortValue(subscriber, Notification::COV_EVENT);
    ASSERT_FALSE(pEvent.isNull()) << "the edge's read is published";
    ASSERT_EQ(pEvent->ports.size(), 1u);
    EXPECT_EQ(pEvent->ports[0].idPort, 1u);
    EXPECT_EQ(pEvent->ports[0].getVar().convert<unsigned int>(), 0xFFu) << "a high pin reads 0xFF";

    // Stopped here and not left to the destructor, because the unexport is written during the stop
    // and is checked next. The destructor then calls shutDown() a second time.
    shutDown();
    EXPECT_EQ(root.read("unexport"), std::to_string(CPU_PIN)) << "the worker gave its pin back";
    EXPECT_EQ(ZT::Test::openDescriptorOf(root.valuePath(CPU_PIN)), -1);
}

TEST_F(GpioPeripheralManagerTest, InterruptsWithoutPortsOrOfDisabledDevicesMakeNoWorker)
{
    // Two rows, each failing one condition: interrupt 1 belongs to the enabled device but reads no
    // port, while interrupt 2 reads port 1 but belongs to device 2, which has enabled 0.
    interrupt(1, GPIO_NR, 3, {});
    db.exec("INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES (2, 1, "
            + std::to_string(idBus) + ", 'Off', 0, 0);"
            "INSERT INTO dv_interrupt (id_dv_interrupt, gpio_nr, edge, id_dv_device) VALUES (2, 9, 3, 2);"
            "INSERT INTO dv_interrupt_port_to_read (id_dv_port, id_dv_interrupt) VALUES (1, 2)");
    // Begins before start() and is read after shutDown(), so it covers the output of both.
    ZT::Test::ConsoleCapture console;
    start();
    EXPECT_FALSE(interruptThreadRuns());
    std::vector<Poco::NotificationQueue*> queues;
    // One queue fewer than with a running interrupt worker, which adds its own.
    EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, false), 4);
    EXPECT_EQ(root.read("export"), "");
    shutDown();
    EXPECT_EQ(console.text().find("Interrupt Manager"), std::string::npos);
}

TEST_F(GpioPeripheralManagerTest, AGpioWithoutAProcessorPinIsUsedAsItIs)
{
    // GPIO 23 has no row in hw_cpu_gpio, so 23 itself is the pin that gets exported. Edge 2 is
    // written as "falling" with its NUL, eight characters.
    interrupt(1, 23, 2, {1});
    root.addPin(23);
    start();
    EXPECT_TRUE(interruptThreadRuns());
    EXPECT_EQ(root.pinFile(23, "edge"), std::string("falling", 8));
    EXPECT_EQ(root.read("export"), "23");
}
