//
// KemObjectReadWrite.cpp
//
// The ReadProperty and WriteProperty paths of every served object.
//

#include "ZT_BACnetServer/Objects/KemObject.h"
#include "Gateway/KemApduGateway.h"

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include "CharacterSetConverter.h"

#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Entity/BnPropertiesInObject.h"
#include "ZT_BACnet/StoredValueCheck.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

#include <sqlite3.h>

#include <cstring>
#include <iostream>

using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Utility::Data::pDB;

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	const int LOG_REQUIRED_PROPERTY_MISSING = 1506;
	const int MAX_ENCODED_LENGTH = MAX_APDU - 1;
	const int WRITE_TAG_MANAGED = 98;
	const int WRITE_TAG_STORED = 99;

	void setError(BACnet_Read_Property_Data& rp, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
	{
		rp.error_class = errorClass;
		rp.error_code = errorCode;
	}

	void setError(DataErrorRef& error, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
	{
		error.errorClass = errorClass;
		error.errorCode = errorCode;
	}

	/// The console lines a peer's request causes: a few a second for each place.
	bool admitRequestLine(int line)
	{
		return ZT::Utility::LogRateLimiter::requestLines().admitAndReport("src/Objects/KemObjectReadWrite:"
			+ std::to_string(line), "src/Objects/KemObjectReadWrite", line);
	}

	bool hasBuffer(const BACnet_Read_Property_Data& rp)
	{
		return rp.application_data && rp.application_data_len > 0;
	}

	struct OctetRange
	{
		int offset;
		int length;
	};

	/// Splits the encoding of an array of constructed values of the type into its elements; false when
	/// an element does not decode as that type.
	bool splitArrayElements(const std::uint8_t* octets, int length, BACnetDataType type,
		std::vector<OctetRange>& elements)
	{
		ValueContainer::DataPropertyInObject descriptor;
		descriptor.type = type;
		descriptor.tag = BACNET_APPLICATION_TAG_NULL;
		descriptor.structure = 1;
		int offset = 0;
		while (offset < length)
		{
			BACNET_ERROR_CLASS errorClass = ERROR_CLASS_PROPERTY;
			BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
			DataErrorRef error(errorClass, errorCode);
			ValueContainer element;
			const int used = element.decode(octets + offset, length - offset, 1, descriptor, -1, error);
			if (used <= 0)
				return false;
			elements.push_back({offset, used});
			offset += used;
		}
		return true;
	}

	class WriteTransaction
		/// One level of the main database's transaction around a write, closed with the delayed,
		/// grouped commit however the write ends (also when it throws), so that a failed write
		/// never leaves a level open that would hold back every later delayed commit. With a
		/// max_commit_timeout_sec of 0 there is no delay: close() commits before the write is answered.
	{
	public:
		explicit WriteTransaction(int tag):
			_tag(tag),
			_delayMs(static_cast<unsigned int>(KemObject::getMaxCommitTimeoutMilliSec()))
		{
			poco_check_ptr(pDB);
			pDB->begin(nullptr, _tag);
		}

		~WriteTransaction()
		{
			close();
		}

		/// Closes the level; false when a commit due before the answer could not be made.
		bool close()
		{
			if (_closed)
				return true;
			_closed = true;
			try
			{
				if (_delayMs == 0)
					pDB->commitAtOnce(_tag);
				else
					pDB->commit(_delayMs, _tag, false);
				return true;
			}
			catch (Poco::Exception& exc)
			{
				std::cout << "KemObject: closing the write transaction failed: " << exc.displayText() << std::endl;
				return false;
			}
		}

		WriteTransaction(const WriteTransaction&) = delete;
		WriteTransaction& operator=(const WriteTransaction&) = delete;

	private:
		int _tag;
		unsigned int _delayMs;
		bool _closed = false;
	};

	/// The refusal of a write that was made but could not be committed before its answer.
	void setNotStored(DataErrorRef& error)
	{
		if (pDB && pDB->storageFault())
			setError(error, ERROR_CLASS_RESOURCES, ERROR_CODE_NO_SPACE_TO_WRITE_PROPERTY);
		else
			setError(error, ERROR_CLASS_DEVICE, ERROR_CODE_OPERATIONAL_PROBLEM);
	}
}


int KemObject::copyEncoded(BACnet_Read_Property_Data& rp, const std::uint8_t* encoded, int length)
{
	if (length > rp.application_data_len || length > MAX_ENCODED_LENGTH)
	{
		setError(rp, ERROR_CLASS_COMMUNICATION, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
		return BACNET_STATUS_ABORT;
	}
	std::memcpy(rp.application_data, encoded, static_cast<std::size_t>(length));
	return length;
}


int KemObject::encodeValue(BACnet_Read_Property_Data& rp, const ZT::BACnet::DataApplicationValue& value,
	ValueContainer* out)
{
	if (out)
		out->setApplicationValue(value, nullptr);
	if (!hasBuffer(rp))
		return 0;
	std::uint8_t encoded[MAX_APDU];
	const int length = value.encode(encoded);
	if (length < 0)
	{
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
		return -1;
	}
	return copyEncoded(rp, encoded, length);
}


int KemObject::readProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	// A read for another thread (the web service's, through the client's local answer) of a present value
	// that the object makes of its own state and its stored rows is kept for the next reads of that thread,
	// unless a row changed while it was made.
	if (!out || !mayKeepPresentValue(rp))
		return readPropertyAnswer(rp, out, text);
	sqlite3* connection = storedValuesConnection();
	std::int64_t before = 0;
	const bool quiet = KemPresentValueCache::databaseVersion(connection, before);
	const int result = readPropertyAnswer(rp, out, text);
	std::int64_t after = 0;
	if (result >= 0 && quiet && KemPresentValueCache::databaseVersion(connection, after) && after == before
		&& _storedValuesCacheable && _pDbStatementGetPropertyValueConnection == connection)
	{
		_presentValueKey = KemPresentValueCache::key(_pParentDeviceObject->getObjectIdentifier() & 0x3FFFFFu,
			getObjectType(), static_cast<unsigned int>(_instance));
		KemPresentValueCache::publish(_presentValueKey, *out, connection, before);
		_presentValueKept = true;
	}
	return result;
}


bool KemObject::mayKeepPresentValue(const BACnet_Read_Property_Data& rp)
{
	if (!_presentValueFromOwnState || rp.object_property != PROP_PRESENT_VALUE || rp.array_index != BACNET_ARRAY_ALL
		|| !_pParentDeviceObject || isObjectInApduGateway())
		return false;
	// A port's value, and the reliability judged from it, change on other threads; an app property is
	// the apps'.
	DataPropertyValueInfo info;
	return dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info) == 1 && info.idDvPort < 0 && info.idApAppPropertyInstance < 0;
}


