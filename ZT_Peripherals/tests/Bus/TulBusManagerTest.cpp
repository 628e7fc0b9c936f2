/*
 * Runs the bus manager's queue loop against registers held in memory and checks both the answers
 * and the recorded bus accesses. A test configures ports, creates the bus, presets registers and
 * failures, starts the loop and then queues requests. Presetting needs create() first, because the
 * bus pointer is empty until then. The loop serves its queue in order and answers a read in the
 * request object itself. An empty read, readEvent({}), therefore serves as a barrier: once it
 * returns, the entries queued before it have been handled and their effects can be checked.
 */
#include "BusBaseFixture.h"

#include "KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include <Poco/Exception.h>

using namespace ZT::Test;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::NotificationPortValue;
using ZT::Peripherals::Bus::TulBusManager;
using ZT::Utility::Notification;

class BusLoopTest: public BusBaseFixture
{
};

// Port 4242 is not configured and stands between two good ones, so the answer has to keep the
// order of the request. One bad value marks the whole answer as failed, yet the other two values
// still arrive; the bad one carries reliability 10.
TEST_F(BusLoopTest, AReadAnswersEachValueAndMarksTheUnconfiguredOne)
{
    const int a = rootPort(2, DataPortValue::VT_UNSIGNED);
    const int c = rootPort(1, DataPortValue::VT_UNSIGNED);
    create();
    bus->setRegister(a, "0102");
    bus->setRegister(c, "07");
    start();

    NotificationPortValue::Ptr pAnswer = readEvent({a, 4242, c});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->action, Notification::RESULT) << "answered in the request itself";
    EXPECT_TRUE(pAnswer->failed);
    ASSERT_EQ(pAnswer->ports.size(), 3u);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 0x0102u);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[1]), 10u);
    EXPECT_EQ(pAnswer->ports[2].getUInt32(true), 7u);
}

// A result code within range is passed on as the reliability, as 3 is here. A negative code, one
// above 65535, an exception and a register of the wrong length all become 7.
TEST_F(BusLoopTest, FailuresOfThePrimitivesBecomeReliabilitiesAndTheBusGoesOn)
{
    struct Case
    {
        const char* what;
        RegisterBusManager::Failure failure;
        unsigned int reliability;
    };
    std::vector<Case> cases(5);
    cases[0] = {"negative code", {}, 7};
    cases[0].failure.result = -5;
    cases[1] = {"code in range", {}, 3};
    cases[1].failure.result = 3;
    cases[2] = {"code above 65535", {}, 7};
    cases[2].failure.result = 70000;
    cases[3] = {"exception of the primitive", {}, 7};
    cases[3].failure.throwIo = true;
    cases[4] = {"register of the wrong length for the mask", {}, 7};
    cases[4].failure.deliverOctets = 3;

    const int root = rootPort(2, DataPortValue::VT_UNSIGNED);
    std::vector<int> ports;
    // Each case gets its own three-bit field in the same two-octet root, so a failure set for one
    // port leaves the others alone and the value has to pass through the mask.
    for (std::size_t i = 0; i < cases.size(); ++i)
        ports.push_back(fieldPort(root, 4, 3, DataPortValue::VT_UNSIGNED, 2));
    create();
    bus->setRegister(root, "FFFF");
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        bus->failRead(static_cast<unsigned int>(ports[i]), cases[i].failure);
        bus->failWrite(static_cast<unsigned int>(ports[i]), cases[i].failure);
    }
    start();

    NotificationPortValue::Ptr pAnswer = readEvent(ports);
    ASSERT_TRUE(pAnswer);
    EXPECT_TRUE(pAnswer->failed);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(reliabilityOf(pAnswer->ports[i]), cases[i].reliability) << cases[i].what << " (read)";

    std::vector<std::pair<int, DataPortValue>> values;
    for (int id: ports)
        values.emplace_back(id, unsignedValue(1));
    NotificationPortValue::Ptr pWrite = write(values);
    EXPECT_TRUE(pWrite->failed);
    // Leaves out the last case: a delivery of the wrong length is a failure of reading and has no
    // counterpart in a write.
    for (std::size_t i = 0; i + 1 < cases.size(); ++i)
        EXPECT_EQ(reliabilityOf(pWrite->ports[i]), cases[i].reliability) << cases[i].what << " (write)";

    // Configured only now, while the loop is running, so the read also shows that a port added
    // later is found.
    const int healthy = rootPort(1, DataPortValue::VT_UNSIGNED);
    bus->setRegister(healthy, "2A");
    NotificationPortValue::Ptr pLater = readEvent({healthy});
    ASSERT_TRUE(pLater) << "the bus still serves its queue";
    EXPECT_EQ(pLater->ports[0].getUInt32(true), 42u);
    EXPECT_EQ(bus->stops(), 0);
}

