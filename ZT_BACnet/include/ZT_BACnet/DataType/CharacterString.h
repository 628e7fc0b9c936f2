//
// CharacterString.h
//
// A BACnet character string record.
//

#ifndef ZT_BACnet_DataType_CharacterString_INCLUDED
#define ZT_BACnet_DataType_CharacterString_INCLUDED

#include <bacnet-stack/strings.h>

namespace ZT {
namespace BACnet {
namespace DataType {

class CharacterString: private BACnet_Character_String
	/// Holds the stack's character-string record (an empty ANSI X3.4 string when created).
{
public:
	CharacterString();
		/// Creates an empty string.

	virtual ~CharacterString();
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_CharacterString_INCLUDED