int KemObject::readPropertyAnswer(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	if (!hasBuffer(rp) && !out)
		return 0;
	setError(rp, static_cast<BACNET_ERROR_CLASS>(8), static_cast<BACNET_ERROR_CODE>(137));

	std::string stored;
	DataPropertyValueInfo info;
	int result;
	switch (getPropertyValue(rp.object_property, stored, &info, true))
	{
	case -1:
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
		return -1;
	case 0:
		if ((info.managedInternally & 1) || info.idBnDeviceObjectProperty < 0)
		{
			result = descReadProperty(rp, out, text);
			break;
		}
		if (info.optional < ZT::BACnet::Entity::BnPropertiesInObject::OPTIONAL_READ)
		{
			throw Poco::NotFoundException(ZT::Utility::Message2(LOG_REQUIRED_PROPERTY_MISSING,
				static_cast<int>(rp.object_type), static_cast<int>(rp.object_instance),
				static_cast<int>(rp.object_property)).exMsg(), LOG_REQUIRED_PROPERTY_MISSING);
		}
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
		return -1;
	default:
		result = getPropertyValueEncoded(rp, stored, &info);
		if (out && result > 0)
		{
			DataErrorRef error(rp.error_class, rp.error_code);
			out->decode(rp.application_data, result, 0, rp.object_type, rp.object_property,
				static_cast<int>(rp.array_index), error);
		}
		break;
	}
	checkForArrayOptionError(result, rp);
	return result;
}


