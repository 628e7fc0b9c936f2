//
// KemObjectOutput.cpp
//

#include "Objects/KemObjectOutput.h"

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/codec.h>

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>

#include <cstring>

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	// Arbitrates commands to a present value through 16 priority slots and passes the winner to
	// the bound port or the database. afterAllRetrieved() has to run first, as it fills
	// _priorityArray; while that is empty, writes to Present_Value are refused. Accepted writes
	// and values reported by the port both end in setPriorityValue(), which changes one slot and
	// works out the winner again. When no slot holds a value, relinquishValue() supplies
	// Relinquish_Default from its stored text.
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
	const int LOG_REQUIRED_PROPERTY_MISSING = 1506;
	const unsigned int CLOSED_PRIORITY = 6;
	const int MAX_ENCODED_LENGTH = MAX_APDU - 1;

	void setError(DataErrorRef& error, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
	{
		error.errorClass = errorClass;
		error.errorCode = errorCode;
	}
}


KemObjectOutput::KemObjectOutput(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
	_presentValueFromOwnState = true;
}


KemObjectOutput::~KemObjectOutput()
{
}


std::vector<DataApplicationValue> KemObjectOutput::getPriorityArray() const
{
	std::vector<DataApplicationValue> slots;
	slots.reserve(_priorityArray.size());
	for (std::size_t index = 0; index < _priorityArray.size(); ++index)
		slots.push_back(prioritySlot(index));
	return slots;
}


DataApplicationValue KemObjectOutput::prioritySlot(std::size_t index) const
{
	const std::unique_ptr<DataApplicationValue>& command = _priorityArray[index];
	return command ? *command : DataApplicationValue(_priorityTag);
}


int KemObjectOutput::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	if (rp.object_property == PROP_PRESENT_VALUE)
	{
		unsigned int index = 0;
		return encodeValue(rp, presentValueFromOL(index), out);
	}
	if (rp.object_property != PROP_PRIORITY_ARRAY)
		return KemObject::descReadProperty(rp, out, text);

	// An object whose present value is not commandable keeps no array; it shows 16 empty slots.
	std::vector<DataApplicationValue> slots(getPriorityArray());
	if (slots.empty())
		slots.resize(PRIORITY_COUNT);
	if (rp.array_index == 0)
	{
		DataApplicationValue count;
		count.setUInt(PRIORITY_COUNT);
		return encodeValue(rp, count, out);
	}
	if (rp.array_index != BACNET_ARRAY_ALL)
	{
		if (rp.array_index > PRIORITY_COUNT)
		{
			rp.error_class = ERROR_CLASS_PROPERTY;
			rp.error_code = ERROR_CODE_INVALID_ARRAY_INDEX;
			return -1;
		}
		return encodeValue(rp, slots[rp.array_index - 1], out);
	}
	std::uint8_t encoded[MAX_APDU];
	int length = 0;
	for (const DataApplicationValue& slot : slots)
	{
		std::uint8_t one[MAX_APDU];
		const int slotLength = slot.encode(one);
		if (slotLength < 0)
		{
			rp.error_class = ERROR_CLASS_PROPERTY;
			rp.error_code = ERROR_CODE_VALUE_OUT_OF_RANGE;
			return -1;
		}
		if (length + slotLength > MAX_ENCODED_LENGTH)
		{
			rp.error_class = ERROR_CLASS_SERVICES;
			rp.error_code = ERROR_CODE_NO_SPACE_FOR_OBJECT;
			return -1;
		}
		std::memcpy(encoded + length, one, static_cast<std::size_t>(slotLength));
		length += slotLength;
	}
	if (out)
	{
		std::vector<ZT::BACnet::DataApplicationValue> values(slots.begin(), slots.end());
		for (ZT::BACnet::DataApplicationValue& value : values)
			value.next = nullptr;
		out->setValue(values, nullptr);
	}
	if (!rp.application_data || rp.application_data_len <= 0)
		return 0;
	return copyEncoded(rp, encoded, length);
}


