//
// BACnetLogMultipleRecord.cpp
//

#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"

#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

BACnetLogMultipleRecord::BACnetLogMultipleRecord()
{
	throw Poco::NotImplementedException();
}

BACnetLogMultipleRecord::BACnetLogMultipleRecord(const DataApplicationValue&, const DataApplicationValue**)
{
	throw Poco::NotImplementedException();
}

BACnetLogMultipleRecord::~BACnetLogMultipleRecord()
{
}

int BACnetLogMultipleRecord::encode(unsigned char*) const
{
	throw Poco::NotImplementedException();
}

int BACnetLogMultipleRecord::decode(const unsigned char*, unsigned int)
{
	throw Poco::NotImplementedException();
}

BACnetDataType BACnetLogMultipleRecord::getBACnetDataType() const
{
	return BACNET_DT_LOG_MULTIPLE_RECORD;
}

} } } // namespace ZT::BACnet::DataType
