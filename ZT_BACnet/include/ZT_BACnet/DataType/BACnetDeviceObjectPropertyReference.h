//
// BACnetDeviceObjectPropertyReference.h
//
// A reference to a property of an object, optionally on another device.
//

#ifndef ZT_BACnet_DataType_BACnetDeviceObjectPropertyReference_INCLUDED
#define ZT_BACnet_DataType_BACnetDeviceObjectPropertyReference_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/enums.h>

#include <cstdint>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetDeviceObjectPropertyReference: private BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE, public BACnetComplex
	/// BACnetDeviceObjectPropertyReference: object-identifier [0], property-identifier [1],
	/// property-array-index [2] (unless it is BACNET_ARRAY_ALL) and device-identifier [3] (only for a
	/// device). A device identifier whose type is not Device means that the reference names no device.
	///
	/// Trend logs keep the properties they log as these references and store them in the database as the
	/// hexadecimal text form of the encoding.
{
public:
	BACnetDeviceObjectPropertyReference();
		/// Creates a reference without array index and device (type 0xFFFF, instance 0xFFFFFFFF); object
		/// and property are those of reset().

	BACnetDeviceObjectPropertyReference(const ObjectIdentifier& object, BACNET_PROPERTY_ID property,
		uint32_t arrayIndex, const ObjectIdentifier& device);
		/// Creates a reference to the property (or its array element) of object on device.

	BACnetDeviceObjectPropertyReference(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the reference from a chain of decoded values: the object identifier (a Poco assertion
		/// failure when the first value is none), an Enumerated property, then optionally an Unsigned under
		/// context tag 2 (the array index) and an object identifier under context tag 3 (the device).
		/// Stores the first value not taken in *next when next is not null.

	~BACnetDeviceObjectPropertyReference() override;

	void reset();
		/// Object type 1023, instance 0; property 4194303; no array index; device type 1023, instance 0.

	void init();
		/// No array index and no device (type 0xFFFF, instance 0xFFFFFFFF); object and property stay.

	ObjectIdentifier getObjectIdentifier() const;
		/// The object, packed.

	BACNET_PROPERTY_ID getPropertyIdentifier() const;
		/// The property.

	uint32_t getArrayIndex() const;
		/// The array index, BACNET_ARRAY_ALL for none.

	ObjectIdentifier getDeviceIdentifier() const;
		/// The device identifier, packed (also when it names no device).

	bool hasDevice() const;
		/// Whether the device identifier names a Device.

	void setDeviceIdentifier(const ObjectIdentifier& device);
		/// Replaces the device identifier.

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
		/// A missing array index decodes as BACNET_ARRAY_ALL, a missing device as type 0xFFFF, instance
		/// 0xFFFFFFFF.
	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes a Sequence of that name holding the object identifier, the property (an Enumerated that a
		/// name-resolving writer names), the array index when there is one, and the device identifier,
		/// always, also when it names no device.

	void markupForAzure(WS::MarkupFactory& factory, const std::string& name) const;
		/// Writes one closed String element whose value is the device instance, ";", the object type (its
		/// name when the writer resolves names) "," instance, ";" and the property (likewise): 1234;0,5;85.

	std::string& getHexIdentifier(const ObjectIdentifier& defaultDevice, std::string& text) const;
		/// Makes text 32 upper-case hexadecimal digits: the packed device identifier (defaultDevice when
		/// the reference names no device), the packed object identifier, the property and the array index,
		/// eight digits each. Returns text.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetDeviceObjectPropertyReference_INCLUDED