bool KemObjectOutput::descWriteProperty(DataWriteProperty& wp, const DataPropertyValueInfo& info, const ValueContainer& value)
{
	if (wp.record().object_property != PROP_PRESENT_VALUE)
		return KemObject::descWriteProperty(wp, info, value);

	DataErrorRef& error = wp.errorRef();
	if (_priorityArray.empty())
	{
		// Not commandable: nothing could take the value.
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
		return false;
	}
	DataApplicationValue written;
	value.getValue<ZT::BACnet::DataApplicationValue>(written);
	// A write without a priority goes to the lowest one, and so does a NULL without one: it relinquishes what
	// such a write commanded.
	unsigned int priority = wp.record().priority;
	if (priority == 0)
		priority = PRIORITY_COUNT;
	if (priority > PRIORITY_COUNT)
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
		return false;
	}
	if (written.isNull())
		return setPriorityValue(priority - 1, DataApplicationValue(), false, nullptr);
	if (priority == CLOSED_PRIORITY)
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
		return false;
	}
	// A number the bound register cannot hold would reach the device cut to another value.
	if (!descValidateValue(written) || !presentValueFitsPort(written))
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
		return false;
	}
	// A command that does not win is still kept: 20 at priority 8 fills slot 7, but while slot 2
	// holds 5 the present value stays 5 and the port is not written.
	return setPriorityValue(priority - 1, written, false, nullptr);
}


bool KemObjectOutput::setPriorityValue(unsigned int index, const DataApplicationValue& value, bool force,
	const DataApplicationValue* previous)
{
	if (index >= PRIORITY_COUNT)
		return false;
	dropKeptPresentValue();
	const bool inArray = index < _priorityArray.size();

	DataApplicationValue oldValue;
	if (!force && inArray)
	{
		if (previous)
			oldValue = *previous;
		else
			getPresentValueFromOL(oldValue);
	}

	if (inArray)
	{
		std::unique_ptr<DataApplicationValue>& slot = _priorityArray[index];
		bool relinquish = value.isNull();
		if (!relinquish && value.tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
		{
			std::string text;
			relinquish = value.getCharString(text).empty();
		}
		if (relinquish)
			slot.reset();
		else
		{
			slot.reset(new DataApplicationValue(value));
			slot->applyTag(_priorityTag);
		}
	}
	else
	{
		bool outOfService = true;
		if (readStoredBool(PROP_OUT_OF_SERVICE, outOfService) && !outOfService)
			return true;
	}

	DataApplicationValue newValue;
	if (inArray)
		getPresentValueFromOL(newValue);
	else
		newValue = value;
	setPresentValue(newValue, true, false);

	if (!force && inArray && newValue == oldValue)
		return true;

	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
		return false;
	if (info.idDvPort <= 0 && info.idApAppPropertyInstance < 0)
	{
		// A present value kept in the database rather than on a port: the new value is stored.
		std::string text;
		return dbUpdatePropertyValue(info, 0, newValue.isNull() ? std::string("NULL") : newValue.getString(text));
	}
	// Out of service, the commands make the present value, and the port keeps what it was given last.
	if (decoupledWhileOutOfService() && isOutOfService())
		return true;
	applyPolarityIfPresent(newValue);
	return setPhysicalValue(info, newValue, true);
}


bool KemObjectOutput::decoupledWhileOutOfService() const
{
	return true;
}


void KemObjectOutput::outOfServiceChanged(bool outOfService)
{
	if (outOfService || !decoupledWhileOutOfService() || _priorityArray.empty())
		return;
	const DataApplicationValue first = prioritySlot(0);
	setPriorityValue(0, first, true, nullptr);
}


unsigned int KemObjectOutput::getPresentValueFromOL(DataApplicationValue& value) const
{
	unsigned int index = 0;
	value = presentValueFromOL(index);
	return index;
}


void KemObjectOutput::getRelinquishValue(DataApplicationValue& value) const
{
	value = relinquishValue();
}


const DataApplicationValue& KemObjectOutput::presentValueFromOL(unsigned int& index) const
{
	for (index = 0; index < _priorityArray.size(); ++index)
	{
		if (_priorityArray[index] && !_priorityArray[index]->isNull())
			return *_priorityArray[index];
	}
	index = RELINQUISH_INDEX;
	return relinquishValue();
}


// Fetches tag and text on each call but converts only when either differs from the cached pair.
// The reference points at the cached member, which a later conversion overwrites, so
// getPresentValueFromOL() hands out a copy.
const DataApplicationValue& KemObjectOutput::relinquishValue() const
{
	DataPropertyValueInfo info;
	std::string text;
	if (dbGetPropertyValueInfo(PROP_RELINQUISH_DEFAULT, info) && dbGetPropertyValue(info.idBnDeviceObjectProperty, text))
	{
		const BACNET_APPLICATION_TAG tag = static_cast<BACNET_APPLICATION_TAG>(info.tag);
		if (info.tag != _relinquishTag || text != _relinquishText)
		{
			DataApplicationValue converted(tag);
			if (text != "NULL")
				converted.setText(tag, ZT::BACnet::ValueContainer::storedElement(text), tag != BACNET_APPLICATION_TAG_CHARACTER_STRING);
			_relinquishValue = converted;
			_relinquishText = text;
			_relinquishTag = info.tag;
		}
		if (!_relinquishValue.isNull())
			return _relinquishValue;
	}
	throw Poco::NotFoundException(ZT::Utility::Message2(NO_DEFINITION, static_cast<int>(getObjectType()), _instance,
		static_cast<int>(PROP_RELINQUISH_DEFAULT)).exMsg(), LOG_REQUIRED_PROPERTY_MISSING);
}


// Yields 0 when the property is absent or its optional field is not 9, 10 or 11. Otherwise the
// text must convert to a usable priority: "10" gives 10, while "6", "17" or text that is no number
// ends in the RangeException.
unsigned int KemObjectOutput::getProprietaryExternalPriority() const
{
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROPERTY_EXTERNAL_PRIORITY, info) || info.optional <= 8 || info.optional >= 12)
		return 0;
	std::string text;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, text);
	DataApplicationValue priority(BACNET_APPLICATION_TAG_UNSIGNED_INT);
	bool valid = false;
	try
	{
		priority.setText(BACNET_APPLICATION_TAG_UNSIGNED_INT, text, true);
		valid = !priority.isNull();
	}
	catch (Poco::BadCastException&)
	{
	}
	const unsigned int number = valid ? priority.value.unsigned_int : 0;
	if (valid && number >= 1 && number <= PRIORITY_COUNT && number != CLOSED_PRIORITY)
		return number;

	KemObject* self = const_cast<KemObjectOutput*>(this);
	const std::string deviceName = _pParentDeviceObject ? _pParentDeviceObject->getPropertyValue(PROP_OBJECT_NAME)
		: std::string("Unknown");
	throw Poco::RangeException("KemObjectOutput::getProprietaryExternalPriority() not allowed value: " + text
		+ " for device " + deviceName + ", object " + self->getPropertyValue(PROP_OBJECT_NAME) + "\n", 0);
}


