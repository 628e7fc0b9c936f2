//
// ValueContainer.cpp
//
// Descriptors, construction, typed getters and setters, building from decoded chains, lists and texts.
//

#include "ZT_BACnet/ValueContainer.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetAddressBinding.h"
#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyValue.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/DataType/Error.h"
#include "ZT_BACnet/DataType/ReadAccessResult.h"
#include "ZT_BACnet/DataType/ReadAccessSpecification.h"
#include "ZT_BACnet/DataWriteProperty.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

#include <iostream>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {

namespace {

// The getters check the tag themselves: the application value has no typed accessors for these tags.
const char* const APPLICATION_VALUE_SOURCE = "ZT_BACnet/include/ZT_BACnet/DataApplicationValue";

// On another tag the Poco assertion throws, so a getter that gets past this call may read the
// member belonging to that tag.
void requireTag(const DataApplicationValue& value, BACNET_APPLICATION_TAG tag, const char* assertion, int line)
{
	if (value.tag != tag)
		Poco::Bugcheck::assertion(assertion, APPLICATION_VALUE_SOURCE, line);
}

} // namespace


// Catalogue rows already looked up, shared by all containers. getValueTypeAndStructure fills it on
// demand and touches it only under the mutex below.
Poco::HashMap<unsigned int, ValueContainer::DataPropertyInObject> ValueContainer::_propertiesInObjects;
Poco::FastMutex ValueContainer::_mutexPropertiesInObjects;


ValueContainer::DataPropertyInObject::DataPropertyInObject()
{
	init();
}


// Describes a single Null value. A structure of 0 means one value and any other number a list;
// managedInternally at -1 differs from the 0 that a catalogue row with an empty column gives.
void ValueContainer::DataPropertyInObject::init()
{
	type = BACNET_DT_NULL;
	tag = BACNET_APPLICATION_TAG_NULL;
	structure = 0;
	emptyAllowed = true;
	managedInternally = -1;
}


ValueContainer::ValueContainer()
{
	init();
}


// Without a descriptor the value's own tag decides the type, and a value linked to others through
// next is stored as a list.
ValueContainer::ValueContainer(const DataApplicationValue& value)
{
	setApplicationValue(value, nullptr);
}


ValueContainer::~ValueContainer()
{
}


// The container holds a default application value rather than an empty Any, so getBACnetPrimitives
// still finds a value in it after a reset.
void ValueContainer::init()
{
	_descriptor.init();
	_value = DataApplicationValue();
}


