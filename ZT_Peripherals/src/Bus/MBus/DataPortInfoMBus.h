//
// DataPortInfoMBus.h
//
// The configuration of a port of a wired M-Bus bus.
//

#ifndef ZT_Peripherals_Bus_MBus_DataPortInfoMBus_INCLUDED
#define ZT_Peripherals_Bus_MBus_DataPortInfoMBus_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

class DataPortInfoMBus: public DataPortInfo
	/// A port of an M-Bus meter: one data record (id_remote, counted from 0) of the meter's answer
	/// to the request kind in the low octet of property_id. The meter is reached by its primary
	/// address (the device address) or by its secondary address, the url of its device.
{
public:
	DataPortInfoMBus();
	~DataPortInfoMBus() override;

	int getFromDB(unsigned int portId) override;
		/// Loads the base record and then the url of the port's device, when it has one: the result
		/// of the base record's load. A meter with only a primary address loads without a url.

	int primaryAddress() const;
		/// The low 32 bits of the device address, as a signed number.

	std::string secondaryAddress;
		/// The 16 characters of the meter's secondary address (device extended property 53).
};

} } } } // namespace ZT::Peripherals::Bus::MBus

#endif // ZT_Peripherals_Bus_MBus_DataPortInfoMBus_INCLUDED
