//
// I2cBus.h
//
// The register access of zt-i2ctest on one I2C bus.
//

#ifndef ZT_Tools_I2cBus_INCLUDED
#define ZT_Tools_I2cBus_INCLUDED

#include <ostream>

namespace ZT {
namespace Tools {
namespace I2cTest {

// The tool works on one bus at a time, so the open bus is process-wide state. Every call goes through
// the I2C driver's device-file seam (ZT::Peripherals::Bus::I2C::TulI2CDeviceFile); messages go to the
// console stream given to i2cSetConsole (standard output unless changed).

extern int _fd;
	/// The descriptor of the open bus device; -1 when none is open.

extern int _busId;
	/// The bus number, recorded once the bus is set up; 0 until then.

void i2cSetConsole(std::ostream& console);
	/// Where the bus functions write their messages.

void i2cOpenBus(int busId);
	/// Opens "/dev/i2c-<busId>" and switches packet-error checking off; the caller tests _fd.

int i2cReadRegisterValue(int address, unsigned char reg, unsigned char* destination, unsigned int count);
	/// One combined transfer: the register number written, count bytes read back with a repeated
	/// start. 0 on success; -1 without a transfer for a count above 4; else the failed request's result.

int i2cWriteRegisterValue(int address, unsigned char reg, const unsigned char* source, int count);
	/// One write message: the register number, then count data bytes. 0 on success; -1 without a
	/// transfer for a count above 4; else the failed request's result.

void i2cCloseBus();
	/// Closes _fd and sets it to -1.

} } } // namespace ZT::Tools::I2cTest

#endif // ZT_Tools_I2cBus_INCLUDED
