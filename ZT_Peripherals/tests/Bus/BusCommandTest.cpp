// The background scanner and the bus commands of auto-configuring buses on a real database: scan and
// details passes with the discovery rows they leave, the bus-access semaphore, cancelling, refusals
// that are answered, the configure pass and its answer.

#include "PeripheralFixture.h"
#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "Bus/KemScanner.h"
#include "Bus/TulBusManagerAutoConfig.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/AutoPtr.h>
#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>
#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using ZT::Peripherals::NotificationPeripheralCommand;
using ZT::Test::ConsoleCapture;
using ZT::Peripherals::Bus::KemScanner;
using ZT::Peripherals::Bus::TulBusManagerAutoConfig;
using ZT::Peripherals::Entity::DvMBusDiscover;

namespace {

// The bus type of the buses made here. The same number is written out as id_dv_bus_type in the
// product row the fixture inserts, so the two have to change together.
const int MBUS = 202;

/// What a device answers when its identity is read: the identity, or an error code.
struct Identity
{
    std::string manufacturer;
    std::string product;
    std::string version;
    // Any other value is returned in place of the identity, whose strings are then not copied to
    // the row.
    int error = 0;
};

/// A scanner that finds the addresses it is given and reads identities from a table, as the M-Bus
/// scanner (details needed) or the Pelican discovery (identity found by the scan) would.
class ScriptedScanner: public KemScanner
{
public:
    ScriptedScanner(int idDvBus, Poco::NotificationQueue* busQueue, bool needsDetails)
        : KemScanner(idDvBus, busQueue)
        , needsDetails(needsDetails)
    {
    }

    bool detailsNeeded() const override { return needsDetails; }

    bool descBusManagerReady() override { return ready; }

    // Runs on the scanner's thread while the test goes on. It takes the bus-access semaphore
    // itself, unlike descGetDetailsFromDevice, which is entered with the semaphore already held.
    void descScanForDevices(std::vector<DvMBusDiscover>& found, Poco::Event* busAccess) override
    {
        // Counted before the hold, because holdPassOf waits for this count to know that the pass
        // is inside its scan. Counted after the loop, it would stay 0 and that wait would not end.
        ++scans;
        // The hold also ends on a cancel, so a pass can be ended while holdScan is still set, for
        // instance when an assertion leaves the test early.
        while (holdScan && !getCancelCmd())
            Poco::Thread::sleep(5);
        // Taken after the hold, so a held pass does not keep the semaphore from others through
        // this method.
        busAccess->wait();
        for (const auto& device: devices)
        {
            DvMBusDiscover row(false);
            row.setVar(DvMBusDiscover::_COL_ADDRESS, device.first, true);
            // With details needed the row carries its address alone, and the identity has to come
            // from descGetDetailsFromDevice.
            if (!needsDetails)
            {
                row.setVar(DvMBusDiscover::_COL_MANUFACTURER, device.second.manufacturer, true);
                row.setVar(DvMBusDiscover::_COL_PRODUCT_NAME, device.second.product, true);
                row.setVar(DvMBusDiscover::_COL_VERSION, device.second.version, true);
            }
            found.push_back(row);
        }
        busAccess->set();
    }

    // Answers from the table after detailMs: 0 with the identity set in the row, or the device's
    // error code with the row unchanged. The attempt is counted first, so failed reads count too.
    int descGetDetailsFromDevice(DvMBusDiscover& row) override
    {
        const std::string address = row.vars[DvMBusDiscover::_COL_ADDRESS].convert<std::string>();
        {
            // The pass counts here while the test may ask attemptsOf from its own thread. The
            // block ends the lock before the sleep below.
            std::lock_guard<std::mutex> lock(mutex);
            ++attempts[address];
        }
        if (detailCalls != nullptr)
            ++*detailCalls;
        // Called with the bus-access semaphore held: nobody else may take it now.
        if (semaphore->tryWait(0))
        {
            // Getting the semaphore at once means that nobody held it. This is counted rather than
            // asserted, and the tests expect the count to be 0 after the pass.
            ++semaphoreFreeDuringCall;
            // The probe took the semaphore itself, so it has to give it back or the next to wait
            // for it would block.
            semaphore->set();
        }
        Poco::Thread::sleep(detailMs);
        // at() throws for an unknown address, so each row that a details pass will read needs an
        // entry in devices, also when the row was put into the table by discovered().
        const Identity& identity = devices.at(address);
        if (identity.error != 0)
            return identity.error;
        row.setVar(DvMBusDiscover::_COL_MANUFACTURER, identity.manufacturer, true);
        row.setVar(DvMBusDiscover::_COL_PRODUCT_NAME, identity.product, true);
        row.setVar(DvMBusDiscover::_COL_VERSION, identity.version, true);
        return 0;
    }

