/*
 * Runs a bus-manager thread whose readings come from a table of values and a timed script. run()
 * waits for a notification or the next due moment, then sends due answers, plays due steps and
 * handles what it took. Reads are answered from _values, at once or through _pending, and writes
 * change _values; tests look on through copies made under _mutex. A closed gate holds back script
 * and answers until openGate(). ScriptedBuses puts creators for these managers into
 * TulBusManagerFactory and restores the former ones when it is destroyed.
 */
#include "ScriptedBusManager.h"

#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Thread.h>

#include <algorithm>
#include <climits>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::DataPortValueWithId;
using ZT::Peripherals::NotificationPeripheralCommand;
using ZT::Peripherals::NotificationPortValue;
using ZT::Utility::Notification;

namespace ZT {
namespace Test {

ScriptedBusManager::ScriptedBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
    std::vector<Subscriber>* subscribers, unsigned char busNr, const Options& options)
    : TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
    , _busNr(busNr)
    , _options(options)
    , _values(options.values)
{
}

ScriptedBusManager::~ScriptedBusManager() = default;

bool ScriptedBusManager::publishCOV() const
{
    return _options.publishCOV;
}

bool ScriptedBusManager::autoConfigure() const
{
    return _options.autoConfigure;
}

ZT::Peripherals::DataPassthroughPort ScriptedBusManager::getPassthroughPort(unsigned int)
{
    return _options.passthroughPort;
}

void ScriptedBusManager::initBus()
{
}

// run() serves port values from _values and never passes them to the base's handler, so this
// primitive and writeRegister have no register to offer and only report an error.
int ScriptedBusManager::readRegister(const ZT::Peripherals::Bus::DataPortInfo*, ZT::Utility::OctetBuffer&, int)
{
    return ZT::Peripherals::VR_CONFIGURATION_ERROR;
}

int ScriptedBusManager::writeRegister(const ZT::Peripherals::Bus::DataPortInfo*, const ZT::Utility::OctetBuffer&, int)
{
    return ZT::Peripherals::VR_CONFIGURATION_ERROR;
}

void ScriptedBusManager::run()
{
    // Poco::Thread::current() is null on a thread Poco did not start; -1 records that case.
    _threadPriority = Poco::Thread::current() ? Poco::Thread::current()->getPriority() : -1;
    {
        // Looked at before the first notification is taken, so it shows only subscribers handed
        // over at construction, not those that subscribe through the queue.
        Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
        _subscribersAtStart = !subscribers.empty();
    }
    _start.update();
    _scriptStarted = answersMayGo();
    // Comes after the fields above are set, so they are in place by the time the worker reports
    // itself started.
    workerStarted();
    for (;;)
    {
        Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(nextWakeMs()));
        // Blocks with the notification already in hand; it is handled after release(). Clearing
        // the flag afterwards makes each hang() good for one stop.
        if (_hang)
        {
            _released.wait();
            _hang = false;
        }
        // Script times count from the opening of the gate, not from the start of the thread, so
        // the clock restarts here.
        if (!_scriptStarted && answersMayGo())
        {
            _start.update();
            _scriptStarted = true;
        }
        // Due steps play before the notification is handled, so a read taken at 120 ms already
        // sees the value of a step set for 100 ms. Answers waiting in _pending keep the value they
        // were built with. Both calls also run when the wait timed out and pNf is null.
        sendDueAnswers();
        playDueSteps();
        if (!pNf)
            continue;

        if (NotificationPortValue* pValues = dynamic_cast<NotificationPortValue*>(pNf.get()))
        {
            // answerRead() takes the first port without checking, so an empty list must not reach
            // it.
            if (pValues->ports.empty())
                continue;
            if (pValues->action == Notification::READ || pValues->action == Notification::READ_TYPED)
                answerRead(*pValues, pValues->action == Notification::READ_TYPED);
            else if (pValues->action == Notification::WRITE || pValues->action == Notification::ACK_WRITE)
                write(*pValues);
            continue;
        }
        if (NotificationPeripheralCommand* pCommand = dynamic_cast<NotificationPeripheralCommand*>(pNf.get()))
        {
            Poco::FastMutex::ScopedLock lock(_mutex);
            _commands.push_back(pCommand->command);
            continue;
        }
        const Notification* pNotification = dynamic_cast<const Notification*>(pNf.get());
        if (!pNotification)
            continue;
        switch (pNotification->action)
        {
        case Notification::SUBSCRIBE:
        case Notification::UNSUBSCRIBE:
            {
                Poco::FastMutex::ScopedLock lock(_mutex);
                _subscriptions.emplace_back(pNotification->action, pNotification->action2);
            }
            break;
        case Notification::ACTIVATE_PUBLISHING:
            {
                // Works on a copy so that _mutex is not held while publishing. The whole script is
                // walked, due or not, but each port is sent with its current value; a port without
                // one is skipped, and a port named by two publishing steps is sent twice.
                std::map<unsigned int, DataPortValue> values;
                {
                    Poco::FastMutex::ScopedLock lock(_mutex);
                    ++_activations;
                    values = _values;
                }
                const Poco::Clock now;
                for (const ScriptStep& step: _options.script)
                {
                    if (step.publish && values.count(step.idPort))
                        publishValue(step.idPort, values[step.idPort], now);
                }
            }
            break;
        default:
            break;
        }
        // Subscriptions and activations are recorded above and still reach the base here. A true
        // result ends the thread, leaving any pending answers unsent.
        if (handleNotification(pNf))
            return;
    }
}

