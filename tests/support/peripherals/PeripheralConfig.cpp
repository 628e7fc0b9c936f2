/*
 * Fills a test database with INSERT statements and hands back the ids it chose, which later calls
 * take to hang rows below one another: a bus first, then a device on it, ports on the device, and
 * properties, inputs or links on the ports. The ids of buses, devices, properties and ports come
 * from counters in the object, each starting at 1, and not from the database. Two objects over one
 * database would therefore hand out the same ids.
 */
#include "PeripheralConfig.h"

namespace ZT {
namespace Test {

namespace {

// Makes an SQL string literal by doubling each single quote inside, so it's becomes 'it''s'.
// Property values need this because tests pass them in freely; the other parts of the statements
// are numbers or fixed words.
std::string text(const std::string& value)
{
    std::string quoted("'");
    for (char c: value)
    {
        quoted += c;
        if (c == '\'')
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

PeripheralConfig::PeripheralConfig(TestDatabase& db, int controllerId)
    : _db(db)
    , _controllerId(controllerId)
{
    _db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (" + std::to_string(controllerId)
             + ", 'Test controller', " + std::to_string(controllerId) + ", 1)");
}

int PeripheralConfig::bus(int kind, int busNr, bool enabled)
{
    // The same number becomes key and name, so the second call gives id 2 and 'Bus 2' whatever
    // busNr is.
    const int id = _nextBus++;
    _db.exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled, id_dv_bus_topology) VALUES ("
             + std::to_string(id) + "," + std::to_string(busNr) + "," + std::to_string(kind) + "," + std::to_string(_controllerId)
             + ",'Bus " + std::to_string(id) + "'," + (enabled ? "1" : "0") + ",1)");
    return id;
}

void PeripheralConfig::busProperty(int idBus, int xProperty, const std::string& value)
{
    _db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_bus, value) VALUES (" + std::to_string(xProperty) + ","
             + std::to_string(idBus) + "," + text(value) + ")");
}

void PeripheralConfig::portProperty(int idPort, int xProperty, const std::string& value)
{
    _db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES (" + std::to_string(xProperty) + ","
             + std::to_string(idPort) + "," + text(value) + ")");
}

int PeripheralConfig::device(int idBus, bool enabled, bool isTemplate)
{
    const int id = _nextDevice++;
    _db.exec("INSERT INTO dv_device (id_dv_device, id_dv_bus, name, template, enabled) VALUES (" + std::to_string(id) + ","
             + std::to_string(idBus) + ",'Device " + std::to_string(id) + "'," + (isTemplate ? "1" : "0") + ","
             + (enabled ? "1" : "0") + ")");
    return id;
}

int PeripheralConfig::property(int bufferSize)
{
    // Each property row names product 1, so the vendor and product rows have to exist before the
    // first one. They are inserted once, on first use, and a configuration without properties
    // never gets them.
    if (!_haveProduct)
    {
        _db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 1, 'Test vendor');"
                 "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (1, 1, 1, 201, 'Test product')");
        _haveProduct = true;
    }
    const int id = _nextProperty++;
    _db.exec("INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size) VALUES (" + std::to_string(id)
             + ",1," + std::to_string(id) + ",'Register " + std::to_string(id) + "'," + std::to_string(bufferSize) + ")");
    return id;
}

int PeripheralConfig::port(int idDevice, int idParent, int idProperty, bool enabled)
{
    const int id = _nextPort++;
    // The caller cannot know the new id yet, so 0 stands for it: a third port with idParent 0 gets
    // parent 3, with idParent 1 it stays below port 1.
    const int parent = idParent == 0 ? id : idParent;
    // A missing property is written as NULL, not as 0, and the port set is the port's own id.
    _db.exec("INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled) VALUES ("
             + std::to_string(id) + "," + std::to_string(idDevice) + "," + (idProperty == 0 ? std::string("NULL") : std::to_string(idProperty))
             + "," + std::to_string(parent) + "," + std::to_string(id) + ",'Port " + std::to_string(id) + "'," + (enabled ? "1" : "0") + ")");
    return id;
}

int PeripheralConfig::polledPort(int idDevice, long rateMs, int dataType, float minDelta)
{
    const int id = port(idDevice);
    portProperty(id, 105, std::to_string(dataType));
    portProperty(id, 109, "1");
    portProperty(id, 110, std::to_string(rateMs));
    // std::to_string writes a float with six decimals, so 0.5 is stored as 0.500000 and anything
    // finer is lost.
    portProperty(id, 112, std::to_string(minDelta));
    return id;
}

int PeripheralConfig::bitFieldPort(int idDevice, int idParent, int bitOffset, int bitCount, int dataType, int bufferSize)
{
    // The buffer size belongs to the catalogue property, not to the port, so each call creates a
    // property of its own, even for two fields below one parent.
    const int id = port(idDevice, idParent, property(bufferSize));
    portProperty(id, 103, std::to_string(bitOffset));
    portProperty(id, 104, std::to_string(bitCount));
    portProperty(id, 105, std::to_string(dataType));
    return id;
}

void PeripheralConfig::binaryInput(int idPort, int bitNr, int activePulseState, long long maxDebounceMicros, long long minPulseLengthMicros)
{
    _db.exec("INSERT INTO dv_bi (id_dv_port, bit_nr, active_pulse_state, max_debounce_micros, min_pulse_length_micros) VALUES ("
             + std::to_string(idPort) + "," + std::to_string(bitNr) + "," + std::to_string(activePulseState) + ","
             + std::to_string(maxDebounceMicros) + "," + std::to_string(minPulseLengthMicros) + ")");
}

void PeripheralConfig::link(int idPortFrom, int bitFrom, int idPortTo, int bitTo, int onValue, int offValue)
{
    _db.exec("INSERT INTO dv_port_link (id_dv_port_from, bit_from, id_dv_port_to, bit_to, on_value_to, off_value_to) VALUES ("
             + std::to_string(idPortFrom) + "," + std::to_string(bitFrom) + "," + std::to_string(idPortTo) + "," + std::to_string(bitTo)
             + "," + std::to_string(onValue) + "," + std::to_string(offValue) + ")");
}

} // namespace Test
} // namespace ZT
