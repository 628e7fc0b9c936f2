//
// DataObjectKey.h
//
// The keys that name an object or a property of a BACnet device.
//

#ifndef ZT_BACnetServer_Client_DataObjectKey_INCLUDED
#define ZT_BACnetServer_Client_DataObjectKey_INCLUDED

#include "ZT_BACnetServer/Client/DataPropertyRef.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class DataObjectKey: public ZT::BACnet::DataType::ObjectIdentifier
	/// An object (the base) of the device with deviceInstance.
{
public:
	DataObjectKey(unsigned int deviceInstance, BACNET_OBJECT_TYPE type, unsigned int instance);
	DataObjectKey(unsigned int deviceInstance, unsigned int packedIdentifier);
	DataObjectKey(unsigned int deviceInstance, const ZT::BACnet::DataType::ObjectIdentifier& object);

	DataObjectKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start);
		/// Device instance, object type and instance from three values from start on;
		/// Poco::RangeException when fewer follow.

	explicit DataObjectKey(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference);
		/// See setOjectKey().

	~DataObjectKey() override;

	void setObjectKey(unsigned int deviceInstance, BACNET_OBJECT_TYPE type, unsigned int instance);
	void setObjectKey(unsigned int deviceInstance, unsigned int packedIdentifier);
	void setObjectKey(unsigned int deviceInstance, const ZT::BACnet::DataType::ObjectIdentifier& object);
	void setObjectKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start);

	void setOjectKey(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference);
		/// The reference's device and object. Poco::InvalidArgumentException "Optional Device Instance
		/// Nr. not allowed!" when its device identifier is not of type Device.

	void setDeviceObjectInstance(unsigned int deviceInstance);
		/// Replaces the device instance only.

	std::string& getString(std::string& text, const std::string& separator) const;
		/// Device (7 digits), object type (4) and instance (7), zero-padded, between separators.

	bool operator == (const DataObjectKey& other) const;
	bool operator != (const DataObjectKey& other) const;

	unsigned int deviceInstance;
		/// The device that serves the object.
};

class DataPropertyKey: public DataObjectKey, public DataPropertyRef
	/// One property (with array index) of one object of one device.
{
public:
	DataPropertyKey(unsigned int deviceInstance, BACNET_OBJECT_TYPE type, unsigned int instance, BACNET_PROPERTY_ID property, int arrayIndex);
	DataPropertyKey(unsigned int deviceInstance, const ZT::BACnet::DataType::ObjectIdentifier& object, const DataPropertyRef& property);
	DataPropertyKey(const DataObjectKey& object, BACNET_PROPERTY_ID property, int arrayIndex);
	DataPropertyKey(const DataObjectKey& object, const DataPropertyRef& property);

	DataPropertyKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start);
		/// The object key from values start to start + 2, the property from start + 3 and start + 4.

	explicit DataPropertyKey(const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference);
		/// The device instance is the low 22 bits of the reference's device identifier, whatever its type.

	~DataPropertyKey() override;

	bool operator == (const DataPropertyKey& other) const;
	bool operator != (const DataPropertyKey& other) const;
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_DataObjectKey_INCLUDED