// Repeats one failing read 200 times. The caller must get the reason each time, while the console
// gets only a limited number of lines.
TEST_F(BusLoopTest, AFailureRepeatedByEveryReadWritesAFewLinesNotOneARead)
{
    const int port = rootPort(2, DataPortValue::VT_UNSIGNED);
    create();
    RegisterBusManager::Failure failure;
    failure.throwIo = true;
    bus->failRead(static_cast<unsigned int>(port), failure);
    start();
    testing::internal::CaptureStdout();
    const Poco::Timestamp begin;
    for (int i = 0; i < 200; ++i)
    {
        NotificationPortValue::Ptr pAnswer = readEvent({port});
        ASSERT_TRUE(pAnswer) << i;
        ASSERT_EQ(reliabilityOf(pAnswer->ports[0]), 7u) << "every read still says why: " << i;
    }
    const std::string console = testing::internal::GetCapturedStdout();
    const long long seconds = begin.elapsed() / 1000000;
    std::size_t lines = 0;
    // Moves on one character after each match, so each occurrence of the text is counted once.
    for (std::size_t at = console.find(" failed: "); at != std::string::npos; at = console.find(" failed: ", at + 1))
        ++lines;
    // A few lines a second of the kind, however long the reads took.
    EXPECT_LE(lines, static_cast<std::size_t>(5 * (seconds + 2))) << seconds << " s:\n" << console;
}

TEST_F(BusLoopTest, ABitFieldThatDoesNotFitFailsOnlyItsValue)
{
    const int root = rootPort(1, DataPortValue::VT_UNSIGNED);
    // Eight bits from offset 4 would reach bit 11, but a one-octet register ends at bit 7. The
    // field fails with 10, and the root in the same request is still read.
    const int tooWide = fieldPort(root, 4, 8, DataPortValue::VT_UNSIGNED, 1);
    create();
    bus->setRegister(root, "5A");
    start();
    NotificationPortValue::Ptr pAnswer = readEvent({tooWide, root});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[0]), 10u) << "a configuration the bus cannot serve";
    EXPECT_EQ(pAnswer->ports[1].getUInt32(true), 0x5Au);
}

TEST_F(BusLoopTest, AnUnknownActionIsDroppedAndTheBusGoesOn)
{
    const int port = rootPort(1, DataPortValue::VT_UNSIGNED);
    create();
    bus->setRegister(port, "09");
    start();
    // PULSE is an action this loop does not serve. The request is queued ahead of a normal read,
    // so when that read is answered the odd one has already been handled and its failed flag can
    // be checked.
    NotificationPortValue::Ptr pOdd = request(Notification::PULSE, {port});
    queue.enqueueNotification(pOdd);
    NotificationPortValue::Ptr pAnswer = readEvent({port});
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 9u);
    EXPECT_TRUE(pOdd->failed);
    EXPECT_EQ(bus->stops(), 0);
}

