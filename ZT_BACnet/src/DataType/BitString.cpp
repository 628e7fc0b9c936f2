//
// BitString.cpp
//

#include "ZT_BACnet/DataType/BitString.h"

namespace ZT {
namespace BACnet {
namespace DataType {

// Defines the destructor out of line; it has no work of its own.
BitString::~BitString()
{
}

} } } // namespace ZT::BACnet::DataType