// Passing the value as previous too keeps it from being sent back when it wins. If the port
// reports 7 while a higher priority holds 5, the winner 5 differs from 7 and is written to the
// port again.
void KemObjectOutput::commandExternalCovFromPeripheral(const DataApplicationValue& value)
{
	unsigned int priority = getProprietaryExternalPriority();
	if (priority == 0)
		priority = PRIORITY_COUNT;
	setPriorityValue(priority - 1, value, false, &value);
}


void KemObjectOutput::afterAllRetrieved()
{
	dropKeptPresentValue();
	_priorityArray.clear();
	if (!isPropertyCommandable(PROP_PRESENT_VALUE))
		return;
	DataPropertyValueInfo info;
	const int ret = dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info);
	if (!ret)
		Poco::Bugcheck::assertion("ret", "src/Objects/KemObjectOutput", 54);
	_priorityTag = static_cast<BACNET_APPLICATION_TAG>(info.tag);
	_priorityArray.resize(PRIORITY_COUNT);

	const unsigned int priority = getProprietaryExternalPriority();
	if (priority == 0)
	{
		setPriorityValue(0, DataApplicationValue(), true, nullptr);
		return;
	}
	BACnet_Read_Property_Data rp = {};
	rp.object_type = getObjectType();
	rp.object_instance = static_cast<std::uint32_t>(_instance);
	rp.object_property = PROP_PRESENT_VALUE;
	rp.array_index = BACNET_ARRAY_ALL;
	DataApplicationValue current;
	if (readPropertyPresentValue(rp, &current) >= 0)
		setPriorityValue(priority - 1, current, false, &current);
}

} } } // namespace ZT::BACnet::Server
