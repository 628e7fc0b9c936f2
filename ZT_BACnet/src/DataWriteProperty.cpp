//
// DataWriteProperty.cpp
//

#include "ZT_BACnet/DataWriteProperty.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include <algorithm>
#include <cstring>

namespace ZT {
namespace BACnet {

namespace {

// The largest value a write carries: one octet less than the record holds.
const unsigned int MAX_WRITE_VALUE = MAX_APDU - 1;

// The error a filled record starts with, before any handler refuses the write: a class beyond the standard ones
// and a code the servers of this system never report.
const BACNET_ERROR_CLASS PRESET_ERROR_CLASS = MAX_BACNET_ERROR_CLASS;
const BACNET_ERROR_CODE PRESET_ERROR_CODE = static_cast<BACNET_ERROR_CODE>(137);

unsigned int valueLength(const BACnet_Write_Property_Data& record)
	/// The octets of the record's value that may be read: its length, kept inside the record's room.
{
	return static_cast<unsigned int>(std::min(std::max(record.application_data_len, 0), MAX_APDU));
}

} // namespace

DataWriteProperty::DataWriteProperty(BACnet_Write_Property_Data& record, bool internalWrite):
	_errorRef(record.error_class, record.error_code),
	_internalWrite(internalWrite),
	_record(&record)
{
}

bool DataWriteProperty::set(const DataType::BACnetDeviceObjectPropertyReference& reference,
	const ZT::Utility::OctetBuffer& value, unsigned int priority)
{
	// The packed identifier holds the type in 10 bits and the instance in 22, as the wire does.
	const DataType::ObjectIdentifier object = reference.getObjectIdentifier();
	_record->object_type = object.getObjectType();
	_record->object_instance = object.getInstance();
	_record->object_property = reference.getPropertyIdentifier();
	_record->array_index = reference.getArrayIndex();
	_record->priority = static_cast<uint8_t>(priority);
	if (value.size() > MAX_WRITE_VALUE)
		return false;
	if (value.size() > 0)
		std::memcpy(_record->application_data, value.begin(), value.size());
	_record->application_data_len = static_cast<int>(value.size());
	_record->error_class = PRESET_ERROR_CLASS;
	_record->error_code = PRESET_ERROR_CODE;
	return true;
}

void DataWriteProperty::getC(BACnet_Write_Property_Data& copy) const
{
	copy.object_type = _record->object_type;
	copy.object_instance = _record->object_instance;
	copy.object_property = _record->object_property;
	copy.array_index = _record->array_index;
	copy.application_data_len = _record->application_data_len;
	std::memcpy(copy.application_data, _record->application_data, valueLength(*_record));
	copy.priority = _record->priority;
	copy.error_class = _record->error_class;
	copy.error_code = _record->error_code;
}

std::string& DataWriteProperty::getApduAsHexString(std::string& hex) const
{
	return ZT::Utility::OctetBuffer(_record->application_data, valueLength(*_record)).getHexString(hex, false);
}

} } // namespace ZT::BACnet