    // An address that was not tried gives 0, as the map adds an empty entry for it.
    int attemptsOf(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return attempts[address];
    }

    using KemScanner::appendSentinelRow;

    const bool needsDetails;
    // Not guarded by a lock: tests fill it before they send the command that starts a pass.
    std::map<std::string, Identity> devices;
    // The flags and counters from here to semaphoreFreeDuringCall are atomic because the test
    // thread and the scanner's thread use them at the same time.
    std::atomic<bool> ready{true};
    std::atomic<bool> holdScan{false};
    std::atomic<int> scans{0};
    std::atomic<int> semaphoreFreeDuringCall{0};
    // How long one identity read takes, in milliseconds. A plain variable, so it is set before the
    // pass starts.
    long detailMs = 0;
    // Borrowed from the bus and set by start(). The identity read uses it without a null check, so
    // a scanner set up in another way needs it before its first details pass.
    Poco::Event* semaphore = nullptr;
    std::atomic<int>* detailCalls = nullptr;
        ///< Counts the identity reads where the test can still see it after the scanner is gone.

private:
    std::mutex mutex;
    std::map<std::string, int> attempts;
};

/// An auto-configuring bus without a line of its own: its registers read and write nothing.
class AutoConfigBus: public TulBusManagerAutoConfig
{
public:
    AutoConfigBus(unsigned int idDvBus, Poco::NotificationQueue* queue)
        : TulBusManagerAutoConfig(idDvBus, 1, queue, nullptr)
    {
    }

    void initBus() override {}
    int readRegister(const ZT::Peripherals::Bus::DataPortInfo*, ZT::Utility::OctetBuffer&, int) override { return 0; }
    int writeRegister(const ZT::Peripherals::Bus::DataPortInfo*, const ZT::Utility::OctetBuffer&, int) override { return 0; }

