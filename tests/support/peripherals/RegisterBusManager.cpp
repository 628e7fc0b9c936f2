/*
 * Plays a bus in memory for the real bus-manager base. Reads and writes find the port's root, act
 * out a failure set for the port, then copy octets from or to the root's register and log the
 * access. Test threads set registers and failures and fetch copies of the logs while the bus
 * works, so maps and lists are touched under _mutex and the counters are atomic. The overrides for
 * commands and subscriptions record the entry first and throw afterwards if asked.
 */
#include "RegisterBusManager.h"

#include <Poco/Exception.h>

namespace ZT {
namespace Test {

using ZT::Peripherals::Bus::DataPortInfo;
using ZT::Utility::OctetBuffer;

RegisterBusManager::RegisterBusManager(unsigned int idDvBus, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers,
    bool textRegisters, int timeoutMs)
    : TulBusManager(idDvBus, 1, queue, subscribers)
    , _timeoutMs(timeoutMs)
{
    // This flag of the base decides how registers behave here: as whole texts, or as octets
    // addressed by offset.
    _stringBuffer = textRegisters;
}

void RegisterBusManager::setRegister(unsigned int idRootPort, const std::string& hexOrText)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    OctetBuffer octets;
    if (_stringBuffer)
        octets.setString(hexOrText);
    else
        octets.setHexString(hexOrText);
    _registers[idRootPort] = octets;
}

OctetBuffer RegisterBusManager::getRegister(unsigned int idRootPort) const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    const auto it = _registers.find(idRootPort);
    // Looking up with find keeps a query from creating a register, which would turn a later
    // VR_NO_SENSOR into a successful read.
    return it == _registers.end() ? OctetBuffer() : it->second;
}

void RegisterBusManager::failRead(unsigned int idPort, const Failure& failure)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    // The failure stays in force until replaced; setting a default Failure makes the port work
    // normally again.
    _readFailures[idPort] = failure;
}

void RegisterBusManager::failWrite(unsigned int idPort, const Failure& failure)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _writeFailures[idPort] = failure;
}

std::vector<RegisterBusManager::Access> RegisterBusManager::reads() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _reads;
}

std::vector<RegisterBusManager::Access> RegisterBusManager::writes() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _writes;
}

std::vector<int> RegisterBusManager::busCommandResults() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _busCommandResults;
}

std::vector<std::pair<int, Poco::NotificationQueue*>> RegisterBusManager::subscribed() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _subscribed;
}

void RegisterBusManager::initBus()
{
    ++_busSetUps;
}

const DataPortInfo* RegisterBusManager::rootOf(const DataPortInfo* pInfo, int& first)
{
    const DataPortInfo* pRoot = pInfo;
    // The limit of 32 steps ends the walk even when the parents form a ring. A parent that is not
    // found gives null.
    for (int depth = 0; pRoot && pRoot->id_dv_port_parent != pRoot->id_dv_port && depth < 32; ++depth)
        pRoot = getPortInfo(pRoot->id_dv_port_parent);
    // With firstByte() 3 for the port and 1 for its root, the port starts at octet 2 of the
    // register.
    first = pRoot ? pInfo->firstByte() - pRoot->firstByte() : 0;
    return pRoot;
}

void RegisterBusManager::applyFailure(const Failure& failure)
{
    // A broken bus wins when both flags are set. The result code is left to the callers, which
    // have to return it themselves.
    if (failure.breakBus)
        throw ZT::Peripherals::Bus::BusBrokenException("register file gone");
    if (failure.throwIo)
        throw Poco::IOException("register not reachable");
}