// Looks in the cache first and then in the database. False means that the identifiers do not fit
// the key or that the catalogue has no usable type; out is then left untouched.
bool ValueContainer::getValueTypeAndStructure(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property,
	DataPropertyInObject& out)
{
	// Held until return, so it also covers the query: two threads asking for the same new key
	// cannot both run it.
	Poco::FastMutex::ScopedLock lock(_mutexPropertiesInObjects);

	// The key has 22 bits for the property and 10 for the object type. Larger numbers would run
	// into each other's bits and fetch the wrong entry.
	if (static_cast<int32_t>(property) >= (1 << 22) || static_cast<int32_t>(objectType) >= 1024)
		return false;

	// Object type 8 with property 75 gives 8 * 4194304 + 75 = 33554507, a number no other pair
	// within the limits produces.
	const unsigned int key = static_cast<unsigned int>(property) | (static_cast<unsigned int>(objectType) << 22);
	auto cached = _propertiesInObjects.find(key);
	if (cached != _propertiesInObjects.end())
	{
		out = cached->second;
		return true;
	}

	int type = -1;
	int tag = 0;
	int structure = 0;
	int emptyAllowed = 0;
	int managedInternally = 0;
	int objectTypeValue = static_cast<int>(objectType);
	int propertyValue = static_cast<int>(property);
	// Nullable targets let a row with empty columns be read; each empty column then counts as 0.
	Poco::Nullable<int> typeColumn, tagColumn, structureColumn, emptyColumn, managedColumn;
	Poco::Data::Statement select(*Utility::Data::pDB);
	select << "SELECT id_bn_datatype,tag,tag_structure,empty_allowed,managed_internally FROM bn_properties_in_object "
		"WHERE id_bn_object_type=? AND id_bn_property_type=?",
		into(typeColumn), into(tagColumn), into(structureColumn), into(emptyColumn), into(managedColumn),
		use(objectTypeValue), use(propertyValue);
	if (select.execute() > 0)
	{
		type = typeColumn.isNull() ? 0 : typeColumn.value();
		tag = tagColumn.isNull() ? 0 : tagColumn.value();
		structure = structureColumn.isNull() ? 0 : structureColumn.value();
		emptyAllowed = emptyColumn.isNull() ? 0 : emptyColumn.value();
		managedInternally = managedColumn.isNull() ? 0 : managedColumn.value();
	}
	// Covers both a missing row (-1) and an empty type column (0). Neither is cached, so the next
	// call asks the database again.
	if (type <= 0)
		return false;

	DataPropertyInObject descriptor;
	descriptor.type = static_cast<BACnetDataType>(type);
	descriptor.tag = static_cast<BACNET_APPLICATION_TAG>(tag);
	descriptor.structure = structure;
	descriptor.emptyAllowed = emptyAllowed != 0;
	descriptor.managedInternally = managedInternally;
	// From now on this pair is answered from memory, and a later change to its row is not noticed
	// while the entry stays.
	_propertiesInObjects[key] = descriptor;
	out = descriptor;
	return true;
}


// Like the other tag-checked getters, this does not convert: the tag is tested first, and only
// then is the matching member read.
bool ValueContainer::getBool() const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_BOOLEAN, "tag == BACNET_APPLICATION_TAG_BOOLEAN", __LINE__);
	return value.value.boolean;
}


unsigned int ValueContainer::getUInt() const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_UNSIGNED_INT, "tag == BACNET_APPLICATION_TAG_UNSIGNED_INT", __LINE__);
	return value.value.unsigned_int;
}


int ValueContainer::getInt() const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_SIGNED_INT, "tag == BACNET_APPLICATION_TAG_SIGNED_INT", __LINE__);
	return value.value.signed_int;
}


// Unlike getUInt, which insists on its own tag, this takes an Unsigned as well as an Enumerated
// value.
unsigned int ValueContainer::getEnum() const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	if (value.tag == BACNET_APPLICATION_TAG_UNSIGNED_INT)
		return value.value.unsigned_int;
	requireTag(value, BACNET_APPLICATION_TAG_ENUMERATED,
		"tag == BACNET_APPLICATION_TAG_ENUMERATED || tag == BACNET_APPLICATION_TAG_UNSIGNED_INT", __LINE__);
	return value.value.enumerated;
}


DataType::Date& ValueContainer::getDate(DataType::Date& date) const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_DATE, "tag == BACNET_APPLICATION_TAG_DATE", __LINE__);
	date = value.value.date;
	return date;
}


DataType::Time& ValueContainer::getTime(DataType::Time& time) const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_TIME, "tag == BACNET_APPLICATION_TAG_TIME", __LINE__);
	time = value.value.time;
	return time;
}


// The held value keeps type and instance apart; they are packed into one identifier here.
DataType::ObjectIdentifier ValueContainer::getObjectIdentifier() const
{
	const DataApplicationValue& value = held<DataApplicationValue>();
	requireTag(value, BACNET_APPLICATION_TAG_OBJECT_ID, "tag == BACNET_APPLICATION_TAG_OBJECT_ID", __LINE__);
	return DataType::ObjectIdentifier(DataType::ObjectIdentifier::createObjectIdentifier(
		static_cast<BACNET_OBJECT_TYPE>(value.value.object_id.type), value.value.object_id.instance));
}


// This and the getters below leave checking and conversion to the application value's own
// accessors.
float ValueContainer::getReal(bool convert) const
{
	return held<DataApplicationValue>().getReal(convert);
}


