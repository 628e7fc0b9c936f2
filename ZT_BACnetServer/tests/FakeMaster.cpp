/*
 * Stands in for a power-line master on a worker thread of its own and serves scripted answers.
 * Tests fill the tables through the setters, and run() takes notifications off the queue: gateway
 * commands go to handleRequest(), the rest to the base class, after which a new subscriber is
 * offered the stored events. Test threads and the worker share the tables and the record of
 * commands under _mutex. FakeMasters hooks this master into the bus factory, so it has to exist
 * before the bus is created.
 */
#include "FakeMaster.h"

#include "ZT_Peripherals/BusType.h"

#include <Poco/AutoPtr.h>
#include <Poco/Thread.h>

using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::DataPassthroughPort;
using ZT::Peripherals::NotificationApduGw;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Test {

namespace {
// Asks getPassthroughPort() for the bus port alone: it is checked before _routes, so a route
// stored under this instance is not found.
const unsigned int PASSTHROUGH_PORT_ONLY = 0x7FFFFFFF;

// The high nibble of octet 0 is the PDU type, 0 for a confirmed request. The invoke id is octet 2,
// hence the demand for more than two octets.
bool isConfirmedRequest(const OctetBuffer& apdu)
{
    return apdu.size() > 2 && (apdu[0] & 0xF0) == 0x00;
}

// The reply types whose octet 1 is the invoke id and gets overwritten; a segment ack (0x40) is not
// among them and goes out as scripted.
bool carriesInvokeId(const OctetBuffer& apdu)
{
    if (apdu.size() < 2)
        return false;
    const unsigned int type = apdu[0] & 0xF0;
    return type == 0x20 || type == 0x30 || type == 0x50 || type == 0x60 || type == 0x70;
}
} // namespace

FakeMaster::FakeMaster(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
    TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
{
}

std::string FakeMaster::key(const OctetBuffer& apdu)
{
    // Masks a copy, so the caller's APDU keeps its invoke id. 00 05 07 0C and 00 05 01 0C both
    // give the key "0005000c".
    OctetBuffer masked(apdu);
    if (isConfirmedRequest(masked))
        masked[2] = 0;
    return static_cast<std::string>(masked);
}

void FakeMaster::setPassthroughPort(int idDvPort)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _idDvPort = idDvPort;
}

void FakeMaster::route(unsigned int deviceInstance, const DataPassthroughPort& port)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _routes[deviceInstance] = port;
}

void FakeMaster::answer(const OctetBuffer& request, const std::vector<MasterReply>& replies)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    // Replaces replies still left from an earlier call. An empty list counts as no entry, so the
    // handler is asked.
    _table[key(request)] = std::deque<MasterReply>(replies.begin(), replies.end());
}

void FakeMaster::setHandler(const Handler& handler)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _handler = handler;
}

void FakeMaster::offer(const MasterTableEvent& event)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    // Reaches later subscribers; those already subscribed are not told.
    _events.push_back(event);
}

std::vector<DataApduGwCmd> FakeMaster::received() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _received;
}

int FakeMaster::receivedCount(const OctetBuffer& request) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    const std::string wanted = key(request);
    int count = 0;
    for (const DataApduGwCmd& cmd: _received)
        count += key(cmd.payload) == wanted ? 1 : 0;
    return count;
}

std::vector<DataApduGwCmd> FakeMaster::receivedOf(DataApduGwCmd::Action action) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    std::vector<DataApduGwCmd> of;
    for (const DataApduGwCmd& cmd: _received)
    {
        if (cmd.action == action)
            of.push_back(cmd);
    }
    return of;
}

DataPassthroughPort FakeMaster::getPassthroughPort(unsigned int deviceInstance)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    if (deviceInstance == PASSTHROUGH_PORT_ONLY)
        return DataPassthroughPort(_idDvPort, -1);
    const auto it = _routes.find(deviceInstance);
    return it == _routes.end() ? DataPassthroughPort() : it->second;
}

