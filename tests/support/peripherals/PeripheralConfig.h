#pragma once

#include "TestSupport.h"

#include <string>

namespace ZT {
namespace Test {

/// Writes the peripheral configuration of one controller into a test database: buses, devices,
/// ports with their extended properties, binary inputs and port links. Every row gets the next id
/// of a counter of its own, so that tests know the ids in advance.
class PeripheralConfig
{
public:
    /// Inserts the active controller (its own parent).
    explicit PeripheralConfig(TestDatabase& db, int controllerId = 1);

    int controllerId() const { return _controllerId; }

    /// An enabled bus of the kind (dv_bus_type) with its number among the buses of the kind.
    int bus(int kind, int busNr = 1, bool enabled = true);

    /// An extended-property value of a bus, device or port.
    void busProperty(int idBus, int xProperty, const std::string& value);
    void portProperty(int idPort, int xProperty, const std::string& value);

    /// A device on the bus (enabled, no template unless asked).
    int device(int idBus, bool enabled = true, bool isTemplate = false);

    /// A catalogue property (register) of the given buffer size.
    int property(int bufferSize);

    /// A port of the device; parent 0 makes it its own parent.
    int port(int idDevice, int idParent = 0, int idProperty = 0, bool enabled = true);

    /// A port polled every rateMs (extended properties 105, 109, 110, 112).
    int polledPort(int idDevice, long rateMs, int dataType, float minDelta = 0);

    /// A bit-field port under the parent (extended properties 103, 104, 105) with a catalogue
    /// property of the buffer size.
    int bitFieldPort(int idDevice, int idParent, int bitOffset, int bitCount, int dataType, int bufferSize);

    void binaryInput(int idPort, int bitNr, int activePulseState, long long maxDebounceMicros, long long minPulseLengthMicros);

    void link(int idPortFrom, int bitFrom, int idPortTo, int bitTo, int onValue, int offValue);

private:
    TestDatabase& _db;
    int _controllerId;
    int _nextBus = 1;
    int _nextDevice = 1;
    int _nextProperty = 1;
    int _nextPort = 1;
    bool _haveProduct = false;
};

} // namespace Test
} // namespace ZT
