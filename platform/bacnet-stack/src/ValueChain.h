//
// ValueChain.h
//
// Private to the layer: a property value's octets decoded into a linked chain of application data values.
//

#ifndef BACnetStack_ValueChain_INCLUDED
#define BACnetStack_ValueChain_INCLUDED

#include <bacnet-stack/application.h>
#include <bacnet-stack/enums.h>
#include <cstdint>
#include <functional>

namespace BACnetStackServices
{

using ValueSlot = std::function<BACnet_Application_Data_Value*()>;
	/// Hands out the record for the next decoded value (zeroed), or null when there is none to be had.

int decodeValueChain(const uint8_t* apdu, uint32_t length, BACNET_PROPERTY_ID property, const ValueSlot& slot,
                     BACnet_Application_Data_Value** first);
	/// Decodes the value of a property (the octets between its opening and closing tag) into records from
	/// slot, linked through their next members in order; *first gets the first one, or null for a value
	/// without primitives. The records are linked as soon as they are handed out, so that a caller that
	/// owns them can release them after a failure too.
	///
	/// Application-tagged primitives keep their tag. A context-tagged primitive at the outer level of an
	/// element takes the type that the property's production gives that context tag (references, recipients,
	/// time stamps); any other context primitive keeps its content as an octet string. Constructed parts
	/// are flattened: their opening and closing tags are dropped and their primitives join the chain.
	///
	/// Returns length, or BACNET_STATUS_ERROR for malformed octets or when slot has no record left.

bool isTimeStampProperty(BACNET_PROPERTY_ID property);
	/// True for a property whose value is a BACnetTimeStamp (or an array of them): its date-time choice is a
	/// constructed part that decodeValueChain flattens into an application Date and Time, and that an
	/// encoder of a value chain has to enclose again.

BACnet_Application_Data_Value* allocateValue();
	/// A zeroed value record from the C heap (released with free), or null when memory is short.

void freeValueChain(BACnet_Application_Data_Value* first);
	/// Releases a chain of values from allocateValue.

} // namespace BACnetStackServices

#endif // BACnetStack_ValueChain_INCLUDED
