//
// BusType.h
//
// The kinds of field bus.
//

#ifndef ZT_Peripherals_BusType_INCLUDED
#define ZT_Peripherals_BusType_INCLUDED

namespace ZT {
namespace Peripherals {

/// The kinds of field bus, numbered as the rows of dv_bus_type (dv_bus.id_dv_bus_type and
/// dv_product.id_dv_bus_type hold these values). Each kind has its own bus manager.
enum BUS_TYPE
{
	BUS_GPIO = 1,                 /// GPIO inputs and outputs
	BUS_I2C = 2,                  /// I2C
	BUS_USB = 3,                  /// USB
	BUS_ONE_WIRE = 5,             /// 1-Wire through the owserver
	BUS_POWERLINE_SLAVE = 101,    /// the power-line link as slave
	BUS_POWERLINE_MASTER = 102,   /// the power-line link as master, with the BACnet gateways behind it
	BUS_MODBUS = 201,             /// Modbus RTU and TCP
	BUS_MBUS = 202,               /// M-Bus
	BUS_WMBUS = 203,              /// wireless M-Bus
	BUS_CONECTRIC = 300,          /// wireless sensors relayed over the sensor socket
	BUS_PELICAN = 600             /// Pelican thermostats over HTTP
};

} // namespace Peripherals
} // namespace ZT

#endif // ZT_Peripherals_BusType_INCLUDED
