/*
 * Exercises autoConfigure() of the bus manager against a real database session: a reported
 * identifier and description should turn a template device into a new device with its own ports,
 * properties and one notification. The fixture's constructor writes the template rows and then
 * starts the bus manager with three notification queues. Each test calls the manager and checks
 * three things: the returned AUTO_ code, the rows read back by SQL, and what has arrived in the
 * queues. Later tests cover repeated reports, choice of template, disabled rows, rollback, port
 * queries and a port that cannot be loaded.
 */
#include "BusBaseFixture.h"

#include "ZT_Peripherals/NotificationCreateDevice.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>

using namespace ZT::Test;
using namespace Poco::Data::Keywords;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationCreateDevice;
using ZT::Peripherals::Bus::TulBusManager;
using ZT::Utility::Notification;

/// A template device "Room sensor" of the test product with its address, a root port P, an enabled
/// bit field Q under it and a disabled bit field R under it; a bus manager whose subscribers listen
/// for DEVICE_CREATED, for everything and for RESULT.
class AutoCreateTest: public BusBaseFixture
{
protected:
    AutoCreateTest()
    {
        templateId = config.device(idBus, true, true);
        const int registerP = config.property(2);
        const int registerQ = config.property(2);
        // The version '2' is what the third part of a description is compared with: "Test
        // vendor|Test product|2" finds this template, the same text ending in 3 does not.
        db.exec("UPDATE dv_product SET version='2' WHERE id_dv_product=1;"
                "UPDATE dv_device SET id_dv_product=1, name='Room sensor' WHERE id_dv_device=" + std::to_string(templateId));
        // The template carries '0000' under property 51. A device reported through property 51
        // gets its own identifier there, while one reported through property 52 keeps '0000'.
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(templateId)
                + ", '0000')");
        p = config.port(templateId, 0, registerP);
        q = config.port(templateId, p, registerQ);
        r = config.port(templateId, p, registerQ, false);
        db.exec("UPDATE dv_port SET name='P' WHERE id_dv_port=" + std::to_string(p) + ";UPDATE dv_port SET name='Q' WHERE id_dv_port="
                + std::to_string(q) + ";UPDATE dv_port SET name='R' WHERE id_dv_port=" + std::to_string(r));
        config.portProperty(p, 105, "2");
        // Property 103 is the bit offset and 104 the width, so Q covers two bits starting at bit
        // 3. The offset is read back later as bit_offset.
        config.portProperty(q, 103, "3");
        config.portProperty(q, 104, "2");
        // The entries point at the queue members and create() receives the address of the vector,
        // so the list is filled first and both are kept as members instead of locals.
        subscribers = {{&created, Notification::DEVICE_CREATED}, {&everything, Notification::UNDEFINED}, {&results, Notification::RESULT}};
        create(false, -1, &subscribers);
    }

    // Runs a query that yields a single integer. The keyword now executes the statement at once; n
    // starts at -1, which no count(*) can return.
    int count(const std::string& sql)
    {
        int n = -1;
        Poco::Data::Statement statement(db.session());
        statement << sql, into(n), now;
        return n;
    }

    std::string text(const std::string& sql)
    {
        std::string value;
        Poco::Data::Statement statement(db.session());
        statement << sql, into(value), now;
        return value;
    }

    // Counts the devices that autoConfigure() has added: templates are left out, and so is the
    // fixture's own idDevice.
    int devices() { return count("SELECT count(*) FROM dv_device WHERE template=0 AND id_dv_device<>" + std::to_string(idDevice)); }

    int deviceWithIdentifier(int xProperty, const std::string& identifier)
    {
        // The aggregate gives one row even without a match, and ifnull turns its NULL into -1.
        // Value rows can also belong to ports, hence the test on id_dv_device. With several
        // matches the highest id wins.
        return count("SELECT ifnull(max(id_dv_device), -1) FROM dv_x_property_value WHERE id_dv_x_property=" + std::to_string(xProperty)
                     + " AND value='" + identifier + "' AND id_dv_device IS NOT NULL");
    }

    int templateId = 0;
    int p = 0;
    int q = 0;
    int r = 0;
    Poco::NotificationQueue created;
    Poco::NotificationQueue everything;
    Poco::NotificationQueue results;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers;
};

