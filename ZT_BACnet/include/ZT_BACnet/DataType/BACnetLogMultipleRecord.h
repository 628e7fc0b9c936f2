//
// BACnetLogMultipleRecord.h
//
// The record of a trend log of several properties, which the controller does not handle.
//

#ifndef ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED
#define ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include <Poco/Timestamp.h>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetLogMultipleRecord: public BACnetComplex
	/// BACnetLogMultipleRecord keeps its data-type code in the family; no value of it can be made: both
	/// constructors, encode() and decode() throw Poco::NotImplementedException.
{
public:
	BACnetLogMultipleRecord();
		/// Throws Poco::NotImplementedException.

	BACnetLogMultipleRecord(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Throws Poco::NotImplementedException.

	~BACnetLogMultipleRecord() override;

	int encode(unsigned char* buffer) const override;
		/// Throws Poco::NotImplementedException.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Throws Poco::NotImplementedException.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_LOG_MULTIPLE_RECORD.

private:
	Poco::Timestamp _timestamp;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED
