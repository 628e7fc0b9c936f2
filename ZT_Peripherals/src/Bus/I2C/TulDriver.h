//
// TulDriver.h
//
// Register and raw transfers on one I2C adapter.
//

#ifndef ZT_Peripherals_Bus_I2C_TulDriver_INCLUDED
#define ZT_Peripherals_Bus_I2C_TulDriver_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataPortInfo;

namespace I2C {

class TulI2CDeviceFile;

class TulDriver
	/// The device file /dev/i2c-<n> of one I2C adapter and the transfers of its ports.
	///
	/// A port names its slave by the device address and its register by the low octet of its
	/// property id: 0 to 127 is a register, read with one combined write-register-then-read request
	/// and written with one message of the register and the value; bit 7 set is the slave's plain
	/// data stream, read with read() and written with one SMBus send-byte per octet. The port's bit
	/// range gives the octet count. Results are 0 for success and negative for failure.
{
public:
	explicit TulDriver(unsigned char busNumber);
		/// A closed driver for adapter busNumber, on the device-file calls installed now.

	~TulDriver();
		/// Closes the device file.

	void openBus();
		/// Opens the adapter file and turns packet error checking off. A failure is written to
		/// standard output; the driver then stays closed and every transfer fails.

	void closeBus();
		/// Closes the device file when it is open.

	int readRegisterValue(const DataPortInfo& info, ZT::Utility::OctetBuffer& out);
		/// Reads the port's octets into out (resized to them): -1 for a register port wider than 4
		/// octets, the ioctl's result when the transfer fails.

	int writeRegisterValue(const DataPortInfo& info, const ZT::Utility::OctetBuffer& in);
		/// Writes the port's octets: -1 for a register port wider than 4 octets or an input that is
		/// not exactly the port's octet count, the ioctl's result when the transfer fails.

	int readData(const DataPortInfo& info, ZT::Utility::OctetBuffer& out);
		/// Reads the port's octet count from the slave's data stream; -1 when the slave cannot be
		/// chosen or fewer octets come.

	int writeData(const DataPortInfo& info, const ZT::Utility::OctetBuffer& in);
		/// Sends every octet of in to the slave as an SMBus send-byte; the first failing call's result.

	unsigned char busNumber() const;
		/// The adapter number.

	bool isOpen() const;
		/// True while the device file is open.

	std::string devicePath() const;
		/// The adapter file: "/dev/i2c-" and the adapter number in decimal.

private:
	TulDriver(const TulDriver&) = delete;
	TulDriver& operator=(const TulDriver&) = delete;

	unsigned char _busNumber;
	int _fd;
	TulI2CDeviceFile& _files;
};

} } } } // namespace ZT::Peripherals::Bus::I2C

#endif // ZT_Peripherals_Bus_I2C_TulDriver_INCLUDED