int KemObject::getPropertyValueEncoded(BACnet_Read_Property_Data& rp, const std::string& text,
	const DataPropertyValueInfo* pInfo)
{
	if (!hasBuffer(rp))
		return 0;

	DataPropertyValueInfo local;
	if (!pInfo)
	{
		dbGetPropertyValueInfo(rp.object_property, local);
		pInfo = &local;
	}
	int dataType = pInfo->dataType;
	int tag = pInfo->tag;
	int structure = pInfo->tagStructure;

	std::string value;
	if (rp.object_property == PROP_OBJECT_TYPE)
		value = std::to_string(getObjectType());
	else
	{
		value = text.empty() ? getPropertyValue(rp.object_property, nullptr, false) : text;
		const bool emptyIsValue = value.empty() && tag < static_cast<int>(BACNET_APPLICATION_TAG_BIT_STRING)
			&& pInfo->emptyAllowed;
		if (!emptyIsValue && (value.empty() || value == "NULL"))
		{
			// An optional value of a simple type without a value has no valid encoding.
			if (pInfo->optional > 4 && tag < static_cast<int>(BACNET_APPLICATION_TAG_ENUMERATED))
			{
				setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return -1;
			}
			value = "NULL";
			dataType = 0;
			tag = 0;
			structure = 0;
		}
	}

	std::uint8_t encoded[MAX_APDU];
	int result;
	if (tag == BACNET_APPLICATION_TAG_NULL && dataType != 0)
	{
		// A constructed value is stored as the hexadecimal of its encoding.
		ZT::Utility::OctetBuffer octets;
		octets.setHexString(value);
		if (octets.size() > sizeof(encoded))
		{
			setError(rp, ERROR_CLASS_COMMUNICATION, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
			return BACNET_STATUS_ABORT;
		}
		result = static_cast<int>(octets.size());
		if (structure == 1 && rp.array_index != BACNET_ARRAY_ALL)
		{
			// One element, or the size, of an array of constructed values.
			std::vector<OctetRange> elements;
			if (!splitArrayElements(octets.begin(), result, static_cast<BACnetDataType>(dataType), elements))
			{
				setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return -1;
			}
			if (rp.array_index == 0)
				result = encode_application_unsigned(encoded, static_cast<std::uint32_t>(elements.size()));
			else if (rp.array_index <= elements.size())
			{
				const OctetRange& element = elements[rp.array_index - 1];
				std::memcpy(encoded, octets.begin() + element.offset, static_cast<std::size_t>(element.length));
				result = element.length;
			}
			else
			{
				setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
				return -1;
			}
		}
		else
			std::memcpy(encoded, octets.begin(), octets.size());
	}
	else if (value == "NULL")
		result = encode_application_null(encoded);
	else
	{
		ValueContainer container;
		if (!container.setText(static_cast<BACnetDataType>(dataType), static_cast<BACNET_APPLICATION_TAG>(tag), value, true))
		{
			setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
			return -1;
		}
		// One element, or the size, of an array held as a list of primitives.
		if (structure == 1 && rp.array_index != BACNET_ARRAY_ALL && container.isPrimitive()
			&& rp.object_property != PROP_PROPERTY_LIST && rp.object_property != PROP_OBJECT_LIST)
		{
			std::vector<ZT::BACnet::DataApplicationValue> elements;
			container.getValues(elements);
			if (elements.size() == 1 && elements.front().isNull())
				elements.clear();
			if (rp.array_index == 0)
				result = encode_application_unsigned(encoded, static_cast<std::uint32_t>(elements.size()));
			else if (rp.array_index <= elements.size())
				result = elements[rp.array_index - 1].encode(encoded);
			else
			{
				setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
				return -1;
			}
		}
		else
			result = container.encode(encoded);
		if (result <= 0)
		{
			setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
			return -1;
		}
	}
	result = copyEncoded(rp, encoded, result);
	checkForArrayOptionError(result, rp);
	return result;
}


void KemObject::checkForArrayOptionError(int& result, BACnet_Read_Property_Data& rp)
{
	if (result < 0 || rp.object_property == PROP_PROPERTY_LIST || rp.object_property == PROP_OBJECT_LIST
		|| rp.array_index == BACNET_ARRAY_ALL)
		return;
	ValueContainer::DataPropertyInObject descriptor;
	if (!ValueContainer::getValueTypeAndStructure(rp.object_type, rp.object_property, descriptor)
		|| descriptor.structure != 1)
	{
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
		result = -1;
	}
}


void KemObject::refreshReliability()
{
	// Reliability and the fault flag are judged when Present_Value is read from its port: a read of them
	// alone judges it as well, without taking a value, so that they never tell of a port as it was. The
	// gateway's objects have theirs from the gateway.
	DataPropertyValueInfo info;
	if (!_pReliability || !dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info) || info.idDvPort <= 0
		|| (_pParentDeviceObject && isObjectInApduGateway()))
		return;
	BACnet_Read_Property_Data probe{};
	probe.object_type = getObjectType();
	probe.object_instance = static_cast<std::uint32_t>(_instance);
	probe.object_property = PROP_PRESENT_VALUE;
	probe.array_index = BACNET_ARRAY_ALL;
	readPropertyPresentValue(probe, nullptr);
}


