//
// DataDevPort.h
//
// The serial settings of a bus.
//

#ifndef ZT_Peripherals_Bus_DataDevPort_INCLUDED
#define ZT_Peripherals_Bus_DataDevPort_INCLUDED

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataDevPort
	/// The serial settings of one bus, each read from one extended property of the bus
	/// (dv_x_property_value): 4 port, 5 baud rate, 6 parity, 7 data bits, 8 stop bits. A property
	/// without a value row reads as 0 (the port as an empty text).
{
public:
	explicit DataDevPort(unsigned int idDvBus);
		/// Reads the settings of the bus from the main database (getFromDB).

	void getFromDB(unsigned int idDvBus);
		/// Reads the settings of the bus. A bus without a parity value throws
		/// Poco::NotFoundException with code 501 and the bus id as parameter; a parity above 4
		/// throws Poco::InvalidArgumentException with code 502 and the parity and the bus id.
		/// Database errors pass to the caller.

	std::string getMode() const;
		/// The mode text of RS232_OpenComport: data bits, parity character, stop bits ("8N1").

	char getParityChar() const;
		/// 'O' for parity 1, 'E' for 2, 'N' for every other value.

	std::string port;
		/// The device path, without white space at either end.

	int stopBits = 0;
		/// 1 or 2.

	int dataBits = 0;
		/// 5 to 8.

	int parity = 0;
		/// 0 none, 1 odd, 2 even; 3 and 4 are accepted and used as none.

	int baudRate = 0;
		/// Bits per second.

	static constexpr int ERROR_NO_PARITY = 501;
	static constexpr int ERROR_BAD_PARITY = 502;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_DataDevPort_INCLUDED
