//
// DataDevInitUSB.h
//
// A device-initialisation step that may be a USB control transfer.
//

#ifndef ZT_Peripherals_Bus_USB_DataDevInitUSB_INCLUDED
#define ZT_Peripherals_Bus_USB_DataDevInitUSB_INCLUDED

#include "Bus/DataDevInit.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

class DataDevInitUSB: public DataDevInit
	/// A dv_dev_init row with the set-up fields of dv_dev_init_usb (joined by the init row's port).
	/// Without such a row the four fields are -1 and the step is an ordinary one; with it the step
	/// sends a control transfer carrying the step's value bytes.
{
public:
	DataDevInitUSB();

	~DataDevInitUSB() override;

	DataDevInit* newCopy() const override;
		/// A new step with every member copied, the set-up fields included.

	void setQuery(Poco::Data::Statement& statement, const unsigned int& id, bool forPort) override;
		/// The step query of DataDevInit with the set-up fields added and without the rw column
		/// (rw keeps its default): the bus-initialisation steps of dv_bus id, or (forPort) the steps
		/// owned by port id. Every execution fills the step with the next row.

	int bm_request_type;
		/// bmRequestType (8 bits), -1 without a USB row.

	int b_request;
		/// bRequest (8 bits), -1 without a USB row.

	int w_value;
		/// wValue (16 bits), -1 without a USB row.

	int w_index;
		/// wIndex (16 bits), -1 without a USB row.

protected:
	DataDevInitUSB(const DataDevInitUSB& other);
};

} } } } // namespace ZT::Peripherals::Bus::USB

#endif // ZT_Peripherals_Bus_USB_DataDevInitUSB_INCLUDED