int KemObject::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string*)
{
	switch (rp.object_property)
	{
	case PROP_STATUS_FLAGS:
	{
		followOutOfService();
		refreshReliability();
		ZT::BACnet::DataApplicationValue flags;
		getStatusFlags(flags);
		return encodeValue(rp, flags, out);
	}
	case PROP_PROPERTY_LIST:
	{
		const std::vector<int>* required = nullptr;
		const std::vector<int>* optional = nullptr;
		const std::vector<int>* proprietary = nullptr;
		getPropertyList(&required, &optional, &proprietary);
		// Object_Identifier, Object_Name and Object_Type, the first three required properties, are
		// not listed.
		if (required->size() < 4)
		{
			setError(rp, ERROR_CLASS_SERVICES, ERROR_CODE_OTHER);
			return -1;
		}
		std::vector<std::uint32_t> ids(required->begin() + 3, required->end() - 1);
		ids.insert(ids.end(), optional->begin(), optional->end() - 1);
		ids.insert(ids.end(), proprietary->begin(), proprietary->end() - 1);

		ZT::BACnet::DataApplicationValue element;
		if (rp.array_index == 0)
		{
			element.setUInt(static_cast<unsigned int>(ids.size()));
			return encodeValue(rp, element, out);
		}
		if (rp.array_index != BACNET_ARRAY_ALL)
		{
			if (rp.array_index > ids.size())
			{
				setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
				return -1;
			}
			element.setEnum(ids[rp.array_index - 1]);
			return encodeValue(rp, element, out);
		}
		std::uint8_t encoded[MAX_APDU];
		int length = 0;
		for (std::uint32_t id : ids)
		{
			std::uint8_t one[8];
			const int oneLength = encode_application_enumerated(one, id);
			if (length + oneLength > MAX_ENCODED_LENGTH)
			{
				setError(rp, ERROR_CLASS_COMMUNICATION, ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED);
				return BACNET_STATUS_ABORT;
			}
			std::memcpy(encoded + length, one, static_cast<std::size_t>(oneLength));
			length += oneLength;
		}
		if (out)
		{
			std::vector<ZT::BACnet::DataApplicationValue> values(ids.size());
			for (std::size_t i = 0; i < ids.size(); ++i)
				values[i].setEnum(ids[i]);
			out->setValue(values, nullptr);
		}
		return hasBuffer(rp) ? copyEncoded(rp, encoded, length) : 0;
	}
	case PROP_RELIABILITY:
	{
		if (!_pReliability)
		{
			setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
			return -1;
		}
		refreshReliability();
		ZT::BACnet::DataApplicationValue reliability;
		reliability.setEnum(_pReliability->reliability);
		return encodeValue(rp, reliability, out);
	}
	default:
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
		if (admitRequestLine(__LINE__))
		{
			if (rp.object_property == PROP_RELIABILITY_EVALUATION_INHIBIT)
				std::cout << "PROP_RELIABILITY_EVALUATION_INHIBIT requested program error" << std::endl;
			std::cout << "ERROR_CODE_UNKNOWN_PROPERTY PROPERTY-ID=" << rp.object_property << std::endl;
		}
		return -1;
	}
}


