//
// PropertyReferenceSupport.h
//
// What the object-property and device-object-property references share: their chains and their markup.
//

#ifndef ZT_BACnet_DataType_PropertyReferenceSupport_INCLUDED
#define ZT_BACnet_DataType_PropertyReferenceSupport_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/enums.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace WS {
class MarkupFactory;
}

namespace DataType {

const DataApplicationValue* readPropertyAndIndex(const DataApplicationValue* value, BACNET_PROPERTY_ID& property,
	uint32_t& arrayIndex, bool& taken);
	/// Reads the part of a chain that follows a reference's object identifier: an Enumerated property, then
	/// an optional Unsigned under context tag 2 (the array index). taken tells whether the property was there;
	/// without it nothing is read. Returns the first value not taken (null at the end of the chain).

void markupPropertyReference(WS::MarkupFactory& factory, const std::string& name, bool array,
	BACnetDataType dataType, const ObjectIdentifier& object, BACNET_PROPERTY_ID property, uint32_t arrayIndex,
	const ObjectIdentifier* device);
	/// Writes a Sequence of that name: the object identifier (named "object-identifier"), the property as an
	/// Enumerated of BACnetPropertyIdentifier, the array index as an Unsigned unless it is BACNET_ARRAY_ALL,
	/// and, when device is not null, the device identifier; the fields are named by the database's context
	/// names of dataType (context tags 1, 2 and 3).

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_PropertyReferenceSupport_INCLUDED