long ScriptedBusManager::nextWakeMs() const
{
    // Counted in microseconds, with LLONG_MAX meaning that nothing is scheduled, which becomes -1
    // for the caller.
    long long wait = LLONG_MAX;
    if (_scriptStarted && _nextStep < _options.script.size())
        wait = _options.script[_nextStep].atMs * 1000 - _start.elapsed();
    // elapsed() is negative while the due time lies ahead, so the negated value is the time left:
    // due in 30 ms gives 30000.
    if (!_pending.empty() && answersMayGo())
        wait = std::min<long long>(wait, -_pending.front().due.elapsed());
    if (wait == LLONG_MAX)
        return -1;
    // Rounds down to milliseconds but never below 1: 2500 gives 2, while 500 or an overdue time
    // gives 1. Waking a little early is harmless, as the loop then just waits again.
    return static_cast<long>(std::max<long long>(wait / 1000, 1));
}

void ScriptedBusManager::playDueSteps()
{
    // Only the next step is examined, so the script has to be in ascending order of atMs; a step
    // placed after a later one waits for it. All steps already due play in one call.
    while (_scriptStarted && _nextStep < _options.script.size() && _options.script[_nextStep].atMs * 1000 <= _start.elapsed())
    {
        const ScriptStep& step = _options.script[_nextStep++];
        // A step with a status only indicates that status; its value and publish flag are ignored.
        if (step.status >= 0)
        {
            statusIndicate(static_cast<int>(step.idPort), static_cast<SndRcvStatus>(step.status));
            continue;
        }
        {
            Poco::FastMutex::ScopedLock lock(_mutex);
            _values[step.idPort] = step.value;
        }
        if (step.publish)
        {
            // The stamp follows the script, not the moment the thread got round to it: atMs 200
            // with ageMicros 50000 gives 150 ms after the start.
            Poco::Clock stamp(_start);
            stamp += step.atMs * 1000 - step.ageMicros;
            publishValue(step.idPort, step.value, stamp);
        }
    }
}

void ScriptedBusManager::publishValue(unsigned int idPort, const DataPortValue& value, const Poco::Clock& stamp) const
{
    NotificationPortValue::Ptr pChange(new NotificationPortValue);
    pChange->action = Notification::COV_EVENT;
    pChange->timeStamp = stamp;
    pChange->ports.push_back(DataPortValueWithId(idPort, value));
    enqueueNotification(pChange, false);
}

