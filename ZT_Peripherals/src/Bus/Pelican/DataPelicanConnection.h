//
// DataPelicanConnection.h
//
// How the requests of a Pelican bus reach the site's API.
//

#ifndef ZT_Peripherals_Bus_Pelican_DataPelicanConnection_INCLUDED
#define ZT_Peripherals_Bus_Pelican_DataPelicanConnection_INCLUDED

#include <Poco/Net/Context.h>
#include <Poco/Timespan.h>

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

class DataPelicanConnection
	/// The TLS context and the time-out of the requests of one Pelican bus. The server's certificate is
	/// always verified: against the system's trusted authorities, or, for a site gateway with a
	/// self-signed certificate, against that certificate alone.
{
public:
	static constexpr long REQUEST_TIMEOUT_MS = 5000;
		/// Limit of connecting and of each send and receive; well below the watchdog's answer time, so
		/// that a site that does not answer cannot hold the bus thread past it.

	DataPelicanConnection();
		/// Trusts the system's certificate authorities; REQUEST_TIMEOUT_MS.

	void trustOnly(const std::string& certificateFile);
		/// Trusts only the certificate (PEM) in the file, the site gateway's own. Poco's SSL exceptions
		/// when the file cannot be used.

	Poco::Net::Context::Ptr context;
		/// The client context of the HTTPS sessions.

	Poco::Timespan timeout;
		/// Time-out of connecting, sending and receiving.
};

} } } } // namespace ZT::Peripherals::Bus::Pelican

#endif // ZT_Peripherals_Bus_Pelican_DataPelicanConnection_INCLUDED
