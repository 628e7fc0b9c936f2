#include "BusBaseFixture.h"

#include <Poco/Data/Statement.h>

using namespace ZT::Test;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPortValue;

class InitStepsTest: public BusBaseFixture
{
protected:
    /// A step owned by the port (0 for a bus-initialisation step) that writes or verifies the target.
    void step(int owner, int order, int beforeRw, int rw, int target, const std::string& value)
    {
        db.exec("INSERT INTO dv_dev_init (id_dv_port, init_order, before_rw, rw, id_dv_port_2_write_2, value, enabled) VALUES ("
                + (owner == 0 ? std::string("NULL") : std::to_string(owner)) + "," + std::to_string(order) + "," + std::to_string(beforeRw)
                + "," + std::to_string(rw) + "," + std::to_string(target) + ",'" + value + "',1)");
    }

    /// An enabled port whose bit field does not fit into its register: the bus cannot load it.
    int brokenPort()
    {
        const int root = rootPort(1, DataPortValue::VT_UNSIGNED);
        return fieldPort(root, 4, 8, DataPortValue::VT_UNSIGNED, 1);
    }
};

TEST_F(InitStepsTest, BusStepsRunAtStartInTheirOrderAndFailuresDoNotStopTheBus)
{
    const int first = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int second = rootPort(1, DataPortValue::VT_UNSIGNED, false);
    const int verified = rootPort(1, DataPortValue::VT_UNSIGNED);
    step(0, 2, 0, 0, second, "258");          // 00 00 01 02: the first octet when least significant first
    step(0, 1, 0, 0, first, "258");           // the last octet when most significant first
    step(0, 3, 0, 1, verified, "4");          // the register holds 3: the check fails
    step(0, 4, 0, 0, brokenPort(), "1");      // a target the bus cannot load
    create();
    bus->setRegister(verified, "03");
    start();

    const std::vector<RegisterBusManager::Access> writes = bus->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].idPort, static_cast<unsigned int>(first));
    EXPECT_EQ(hex(writes[0].octets), "02");
    EXPECT_EQ(writes[1].idPort, static_cast<unsigned int>(second));
    EXPECT_EQ(hex(writes[1].octets), "00");
    NotificationPortValue::Ptr pAnswer = readEvent({verified});
    ASSERT_TRUE(pAnswer) << "the bus serves its queue after the failed steps";
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 3u);
}

TEST_F(InitStepsTest, PortStepsRunBeforeEachReadOrWriteAndTheirFailureFailsTheValue)
{
    const int selector = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int data = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int guarded = rootPort(1, DataPortValue::VT_UNSIGNED);
    step(data, 1, 3, 0, selector, "5");      // before reads and writes: select register 5
    step(guarded, 1, 1, 1, selector, "9");   // before reads: the selector must hold 9
    create();
    bus->setRegister(data, "2A");
    start();

    NotificationPortValue::Ptr pAnswer = readEvent({data});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 42u);
    write({{data, unsignedValue(1)}});
    const std::vector<RegisterBusManager::Access> writes = bus->writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].idPort, static_cast<unsigned int>(selector));
    EXPECT_EQ(writes[1].idPort, static_cast<unsigned int>(selector));
    EXPECT_EQ(writes[2].idPort, static_cast<unsigned int>(data));

    NotificationPortValue::Ptr pGuarded = readEvent({guarded});
    ASSERT_TRUE(pGuarded);
    EXPECT_EQ(reliabilityOf(pGuarded->ports[0]), 1u) << "a failed check fails the read with its result";
    EXPECT_TRUE(pGuarded->failed);
}

TEST_F(InitStepsTest, AStepOfAnUnloadableTargetFailsTheValueAsAConfigurationError)
{
    const int data = rootPort(1, DataPortValue::VT_UNSIGNED);
    step(data, 1, 1, 0, brokenPort(), "1");
    create();
    bus->setRegister(data, "01");
    start();
    NotificationPortValue::Ptr pAnswer = readEvent({data});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[0]), 10u);
}

TEST_F(InitStepsTest, ABeforeReadStepThatWritesABitFieldDoesNotBlockMaskedWrites)
{
    // The first masked write of a field reads its root, whose before-read step writes a field of
    // another register: that nested masked write must not wait on the first one.
    const int selector = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int page = fieldPort(selector, 0, 2, DataPortValue::VT_UNSIGNED, 1);
    const int data = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int flag = fieldPort(data, 7, 1, DataPortValue::VT_UNSIGNED, 1);
    const int other = fieldPort(data, 6, 1, DataPortValue::VT_UNSIGNED, 1);
    step(data, 1, 1, 0, page, "3");
    // A root whose before-read step writes a field of the root itself cannot be served.
    const int looped = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int loopedField = fieldPort(looped, 0, 1, DataPortValue::VT_UNSIGNED, 1);
    const int loopedOther = fieldPort(looped, 1, 1, DataPortValue::VT_UNSIGNED, 1);
    step(looped, 1, 1, 0, loopedOther, "1");
    create();
    bus->setRegister(selector, "00");
    bus->setRegister(data, "A0");
    bus->setRegister(looped, "00");
    start();

    NotificationPortValue::Ptr pWrite = write({{flag, unsignedValue(1)}, {loopedField, unsignedValue(1)}});
    EXPECT_EQ(reliabilityOf(pWrite->ports[0]), 0u);
    EXPECT_EQ(reliabilityOf(pWrite->ports[1]), 10u);
    EXPECT_EQ(hex(bus->getRegister(selector)), "C0") << "the step wrote the page bits";
    EXPECT_EQ(hex(bus->getRegister(data)), "A1");

    // Later masked writes on this bus and on another go on.
    write({{other, unsignedValue(1)}});
    EXPECT_EQ(hex(bus->getRegister(data)), "A3");
    Poco::NotificationQueue otherQueue;
    RegisterBusManager otherBus(static_cast<unsigned int>(idBus), &otherQueue);
    const int otherRoot = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int otherField = fieldPort(otherRoot, 4, 1, DataPortValue::VT_UNSIGNED, 1);
    otherBus.setRegister(otherRoot, "00");
    ZT::Utility::OctetBuffer one(1u, 1);
    EXPECT_EQ(otherBus.maskAndWritePortValue(otherBus.getPortInfo(static_cast<unsigned int>(otherField)), one), 0);
    EXPECT_EQ(hex(otherBus.getRegister(otherRoot)), "08");
}
