/*
 * Checks how TulPeripheralManager starts and stops its workers and buses and where it routes
 * subscriptions, commands, reads and writes. Most tests write bus, device and port rows, give the
 * scripted buses their options and then start the manager, whose static methods they call. The
 * outcome is read from the records of the buses, the replies queue, the console and the names of
 * the busy threads. The manager is shared by the whole process, so it has to be gone before the
 * next test begins. Work done on other threads is awaited with eventually(), while results that
 * must be there when a call returns are checked directly.
 */
#include "PeripheralFixture.h"

#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"

#include <Poco/Data/Statement.h>
#include <Poco/Event.h>
#include <Poco/Exception.h>
#include <Poco/Stopwatch.h>

#include <future>

using ZT::Peripherals::BUS_MBUS;
using ZT::Peripherals::BUS_MODBUS;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPeripheralCommand;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Platform::BusyThreadPool;
using ZT::Test::ConsoleCapture;
using ZT::Test::ScriptedBusManager;
using ZT::Test::eventually;
using ZT::Test::unsignedValue;
using ZT::Utility::Notification;

namespace {

// A worker holds a pool thread for as long as it runs, so an empty list means that all of them
// have ended. Tests compare the whole vector, so the order counts too: debounce, port link, the
// buses, then the poller.
std::vector<std::string> busyThreads()
{
    return BusyThreadPool::defaultPool().busyThreadNames();
}

class PeripheralManagerTest: public ZT::Test::PeripheralFixture
{
};

} // namespace

TEST_F(PeripheralManagerTest, AControllerWithoutBusesRunsTheThreeWorkers)
{
    start();
    EXPECT_EQ(busyThreads(), (std::vector<std::string>{"PM Debounce Manager", "PM Port Link Manager", "PM Poll Manager"}));
    // The list starts with one entry to tell the two modes apart: with true the three queues are
    // appended, 1 + 3 = 4, and with false the list is emptied first, which leaves 3.
    std::vector<Poco::NotificationQueue*> queues{nullptr};
    EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, true), 4);
    EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, false), 3);
    // The order of the queues is fixed as debounce, poller, port link, then the buses; other tests
    // pick queues by index and depend on it. It differs from the order of the threads.
    EXPECT_EQ(queues[2], ZT::Peripherals::KemPortLinkManager::getQueue());

    // Every listed queue is served: the watchdog's question is answered by each.
    for (Poco::NotificationQueue* pQueue: queues)
        pQueue->enqueueUrgentNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, &replies, nullptr));
    for (int i = 0; i < 3; ++i)
    {
        // The limit of 5 s turns a worker that does not answer into a null pointer and a failed
        // test instead of an endless wait.
        Poco::AutoPtr<Poco::Notification> pAnswer(replies.waitDequeueNotification(5000));
        ASSERT_FALSE(pAnswer.isNull());
        EXPECT_EQ(dynamic_cast<Notification&>(*pAnswer).action, Notification::SANITY_RESPONSE);
    }

    // Equal queue pointers show that the running workers were kept and not replaced.
    TulPeripheralManager::start(2);
    std::vector<Poco::NotificationQueue*> again;
    TulPeripheralManager::getAllQueues(again, false);
    EXPECT_EQ(again, queues) << "a second start changes nothing";
}