    // Opens the base's semaphore to the tests, which check that it is free after a pass and
    // compete with the scanner for it.
    Poco::Event& semaphore() { return _busAccessSemaphore; }
};

class BusCommandTest: public ::testing::Test
{
protected:
    // Prepares one product with one template device, so that the identity Acme, Meter 3, version 2
    // leads to device 100 and other identities can be chosen to lead nowhere.
    BusCommandTest()
        : config(db)
        , idBus(config.bus(MBUS))
    {
        db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 1, 'Acme');"
                "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name, version) VALUES "
                "(1, 1, 1, 202, 'Meter 3', '2')");
        // The template sits on a bus of its own, apart from the bus under test. It is created here
        // because the insert below needs its id.
        templateBus = config.bus(MBUS, 9, false);
        // A created device takes its name from the template's, followed by its address, and holds
        // the address under property 51; ConfigureCreatesTheDevicesThatHaveATemplate checks both.
        db.exec("INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES "
                "(100, 1, " + std::to_string(templateBus) + ", 'Heat meter', 1, 1);"
                "INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, 100, '')");
    }

    ~BusCommandTest() override
    {
        // Ends the bus together with its scanner, whose pass may still be running, while the
        // queues and the database it uses exist.
        bus.reset();
    }

    /// The bus with its scanner; the scanner is owned by the bus.
    ScriptedScanner& start(bool needsDetails)
    {
        // Destroys an earlier bus first, and with it the scanner that bus owned; references from
        // an earlier start() are then invalid.
        bus.reset(new AutoConfigBus(static_cast<unsigned int>(idBus), &busQueue));
        scanner = new ScriptedScanner(idBus, &busQueue, needsDetails);
        bus->setScanner(scanner);
        scanner->semaphore = &bus->semaphore();
        return *scanner;
    }

    // The command names the fixture's reply queue, so answers arrive in replies, while passes post
    // their own messages to busQueue. An event, when given, is signalled as well.
    Poco::AutoPtr<NotificationPeripheralCommand> command(int code, Poco::Event* event = nullptr)
    {
        return new NotificationPeripheralCommand(code, {idBus}, {}, "", &replies, event);
    }

    /// Plays the bus manager's loop for bus commands: hands what the scanner posts to the bus's queue
    /// to busCommand, until a reply arrives (null after limitMs).
    Poco::AutoPtr<NotificationPeripheralCommand> reply(long limitMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (std::chrono::steady_clock::now() < until)
        {
            // Does not block and gives null on an empty queue. Replies are looked at before the
            // next post is handled, so what is still in busQueue when a reply is found stays there
            // for the next call.
            Poco::AutoPtr<Poco::Notification> pReply(replies.dequeueNotification());
            if (pReply)
                return pReply.cast<NotificationPeripheralCommand>();
            // The short wait keeps the loop returning to the reply queue and the deadline even
            // when the scanner posts nothing.
            Poco::AutoPtr<Poco::Notification> pPosted(busQueue.waitDequeueNotification(10));
            // The cast gives null for a timeout and for other kinds of notification, which are
            // dropped.
            if (auto* pCommand = dynamic_cast<NotificationPeripheralCommand*>(pPosted.get()))
                bus->busCommand(pCommand);
        }
        return nullptr;
    }

    /// The bus with a scanner that finds the device at address, and the pass of the command held
    /// running in its scan.
    ScriptedScanner& holdPassOf(int code, const std::string& address)
    {
        // Details are needed here, so the identity set below is read in a details pass and not by
        // the held scan.
        ScriptedScanner& s = start(true);
        s.devices[address] = {"Acme", "Meter 3", "2"};
        s.holdScan = true;
        // 1 says that the pass was started; a refused one gives 0.
        EXPECT_EQ(1, bus->busCommand(command(code)));
        // From here on the pass is certain to be running, and it stays so until the caller clears
        // holdScan.
        while (s.scans.load() == 0)
            Poco::Thread::sleep(1);
        return s;
    }

    /// A configure command from a thread of its own while a pass runs; its result. Fails the test
    /// when the command held its thread for a minute.
    int configureBesideThePass()
    {
        // busCommand may block while it waits for the running pass, so it gets its own thread and
        // the test thread can put a limit on it.
        std::future<int> configured = std::async(std::launch::async, [&] {
            return bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE));
        });
        if (configured.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the configure command held its thread";
            return -1;
        }
        return configured.get();
    }

    /// The reply waiting in the reply queue, or null.
    Poco::AutoPtr<NotificationPeripheralCommand> takeReply()
    {
        // Unlike reply(), this hands nothing to the bus. A reply found here was therefore sent
        // without any further post being handled, which is how the tests tell an immediate answer
        // from a later one.
        return Poco::AutoPtr<Poco::Notification>(replies.dequeueNotification()).cast<NotificationPeripheralCommand>();
    }

    /// The first column of the first row ("" when none or NULL), read on the daemon's session: a
    /// device creation commits on the session's commit timer, later than it returns.
    std::string inSession(const std::string& sql) const
    {
        return db.queryInSession(sql);
    }

    // The count of this bus's discovery rows that meet the condition, as text, so it is compared
    // with strings such as "2".
    std::string rows(const std::string& where) const
    {
        return inSession("SELECT COUNT(*) FROM dv_mbus_discover WHERE id_dv_bus=" + std::to_string(idBus) + " AND " + where);
    }

    // Puts a discovery row in place as if an earlier scan had left it. With complete 2 the row is
    // still waiting for its action; identity parts left out are stored as empty strings, not NULL.
    void discovered(const std::string& address, int action, int complete, const std::string& manufacturer = "",
        const std::string& product = "", const std::string& version = "")
    {
        db.exec("INSERT INTO dv_mbus_discover (id_dv_bus, action, address, manufacturer, product_name, version, complete) VALUES ("
                + std::to_string(idBus) + "," + std::to_string(action) + ",'" + address + "','" + manufacturer + "','" + product
                + "','" + version + "'," + std::to_string(complete) + ")");
    }

    // Members are built in this order: config needs the database and idBus needs config, so the
    // order must stay.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    const int idBus;
    int templateBus = 0;
    Poco::NotificationQueue busQueue;
    Poco::NotificationQueue replies;
    // Declared after the database and the queues, so it is also destroyed before them.
    std::unique_ptr<AutoConfigBus> bus;
    // Owned by the bus, so it dangles once the bus has been reset.
    ScriptedScanner* scanner = nullptr;
};