int RegisterBusManager::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int)
{
    int first = 0;
    const DataPortInfo* pRoot = rootOf(pInfo, first);
    Poco::FastMutex::ScopedLock lock(_mutex);
    const auto failure = _readFailures.find(pInfo->id_dv_port);
    if (failure != _readFailures.end())
    {
        // Failures that throw or return a code leave before the access is logged, so reads() holds
        // delivered reads only.
        applyFailure(failure->second);
        if (failure->second.result != 0)
            return failure->second.result;
    }
    const auto it = pRoot ? _registers.find(pRoot->id_dv_port) : _registers.end();
    if (it == _registers.end())
        return ZT::Peripherals::VR_NO_SENSOR;
    // Text mode hands over the whole register. Otherwise the buffer's size on entry is the number
    // of octets wanted: offset 2 and size 2 from 01 02 03 04 give 03 04.
    if (_stringBuffer)
        buffer = it->second;
    else
        it->second.getOctets(buffer, static_cast<unsigned int>(first), static_cast<int>(buffer.size()));
    // Changes the length of a read that still reports success; 0 delivers an empty buffer, and the
    // default -1 leaves it alone.
    if (failure != _readFailures.end() && failure->second.deliverOctets >= 0)
        buffer.resize(static_cast<std::size_t>(failure->second.deliverOctets), true);
    _reads.push_back({pInfo->id_dv_port, buffer});
    return 0;
}

int RegisterBusManager::writeRegister(const DataPortInfo* pInfo, const OctetBuffer& buffer, int)
{
    int first = 0;
    const DataPortInfo* pRoot = rootOf(pInfo, first);
    Poco::FastMutex::ScopedLock lock(_mutex);
    const auto failure = _writeFailures.find(pInfo->id_dv_port);
    if (failure != _writeFailures.end())
    {
        applyFailure(failure->second);
        if (failure->second.result != 0)
            return failure->second.result;
    }
    // Logged before the root is checked, so a write that ends in VR_CONFIGURATION_ERROR for want
    // of a root is still listed.
    _writes.push_back({pInfo->id_dv_port, buffer});
    if (!pRoot)
        return ZT::Peripherals::VR_CONFIGURATION_ERROR;
    OctetBuffer& reg = _registers[pRoot->id_dv_port];
    if (_stringBuffer)
    {
        reg = buffer;
        return 0;
    }
    // A write past the end grows the register and zeroes the new octets. One octet at offset 2 of
    // an empty register makes it three long, with octets 0 and 1 zero.
    if (reg.size() < static_cast<std::size_t>(first) + buffer.size())
    {
        const std::size_t old = reg.size();
        reg.resize(static_cast<std::size_t>(first) + buffer.size(), true);
        for (std::size_t i = old; i < reg.size(); ++i)
            reg[i] = 0;
    }
    reg.setOctets(buffer, static_cast<unsigned int>(first), static_cast<int>(buffer.size()));
    return 0;
}

int RegisterBusManager::runTimeoutMs()
{
    return _timeoutMs;
}

void RegisterBusManager::throwIfAsked() const
{
    if (throwOnEntries)
        throw Poco::RangeException("value out of range");
}

void RegisterBusManager::runTimeoutExpire()
{
    // Counted before the throw, so a test sees the entry even when it fails.
    ++_timeouts;
    throwIfAsked();
}

void RegisterBusManager::pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification>)
{
    ++_messages;
    throwIfAsked();
}

void RegisterBusManager::stopRunning()
{
    ++_stops;
}

int RegisterBusManager::busCommand(ZT::Peripherals::NotificationPeripheralCommand* pNf)
{
    // The base runs before the lock is taken: _mutex is not recursive, so a register access made
    // from inside the base while it was held would deadlock.
    const int result = TulBusManager::busCommand(pNf);
    Poco::FastMutex::ScopedLock lock(_mutex);
    _busCommandResults.push_back(result);
    throwIfAsked();
    return result;
}

std::vector<unsigned int> RegisterBusManager::apduPorts() const
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    return _apduPorts;
}

int RegisterBusManager::apduGwCmd(const DataPortInfo& info, const ZT::Peripherals::NotificationApduGw& nf)
{
    const int result = TulBusManager::apduGwCmd(info, nf);
    Poco::FastMutex::ScopedLock lock(_mutex);
    _apduPorts.push_back(info.id_dv_port);
    throwIfAsked();
    return result;
}

void RegisterBusManager::afterSubscribe(ZT::Utility::Notification::ACTION filter, Poco::NotificationQueue* pQueue)
{
    Poco::FastMutex::ScopedLock lock(_mutex);
    _subscribed.emplace_back(static_cast<int>(filter), pQueue);
    throwIfAsked();
}

} // namespace Test
} // namespace ZT