void FakeMaster::run()
{
    workerStarted();
    for (;;)
    {
        Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(0));
        if (!pNf)
            continue;
        if (NotificationApduGw* pRequest = dynamic_cast<NotificationApduGw*>(pNf.get()))
        {
            handleRequest(*pRequest);
            continue;
        }
        const Notification* pNotification = dynamic_cast<const Notification*>(pNf.get());
        if (handleNotification(pNf))
            return;
        if (pNotification && pNotification->action == Notification::SUBSCRIBE)
            offerTo(pNotification->responseQueue, pNotification->action2);
    }
}

Poco::AutoPtr<NotificationApduGw> FakeMaster::eventNotification(const MasterTableEvent& event) const
{
    Poco::AutoPtr<NotificationApduGw> pEvent(new NotificationApduGw(static_cast<DataApduGwCmd::Action>(event.action)));
    // Actions 1 and 2 become ADD, 3 and 4 REMOVE. Reads _idDvPort without locking, because
    // offerTo() already holds _mutex and a FastMutex cannot be locked twice by one thread.
    pEvent->action = event.action <= 2 ? Notification::ADD : Notification::REMOVE;
    pEvent->cmd.macAddress = event.macAddress;
    pEvent->cmd.requestKey = event.instance;
    pEvent->cmd.passthroughPort = DataPassthroughPort(_idDvPort, event.serialAddress);
    return pEvent;
}

void FakeMaster::offerTo(Poco::NotificationQueue* queue, Notification::ACTION filter)
{
    if (!queue)
        return;
    Poco::FastMutex::ScopedLock lock(_mutex);
    for (const MasterTableEvent& event: _events)
    {
        Poco::AutoPtr<NotificationApduGw> pEvent = eventNotification(event);
        if (pEvent->action == filter)
            queue->enqueueNotification(pEvent);
    }
}

void FakeMaster::handleRequest(NotificationApduGw& request)
{
    MasterReply reply;
    bool found = false;
    Handler handler;
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        // Recorded before any decision, so commands that stay unanswered are counted too.
        _received.push_back(request.cmd);
        if (request.cmd.action != DataApduGwCmd::APDU_REQUEST)
            return;
        const auto it = _table.find(key(request.cmd.payload));
        if (it != _table.end() && !it->second.empty())
        {
            reply = it->second.front();
            // The last reply stays in the queue: with A and B scripted, three requests get A, B,
            // B.
            if (it->second.size() > 1)
                it->second.pop_front();
            found = true;
        }
        // Copied so that it runs after the lock is released; a handler may then call this master's
        // own methods without deadlock.
        handler = _handler;
    }
    if (!found && !(handler && handler(request.cmd, reply)))
        return;
    if (reply.silent || !request.responseQueue)
        return;

    Poco::AutoPtr<NotificationApduGw> pAnswer(new NotificationApduGw(request.cmd.action));
    pAnswer->action = reply.action;
    pAnswer->id = request.id;
    pAnswer->cmd = request.cmd;
    pAnswer->cmd.payload = reply.payload;
    // The request's octet 2 goes into the reply's octet 1: request 00 05 07 with reply 30 01 0C
    // sends 30 07 0C. Error payloads are bare codes, not APDUs, and must stay untouched.
    if (reply.action == Notification::RESULT && carriesInvokeId(pAnswer->cmd.payload) && isConfirmedRequest(request.cmd.payload))
        pAnswer->cmd.payload[1] = request.cmd.payload[2];
    if (reply.serialAddress > 0)
        pAnswer->cmd.passthroughPort.serialAddress = reply.serialAddress;
    if (reply.delayMs > 0)
        Poco::Thread::sleep(reply.delayMs);
    request.responseQueue->enqueueNotification(pAnswer);
}

FakeMasters::FakeMasters()
{
    // The creator captures this, so the destructor has to put the previous one back before the
    // object goes.
    _previous = ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(ZT::Peripherals::BUS_POWERLINE_MASTER,
        [this](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
            std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers, unsigned char) -> ZT::Peripherals::Bus::TulBusManager*
        {
            FakeMaster* pMaster = new FakeMaster(idDvBus, idDvBusTopology, queue, subscribers);
            if (_setup)
                _setup(*pMaster);
            _pMaster = pMaster;
            return pMaster;
        });
}

FakeMasters::~FakeMasters()
{
    ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(ZT::Peripherals::BUS_POWERLINE_MASTER, _previous);
}

} // namespace Test
} // namespace ZT