TEST_F(BusCommandTest, ScanOfAnIdleBusIsAnsweredWhenThePassEnds)
{
    ScriptedScanner& s = start(false);
    s.devices["00A1"] = {"Acme", "Meter 3", "2"};
    s.devices["00B2"] = {"Other", "Thing", ""};

    // The command returns as soon as the pass has started; its result comes later through the
    // reply queue.
    EXPECT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN)));
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(TulBusManagerAutoConfig::CMD_REPLY, answer->command);
    EXPECT_EQ(0, answer->modifications) << "no configure pass ran";
    EXPECT_EQ("", answer->resultText);

    // The identity came with the scan: rows with and without template, nothing waiting for details.
    EXPECT_EQ("100", inSession("SELECT id_dv_device_template FROM dv_mbus_discover WHERE address='00A1'"));
    // The column is NULL here, which the query helper gives as "".
    EXPECT_EQ("", inSession("SELECT id_dv_device_template FROM dv_mbus_discover WHERE address='00B2'"));
    EXPECT_EQ("Acme", inSession("SELECT manufacturer FROM dv_mbus_discover WHERE address='00A1'"));
    EXPECT_EQ("0", rows("action=30"));
    // The end of a pass is marked by one sentinel row with action -1, kept in the same table as
    // the devices.
    EXPECT_EQ("1", rows("action=-1 AND last_action_performed=-1"));

    // Scanning the same devices again adds no row and keeps one sentinel row.
    EXPECT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN)));
    ASSERT_TRUE(reply());
    // IS NOT also counts rows whose action is NULL, which a comparison with <> would leave out.
    EXPECT_EQ("2", rows("action IS NOT -1"));
    EXPECT_EQ("1", rows("action=-1"));
}

TEST_F(BusCommandTest, ScanWithDetailsReadsEachNewDevice)
{
    ScriptedScanner& s = start(true);
    s.devices["00a1"] = {"Acme", "Meter 3", "2"};
    s.devices["00C3"] = {"Nobody", "Unknown", "1"};

    EXPECT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS)));
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(TulBusManagerAutoConfig::CMD_REPLY, answer->command);

    // After a details pass complete is 1 for an identity with a template and 101 for one that was
    // read but has none.
    EXPECT_EQ("1", inSession("SELECT complete FROM dv_mbus_discover WHERE address='00a1'"));
    EXPECT_EQ("100", inSession("SELECT id_dv_device_template FROM dv_mbus_discover WHERE address='00a1'"));
    EXPECT_EQ("101", inSession("SELECT complete FROM dv_mbus_discover WHERE address='00C3'"));
    EXPECT_EQ("2", rows("action=30 AND ts_complete IS NOT NULL"));
    EXPECT_EQ(0, s.semaphoreFreeDuringCall.load());
    EXPECT_TRUE(bus->semaphore().tryWait(0)) << "the semaphore is free after the pass";
    // The check above took the semaphore. Without giving it back, the scans below would wait for
    // it without end.
    bus->semaphore().set();

    // The passes of a scan with details leave one sentinel row, also after more scans.
    for (int scan = 0; scan < 2; ++scan)
    {
        EXPECT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS)));
        ASSERT_TRUE(reply());
    }
    EXPECT_EQ("1", rows("action=-1"));
    EXPECT_EQ("2", rows("action=30"));
}

TEST_F(BusCommandTest, SentinelRowOfAnotherBusIsKept)
{
    // Appending a sentinel clears the older one, and this second bus shows that the clearing is
    // limited to the scanner's own bus.
    const int otherBus = config.bus(MBUS, 2);
    db.exec("INSERT INTO dv_mbus_discover (id_dv_bus, action, last_action_performed) VALUES (" + std::to_string(otherBus) + ", -1, -1)");
    ScriptedScanner& s = start(true);
    // Called directly, without a pass, so the three calls run on the test thread one after
    // another.
    for (int pass = 0; pass < 3; ++pass)
        s.appendSentinelRow();
    EXPECT_EQ("1", rows("action=-1"));
    EXPECT_EQ("1", inSession("SELECT COUNT(*) FROM dv_mbus_discover WHERE action=-1 AND id_dv_bus=" + std::to_string(otherBus)));
}

TEST_F(BusCommandTest, DeviceThatNeverAnswersIsTriedThreeTimes)
{
    ScriptedScanner& s = start(true);
    // Each read fails with 17. One scan command leads to three reads of the device, after which
    // the last error code is stored in complete.
    s.devices["0F0F"] = {"", "", "", 17};
    s.detailMs = 20;

    ASSERT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS)));
    ASSERT_TRUE(reply());
    EXPECT_EQ(3, s.attemptsOf("0F0F"));
    EXPECT_EQ("17", inSession("SELECT complete FROM dv_mbus_discover WHERE address='0F0F'"));
    EXPECT_EQ(0, s.semaphoreFreeDuringCall.load());
    EXPECT_TRUE(bus->semaphore().tryWait(0));
    bus->semaphore().set();
}