TEST_F(BusLoopTest, ABrokenBusStopsWithItsConsoleLineAndPassesTheException)
{
    const int port = rootPort(1, DataPortValue::VT_UNSIGNED);
    create();
    RegisterBusManager::Failure broken;
    broken.breakBus = true;
    bus->failRead(static_cast<unsigned int>(port), broken);
    // Both requests are queued before run(), because run() occupies the test's own thread until it
    // throws. The first one breaks the bus and the second must stay in the queue, which gives the
    // size of 1 below.
    queue.enqueueNotification(request(Notification::READ, {port}));
    queue.enqueueNotification(request(Notification::READ, {port}));

    ConsoleCapture console;
    try
    {
        // Called directly and not through start(), so that the exception comes out in this thread,
        // where the test can catch it.
        bus->run();
        FAIL() << "run() returned";
    }
    catch (const Poco::Exception& exc)
    {
        EXPECT_NE(exc.displayText().find("register file gone"), std::string::npos) << exc.displayText();
    }
    EXPECT_EQ(bus->stops(), 1);
    EXPECT_NE(console.text().find("caused exception: "), std::string::npos) << console.text();
    EXPECT_NE(console.text().find(". Bus Manager will be stopped"), std::string::npos);
    EXPECT_EQ(queue.size(), 1) << "the second request was not served";
}

// READ_TYPED is answered from the configuration alone: the values carry the port's id and type,
// and no register is read. The id 31337 has no port and gets reliability 10, as in an ordinary
// read.
TEST_F(BusLoopTest, ReadTypedGivesEmptyValuesOfTheTypesWithoutTouchingTheBus)
{
    const int real = rootPort(4, DataPortValue::VT_REAL);
    const int text = rootPort(8, DataPortValue::VT_CHARACTER_STRING);
    start();
    NotificationPortValue::Ptr pAnswer = readEvent({real, text, 31337}, Notification::READ_TYPED);
    ASSERT_TRUE(pAnswer);
    EXPECT_EQ(pAnswer->ports[0].getValueType(), DataPortValue::VT_REAL);
    EXPECT_EQ(pAnswer->ports[0].idPort, static_cast<unsigned int>(real));
    EXPECT_EQ(pAnswer->ports[1].getValueType(), DataPortValue::VT_CHARACTER_STRING);
    EXPECT_EQ(reliabilityOf(pAnswer->ports[2]), 10u);
    EXPECT_TRUE(bus->reads().empty());
}

TEST_F(BusLoopTest, AnswersGoToTheReplyQueueOrToTheResultSubscribers)
{
    const int port = rootPort(1, DataPortValue::VT_UNSIGNED);
    Poco::NotificationQueue results;
    Poco::NotificationQueue covs;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers{
        {&covs, Notification::COV_EVENT}, {&results, Notification::RESULT}};
    create(false, -1, &subscribers);
    bus->setRegister(port, "11");
    start();

    Poco::NotificationQueue replies;
    // The first request names a reply queue and the second names neither queue nor event. Only the
    // second may reach the RESULT subscriber, so a count of 2 there would mean that the first was
    // delivered twice.
    NotificationPortValue::Ptr pAsked(request(Notification::READ, {port}));
    pAsked->responseQueue = &replies;
    queue.enqueueNotification(pAsked);
    queue.enqueueNotification(request(Notification::READ, {port}));
    readEvent({});

    // dequeueNotification does not wait and returns null on an empty queue, so it relies on the
    // barrier above. The AutoPtr takes over the reference it hands out.
    Poco::AutoPtr<Poco::Notification> pReply(replies.dequeueNotification());
    auto* pValues = dynamic_cast<NotificationPortValue*>(pReply.get());
    ASSERT_TRUE(pValues);
    EXPECT_EQ(pValues->id, pAsked->id);
    EXPECT_EQ(pValues->action, Notification::RESULT);
    EXPECT_EQ(pValues->ports[0].getUInt32(true), 0x11u);
    EXPECT_EQ(results.size(), 1) << "a request without queue or event goes to the RESULT subscribers";
    EXPECT_EQ(covs.size(), 0);
}