void ScriptedBusManager::sendDueAnswers()
{
    // Every answer gets the same latency, so the queue is in order of due time and checking its
    // front is enough.
    while (!_pending.empty() && answersMayGo() && _pending.front().due.elapsed() >= 0)
    {
        PendingAnswer answer = _pending.front();
        _pending.pop_front();
        {
            Poco::FastMutex::ScopedLock lock(_mutex);
            --_inFlight[answer.idPort];
        }
        enqueueNotification(answer.pAnswer, false);
    }
}

void ScriptedBusManager::answerRead(NotificationPortValue& request, bool typed)
{
    // The first port stands for the whole request: it is the one logged, checked for silence and
    // counted in flight. A read of a silent port is logged before it is dropped, so tests can see
    // that it came.
    const unsigned int idPort = request.ports.front().idPort;
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        _reads.push_back(Read{idPort, _start.elapsed()});
    }
    if (_options.silentPorts.count(idPort))
        return;

    NotificationPortValue::Ptr pAnswer;
    // With an event, the request object itself is filled in as the answer. The true makes the
    // pointer take a reference of its own, because pNf in run() still releases the one it holds.
    if (request.pEvent)
    {
        pAnswer.assign(&request, true);
        pAnswer->timeStamp.update();
    }
    else
    {
        pAnswer = new NotificationPortValue;
        pAnswer->ports = request.ports;
        pAnswer->id = request.id;
        pAnswer->responseQueue = request.responseQueue;
    }
    // An internal read goes out as a change event; other reads get a RESULT.
    pAnswer->action = request.internalRead ? Notification::COV_EVENT : Notification::RESULT;
    {
        Poco::FastMutex::ScopedLock lock(_mutex);
        for (DataPortValueWithId& value: pAnswer->ports)
        {
            const auto it = _values.find(value.idPort);
            // One unknown or erroneous port marks the whole answer as failed, but the remaining
            // ports still get their values.
            if (it == _values.end())
            {
                value.setError22(ZT::Peripherals::VR_CONFIGURATION_ERROR);
                pAnswer->failed = true;
            }
            else if (typed)
            {
                // A typed read gets a fresh value that carries only the type of the stored one.
                static_cast<DataPortValue&>(value) = DataPortValue(it->second.getValueType());
            }
            else
            {
                // Counts up before answering and keeps the sum, so a stored 4 is answered as 5 and
                // the next read gives 6.
                if (_options.countingPorts.count(value.idPort))
                    it->second.setValue(it->second.getUInt32(true) + 1, DataPortValue::VT_UNSIGNED);
                static_cast<DataPortValue&>(value) = it->second;
                if (it->second.getValueType() == DataPortValue::VT_ERROR)
                    pAnswer->failed = true;
            }
        }
    }
    // The gate may have opened since sendDueAnswers() last ran, leaving older answers in _pending.
    // A new one then has to queue behind them or it would overtake them.
    if (_options.readLatencyMs <= 0 && answersMayGo() && _pending.empty())
    {
        enqueueNotification(pAnswer, false);
        return;
    }
    PendingAnswer pending;
    // The due time starts as now and is moved on in microseconds, so a latency of 30 ms adds
    // 30000.
    pending.due += _options.readLatencyMs * 1000;
    pending.pAnswer = pAnswer;
    pending.idPort = idPort;
    _pending.push_back(pending);
    Poco::FastMutex::ScopedLock lock(_mutex);
    // Two reads of a port before the first answer leaves raise the count to 2, and the maximum
    // stays there. Answers sent at once above are not counted.
    _maxInFlight[idPort] = std::max(_maxInFlight[idPort], ++_inFlight[idPort]);
}

