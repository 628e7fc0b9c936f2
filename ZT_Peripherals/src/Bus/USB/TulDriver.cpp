//
// TulDriver.cpp
//

#include "Bus/USB/TulDriver.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "Bus/USB/UsbLibrary.h"

#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

using ZT::Utility::OctetBuffer;

// Brings one USB device to the point where it can be used and runs its transfers. Every transfer
// first calls prepareForReadOrWrite(), which starts the library, opens the device and claims its
// interfaces as far as driverState shows is still to do. releaseAll() goes the other way, so the
// next transfer climbs again. driverState belongs to one driver, while _libUsbState and _pUsbCtx
// are shared and change only in initUSB() and exitUSB().
const int TulDriver::SERIAL_BUFFER_SIZE;
const int TulDriver::ERROR_SHORT_TRANSFER;
int TulDriver::_libUsbState = 0;
libusb_context* TulDriver::_pUsbCtx = nullptr;

namespace
{
	const unsigned char ENDPOINT_IN = 0x80;
	const unsigned char ENDPOINT_NUMBER = 0x7F;

	class DeviceList
		/// A device list of the library, freed with its devices unreferenced on every way out.
	{
	public:
		DeviceList(): pDevices(nullptr)
		{
		}

		~DeviceList()
		{
			// The pointer is still null when fetching the list failed. The 1 drops the list's
			// reference to each device; an opened handle holds its own, so it survives the list.
			if (pDevices)
				UsbLibrary::get().freeDeviceList(pDevices, 1);
		}

		libusb_device** pDevices;
	};
}

TulDriver::TulDriver(std::uint16_t vendorId, std::uint16_t productId, const std::string& serialNumber):
	vendorId(vendorId),
	productId(productId),
	serialNumber(serialNumber),
	deviceHandle(nullptr),
	interfaceCount(0),
	driverState(_libUsbState)
{
}

TulDriver::~TulDriver()
{
	releaseAll();
}

Poco::Mutex& TulDriver::mutex()
{
	// Created on the first call. It has to be recursive: readEndpointValue() holds it while
	// prepareForReadOrWrite(), openDevice() and claimInterfaces() lock it again.
	static Poco::Mutex usbMutex;
	return usbMutex;
}

int TulDriver::initUSB()
{
	Poco::Mutex::ScopedLock lock(mutex());
	if (_libUsbState != 0)
		return 0;
	if (_pUsbCtx)
	{
		UsbLibrary::get().exit(_pUsbCtx);
		_pUsbCtx = nullptr;
	}
	const int result = UsbLibrary::get().init(&_pUsbCtx);
	if (result < 0)
	{
		// _libUsbState stays 0 here, so the next call tries the start again.
		_pUsbCtx = nullptr;
		return result;
	}
	UsbLibrary::get().quiet(_pUsbCtx);
	_libUsbState = 1;
	return 0;
}

void TulDriver::exitUSB()
{
	Poco::Mutex::ScopedLock lock(mutex());
	if (_libUsbState != 1)
		return;
	// libusb wants every device handle closed before its context ends, hence releaseAll() on all
	// drivers first.
	UsbLibrary::get().exit(_pUsbCtx);
	_pUsbCtx = nullptr;
	_libUsbState = 0;
}

int TulDriver::openDevice()
{
	Poco::Mutex::ScopedLock lock(mutex());
	UsbLibrary& usb = UsbLibrary::get();
	DeviceList list;
	const ssize_t count = usb.getDeviceList(_pUsbCtx, &list.pDevices);
	if (count < 0)
		return static_cast<int>(count);

	libusb_device_handle* pTaken = nullptr;
	for (ssize_t i = 0; i < count && !pTaken; ++i)
	{
		libusb_device_descriptor descriptor;
		if (usb.getDeviceDescriptor(list.pDevices[i], &descriptor) != 0)
			continue;
		if (descriptor.idVendor != vendorId || descriptor.idProduct != productId)
			continue;
		libusb_device_handle* pHandle = nullptr;
		// A matching device that cannot be opened is passed over. If no other one fits, the caller
		// sees LIBUSB_ERROR_NOT_FOUND, not the error of the open.
		if (usb.open(list.pDevices[i], &pHandle) != 0)
			continue;
		if (!serialNumber.empty())
		{
			unsigned char text[SERIAL_BUFFER_SIZE];
			// length counts the characters without the terminating zero, so the string below is
			// built from exactly that many. Every path that does not keep the device must close
			// pHandle.
			const int length = usb.getStringDescriptorAscii(pHandle, descriptor.iSerialNumber, text, SERIAL_BUFFER_SIZE);
			if (length < 0)
			{
				usb.close(pHandle);
				return length;
			}
			if (std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)) != serialNumber)
			{
				usb.close(pHandle);
				continue;
			}
		}
		pTaken = pHandle;
	}
	if (!pTaken)
		return LIBUSB_ERROR_NOT_FOUND;

	int interfaces = 0;
	const int result = usb.getActiveConfigInterfaceCount(pTaken, interfaces);
	if (result != 0)
	{
		// Without its configuration the device is of no use; kept open in state 1 it could never
		// be closed again.
		usb.close(pTaken);
		return result;
	}
	// The members are set only after every step has succeeded; a failure above leaves the handle
	// and the state as they were.
	deviceHandle = pTaken;
	interfaceCount = static_cast<std::uint32_t>(interfaces);
	driverState = STATE_OPEN;
	return 0;
}

