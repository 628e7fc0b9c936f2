//
// services.h
//
// Records shared by several service codecs: property references with their values or errors, property
// values, and the read-access record of ReadPropertyMultiple (also the result of the full ReadProperty-ACK
// decoder).
//
// The service codecs follow the rules of codec.h. Encoders write whole APDUs into a buffer with room for
// MAX_APDU octets, never more, and return the octets written, BACNET_STATUS_ERROR (negative) when the
// record cannot be encoded or does not fit; given a null buffer they return the length only. Decoders take
// the service parameters (the octets after the APDU header) and their length, never read beyond it, and
// return the octets consumed or BACNET_STATUS_ERROR. No codec keeps any state: any thread may call them.
//
// Records are plain, trivially copyable structs; lists are linked through next members. What a decoder
// allocates comes from the C heap (calloc) and is released with free, value by value and node by node, or
// with the free function the decoder names.
//

#ifndef BACnetStack_services_INCLUDED
#define BACnetStack_services_INCLUDED

#include <bacnet-stack/application.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstdint>

struct BACnet_Property_Reference
	/// One property of an object: what to read, and after a read its value or the error that came back.
	/// A property without a value carries the error; a property whose value is empty (an empty list) has
	/// no value and error class and code 0xFFFF, the mark of "no error".
{
	BACNET_PROPERTY_ID propertyIdentifier;  /// The property.
	uint32_t propertyArrayIndex;            /// The array element, or BACNET_ARRAY_ALL for the whole property.
	BACnet_Application_Data_Value* value;   /// The value read (its primitives linked through next), or null.
	BACNET_ERROR_CLASS error_class;         /// The error class when there is no value.
	BACNET_ERROR_CODE error_code;           /// The error code when there is no value.
	BACnet_Property_Reference* next;        /// The next property of the same object, or null.
};

struct BACnet_Property_Value
	/// BACnetPropertyValue: a property, its value and the priority it was written with, as a COV
	/// notification or a device callback carries it.
{
	BACNET_PROPERTY_ID propertyIdentifier; /// The property.
	uint32_t propertyArrayIndex;           /// The array element, or BACNET_ARRAY_ALL for the whole property.
	BACnet_Application_Data_Value value;   /// The value; further primitives of it are linked through value.next.
	uint8_t priority;                      /// 1 to 16, or BACNET_NO_PRIORITY.
	BACnet_Property_Value* next;           /// The next property value of the list, or null.
};

struct BACnet_Read_Access_Data
	/// ReadAccessSpecification and ReadAccessResult: one object and the list of its properties, as a
	/// ReadPropertyMultiple request asks for them or as its acknowledgement answers them.
{
	BACNET_OBJECT_TYPE object_type;               /// The object's type.
	uint32_t object_instance;                     /// The object's instance number.
	BACnet_Property_Reference* listOfProperties;  /// The properties, in order, or null.
	BACnet_Read_Access_Data* next;                /// The next object, or null.
};

#endif // BACnetStack_services_INCLUDED