void ScriptedBusManager::write(const NotificationPortValue& request)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    for (const DataPortValueWithId& value: request.ports)
    {
        // Logs the value as requested, not the merged result below.
        _writes.push_back(value);
        DataPortValue& current = _values[value.idPort];
        // An unsigned value with a bit set in 0xFF00 is applied on top of the current value:
        // 0x0105 is merged, 0x0005 simply replaces it. With a null current value there is nothing
        // to merge into, so the pattern is stored as it is.
        unsigned int pattern = 0;
        const bool octetRegister = value.getValueType() == DataPortValue::VT_UNSIGNED && !value.isNull
            && ((pattern = value.getUInt32(false)) & 0xFF00) != 0;
        if (octetRegister && !current.isNull)
            current.setAsOctetRegisterValue(pattern, true);
        else
            current = value;
    }
}

std::vector<ScriptedBusManager::Read> ScriptedBusManager::reads() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _reads;
}

int ScriptedBusManager::readsOf(unsigned int idPort) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return static_cast<int>(std::count_if(_reads.begin(), _reads.end(), [&](const Read& r) { return r.idPort == idPort; }));
}

int ScriptedBusManager::maxReadsInFlight(unsigned int idPort) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    const auto it = _maxInFlight.find(idPort);
    return it == _maxInFlight.end() ? 0 : it->second;
}

std::vector<DataPortValueWithId> ScriptedBusManager::writes() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _writes;
}

std::vector<std::pair<Notification::ACTION, Notification::ACTION>> ScriptedBusManager::subscriptions() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _subscriptions;
}

std::vector<int> ScriptedBusManager::commands() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _commands;
}

int ScriptedBusManager::activations() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _activations;
}

void ScriptedBusManager::setValue(unsigned int idPort, const DataPortValue& value)
{
    // Publishes nothing; the new value shows in the next read or activation.
    Poco::FastMutex::ScopedLock lock(_mutex);
    _values[idPort] = value;
}

bool ScriptedBusManager::answersMayGo() const
{
    return !_options.gated || _gateOpen;
}

void ScriptedBusManager::openGate()
{
    // The flag has to be set before the wake-up, or the thread could look at it too early and go
    // back to waiting. The plain notification carries no action and is dropped once the due work
    // is done.
    _gateOpen = true;
    _pReadQueue->enqueueNotification(new Poco::Notification);
}

void ScriptedBusManager::hang()
{
    _hang = true;
    // Wakes the thread so that it blocks at once.
    _pReadQueue->enqueueNotification(new Poco::Notification);
}

void ScriptedBusManager::release()
{
    _released.set();
}

//
// ScriptedBuses
//

ScriptedBuses::ScriptedBuses(std::vector<int> kinds)
{
    for (int kind: kinds)
    {
        // The creator refers to this object, so it must live as long as the creator is installed.
        // Options are taken when the bus is created, so configure() has to come before the manager
        // starts; a bus never configured gets default options.
        auto creator = [this](unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
                           std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers,
                           unsigned char busNr) -> ZT::Peripherals::Bus::TulBusManager*
        {
            Poco::FastMutex::ScopedLock lock(_mutex);
            ScriptedBusManager* pBus = new ScriptedBusManager(idDvBus, idDvBusTopology, queue, subscribers, busNr, _options[idDvBus]);
            // Remembered only for bus(); nothing here deletes it, and the pointer is good only
            // while the manager exists.
            _buses[idDvBus] = pBus;
            return pBus;
        };
        _previous.emplace_back(kind, ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(kind, creator));
    }
}

ScriptedBuses::~ScriptedBuses()
{
    for (const auto& previous: _previous)
        ZT::Peripherals::Bus::TulBusManagerFactory::setCreator(previous.first, previous.second);
}

void ScriptedBuses::configure(unsigned int idDvBus, const ScriptedBusManager::Options& options)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _options[idDvBus] = options;
}

ScriptedBusManager* ScriptedBuses::bus(unsigned int idDvBus) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    const auto it = _buses.find(idDvBus);
    // Null until the factory has created the bus, so tests may ask for it only after the start.
    return it == _buses.end() ? nullptr : it->second;
}

} // namespace Test
} // namespace ZT