// Offsets count from the most significant bit of the first octet, and only the octet that holds
// the field is written. Offset 0 is 0x80 of the first octet: 0x12 becomes 0x92. Offset 9 is 0x40
// of the second: 0x34 becomes 0x74. The second write takes the other bits from the remembered
// register, so the root is read once.
TEST_F(BusLoopTest, TwoBitWritesShareOneReadOfTheRootRegister)
{
    const int root = rootPort(2, DataPortValue::VT_UNSIGNED);
    const int high = fieldPort(root, 0, 1, DataPortValue::VT_UNSIGNED, 2);
    const int low = fieldPort(root, 9, 1, DataPortValue::VT_UNSIGNED, 2);
    create();
    bus->setRegister(root, "1234");
    start();

    write({{high, unsignedValue(1)}});
    write({{low, unsignedValue(1)}});

    const std::vector<RegisterBusManager::Access> writes = bus->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(hex(writes[0].octets), "92");
    EXPECT_EQ(hex(writes[1].octets), "74") << "the sibling in the higher octet merges into what was written";
    ASSERT_EQ(bus->reads().size(), 1u) << "only the first write reads the root";
    EXPECT_EQ(bus->reads()[0].idPort, static_cast<unsigned int>(root));
    EXPECT_EQ(hex(bus->getRegister(root)), "9274");
}

TEST_F(BusLoopTest, AFieldValueLandsOnTheFieldsBits)
{
    struct Case
    {
        int offset;
        int count;
        unsigned int value;
        const char* before;
        const char* sent;
    };
    const Case cases[] = {
        {3, 1, 1, "00", "10"},          // one bit at offset 3 is 0x10
        {4, 2, 3, "81", "8D"},          // two bits 4 and 5, the other bits kept
        {4, 2, 1, "FF", "F7"},          // the value's lowest bit is the field's last bit
        {6, 4, 0xF, "0000", "03C0"},    // across an octet boundary
    };
    for (const Case& c: cases)
    {
        SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.count));
        // Clears the remembered registers, so the merge of each case starts from its own preset
        // contents. It is called on the class, and in the first round there is no bus object yet.
        ZT::Peripherals::Bus::TulBusManager::forgetWrittenRegisters();
        // Two hex digits make one octet: "81" gives a size of 1, "0000" a size of 2.
        const int size = static_cast<int>(std::string(c.before).size() / 2);
        const int root = rootPort(size, DataPortValue::VT_UNSIGNED);
        const int field = fieldPort(root, c.offset, c.count, DataPortValue::VT_UNSIGNED, size);
        // Only the first round creates and starts the bus. The ports of the later rounds are added
        // while the loop runs.
        if (!bus)
        {
            create();
            start();
        }
        bus->setRegister(root, c.before);
        // The list of writes grows over all the cases, so each one is checked against the count
        // before it.
        const std::size_t before = bus->writes().size();
        NotificationPortValue::Ptr pWrite = write({{field, unsignedValue(c.value)}});
        EXPECT_FALSE(pWrite->failed);
        ASSERT_EQ(bus->writes().size(), before + 1);
        EXPECT_EQ(hex(bus->writes().back().octets), c.sent);
    }
}

