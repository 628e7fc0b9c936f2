//
// BACnetDeviceObjectReference.h
//
// A reference to an object, optionally on another device.
//

#ifndef ZT_BACnet_DataType_BACnetDeviceObjectReference_INCLUDED
#define ZT_BACnet_DataType_BACnetDeviceObjectReference_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <bacnet-stack/application.h>

#include <Poco/Types.h>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetDeviceObjectReference: private BACNET_DEVICE_OBJECT_REFERENCE, public BACnetComplex
	/// BACnetDeviceObjectReference: device-identifier [0] (only for a device) and object-identifier [1].
	///
	/// A device identifier whose type is not Device means that the reference names no device. The default
	/// reference has the device identifier type 0, instance 0 (none) and the object identifier type 1024,
	/// instance 4194303 (none). A trend log names itself and its device object this way in the requests it
	/// makes, and finds itself again by the answer's reference.
{
public:
	BACnetDeviceObjectReference();
		/// Creates the default reference (no device, no object).

	BACnetDeviceObjectReference(const ObjectIdentifier& object, const ObjectIdentifier& device);
		/// Creates a reference to object on device.

	explicit BACnetDeviceObjectReference(Poco::UInt64 key);
		/// Creates the reference of a key; see setKey().

	BACnetDeviceObjectReference(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Builds the reference from a chain of decoded values: a first value under context tag 0 must be
		/// an object identifier and becomes the device (another value under context tag 0 is reported as
		/// next and nothing is taken); the object identifier that follows becomes the object. Members the
		/// chain does not supply keep their defaults. Stores the first value not taken in *next when next
		/// is not null.

	~BACnetDeviceObjectReference() override;

	Poco::UInt64 getKey() const;
		/// The packed device identifier in the high 32 bits and the packed object identifier in the low.

	void setKey(Poco::UInt64 key);
		/// The low 32 bits become the object identifier. High bits 0xFFFFFFFF give no device (type 0,
		/// instance 0); any other high bits give the Device of their low 22 bits.

	ObjectIdentifier getObjectIdentifier() const;
		/// The object, packed.

	ObjectIdentifier getDeviceIdentifier() const;
		/// The device identifier, packed (also when it names no device).

	bool hasDevice() const;
		/// Whether the device identifier names a Device.

	bool operator == (const BACnetDeviceObjectReference& other) const;
		/// Equal when the packed device identifiers and the packed object identifiers are.

	bool operator != (const BACnetDeviceObjectReference& other) const;

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
		/// A reference without a device identifier decodes with device type 0xFFFF, instance 0xFFFFFFFF.
	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_DEVICE_OBJECT_REFERENCE.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetDeviceObjectReference_INCLUDED