double ValueContainer::getDouble() const
{
	return held<DataApplicationValue>().getDouble(false);
}


DataType::OctetString& ValueContainer::getOctetString(DataType::OctetString& value) const
{
	return held<DataApplicationValue>().getOctetString(value);
}


std::string& ValueContainer::getCharString(std::string& value) const
{
	return held<DataApplicationValue>().getCharString(value);
}


DataType::BitString& ValueContainer::getBitString(DataType::BitString& value) const
{
	return held<DataApplicationValue>().getBitString(value);
}


// The same name is used for the container's setter and for the one called on the application
// value, so a new line in the list needs a method of that name in both classes. The null
// descriptor makes the new value's tag replace the previous type; emptyAllowed and
// managedInternally are not reset.
#define ZT_VALUE_CONTAINER_SETTER(NAME, TYPE) \
	void ValueContainer::NAME(TYPE value) \
	{ \
		DataApplicationValue applicationValue; \
		applicationValue.NAME(value); \
		setApplicationValue(applicationValue, nullptr); \
	}

ZT_VALUE_CONTAINER_SETTER(setBool, bool)
ZT_VALUE_CONTAINER_SETTER(setUInt, unsigned int)
ZT_VALUE_CONTAINER_SETTER(setInt, int)
ZT_VALUE_CONTAINER_SETTER(setReal, float)
ZT_VALUE_CONTAINER_SETTER(setDouble, double)
ZT_VALUE_CONTAINER_SETTER(setOctetString, const DataType::OctetString&)
ZT_VALUE_CONTAINER_SETTER(setCharString, const std::string&)
ZT_VALUE_CONTAINER_SETTER(setBitString, const DataType::BitString&)
ZT_VALUE_CONTAINER_SETTER(setEnum, unsigned int)
ZT_VALUE_CONTAINER_SETTER(setDate, const DataType::Date&)
ZT_VALUE_CONTAINER_SETTER(setTime, const DataType::Time&)
ZT_VALUE_CONTAINER_SETTER(setObjectIdentifier, DataType::ObjectIdentifier)

#undef ZT_VALUE_CONTAINER_SETTER


void ValueContainer::storeChain(const DataApplicationValue& value)
{
	// Chains handed to the container are application values linked by setApplicationValueLinks(); the stack's
	// own chains are copied into such values by setStackValue() before they get here.
	std::vector<DataApplicationValue> values;
	for (const DataApplicationValue* element = &value; element;
		element = static_cast<const DataApplicationValue*>(element->next))
	{
		values.push_back(*element);
		// The copied link still points at the caller's chain, which may be gone later. Order is
		// kept by the vector, and getBACnetPrimitives makes new links when a chain is needed.
		values.back().next = nullptr;
	}
	_value = values;
}


