//
// DataErrorRef.cpp
//

#include "ZT_BACnet/DataErrorRef.h"

namespace ZT {
namespace BACnet {

// Initialises an error class and code pair from variables that the caller passes by non-const
// reference.
DataErrorRef::DataErrorRef(BACNET_ERROR_CLASS& errorClass_, BACNET_ERROR_CODE& errorCode_):
	errorClass(errorClass_),
	errorCode(errorCode_)
{
}

DataErrorRef::~DataErrorRef()
{
}

} } // namespace ZT::BACnet
