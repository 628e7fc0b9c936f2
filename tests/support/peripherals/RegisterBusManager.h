#pragma once

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <Poco/Mutex.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// A bus manager whose bus is a register file in memory, for testing the bus-manager base through its
/// real loop. Every root port (a port that is its own parent) owns one register; a read of a port
/// delivers the octets of its root's register that the port's bits touch, a write stores the octets at
/// the port's place in the register. Tests set registers and failures and look at what the bus was
/// asked, from any thread.
class RegisterBusManager: public ZT::Peripherals::Bus::TulBusManager
{
public:
    struct Access
    {
        unsigned int idPort;
        ZT::Utility::OctetBuffer octets;          ///< What was written, or delivered by a read.
    };

    /// What a primitive does for a port instead of accessing the register.
    struct Failure
    {
        int result = 0;                          ///< Returned when not 0.
        bool throwIo = false;                    ///< Throws Poco::IOException.
        bool breakBus = false;                   ///< Throws BusBrokenException.
        int deliverOctets = -1;                  ///< A read delivers this many octets instead.
    };

    RegisterBusManager(unsigned int idDvBus, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers = nullptr,
        bool textRegisters = false, int timeoutMs = -1);

    /// The register of a root port (hexadecimal octets, or the text in text mode).
    void setRegister(unsigned int idRootPort, const std::string& hexOrText);
    ZT::Utility::OctetBuffer getRegister(unsigned int idRootPort) const;

    void failRead(unsigned int idPort, const Failure& failure);
    void failWrite(unsigned int idPort, const Failure& failure);

    std::vector<Access> reads() const;
    std::vector<Access> writes() const;
    /// When set, the entries that are not port values (time-out, bus message, bus command,
    /// pass-through command, subscription) throw Poco::RangeException after being counted, as a
    /// value out of range from a peer does.
    std::atomic<bool> throwOnEntries{false};
    int messages() const { return _messages; }   ///< Bus messages (plain Poco notifications) received.

    int timeouts() const { return _timeouts; }
    int stops() const { return _stops; }
    int busSetUps() const { return _busSetUps; }
    std::vector<int> busCommandResults() const;
    std::vector<unsigned int> apduPorts() const;  ///< The ports of the APDU-gateway commands received.
    std::vector<std::pair<int, Poco::NotificationQueue*>> subscribed() const;

    // The base's members, open for the tests.
    using TulBusManager::getPortInfo;
    using TulBusManager::autoConfigure;

    void initBus() override;
    int readRegister(const ZT::Peripherals::Bus::DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
    int writeRegister(const ZT::Peripherals::Bus::DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
    int runTimeoutMs() override;
    void runTimeoutExpire() override;
    void stopRunning() override;
    int busCommand(ZT::Peripherals::NotificationPeripheralCommand* pNf) override;
    void afterSubscribe(ZT::Utility::Notification::ACTION filter, Poco::NotificationQueue* pQueue) override;
    int apduGwCmd(const ZT::Peripherals::Bus::DataPortInfo& info, const ZT::Peripherals::NotificationApduGw& nf) override;
    void pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification> pNf) override;

private:
    /// The root port and the octet where the port's bits start inside the root's register.
    const ZT::Peripherals::Bus::DataPortInfo* rootOf(const ZT::Peripherals::Bus::DataPortInfo* pInfo, int& first);
    static void applyFailure(const Failure& failure);
    void throwIfAsked() const;

    const int _timeoutMs;
    std::atomic<int> _timeouts{0};
    std::atomic<int> _messages{0};
    std::atomic<int> _stops{0};
    std::atomic<int> _busSetUps{0};
    mutable Poco::FastMutex _mutex;              ///< Guards what follows.
    std::map<unsigned int, ZT::Utility::OctetBuffer> _registers;
    std::map<unsigned int, Failure> _readFailures;
    std::map<unsigned int, Failure> _writeFailures;
    std::vector<Access> _reads;
    std::vector<Access> _writes;
    std::vector<int> _busCommandResults;
    std::vector<unsigned int> _apduPorts;
    std::vector<std::pair<int, Poco::NotificationQueue*>> _subscribed;
};

} // namespace Test
} // namespace ZT