TEST_F(PeripheralManagerTest, BusesStartInStartOrderWithTheirPrioritiesAndBusNumbers)
{
    const int late = config.bus(BUS_MODBUS, 1);
    // Property 3 sets the start order. The bus created first gets "2" and the other "1", so a
    // start in order of rows or of bus numbers would be noticed.
    config.busProperty(late, 3, "2");
    const int early = config.bus(BUS_MODBUS, 2);
    config.busProperty(early, 3, "1");
    // Property 2 is the thread priority, and 4 is PRIO_HIGHEST in Poco. The other bus has no such
    // property and is expected at PRIO_LOWEST.
    config.busProperty(early, 2, "4");
    // A disabled bus must get neither a thread nor a queue: 3 workers + 2 buses make the 5 queues
    // counted below.
    config.bus(BUS_MODBUS, 3, false);

    ConsoleCapture console;
    start();
    EXPECT_EQ(busyThreads(),
        (std::vector<std::string>{"PM Debounce Manager", "PM Port Link Manager", "Modbus(2)", "Modbus(1)", "PM Poll Manager"}));
    EXPECT_NE(console.text().find("START BUS: Modbus(2)\nSTART BUS: Modbus(1)\n"), std::string::npos) << console.text();

    // The priority is recorded once the thread of the bus runs, which may be after the start has
    // returned; below 0 it is not there yet.
    ASSERT_TRUE(eventually([&] { return buses.bus(early)->threadPriority() >= 0 && buses.bus(late)->threadPriority() >= 0; }));
    EXPECT_EQ(buses.bus(early)->threadPriority(), Poco::Thread::PRIO_HIGHEST);
    EXPECT_EQ(buses.bus(late)->threadPriority(), Poco::Thread::PRIO_LOWEST);
    EXPECT_EQ(buses.bus(early)->busNr(), 2);

    std::vector<Poco::NotificationQueue*> queues;
    ASSERT_EQ(TulPeripheralManager::getAllQueues(queues, false), 5);
    std::vector<Poco::NotificationQueue*> modbus;
    ASSERT_EQ(TulPeripheralManager::getBusQueues(BUS_MODBUS, modbus), 2);
    // The bus queues follow the three workers, hence the offset of 3, and are in start order in
    // both lists.
    EXPECT_EQ(std::vector<Poco::NotificationQueue*>(queues.begin() + 3, queues.end()), modbus);
    EXPECT_EQ(TulPeripheralManager::getBusQueues(BUS_MBUS, modbus), 0);
}

TEST(PeripheralManagerStart, ABusKindWithoutBusManagerStopsTheStartWithCode604)
{
    ZT::Test::ScriptedBuses buses;
    // A known bus kind whose bus manager is taken out for the test.
    struct Removed
    {
        // Setting a creator returns the one it replaces. The destructor puts it back however the
        // test ends; otherwise later tests in the process would be left without this bus kind.
        ZT::Peripherals::Bus::TulBusManagerFactory::Creator creator =
            ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(BUS_MBUS, nullptr);
        ~Removed() { ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(BUS_MBUS, creator); }
    } removed;
    // Both ways to lack a bus manager are run: kind 4 has a row in the database but no bus
    // manager, and BUS_MBUS is a known kind whose creator is taken out. They must fail alike.
    for (int kind: {4, static_cast<int>(BUS_MBUS)})
    {
        ZT::Test::TestDatabase db;
        ZT::Test::PeripheralConfig config(db);
        // A usable bus comes first, so that the failed start also has to leave nothing of it
        // behind.
        config.bus(BUS_MODBUS, 1);
        if (kind == 4)
            db.exec("INSERT INTO dv_bus_type (id_dv_bus_type, name) VALUES (4, 'No such kind')");
        const int unknown = config.bus(kind, 2);

        // The counter belongs to the process, so it is compared with its value before the start
        // and not with zero.
        const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
        try
        {
            TulPeripheralManager::start(1);
            ADD_FAILURE() << "kind " << kind << " started";
            // Reached only if the start wrongly succeeds; the manager is then taken down so that
            // the next round does not meet a running one.
            TulPeripheralManager::stop();
            TulPeripheralManager::destroy();
        }
        catch (const Poco::NotImplementedException& e)
        {
            EXPECT_EQ(e.code(), 604);
            // The message carries its parameters after "@", separated by bars: the kind, then the
            // id of the bus, so kind 4 gives "@|4|" followed by that id.
            EXPECT_EQ(e.message(), "@|" + std::to_string(kind) + "|" + std::to_string(unknown));
        }
        std::vector<Poco::NotificationQueue*> queues;
        // A failed start must look like no start at all: no manager to list queues, no port link
        // queue, no busy thread.
        EXPECT_THROW(TulPeripheralManager::getAllQueues(queues, false), Poco::NullPointerException);
        EXPECT_EQ(ZT::Peripherals::KemPortLinkManager::getQueue(), nullptr);
        EXPECT_TRUE(busyThreads().empty());
        EXPECT_EQ(ZT::Utility::NotificationQueueWorker::startingWorkers(), before) << "no worker is left counted as starting";
    }
}

