//
// DataApduGwTimeSync.h
//
// The time-synchronisation payload that crosses the power-line link.
//

#ifndef ZT_Peripherals_DataApduGwTimeSync_INCLUDED
#define ZT_Peripherals_DataApduGwTimeSync_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Timestamp.h>

namespace ZT {
namespace Peripherals {

struct DataApduGwTimeSync
	/// A time to transport to a controller behind the power-line master, with the moment it was
	/// taken, so that the time spent in queues can be added before it is used.
	///
	/// Octet form, big-endian, microseconds since 1970-01-01 UTC: octets 0 to 7 the time, octet 8
	/// the UTC flag, and in the 17-octet form octets 9 to 16 the capture time. Only the 9- and the
	/// 17-octet form are valid.
{
	DataApduGwTimeSync(const Poco::Timestamp& argTime, bool utc, const Poco::Timestamp& captureTime);

	explicit DataApduGwTimeSync(const ZT::Utility::OctetBuffer& octets);
		/// Decodes the octets; see decode.

	void decode(const ZT::Utility::OctetBuffer& octets);
		/// Reads the time and the flag, and the capture time from the 17-octet form (now for the
		/// 9-octet form). Any other length, and a time or capture time before 1970 or in the
		/// calendar's last day or beyond (also once adjusted), throws Poco::DataFormatException
		/// "DataApduGwTimeSync::decode()" and leaves the record unchanged.

	void encode(ZT::Utility::OctetBuffer& out, bool withCaptureTime) const;
		/// Writes the 17-octet form with argTime unchanged, or the 9-octet form with argTime
		/// advanced to now. A buffer that does not own its storage throws
		/// Poco::InvalidAccessException.

	Poco::Timestamp getAdjustedArgTime() const;
		/// argTime plus the time since captureTime.

	Poco::Timestamp getLocalAdjustedArgTime() const;
		/// The adjusted time; with utc set, the local wall-clock date and time of it taken as a
		/// time stamp.

	Poco::Timestamp captureTime;
		/// When argTime was taken, on this controller's clock.

	Poco::Timestamp argTime;
		/// The time to transport.

	bool utc;
		/// argTime is UTC and the receiver wants local time.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_DataApduGwTimeSync_INCLUDED
