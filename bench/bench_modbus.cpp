// The Modbus bus on a test database: register reads per second over TCP on loopback, each one read request of
// one port (two holding registers, 32 bits) carried out by the bus manager from the request to the decoded value.
// The slave is a small libmodbus server on a thread of this program, which answers far faster than the bus asks;
// for comparison the same reads go to the pymodbus slave of the tests, whose Python answers dominate its figure.

#include "ModbusConfig.h"
#include "ModbusServer.h"
#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <Poco/Event.h>

#include <benchmark/benchmark.h>

#include <modbus.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using ZT::Peripherals::Bus::Modbus::TulBusManagerModbus;
using ZT::Utility::Notification;

namespace {

/// A libmodbus slave on a free loopback port, serving one connection at a time from a mapping of 100 registers.
class LibmodbusServer
{
public:
    LibmodbusServer()
        : _pContext(modbus_new_tcp("127.0.0.1", 0))
        , _pMapping(modbus_mapping_new(0, 0, 100, 0))
    {
        if (!_pContext || !_pMapping)
            throw std::runtime_error("no libmodbus server");
        _pMapping->tab_registers[0] = 0x1234;
        _pMapping->tab_registers[1] = 0x5678;
        _listen = modbus_tcp_listen(_pContext, 1);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (_listen < 0 || ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("libmodbus server does not listen");
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }

    ~LibmodbusServer()
    {
        _stop = true;
        ::shutdown(_listen, SHUT_RDWR);
        _thread.join();
        ::close(_listen);
        modbus_mapping_free(_pMapping);
        modbus_free(_pContext);
    }

    int port() const { return _port; }

private:
    void serve()
    {
        while (!_stop)
        {
            int listen = _listen;
            if (modbus_tcp_accept(_pContext, &listen) < 0)
                return;
            std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;)
            {
                const int length = modbus_receive(_pContext, request);
                if (length > 0)
                    modbus_reply(_pContext, request, length, _pMapping);
                else if (length < 0)
                    break;
            }
            modbus_close(_pContext);
        }
    }

    modbus_t* _pContext;
    modbus_mapping_t* _pMapping;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// One Modbus TCP device with a 32-bit holding-register port, and the bus manager, driven on the calling thread.
class ModbusBus
{
public:
    explicit ModbusBus(const std::string& service)
        : config(db)
    {
        const int bus = config.bus(201);
        port = ZT::Test::modbusPort(db, config, ZT::Test::modbusDevice(db, config, bus, 1, "127.0.0.1", service), 3, 0, 4, 2, true, true,
            1000);
        manager.reset(new TulBusManagerModbus(static_cast<unsigned>(bus), 1, nullptr, nullptr));
    }

    /// One read request of the port, answered in place; the decoded value.
    unsigned read()
    {
        Poco::AutoPtr<ZT::Peripherals::NotificationPortValue> pRequest(new ZT::Peripherals::NotificationPortValue);
        pRequest->action = Notification::READ;
        pRequest->pEvent = &answered;
        pRequest->ports.emplace_back(port);
        manager->readRegisters(pRequest, false);
        if (pRequest->failed)
            throw std::runtime_error("Modbus read failed");
        return pRequest->ports[0].getUInt32(true);
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    unsigned port = 0;
    Poco::Event answered;
    std::unique_ptr<TulBusManagerModbus> manager;
};

void reads(benchmark::State& state, ModbusBus& bus, unsigned expected)
{
    if (bus.read() != expected)
        state.SkipWithError("unexpected value");
    for (auto _: state)
        benchmark::DoNotOptimize(bus.read());
    state.SetItemsProcessed(state.iterations());
    state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadsFromLibmodbusServer(benchmark::State& state)
{
    LibmodbusServer server;
    ModbusBus bus(std::to_string(server.port()));
    reads(state, bus, 0x12345678);
    bus.manager.reset();
}
BENCHMARK(BM_ReadsFromLibmodbusServer)->UseRealTime()->MinTime(2.0);

void BM_ReadsFromPymodbusServer(benchmark::State& state)
{
    ZT::Test::ModbusServer server;
    server.set(1, "hr", 0, {0x1234, 0x5678});
    ModbusBus bus(server.port());
    reads(state, bus, 0x12345678);
    bus.manager.reset();
}
BENCHMARK(BM_ReadsFromPymodbusServer)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
