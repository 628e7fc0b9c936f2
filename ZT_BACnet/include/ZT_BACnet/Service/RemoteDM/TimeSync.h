//
// TimeSync.h
//
// The TimeSynchronization and UTCTimeSynchronization requests.
//

#ifndef ZT_BACnet_Service_RemoteDM_TimeSync_INCLUDED
#define ZT_BACnet_Service_RemoteDM_TimeSync_INCLUDED

#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Timestamp.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

class TimeSync
	/// A time synchronisation: the moment to set a device's clock to, sent as the controller's local date
	/// and time (TimeSynchronization) or, with the UTC flag, as the UTC date and time
	/// (UTCTimeSynchronization).
{
public:
	TimeSync();
		/// Creates a local time synchronisation to time stamp 0.

	TimeSync(Poco::Timestamp time, bool utc);
		/// Creates a time synchronisation to that moment; UTC when utc is set, local time otherwise.

	int encode(ZT::Utility::OctetBuffer& buffer) const;
		/// Makes the buffer the whole APDU and returns its length: the moment as local date and time in a
		/// TimeSynchronization, or as UTC date and time in a UTCTimeSynchronization. A negative result is
		/// returned unchanged and leaves the buffer at MAX_APDU octets. Throws Poco::InvalidAccessException
		/// for a buffer that does not own its storage.

	int decode(const ZT::Utility::OctetBuffer& apdu);
		/// Reads a whole TimeSynchronization (the UTC flag cleared, the date and time read as local time) or
		/// UTCTimeSynchronization APDU (the flag set, read as UTC); returns its length. -1 for any other
		/// header, a header without parameters, parameters that are not a date and a time, and a date or
		/// time that is not a calendar moment (an unspecified field, 30 February, hour 24): a peer's request
		/// never makes the reader throw.

	const Poco::Timestamp& getTime() const;
		/// The moment the clock is set to.

	bool isUTC() const;
		/// True for a UTCTimeSynchronization.

	const DataType::ObjectIdentifier& getObjectIdentifier() const;
		/// An object identifier kept with the request for its user; it is not sent.

	void setObjectIdentifier(const DataType::ObjectIdentifier& objectIdentifier);

private:
	DataType::ObjectIdentifier _objectIdentifier;
	Poco::Timestamp _time;
	bool _utc;
};

//
// inlines
//

inline const Poco::Timestamp& TimeSync::getTime() const
{
	return _time;
}

inline bool TimeSync::isUTC() const
{
	return _utc;
}

inline const DataType::ObjectIdentifier& TimeSync::getObjectIdentifier() const
{
	return _objectIdentifier;
}

inline void TimeSync::setObjectIdentifier(const DataType::ObjectIdentifier& objectIdentifier)
{
	_objectIdentifier = objectIdentifier;
}

} } } } // namespace ZT::BACnet::Service::RemoteDM

#endif // ZT_BACnet_Service_RemoteDM_TimeSync_INCLUDED
