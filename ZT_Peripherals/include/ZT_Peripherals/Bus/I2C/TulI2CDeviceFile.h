//
// TulI2CDeviceFile.h
//
// The calls through which the I2C bus reaches an adapter's device file.
//

#ifndef ZT_Peripherals_Bus_I2C_TulI2CDeviceFile_INCLUDED
#define ZT_Peripherals_Bus_I2C_TulI2CDeviceFile_INCLUDED

#include <cstddef>
#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

class TulI2CDeviceFile
	/// The system calls of the I2C driver on an adapter file /dev/i2c-<n>: open, close, read and the
	/// i2c-dev ioctls, each with the kernel's arguments and results (-1 and errno on failure).
	///
	/// The kernel's calls serve by default. A simulated adapter may be installed in their place for
	/// the whole process; drivers take the one installed when they are created.
{
public:
	virtual ~TulI2CDeviceFile();

	virtual int open(const std::string& path) = 0;
		/// Opens the adapter file for reading and writing; the descriptor, or -1.

	virtual int close(int fd) = 0;
		/// Closes a descriptor.

	virtual long read(int fd, void* data, std::size_t length) = 0;
		/// Reads up to length octets from the slave chosen with I2C_SLAVE; the count read, or -1.

	virtual int ioctlValue(int fd, unsigned long request, unsigned long value) = 0;
		/// An ioctl whose argument is a number (I2C_SLAVE, I2C_PEC).

	virtual int ioctlData(int fd, unsigned long request, void* data) = 0;
		/// An ioctl whose argument is a record (I2C_RDWR with i2c_rdwr_ioctl_data, I2C_SMBUS with
		/// i2c_smbus_ioctl_data).

	static TulI2CDeviceFile& current();
		/// The calls in use: the kernel's unless another set was installed.

	static TulI2CDeviceFile* install(TulI2CDeviceFile* pFiles);
		/// Makes pFiles (owned by the caller, alive while drivers use it) the calls of drivers created
		/// from now on; null brings back the kernel's. Returns the set installed before, null for the
		/// kernel's.
};

} } } } // namespace ZT::Peripherals::Bus::I2C

#endif // ZT_Peripherals_Bus_I2C_TulI2CDeviceFile_INCLUDED