TEST_F(AutoCreateTest, AReportedDeviceIsCopiedFromItsTemplateAndAnnounced)
{
    ASSERT_EQ(bus->autoConfigure("00A1", "", "Test vendor|Test product|2", 51), TulBusManager::AUTO_CREATED);

    const int device = deviceWithIdentifier(51, "00A1");
    // An id above the template's shows a newly inserted row; it also rules out the -1 of a failed
    // lookup.
    ASSERT_GT(device, templateId);
    const std::string d = std::to_string(device);
    EXPECT_EQ(text("SELECT name FROM dv_device WHERE id_dv_device=" + d), "Room sensor 00A1");
    // Packs four conditions into one number: not a template (0), enabled (2), on the same bus (4)
    // and of the same product (8) add up to 14.
    EXPECT_EQ(count("SELECT template + 2 * enabled + 4 * (id_dv_bus=" + std::to_string(idBus) + ") + 8 * (id_dv_product=1) FROM dv_device "
                    "WHERE id_dv_device=" + d), 14);
    EXPECT_EQ(count("SELECT count(*) FROM dv_port WHERE id_dv_device=" + d), 2) << "the disabled template port is not copied";
    const int newP = count("SELECT id_dv_port FROM dv_port WHERE name='P' AND id_dv_device=" + d);
    const int newQ = count("SELECT id_dv_port FROM dv_port WHERE name='Q' AND id_dv_device=" + d);
    // A root port is its own parent, so the copy has to refer to its new id and not to the
    // template's P.
    EXPECT_EQ(count("SELECT id_dv_port_parent FROM dv_port WHERE id_dv_port=" + std::to_string(newP)), newP);
    EXPECT_EQ(count("SELECT id_dv_port_parent FROM dv_port WHERE id_dv_port=" + std::to_string(newQ)), newP) << "the link by name";
    EXPECT_EQ(count("SELECT id_dv_port_set FROM dv_port WHERE id_dv_port=" + std::to_string(newQ)), newQ);
    EXPECT_EQ(text("SELECT value FROM dv_x_property_value WHERE id_dv_x_property=104 AND id_dv_port=" + std::to_string(newQ)), "2");
    EXPECT_EQ(count("SELECT count(*) FROM dv_x_property_value WHERE id_dv_port=" + std::to_string(newP)), 1);

    // The port is looked up without any reload in between, so autoConfigure() itself must have
    // loaded it.
    const ZT::Peripherals::Bus::DataPortInfo* pQ = bus->getPortInfo(static_cast<unsigned int>(newQ));
    ASSERT_TRUE(pQ) << "the new ports are loaded";
    EXPECT_EQ(pQ->bit_offset, 3);

    // dequeueNotification() hands over ownership, which the AutoPtr takes. An empty queue gives
    // null, the cast then gives null too, and the assertion below ends the test before any access.
    Poco::AutoPtr<Poco::Notification> pNf(created.dequeueNotification());
    auto* pCreated = dynamic_cast<NotificationCreateDevice*>(pNf.get());
    ASSERT_TRUE(pCreated);
    EXPECT_EQ(pCreated->action, Notification::DEVICE_CREATED);
    EXPECT_EQ(pCreated->templateName, "Room sensor");
    EXPECT_EQ(pCreated->deviceName, "Room sensor 00A1");
    EXPECT_EQ(pCreated->idTemplateBus, static_cast<unsigned int>(idBus));
    EXPECT_EQ(pCreated->idBus, static_cast<unsigned int>(idBus));
    ASSERT_EQ(pCreated->ports.size(), 2u);
    EXPECT_EQ(pCreated->ports[0].name, "P");
    EXPECT_EQ(pCreated->ports[0].idPort, newP);
    EXPECT_EQ(pCreated->ports[1].name, "Q");
    EXPECT_EQ(pCreated->ports[1].idPort, newQ);
    // This queue listens for everything, so a size of 1 means that the creation sent no other
    // notification.
    EXPECT_EQ(everything.size(), 1);
    EXPECT_EQ(results.size(), 0);

    // Later reports of the same device find it.
    EXPECT_EQ(bus->autoConfigure("00A1", "", "Test vendor|Test product|2", 51), TulBusManager::AUTO_PORTS_LOADED);
    EXPECT_EQ(devices(), 1);
    // The first announcement was dequeued above, so 0 means that finding a known device announces
    // nothing.
    EXPECT_EQ(created.size(), 0);
}

