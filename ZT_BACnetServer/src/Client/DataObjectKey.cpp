//
// DataObjectKey.cpp
//

#include "ZT_BACnetServer/Client/DataObjectKey.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <bacnet-stack/application.h>

namespace ZT {
namespace BACnet {
namespace Client {

using ZT::BACnet::DataType::ObjectIdentifier;

namespace
{
	// An object identifier packs the type in its upper 10 bits and the instance in the lower 22;
	// this mask keeps the instance.
	const unsigned int INSTANCE_MASK = 0x3FFFFF;

	// Guards the unchecked indexing in the callers: start 3 with count 2 needs at least five
	// values. The negative test comes first because start -1 would wrap in the unsigned sum and
	// let a short list pass.
	void requireValues(const std::vector<ZT::BACnet::ValueContainer>& values, int start, int count)
	{
		if (start < 0 || values.size() < static_cast<std::size_t>(start) + static_cast<std::size_t>(count))
			throw Poco::RangeException();
	}
}

//
// DataPropertyRef
//

DataPropertyRef::DataPropertyRef(BACNET_PROPERTY_ID property, int index):
	propertyIdentifier(property),
	arrayIndex(index)
{
}

DataPropertyRef::DataPropertyRef(const std::vector<ZT::BACnet::ValueContainer>& values, int start):
	propertyIdentifier(PROP_OBJECT_IDENTIFIER),
	arrayIndex(-1)
{
	requireValues(values, start, 2);
	propertyIdentifier = static_cast<BACNET_PROPERTY_ID>(values[start].getEnum());
	// An index of 4294967295 becomes -1 here, the value that stands for the whole property.
	arrayIndex = static_cast<int>(values[start + 1].getUInt());
}

DataPropertyRef::~DataPropertyRef() = default;

// Turns -1 back into 0xFFFFFFFF, the stack's BACNET_ARRAY_ALL; other indexes pass unchanged.
std::uint32_t DataPropertyRef::getStackArrayIndex() const
{
	return static_cast<std::uint32_t>(arrayIndex);
}

// Indexes compare exactly, so -1 (whole property) and 0 (array size) are different references. For
// a DataPropertyRefWP, priority and value take no part.
bool DataPropertyRef::operator == (const DataPropertyRef& other) const
{
	return propertyIdentifier == other.propertyIdentifier && arrayIndex == other.arrayIndex;
}

bool DataPropertyRef::operator != (const DataPropertyRef& other) const
{
	return !(*this == other);
}

DataPropertyRefWP::DataPropertyRefWP(BACNET_PROPERTY_ID property, unsigned char writePriority,
		const ZT::BACnet::ValueContainer& writeValue, int index):
	DataPropertyRef(property, index),
	priority(writePriority),
	value(writeValue)
{
}

DataPropertyRefWP::~DataPropertyRefWP() = default;

//
// DataObjectKey
//

DataObjectKey::DataObjectKey(unsigned int device, BACNET_OBJECT_TYPE type, unsigned int instance):
	ObjectIdentifier(createObjectIdentifier(type, instance)),
	deviceInstance(device)
{
}

// Expects type and instance already packed: type 20, instance 5 is 20 x 4194304 + 5 = 83886085.
DataObjectKey::DataObjectKey(unsigned int device, unsigned int packedIdentifier):
	ObjectIdentifier(packedIdentifier),
	deviceInstance(device)
{
}

DataObjectKey::DataObjectKey(unsigned int device, const ObjectIdentifier& object):
	ObjectIdentifier(object),
	deviceInstance(device)
{
}

DataObjectKey::DataObjectKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start):
	deviceInstance(0)
{
	setObjectKey(values, start);
}

DataObjectKey::DataObjectKey(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference):
	deviceInstance(0)
{
	setOjectKey(reference);
}

DataObjectKey::~DataObjectKey() = default;

void DataObjectKey::setObjectKey(unsigned int device, BACNET_OBJECT_TYPE type, unsigned int instance)
{
	setObjectKey(device, createObjectIdentifier(type, instance));
}

// Every other setObjectKey() overload and setOjectKey() end here, so device and object change
// together. The qualified assignment replaces the identifier part only.
void DataObjectKey::setObjectKey(unsigned int device, unsigned int packedIdentifier)
{
	ObjectIdentifier::operator = (ObjectIdentifier(packedIdentifier));
	deviceInstance = device;
}

void DataObjectKey::setObjectKey(unsigned int device, const ObjectIdentifier& object)
{
	// The cast selects the packed overload; passing the object itself would call this same
	// function without end.
	setObjectKey(device, static_cast<std::uint32_t>(object));
}

void DataObjectKey::setObjectKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start)
{
	// Order is device instance, object type, object instance. Checking all three first leaves the
	// key unchanged when the list is too short.
	requireValues(values, start, 3);
	setObjectKey(values[start].getUInt(), static_cast<BACNET_OBJECT_TYPE>(values[start + 1].getEnum()), values[start + 2].getUInt());
}

void DataObjectKey::setOjectKey(const ZT::BACnet::DataType::BACnetDeviceObjectReference& reference)
{
	const ObjectIdentifier device = reference.getDeviceIdentifier();
	// A reference that names no device cannot give a key, so it is refused before anything is
	// changed.
	if (device.getObjectType() != OBJECT_DEVICE)
		throw Poco::InvalidArgumentException("Optional Device Instance Nr. not allowed!");
	setObjectKey(device.getInstance(), reference.getObjectIdentifier());
}

void DataObjectKey::setDeviceObjectInstance(unsigned int device)
{
	deviceInstance = device;
}

// Overwrites text and returns it. With separator "-", device 1234, type 20, instance 5 gives
// "0001234-0020-0000005"; the zero padding makes text order follow numeric order.
std::string& DataObjectKey::getString(std::string& text, const std::string& separator) const
{
	text = Poco::format("%07u", deviceInstance) + separator + Poco::format("%04u", static_cast<unsigned int>(getObjectType()))
		+ separator + Poco::format("%07u", static_cast<unsigned int>(getInstance()));
	return text;
}

bool DataObjectKey::operator == (const DataObjectKey& other) const
{
	return deviceInstance == other.deviceInstance
		&& static_cast<std::uint32_t>(*this) == static_cast<std::uint32_t>(other);
}

bool DataObjectKey::operator != (const DataObjectKey& other) const
{
	return !(*this == other);
}

//
// DataPropertyKey
//

DataPropertyKey::DataPropertyKey(unsigned int device, BACNET_OBJECT_TYPE type, unsigned int instance,
		BACNET_PROPERTY_ID property, int index):
	DataObjectKey(device, type, instance),
	DataPropertyRef(property, index)
{
}

DataPropertyKey::DataPropertyKey(unsigned int device, const ObjectIdentifier& object, const DataPropertyRef& property):
	DataObjectKey(device, object),
	DataPropertyRef(property)
{
}

DataPropertyKey::DataPropertyKey(const DataObjectKey& object, BACNET_PROPERTY_ID property, int index):
	DataObjectKey(object),
	DataPropertyRef(property, index)
{
}

// Takes only the property and index, even when given a DataPropertyRefWP.
DataPropertyKey::DataPropertyKey(const DataObjectKey& object, const DataPropertyRef& property):
	DataObjectKey(object),
	DataPropertyRef(property)
{
}

// Reads five values: three for the object, then property and index from start + 3. Each base
// checks its own part, so four values pass the first check and throw in the second.
DataPropertyKey::DataPropertyKey(const std::vector<ZT::BACnet::ValueContainer>& values, int start):
	DataObjectKey(values, start),
	DataPropertyRef(values, start + 3)
{
}

// Masks the type bits off the device identifier without testing them, so unlike setOjectKey() it
// does not throw when the reference names no device.
DataPropertyKey::DataPropertyKey(const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference):
	DataObjectKey(static_cast<std::uint32_t>(reference.getDeviceIdentifier()) & INSTANCE_MASK, reference.getObjectIdentifier()),
	DataPropertyRef(reference.getPropertyIdentifier(), static_cast<int>(reference.getArrayIndex()))
{
}

DataPropertyKey::~DataPropertyKey() = default;

bool DataPropertyKey::operator == (const DataPropertyKey& other) const
{
	// Both bases are named explicitly; a plain == on the keys would call this operator again.
	return DataObjectKey::operator == (other) && DataPropertyRef::operator == (other);
}

bool DataPropertyKey::operator != (const DataPropertyKey& other) const
{
	return !(*this == other);
}

} } } // namespace ZT::BACnet::Client