// The stop gives up on a bus that does not react, reports it and still ends the other workers, so
// one stuck bus cannot block the shutdown.
TEST_F(PeripheralManagerTest, AHungBusIsReportedFrozenAfterFiveSecondsAndTheOthersStillStop)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    start();
    ScriptedBusManager* pBus = buses.bus(idBus);
    pBus->hang();

    ConsoleCapture console;
    Poco::Stopwatch took;
    took.start();
    TulPeripheralManager::stop();
    took.stop();
    // The duration is printed and not checked, as it depends on the load of the machine.
    std::cerr << "stop with a hung bus took " << took.elapsed() / 1000 << " ms\n";
    EXPECT_NE(console.text().find(" Bus Modbus seems frozen"), std::string::npos) << console.text();
    // Only the hung bus still holds a thread; debounce, port link and poller are gone although the
    // bus did not answer.
    EXPECT_EQ(busyThreads(), std::vector<std::string>{"Modbus(1)"});

    // The stop request is still waiting in the queue of the bus, so once released the thread ends
    // without being asked again. This has to happen before the test ends, because the thread still
    // uses the bus.
    pBus->release();
    EXPECT_TRUE(eventually([] { return busyThreads().empty(); })) << "the bus takes its stop once it runs again";
}

TEST_F(PeripheralManagerTest, EveryWorkerIsAskedToStopBeforeTheWaitForAnyOfThem)
{
    // Two hung buses: the second gets its stop while the stop still waits for the first, so both
    // can take it within the one limit and neither is reported frozen.
    const int first = config.bus(BUS_MODBUS, 1);
    const int second = config.bus(BUS_MODBUS, 2);
    start();
    std::vector<Poco::NotificationQueue*> queues;
    ASSERT_EQ(TulPeripheralManager::getAllQueues(queues, false), 5) << "debounce, poller, port link and the two buses";
    // Index 4 is the second bus: three workers at 0 to 2, the first bus at 3.
    Poco::NotificationQueue& secondQueue = *queues[4];
    for (int idBus: {first, second})
        buses.bus(idBus)->hang();
    // Empty queues mean that both buses have taken their hang request. Whatever turns up in the
    // second queue afterwards can then only be the stop.
    ASSERT_TRUE(eventually([&] { return queues[3]->empty() && secondQueue.empty(); })) << "both buses block";

    std::string console;
    // The stop blocks while the buses hang, so it needs a thread of its own. The captured text is
    // stored before the future becomes ready and is read after the wait. Should the wait fail, the
    // destructor of the future still waits for the lambda, which keeps its references valid.
    std::future<void> stopped = std::async(std::launch::async, [&] {
        ConsoleCapture capture;
        TulPeripheralManager::stop();
        console = capture.text();
    });
    // This is an EXPECT and not an ASSERT, because the buses have to be released even if it fails.
    EXPECT_TRUE(eventually([&] { return !secondQueue.empty(); })) << "the second bus was asked to stop";
    for (int idBus: {first, second})
        buses.bus(idBus)->release();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(console.find("seems frozen"), std::string::npos) << console;
    EXPECT_TRUE(busyThreads().empty());
}

TEST_F(PeripheralManagerTest, DestroyAfterStopReleasesEverything)
{
    config.bus(BUS_MODBUS, 1);
    start();
    TulPeripheralManager::stop();
    EXPECT_TRUE(busyThreads().empty()) << "stop returns once every worker has ended";
    TulPeripheralManager::destroy();
    // The manager is already gone, so the fixture is told that nothing is left for it to take
    // down.
    started = false;
    EXPECT_EQ(ZT::Peripherals::KemPortLinkManager::getQueue(), nullptr);
    // Without a manager the notification is refused with false; no exception is raised.
    EXPECT_FALSE(TulPeripheralManager::enqueueNotification(new Notification, false, true));
}

