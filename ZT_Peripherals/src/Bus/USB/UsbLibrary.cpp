//
// UsbLibrary.cpp
//

#include "Bus/USB/UsbLibrary.h"

#include <atomic>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

namespace
{
	// Stands between the USB code and libusb, so that the library can be replaced as a whole.
	// Callers fetch the current implementation through UsbLibrary::get(), which returns the one
	// installed with set() or, if there is none, this class, which forwards to libusb. Contexts,
	// lists and handles belong to the implementation that made them, so a swap is only sound while
	// none are in use.
	class RealUsbLibrary: public UsbLibrary
		/// Passes every call to libusb-1.0.
	{
	public:
		int init(libusb_context** ppContext) override
		{
			return libusb_init(ppContext);
		}

		void exit(libusb_context* pContext) override
		{
			libusb_exit(pContext);
		}

		void quiet(libusb_context* pContext) override
		{
			// The option that replaced libusb_set_debug(ctx, 0).
			libusb_set_option(pContext, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_NONE);
		}

		ssize_t getDeviceList(libusb_context* pContext, libusb_device*** pppList) override
		{
			return libusb_get_device_list(pContext, pppList);
		}

		void freeDeviceList(libusb_device** ppList, int unrefDevices) override
		{
			libusb_free_device_list(ppList, unrefDevices);
		}

		int getDeviceDescriptor(libusb_device* pDevice, libusb_device_descriptor* pDescriptor) override
		{
			return libusb_get_device_descriptor(pDevice, pDescriptor);
		}

		int open(libusb_device* pDevice, libusb_device_handle** ppHandle) override
		{
			return libusb_open(pDevice, ppHandle);
		}

		void close(libusb_device_handle* pHandle) override
		{
			libusb_close(pHandle);
		}

		int getStringDescriptorAscii(libusb_device_handle* pHandle, std::uint8_t index, unsigned char* pData, int length) override
		{
			return libusb_get_string_descriptor_ascii(pHandle, index, pData, length);
		}

		int getActiveConfigInterfaceCount(libusb_device_handle* pHandle, int& interfaceCount) override
		{
			libusb_config_descriptor* pConfig = nullptr;
			// libusb allocates the descriptor only on success, so it is freed only there, after
			// the count has been copied. On failure interfaceCount keeps its old value.
			const int result = libusb_get_active_config_descriptor(libusb_get_device(pHandle), &pConfig);
			if (result == 0)
			{
				interfaceCount = pConfig->bNumInterfaces;
				libusb_free_config_descriptor(pConfig);
			}
			return result;
		}

		int kernelDriverActive(libusb_device_handle* pHandle, int interfaceNumber) override
		{
			// Three kinds of result: 1 attached, 0 not attached, negative for an error. Callers
			// must compare with 1 and not test for non-zero.
			return libusb_kernel_driver_active(pHandle, interfaceNumber);
		}

		int detachKernelDriver(libusb_device_handle* pHandle, int interfaceNumber) override
		{
			return libusb_detach_kernel_driver(pHandle, interfaceNumber);
		}

		int claimInterface(libusb_device_handle* pHandle, int interfaceNumber) override
		{
			return libusb_claim_interface(pHandle, interfaceNumber);
		}

		int releaseInterface(libusb_device_handle* pHandle, int interfaceNumber) override
		{
			return libusb_release_interface(pHandle, interfaceNumber);
		}

		int interruptTransfer(libusb_device_handle* pHandle, unsigned char endpoint, unsigned char* pData, int length,
			int* pTransferred, unsigned int timeout) override
		{
			// Returns 0 or a negative error; the number of bytes moved comes back through
			// pTransferred. A timeout of 0 waits without limit.
			return libusb_interrupt_transfer(pHandle, endpoint, pData, length, pTransferred, timeout);
		}

		int controlTransfer(libusb_device_handle* pHandle, std::uint8_t bmRequestType, std::uint8_t bRequest,
			std::uint16_t wValue, std::uint16_t wIndex, unsigned char* pData, std::uint16_t length, unsigned int timeout) override
		{
			// Here the byte count is the return value itself, so 0 is a success only for an empty
			// transfer.
			return libusb_control_transfer(pHandle, bmRequestType, bRequest, wValue, wIndex, pData, length, timeout);
		}

		const char* errorName(int code) override
		{
			// The text is a constant of the library and must not be freed.
			return libusb_error_name(code);
		}
	};

	RealUsbLibrary realLibrary;
	// Null means that realLibrary is used. Atomic, so that get() and set() may run in different
	// threads.
	std::atomic<UsbLibrary*> installed(nullptr);
}

UsbLibrary::~UsbLibrary()
{
}

UsbLibrary& UsbLibrary::get()
{
	// Read once into a local: with two reads, a set(nullptr) between the test and the use would
	// leave a null pointer to dereference.
	UsbLibrary* pLibrary = installed;
	return pLibrary ? *pLibrary : realLibrary;
}

UsbLibrary* UsbLibrary::set(UsbLibrary* pLibrary)
{
	// Returns the implementation installed before, null if there was none, so the caller can put
	// it back later. Ownership does not pass: pLibrary must live as long as it is installed.
	return installed.exchange(pLibrary);
}

} } } } // namespace ZT::Peripherals::Bus::USB
