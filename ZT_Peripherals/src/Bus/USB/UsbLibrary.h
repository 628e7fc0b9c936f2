//
// UsbLibrary.h
//
// The calls of libusb-1.0 that the USB bus manager makes.
//

#ifndef ZT_Peripherals_Bus_USB_UsbLibrary_INCLUDED
#define ZT_Peripherals_Bus_USB_UsbLibrary_INCLUDED

#include <libusb.h>

#include <cstdint>
#include <sys/types.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

class UsbLibrary
	/// The libusb functions the USB drivers use, one member each with the function's arguments and
	/// result, so that the drivers can be run against a device simulation. The process uses the
	/// real library (get()) unless a test installs another implementation with set().
{
public:
	virtual ~UsbLibrary();

	virtual int init(libusb_context** ppContext) = 0;
		/// libusb_init.

	virtual void exit(libusb_context* pContext) = 0;
		/// libusb_exit.

	virtual void quiet(libusb_context* pContext) = 0;
		/// Turns the library's own messages off (log level none).

	virtual ssize_t getDeviceList(libusb_context* pContext, libusb_device*** pppList) = 0;
		/// libusb_get_device_list.

	virtual void freeDeviceList(libusb_device** ppList, int unrefDevices) = 0;
		/// libusb_free_device_list.

	virtual int getDeviceDescriptor(libusb_device* pDevice, libusb_device_descriptor* pDescriptor) = 0;
		/// libusb_get_device_descriptor.

	virtual int open(libusb_device* pDevice, libusb_device_handle** ppHandle) = 0;
		/// libusb_open.

	virtual void close(libusb_device_handle* pHandle) = 0;
		/// libusb_close.

	virtual int getStringDescriptorAscii(libusb_device_handle* pHandle, std::uint8_t index, unsigned char* pData, int length) = 0;
		/// libusb_get_string_descriptor_ascii.

	virtual int getActiveConfigInterfaceCount(libusb_device_handle* pHandle, int& interfaceCount) = 0;
		/// libusb_get_active_config_descriptor of the handle's device: on success (0) its
		/// bNumInterfaces, the descriptor freed again; else the negative libusb error.

	virtual int kernelDriverActive(libusb_device_handle* pHandle, int interfaceNumber) = 0;
		/// libusb_kernel_driver_active.

	virtual int detachKernelDriver(libusb_device_handle* pHandle, int interfaceNumber) = 0;
		/// libusb_detach_kernel_driver.

	virtual int claimInterface(libusb_device_handle* pHandle, int interfaceNumber) = 0;
		/// libusb_claim_interface.

	virtual int releaseInterface(libusb_device_handle* pHandle, int interfaceNumber) = 0;
		/// libusb_release_interface.

	virtual int interruptTransfer(libusb_device_handle* pHandle, unsigned char endpoint, unsigned char* pData, int length,
		int* pTransferred, unsigned int timeout) = 0;
		/// libusb_interrupt_transfer.

	virtual int controlTransfer(libusb_device_handle* pHandle, std::uint8_t bmRequestType, std::uint8_t bRequest,
		std::uint16_t wValue, std::uint16_t wIndex, unsigned char* pData, std::uint16_t length, unsigned int timeout) = 0;
		/// libusb_control_transfer.

	virtual const char* errorName(int code) = 0;
		/// libusb_error_name.

	static UsbLibrary& get();
		/// The implementation in use: the real library unless set() installed another.

	static UsbLibrary* set(UsbLibrary* pLibrary);
		/// Installs pLibrary (not owned; null: the real library again) and returns the one it
		/// replaces (null for the real one). Only while no USB bus manager runs.
};

} } } } // namespace ZT::Peripherals::Bus::USB

#endif // ZT_Peripherals_Bus_USB_UsbLibrary_INCLUDED