TEST_F(PeripheralManagerTest, SubscriptionsReachTheWorkersAndBusesThatPublishTheirFilter)
{
    // The options decide which filters a bus is told about: publishCOV brings COV_EVENT,
    // DEBOUNCED_VALUE and PULSE, a passthrough port brings ADD and REMOVE, and autoConfigure
    // brings DEVICE_CREATED.
    ScriptedBusManager::Options router;
    router.publishCOV = true;
    ScriptedBusManager::Options master;
    master.passthroughPort = ZT::Peripherals::DataPassthroughPort(40, -1);
    ScriptedBusManager::Options scanner;
    scanner.autoConfigure = true;
    const int idRouter = config.bus(BUS_MODBUS, 1);
    const int idMaster = config.bus(BUS_MODBUS, 2);
    const int idScanner = config.bus(BUS_MODBUS, 3);
    // A bus without options serves as the counter-check: it must receive no subscription at all.
    const int idPlain = config.bus(BUS_MODBUS, 4);
    buses.configure(idRouter, router);
    buses.configure(idMaster, master);
    buses.configure(idScanner, scanner);
    start();

    for (Notification::ACTION filter: {Notification::COV_EVENT, Notification::DEBOUNCED_VALUE, Notification::PULSE, Notification::ADD,
             Notification::REMOVE, Notification::DEVICE_CREATED, Notification::WRITE})
    {
        subscribe(subscriber, filter);
    }
    // An unsubscription takes the same way as the subscription, so it must turn up at the router
    // bus and at no other bus.
    EXPECT_TRUE(TulPeripheralManager::enqueueNotification(
        new Notification(Notification::UNSUBSCRIBE, Notification::PULSE, &subscriber, nullptr), true, true));

    using Subscription = std::pair<Notification::ACTION, Notification::ACTION>;
    // The lists are compared in order of arrival, so the unsubscription must come after the
    // subscription it ends. WRITE is accepted as a filter but reaches none of the buses.
    const std::vector<Subscription> routerGets{{Notification::SUBSCRIBE, Notification::COV_EVENT},
        {Notification::SUBSCRIBE, Notification::DEBOUNCED_VALUE}, {Notification::SUBSCRIBE, Notification::PULSE},
        {Notification::UNSUBSCRIBE, Notification::PULSE}};
    const std::vector<Subscription> masterGets{{Notification::SUBSCRIBE, Notification::ADD}, {Notification::SUBSCRIBE, Notification::REMOVE}};
    const std::vector<Subscription> scannerGets{{Notification::SUBSCRIBE, Notification::DEVICE_CREATED}};
    EXPECT_TRUE(eventually([&] { return buses.bus(idRouter)->subscriptions() == routerGets; }));
    EXPECT_TRUE(eventually([&] { return buses.bus(idMaster)->subscriptions() == masterGets; }));
    EXPECT_TRUE(eventually([&] { return buses.bus(idScanner)->subscriptions() == scannerGets; }));
    // Checked after the other buses have received theirs, so a subscription sent here by mistake
    // has had time to arrive.
    EXPECT_TRUE(buses.bus(idPlain)->subscriptions().empty());

    std::vector<Poco::NotificationQueue*> routers;
    // Of the four buses, just the one with publishCOV counts as a router.
    ASSERT_EQ(TulPeripheralManager::getRouterQueues(routers), 1);

    // These filters are refused with an exception and not with false. The message is the same for
    // all three, so the filter cannot be told from it.
    for (Notification::ACTION filter: {Notification::UNDEFINED, Notification::RESULT, Notification::SANITY_RESPONSE})
    {
        try
        {
            TulPeripheralManager::enqueueNotification(new Notification(Notification::SUBSCRIBE, filter, &subscriber, nullptr), false, true);
            ADD_FAILURE() << "filter " << filter << " was routed";
        }
        catch (const Poco::NullPointerException& e)
        {
            EXPECT_EQ(e.code(), 605);
            EXPECT_EQ(e.message(), "@|9");
        }
    }
}

