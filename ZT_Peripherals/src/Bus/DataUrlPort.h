//
// DataUrlPort.h
//
// The network address of the device that owns a port.
//

#ifndef ZT_Peripherals_Bus_DataUrlPort_INCLUDED
#define ZT_Peripherals_Bus_DataUrlPort_INCLUDED

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataUrlPort
	/// The address (device extended property 53) and service (54) of the device that owns a port,
	/// both without white space at either end.
{
public:
	DataUrlPort();
		/// An empty record.

	explicit DataUrlPort(unsigned int idDvPort);
		/// Reads the address of the port's device (getFromDB with the service required); the
		/// result is dropped.

	bool getFromDB(unsigned int idDvPort, bool serviceRequired);
		/// Reads the address of the port's device from the main database. False when the url is
		/// empty; true when the service is not empty; otherwise !serviceRequired.

	bool urlIsIP4() const;
		/// True when the url is four dot-separated parts that each parse as an unsigned decimal
		/// number (no range check).

	bool serviceIsPortNr() const;
		/// True when the service parses as an unsigned decimal number (no range check).

	std::string url;
	std::string service;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_DataUrlPort_INCLUDED