TEST_F(BusCommandTest, BusManagerGetsTheBusBetweenTheDevicesOfALongPass)
{
    ScriptedScanner& s = start(true);
    // With the rows already waiting for details, the configure command needs no scan and goes
    // straight to six identity reads.
    for (const char* address: {"01", "02", "03", "04", "05", "06"})
        discovered(address, 30, 2);
    for (const char* address: {"01", "02", "03", "04", "05", "06"})
        s.devices[address] = {"Acme", "Meter 3", "2"};
    // Six reads of 40 ms make a pass of at least 240 ms, long enough for the loop below to ask for
    // the semaphore while it runs.
    s.detailMs = 40;

    std::atomic<bool> done{false};
    int turns = 0;
    ASSERT_TRUE(bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE)) >= 0);
    // The replies are collected on another thread because the test thread plays the bus manager
    // below. The flag is atomic as both threads use it; turns belongs to the test thread alone.
    std::future<Poco::AutoPtr<NotificationPeripheralCommand>> answer = std::async(std::launch::async, [&] {
        auto result = reply();
        done = true;
        return result;
    });
    // As the bus manager does around each of its own transactions.
    while (!done && turns < 1000)
    {
        // Can succeed during the pass when the scanner lets go of the semaphore between two
        // devices. If it were held for the whole pass, the turns would have to wait for the end.
        if (bus->semaphore().tryWait(2000))
        {
            ++turns;
            Poco::Thread::sleep(5);
            bus->semaphore().set();
        }
        // Leaves the semaphore free for a moment, so the scanner gets its turn too.
        Poco::Thread::sleep(1);
    }
    ASSERT_TRUE(answer.get());
    EXPECT_GE(turns, 1);
    EXPECT_EQ(0, s.semaphoreFreeDuringCall.load());
    EXPECT_EQ("6", rows("action=30 AND complete=1"));
}

TEST_F(BusCommandTest, RefusedCommandsAreAnsweredWithAFailure)
{
    // With the scan held, the scanner is certain to be busy when the next command comes.
    ScriptedScanner& s = holdPassOf(TulBusManagerAutoConfig::CMD_SCAN, "01");

    // A second scan while the first runs: refused at once, and the requester hears why.
    Poco::Event event;
    {
        ConsoleCapture console;
        EXPECT_EQ(0, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS, &event)));
        EXPECT_NE(std::string::npos, console.text().find(" Bus Scanner thread is busy"));
    }
    // A wait of 0 shows that the event was signalled before busCommand returned.
    EXPECT_TRUE(event.tryWait(0));
    Poco::AutoPtr<NotificationPeripheralCommand> refusal = takeReply();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(TulBusManagerAutoConfig::CMD_REPLY, refusal->command);
    EXPECT_EQ(0, refusal->modifications);
    EXPECT_EQ("Bus Scanner thread is busy", refusal->resultText);

    // An unknown code too.
    {
        ConsoleCapture console;
        // An unknown code has its own result, -123456, but the requester is answered as with other
        // refusals.
        EXPECT_EQ(-123456, bus->busCommand(command(5)));
        EXPECT_NE(std::string::npos, console.text().find(" TulBusManagerAutoConfig invalid Bus Command: 5"));
    }
    refusal = takeReply();
    ASSERT_TRUE(refusal);
    EXPECT_EQ("invalid Bus Command", refusal->resultText);

    // A reply that reaches a bus is not answered.
    EXPECT_EQ(-123456, bus->busCommand(command(TulBusManagerAutoConfig::CMD_REPLY)));
    EXPECT_EQ(0, replies.size());

    // The refusals left the first scan alone: once released, it ends and sends its own answer with
    // an empty text.
    s.holdScan = false;
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ("", answer->resultText);
}

