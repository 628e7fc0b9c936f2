#pragma once

// Modbus devices and ports in a test database, written through PeripheralConfig.

#include "PeripheralConfig.h"

#include <string>

namespace ZT {
namespace Test {

/// Puts the bus on the serial device, 38400 baud, 8 data bits, 1 stop bit, with the parity (0 none, 1 odd, 2 even) and
/// the RTU topology (2 RS-232, 3 RS-485).
inline void modbusSerialLine(TestDatabase& db, PeripheralConfig& config, int idBus, int topology, const std::string& device, int parity = 0)
{
    db.exec("UPDATE dv_bus SET id_dv_bus_topology=" + std::to_string(topology) + " WHERE id_dv_bus=" + std::to_string(idBus));
    config.busProperty(idBus, 4, device);
    config.busProperty(idBus, 5, "38400");
    config.busProperty(idBus, 6, std::to_string(parity));
    config.busProperty(idBus, 7, "8");
    config.busProperty(idBus, 8, "1");
}

/// A device on the bus with the slave id and, when url is not empty, the TCP endpoint url:service.
inline int modbusDevice(TestDatabase& db, PeripheralConfig& config, int idBus, int slave, const std::string& url = std::string(),
    const std::string& service = std::string())
{
    const int id = config.device(idBus);
    const std::string device = std::to_string(id);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51," + device + ",'" + std::to_string(slave)
            + "')");
    if (!url.empty())
    {
        db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (53," + device + ",'" + url + "'), (54,"
                + device + ",'" + service + "')");
    }
    return id;
}

/// Makes the port's catalogue property address the items from the protocol address on with the function code, with
/// its octet order and read time-out.
inline void modbusAddressing(TestDatabase& db, int idPort, int functionCode, int address, bool swapBytes, bool msbFirst, int timeoutMs)
{
    db.exec("UPDATE dv_property SET property_id=" + std::to_string((functionCode << 16) | address) + ", swap_bytes_in_word="
            + (swapBytes ? "1" : "0") + ", msb_first=" + (msbFirst ? "1" : "0") + ", timeout_read=" + std::to_string(timeoutMs)
            + " WHERE id_dv_property=(SELECT id_dv_property FROM dv_port WHERE id_dv_port=" + std::to_string(idPort) + ")");
}

/// A port of the device over octets octets of the items at the function code and protocol address, of the value type
/// (unscaled), with its octet order and read time-out.
inline unsigned modbusPort(TestDatabase& db, PeripheralConfig& config, int idDevice, int functionCode, int address, int octets,
    int valueType, bool swapBytes = true, bool msbFirst = true, int timeoutMs = 500)
{
    const int id = config.port(idDevice, 0, config.property(octets));
    modbusAddressing(db, id, functionCode, address, swapBytes, msbFirst, timeoutMs);
    config.portProperty(id, 105, std::to_string(valueType));
    config.portProperty(id, 108, "1");
    return static_cast<unsigned>(id);
}

} // namespace Test
} // namespace ZT
