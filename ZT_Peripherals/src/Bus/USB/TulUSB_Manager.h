//
// TulUSB_Manager.h
//
// The bus manager of a USB bus.
//

#ifndef ZT_Peripherals_Bus_USB_TulUSB_Manager_INCLUDED
#define ZT_Peripherals_Bus_USB_TulUSB_Manager_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "Bus/USB/TulDriver.h"

#include <Poco/HashMap.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

class TulUSB_Manager: public TulBusManager
	/// Reads ports of USB devices: each port is a slice of the report of an interrupt IN endpoint
	/// (DataPortInfoUSB). A port's device is found by the vendor and product ids of its catalogue
	/// entry and the serial number of its device (extended property 52); the ports of one device
	/// share one TulDriver. Initialisation steps with a dv_dev_init_usb row are control transfers.
	/// USB ports cannot be written. After a failed read every device is released, the library is
	/// started again and the bus's initialisation steps run again.
	///
	/// The drivers and the port table are shared by all USB bus managers of the process and used
	/// under TulDriver::mutex(); they live until the last USB bus manager ends.
{
public:
	struct DataDriverInfo
		/// One distinct device.
	{
		std::uint16_t vendorId;
		std::uint16_t productId;
		std::string serialNumber;
		std::unique_ptr<TulDriver> pDriver;
	};

	struct DataEndpointInfo
		/// Where a port is read.
	{
		DataEndpointInfo();

		std::uint8_t endpoint;
			/// The low byte of the port's property_id.

		TulDriver* pDriver;
			/// The port's device; owned by the driver table.
	};

	static const int ERROR_INIT_WITHOUT_ENDPOINT = 700;
		/// Exception code of a control-transfer step whose port has no device.

	TulUSB_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
		std::vector<Subscriber>* subscribers);

	~TulUSB_Manager() override;
		/// The last USB bus manager of the process releases and deletes every driver and empties
		/// the port table.

	void initBus() override;
		/// Starts the library (a failure shows at the first read).

	DataPortInfo* getNewPortInfo() override;
		/// A new DataPortInfoUSB.

	DataDevInit* initGetQuery(Poco::Data::Statement& statement) override;
		/// A new DataDevInitUSB bound to the bus's initialisation steps.

	int initExecute(const DataDevInit* pStep) override;
		/// A step without a USB row runs as the base runs it. Otherwise the control transfer goes
		/// to the device of the step's target port, with the step's value bytes and time-out and
		/// its sleeps around it: 0, or the negative libusb error. A target without a device throws
		/// Poco::BadCastException with code 700.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Reads the port's slice of its endpoint's report: 0, -1 for a port without a device, or
		/// the negative libusb error after resetDrivers().

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Throws Poco::NotImplementedException "TulUSB_Manager::writeRegister".

	void resetDrivers();
		/// Releases every driver, ends and starts the library, and runs the bus's initialisation
		/// steps again. The line "resetDrivers()" goes to standard output.

	DataEndpointInfo getEndpointInfo(unsigned int portId);
		/// The endpoint and driver of the port, entered on its first use; a null driver when the
		/// port has no device. The driver lives until the last USB bus manager ends.

	int getEndpointKey(unsigned int portId, DataDriverInfo& driverInfo, std::uint8_t& endpoint);
		/// Reads the port's vendor id, product id, serial number (trimmed) and endpoint from the
		/// database: 1, or 0 (nothing changed) when the port has no such row.

private:
	static std::vector<DataDriverInfo> _drivers;
	static Poco::HashMap<unsigned int, DataEndpointInfo> _endpoints;
	static int _managerCount;
};

} } } } // namespace ZT::Peripherals::Bus::USB

#endif // ZT_Peripherals_Bus_USB_TulUSB_Manager_INCLUDED
