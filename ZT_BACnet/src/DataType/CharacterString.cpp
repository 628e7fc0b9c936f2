//
// CharacterString.cpp
//

#include "ZT_BACnet/DataType/CharacterString.h"

namespace ZT {
namespace BACnet {
namespace DataType {

// Value-initialises the stack's string record, so a new string starts out zeroed, and defines an
// empty destructor.
CharacterString::CharacterString(): BACnet_Character_String{}
{
}

CharacterString::~CharacterString()
{
}

} } } // namespace ZT::BACnet::DataType