// A field that fills a whole octet needs no merge, but its write must still update the remembered
// register. The writes are 80, then 40 in the second octet, then bit 15 merged into it, giving 41.
// If the second write were not remembered, the third would send 01 and wipe out the 40.
TEST_F(BusLoopTest, AWholeOctetChildKeepsTheRememberedRegisterCurrent)
{
    const int root = rootPort(2, DataPortValue::VT_UNSIGNED);
    const int bit = fieldPort(root, 0, 1, DataPortValue::VT_UNSIGNED, 2);
    const int lowOctet = fieldPort(root, 8, 8, DataPortValue::VT_UNSIGNED, 2);
    const int lowBit = fieldPort(root, 15, 1, DataPortValue::VT_UNSIGNED, 2);
    create();
    bus->setRegister(root, "0000");
    start();
    write({{bit, unsignedValue(1)}});
    write({{lowOctet, unsignedValue(0x40)}});
    write({{lowBit, unsignedValue(1)}});
    const std::vector<RegisterBusManager::Access> writes = bus->writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(hex(writes[1].octets), "40");
    EXPECT_EQ(hex(writes[2].octets), "41") << "the octet written before is kept";
    EXPECT_EQ(bus->reads().size(), 1u);
}

TEST_F(BusLoopTest, AWriteOfALinkedPortIsReadBackAndPublished)
{
    const int linked = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int plain = rootPort(1, DataPortValue::VT_UNSIGNED);
    // The link starts at one port and ends at the other. Only the port at its start is read back
    // after a write; being the target of a link is not enough.
    config.link(linked, 0, plain, 0, 1, 0);
    Poco::NotificationQueue covs;
    std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> subscribers{{&covs, Notification::COV_EVENT}};
    create(false, -1, &subscribers);
    start();

    write({{plain, unsignedValue(5)}});
    write({{linked, unsignedValue(6)}});
    ASSERT_TRUE(eventually([&] { return covs.size() >= 1; }));
    // The first event has arrived by now; the barrier gives a surplus one the time to show up
    // before the count is checked.
    readEvent({});
    EXPECT_EQ(covs.size(), 1) << "only the linked port is read back";
    Poco::AutoPtr<Poco::Notification> pNf(covs.dequeueNotification());
    auto* pCov = dynamic_cast<NotificationPortValue*>(pNf.get());
    ASSERT_TRUE(pCov);
    EXPECT_EQ(pCov->action, Notification::COV_EVENT);
    ASSERT_EQ(pCov->ports.size(), 1u);
    EXPECT_EQ(pCov->ports[0].idPort, static_cast<unsigned int>(linked));
    EXPECT_EQ(pCov->ports[0].getUInt32(true), 6u) << "the value as the bus delivers it";
}

TEST_F(BusLoopTest, ScaleOffsetAndByteOrderApplyBothWays)
{
    const int lsbFirst = rootPort(2, DataPortValue::VT_REAL, false);
    // The offset is added after scaling when reading and taken off before scaling when writing.
    // The register 2C01 is 0x012C, or 300, and 300 * 0.5 - 10 gives 140. On the way back 60 is
    // 0x3C, sent as 3C00 with the low octet first.
    config.portProperty(lsbFirst, 107, "-10");
    // An UPDATE changes only rows that exist, so this relies on the port having been set up with a
    // row for its scale factor.
    db.exec("UPDATE dv_x_property_value SET value='0.5' WHERE id_dv_x_property=108 AND id_dv_port=" + std::to_string(lsbFirst));
    create();
    bus->setRegister(lsbFirst, "2C01");   // 300, least significant octet first
    start();
    NotificationPortValue::Ptr pAnswer = readEvent({lsbFirst});
    ASSERT_TRUE(pAnswer);
    EXPECT_FLOAT_EQ(pAnswer->ports[0].getFloat(true), 140.0f);

    DataPortValue value;
    value.setValue(20.0f, DataPortValue::VT_REAL);
    write({{lsbFirst, value}});
    ASSERT_EQ(bus->writes().size(), 1u);
    EXPECT_EQ(hex(bus->writes()[0].octets), "3C00");   // (20 + 10) / 0.5 = 60
}

