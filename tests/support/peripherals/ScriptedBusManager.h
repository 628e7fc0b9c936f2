#pragma once

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/DataPortValueWithId.h"

#include <Poco/Clock.h>
#include <Poco/Event.h>
#include <Poco/Mutex.h>

#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace ZT {
namespace Peripherals {
class NotificationPortValue;
}
}

namespace ZT {
namespace Test {

/// One change a scripted bus plays: at atMs after its thread started, port idPort takes value;
/// with publish set the bus publishes it as COV_EVENT (as an input bus does), stamped atMs minus
/// ageMicros after its start; with status 0 to 7 the bus raises that status bit of the port instead.
struct ScriptStep
{
    long atMs = 0;
    unsigned int idPort = 0;
    ZT::Peripherals::DataPortValue value;
    bool publish = false;
    long long ageMicros = 0;
    int status = -1;
};

/// A bus manager that drives a bus from a script instead of hardware, answering as every bus manager
/// answers the peripheral manager: READ and READ_TYPED are answered with RESULT (in the request
/// itself when it carries an event), with the current register values of the ports it knows and
/// an error value of reliability 10 for others; WRITEs set the values (octet-register patterns only
/// their masked bits); ACTIVATE_PUBLISHING publishes every value of a published port. It records
/// what it was asked, for the tests to look at from other threads.
class ScriptedBusManager: public ZT::Peripherals::Bus::TulBusManager
{
public:
    struct Options
    {
        bool publishCOV = false;
        bool autoConfigure = false;
        ZT::Peripherals::DataPassthroughPort passthroughPort;
        long readLatencyMs = 0;                  ///< Answers leave this long after their READ arrived.
        std::set<unsigned int> silentPorts;      ///< READs of these ports are never answered.
        std::set<unsigned int> countingPorts;    ///< Unsigned ports that count up with every read.
        bool gated = false;                      ///< Answers and the script wait until openGate(), so
                                                 ///< that a test can subscribe before values go out;
                                                 ///< the script's times then count from there.
        std::map<unsigned int, ZT::Peripherals::DataPortValue> values;   ///< The register values at start.
        std::vector<ScriptStep> script;          ///< In time order.
    };

    struct Read
    {
        unsigned int idPort;
        long long atMicros;                      ///< Since the bus's thread started.
    };

    ScriptedBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
        std::vector<Subscriber>* subscribers, unsigned char busNr, const Options& options);
    ~ScriptedBusManager() override;

    void run() override;
    bool publishCOV() const override;
    bool autoConfigure() const override;
    ZT::Peripherals::DataPassthroughPort getPassthroughPort(unsigned int portId) override;
    /// The scripted bus has no hardware and keeps its own loop: the register primitives are
    /// never reached through it.
    void initBus() override;
    int readRegister(const ZT::Peripherals::Bus::DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
    int writeRegister(const ZT::Peripherals::Bus::DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;

    /// The bus number it was created with, and the thread priority it ran at (-1 before it ran).
    unsigned char busNr() const { return _busNr; }
    int threadPriority() const { return _threadPriority; }
    bool hadSubscribersAtStart() const { return _subscribersAtStart; }

    std::vector<Read> reads() const;
    int readsOf(unsigned int idPort) const;
    int maxReadsInFlight(unsigned int idPort) const;
    std::vector<ZT::Peripherals::DataPortValueWithId> writes() const;
    std::vector<std::pair<ZT::Utility::Notification::ACTION, ZT::Utility::Notification::ACTION>> subscriptions() const;
    ///< (SUBSCRIBE or UNSUBSCRIBE, filter) in arrival order.
    std::vector<int> commands() const;           ///< Bus commands received.
    int activations() const;                     ///< ACTIVATE_PUBLISHING received.

    /// Sets a register value at once (from any thread); the bus does not publish it.
    void setValue(unsigned int idPort, const ZT::Peripherals::DataPortValue& value);

    /// Lets held and later answers go.
    void openGate();

    /// Blocks the bus thread, as a driver stuck in a read would, until release().
    void hang();
    void release();

private:
    struct PendingAnswer
    {
        Poco::Clock due;
        Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pAnswer;
        unsigned int idPort;
    };

    bool answersMayGo() const;
    long nextWakeMs() const;
    void playDueSteps();
    void sendDueAnswers();
    void answerRead(ZT::Peripherals::NotificationPortValue& request, bool typed);
    void write(const ZT::Peripherals::NotificationPortValue& request);
    void publishValue(unsigned int idPort, const ZT::Peripherals::DataPortValue& value, const Poco::Clock& stamp) const;

    const unsigned char _busNr;
    const Options _options;
    std::atomic<int> _threadPriority{-1};
    std::atomic<bool> _subscribersAtStart{false};
    Poco::Clock _start;
    std::size_t _nextStep = 0;
    bool _scriptStarted = false;
    std::deque<PendingAnswer> _pending;
    std::atomic<bool> _hang{false};
    std::atomic<bool> _gateOpen{false};
    Poco::Event _released;

    mutable Poco::FastMutex _mutex;              ///< Guards what follows.
    std::map<unsigned int, ZT::Peripherals::DataPortValue> _values;
    std::vector<Read> _reads;
    std::map<unsigned int, int> _inFlight;
    std::map<unsigned int, int> _maxInFlight;
    std::vector<ZT::Peripherals::DataPortValueWithId> _writes;
    std::vector<std::pair<ZT::Utility::Notification::ACTION, ZT::Utility::Notification::ACTION>> _subscriptions;
    std::vector<int> _commands;
    int _activations = 0;
};

/// Makes the factory build ScriptedBusManagers for bus kinds while it lives (restoring what was there
/// before), each with the options configured for its bus id; keeps the buses it created, which the
/// peripheral manager owns and deletes at destroy().
class ScriptedBuses
{
public:
    explicit ScriptedBuses(std::vector<int> kinds = {201});
    ~ScriptedBuses();
    ScriptedBuses(const ScriptedBuses&) = delete;
    ScriptedBuses& operator=(const ScriptedBuses&) = delete;

    void configure(unsigned int idDvBus, const ScriptedBusManager::Options& options);

    /// The bus created for the id, null before the manager created it.
    ScriptedBusManager* bus(unsigned int idDvBus) const;

private:
    std::vector<std::pair<int, ZT::Peripherals::Bus::TulBusManagerFactory::Creator>> _previous;
    mutable Poco::FastMutex _mutex;
    std::map<unsigned int, ScriptedBusManager::Options> _options;
    std::map<unsigned int, ScriptedBusManager*> _buses;
};

} // namespace Test
} // namespace ZT
