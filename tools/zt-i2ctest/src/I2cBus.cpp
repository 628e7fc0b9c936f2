//
// I2cBus.cpp
//

#include "I2cBus.h"

#include "ZT_Peripherals/Bus/I2C/TulI2CDeviceFile.h"

#include <cstring>
#include <iostream>
#include <string>

#include <linux/i2c.h>
#include <linux/i2c-dev.h>

namespace ZT {
namespace Tools {
namespace I2cTest {

// Keeps one open I2C bus in process-wide state and moves register contents over it, with one ioctl
// request per transfer. i2cOpenBus() sets _fd, the read and write functions use it, and
// i2cCloseBus() resets it, so transfers belong between the two. Failed requests are reported on
// the console stream; a transfer also returns the negative result.
int _fd = -1;
int _busId = 0;

namespace
{
	const unsigned int MAX_COUNT = 4;

	// Holds a pointer, not a copy: the stream passed to i2cSetConsole() must live as long as the
	// bus functions are in use.
	std::ostream* pConsole = &std::cout;

	ZT::Peripherals::Bus::I2C::TulI2CDeviceFile& deviceFile()
	{
		return ZT::Peripherals::Bus::I2C::TulI2CDeviceFile::current();
	}
}

void i2cSetConsole(std::ostream& console)
{
	pConsole = &console;
}

void i2cOpenBus(int busId)
{
	const std::string path = "/dev/i2c-" + std::to_string(busId);
	_fd = deviceFile().open(path);
	if (_fd < 0)
	{
		*pConsole << "Failed to open " << path << std::endl;
		return;
	}
	// On failure the descriptor stays open, so a caller testing _fd goes on and i2cCloseBus()
	// still has it to close.
	if (deviceFile().ioctlValue(_fd, I2C_PEC, 0) < 0)
	{
		*pConsole << "R Failed to enable checksums for " << path << std::endl;
		return;
	}
	_busId = busId;
}

int i2cReadRegisterValue(int address, unsigned char reg, unsigned char* destination, unsigned int count)
{
	if (count > MAX_COUNT)
		return -1;
	unsigned char registerNumber = reg;
	// Filled first and copied out after success, so a failed transfer leaves destination
	// untouched.
	unsigned char received[MAX_COUNT] = {};
	i2c_msg messages[2];
	messages[0].addr = static_cast<__u16>(address);
	messages[0].flags = 0;
	messages[0].len = 1;
	messages[0].buf = &registerNumber;
	messages[1].addr = static_cast<__u16>(address);
	messages[1].flags = I2C_M_RD;
	messages[1].len = static_cast<__u16>(count);
	messages[1].buf = received;
	i2c_rdwr_ioctl_data request = {messages, 2};
	const int result = deviceFile().ioctlData(_fd, I2C_RDWR, &request);
	if (result < 0)
	{
		*pConsole << "readOctetRegister(), ioctl() error=" << result << ", i2cBusId=" << _busId << ", i2cAddress=" << address
			<< ", registerOffset=" << static_cast<int>(reg) << std::endl;
		return result;
	}
	std::memcpy(destination, received, count);
	return 0;
}

int i2cWriteRegisterValue(int address, unsigned char reg, const unsigned char* source, int count)
{
	// The cast keeps the comparison signed. Otherwise a negative count would turn into a huge
	// unsigned one and be refused, instead of sending the register number alone.
	if (count > static_cast<int>(MAX_COUNT))
		return -1;
	const int length = count > 0 ? count : 0;
	// One byte more for the register number: count 1 sends two bytes.
	unsigned char bytes[MAX_COUNT + 1];
	bytes[0] = reg;
	std::memcpy(bytes + 1, source, static_cast<std::size_t>(length));
	i2c_msg message;
	message.addr = static_cast<__u16>(address);
	message.flags = 0;
	message.len = static_cast<__u16>(length + 1);
	message.buf = bytes;
	i2c_rdwr_ioctl_data request = {&message, 1};
	const int result = deviceFile().ioctlData(_fd, I2C_RDWR, &request);
	if (result < 0)
	{
		*pConsole << "writeOctetRegister(), ioctl() error=" << result << ", i2cBusId=" << _busId << ", i2cAddress=" << address
			<< ", registerOffset=" << static_cast<int>(reg) << ", value=" << std::hex;
		for (int i = 0; i < length; ++i)
			*pConsole << static_cast<int>(source[i]);
		*pConsole << std::dec << std::endl;
		return result;
	}
	return 0;
}

void i2cCloseBus()
{
	if (_fd >= 0)
		deviceFile().close(_fd);
	_fd = -1;
}

} } } // namespace ZT::Tools::I2cTest