// Here the register holds the number as text, not as hex octets. The fraction has to survive the
// conversion; a path through an integer would give 21.
TEST_F(BusLoopTest, ATextRegisterKeepsItsDecimals)
{
    const int real = rootPort(4, DataPortValue::VT_REAL);
    create(true);
    bus->setRegister(real, "21.375");
    start();
    NotificationPortValue::Ptr pAnswer = readEvent({real});
    ASSERT_TRUE(pAnswer);
    EXPECT_FLOAT_EQ(pAnswer->ports[0].getFloat(true), 21.375f);
}

TEST_F(BusLoopTest, TheLoopWaitsAsItsTimeoutSays)
{
    create(false, 20);
    start();
    EXPECT_TRUE(eventually([&] { return bus->timeouts() >= 2; }));
    // The loop has to end before the bus object it runs in is destroyed.
    stop();

    bus.reset();
    create(false, 0);
    start();
    readEvent({});
    EXPECT_EQ(bus->timeouts(), 0) << "0 waits without time-out";
}

// Sends the loop two entries that are not port requests, a command for the bus and a subscription,
// and checks that each reaches its own hook. The command is answered as not supported. The stop
// hook has to run exactly once, after stop().
TEST_F(BusLoopTest, HooksOfOtherNotificationsAndTheStop)
{
    start();
    queue.enqueueNotification(new ZT::Peripherals::NotificationPeripheralCommand(7, {idBus}, {}, "", nullptr, nullptr));
    Poco::NotificationQueue subscriber;
    queue.enqueueNotification(new Notification(Notification::SUBSCRIBE, Notification::DEVICE_CREATED, &subscriber, nullptr));
    readEvent({});
    EXPECT_EQ(bus->busCommandResults(), std::vector<int>{TulBusManager::BUS_COMMAND_NOT_SUPPORTED});
    ASSERT_EQ(bus->subscribed().size(), 1u);
    EXPECT_EQ(bus->subscribed()[0].first, static_cast<int>(Notification::DEVICE_CREATED));
    EXPECT_EQ(bus->busSetUps(), 1);
    stop();
    EXPECT_EQ(bus->stops(), 1);
}

// The loop is not started: statusIndicate() is called from the test's thread, and the notification
// is already in the queue when it returns, so the dequeue need not wait.
TEST_F(BusLoopTest, AStatusBitReachesThePortLinkManager)
{
    const int idStatusProperty = config.property(1);
    db.exec("UPDATE dv_property SET property_id=255 WHERE id_dv_property=" + std::to_string(idStatusProperty));
    const int status = config.port(idDevice, 0, idStatusProperty);
    const int target = rootPort(1, DataPortValue::VT_UNSIGNED);
    // The link starts at a single bit of the status port. That is why a report of another bit
    // queues nothing, and why the value that does arrive has only this bit in its mask.
    config.link(status, TulBusManager::STATUS_RECEIVED, target, 0, 1, 0);
    Poco::NotificationQueue links;
    ZT::Peripherals::KemPortLinkManager linkManager(config.controllerId(), &links);
    create();

    bus->statusIndicate(status, TulBusManager::STATUS_SEND_ERROR);
    bus->statusIndicate(-1, TulBusManager::STATUS_RECEIVED);
    EXPECT_EQ(links.size(), 0) << "no link starts at that bit, and no port";
    bus->statusIndicate(status, TulBusManager::STATUS_RECEIVED);
    Poco::AutoPtr<Poco::Notification> pNf(links.dequeueNotification());
    auto* pValue = dynamic_cast<NotificationPortValue*>(pNf.get());
    ASSERT_TRUE(pValue);
    EXPECT_EQ(pValue->action, Notification::DEBOUNCED_VALUE);
    ASSERT_EQ(pValue->ports.size(), 1u);
    EXPECT_EQ(pValue->ports[0].idPort, static_cast<unsigned int>(status));
    EXPECT_EQ(pValue->ports[0].getMaskedValue(), 1u << TulBusManager::STATUS_RECEIVED);
    EXPECT_EQ(pValue->ports[0].getMask(), 1u << TulBusManager::STATUS_RECEIVED);
}

