// Tests of the GPIO interrupt worker on a sysfs-shaped tree: how it configures the pins, which
// read requests the edges give and where they go, and that a signal or a failed wait does not end
// the interrupts (see GpioTestSupport.h for how the edges are raised).

#include "GpioTestSupport.h"

#include "Bus/GPIO/TulGPIO_InputInterruptManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Clock.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

using ZT::Peripherals::Bus::GPIO::InterruptInfo;
using ZT::Peripherals::Bus::GPIO::TulGPIO_InputInterruptManager;
using ZT::Peripherals::NotificationPortValue;
using ZT::Test::EdgeLine;
using ZT::Test::FakeGpioTree;
using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::Notification;

namespace {

const int PIN_A = 17;
const int PIN_B = 27;

std::string withZero(const char* text) { return std::string(text, std::strlen(text) + 1); }

/// The read requests in the queue, in queue order.
std::vector<Poco::AutoPtr<NotificationPortValue>> takeRequests(Poco::NotificationQueue& queue)
{
    std::vector<Poco::AutoPtr<NotificationPortValue>> requests;
    while (Poco::Notification* pNf = queue.dequeueNotification())
    {
        Poco::AutoPtr<Poco::Notification> taken(pNf);
        auto* pRead = dynamic_cast<NotificationPortValue*>(pNf);
        EXPECT_NE(pRead, nullptr) << "only read requests go to a bus queue";
        if (pRead)
            requests.push_back(Poco::AutoPtr<NotificationPortValue>(pRead, true));
    }
    return requests;
}

class GpioInterruptTest: public ::testing::Test
{
protected:
    GpioInterruptTest()
    {
        root.addPin(PIN_A);
        root.addPin(PIN_B);
    }

    ~GpioInterruptTest() override
    {
        // Closes what a manager that never ran keeps open.
        manager.deconfigureInterrupts();
    }

    /// Configures the pin for edge with the ports and returns the record the manager was given,
    /// whose pin object shares the kept value descriptor.
    InterruptInfo add(int pin, TulGPIO::Edge edge, const std::vector<unsigned int>& ports, Poco::NotificationQueue& queue)
    {
        InterruptInfo info(&queue, pin, edge, ports);
        manager.addInterruptInfo(info);
        return info;
    }

    FakeGpioTree root;
    Poco::NotificationQueue ownQueue;
    TulGPIO_InputInterruptManager manager{&ownQueue};
    Poco::NotificationQueue busQueue;
    Poco::NotificationQueue otherBusQueue;
};

} // namespace

TEST_F(GpioInterruptTest, ConfiguresThePinAsAnInputWithItsEdge)
{
    const struct
    {
        TulGPIO::Edge edge;
        std::string written;
    } cases[] = {
        {TulGPIO::RISING, withZero("rising")},
        {TulGPIO::FALLING, withZero("falling")},
        {TulGPIO::BOTH, withZero("both")},
        {TulGPIO::EDGE_UNKNOWN, "none\n"},    // nothing written: the pin never fires
    };
    for (const auto& c: cases)
    {
        root.addPin(PIN_A);
        root.clearExports();
        InterruptInfo info(&busQueue, PIN_A, c.edge, {5});
        info.firstReadPending = false;
        manager.configureInterrupt(info);
        EXPECT_EQ(root.read("unexport"), "17") << "a pin left exported is set up afresh";
        EXPECT_EQ(root.read("export"), "17");
        EXPECT_EQ(root.pinFile(PIN_A, "direction"), withZero("in"));
        EXPECT_EQ(root.pinFile(PIN_A, "edge"), c.written) << c.edge;
        EXPECT_TRUE(info.firstReadPending);
        EXPECT_EQ(ZT::Test::openDescriptorOf(root.valuePath(PIN_A)), info.gpio.fdOpenValueNoneBlocking())
            << "the value file is kept open";
        info.gpio.fdCloseValue();
    }
}

TEST_F(GpioInterruptTest, PlainFilesShowNoEdge)
{
    add(PIN_A, TulGPIO::BOTH, {5}, busQueue);
    root.setLevel(PIN_A, true);
    EXPECT_EQ(manager.waitForInterrupt(50), 0);
    EXPECT_TRUE(busQueue.empty());
}

TEST_F(GpioInterruptTest, AnEdgeAsksTheOwningBusForAnUrgentCovRead)
{
    InterruptInfo info = add(PIN_A, TulGPIO::RISING, {5, 9}, busQueue);
    EdgeLine line;
    line.attach(info.gpio.fdOpenValueNoneBlocking());

    // The state found at configuration is consumed before the first wait: no request for it.
    line.fire();
    EXPECT_EQ(manager.waitForInterrupt(50), 0);
    EXPECT_TRUE(busQueue.empty());

    // A request the bus queue holds already goes behind the edge's read.
    busQueue.enqueueNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, nullptr, nullptr));
    const Poco::Clock beforeEdge;
    line.fire();
    EXPECT_EQ(manager.waitForInterrupt(1000), 1);
    Poco::AutoPtr<Poco::Notification> pFirst(busQueue.dequeueNotification());
    auto* pRead = dynamic_cast<NotificationPortValue*>(pFirst.get());
    ASSERT_NE(pRead, nullptr) << "the read is put at the head of the bus queue";
    EXPECT_EQ(pRead->action, Notification::READ);
    EXPECT_TRUE(pRead->internalRead) << "the bus publishes the values as a COV event";
    EXPECT_EQ(pRead->responseQueue, &busQueue);
    EXPECT_FALSE(pRead->timeStamp < beforeEdge);
    ASSERT_EQ(pRead->ports.size(), 2u);
    EXPECT_EQ(pRead->ports[0].idPort, 5u);
    EXPECT_EQ(pRead->ports[1].idPort, 9u);
    EXPECT_EQ(pRead->ports[0].getValueType(), ZT::Peripherals::DataPortValue::VT_SIGNED);
    busQueue.clear();

    // Acknowledged: the next wait is quiet again.
    EXPECT_EQ(manager.waitForInterrupt(50), 0);
    EXPECT_TRUE(busQueue.empty());
}

