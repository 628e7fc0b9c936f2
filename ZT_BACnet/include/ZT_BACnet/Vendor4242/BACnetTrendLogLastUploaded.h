//
// BACnetTrendLogLastUploaded.h
//
// The vendor's proprietary mark of the last upload of a trend log.
//

#ifndef ZT_BACnet_Vendor4242_BACnetTrendLogLastUploaded_INCLUDED
#define ZT_BACnet_Vendor4242_BACnetTrendLogLastUploaded_INCLUDED

#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <Poco/Timestamp.h>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace Proprietary {
namespace Vendor4242 {

class BACnetTrendLogLastUploaded: public BACnetDeviceObjectReference
	/// A trend log (the object, and the device it lives on) and the time its records were last uploaded.
	/// The trend-log pusher keeps one per trend log; the web service reads and writes it.
	///
	/// Wire form, without an enclosing tag: the BACnetDeviceObjectReference, then the upload time as local
	/// date and time (an application-tagged Date and Time).
{
public:
	BACnetTrendLogLastUploaded();
		/// Creates the mark of no trend log (the reference's defaults), uploaded now.

	BACnetTrendLogLastUploaded(ObjectIdentifier object, ObjectIdentifier device, const Poco::Timestamp& uploaded);
		/// Creates the mark of the trend log object on device, uploaded at that time.

	~BACnetTrendLogLastUploaded() override;

	const Poco::Timestamp& getUploaded() const;
		/// The time of the last upload.

	void setUploaded(const Poco::Timestamp& uploaded);
		/// Sets the time of the last upload.

	int encode(unsigned char* buffer) const override;
		/// The reference, then the upload time as local date and time. Returns the octets written.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads what encode() writes (the time to the hundredth of a second, taken as local time); the
		/// negative result of the reference or the date-time ends decoding.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_TREND_LOG_LAST_UPLOADED.

private:
	Poco::Timestamp _uploaded;
};

} } } } } // namespace ZT::BACnet::DataType::Proprietary::Vendor4242

#endif // ZT_BACnet_Vendor4242_BACnetTrendLogLastUploaded_INCLUDED
