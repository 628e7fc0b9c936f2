//
// DataPortInfoOneWire.h
//
// The configuration of a 1-Wire port: the OWFS file it reads and writes.
//

#ifndef ZT_Peripherals_Bus_OneWire_DataPortInfoOneWire_INCLUDED
#define ZT_Peripherals_Bus_OneWire_DataPortInfoOneWire_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace OneWire {

class DataPortInfoOneWire: public DataPortInfo
	/// A port of a 1-Wire bus: the port's configuration and the path of its file on the OWFS
	/// server, made of the device's serial number (extended property 52) and the name of the
	/// port's property.
{
public:
	DataPortInfoOneWire();
		/// An empty record with an empty path.

	~DataPortInfoOneWire() override;

	int getFromDB(unsigned int portId) override;
		/// Loads the port's configuration and then its path; greater than 0 only when both were
		/// found, so that a port whose device has no serial number is not taken by the bus.

	int getOneWireExtrasFromDB(unsigned int portId);
		/// Builds oneWirePath from the port's property name and its device's serial number: 1 when
		/// it was set, 0 when the device has no serial number (the path stays empty).

	static std::string buildPath(const std::string& name, const std::string& serial);
		/// The OWFS path of property name on the device serial: name with its first "*" replaced
		/// by serial; without "*", serial, "/" (unless name begins with one) and name. Empty when
		/// serial is empty.

	std::string oneWirePath;
		/// The OWFS path of the port's file; empty until getFromDB succeeds.
};

} } } } // namespace ZT::Peripherals::Bus::OneWire

#endif // ZT_Peripherals_Bus_OneWire_DataPortInfoOneWire_INCLUDED
