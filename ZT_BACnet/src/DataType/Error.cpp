//
// Error.cpp
//

#include "ZT_BACnet/DataType/Error.h"

namespace ZT {
namespace BACnet {
namespace DataType {

// Carries an error class and code as a value of its own, read back through getError(). Such a
// value has no encoded form here: encode(), decode() and their context forms ignore the buffer and
// return -1, leaving the held error unchanged.
Error::Error()
{
}

Error::Error(BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode): _error(errorClass, errorCode)
{
}

Error::Error(const DataError& error): _error(error)
{
}

Error::Error(const DataApplicationValue&, const DataApplicationValue**)
{
}

Error::~Error()
{
}

const DataError& Error::getError() const
{
	return _error;
}

int Error::encode(unsigned char*) const
{
	return -1;
}

int Error::encodeContext(unsigned char*, unsigned char)
{
	return -1;
}

int Error::decode(const unsigned char*, unsigned int)
{
	return -1;
}

int Error::decodeContext(const unsigned char*, unsigned int, unsigned char)
{
	return -1;
}

BACnetDataType Error::getBACnetDataType() const
{
	return BACNET_DT_ERROR;
}

} } } // namespace ZT::BACnet::DataType