int KemObject::readPropertyPresentValue(BACnet_Read_Property_Data& rp, DataApplicationValue* out)
{
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
	{
		setError(rp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
		return -1;
	}
	if (_pParentDeviceObject && isObjectInApduGateway())
	{
		// The value the APDU gateway last read from the real device.
		std::uint8_t encoded[MAX_APDU];
		BACnet_Read_Property_Data cached = rp;
		cached.application_data = encoded;
		cached.application_data_len = MAX_APDU;
		BACNET_RELIABILITY cachedReliability = RELIABILITY_NO_FAULT_DETECTED;
		const int length = Gateway::KemApduGateway::readProperty(info, cached, cachedReliability);
		if (length < 0)
		{
			setError(rp, cached.error_class, cached.error_code);
			return length;
		}
		if (out && length > 0)
			out->decode(encoded, static_cast<unsigned int>(length));
		setReliability(cachedReliability, false);
		return hasBuffer(rp) ? copyEncoded(rp, encoded, length) : 0;
	}

	std::uint32_t reliability = RELIABILITY_NO_FAULT_DETECTED;
	std::uint32_t portReliability = RELIABILITY_NO_FAULT_DETECTED;
	DataPortValue portValue;
	const int status = getPhysicalValue(info, portValue, &portReliability);
	int result;
	if (status == TulPeripheralManager::STATUS_OK || status == TulPeripheralManager::STATUS_OLD_VALUE)
	{
		DataApplicationValue value;
		setPresentValueFromPortValue(portValue, static_cast<BACNET_APPLICATION_TAG>(info.tag), value);
		if (out)
			*out = value;
		if (status == TulPeripheralManager::STATUS_OLD_VALUE)
			reliability = portReliability != RELIABILITY_NO_FAULT_DETECTED ? portReliability
				: static_cast<std::uint32_t>(RELIABILITY_COMMUNICATION_FAILURE);
		result = encodeValue(rp, value, nullptr);
	}
	else if (info.idDvPort <= 0 && info.idApAppPropertyInstance < 0)
	{
		// Not bound to a port: the stored value.
		const DataApplicationValue value = storedPresentValue(info);
		if (out)
			*out = value;
		return encodeValue(rp, value, nullptr);
	}
	else
	{
		// The port has no value: the answer is the last known present value, flagged unreliable
		// (reliability and the fault flag), or an error when no value was ever known.
		reliability = portValue.getValueType() == DataPortValue::VT_ERROR && !portValue.isNull
			? portValue.getUInt32(true) : static_cast<std::uint32_t>(RELIABILITY_COMMUNICATION_FAILURE);
		if (_pPresentValue && !_pPresentValue->value.isNull())
		{
			if (out)
				*out = _pPresentValue->value;
			result = encodeValue(rp, _pPresentValue->value, nullptr);
		}
		else
		{
			// The device announces Protocol_Revision 12, which has no value-not-initialized (it came later):
			// a value that was never known is an operational problem of the device, an error every client of
			// that revision knows.
			setError(rp, ERROR_CLASS_DEVICE, ERROR_CODE_OPERATIONAL_PROBLEM);
			result = -1;
		}
	}
	setReliability(reliability, false);
	return result;
}


DataApplicationValue KemObject::storedPresentValue(const DataPropertyValueInfo& info) const
{
	const BACNET_APPLICATION_TAG tag = static_cast<BACNET_APPLICATION_TAG>(info.tag);
	DataApplicationValue value(tag);
	std::string text;
	dbGetPropertyValue(info.idBnDeviceObjectProperty, text);
	value.setText(tag, ValueContainer::storedElement(text), true);
	return value;
}


int KemObject::readPresentValueInto(BACnet_Read_Property_Data& rp, ValueContainer* out)
{
	DataApplicationValue value;
	const int result = readPropertyPresentValue(rp, out ? &value : nullptr);
	if (out && result >= 0)
		out->setApplicationValue(value, nullptr);
	return result;
}


bool KemObject::writeProperty(DataWriteProperty& wp)
{
	BACnet_Write_Property_Data& record = wp.record();
	DataErrorRef& error = wp.errorRef();
	// Any property may be one that some object's present value is made of (a Relinquish_Default, a device's
	// identifier): no kept answer outlives a write, and none is handed out while it is made.
	KemPresentValueCache::clear();
	setError(error, ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT);
	// Whether Present_Value takes a write depends on Out_Of_Service as it is stored now.
	if (record.object_property == PROP_PRESENT_VALUE)
		followOutOfService();

	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(record.object_property, info))
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
		return false;
	}

	const bool gatewayUpdate = wp.isInternalWrite();
	const bool inGateway = _pParentDeviceObject && isObjectInApduGateway();
	// The own objects answer for their catalogue: an index names an element of an array only.
	if (!inGateway && !gatewayUpdate && record.array_index != BACNET_ARRAY_ALL)
	{
		ValueContainer::DataPropertyInObject indexed;
		if (!ValueContainer::getValueTypeAndStructure(record.object_type, record.object_property, indexed)
			|| indexed.structure != 1)
		{
			setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
			return false;
		}
	}
	if (record.array_index == 0)
	{
		if (admitRequestLine(__LINE__))
			std::cout << "REMEMBER ME!!!" << std::endl;
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
		return false;
	}
	// A write forwarded to the real device goes with the octets the peer sent.
	if (!(inGateway && !gatewayUpdate)
		&& !CharacterSetConverter::toUtf8(record.application_data, record.application_data_len,
			static_cast<int>(sizeof(record.application_data)), error.errorClass, error.errorCode))
		return false;

	ValueContainer::DataPropertyInObject descriptor;
	if (!ValueContainer::getValueTypeAndStructure(record.object_type, record.object_property, descriptor))
		return false;
	// A single value, or one element of an array, is exactly one value: no value at all, or two, is no
	// value of the property's type.
	const bool oneValue = descriptor.structure == 0 || (descriptor.structure == 1 && record.array_index != BACNET_ARRAY_ALL);
	ValueContainer value;
	if (value.decode(record.application_data, record.application_data_len, 0, descriptor,
			static_cast<int>(record.array_index), error) < 0)
		return false;
	if (oneValue && value.getDescriptor().structure != 0)
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
		return false;
	}

	if (inGateway && !gatewayUpdate)
	{
		// The real device decides; its answer comes back as a gateway update.
		const int objectType = static_cast<int>(record.object_type);
		if ((objectType == OBJECT_TRENDLOG || objectType == OBJECT_TREND_LOG_MULTIPLE) && record.object_property != PROP_LOG_BUFFER)
		{
			DataPropertyValueInfo logBuffer;
			if (dbGetPropertyValueInfo(PROP_LOG_BUFFER, logBuffer) > 0 && logBuffer.idBnDeviceObjectProperty >= 0)
				Gateway::KemApduGateway::setReadRangeRefTime(logBuffer.idBnDeviceObjectProperty, Poco::Timestamp(0), false);
		}
		if (Gateway::KemApduGateway::writeProperty(info, wp))
			return true;
		setError(error, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER);
		return false;
	}

	// The catalogue decides what a peer may write, before any class handles the write.
	if (!(info.optional & 2) && !gatewayUpdate)
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
		return false;
	}
	if (!gatewayUpdate && !storableValue(wp, descriptor, value))
		return false;

	if (info.managedInternally & 2)
	{
		setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_SERVICE_REQUEST_DENIED);
		bool written;
		{
			WriteTransaction transaction(WRITE_TAG_MANAGED);
			written = descWriteProperty(wp, info, value);
			if (written && !transaction.close())
			{
				setNotStored(error);
				return false;
			}
		}
		if (!written)
			return false;
		if (!inGateway)
		{
			afterPropertyWritten(static_cast<BACNET_PROPERTY_ID>(record.object_property));
			return true;
		}
	}

	{
		WriteTransaction transaction(WRITE_TAG_STORED);
		if (!setPropertyValue(wp, value))
		{
			setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_SERVICE_REQUEST_DENIED);
			return false;
		}
		if (!transaction.close())
		{
			setNotStored(error);
			return false;
		}
	}
	afterPropertyWritten(static_cast<BACNET_PROPERTY_ID>(record.object_property));
	return true;
}


