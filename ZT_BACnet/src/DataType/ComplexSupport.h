//
// ComplexSupport.h
//
// Helpers shared by the constructed types: reading chains of decoded application values, packing the stack's
// object identifiers and walking an output buffer.
//

#ifndef ZT_BACnet_DataType_ComplexSupport_INCLUDED
#define ZT_BACnet_DataType_ComplexSupport_INCLUDED

#include "ZT_BACnet/DataApplicationValue.h"

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>

#include <Poco/Timestamp.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace ComplexSupport {

inline const DataApplicationValue* nextOf(const DataApplicationValue& value)
	/// The value linked after value. The chains handed to the constructed types are made of
	/// DataApplicationValue objects linked through the stack record's next member: a DataApplicationValue
	/// made from a stack record never keeps the stack's link (ValueContainer::setStackValue() copies the
	/// stack's chains first).
{
	return static_cast<const DataApplicationValue*>(value.next);
}

inline void report(const DataApplicationValue** place, const DataApplicationValue* value)
	/// Stores the first value not consumed in place, when the caller asked for it.
{
	if (place)
		*place = value;
}

void requireTag(const DataApplicationValue& value, BACNET_APPLICATION_TAG tag, const char* condition);

int decodeContextTimestamp(const unsigned char* buffer, unsigned int length, unsigned char tag, Poco::Timestamp& time);
	/// Reads a date-time under the context tag, taken as local time, into time. The octets consumed; the
	/// stack's negative result, or -1 for a date-time that names no calendar time (time then unchanged).
	/// Fails the Poco assertion condition (Poco::AssertionViolationException) when the value does not carry
	/// the tag.

inline bool isContextValue(const DataApplicationValue* value, uint8_t contextTag, BACNET_APPLICATION_TAG tag)
	/// Whether value is present, was sent under the context tag and holds a value of the application tag.
{
	return value && value->context_specific && value->context_tag == contextTag && value->tag == tag;
}

inline uint32_t packed(const BACnet_Object_Id& id)
	/// The packed form of an unpacked object identifier.
{
	return ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(id.type), id.instance);
}

inline unsigned char* at(unsigned char* buffer, int offset)
	/// The place offset octets into buffer; null stays null (the stack's encoders then only count).
{
	return buffer ? buffer + offset : nullptr;
}

} } } } // namespace ZT::BACnet::DataType::ComplexSupport

#endif // ZT_BACnet_DataType_ComplexSupport_INCLUDED