int TulDriver::claimInterfaces()
{
	Poco::Mutex::ScopedLock lock(mutex());
	UsbLibrary& usb = UsbLibrary::get();
	for (std::uint32_t i = 0; i < interfaceCount; ++i)
	{
		// Only 1 means that a kernel driver is attached. 0 and negative results, such as on a
		// platform without this feature, go straight on to the claim.
		if (usb.kernelDriverActive(deviceHandle, static_cast<int>(i)) == 1)
		{
			const int result = usb.detachKernelDriver(deviceHandle, static_cast<int>(i));
			if (result != 0)
				return result;
		}
	}
	// Claiming starts only when all kernel drivers are detached. If a claim fails the state stays
	// STATE_OPEN, and releaseAll() then closes the device.
	for (std::uint32_t i = 0; i < interfaceCount; ++i)
	{
		const int result = usb.claimInterface(deviceHandle, static_cast<int>(i));
		if (result < 0)
			return result;
	}
	driverState = STATE_CLAIMED;
	return 0;
}

int TulDriver::prepareForReadOrWrite()
{
	Poco::Mutex::ScopedLock lock(mutex());
	// A library that was ended and could not be started again takes the driver back to the start.
	if (driverState == STATE_LIBRARY && _libUsbState == 0)
		driverState = STATE_NO_LIBRARY;
	// The cases fall through on purpose, each one doing one step up. From state 0 the path is
	// initUSB() (1), openDevice() (2), claimInterfaces() (3); from state 2 only the claim is left.
	switch (driverState)
	{
	case STATE_CLAIMED:
		return 0;
	case STATE_NO_LIBRARY:
		{
			const int result = initUSB();
			if (result < 0)
				return result;
			// initUSB() also returns 0 when another driver has already started the library, so the
			// state is taken from the shared flag.
			driverState = _libUsbState;
		}
		// fall through
	case STATE_LIBRARY:
		{
			const int result = openDevice();
			if (result != 0)
				return result;
		}
		// fall through
	case STATE_OPEN:
		return claimInterfaces();
	default:
		return 0;
	}
}

int TulDriver::releaseInterfaces()
{
	Poco::Mutex::ScopedLock lock(mutex());
	UsbLibrary& usb = UsbLibrary::get();
	int firstFailure = 0;
	// Interfaces 0 and 1, whatever the device has: closing the device releases any other.
	for (int i = 0; i < 2; ++i)
	{
		const int result = usb.releaseInterface(deviceHandle, i);
		if (result < 0 && firstFailure == 0)
			firstFailure = result;
	}
	// The state drops even if a release failed, so that releaseAll() goes on to close the device.
	driverState = STATE_OPEN;
	return firstFailure;
}

void TulDriver::releaseAll()
{
	Poco::Mutex::ScopedLock lock(mutex());
	if (driverState == STATE_NO_LIBRARY)
		return;
	if (driverState == STATE_CLAIMED)
		releaseInterfaces();
	// Not an else branch: releaseInterfaces() has just set STATE_OPEN, so a claimed driver passes
	// through both blocks.
	if (driverState == STATE_OPEN)
	{
		UsbLibrary::get().close(deviceHandle);
		deviceHandle = nullptr;
	}
	// Normally 1, as the library keeps running for the other drivers. A second call finds nothing
	// open and changes nothing.
	driverState = _libUsbState;
}