TEST_F(BusLoopTest, PassThroughCommandsReachTheirPortAndAnUnusablePortDropsThem)
{
    const int passThrough = rootPort(1, DataPortValue::VT_OCTET_STRING);
    const int root = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int unusable = fieldPort(root, 4, 8, DataPortValue::VT_UNSIGNED, 1);
    start();
    // The two ids that cannot be served, a field too wide for its register and a port that is not
    // configured, come before the good one. The good one is therefore reached only if the loop
    // goes on after both.
    for (int id: {unusable, 4711, passThrough})
    {
        Poco::AutoPtr<ZT::Peripherals::NotificationApduGw> pNf(new ZT::Peripherals::NotificationApduGw(ZT::Peripherals::DataApduGwCmd::APDU_REQUEST));
        pNf->cmd.passthroughPort.idDvPort = id;
        // The queue holds its own reference, so the command stays alive after pNf goes out of
        // scope at the end of the round.
        queue.enqueueNotification(pNf);
    }
    readEvent({});
    EXPECT_EQ(bus->apduPorts(), std::vector<unsigned int>{static_cast<unsigned int>(passThrough)});
    EXPECT_EQ(bus->stops(), 0);
}

TEST_F(BusLoopTest, AnEntryThatThrowsIsDroppedAloneAndTheBusGoesOn)
{
    // Whatever a peer's message or a command makes a subclass throw ends only that entry: the bus
    // keeps serving its queue, and a caller waiting on the failed command is woken.
    const int port = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int passThrough = rootPort(1, DataPortValue::VT_OCTET_STRING);
    // The time-out is needed here because the test also waits for the time-out hook to be called
    // while entries are made to throw.
    create(false, 50);
    bus->setRegister(port, "2A");
    bus->throwOnEntries = true;
    start();

    ConsoleCapture console;
    // A plain notification is none of the known kinds and ends up in the hook for bus messages,
    // counted by messages() below.
    queue.enqueueNotification(new Poco::Notification);
    Poco::Event commandDone;
    queue.enqueueNotification(new ZT::Peripherals::NotificationPeripheralCommand(7, {idBus}, {}, "", nullptr, &commandDone));
    Poco::AutoPtr<ZT::Peripherals::NotificationApduGw> pApdu(new ZT::Peripherals::NotificationApduGw(ZT::Peripherals::DataApduGwCmd::APDU_REQUEST));
    pApdu->cmd.passthroughPort.idDvPort = passThrough;
    queue.enqueueNotification(pApdu);
    Poco::NotificationQueue subscriber;
    queue.enqueueNotification(new Notification(Notification::SUBSCRIBE, Notification::DEVICE_CREATED, &subscriber, nullptr));
    // Polls every 10 ms for at most 10 seconds, until the loop has found its queue empty and timed
    // out once.
    for (int waited = 0; waited < 10000 && bus->timeouts() == 0; waited += 10)
        Poco::Thread::sleep(10);

    NotificationPortValue::Ptr pAnswer = readEvent({port});
    ASSERT_TRUE(pAnswer) << "the bus still serves its queue";
    EXPECT_EQ(pAnswer->ports[0].getUInt32(true), 42u);
    // Does not wait: the event must already be set, even though the command threw. A caller that
    // waits without a limit would otherwise hang.
    EXPECT_TRUE(commandDone.tryWait(0));
    // A count of exactly 1 for each kind shows that a failed entry is dropped and not tried again.
    EXPECT_EQ(bus->messages(), 1);
    EXPECT_EQ(bus->busCommandResults().size(), 1u);
    EXPECT_EQ(bus->apduPorts().size(), 1u);
    EXPECT_EQ(bus->subscribed().size(), 1u);
    EXPECT_GE(bus->timeouts(), 1);
    EXPECT_EQ(bus->stops(), 0);
    EXPECT_NE(console.text().find("bus message failed and was dropped: "), std::string::npos) << console.text();
}