TEST_F(GpioInterruptTest, EdgesWithinOneWaitGiveOneRequestPerPinInListOrder)
{
    InterruptInfo infoA = add(PIN_A, TulGPIO::BOTH, {5}, busQueue);
    InterruptInfo infoB = add(PIN_B, TulGPIO::BOTH, {7}, otherBusQueue);
    InterruptInfo infoC = add(PIN_A + 1, TulGPIO::BOTH, {8}, busQueue);   // no value file: never fires
    EXPECT_LT(infoC.gpio.fdOpenValueNoneBlocking(), 0);
    EdgeLine lineA, lineB;
    lineA.attach(infoA.gpio.fdOpenValueNoneBlocking());
    lineB.attach(infoB.gpio.fdOpenValueNoneBlocking());
    EXPECT_EQ(manager.waitForInterrupt(0), 0);   // consumes the configuration state

    lineA.fire();
    lineA.fire();
    lineB.fire();
    EXPECT_EQ(manager.waitForInterrupt(1000), 2);
    auto onA = takeRequests(busQueue);
    auto onB = takeRequests(otherBusQueue);
    ASSERT_EQ(onA.size(), 1u) << "two edges of one pin in one wait give one read";
    ASSERT_EQ(onB.size(), 1u);
    EXPECT_EQ(onA[0]->ports.at(0).idPort, 5u);
    EXPECT_EQ(onB[0]->ports.at(0).idPort, 7u);
    EXPECT_FALSE(onB[0]->timeStamp < onA[0]->timeStamp) << "pins are served in list order";
}

TEST_F(GpioInterruptTest, AFailedWaitReopensTheValueFilesInsteadOfEndingTheInterrupts)
{
    add(PIN_A, TulGPIO::BOTH, {5}, busQueue);
    add(PIN_B, TulGPIO::BOTH, {7}, busQueue);
    // Pins without a value file take no descriptor, but they count in the poll set.
    const int quietPins = 300;
    for (int pin = 1000; pin < 1000 + quietPins; ++pin)
        add(pin, TulGPIO::BOTH, {8}, busQueue);
    EXPECT_EQ(manager.waitForInterrupt(0), 0);

    // poll() refuses a set larger than the number of descriptors the process may open (EINVAL).
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit tiny = previous;
    tiny.rlim_cur = quietPins - 10;
    testing::internal::CaptureStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tiny), 0);
    const int failed = manager.waitForInterrupt(0);
    ::setrlimit(RLIMIT_NOFILE, &previous);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed, -1);
    EXPECT_NE(errors.find(" GPIO interrupt wait failed: "), std::string::npos) << errors;
    EXPECT_EQ(ZT::Test::openDescriptorOf(root.valuePath(PIN_A)), -1);

    // The next wait opens the files again, consumes what they show, and edges come through.
    EXPECT_EQ(manager.waitForInterrupt(0), 0);
    const int reopened = ZT::Test::openDescriptorOf(root.valuePath(PIN_B));
    ASSERT_GE(reopened, 0);
    EdgeLine line;
    line.attach(reopened);
    line.fire();
    EXPECT_EQ(manager.waitForInterrupt(1000), 1);
    auto requests = takeRequests(busQueue);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->ports.at(0).idPort, 7u);
}

namespace {

void ignoreSignal(int)
{
}

} // namespace

TEST_F(GpioInterruptTest, SignalsDuringTheWaitDoNotEndTheInterrupts)
{
    InterruptInfo info = add(PIN_A, TulGPIO::FALLING, {5}, busQueue);
    EdgeLine line;
    line.attach(info.gpio.fdOpenValueNoneBlocking());

    struct sigaction action{};
    struct sigaction previous{};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    testing::internal::CaptureStderr();
    std::atomic<pthread_t> worker{};
    std::atomic<bool> running{false};
    std::thread thread([&] {
        worker = ::pthread_self();
        running = true;
        manager.run();
    });
    while (!running)
        std::this_thread::yield();
    // The worker spends nearly all its time in poll(): most of these end a wait early.
    for (int i = 0; i < 20; ++i)
    {
        ::pthread_kill(worker, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    line.fire();
    Poco::AutoPtr<Poco::Notification> pRead(busQueue.waitDequeueNotification(5000));
    ownQueue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
    thread.join();
    const std::string errors = testing::internal::GetCapturedStderr();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_NE(errors.find(" GPIO interrupt wait interrupted by a signal; waiting again"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("wait failed"), std::string::npos) << errors;
    ASSERT_NE(dynamic_cast<NotificationPortValue*>(pRead.get()), nullptr) << "the edge after the signals still reads the ports";

    // Leaving, the worker closes the value files and unexports the pins.
    EXPECT_EQ(root.read("unexport"), "17");
    EXPECT_EQ(ZT::Test::openDescriptorOf(root.valuePath(PIN_A)), -1);
}

TEST_F(GpioInterruptTest, AStopIsSeenWhenTheCurrentWaitEnds)
{
    add(PIN_A, TulGPIO::BOTH, {5}, busQueue);
    const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
    std::thread thread([&] { manager.run(); });
    ownQueue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
    thread.join();
    EXPECT_EQ(ZT::Utility::NotificationQueueWorker::startingWorkers(), before - 1) << "run() reports the worker as started";
    EXPECT_TRUE(ownQueue.empty());
    EXPECT_EQ(root.read("unexport"), "17");
}