TEST_F(PeripheralManagerTest, BusCommandsReachTheBusesTheyNameOrComeBackAtOnce)
{
    const int first = config.bus(BUS_MODBUS, 1);
    const int second = config.bus(BUS_MODBUS, 2);
    start();

    // The second argument names bus ids and the third bus kinds. A command by kind is resolved to
    // the ids of the running buses of that kind, which are written back into busIds. The AutoPtr
    // keeps the command alive so that these fields can be read after it was handed over.
    Poco::AutoPtr<NotificationPeripheralCommand> pByKind(
        new NotificationPeripheralCommand(1, {}, {BUS_MODBUS}, "", nullptr, nullptr));
    EXPECT_TRUE(TulPeripheralManager::enqueueNotification(pByKind, false, true));
    EXPECT_EQ(pByKind->deliveredCount, 2);
    EXPECT_EQ(pByKind->busIds, (std::vector<int>{first, second}));

    Poco::AutoPtr<NotificationPeripheralCommand> pById(new NotificationPeripheralCommand(2, {second}, {}, "", nullptr, nullptr));
    EXPECT_TRUE(TulPeripheralManager::enqueueNotification(pById, false, true));
    EXPECT_EQ(pById->deliveredCount, 1);
    // The second bus gets the command by kind and then the one by id, in that order; the first bus
    // gets only the command by kind.
    EXPECT_TRUE(eventually([&] { return buses.bus(second)->commands() == std::vector<int>{1, 2}; }));
    EXPECT_TRUE(eventually([&] { return buses.bus(first)->commands() == std::vector<int>{1}; }));

    Poco::Event answered;
    ConsoleCapture console;
    Poco::AutoPtr<NotificationPeripheralCommand> pNobody(new NotificationPeripheralCommand(3, {99}, {}, "", &replies, &answered));
    // Set to a value other than 0 to show that an undeliverable command comes back with its count
    // reset.
    pNobody->modifications = 5;
    EXPECT_TRUE(TulPeripheralManager::enqueueNotification(pNobody, false, true));
    EXPECT_EQ(pNobody->deliveredCount, 0);
    EXPECT_EQ(pNobody->modifications, 0);
    // A wait of 0 ms succeeds only if the event was set before the call returned. A caller waiting
    // for a bus that does not exist is thus released at once and does not run into its timeout.
    EXPECT_TRUE(answered.tryWait(0));
    Poco::AutoPtr<Poco::Notification> pBack(replies.waitDequeueNotification(1000));
    // The very same object comes back, not a copy, so the caller can recognise its command by the
    // pointer.
    EXPECT_EQ(pBack.get(), pNobody.get());
    EXPECT_FALSE(console.text().empty());
}

TEST_F(PeripheralManagerTest, GetValueAsksTheBusAndReportsItsFailures)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    const int device = config.device(idBus);
    const int good = config.port(device);
    const int failing = config.port(device);
    // The database knows this port but the bus has no value for it, so the refusal comes from the
    // bus and not from the routing.
    const int unknownToBus = config.port(device);
    ScriptedBusManager::Options options;
    options.values[good] = unsignedValue(42);
    DataPortValue broken;
    broken.setError22(ZT::Peripherals::VR_OPEN_LOOP);
    options.values[failing] = broken;
    buses.configure(idBus, options);
    start();

    DataPortValue value;
    EXPECT_EQ(TulPeripheralManager::getValue(good, value, true, Notification::READ), 0);
    EXPECT_EQ(value.getUInt32(false), 42u);
    EXPECT_EQ(TulPeripheralManager::getValueType(good), DataPortValue::VT_UNSIGNED);

    // Code 3 means that the read failed; the value then holds the reason, here the one the bus
    // gave.
    EXPECT_EQ(TulPeripheralManager::getValue(failing, value, false, Notification::READ), 3);
    EXPECT_EQ(value.getValueType(), DataPortValue::VT_ERROR);
    EXPECT_EQ(value.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_OPEN_LOOP));

    EXPECT_EQ(TulPeripheralManager::getValue(unknownToBus, value, false, Notification::READ), 3);
    EXPECT_EQ(value.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_CONFIGURATION_ERROR));
    // There is no type to report without a value from the bus; the call throws and does not return
    // VT_ERROR.
    EXPECT_THROW(TulPeripheralManager::getValueType(unknownToBus), Poco::NotFoundException);

    // An unsuitable action is a mistake of the caller and raises an exception, unlike a failed
    // read, which gives a return code.
    EXPECT_THROW(TulPeripheralManager::getValue(good, value, true, Notification::WRITE), Poco::InvalidArgumentException);

    // 1 says that the write was put into the queue of the bus, not that it was carried out, hence
    // the wait for its record.
    EXPECT_EQ(TulPeripheralManager::setValue(good, unsignedValue(7), false), 1);
    EXPECT_TRUE(eventually([&] { return buses.bus(idBus)->writes().size() == 1; }));
    EXPECT_EQ(buses.bus(idBus)->writes()[0].idPort, static_cast<unsigned int>(good));
    EXPECT_EQ(buses.bus(idBus)->writes()[0].getUInt32(false), 7u);
}

