// A power-line master bus for the APDU gateway's tests: it answers the gateway's commands from a table of
// request APDUs (invoke id masked) and the replies to give, in turn, with the invoke id of the request put
// into each reply, offers gateway-table records to new ADD subscribers, and records everything it was sent.
// The replies are real BACnet APDUs made by the stack layer's encoders.
#pragma once

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/DataApduGwCmd.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Mutex.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

struct MasterReply
{
    ZT::Utility::Notification::ACTION action = ZT::Utility::Notification::RESULT;
    ZT::Utility::OctetBuffer payload;
    bool silent = false;          ///< Never answered, as a board that does not answer.
    int serialAddress = 0;        ///< The serial address that answers; 0: the request's.
    long delayMs = 0;             ///< How long the master takes before it answers (and serves nothing else).

    static MasterReply result(const ZT::Utility::OctetBuffer& apdu) { MasterReply r; r.payload = apdu; return r; }
    static MasterReply busError(unsigned char code)
    {
        MasterReply r;
        r.action = ZT::Utility::Notification::ERROR;
        r.payload = ZT::Utility::OctetBuffer(1u, code);
        return r;
    }
    /// An error as the power-line master sends it: the code as a 4-octet big-endian number.
    static MasterReply masterError(unsigned int code)
    {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", code);
        MasterReply r = busError(0);
        r.payload = ZT::Utility::OctetBuffer(std::string(hex));
        return r;
    }
    static MasterReply none() { MasterReply r; r.silent = true; return r; }
};

/// A gateway-table record that the master offers to ADD or REMOVE subscribers.
struct MasterTableEvent
{
    int action;                   ///< 1 to 4.
    long long macAddress;
    int serialAddress;
    int instance;                 ///< The record's instance_nr; 0 when not known.
};

class FakeMaster: public ZT::Peripherals::Bus::TulBusManager
{
public:
    using Handler = std::function<bool(const ZT::Peripherals::DataApduGwCmd& request, MasterReply& reply)>;

    FakeMaster(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);

    void run() override;
    ZT::Peripherals::DataPassthroughPort getPassthroughPort(unsigned int deviceInstance) override;

    // The master's own loop above answers only gateway commands: it has no bus to open and no registers.
    void initBus() override {}
    int readRegister(const ZT::Peripherals::Bus::DataPortInfo*, ZT::Utility::OctetBuffer&, int) override { return -1; }
    int writeRegister(const ZT::Peripherals::Bus::DataPortInfo*, const ZT::Utility::OctetBuffer&, int) override { return -1; }

    /// The key of a request APDU in the table: its octets with the invoke id set to 0.
    static std::string key(const ZT::Utility::OctetBuffer& apdu);

    void setPassthroughPort(int idDvPort);
    void route(unsigned int deviceInstance, const ZT::Peripherals::DataPassthroughPort& port);
    /// Replies for the request, one per request in turn; the last one is given again.
    void answer(const ZT::Utility::OctetBuffer& request, const std::vector<MasterReply>& replies);
    /// Asked for requests that the table does not hold; without one (or when it returns false) they go unanswered.
    void setHandler(const Handler& handler);
    void offer(const MasterTableEvent& event);

    std::vector<ZT::Peripherals::DataApduGwCmd> received() const;
    int receivedCount(const ZT::Utility::OctetBuffer& request) const;
    /// The commands of that gateway action received so far.
    std::vector<ZT::Peripherals::DataApduGwCmd> receivedOf(ZT::Peripherals::DataApduGwCmd::Action action) const;

private:
    void handleRequest(ZT::Peripherals::NotificationApduGw& request);
    void offerTo(Poco::NotificationQueue* queue, ZT::Utility::Notification::ACTION filter);
    Poco::AutoPtr<ZT::Peripherals::NotificationApduGw> eventNotification(const MasterTableEvent& event) const;

    mutable Poco::FastMutex _mutex;
    int _idDvPort = -1;
    std::map<unsigned int, ZT::Peripherals::DataPassthroughPort> _routes;
    std::map<std::string, std::deque<MasterReply>> _table;
    Handler _handler;
    std::vector<MasterTableEvent> _events;
    std::vector<ZT::Peripherals::DataApduGwCmd> _received;
};

/// Makes the factory build a FakeMaster for power-line master buses while it lives.
class FakeMasters
{
public:
    FakeMasters();
    ~FakeMasters();
    FakeMasters(const FakeMasters&) = delete;
    FakeMasters& operator=(const FakeMasters&) = delete;

    /// Applied to every master when it is created (before its thread starts).
    void configure(const std::function<void(FakeMaster&)>& setup) { _setup = setup; }
    FakeMaster* master() const { return _pMaster; }

private:
    ZT::Peripherals::Bus::TulBusManagerFactory::Creator _previous;
    std::function<void(FakeMaster&)> _setup;
    FakeMaster* _pMaster = nullptr;
};

} // namespace Test
} // namespace ZT
