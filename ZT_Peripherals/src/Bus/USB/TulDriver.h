//
// TulDriver.h
//
// One USB device as the USB bus manager reaches it.
//

#ifndef ZT_Peripherals_Bus_USB_TulDriver_INCLUDED
#define ZT_Peripherals_Bus_USB_TulDriver_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Mutex.h>

#include <libusb.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataPortInfo;

namespace USB {

class TulDriver
	/// A USB device found by vendor id, product id and (unless empty) serial number. Before every
	/// transfer the driver climbs its states as far as needed (library initialised, device open,
	/// interfaces claimed, kernel drivers detached first); after a failed transfer it releases the
	/// device, so that the next access finds it again from scratch.
	///
	/// The library context is shared by all drivers of the process. Every driver operation and
	/// every start or end of the library runs under mutex(), which the USB bus managers also hold
	/// while they use their shared tables: the transfers of the process run one at a time, and the
	/// library is never ended under another thread's transfer or open handle.
{
public:
	enum State
		/// How far the driver has come.
	{
		STATE_NO_LIBRARY = 0,    /// The library is not initialised.
		STATE_LIBRARY = 1,       /// The library is initialised, the device not open.
		STATE_OPEN = 2,          /// The device is open.
		STATE_CLAIMED = 3        /// Its interfaces are claimed.
	};

	static const int SERIAL_BUFFER_SIZE = 50;
		/// The longest serial-number descriptor read, in bytes.

	static const int ERROR_SHORT_TRANSFER = LIBUSB_ERROR_INTERRUPTED;
		/// The result of a transfer that moved fewer bytes than asked.

	TulDriver(std::uint16_t vendorId, std::uint16_t productId, const std::string& serialNumber);
		/// No handle yet; the state is the library's (0 or 1).

	~TulDriver();
		/// releaseAll().

	static int initUSB();
		/// Initialises the library unless it is: 0, or the negative libusb error of its start.

	static void exitUSB();
		/// Ends the library if it is initialised. Every driver must have been released before.

	int openDevice();
		/// Opens the first device of the list with the driver's ids and serial number: 0 (state
		/// 2), LIBUSB_ERROR_NOT_FOUND when none matches, else the negative libusb error.

	int claimInterfaces();
		/// Detaches the active kernel drivers and claims every interface of the active
		/// configuration: 0 (state 3), else the failing call's result.

	int prepareForReadOrWrite();
		/// Climbs from the current state to state 3: 0, or the first failure.

	int releaseInterfaces();
		/// Releases interfaces 0 and 1 (state 2): 0, or the first negative result.

	void releaseAll();
		/// Releases the interfaces and closes the device as far as they were claimed or open;
		/// the state becomes the library's.

	int readEndpointValue(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer);
		/// Reads a report of buffer_size bytes from IN endpoint 0x80 | (property_id & 0x7F) and
		/// cuts it to the port's bytes: 0, ERROR_SHORT_TRANSFER when the report is shorter than
		/// the bytes the port takes from it (buffer_size for a port without bit offset), or the
		/// negative libusb error (the device released).

	int writeEndpointValue(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer);
		/// Sends buffer to OUT endpoint property_id & 0xFF: 0, ERROR_SHORT_TRANSFER when not all
		/// bytes went, or the negative libusb error (the device released in both failure cases).

	int controlTransfer(std::uint8_t bmRequestType, std::uint8_t bRequest, std::uint16_t wValue, std::uint16_t wIndex,
		const ZT::Utility::OctetBuffer& data, unsigned int timeout);
		/// Sends a control transfer with a copy of data (what an IN request receives is dropped):
		/// the length, ERROR_SHORT_TRANSFER when fewer bytes went, or the negative libusb error.

	static std::string errorName(int code);
	static std::string strError(int code);
		/// Both the libusb name of the error code.

	static Poco::Mutex& mutex();
		/// The lock of everything USB in the process (recursive).

	std::uint16_t vendorId;
	std::uint16_t productId;
	std::string serialNumber;
		/// Which device: empty serialNumber takes any.

	libusb_device_handle* deviceHandle;
		/// Null while closed.

	std::uint32_t interfaceCount;
		/// Interfaces of the active configuration.

	std::int32_t driverState;
		/// A State.

	static int _libUsbState;
		/// 1 while the library is initialised, else 0.

	static libusb_context* _pUsbCtx;
		/// The library context.

private:
	TulDriver(const TulDriver&) = delete;
	TulDriver& operator=(const TulDriver&) = delete;
};

} } } } // namespace ZT::Peripherals::Bus::USB

#endif // ZT_Peripherals_Bus_USB_TulDriver_INCLUDED