TEST_F(PeripheralManagerTest, APortThatNoBusServesIsRefusedAndLogged)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    const int offBus = config.bus(BUS_MODBUS, 2, false);
    const int disabledPort = config.port(config.device(idBus), 0, 0, false);
    const int portOfDisabledBus = config.port(config.device(offBus));
    start();
    auto pLog = std::make_unique<ZT::Utility::KemLogSystem>("BACnet Server", 1);
    ZT::Utility::KemLogSystem::pLogger = pLog.get();

    // A disabled port on a running bus, an enabled port on a disabled bus and an id without a row
    // are treated alike: code 3 with a configuration error.
    for (int idPort: {disabledPort, portOfDisabledBus, 999})
    {
        DataPortValue value;
        EXPECT_EQ(TulPeripheralManager::getValue(idPort, value, true, Notification::READ), 3) << idPort;
        EXPECT_EQ(value.getValueType(), DataPortValue::VT_ERROR);
        EXPECT_EQ(value.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_CONFIGURATION_ERROR));
    }
    EXPECT_EQ(TulPeripheralManager::setValue(999, unsignedValue(1), false), -1);
    // A notification without values names no port. It is refused, and the list of log entries
    // below has none for it.
    Poco::AutoPtr<NotificationPortValue> pEmpty(new NotificationPortValue);
    pEmpty->action = Notification::WRITE;
    EXPECT_FALSE(TulPeripheralManager::enqueueNotification(pEmpty, false, true)) << "a port value without values";
    Poco::AutoPtr<ZT::Peripherals::NotificationApduGw> pGateway(new ZT::Peripherals::NotificationApduGw(ZT::Peripherals::DataApduGwCmd::APDU_REQUEST));
    pGateway->cmd.passthroughPort.idDvPort = 998;
    EXPECT_FALSE(TulPeripheralManager::enqueueNotification(pGateway, false, true));

    // The static pointer is cleared before its object is destroyed, so nothing can log into a
    // deleted object. The entries are read only after that.
    ZT::Utility::KemLogSystem::pLogger = nullptr;
    pLog.reset();
    // One entry per refused request, as port id and a second number: 1 for the reads, 2 for the
    // write and the gateway request.
    EXPECT_EQ(db.loggedParams(603), (std::vector<std::string>{std::to_string(disabledPort) + "/1", std::to_string(portOfDisabledBus) + "/1", "999/1",
                          "999/2", "998/2"}));
}

