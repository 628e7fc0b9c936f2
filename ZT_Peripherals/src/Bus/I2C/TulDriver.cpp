//
// TulDriver.cpp
//

#include "Bus/I2C/TulDriver.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/Bus/I2C/TulI2CDeviceFile.h"

#include "ZT_Utility/LogHelper.h"

#include <iostream>

#include <linux/i2c.h>
#include <linux/i2c-dev.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

namespace
{
	// A register read asks the slave for this many octets more than the value needs.
	const int READ_SURPLUS = 4;
	// Bounds register ports only; raw ports branch off before this limit is tested and may be
	// wider.
	const int MAX_REGISTER_OCTETS = 4;
	const unsigned char RAW_MODE_BIT = 0x80;

	// Only the low octet counts: property_id 300 is 0x12C, which gives register 0x2C (44), and
	// 0x185 gives 0x85, whose top bit makes the port raw.
	unsigned char registerByte(const DataPortInfo& info)
	{
		return static_cast<unsigned char>(info.property_id & 0xFF);
	}

	bool isRawMode(const DataPortInfo& info)
	{
		return (registerByte(info) & RAW_MODE_BIT) != 0;
	}

	// The addr field of an i2c_msg has 16 bits, so higher bits of the port's address are dropped
	// here.
	__u16 messageAddress(const DataPortInfo& info)
	{
		return static_cast<__u16>(info.address & 0xFFFFu);
	}

	unsigned long slaveAddress(const DataPortInfo& info)
	{
		return static_cast<unsigned long>(info.address & 0xFFFFFFFFu);
	}

	// Leaves the line open so that the write path can append the value; the caller must end it.
	// The register is cast because an unsigned char would print as a character.
	void writeErrorLine(const char* operation, int result, unsigned char busNumber, const DataPortInfo& info)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " " << operation << ", ioctl() error=" << result
			<< ", i2cBusId=" << static_cast<unsigned>(busNumber) << ", i2cAddress=" << slaveAddress(info)
			<< ", registerOffset=" << static_cast<unsigned>(registerByte(info));
	}
}

// The device-file calls are looked up once, here: a later install() does not reach a driver that
// already exists.
TulDriver::TulDriver(unsigned char busNumber):
	_busNumber(busNumber),
	_fd(-1),
	_files(TulI2CDeviceFile::current())
{
}

TulDriver::~TulDriver()
{
	closeBus();
}

void TulDriver::openBus()
{
	const std::string path = devicePath();
	_fd = _files.open(path);
	if (_fd < 0)
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " Failed to open " << path << std::endl;
	// Also tried on a file that failed to open, where it fails in its turn.
	if (_files.ioctlValue(_fd, I2C_PEC, 0) < 0)
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " R Failed to enable checksums for " << std::endl;
}

void TulDriver::closeBus()
{
	// The test and the reset to -1 let closeBus() run again from the destructor without closing a
	// descriptor number that may by then belong to another file.
	if (_fd >= 0)
		_files.close(_fd);
	_fd = -1;
}

int TulDriver::readRegisterValue(const DataPortInfo& info, ZT::Utility::OctetBuffer& out)
{
	// Must come before the width check, as a raw port may span more than 4 octets.
	if (isRawMode(info))
		return readData(info, out);
	const int n = info.byteSpan();
	if (n > MAX_REGISTER_OCTETS)
		return -1;

	unsigned char reg = registerByte(info);
	// The buffer has to hold the surplus too: a 2-octet register asks the slave for 6 octets into
	// a buffer of 7, and the first 2 are kept.
	out.resize(static_cast<std::size_t>(n + READ_SURPLUS + 1), false);
	// Both messages go out in one I2C_RDWR request, so no other transfer on the adapter can come
	// between choosing the register and reading it.
	i2c_msg messages[2];
	messages[0].addr = messageAddress(info);
	messages[0].flags = 0;
	messages[0].len = 1;
	messages[0].buf = &reg;
	messages[1].addr = messageAddress(info);
	messages[1].flags = I2C_M_RD;
	messages[1].len = static_cast<__u16>(n + READ_SURPLUS);
	messages[1].buf = out.begin();
	i2c_rdwr_ioctl_data request;
	request.msgs = messages;
	request.nmsgs = 2;

	const int result = _files.ioctlData(_fd, I2C_RDWR, &request);
	// On failure out keeps its enlarged size and must not be taken for a value.
	if (result < 0)
	{
		writeErrorLine("readOctetRegister()", result, _busNumber, info);
		std::cout << std::endl;
		return result;
	}
	out.resize(static_cast<std::size_t>(n), true);
	// A successful I2C_RDWR returns the number of messages, so it is turned into 0 here.
	return 0;
}