TEST_F(BusCommandTest, BusManagerNotReadyRefusesEveryPass)
{
    ScriptedScanner& s = start(true);
    s.ready = false;
    for (int code: {TulBusManagerAutoConfig::CMD_SCAN, TulBusManagerAutoConfig::CMD_SCAN_DETAILS,
             TulBusManagerAutoConfig::CMD_SCAN_DETAILS_CONFIGURE})
    {
        EXPECT_EQ(0, bus->busCommand(command(code))) << code;
        Poco::AutoPtr<NotificationPeripheralCommand> refusal = reply(1000);
        ASSERT_TRUE(refusal) << code;
        EXPECT_EQ("Bus-Manager not ready or semaphore not ready", refusal->resultText);
    }
    // The refusal comes before the scan method is entered, so the bus is not touched.
    EXPECT_EQ(0, s.scans.load());

    // The configure command cannot start its details pass and answers at once.
    discovered("01", 0, 2);
    {
        ConsoleCapture console;
        EXPECT_EQ(0, bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE)));
        EXPECT_NE(std::string::npos, console.text().find(" TulBusManagerAutoConfig C)"));
    }
    Poco::AutoPtr<NotificationPeripheralCommand> answer = takeReply();
    ASSERT_TRUE(answer);
    EXPECT_EQ("", answer->resultText);
    // Action 0 needs no details, so this row is finished with -432 although the details pass could
    // not start.
    EXPECT_EQ("-432", inSession("SELECT complete FROM dv_mbus_discover WHERE address='01'"));
}

TEST_F(BusCommandTest, CommandsWithoutScannerOrCommandAreRefused)
{
    bus.reset(new AutoConfigBus(static_cast<unsigned int>(idBus), &busQueue));
    // A null command leaves no reply, so the reply taken below belongs to the scan command.
    EXPECT_EQ(-1, bus->busCommand(nullptr));
    EXPECT_EQ(-1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN)));
    Poco::AutoPtr<NotificationPeripheralCommand> refusal = takeReply();
    ASSERT_TRUE(refusal);
    EXPECT_EQ("Bus has no scanner", refusal->resultText);
}

TEST_F(BusCommandTest, PassDoneWithAnEventOnlySignalsIt)
{
    start(true);
    Poco::Event event;
    // The reply queue is null and the event is the only way to report back, so any reply or repost
    // would be a surprise.
    Poco::AutoPtr<NotificationPeripheralCommand> done =
        new NotificationPeripheralCommand(TulBusManagerAutoConfig::CMD_PASS_DONE, {idBus}, {}, "", nullptr, &event);
    // The same result as for an unknown code, but without the refusal that an unknown code is
    // answered with.
    EXPECT_EQ(-123456, bus->busCommand(done));
    EXPECT_TRUE(event.tryWait(0));
    EXPECT_EQ(0, replies.size());
    EXPECT_EQ(0, busQueue.size());
}

TEST_F(BusCommandTest, ConfigurePassFinishesTheChosenRows)
{
    ScriptedScanner& s = start(true);
    // One row for each way through the pass: action 0 ends with -432, actions 20 and 40 with -1,
    // and action 30 goes to the details pass. The row with complete 1 is already finished and is
    // passed over.
    discovered("none", 0, 2);
    discovered("again", 20, 2);
    discovered("names", 40, 2);
    discovered("other", 20, 1);
    discovered("wait", 30, 2);
    s.devices["wait"] = {"Nobody", "Unknown", ""};

    ASSERT_GE(bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE)), 0);
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(0, answer->modifications);
    EXPECT_EQ("-432", inSession("SELECT complete FROM dv_mbus_discover WHERE address='none'"));
    EXPECT_EQ("-1", inSession("SELECT complete FROM dv_mbus_discover WHERE address='again'"));
    EXPECT_EQ("-1", inSession("SELECT complete FROM dv_mbus_discover WHERE address='names'"));
    EXPECT_EQ("1", inSession("SELECT complete FROM dv_mbus_discover WHERE address='other'")) << "not waiting: untouched";
    EXPECT_EQ("101", inSession("SELECT complete FROM dv_mbus_discover WHERE address='wait'")) << "the details pass ran";
    // The rows none, again, names and wait got a time stamp; other did not.
    EXPECT_EQ("4", rows("ts_complete IS NOT NULL"));
}