// Decides the descriptor first and stores the value second. A chain for a constructed type is
// tried as typed elements; everything else is kept as application values. The descriptor from the
// catalogue is a wish, not a guarantee: the value actually received decides between single and
// list, and on a tag mismatch also the type.
void ValueContainer::setApplicationValue(const DataApplicationValue& value, const DataPropertyInObject* descriptor)
{
	const bool chain = value.next != nullptr;
	const BACNET_APPLICATION_TAG valueTag = static_cast<BACNET_APPLICATION_TAG>(value.tag);

	// A Null tag in the descriptor stands for a constructed type, which has no application tag of
	// its own. On success buildFromChain has already set both descriptor and value, hence the
	// early return.
	if (descriptor && chain && descriptor->tag == BACNET_APPLICATION_TAG_NULL)
	{
		if (trySetConstructedValue(value, *descriptor))
			return;
		std::cout << Utility::LogHelper::timeStamp(false) << " UNSUPPORTED COMPLEX TYPE! LET QOR KNOW!!" << std::endl;
		// Dropping the descriptor sends the chain down the generic route: it is kept as a list of
		// application values typed by its first element.
		descriptor = nullptr;
	}

	if (!descriptor)
	{
		// The cast relies on the primitive data types being numbered like the application tags.
		_descriptor.type = static_cast<BACnetDataType>(valueTag);
		_descriptor.tag = valueTag;
		_descriptor.structure = chain ? 1 : 0;
	}
	else if (chain)
	{
		// A list is never held under a single-value descriptor: every reader would then fail on it.
		_descriptor = *descriptor;
		if (_descriptor.structure == 0)
			_descriptor.structure = 1;
	}
	else
	{
		// A lone value is single even if the catalogue announces a list. Only structure, type and
		// tag are set in this branch, whereas a chain takes over the whole descriptor, including
		// emptyAllowed and managedInternally.
		_descriptor.structure = 0;
		// Null is accepted for any expected type and is not reported as a mismatch.
		if (valueTag == BACNET_APPLICATION_TAG_NULL)
		{
			_descriptor.type = BACNET_DT_NULL;
			_descriptor.tag = BACNET_APPLICATION_TAG_NULL;
		}
		else if (descriptor->tag == valueTag)
		{
			_descriptor.type = descriptor->type;
			_descriptor.tag = valueTag;
		}
		else
		{
			// An Unsigned for a constructed array is the answer to a read of array index 0 (the element
			// count). Any other mismatch comes from a device that answers with another type than the
			// catalogue expects: the value is kept under its own tag, as a decoded reply of that type.
			if (descriptor->tag == BACNET_APPLICATION_TAG_NULL && valueTag != BACNET_APPLICATION_TAG_UNSIGNED_INT)
			{
				std::cout << Utility::LogHelper::timeStamp(false) << " INVALID TAG, pTypeAndStruct->type = "
					<< static_cast<int>(descriptor->type) << ", value.getTag() = " << static_cast<int>(valueTag)
					<< std::endl;
			}
			_descriptor.type = static_cast<BACnetDataType>(valueTag);
			_descriptor.tag = valueTag;
		}
	}

	// The type inside the Any must agree with the structure set above: a vector for a list, a bare
	// application value otherwise. Readers pick their cast by it.
	if (chain)
	{
		storeChain(value);
	}
	else
	{
		DataApplicationValue single(value);
		single.next = nullptr;
		_value = single;
	}
}


// The stack's chain is copied before it is stored, so the container keeps no pointer into it. If
// the copy has no elements, the container is reset to Null.
void ValueContainer::setStackValue(const BACnet_Application_Data_Value* first, const DataPropertyInObject* descriptor)
{
	const std::vector<DataApplicationValue> values = DataApplicationValue::copyStackChain(first);
	if (values.empty())
		init();
	else
		setValue(values, descriptor);
}


// Each constructor consumes as many chain values as it needs and reports through next where the
// following element begins. Six values of a type that takes two each thus give three elements. The
// work is done in a local vector, so a failure leaves the container as it was.
template <class T, class... Args>
bool ValueContainer::buildFromChain(const DataApplicationValue& value, const DataPropertyInObject& descriptor,
	Args... args)
{
	std::vector<T> elements;
	try
	{
		if (descriptor.structure == 0)
		{
			// With a null next pointer no continuation is asked for; exactly one element is made,
			// which front() relies on below.
			elements.emplace_back(value, nullptr, args...);
		}
		else
		{
			const DataApplicationValue* current = &value;
			while (current)
			{
				// Preset to null so that the loop ends if a constructor does not report a
				// following value.
				const DataApplicationValue* next = nullptr;
				elements.emplace_back(*current, &next, args...);
				// A constructor that takes nothing would otherwise be asked for the same value forever.
				if (next == current)
					break;
				current = next;
			}
		}
	}
	catch (Poco::Exception&)
	{
		// A chain that does not make values of the type (a remote device answering with other values than
		// the catalogue expects, or a type without a chain constructor) is not built at all.
		return false;
	}
	// Reached only when every element was built, so descriptor and value change together.
	_descriptor = descriptor;
	if (descriptor.structure == 0)
		_value = elements.front();
	else
		storeElements(elements);
	return true;
}