TEST_F(AutoCreateTest, ATemplateWithoutTheIdentifierPropertyCreatesTheDeviceOnce)
{
    // The template has no property 52, so the copy alone would not store "SN-77". The identifier
    // has to be added to the new device, or each further report would create another one.
    ASSERT_EQ(bus->autoConfigure("SN-77", "", "Test product", 52), TulBusManager::AUTO_CREATED);
    EXPECT_EQ(bus->autoConfigure("SN-77", "", "Test product", 52), TulBusManager::AUTO_PORTS_LOADED);
    EXPECT_EQ(bus->autoConfigure("SN-77", "", "Test product", 52), TulBusManager::AUTO_PORTS_LOADED);
    EXPECT_EQ(devices(), 1);
    const int device = deviceWithIdentifier(52, "SN-77");
    EXPECT_GT(device, 0);
    EXPECT_EQ(text("SELECT value FROM dv_x_property_value WHERE id_dv_x_property=51 AND id_dv_device=" + std::to_string(device)), "0000")
        << "the template's own properties are copied as they are";
}

TEST_F(AutoCreateTest, TheDescriptionChoosesTheTemplate)
{
    struct Case
    {
        const char* description;
        int result;
    };
    // One part is read as the product, two as vendor and product, a third as the version. Blanks
    // around the parts are ignored, a missing version matches version 2, and an empty description
    // matches nothing.
    const Case cases[] = {
        {"Test product", TulBusManager::AUTO_CREATED},
        {" Test vendor | Test product ", TulBusManager::AUTO_CREATED},
        {"Test vendor|Test product|2", TulBusManager::AUTO_CREATED},
        {"Test vendor|Test product|3", TulBusManager::AUTO_NO_TEMPLATE},
        {"Other vendor|Test product", TulBusManager::AUTO_NO_TEMPLATE},
        {"Other product", TulBusManager::AUTO_NO_TEMPLATE},
        {"", TulBusManager::AUTO_NO_TEMPLATE},
    };
    int expectedDevices = 0;
    int n = 0;
    for (const Case& c: cases)
    {
        // Each case needs a fresh identifier (ID1, ID2 and so on); with a repeated one the device
        // of an earlier case would be found and the description would not be put to the test.
        const std::string identifier = "ID" + std::to_string(++n);
        EXPECT_EQ(bus->autoConfigure(identifier, "", c.description, 51), c.result) << c.description;
        if (c.result == TulBusManager::AUTO_CREATED)
            ++expectedDevices;
        EXPECT_EQ(devices(), expectedDevices) << c.description;
    }
    // Nothing has been dequeued, so the three successful cases leave three notifications and the
    // refused ones add none.
    EXPECT_EQ(created.size(), expectedDevices);
}

TEST_F(AutoCreateTest, AGivenNameIsCompletedWithTheTemplatesName)
{
    ASSERT_EQ(bus->autoConfigure("00B2", "Kitchen", "Test product", 51), TulBusManager::AUTO_CREATED);
    // With a given name the template's name follows in brackets and the identifier is not used; an
    // empty name gives "Room sensor 00A1" style names instead.
    EXPECT_EQ(text("SELECT name FROM dv_device WHERE id_dv_device=" + std::to_string(deviceWithIdentifier(51, "00B2"))), "Kitchen (Room sensor)");
}

TEST_F(AutoCreateTest, ADisabledDeviceOrBusIsReportedAndLeftAlone)
{
    ASSERT_EQ(bus->autoConfigure("00C3", "", "Test product", 51), TulBusManager::AUTO_CREATED);
    const std::string device = std::to_string(deviceWithIdentifier(51, "00C3"));
    db.exec("UPDATE dv_device SET enabled=0 WHERE id_dv_device=" + device);
    // The description differs from the one that created the device, yet the answer is about the
    // device: once the identifier is known, it decides.
    EXPECT_EQ(bus->autoConfigure("00C3", "", "Acme|Meter 3|2", 51), TulBusManager::AUTO_DISABLED);
    // The device is enabled again before the bus is disabled, so the next AUTO_DISABLED can come
    // only from the bus.
    db.exec("UPDATE dv_device SET enabled=1 WHERE id_dv_device=" + device + ";UPDATE dv_bus SET enabled=0 WHERE id_dv_bus=" + std::to_string(idBus));
    EXPECT_EQ(bus->autoConfigure("00C3", "", "Test product", 51), TulBusManager::AUTO_DISABLED);
    // Now device and bus are both enabled and only the ports are off, which gives a result code of
    // its own.
    db.exec("UPDATE dv_bus SET enabled=1 WHERE id_dv_bus=" + std::to_string(idBus) + ";UPDATE dv_port SET enabled=0 WHERE id_dv_device=" + device);
    EXPECT_EQ(bus->autoConfigure("00C3", "", "Test product", 51), TulBusManager::AUTO_NO_PORTS_LOADED);
    EXPECT_EQ(devices(), 1);
}