bool KemObject::storableValue(DataWriteProperty& wp, const ValueContainer::DataPropertyInObject& descriptor,
	const ValueContainer& value)
{
	const BACnet_Write_Property_Data& record = wp.record();
	const BACNET_PROPERTY_ID property = static_cast<BACNET_PROPERTY_ID>(record.object_property);
	// NULL is a value only where it relinquishes a command.
	const bool null = record.application_data_len == 1 && record.application_data[0] == BACNET_APPLICATION_TAG_NULL;
	if (null && descriptor.tag != BACNET_APPLICATION_TAG_NULL)
	{
		if (isPropertyCommandable(property))
			return true;
		setError(wp.errorRef(), ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
		return false;
	}
	ValueContainer::DataPropertyInObject one = descriptor;
	if (record.array_index != BACNET_ARRAY_ALL)
		one.structure = 0;
	std::string text;
	std::string reason;
	const ZT::BACnet::StoredValueCheck::Verdict verdict = ZT::BACnet::StoredValueCheck::check(getObjectType(), property,
		one, value.getText(text), [this](BACNET_PROPERTY_ID sibling) -> std::optional<std::string> {
			if (!hasPropertyRow(sibling))
				return std::nullopt;
			return getPropertyValue(sibling, nullptr, false);
		}, reason);
	if (verdict == ZT::BACnet::StoredValueCheck::ACCEPTED)
		return true;
	setError(wp.errorRef(), ERROR_CLASS_PROPERTY, verdict == ZT::BACnet::StoredValueCheck::VALUE_OUT_OF_RANGE
		? ERROR_CODE_VALUE_OUT_OF_RANGE : ERROR_CODE_INVALID_DATA_TYPE);
	return false;
}


bool KemObject::descWriteProperty(DataWriteProperty& wp, const DataPropertyValueInfo& info, const ValueContainer& value)
{
	if (wp.record().object_property == PROP_RELIABILITY_EVALUATION_INHIBIT)
		return writePropertyReliabilityEvaluationInhibit(wp, info, value);
	setError(wp.errorRef(), ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
	return false;
}


bool KemObject::writePropertyReliabilityEvaluationInhibit(DataWriteProperty&, const DataPropertyValueInfo&,
	const ValueContainer& value)
{
	const bool inhibit = value.getBool();
	bool stored = false;
	readStoredBool(PROP_RELIABILITY_EVALUATION_INHIBIT, stored);
	if (!_pReliability || inhibit == stored)
		return true;
	if (inhibit && !(_statusFlags & STATUS_OUT_OF_SERVICE))
		setReliability(RELIABILITY_NO_FAULT_DETECTED, false);
	_pReliability->evaluationInhibit = inhibit;
	setPropBACnetBool(PROP_RELIABILITY_EVALUATION_INHIBIT, inhibit);
	return true;
}

} } } // namespace ZT::BACnet::Server