// Chooses the element class by the descriptor's type. A new constructed type needs a case here and
// a constructor taking a value and a next pointer. False makes setApplicationValue fall back to
// plain application values.
bool ValueContainer::trySetConstructedValue(const DataApplicationValue& value, const DataPropertyInObject& descriptor)
{
	switch (descriptor.type)
	{
	case BACNET_DT_ADDRESS_BINDING:
		return buildFromChain<DataType::BACnetAddressBinding>(value, descriptor);
	case BACNET_DT_DATE_TIME:
		return buildFromChain<DataType::BACnetDateTime>(value, descriptor);
	case BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE:
		return buildFromChain<DataType::BACnetDeviceObjectPropertyReference>(value, descriptor);
	case BACNET_DT_LOG_RECORD:
		return buildFromChain<DataType::BACnetLogRecord>(value, descriptor);
	case BACNET_DT_OBJECT_PROPERTY_REFERENCE:
		return buildFromChain<DataType::BACnetObjectPropertyReference>(value, descriptor);
	case BACNET_DT_RECIPIENT:
		return buildFromChain<DataType::BACnetRecipient>(value, descriptor);
	case BACNET_DT_ADDRESS:
		return buildFromChain<DataType::BACnetAddress>(value, descriptor);
	case BACNET_DT_READ_ACCESS_RESULT:
		return buildFromChain<DataType::ReadAccessResult>(value, descriptor);
	case BACNET_DT_READ_ACCESS_SPECIFICATION:
		return buildFromChain<DataType::ReadAccessSpecification>(value, descriptor);
	case BACNET_DT_PROPERTY_REFERENCE:
		// Property references stand at context tags 0 (identifier) and 1 (array index).
		return buildFromChain<DataType::BACnetPropertyReference>(value, descriptor, 0u);
	case BACNET_DT_PROPERTY_VALUE:
		return buildFromChain<DataType::BACnetPropertyValue>(value, descriptor);
	case BACNET_DT_ERROR:
		return buildFromChain<DataType::Error>(value, descriptor);
	default:
		// Device-object references, log-multiple records and the trend-log upload mark are not built from
		// chains.
		return false;
	}
}


// Links each element to its successor: with three elements, 0 points to 1 and 1 to 2. The last
// link is not touched, so the caller has to clear it. Writing i + 1 < size() also keeps an empty
// vector from wrapping below zero.
void ValueContainer::setApplicationValueLinks(std::vector<DataApplicationValue>& values) const
{
	for (std::size_t i = 0; i + 1 < values.size(); ++i)
		values[i].next = &values[i + 1];
}


// Rebuilds the chain that storeChain took apart. The links point into out itself, so resizing or
// copying that vector afterwards makes them invalid. Constructed values are not broken down into
// primitives; they end in the exception.
std::vector<DataApplicationValue>& ValueContainer::getBACnetPrimitives(std::vector<DataApplicationValue>& out) const
{
	// The pointer form of AnyCast returns null on another type instead of throwing, which allows
	// both forms to be tried.
	const DataApplicationValue* single = Poco::AnyCast<DataApplicationValue>(&_value);
	const std::vector<DataApplicationValue>* list = Poco::AnyCast<std::vector<DataApplicationValue>>(&_value);
	if (single)
		out.assign(1, *single);
	else if (list)
		out = *list;
	else
		throw Poco::BadCastException("Failed to convert between Any types");
	for (DataApplicationValue& element : out)
		element.next = nullptr;
	setApplicationValueLinks(out);
	return out;
}