TEST_F(PeripheralManagerTest, AChangeOfARouteIsInForceAtTheNextRead)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    const int offBus = config.bus(BUS_MODBUS, 2, false);
    const int device = config.device(idBus);
    const int idPort = config.port(device);
    const int portOfOffBus = config.port(config.device(offBus));
    ScriptedBusManager::Options options;
    options.values[idPort] = unsignedValue(42);
    // The running bus gets a value for this port in advance, so that it can answer as soon as the
    // port is moved to it.
    options.values[portOfOffBus] = unsignedValue(42);
    buses.configure(idBus, options);
    start();

    const auto served = [](int port) {
        DataPortValue value;
        return TulPeripheralManager::getValue(port, value, false, Notification::READ) == 0 && value.getUInt32(false) == 42u;
    };
    // Each change is followed by two reads: the first reads the route anew, the second is served from what was kept.
    const std::string portRow = " WHERE id_dv_port=" + std::to_string(idPort);
    const std::string deviceRow = " WHERE id_dv_device=" + std::to_string(device);
    const std::string busRow = " WHERE id_dv_bus=" + std::to_string(idBus);
    // The changes build on each other: every step that breaks the route is followed by one that
    // restores it, so each pair starts from a served port. Port, device and bus are switched in
    // turn, since a route depends on all three rows.
    const struct
    {
        const char* what;
        std::string sql;
        bool servedAfter;
    } changes[] = {
        {"the port off", "UPDATE dv_port SET enabled=0" + portRow, false},
        {"the port on", "UPDATE dv_port SET enabled=1" + portRow, true},
        {"the device off", "UPDATE dv_device SET enabled=0" + deviceRow, false},
        {"the device on", "UPDATE dv_device SET enabled=1" + deviceRow, true},
        {"the bus off", "UPDATE dv_bus SET enabled=0" + busRow, false},
        {"the bus on", "UPDATE dv_bus SET enabled=1" + busRow, true},
        {"the port moved to a bus that does not run", "UPDATE dv_port SET id_dv_device=(SELECT id_dv_device FROM dv_port WHERE id_dv_port="
            + std::to_string(portOfOffBus) + ")" + portRow, false},
        {"the port moved back", "UPDATE dv_port SET id_dv_device=" + std::to_string(device) + portRow, true},
    };
    // The two reads before the first change make sure that a route is already kept; a change that
    // failed to discard it would show up as a port that is still served.
    ASSERT_TRUE(served(idPort));
    ASSERT_TRUE(served(idPort));
    for (const auto& change: changes)
    {
        db.exec(change.sql);
        EXPECT_EQ(served(idPort), change.servedAfter) << change.what;
        EXPECT_EQ(served(idPort), change.servedAfter) << change.what << ", read again";
    }

    // A port of a bus that does not run is refused for as long as it is so, and served once it is moved.
    EXPECT_FALSE(served(portOfOffBus));
    EXPECT_FALSE(served(portOfOffBus));
    db.exec("UPDATE dv_port SET id_dv_device=" + std::to_string(device) + " WHERE id_dv_port=" + std::to_string(portOfOffBus));
    EXPECT_TRUE(served(portOfOffBus));

    // A transaction rolled back takes its change of the route with it.
    db.session().begin(nullptr, 0);
    db.exec("UPDATE dv_port SET enabled=0" + portRow);
    // The read within the transaction makes the manager keep the refusal. The rollback has to
    // discard it, or the port would stay refused although its row is enabled again.
    EXPECT_FALSE(served(idPort));
    db.session().rollback(0);
    EXPECT_TRUE(served(idPort));
}

TEST_F(PeripheralManagerTest, ADeadBusMakesGetValueFailWithinItsBound)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    const int idPort = config.port(config.device(idBus));
    ScriptedBusManager::Options options;
    options.values[idPort] = unsignedValue(1);
    buses.configure(idBus, options);
    start();

    // The bus thread ends; its queue stays and nobody will answer what is put there.
    std::vector<Poco::NotificationQueue*> queues;
    TulPeripheralManager::getBusQueues(BUS_MODBUS, queues);
    // The stop goes straight into the queue of the bus, past the manager, which therefore still
    // routes reads to a bus that no longer runs.
    queues[0]->enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
    // Three busy threads are left: debounce, port link and poller. Reading earlier could still
    // find the bus alive.
    ASSERT_TRUE(eventually([] { return busyThreads().size() == 3; }));

    DataPortValue value;
    Poco::Stopwatch took;
    took.start();
    // The route exists but nobody answers, so the call has to end by its own time limit, with a
    // communication failure and not the configuration error of a port without a route.
    EXPECT_EQ(TulPeripheralManager::getValue(idPort, value, false, Notification::READ), 3);
    std::cerr << "getValue of a dead bus returned after " << took.elapsed() / 1000 << " ms\n";
    EXPECT_EQ(value.getValueType(), DataPortValue::VT_ERROR);
    EXPECT_EQ(value.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_COMMUNICATION_FAILURE));
}

