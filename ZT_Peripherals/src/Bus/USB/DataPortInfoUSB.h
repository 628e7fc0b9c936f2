//
// DataPortInfoUSB.h
//
// The configuration of a USB port.
//

#ifndef ZT_Peripherals_Bus_USB_DataPortInfoUSB_INCLUDED
#define ZT_Peripherals_Bus_USB_DataPortInfoUSB_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

class DataPortInfoUSB: public DataPortInfo
	/// A slice of the report of an interrupt IN endpoint: the low 7 bits of property_id are the
	/// endpoint number, buffer_size the report length, bit_offset and bit_count the slice; its
	/// initialisation steps may be control transfers (DataDevInitUSB).
{
public:
	DataPortInfoUSB();

	~DataPortInfoUSB() override;

	DataDevInit* setQueryForDevInit(Poco::Data::Statement& statement) override;
		/// A new DataDevInitUSB bound to the query of this port's own steps.
};

} } } } // namespace ZT::Peripherals::Bus::USB

#endif // ZT_Peripherals_Bus_USB_DataPortInfoUSB_INCLUDED
