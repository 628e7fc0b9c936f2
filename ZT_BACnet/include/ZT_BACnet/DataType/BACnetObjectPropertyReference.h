//
// BACnetObjectPropertyReference.h
//
// A reference to a property of an object of the device addressed.
//

#ifndef ZT_BACnet_DataType_BACnetObjectPropertyReference_INCLUDED
#define ZT_BACnet_DataType_BACnetObjectPropertyReference_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/enums.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetDeviceObjectPropertyReference;

class BACnetObjectPropertyReference: public BACnetComplex
	/// BACnetObjectPropertyReference: object-identifier [0], property-identifier [1] and
	/// property-array-index [2] (unless it is BACNET_ARRAY_ALL). The ReadProperty and ReadRange records
	/// carry their target this way.
{
public:
	BACnetObjectPropertyReference();
		/// Creates a reference to object 0 without array index; the property is 4194303.

	BACnetObjectPropertyReference(const ObjectIdentifier& object, BACNET_PROPERTY_ID property,
		uint32_t arrayIndex);
		/// Creates a reference to the property (or its array element) of object.

	explicit BACnetObjectPropertyReference(const BACnetDeviceObjectPropertyReference& reference);
		/// Takes object, property and array index of reference; its device is dropped.

	BACnetObjectPropertyReference(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the reference from a chain of decoded values: the object identifier (a Poco assertion
		/// failure when the first value is none), an Enumerated property, then optionally an Unsigned under
		/// context tag 2 (the array index). Stores the first value not taken in *next when next is not null.

	~BACnetObjectPropertyReference() override;

	void init();
		/// Removes the array index.

	const ObjectIdentifier& getObjectIdentifier() const;
		/// The object.

	BACNET_PROPERTY_ID getPropertyIdentifier() const;
		/// The property.

	uint32_t getArrayIndex() const;
		/// The array index, BACNET_ARRAY_ALL for none.

	BACnet_Read_Property_Data& get(BACnet_Read_Property_Data& data) const;
		/// Fills object, property and array index of a ReadProperty record, with no application data and
		/// the record's "no error" (class 8, code 0). Returns data.

	BACnet_Read_Range_Data& get(BACnet_Read_Range_Data& data) const;
		/// Fills object, property and array index of a ReadRange record, with no application data and the
		/// record's "no error" (class 8, code 0). Returns data.

	BACnetObjectPropertyReference& operator = (const BACnet_Read_Property_Data& data);
		/// Takes object, property and array index of a decoded ReadProperty record.

	BACnetObjectPropertyReference& operator = (const BACnet_Read_Range_Data& data);
		/// Takes object, property and array index of a decoded ReadRange record.

	BACnetObjectPropertyReference(const BACnetObjectPropertyReference&) = default;
	BACnetObjectPropertyReference& operator = (const BACnetObjectPropertyReference&) = default;

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Returns -1 when the object or the property is missing or malformed; a missing array index
		/// decodes as BACNET_ARRAY_ALL.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes a Sequence of that name holding the object identifier, the property (an Enumerated that a
		/// name-resolving writer names) and the array index when there is one.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_OBJECT_PROPERTY_REFERENCE.

private:
	template <class Record>
	Record& fill(Record& data) const;

	template <class Record>
	void take(const Record& data);

	ObjectIdentifier _objectIdentifier;
	BACNET_PROPERTY_ID _propertyIdentifier;
	uint32_t _arrayIndex;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetObjectPropertyReference_INCLUDED
