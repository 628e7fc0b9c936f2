//
// OctetString.cpp
//

#include "ZT_BACnet/DataType/OctetString.h"

namespace ZT {
namespace BACnet {
namespace DataType {

// Defines the destructor, which has nothing of its own to release.
OctetString::~OctetString()
{
}

} } } // namespace ZT::BACnet::DataType