// One text makes a single value, two or more make a list, and none leaves the container at Null
// and counts as success. False means that the type has no text form here or that its parser
// refused the text.
bool ValueContainer::setStrings(BACnetDataType type, BACNET_APPLICATION_TAG tag, const std::vector<std::string>& texts,
	bool emptyIsNull)
{
	init();
	if (texts.empty())
		return true;
	if (texts.size() >= 2)
		_descriptor.structure = 1;
	_descriptor.type = type;
	_descriptor.tag = tag;

	// The question is about the container's own state, so type and tag have to be set before it is
	// asked.
	if (isPrimitive())
	{
		if (_descriptor.structure == 0)
		{
			DataApplicationValue value;
			value.setText(tag, texts.front(), emptyIsNull);
			// setText can turn the text into a Null, for which emptyIsNull is passed on; the type
			// then has to follow the value.
			if (value.tag == BACNET_APPLICATION_TAG_NULL)
				_descriptor.type = BACNET_DT_NULL;
			_value = value;
		}
		else
		{
			// Here the descriptor keeps the requested type for the list as a whole, even if single
			// elements become Null.
			std::vector<DataApplicationValue> values(texts.size());
			for (std::size_t i = 0; i < texts.size(); ++i)
				values[i].setText(tag, texts[i], emptyIsNull);
			_value = values;
		}
		return true;
	}

	if (type == BACNET_DT_DATE_TIME)
	{
		DataType::BACnetDateTime dateTime;
		if (dateTime.setString(texts.front()))
		{
			_value = dateTime;
			return true;
		}
	}
	else if (type == BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE)
	{
		DataType::BACnetDeviceObjectPropertyReference reference;
		if (reference.setString(texts.front()))
		{
			_value = reference;
			return true;
		}
	}
	// Undoes the type and tag set above, so a refused text does not leave them standing over a
	// value that was never made.
	init();
	return false;
}


// Appends one text to out without clearing it first. Lists are not supported and throw; a value
// without a text form returns false.
bool ValueContainer::getStrings(std::vector<std::string>& out, DataWriteProperty& writeProperty) const
{
	if (_descriptor.structure != 0)
		throw Poco::NotImplementedException("_structure != BACNET_DTS_SINGLE_VALUE");

	std::string text;
	// Relies on the primitive types lying side by side in the enumeration, from Null to object
	// identifier.
	if (_descriptor.type >= BACNET_DT_NULL && _descriptor.type <= BACNET_DT_OBJECT_IDENTIFIER)
	{
		bool ok = false;
		held<DataApplicationValue>().getString(text, &ok);
		// This way out leaves the error in writeProperty alone, unlike the unsupported type at the
		// end.
		if (!ok)
			return false;
		out.push_back(text);
		return true;
	}
	if (_descriptor.type == BACNET_DT_DATE_TIME)
	{
		out.push_back(held<DataType::BACnetDateTime>().getString(text));
		return true;
	}
	if (_descriptor.type == BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE)
	{
		// The text comes from the write request's encoded data, not from the value held here.
		out.push_back(writeProperty.getApduAsHexString(text));
		return true;
	}
	std::cout << Utility::LogHelper::timeStamp(false)
		<< " ValueContainer::getStrings() returns ERROR_CLASS_PROPERTY,ERROR_CODE_INVALID_DATA_TYPE" << std::endl;
	// The error is placed in the request so that the caller can report why there is no text.
	writeProperty.errorRef().errorClass = ERROR_CLASS_PROPERTY;
	writeProperty.errorRef().errorCode = ERROR_CODE_INVALID_DATA_TYPE;
	return false;
}


// Timestamp(0), the epoch, stands for no time: it is returned for other types and for an empty
// list.
Poco::Timestamp ValueContainer::getLastTimeStamp() const
{
	// Log-multiple records cannot be made, so only log records carry a time stamp here.
	if (_descriptor.type != BACNET_DT_LOG_RECORD)
		return Poco::Timestamp(0);
	if (_descriptor.structure == 0)
		return held<DataType::BACnetLogRecord>().getTimestamp();
	const std::vector<DataType::BACnetLogRecord>& records = held<std::vector<DataType::BACnetLogRecord>>();
	// Takes the record stored last and compares no times, so the result is the latest one only if
	// the records are in time order.
	return records.empty() ? Poco::Timestamp(0) : records.back().getTimestamp();
}


} } // namespace ZT::BACnet