int TulDriver::writeRegisterValue(const DataPortInfo& info, const ZT::Utility::OctetBuffer& in)
{
	if (isRawMode(info))
		return writeData(info, in);
	const int n = info.byteSpan();
	if (n > MAX_REGISTER_OCTETS || in.size() != static_cast<std::size_t>(n))
		return -1;

	// Register and value must travel in one message: register 5 with the value 0x12 0x34 is sent
	// as 05 12 34, length 3.
	ZT::Utility::OctetBuffer message(static_cast<unsigned int>(n + 1));
	message[0] = registerByte(info);
	for (int i = 0; i < n; ++i)
		message[static_cast<std::size_t>(i + 1)] = in[static_cast<std::size_t>(i)];
	i2c_msg write;
	write.addr = messageAddress(info);
	write.flags = 0;
	write.len = static_cast<__u16>(n + 1);
	write.buf = message.begin();
	i2c_rdwr_ioctl_data request;
	request.msgs = &write;
	request.nmsgs = 1;

	const int result = _files.ioctlData(_fd, I2C_RDWR, &request);
	if (result < 0)
	{
		std::string value;
		writeErrorLine("writeOctetRegister()", result, _busNumber, info);
		std::cout << ", value=" << in.getHexString(value, false) << std::endl;
		return result;
	}
	return 0;
}

int TulDriver::readData(const DataPortInfo& info, ZT::Utility::OctetBuffer& out)
{
	// A plain read() carries no address, so the slave has to be set on the descriptor first.
	if (_files.ioctlValue(_fd, I2C_SLAVE, slaveAddress(info)) < 0)
		return -1;
	const std::size_t n = static_cast<std::size_t>(info.byteSpan());
	// The buffer only grows; in a larger one just the first n octets come from the slave.
	if (out.size() < n)
		out.resize(n, true);
	const long count = _files.read(_fd, out.begin(), n);
	// A short read counts as failure even though some octets are already in out.
	return count == static_cast<long>(n) ? 0 : -1;
}

int TulDriver::writeData(const DataPortInfo& info, const ZT::Utility::OctetBuffer& in)
{
	const int selected = _files.ioctlValue(_fd, I2C_SLAVE, slaveAddress(info));
	if (selected < 0)
		return selected;
	// Each octet is a transfer of its own, so a failure midway leaves the earlier octets sent.
	// Empty input only selects the slave and gives 0.
	for (std::size_t i = 0; i < in.size(); ++i)
	{
		i2c_smbus_ioctl_data sendByte;
		sendByte.read_write = I2C_SMBUS_WRITE;
		// An SMBus send-byte carries its octet in the command field, which is why data stays null.
		sendByte.command = in[i];
		sendByte.size = I2C_SMBUS_BYTE;
		sendByte.data = nullptr;
		const int result = _files.ioctlData(_fd, I2C_SMBUS, &sendByte);
		if (result < 0)
			return result;
	}
	return 0;
}

unsigned char TulDriver::busNumber() const
{
	return _busNumber;
}

bool TulDriver::isOpen() const
{
	return _fd >= 0;
}

std::string TulDriver::devicePath() const
{
	return "/dev/i2c-" + std::to_string(static_cast<unsigned>(_busNumber));
}

} } } } // namespace ZT::Peripherals::Bus::I2C