TEST_F(BusCommandTest, ConfigureCreatesTheDevicesThatHaveATemplate)
{
    // The template is looked up by the description of each row: manufacturer|product|version, with
    // the parts that are empty left out.
    start(true);
    // These three give Acme|Meter 3|2, Meter 3 and Acme|Meter 3, all of which lead to the
    // template. The next three differ from it in product, version or manufacturer.
    discovered("00a1", 10, 2, "Acme", "Meter 3", "2");
    discovered("00a2", 10, 2, "", "Meter 3", "");
    discovered("00a3", 10, 2, "Acme", "Meter 3", "");
    discovered("00b1", 10, 2, "", "Meter 9", "");
    discovered("00b2", 10, 2, "Acme", "Meter 3", "7");
    discovered("00b3", 10, 2, "Other", "Meter 3", "");

    ASSERT_GE(bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE)), 0);
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    // modifications counts the devices created, not the rows handled: six rows were finished,
    // three of them with a device.
    EXPECT_EQ(3, answer->modifications);
    for (const char* created: {"00a1", "00a2", "00a3"})
        EXPECT_EQ("1|1", inSession("SELECT complete || '|' || last_action_performed FROM dv_mbus_discover WHERE address='"
                                 + std::string(created) + "'")) << created;
    for (const char* refused: {"00b1", "00b2", "00b3"})
    {
        // Without a template the row ends with -101, and last_action_performed stays NULL because
        // nothing was carried out.
        EXPECT_EQ("-101", inSession("SELECT complete FROM dv_mbus_discover WHERE address='" + std::string(refused) + "'")) << refused;
        EXPECT_EQ("", inSession("SELECT last_action_performed FROM dv_mbus_discover WHERE address='" + std::string(refused) + "'"));
    }
    // Found again by its address, in upper case, under the address property.
    EXPECT_EQ("Heat meter 00A1", inSession("SELECT d.name FROM dv_device d, dv_x_property_value v WHERE v.id_dv_device=d.id_dv_device"
                                         " AND v.id_dv_x_property=51 AND v.value='00A1' AND d.id_dv_bus=" + std::to_string(idBus)));
}

TEST_F(BusCommandTest, ScanDetailsAndConfigureCreatesWhatHasATemplate)
{
    ScriptedScanner& s = start(true);
    s.devices["00a1"] = {"Acme", "Meter 3", "2"};
    s.devices["00C3"] = {"Nobody", "Unknown", "1"};

    ASSERT_EQ(1, bus->busCommand(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS_CONFIGURE)));
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(TulBusManagerAutoConfig::CMD_REPLY, answer->command);
    EXPECT_EQ(1, answer->modifications);
    // The details pass found a template, so the row moved from action 30 to 10, and the configure
    // pass then created the device.
    EXPECT_EQ("10|1|1", inSession("SELECT action || '|' || complete || '|' || last_action_performed FROM dv_mbus_discover WHERE address='00a1'"));
    // Without a template the row keeps action 30, so the configure pass creates nothing for it.
    EXPECT_EQ("30|101", inSession("SELECT action || '|' || complete FROM dv_mbus_discover WHERE address='00C3'"));
    EXPECT_EQ("1", inSession("SELECT COUNT(*) FROM dv_device WHERE template=0 AND id_dv_bus=" + std::to_string(idBus)));
    // Scan, details and configure run one after another, but the requester hears once, at the end.
    EXPECT_EQ(0, replies.size()) << "one answer";
}

TEST_F(BusCommandTest, AConfigureDuringARunningPassWaitsForItsEndWithoutHoldingTheBusThread)
{
    // The bus thread must keep answering the watchdog: the configure command returns after the
    // join limit at the latest, does nothing yet, and is carried out and answered once the pass
    // has ended.
    ScriptedScanner& s = holdPassOf(TulBusManagerAutoConfig::CMD_SCAN, "01");
    // Added after the scan has started, and with an address the scan does not find, so a change to
    // this row can come from the configure command alone.
    discovered("none", 0, 2);

    // 0 here means put off, not refused: no reply is waiting and the row still has complete 2.
    EXPECT_EQ(0, configureBesideThePass());
    EXPECT_FALSE(takeReply()) << "no answer before the configure pass ran";
    EXPECT_EQ("2", inSession("SELECT complete FROM dv_mbus_discover WHERE address='none'"));

    s.holdScan = false;
    // The scan is answered first. Both calls of reply() also hand the scanner's posts to the bus,
    // which nothing else does in this test.
    Poco::AutoPtr<NotificationPeripheralCommand> scanned = reply();
    ASSERT_TRUE(scanned);
    Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
    ASSERT_TRUE(answer) << "the configure command is carried out after the pass";
    EXPECT_EQ("", answer->resultText);
    EXPECT_EQ("-432", inSession("SELECT complete FROM dv_mbus_discover WHERE address='none'"));
}