TEST_F(PeripheralManagerTest, ActivatePublishingReachesThePollerAndEveryBus)
{
    const int idBus = config.bus(BUS_MODBUS, 1);
    start();
    // The bus counts the request; what the poller sends out on it is checked in the poller tests.
    TulPeripheralManager::activatePublishing();
    EXPECT_TRUE(eventually([&] { return buses.bus(idBus)->activations() == 1; }));
}

TEST_F(PeripheralManagerTest, PassthroughPortsComeFromTheBusOfTheId)
{
    ScriptedBusManager::Options master;
    master.passthroughPort = ZT::Peripherals::DataPassthroughPort(40, 2);
    const int idMaster = config.bus(BUS_MODBUS, 1);
    buses.configure(idMaster, master);
    start();
    // Port 40 and address 2 come from the options of the bus and not from the second argument. An
    // id without a bus gives the port -1.
    EXPECT_EQ(TulPeripheralManager::getPassthroughPort(idMaster, 5).idDvPort, 40);
    EXPECT_EQ(TulPeripheralManager::getPassthroughPort(idMaster, 5).serialAddress, 2);
    EXPECT_EQ(TulPeripheralManager::getPassthroughPort(idMaster + 1, 5).idDvPort, -1);
}

TEST(PeripheralManagerController, TheActiveControllerIsTheOneThatIsItsOwnParent)
{
    ZT::Test::TestDatabase db;
    EXPECT_EQ(TulPeripheralManager::getActiveControllerId(), -1);
    // One row per case: 3 is its own parent but inactive, 4 is active but a child of 3, and 5 is
    // both active and its own parent. Only 5 meets both conditions; with an empty table the result
    // is -1.
    db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (3, 'Parent', 3, 0), (4, 'Child', 3, 1), (5, 'Active', 5, 1)");
    EXPECT_EQ(TulPeripheralManager::getActiveControllerId(), 5);
}

TEST_F(PeripheralManagerTest, AStopRunningThroughTheRouterStopsEveryWorker)
{
    config.bus(BUS_MODBUS, 1);
    start();
    EXPECT_TRUE(TulPeripheralManager::enqueueNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr), true, true));
    // Checked without waiting: the call must return only after the workers have ended, as stop
    // does.
    EXPECT_TRUE(busyThreads().empty());
}

TEST(PeripheralManagerWithoutManager, RoutesNothingAndStopsNothing)
{
    Poco::NotificationQueue subscriber;
    EXPECT_FALSE(TulPeripheralManager::enqueueNotification(
        new Notification(Notification::SUBSCRIBE, Notification::COV_EVENT, &subscriber, nullptr), false, true));
    // Each of these calls must return quietly when there is no manager, so a shutdown can run them
    // whether or not a start came before.
    TulPeripheralManager::activatePublishing();
    TulPeripheralManager::stop();
    TulPeripheralManager::destroy();
    // A negative controller id creates no manager, as the exception for the queue list shows.
    TulPeripheralManager::start(-1);
    std::vector<Poco::NotificationQueue*> queues;
    EXPECT_THROW(TulPeripheralManager::getAllQueues(queues, false), Poco::NullPointerException);
    EXPECT_EQ(TulPeripheralManager::getRouterQueues(queues), 0);
    EXPECT_EQ(TulPeripheralManager::getPassthroughPort(1, 1).idDvPort, -1);
    DataPortValue value;
    // Without a manager a read fails like one of a port without a route, so callers need no
    // separate case for it.
    EXPECT_EQ(TulPeripheralManager::getValue(1, value, true, Notification::READ), 3);
    EXPECT_EQ(value.getUInt32(false), static_cast<unsigned int>(ZT::Peripherals::VR_CONFIGURATION_ERROR));
}
