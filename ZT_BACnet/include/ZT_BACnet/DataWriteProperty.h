//
// DataWriteProperty.h
//
// One property write, wrapped around the stack's WriteProperty record.
//

#ifndef ZT_BACnet_DataWriteProperty_INCLUDED
#define ZT_BACnet_DataWriteProperty_INCLUDED

#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/writeprop.h>

#include <string>

namespace ZT {
namespace BACnet {

namespace DataType {
class BACnetDeviceObjectPropertyReference;
}

class DataWriteProperty
	/// A property write: one received from a BACnet client, one made inside the controller (the APDU
	/// gateway's value updates) or one to be sent to another device. It wraps the stack's WriteProperty
	/// record, which its creator owns and which must outlive the wrapper; the wrapper never frees it.
	/// The record's error class and code are reached through errorRef().
{
public:
	DataWriteProperty(BACnet_Write_Property_Data& record, bool internalWrite);
		/// Wraps the record. internalWrite is true for a write made inside the controller, false for one
		/// that came from a BACnet client.

	bool set(const DataType::BACnetDeviceObjectPropertyReference& reference, const ZT::Utility::OctetBuffer& value,
		unsigned int priority);
		/// Fills the record for a write of the encoded value to the referenced property with that priority;
		/// the device part of the reference is not used (the caller addresses the device). Object,
		/// property, array index and priority are always written. A value of more than 1475 octets is
		/// refused with false and leaves the value and its length as they were; otherwise the value is
		/// copied, the error preset to class 8 and code 137, and true returned.

	void getC(BACnet_Write_Property_Data& copy) const;
		/// Copies the wrapped record into another one: object, property, array index, the value's length
		/// and octets (as many as the length says, at most MAX_APDU), priority and error.

	std::string& getApduAsHexString(std::string& hex) const;
		/// Makes hex the value octets in lower-case hexadecimal, two digits per octet (the empty text for
		/// no octets), and returns it.

	DataErrorRef& errorRef();
		/// The wrapped record's error class and code, through which a refused write reports its error.

	bool isInternalWrite() const;
		/// True for a write made inside the controller.

	BACnet_Write_Property_Data& record();
	const BACnet_Write_Property_Data& record() const;
		/// The wrapped record.

private:
	DataErrorRef _errorRef;
	bool _internalWrite;
	BACnet_Write_Property_Data* _record;
};

//
// inlines
//

inline DataErrorRef& DataWriteProperty::errorRef()
{
	return _errorRef;
}

inline bool DataWriteProperty::isInternalWrite() const
{
	return _internalWrite;
}

inline BACnet_Write_Property_Data& DataWriteProperty::record()
{
	return *_record;
}

inline const BACnet_Write_Property_Data& DataWriteProperty::record() const
{
	return *_record;
}

} } // namespace ZT::BACnet

#endif // ZT_BACnet_DataWriteProperty_INCLUDED