TEST_F(BusCommandTest, AConfigureDuringAScanThatConfiguresLosesNeitherOfThem)
{
    ScriptedScanner& s = holdPassOf(TulBusManagerAutoConfig::CMD_SCAN_DETAILS_CONFIGURE, "00a1");
    // The result is not checked, since the helper itself fails the test if the command blocks;
    // what counts is that both commands are answered.
    configureBesideThePass();
    s.holdScan = false;

    std::vector<Poco::AutoPtr<NotificationPeripheralCommand>> answers;
    for (int i = 0; i < 2; ++i)
    {
        Poco::AutoPtr<NotificationPeripheralCommand> answer = reply();
        ASSERT_TRUE(answer) << "answer " << i;
        answers.push_back(answer);
    }
    EXPECT_EQ(1, answers[0]->modifications) << "the scan's own configure pass created the device";
    for (const auto& answer: answers)
        EXPECT_EQ("", answer->resultText);
    EXPECT_EQ("10|1|1", inSession("SELECT action || '|' || complete || '|' || last_action_performed FROM dv_mbus_discover WHERE address='00a1'"));
    // One device although two commands asked for configuring: the row was already finished when
    // the second one was carried out.
    EXPECT_EQ("1", inSession("SELECT COUNT(*) FROM dv_device WHERE template=0 AND id_dv_bus=" + std::to_string(idBus)));
}

TEST_F(BusCommandTest, DestroyingTheBusEndsALongDetailsPassAfterTheCurrentDevice)
{
    ScriptedScanner& s = start(true);
    for (const char* address: {"01", "02", "03", "04", "05"})
    {
        discovered(address, 30, 2);
        s.devices[address] = {"Acme", "Meter 3", "2"};
    }
    // Five reads of 100 ms would take at least half a second, so the reset below falls well inside
    // the pass.
    s.detailMs = 100;
    // Lives in the test because the scanner's own counters are gone after the reset; s must not be
    // used from then on either.
    std::atomic<int> read{0};
    s.detailCalls = &read;
    ASSERT_GE(bus->busCommand(command(TulBusManagerAutoConfig::CMD_CONFIGURE)), 0);
    while (read.load() == 0)
        Poco::Thread::sleep(1);

    bus.reset();
    // The read in progress is allowed to end, and one more may have begun between the loop above
    // and the cancel, hence 2 and not 1.
    EXPECT_LE(read.load(), 2);
    EXPECT_EQ("0", rows("action=-1")) << "a cancelled pass leaves no sentinel";
    EXPECT_EQ(0, busQueue.size()) << "and sends nothing";
}

TEST_F(BusCommandTest, CommandsReachTheScannerThroughTheBusLoopAndAreAnswered)
{
    // The bus manager's own loop hands the commands, and what its scanner posts back, to busCommand.
    ScriptedScanner& s = start(true);
    s.devices["00a1"] = {"Acme", "Meter 3", "2"};
    Poco::Thread thread;
    // From here busCommand is called on this thread, so the test reads replies directly; reply()
    // would take posts away from the loop.
    thread.start(*bus);

    busQueue.enqueueNotification(command(TulBusManagerAutoConfig::CMD_SCAN_DETAILS_CONFIGURE));
    Poco::AutoPtr<NotificationPeripheralCommand> answer(
        Poco::AutoPtr<Poco::Notification>(replies.waitDequeueNotification(10000)).cast<NotificationPeripheralCommand>());
    ASSERT_TRUE(answer);
    EXPECT_EQ(TulBusManagerAutoConfig::CMD_REPLY, answer->command);
    EXPECT_EQ(1, answer->modifications);
    EXPECT_EQ("1", inSession("SELECT COUNT(*) FROM dv_device WHERE template=0 AND id_dv_bus=" + std::to_string(idBus)));

    // Set before the commands are queued, so the first scan is still running when the loop reaches
    // the second. The refusal of the second therefore arrives before the answer of the first.
    s.holdScan = true;
    busQueue.enqueueNotification(command(TulBusManagerAutoConfig::CMD_SCAN));
    busQueue.enqueueNotification(command(TulBusManagerAutoConfig::CMD_SCAN));
    Poco::AutoPtr<NotificationPeripheralCommand> refusal(
        Poco::AutoPtr<Poco::Notification>(replies.waitDequeueNotification(10000)).cast<NotificationPeripheralCommand>());
    ASSERT_TRUE(refusal);
    EXPECT_EQ("Bus Scanner thread is busy", refusal->resultText);
    s.holdScan = false;
    answer = Poco::AutoPtr<Poco::Notification>(replies.waitDequeueNotification(10000)).cast<NotificationPeripheralCommand>();
    ASSERT_TRUE(answer);
    EXPECT_EQ("", answer->resultText);

    // Urgent notifications go to the front of the queue, so the loop stops without working through
    // what may still be waiting.
    busQueue.enqueueUrgentNotification(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
        ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
    // The loop must have ended before the test returns, because the thread object and then the bus
    // it runs are destroyed after that.
    EXPECT_TRUE(thread.tryJoin(10000));
}

} // namespace