TEST_F(AutoCreateTest, AFailedCopyLeavesNothingBehind)
{
    const int portsBefore = count("SELECT count(*) FROM dv_port");
    const int propertiesBefore = count("SELECT count(*) FROM dv_x_property_value");
    // P's property 105 and Q's property 104 both hold '2', so whichever copy is inserted first is
    // refused; the template's rows already exist and do not fire the trigger. RAISE(ABORT) undoes
    // only the failing statement and leaves the transaction open, so rows written earlier
    // disappear only if the manager rolls back.
    db.exec("CREATE TRIGGER refuse_q BEFORE INSERT ON dv_x_property_value WHEN NEW.value='2' AND NEW.id_dv_port IS NOT NULL "
            "AND NEW.id_dv_port<>" + std::to_string(q) + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    ConsoleCapture console;
    EXPECT_EQ(bus->autoConfigure("00D4", "", "Test product", 51), TulBusManager::AUTO_ROLLED_BACK);
    // The text must match the logged message letter for letter, spelling included.
    EXPECT_NE(console.text().find("KemDeviceManager::dbCreateDevice(), everythgin rollbacked."), std::string::npos) << console.text();
    EXPECT_EQ(devices(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM dv_port"), portsBefore);
    EXPECT_EQ(count("SELECT count(*) FROM dv_x_property_value"), propertiesBefore);
    EXPECT_EQ(created.size(), 0);

    // The session is usable afterwards and the next report succeeds.
    db.exec("DROP TRIGGER refuse_q");
    // AUTO_CREATED for the same identifier also shows that no identifier row survived the
    // rollback, as otherwise the device would be found.
    EXPECT_EQ(bus->autoConfigure("00D4", "", "Test product", 51), TulBusManager::AUTO_CREATED);
}

TEST_F(AutoCreateTest, DescendantsAreTheEnabledDirectChildren)
{
    const int root = config.port(idDevice, 0, config.property(2));
    const int a = config.port(idDevice, root, config.property(2));
    const int b = config.port(idDevice, root, config.property(2));
    config.port(idDevice, b, config.property(2));
    config.port(idDevice, root, config.property(2), false);
    // The stale 12345 shows that the vector is replaced, not appended to. Expected are a and b
    // only: the root itself, the child of b and the disabled child are left out.
    std::vector<unsigned int> ids{12345};
    EXPECT_EQ(bus->dbGetDescendantPortIds(static_cast<unsigned int>(root), ids, true), 2);
    EXPECT_EQ(ids, (std::vector<unsigned int>{static_cast<unsigned int>(a), static_cast<unsigned int>(b)}));

    std::vector<unsigned int> all{999};
    bus->dbGetAllPorts(idDevice, &all);
    // The four are the root, a, b and the child of b. Had the 999 been kept, the size would be 5.
    EXPECT_EQ(all.size(), 4u) << "the enabled ports of the device";
}

TEST_F(AutoCreateTest, APortTheBusCannotLoadIsStillAnnouncedAndTheCallerGoesOn)
{
    // S: a bit field of 12 bits at offset 8 in a register of one octet.
    const int s = config.port(templateId, 0, config.property(1));
    db.exec("UPDATE dv_port SET name='S' WHERE id_dv_port=" + std::to_string(s));
    // The field would end at bit 20 (8 + 12), but one octet has 8 bits, so S cannot be loaded.
    config.portProperty(s, 103, "8");
    config.portProperty(s, 104, "12");
    ASSERT_EQ(bus->autoConfigure("00E5", "", "Test product", 51), TulBusManager::AUTO_CREATED);
    Poco::AutoPtr<Poco::Notification> pNf(created.dequeueNotification());
    auto* pCreated = dynamic_cast<NotificationCreateDevice*>(pNf.get());
    ASSERT_TRUE(pCreated);
    // P, Q and S are announced, since the notification lists the ports copied and not those
    // loaded; the disabled R is absent.
    ASSERT_EQ(pCreated->ports.size(), 3u);
    EXPECT_EQ(pCreated->ports[2].name, "S");
    EXPECT_EQ(bus->autoConfigure("00E5", "", "Test product", 51), TulBusManager::AUTO_PORTS_LOADED)
        << "P and Q load; loading stops at S";
}