int TulDriver::readEndpointValue(const DataPortInfo* pInfo, OctetBuffer& buffer)
{
	Poco::Mutex::ScopedLock lock(mutex());
	int result = prepareForReadOrWrite();
	if (result != 0)
	{
		releaseAll();
		return result;
	}
	const int size = pInfo->buffer_size > 0 ? pInfo->buffer_size : 0;
	buffer.resize(static_cast<std::size_t>(size), false);
	int transferred = 0;
	// The direction bit is forced to IN, so property_id 0x01 and 0x81 both read endpoint 0x81.
	result = UsbLibrary::get().interruptTransfer(deviceHandle,
		static_cast<unsigned char>(ENDPOINT_IN | (pInfo->property_id & ENDPOINT_NUMBER)), buffer.begin(), size,
		&transferred, pInfo->timeout_read);
	if (result != 0)
	{
		releaseAll();
		std::cout << "TulDriver::readEndpointValue() value set as error" << std::endl;
		return result;
	}
	buffer.resize(static_cast<std::size_t>(transferred), true);
	int first = 0;
	int count = 0;
	if (pInfo->bit_offset >= 0)
	{
		// First octet and number of octets that the bit slice touches. With bit_offset 12 and
		// bit_count 10, first is 12>>3 = 1 and count is (21>>3)-1+1 = 2: octets 1 and 2, so 3
		// octets are needed. Whole octets are cut out; the bits are not shifted. A negative
		// bit_offset leaves count 0 and keeps the whole report.
		first = pInfo->bit_offset >> 3;
		count = ((pInfo->bit_offset + pInfo->bit_count - 1) >> 3) - first + 1;
	}
	// A report shorter than the octets the port takes from it holds no value of the port: its
	// slice would be cut short or taken from elsewhere.
	const int needed = count >= 1 ? first + count : size;
	if (transferred < needed)
	{
		std::cout << "TulDriver::readEndpointValue() short report of " << transferred << " octets, " << needed << " needed" << std::endl;
		// The transfer itself succeeded, so the device stays claimed here.
		return ERROR_SHORT_TRANSFER;
	}
	if (count >= 1)
		buffer.getOctets(buffer, static_cast<unsigned int>(first), count);
	return 0;
}

int TulDriver::writeEndpointValue(const DataPortInfo* pInfo, const OctetBuffer& buffer)
{
	Poco::Mutex::ScopedLock lock(mutex());
	int result = prepareForReadOrWrite();
	if (result != 0)
	{
		releaseAll();
		return result;
	}
	// The library call takes a non-const pointer, so it gets a copy of the caller's buffer.
	OctetBuffer data(buffer);
	int transferred = 0;
	// Unlike in the read, no direction bit is set or cleared: property_id must have bit 7 clear to
	// address an OUT endpoint, for example 0x02.
	result = UsbLibrary::get().interruptTransfer(deviceHandle, static_cast<unsigned char>(pInfo->property_id & 0xFF),
		data.begin(), static_cast<int>(data.size()), &transferred, pInfo->timeout_write);
	// libusb can report success although only part of the data went; turning that into an error
	// makes the release below cover it too.
	if (result == 0 && transferred < static_cast<int>(data.size()))
		result = ERROR_SHORT_TRANSFER;
	if (result != 0)
		releaseAll();
	return result;
}

int TulDriver::controlTransfer(std::uint8_t bmRequestType, std::uint8_t bRequest, std::uint16_t wValue, std::uint16_t wIndex,
	const OctetBuffer& data, unsigned int timeout)
{
	Poco::Mutex::ScopedLock lock(mutex());
	OctetBuffer copy(data);
	const int prepared = prepareForReadOrWrite();
	if (prepared != 0)
	{
		releaseAll();
		return prepared;
	}
	// data must not exceed 65535 octets, because the length field of a control transfer has 16
	// bits.
	const int length = static_cast<int>(copy.size());
	const int result = UsbLibrary::get().controlTransfer(deviceHandle, bmRequestType, bRequest, wValue, wIndex,
		copy.begin(), static_cast<std::uint16_t>(length), timeout);
	// A control transfer returns the number of bytes moved, not 0 as an interrupt transfer does.
	// An empty data gives 0 == 0 and counts as success.
	if (result == length)
		return length;
	// A failed transfer leaves the driver in STATE_CLAIMED; only a failed preparation releases the
	// device.
	if (result < 0)
		return result;
	return ERROR_SHORT_TRANSFER;
}

std::string TulDriver::errorName(int code)
{
	return UsbLibrary::get().errorName(code);
}

std::string TulDriver::strError(int code)
{
	return UsbLibrary::get().errorName(code);
}

} } } } // namespace ZT::Peripherals::Bus::USB
