//
// TestDeviceTable.cpp
//
// The test device table and the callbacks the library calls by name.
//

#include "TestDeviceTable.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/routing.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace BACnetStackNetTest
{

using Octets = std::vector<uint8_t>;

// Which of the three lists of Device_Objects_Property_List a property goes into. fillLists treats
// whatever is neither REQUIRED nor OPTIONAL as proprietary, so a new kind needs its own branch
// there.
enum class ListKind
{
	REQUIRED,
	OPTIONAL,
	PROPRIETARY
};

struct TestDeviceTable::Property
	/// One property of an object. Stored properties keep their encoded elements (one for a single value);
	/// computed ones (value empty, computed true) are answered by readProperty below.
{
	Property(BACNET_PROPERTY_ID id_, ListKind list_)
		: id(id_), list(list_)
	{
	}

	BACNET_PROPERTY_ID id;
	ListKind list;
	bool computed = false;
	// Decides whether a read may carry an array index; Device_Read_Property refuses any index,
	// even 0, when this is false.
	bool array = false;
	bool writable = false;
	uint8_t tag = BACNET_APPLICATION_TAG_NULL; ///< The application tag a write must carry.
	// Each entry is a complete application-tagged value, so joining the entries in order gives the
	// answer for the whole array.
	std::vector<Octets> elements;
};

// One BACnet object. The property list says what exists and how it is read; the fields beside it
// are the live state behind the computed properties. Changing a field such as value or name
// therefore shows in the next read, while a stored property changes only when its own elements do.
struct TestDeviceTable::Object
{
	Object(BACNET_OBJECT_TYPE type_, uint32_t instance_, const std::string& name_)
		: type(type_), instance(instance_), name(name_)
	{
	}

	BACNET_OBJECT_TYPE type;
	uint32_t instance;
	std::string name;
	std::vector<Property> properties;
	// Set for objects that accept COV subscriptions. Value changes of other objects take effect
	// but queue no trigger.
	bool cov = false;
	bool commandable = false;
	// Index 0 is priority 1, the highest. An empty slot reads as Null and takes no part in the
	// present value.
	std::array<std::optional<float>, BACNET_MAX_PRIORITY> priorityArray;
	// In force while no slot is filled. It is separate from the stored Relinquish_Default
	// property, so the two must be set to the same number.
	float relinquishDefault = 0;
	float value = 0;            ///< Present_Value of an analog object that is not commandable.
	// Bit 0 of this byte is the first bit of Status_Flags, bit 3 the fourth; the higher bits are
	// not reported.
	uint8_t statusFlags = 0;
	std::vector<int> required;  ///< Lists handed out by Device_Objects_Property_List (rebuilt by each call).
	std::vector<int> optional;
	std::vector<int> proprietary;

	// Returns a pointer into the properties vector, so adding a property makes earlier results
	// invalid. Null means that the object lacks the property.
	Property* property(BACNET_PROPERTY_ID id)
	{
		for (Property& p : properties)
			if (p.id == id)
				return &p;
		return nullptr;
	}

	// For a commandable object the filled slot with the lowest index wins. With 21 at priority 8
	// and 25 at priority 16 the result is 21; once slot 8 is emptied it is 25, and with no slot
	// filled it is relinquishDefault.
	float presentValue() const
	{
		if (!commandable)
			return value;
		for (const std::optional<float>& slot : priorityArray)
			if (slot)
				return *slot;
		return relinquishDefault;
	}
};

// A device with its place in the network. The gateway has net 0 and an empty mac, because its
// address is asked of the B/IP layer when needed; a routed device carries both here.
struct TestDeviceTable::Device
{
	Device(uint32_t instance_, uint16_t net_, const Octets& mac_)
		: instance(instance_), net(net_), mac(mac_)
	{
	}

	uint32_t instance;
	uint16_t net;
	Octets mac;
	std::vector<Object> objects;
};

TestCallbackFailure::TestCallbackFailure(const std::string& callback)
	: std::runtime_error("test failure in " + callback)
{
}

namespace
{

// Runs an encoder on a scratch buffer and keeps only the octets it reports. The encoder is not
// told the size, so whatever is passed in must stay within MAX_APDU. A zero or negative length
// gives an empty result instead of a wrong range.
Octets encoded(const std::function<int(uint8_t*)>& encoder)
{
	uint8_t buffer[MAX_APDU];
	const int length = encoder(buffer);
	return Octets(buffer, buffer + (length > 0 ? length : 0));
}

Octets realValue(float value)
{
	return encoded([value](uint8_t* apdu) { return encode_application_real(apdu, value); });
}

Octets unsignedValue(uint32_t value)
{
	return encoded([value](uint8_t* apdu) { return encode_application_unsigned(apdu, value); });
}

Octets enumeratedValue(uint32_t value)
{
	return encoded([value](uint8_t* apdu) { return encode_application_enumerated(apdu, value); });
}

Octets booleanValue(bool value)
{
	return encoded([value](uint8_t* apdu) { return encode_application_boolean(apdu, value); });
}

// The text goes through c_str(), so it ends at the first NUL character.
Octets textValue(const std::string& text)
{
	return encoded([&text](uint8_t* apdu) {
		BACnet_Character_String string{};
		characterstring_init_ansi(&string, text.c_str());
		return encode_application_character_string(apdu, &string);
	});
}

// Bit 0 of the vector becomes bit 0 of the BACnet bit string. Setting every bit, false ones too,
// is what gives the string its full length; setting only the true ones would drop trailing zeros.
Octets bitsValue(const std::vector<bool>& bits)
{
	return encoded([&bits](uint8_t* apdu) {
		BACnet_Bit_String string{};
		bitstring_init(&string);
		for (size_t bit = 0; bit < bits.size(); ++bit)
			bitstring_set_bit(&string, static_cast<uint8_t>(bit), bits[bit]);
		return encode_application_bitstring(apdu, &string);
	});
}

Octets objectIdValue(BACNET_OBJECT_TYPE type, uint32_t instance)
{
	return encoded([type, instance](uint8_t* apdu) { return encode_application_object_id(apdu, type, instance); });
}

// Makes a property that is answered from its own octets. The tag must match the type the value was
// encoded with, since a write is checked against the tag and then replaces the octets.
TestDeviceTable::Property stored(BACNET_PROPERTY_ID id, ListKind list, uint8_t tag, Octets value,
                                 bool writable = false)
{
	TestDeviceTable::Property property(id, list);
	property.tag = tag;
	property.writable = writable;
	property.elements.push_back(std::move(value));
	return property;
}

// Makes a property whose answer is worked out at read time, so its id needs a case in readElements
// or the read is denied. A writable one also needs a branch in Device_Write_Property: the general
// path there stores into elements, which a computed read does not look at. The tag matters only
// when writable is true.
TestDeviceTable::Property computed(BACNET_PROPERTY_ID id, ListKind list, bool array = false, bool writable = false,
                                   uint8_t tag = BACNET_APPLICATION_TAG_NULL)
{
	TestDeviceTable::Property property(id, list);
	property.computed = true;
	property.array = array;
	property.writable = writable;
	property.tag = tag;
	return property;
}

/// The properties every object starts with: Object_Identifier, Object_Name (writable) and Object_Type.
std::vector<TestDeviceTable::Property> identity()
{
	return {computed(PROP_OBJECT_IDENTIFIER, ListKind::REQUIRED),
	        computed(PROP_OBJECT_NAME, ListKind::REQUIRED, false, true, BACNET_APPLICATION_TAG_CHARACTER_STRING),
	        computed(PROP_OBJECT_TYPE, ListKind::REQUIRED)};
}

/// An object of that type with the identity properties followed by the others.
TestDeviceTable::Object makeObject(BACNET_OBJECT_TYPE type, uint32_t instance, const std::string& name,
                                   const std::vector<TestDeviceTable::Property>& others)
{
	TestDeviceTable::Object object(type, instance, name);
	object.properties = identity();
	object.properties.insert(object.properties.end(), others.begin(), others.end());
	return object;
}

TestDeviceTable::Object deviceObject(uint32_t instance, const std::string& name)
{
	// Asked once, while the object is built, and then stored. Handlers registered afterwards do
	// not show in Protocol_Services_Supported until the next reset builds the object again.
	std::vector<bool> services;
	for (unsigned service = 0; service < MAX_BACNET_SERVICES_SUPPORTED; ++service)
		services.push_back(apdu_service_supported(static_cast<BACNET_SERVICES_SUPPORTED>(service)));
	// One bit for each standard object type, indexed by the type's number. The types listed below
	// must match the objects the table builds, so a new kind of object needs an entry here.
	std::vector<bool> types(MAX_ASHRAE_OBJECT_TYPE, false);
	for (BACNET_OBJECT_TYPE type : {OBJECT_ANALOG_INPUT, OBJECT_ANALOG_VALUE, OBJECT_BINARY_INPUT, OBJECT_DEVICE,
	                                OBJECT_TRENDLOG})
		types[type] = true;
	const ListKind R = ListKind::REQUIRED;
	const ListKind O = ListKind::OPTIONAL;
	return makeObject(OBJECT_DEVICE, instance, name, {
		stored(PROP_SYSTEM_STATUS, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(STATUS_OPERATIONAL)),
		stored(PROP_VENDOR_NAME, R, BACNET_APPLICATION_TAG_CHARACTER_STRING, textValue("Test Maker")),
		stored(PROP_VENDOR_IDENTIFIER, R, BACNET_APPLICATION_TAG_UNSIGNED_INT,
		       unsignedValue(TestDeviceTable::VENDOR_ID)),
		stored(PROP_MODEL_NAME, R, BACNET_APPLICATION_TAG_CHARACTER_STRING, textValue("Test Controller")),
		stored(PROP_FIRMWARE_REVISION, R, BACNET_APPLICATION_TAG_CHARACTER_STRING, textValue("1.0")),
		stored(PROP_APPLICATION_SOFTWARE_VERSION, R, BACNET_APPLICATION_TAG_CHARACTER_STRING, textValue("1.0")),
		stored(PROP_PROTOCOL_VERSION, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(1)),
		stored(PROP_PROTOCOL_REVISION, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(12)),
		stored(PROP_PROTOCOL_SERVICES_SUPPORTED, R, BACNET_APPLICATION_TAG_BIT_STRING, bitsValue(services)),
		stored(PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, R, BACNET_APPLICATION_TAG_BIT_STRING, bitsValue(types)),
		computed(PROP_OBJECT_LIST, R, true),
		stored(PROP_MAX_APDU_LENGTH_ACCEPTED, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(MAX_APDU)),
		stored(PROP_SEGMENTATION_SUPPORTED, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(SEGMENTATION_NONE)),
		stored(PROP_APDU_TIMEOUT, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(3000)),
		stored(PROP_NUMBER_OF_APDU_RETRIES, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(3)),
		computed(PROP_DEVICE_ADDRESS_BINDING, R),
		stored(PROP_DATABASE_REVISION, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(1)),
		computed(PROP_PROPERTY_LIST, R, true),
		stored(PROP_DESCRIPTION, O, BACNET_APPLICATION_TAG_CHARACTER_STRING, textValue("Served by the test table"),
		       true),
		computed(PROP_ACTIVE_COV_SUBSCRIPTIONS, O),
	});
}

// Present_Value is computed and not writable, so a client cannot change it; tests do so through
// setPresentValue. The value and cov fields are set after makeObject, which fills in only identity
// and properties.
TestDeviceTable::Object analogInput(uint32_t instance, const std::string& name, float value, bool cov)
{
	const ListKind R = ListKind::REQUIRED;
	TestDeviceTable::Object object = makeObject(OBJECT_ANALOG_INPUT, instance, name, {
		computed(PROP_PRESENT_VALUE, R),
		computed(PROP_STATUS_FLAGS, R),
		stored(PROP_EVENT_STATE, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(0)),
		stored(PROP_OUT_OF_SERVICE, R, BACNET_APPLICATION_TAG_BOOLEAN, booleanValue(false), true),
		stored(PROP_UNITS, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(UNITS_DEGREES_CELSIUS)),
		computed(PROP_PROPERTY_LIST, R, true),
	});
	object.cov = cov;
	object.value = value;
	return object;
}

// The one commandable object. Its Present_Value accepts a Real, or a Null that empties a slot, and
// each write lands in the priority array instead of in the value field.
TestDeviceTable::Object setpoint()
{
	const ListKind R = ListKind::REQUIRED;
	const ListKind O = ListKind::OPTIONAL;
	TestDeviceTable::Object object = makeObject(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, "Room Setpoint", {
		computed(PROP_PRESENT_VALUE, R, false, true, BACNET_APPLICATION_TAG_REAL),
		computed(PROP_STATUS_FLAGS, R),
		stored(PROP_EVENT_STATE, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(0)),
		stored(PROP_OUT_OF_SERVICE, R, BACNET_APPLICATION_TAG_BOOLEAN, booleanValue(false), true),
		stored(PROP_UNITS, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(UNITS_DEGREES_CELSIUS)),
		computed(PROP_PROPERTY_LIST, R, true),
		computed(PROP_PRIORITY_ARRAY, O, true),
		stored(PROP_RELINQUISH_DEFAULT, O, BACNET_APPLICATION_TAG_REAL, realValue(TestDeviceTable::SETPOINT_DEFAULT)),
		stored(PROP_COV_INCREMENT, O, BACNET_APPLICATION_TAG_REAL, realValue(0.1f)),
		stored(static_cast<BACNET_PROPERTY_ID>(PROP_PROPRIETARY_RANGE_MIN), ListKind::PROPRIETARY,
		       BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(7)),
	});
	object.cov = true;
	object.commandable = true;
	// Must equal the stored Relinquish_Default above: clients read that property, while
	// presentValue() uses this field.
	object.relinquishDefault = TestDeviceTable::SETPOINT_DEFAULT;
	return object;
}

// Present_Value is stored, not computed, because the computed case would encode the float of the
// object as a Real where a binary input needs an enumerated value. The object keeps cov false, as
// the value list for COV reports a Real as well.
TestDeviceTable::Object door()
{
	const ListKind R = ListKind::REQUIRED;
	return makeObject(OBJECT_BINARY_INPUT, TestDeviceTable::DOOR, "Door Contact", {
		stored(PROP_PRESENT_VALUE, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(BINARY_INACTIVE)),
		computed(PROP_STATUS_FLAGS, R),
		stored(PROP_EVENT_STATE, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(0)),
		stored(PROP_OUT_OF_SERVICE, R, BACNET_APPLICATION_TAG_BOOLEAN, booleanValue(false), true),
		stored(PROP_POLARITY, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(0)),
		computed(PROP_PROPERTY_LIST, R, true),
	});
}

// The counts are stored from LOG_RECORDS, the same constant logBufferRange serves from, so they
// agree. Log_Buffer is computed but has no case in readElements: ReadProperty is denied and only
// ReadRange returns the records.
TestDeviceTable::Object trendLog()
{
	const ListKind R = ListKind::REQUIRED;
	return makeObject(OBJECT_TRENDLOG, TestDeviceTable::LOG, "Outside Air Log", {
		stored(PROP_ENABLE, R, BACNET_APPLICATION_TAG_BOOLEAN, booleanValue(true)),
		stored(PROP_STOP_WHEN_FULL, R, BACNET_APPLICATION_TAG_BOOLEAN, booleanValue(false)),
		stored(PROP_BUFFER_SIZE, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(100)),
		computed(PROP_LOG_BUFFER, R),
		stored(PROP_RECORD_COUNT, R, BACNET_APPLICATION_TAG_UNSIGNED_INT, unsignedValue(TestDeviceTable::LOG_RECORDS)),
		stored(PROP_TOTAL_RECORD_COUNT, R, BACNET_APPLICATION_TAG_UNSIGNED_INT,
		       unsignedValue(TestDeviceTable::LOG_RECORDS)),
		computed(PROP_STATUS_FLAGS, R),
		stored(PROP_EVENT_STATE, R, BACNET_APPLICATION_TAG_ENUMERATED, enumeratedValue(0)),
		computed(PROP_PROPERTY_LIST, R, true),
	});
}

/// Log record n (1 to LOG_RECORDS): 1 January 2024, every quarter of an hour from midnight, value 10 + n.
int encodeLogRecord(uint8_t* apdu, unsigned n)
{
	// With n = 6 the record is 75 minutes after midnight, so 01:15, and its value is 16. The date
	// is fixed, so n may go no higher than 96, which is 23:45; 97 would give hour 24.
	BACnet_DateTime stamp{};
	const unsigned minutes = (n - 1) * 15;
	datetime_set_values(&stamp, 2024, 1, 1, static_cast<uint8_t>(minutes / 60), static_cast<uint8_t>(minutes % 60), 0,
	                    0);
	int length = bacapp_encode_context_datetime(apdu, 0, &stamp);
	// A null apdu must stay null and not become a small offset, as the encoders then only report
	// the length. logBufferRange measures a record that way before it writes it.
	length += encode_opening_tag(apdu ? apdu + length : nullptr, 1);
	length += encode_context_real(apdu ? apdu + length : nullptr, 2, 10.0f + static_cast<float>(n));
	length += encode_closing_tag(apdu ? apdu + length : nullptr, 1);
	return length;
}

/// ReadRange of the Trend Log's Log_Buffer, by position or whole, within the room the request leaves.
int logBufferRange(uint8_t* apdu, BACnet_Read_Range_Data* request)
{
	TestDeviceTable::instance().maybeThrow("logBufferRange");
	const int records = static_cast<int>(TestDeviceTable::LOG_RECORDS);
	// Flags and count are set before the first return, so an empty answer still carries a bit
	// string of three clear bits and a count of 0.
	bitstring_init(&request->ResultFlags);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_FIRST_ITEM, false);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_LAST_ITEM, false);
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_MORE_ITEMS, false);
	request->ItemCount = 0;
	// Wide enough for any reference and count a request carries, negated or added.
	int64_t first = 1;
	int64_t count = records;
	if (request->RequestType == RR_BY_POSITION)
	{
		// The reference is the first record when the count is positive and the last one when it is
		// negative.
		first = request->Range.RefIndex;
		count = request->Count;
		if (count < 0)
		{
			// Turns a backward range into a forward one. Reference 5 with count -3 gives first 3
			// and count 3, hence records 3, 4 and 5.
			first = first + count + 1;
			count = -count;
			if (first < 1)
			{
				// Cuts off the part before record 1. Reference 2 with count -5 gives first -2 and
				// count 5; adding -3 leaves count 2 from record 1, hence records 1 and 2.
				count += first - 1;
				first = 1;
			}
		}
	}
	// Outside the log there is nothing to send, which is an empty answer and not an error. A
	// backward range wholly before record 1 also ends here, its count having dropped to 0 or
	// below.
	if (first < 1 || first > records || count <= 0)
		return 0;
	// A range may run past the end of the log and is cut there. The sum is taken in 64 bits, so a
	// large reference or count cannot overflow before the cut.
	const int last = static_cast<int>(std::min<int64_t>(first + count - 1, records));
	// Overhead is what the rest of the reply takes, so the records must fit in what remains of one
	// APDU.
	const int budget = MAX_APDU - request->Overhead;
	int length = 0;
	int position = static_cast<int>(first);
	for (; position <= last; ++position)
	{
		// Measured first, because a record is sent whole or not at all and must not be written
		// past the budget.
		const int item = encodeLogRecord(nullptr, static_cast<unsigned>(position));
		if (length + item > budget)
		{
			bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_MORE_ITEMS, true);
			break;
		}
		length += encodeLogRecord(apdu + length, static_cast<unsigned>(position));
		++request->ItemCount;
	}
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_FIRST_ITEM, request->ItemCount > 0 && first == 1);
	// The loop leaves position one past the last record encoded, whether it ran out or stopped for
	// lack of room. So position - 1 is the last record sent, and the flag stays clear when the
	// reply was cut short.
	bitstring_set_bit(&request->ResultFlags, RESULT_FLAG_LAST_ITEM, request->ItemCount > 0 && position - 1 == records);
	return length;
}

// Tells the library how to serve ReadRange for the property the request names: on success info
// holds the allowed request type and the encoder. Only the Trend Log's Log_Buffer and the device's
// address binding list qualify.
bool rangeInfo(BACnet_Read_Range_Data* request, BACnet_RR_Prop_Info* info)
{
	TestDeviceTable& table = TestDeviceTable::instance();
	table.maybeThrow("rangeInfo");
	TestDeviceTable::Object* object = table.findObject(table.currentDevice(), request->object_type,
	                                                   request->object_instance);
	if (!object)
		return false;
	// Put in before the lookup so that the return below carries it. A successful return leaves it
	// in the record too, so the result tells success, not the error fields.
	request->error_class = ERROR_CLASS_PROPERTY;
	request->error_code = ERROR_CODE_UNKNOWN_PROPERTY;
	if (!object->property(request->object_property))
		return false;
	if (object->type == OBJECT_TRENDLOG && request->object_property == PROP_LOG_BUFFER)
	{
		info->RequestTypes = RR_BY_POSITION;
		info->Handler = logBufferRange;
		return true;
	}
	if (object->type == OBJECT_DEVICE && request->object_property == PROP_DEVICE_ADDRESS_BINDING)
	{
		info->RequestTypes = RR_BY_POSITION;
		info->Handler = rr_address_list_encode;
		return true;
	}
	// The property exists but is no list that can be read by range, which replaces the
	// unknown-property error set above.
	request->error_class = ERROR_CLASS_SERVICES;
	request->error_code = ERROR_CODE_PROPERTY_IS_NOT_A_LIST;
	return false;
}

void fillLists(TestDeviceTable::Object& object)
{
	// Fresh vectors on every call: what an earlier call handed out is gone, as with the server's objects.
	std::vector<int> required, optional, proprietary;
	for (const TestDeviceTable::Property& property : object.properties)
	{
		std::vector<int>& list = property.list == ListKind::REQUIRED   ? required
		                         : property.list == ListKind::OPTIONAL ? optional
		                                                               : proprietary;
		list.push_back(static_cast<int>(property.id));
	}
	// The terminator also guarantees that no list is empty, so Device_Objects_Property_List can
	// take size() - 1 without wrapping below zero.
	for (std::vector<int>* list : {&required, &optional, &proprietary})
		list->push_back(-1);
	// After the swap the old vectors die with this function. Reading Property_List calls this too,
	// so that read alone ends the life of pointers handed out earlier for the same object.
	object.required.swap(required);
	object.optional.swap(optional);
	object.proprietary.swap(proprietary);
}

/// The elements of a property, as the callbacks answer them; false with the error in the request when the
/// property cannot be read.
bool readElements(TestDeviceTable::Device& device, TestDeviceTable::Object& object,
                  const TestDeviceTable::Property& property, BACnet_Read_Property_Data* request,
                  std::vector<Octets>& elements)
{
	// A stored property replaces the content of elements, while the computed cases append to it.
	// Callers must pass an empty vector.
	if (!property.computed)
	{
		elements = property.elements;
		return true;
	}
	switch (property.id)
	{
	case PROP_OBJECT_IDENTIFIER:
		elements.push_back(objectIdValue(object.type, object.instance));
		return true;
	case PROP_OBJECT_NAME:
		elements.push_back(textValue(object.name));
		return true;
	case PROP_OBJECT_TYPE:
		elements.push_back(enumeratedValue(object.type));
		return true;
	case PROP_PRESENT_VALUE:
		elements.push_back(realValue(object.presentValue()));
		return true;
	case PROP_STATUS_FLAGS:
		// A statusFlags of 5 sets the first and third bits and clears the second and fourth.
		elements.push_back(bitsValue({(object.statusFlags & 1) != 0, (object.statusFlags & 2) != 0,
		                              (object.statusFlags & 4) != 0, (object.statusFlags & 8) != 0}));
		return true;
	case PROP_PRIORITY_ARRAY:
		// Every slot gives an element, filled or not, so the array keeps its full size and an
		// index always means the same priority.
		for (const std::optional<float>& slot : object.priorityArray)
			elements.push_back(slot ? realValue(*slot) : encoded(encode_application_null));
		return true;
	case PROP_OBJECT_LIST:
		for (const TestDeviceTable::Object& each : device.objects)
			elements.push_back(objectIdValue(each.type, each.instance));
		return true;
	case PROP_PROPERTY_LIST:
		fillLists(object);
		// Lists required, then optional, then proprietary ids, without the terminators and the
		// four ids that Property_List leaves out. The setpoint has 9, 3 and 1 properties, so 13
		// less those 4 gives 9 elements.
		for (const std::vector<int>* list : {&object.required, &object.optional, &object.proprietary})
			for (int id : *list)
				if (id >= 0 && id != PROP_OBJECT_IDENTIFIER && id != PROP_OBJECT_NAME && id != PROP_OBJECT_TYPE &&
				    id != PROP_PROPERTY_LIST)
					elements.push_back(enumeratedValue(static_cast<uint32_t>(id)));
		return true;
	case PROP_DEVICE_ADDRESS_BINDING:
		elements.push_back(encoded([](uint8_t* apdu) { return address_list_encode(apdu, MAX_APDU); }));
		return true;
	case PROP_ACTIVE_COV_SUBSCRIPTIONS:
		elements.push_back(encoded([](uint8_t* apdu) { return handler_cov_encode_subscriptions(apdu, MAX_APDU); }));
		return true;
	// Reached by a computed property without a case above, which among the objects built here is
	// Log_Buffer.
	default:
		request->error_class = ERROR_CLASS_PROPERTY;
		request->error_code = ERROR_CODE_READ_ACCESS_DENIED;
		return false;
	}
}

bool decodeOne(const BACnet_Write_Property_Data* request, BACnet_Application_Data_Value& value)
{
	if (request->application_data_len <= 0)
		return false;
	const int length = bacapp_decode_application_data(request->application_data,
	                                                  static_cast<uint32_t>(request->application_data_len), &value);
	// The one value must use up the data exactly. A second value or stray octets behind it make
	// the write fail, and so does a decoding error.
	return length == request->application_data_len;
}

} // namespace

// Built on first use, so a library callback may be what creates the table. Callbacks and tests
// share this one instance.
TestDeviceTable& TestDeviceTable::instance()
{
	static TestDeviceTable table;
	return table;
}

TestDeviceTable::TestDeviceTable()
{
	// Runs while the static in instance() is still being initialised, so nothing reached from
	// reset() may call instance().
	reset();
}

TestDeviceTable::~TestDeviceTable() = default;

// Rebuilds both devices and clears what a test may have left: pending failures, triggers, the
// password, the reinitialize record and routed responses. Device and object pointers taken earlier
// become invalid. The array behind dnetList() is not touched.
void TestDeviceTable::reset()
{
	_devices.clear();
	// Must be the first device: the callbacks take index 0 to be the gateway and give it its B/IP
	// address and full service approval.
	Device gateway(GATEWAY_DEVICE, 0, {});
	gateway.objects.push_back(deviceObject(GATEWAY_DEVICE, "Test Gateway"));
	gateway.objects.push_back(setpoint());
	Object outside = analogInput(OUTSIDE_AIR, "Outside Air", OUTSIDE_AIR_VALUE, true);
	// Added before the object goes into the gateway, since push_back copies it and later changes
	// to the local would be lost.
	outside.properties.push_back(stored(PROP_DESCRIPTION, ListKind::OPTIONAL, BACNET_APPLICATION_TAG_CHARACTER_STRING,
	                                    textValue(std::string(DESCRIPTION_LENGTH, 'd')), true));
	gateway.objects.push_back(outside);
	gateway.objects.push_back(door());
	gateway.objects.push_back(trendLog());
	_devices.push_back(gateway);

	Device routed(ROUTED_DEVICE, ROUTED_NETWORK, routedMac());
	routed.objects.push_back(deviceObject(ROUTED_DEVICE, "Routed Meter"));
	routed.objects.push_back(analogInput(METER, "Energy Meter", METER_VALUE, true));
	_devices.push_back(routed);

	_current = 0;
	_throwNext.clear();
	_covTriggers.clear();
	_reinitializePassword.clear();
	_reinitializeCount = 0;
	_lastReinitialize = BACNET_REINIT_COLDSTART;
	_routedRequest = false;
	_routedResponses.clear();
}

int* TestDeviceTable::dnetList()
{
	return _dnet;
}

std::vector<uint8_t> TestDeviceTable::routedMac()
{
	return {10, 0, 0, 1, 0xBA, 0xC0};
}

// An unknown object gives 0, which looks the same as a real value of 0. For the door this is the
// value field, not its stored Present_Value.
float TestDeviceTable::presentValue(const TestObjectRef& ref) const
{
	for (const Device& device : _devices)
		if (device.instance == ref.device)
			for (const Object& object : device.objects)
				if (object.type == ref.type && object.instance == ref.instance)
					return object.presentValue();
	return 0;
}

// Does nothing for an unknown object, a commandable one, whose value comes from its slots, or an
// equal value. A trigger is queued only on a real change of an object with cov set.
void TestDeviceTable::setPresentValue(const TestObjectRef& ref, float value)
{
	Object* object = findObject(deviceByInstance(ref.device), ref.type, ref.instance);
	if (!object || object->commandable || object->value == value)
		return;
	object->value = value;
	if (object->cov)
		queueCovTrigger(ref);
}

// Priority counts from 1, so priority 8 reads index 7, and the range is tested before the slot is
// touched. An empty slot gives no octets at all, unlike a property read, which gives an encoded
// Null.
std::vector<uint8_t> TestDeviceTable::priorityArraySlot(const TestObjectRef& ref, unsigned priority) const
{
	for (const Device& device : _devices)
		if (device.instance == ref.device)
			for (const Object& object : device.objects)
				if (object.type == ref.type && object.instance == ref.instance && priority >= BACNET_MIN_PRIORITY &&
				    priority <= BACNET_MAX_PRIORITY && object.priorityArray[priority - 1])
					return realValue(*object.priorityArray[priority - 1]);
	return {};
}

// Numbering starts at 100 on each call, so call it once per device between resets; a repeat would
// reuse the same instances and names. Adding may move the device's objects in memory, which makes
// object pointers taken before invalid.
void TestDeviceTable::addAnalogInputs(uint32_t instance, unsigned count, bool reportChanges)
{
	Device* device = deviceByInstance(instance);
	if (!device)
		return;
	for (unsigned i = 0; i < count; ++i)
		device->objects.push_back(analogInput(100 + i, "Input " + std::to_string(100 + i), 0, reportChanges));
}

// The swap empties the queue, so each trigger is handed out once.
std::vector<TestObjectRef> TestDeviceTable::takeCovTriggers()
{
	std::vector<TestObjectRef> triggers;
	triggers.swap(_covTriggers);
	return triggers;
}

// The queue is taken before the loop, so a trigger queued while the task is being told goes into
// the new queue and does not disturb the vector being walked.
void TestDeviceTable::serveCovTriggers()
{
	for (const TestObjectRef& trigger : takeCovTriggers())
		interrupt_cov_task(trigger.device, trigger.type, trigger.instance, 0);
}

// Calls add up: two calls for one name make the next two entries of that callback throw. The name
// must match the text the callback passes, or nothing happens.
void TestDeviceTable::throwFrom(const std::string& callback)
{
	++_throwNext[callback];
}

void TestDeviceTable::maybeThrow(const char* callback)
{
	auto it = _throwNext.find(callback);
	if (it == _throwNext.end() || it->second == 0)
		return;
	// Counted down before the throw, so the failure is used up and the following call gets
	// through.
	--it->second;
	throw TestCallbackFailure(callback);
}

void TestDeviceTable::setReinitializePassword(const std::string& password)
{
	_reinitializePassword = password;
}

int TestDeviceTable::reinitializeCount() const
{
	return _reinitializeCount;
}

BACNET_REINITIALIZED_STATE TestDeviceTable::lastReinitializeState() const
{
	return _lastReinitialize;
}

void TestDeviceTable::setRoutedRequest(bool routed)
{
	_routedRequest = routed;
}

std::vector<std::vector<uint8_t>> TestDeviceTable::takeRoutedResponses()
{
	std::vector<std::vector<uint8_t>> responses;
	responses.swap(_routedResponses);
	return responses;
}

int TestDeviceTable::currentIndex() const
{
	return _current;
}

// Ignores an index outside the table. As reset() sets 0, the current index stays valid and
// currentDevice() is not null, which callbacks rely on when they use it unchecked.
void TestDeviceTable::setCurrentIndex(int index)
{
	if (index >= 0 && index < deviceCount())
		_current = index;
}

TestDeviceTable::Device* TestDeviceTable::currentDevice()
{
	return device(_current);
}

TestDeviceTable::Device* TestDeviceTable::device(int index)
{
	return index >= 0 && index < deviceCount() ? &_devices[static_cast<size_t>(index)] : nullptr;
}

TestDeviceTable::Device* TestDeviceTable::deviceByInstance(uint32_t instance)
{
	for (Device& device : _devices)
		if (device.instance == instance)
			return &device;
	return nullptr;
}

// Accepts a null device, so callers can pass the result of a device lookup straight in. The
// pointer lasts until objects are added to the device or the table is reset.
TestDeviceTable::Object* TestDeviceTable::findObject(Device* device, BACNET_OBJECT_TYPE type, uint32_t instance)
{
	if (!device)
		return nullptr;
	for (Object& object : device->objects)
		if (object.type == type && object.instance == instance)
			return &object;
	return nullptr;
}

int TestDeviceTable::deviceCount() const
{
	return static_cast<int>(_devices.size());
}

// Repeated changes are not merged: two changes of one object leave two entries, in order.
void TestDeviceTable::queueCovTrigger(const TestObjectRef& object)
{
	_covTriggers.push_back(object);
}

void TestDeviceTable::recordReinitialize(BACNET_REINITIALIZED_STATE state)
{
	++_reinitializeCount;
	_lastReinitialize = state;
}

const std::string& TestDeviceTable::reinitializePassword() const
{
	return _reinitializePassword;
}

bool TestDeviceTable::routedRequest() const
{
	return _routedRequest;
}

void TestDeviceTable::addRoutedResponse(const uint8_t* pdu, unsigned length)
{
	// Copies the octets, so the response outlives the buffer it was built in.
	_routedResponses.emplace_back(pdu, pdu + length);
}

} // namespace BACnetStackNetTest

// ---- The callbacks -------------------------------------------------------------------------------------------

using BACnetStackNetTest::Octets;
using BACnetStackNetTest::TestDeviceTable;
using BACnetStackNetTest::TestObjectRef;

namespace
{

// The common start of the callbacks that can be made to fail. It throws before the callback
// changes the table, so a forced failure leaves the devices as they were.
TestDeviceTable& enter(const char* callback)
{
	TestDeviceTable& table = TestDeviceTable::instance();
	table.maybeThrow(callback);
	return table;
}

/// The property a ReadProperty or WriteProperty record names on the current device, and its object; null with
/// the error in the record when either does not exist.
template <typename Record>
TestDeviceTable::Property* addressed(TestDeviceTable& table, Record* record, TestDeviceTable::Object*& object)
{
	// Objects are looked up on the current device only, so the right device must have been
	// selected first.
	object = table.findObject(table.currentDevice(), record->object_type, record->object_instance);
	TestDeviceTable::Property* property = object ? object->property(record->object_property) : nullptr;
	if (!property)
	{
		// A null object tells the two errors apart: the object is unknown, or it is there but
		// lacks the property.
		record->error_class = object ? ERROR_CLASS_PROPERTY : ERROR_CLASS_OBJECT;
		record->error_code = object ? ERROR_CODE_UNKNOWN_PROPERTY : ERROR_CODE_UNKNOWN_OBJECT;
	}
	return property;
}

} // namespace

extern "C" {

// Selects the device at idx when the address matches; with length 0 any existing index matches. On
// failure the device chosen before stays current.
bool Routed_Device_Address_Lookup(int idx, uint8_t address_len, const uint8_t* mac_address)
{
	TestDeviceTable& table = enter("Routed_Device_Address_Lookup");
	TestDeviceTable::Device* device = table.device(idx);
	if (!device)
		return false;
	if (address_len > 0)
	{
		Octets mac = device->mac;
		// The gateway's stored mac is empty, so its present B/IP address is fetched for the
		// comparison.
		if (idx == 0)
		{
			BACnet_Device_Address own{};
			bip_get_my_address(&own);
			mac.assign(own.mac, own.mac + own.mac_len);
		}
		// The length is checked against the stored address before memcmp, which would otherwise
		// read past its end.
		if (address_len > MAX_MAC_LEN || address_len > mac.size() || !mac_address ||
		    std::memcmp(mac.data(), mac_address, address_len) != 0)
			return false;
	}
	table.setCurrentIndex(idx);
	return true;
}

bool Routed_Device_GetNext(const BACnet_Device_Address* dest, const int* DNET_list, int* cursor)
{
	TestDeviceTable& table = enter("Routed_Device_GetNext");
	// The lambda captures nothing, so it can serve as a plain function pointer, and reaches the
	// table through instance(). It relies on being given indexes below the count passed beside it.
	return routed_device_get_next(dest, DNET_list, cursor, table.deviceCount(),
	                              [](int index) { return TestDeviceTable::instance().device(index)->net; });
}

// Returns the index of the device and makes it current, or returns -1 and leaves the selection
// alone.
int Routed_Device_Set_Current_Device(uint32_t device_instance)
{
	TestDeviceTable& table = enter("Routed_Device_Set_Current_Device");
	for (int index = 0; index < table.deviceCount(); ++index)
		if (table.device(index)->instance == device_instance)
		{
			table.setCurrentIndex(index);
			return index;
		}
	return -1;
}

uint32_t Routed_Device_Get_Current_Device_Instance(void)
{
	return enter("Routed_Device_Get_Current_Device_Instance").currentDevice()->instance;
}

bool Routed_Device_Is_Valid_Network(uint16_t net, const int* DNET_list)
{
	enter("Routed_Device_Is_Valid_Network");
	if (net == 0 || net == BACNET_BROADCAST_NETWORK)
		return true;
	// The list ends at the first negative number. A null list holds no networks, which leaves only
	// 0 and the broadcast network valid.
	for (const int* each = DNET_list; each && *each >= 0; ++each)
		if (*each == net)
			return true;
	return false;
}

int Routed_Device_Service_Approval(BACNET_CONFIRMED_SERVICE service, int, uint8_t* apdu_buff, uint8_t invoke_id)
{
	TestDeviceTable& table = enter("Routed_Device_Service_Approval");
	// Returning 0 lets the service run. The gateway approves everything; a routed device refuses
	// just these two services.
	if (table.currentIndex() == 0 ||
	    (service != SERVICE_CONFIRMED_REINITIALIZE_DEVICE && service != SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL))
		return 0;
	// A refusal is the length of the reject written to the buffer. Without a buffer the 1 still
	// says refused, though nothing is encoded.
	return apdu_buff ? reject_encode_apdu(apdu_buff, invoke_id, REJECT_REASON_UNRECOGNIZED_SERVICE) : 1;
}

void routed_get_my_address(BACnet_Device_Address* my_address)
{
	TestDeviceTable& table = enter("routed_get_my_address");
	if (!my_address)
		return;
	if (table.currentIndex() == 0)
	{
		bip_get_my_address(my_address);
		return;
	}
	const TestDeviceTable::Device* device = table.currentDevice();
	*my_address = BACnet_Device_Address{};
	// The routed device's MAC goes into both mac and adr, and net names its network, so the
	// address also works as a routed source. The MAC must fit the fixed arrays.
	my_address->mac_len = static_cast<uint8_t>(device->mac.size());
	std::copy(device->mac.begin(), device->mac.end(), my_address->mac);
	my_address->net = device->net;
	my_address->adr_len = static_cast<uint8_t>(device->mac.size());
	std::copy(device->mac.begin(), device->mac.end(), my_address->adr);
}

uint32_t Device_Object_Instance_Number(void)
{
	return enter("Device_Object_Instance_Number").currentDevice()->instance;
}

uint16_t Device_Vendor_Identifier(void)
{
	enter("Device_Vendor_Identifier");
	return TestDeviceTable::VENDOR_ID;
}

bool Device_Reinitialize(BACnet_Reinitialize_Device_Data* rd_data)
{
	TestDeviceTable& table = enter("Device_Reinitialize");
	// On a wrong password nothing is recorded, so reinitializeCount() counts accepted requests
	// only. Acceptance restarts nothing; it just notes the state asked for.
	if (!characterstring_ansi_same(&rd_data->password, table.reinitializePassword().c_str()))
	{
		rd_data->error_class = ERROR_CLASS_SECURITY;
		rd_data->error_code = ERROR_CODE_PASSWORD_FAILURE;
		return false;
	}
	table.recordReinitialize(rd_data->state);
	return true;
}

// Names are looked up within the current device, so the same name on another device is not found.
// Either output may be null when the caller needs only the answer.
bool Device_Valid_Object_Name(const BACnet_Character_String* object_name, BACNET_OBJECT_TYPE* object_type,
                              uint32_t* object_instance)
{
	TestDeviceTable& table = enter("Device_Valid_Object_Name");
	for (const TestDeviceTable::Object& object : table.currentDevice()->objects)
		if (characterstring_ansi_same(object_name, object.name.c_str()))
		{
			if (object_type)
				*object_type = object.type;
			if (object_instance)
				*object_instance = object.instance;
			return true;
		}
	return false;
}

bool Device_Valid_Object_Id(BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	TestDeviceTable& table = enter("Device_Valid_Object_Id");
	return table.findObject(table.currentDevice(), object_type, object_instance) != nullptr;
}

bool Device_Object_Name_Copy(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                             BACnet_Character_String* object_name)
{
	TestDeviceTable& table = enter("Device_Object_Name_Copy");
	const TestDeviceTable::Object* object = table.findObject(table.currentDevice(), object_type, object_instance);
	// Also false when the name does not fit the character string.
	return object && characterstring_init_ansi(object_name, object->name.c_str());
}

void Device_Objects_Property_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                  BACnet_Special_Property_List* pPropertyList)
{
	*pPropertyList = BACnet_Special_Property_List{};
	// The result was cleared first, so a forced failure or an unknown object leaves it with empty
	// lists.
	TestDeviceTable& table = enter("Device_Objects_Property_List");
	TestDeviceTable::Object* object = table.findObject(table.currentDevice(), object_type, object_instance);
	if (!object)
		return;
	BACnetStackNetTest::fillLists(*object);
	// The counts leave out the terminator: for the setpoint the required vector holds 10 numbers
	// and the count is 9. The pointers refer to the object's own vectors and hold until its lists
	// are next rebuilt.
	pPropertyList->Required = {object->required.data(), static_cast<unsigned>(object->required.size() - 1)};
	pPropertyList->Optional = {object->optional.data(), static_cast<unsigned>(object->optional.size() - 1)};
	pPropertyList->Proprietary = {object->proprietary.data(), static_cast<unsigned>(object->proprietary.size() - 1)};
}

// Finds the property, gathers its elements, picks the whole or one element, then copies if it
// fits. Returns the octets written or a negative status with the error in the record.
int Device_Read_Property(BACnet_Read_Property_Data* rpdata)
{
	TestDeviceTable& table = enter("Device_Read_Property");
	TestDeviceTable::Device* device = table.currentDevice();
	TestDeviceTable::Object* object = nullptr;
	const TestDeviceTable::Property* property = addressed(table, rpdata, object);
	if (!property)
		return BACNET_STATUS_ERROR;
	std::vector<Octets> elements;
	if (!BACnetStackNetTest::readElements(*device, *object, *property, rpdata, elements))
		return BACNET_STATUS_ERROR;
	Octets value;
	// Without an index the elements are joined. With one, 0 asks for the number of elements and 1
	// for the first, so index 3 of the priority array is elements[2].
	if (rpdata->array_index == BACNET_ARRAY_ALL)
	{
		for (const Octets& element : elements)
			value.insert(value.end(), element.begin(), element.end());
	}
	else if (!property->array)
	{
		rpdata->error_class = ERROR_CLASS_PROPERTY;
		rpdata->error_code = ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY;
		return BACNET_STATUS_ERROR;
	}
	else if (rpdata->array_index == 0)
		value = BACnetStackNetTest::unsignedValue(static_cast<uint32_t>(elements.size()));
	else if (rpdata->array_index <= elements.size())
		value = elements[rpdata->array_index - 1];
	else
	{
		rpdata->error_class = ERROR_CLASS_PROPERTY;
		rpdata->error_code = ERROR_CODE_INVALID_ARRAY_INDEX;
		return BACNET_STATUS_ERROR;
	}
	// The max keeps a negative length from turning into a huge unsigned size. An object identifier
	// takes 5 octets, so with 300 inputs added Object_List exceeds 1500 and a reply of one APDU
	// cannot hold it; that ends in an abort, not an error.
	if (!rpdata->application_data || value.size() > static_cast<size_t>(std::max(rpdata->application_data_len, 0)))
	{
		rpdata->error_class = ERROR_CLASS_COMMUNICATION;
		rpdata->error_code = ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED;
		return BACNET_STATUS_ABORT;
	}
	std::copy(value.begin(), value.end(), rpdata->application_data);
	return static_cast<int>(value.size());
}

// Checks run from existence over access and index to type, and the first that fails sets the
// error. Only then does the value go to a priority slot, the object name or the stored octets.
bool Device_Write_Property(BACnet_Write_Property_Data* wp_data)
{
	TestDeviceTable& table = enter("Device_Write_Property");
	TestDeviceTable::Device* device = table.currentDevice();
	TestDeviceTable::Object* object = nullptr;
	TestDeviceTable::Property* property = addressed(table, wp_data, object);
	if (!property)
		return false;
	if (!property->writable)
	{
		wp_data->error_class = ERROR_CLASS_PROPERTY;
		wp_data->error_code = ERROR_CODE_WRITE_ACCESS_DENIED;
		return false;
	}
	// None of the writable properties is an array, so any index is refused.
	if (wp_data->array_index != BACNET_ARRAY_ALL)
	{
		wp_data->error_class = ERROR_CLASS_PROPERTY;
		wp_data->error_code = ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY;
		return false;
	}
	BACnet_Application_Data_Value value{};
	// True for every write to a commandable Present_Value, not only for one that relinquishes; it
	// also lets Null through the type check below.
	const bool relinquish = object->commandable && property->id == PROP_PRESENT_VALUE;
	if (!BACnetStackNetTest::decodeOne(wp_data, value) ||
	    (value.tag != property->tag && !(relinquish && value.tag == BACNET_APPLICATION_TAG_NULL)))
	{
		wp_data->error_class = ERROR_CLASS_PROPERTY;
		wp_data->error_code = ERROR_CODE_INVALID_DATA_TYPE;
		return false;
	}
	if (relinquish)
	{
		// A write without a priority goes to the lowest one, 16, which is index 15.
		const unsigned priority = wp_data->priority == BACNET_NO_PRIORITY ? BACNET_MAX_PRIORITY : wp_data->priority;
		// Taken before the slot changes, since only a change of the value in force is reported.
		// With 21 at priority 8, writing 25 at 16 is stored without a trigger; a Null at 8 then
		// brings 25 into force and queues one.
		const float before = object->presentValue();
		object->priorityArray[priority - 1] =
			value.tag == BACNET_APPLICATION_TAG_NULL ? std::optional<float>() : std::optional<float>(value.value.real);
		if (object->cov && object->presentValue() != before)
			table.queueCovTrigger(TestObjectRef{device->instance, object->type, object->instance});
		return true;
	}
	if (property->id == PROP_OBJECT_NAME)
	{
		const std::string name(value.value.character_string.value, value.value.character_string.length);
		// Names must be unique within the device. The object itself is skipped, so writing its
		// present name again succeeds.
		for (const TestDeviceTable::Object& other : device->objects)
			if (&other != object && other.name == name)
			{
				wp_data->error_class = ERROR_CLASS_PROPERTY;
				wp_data->error_code = ERROR_CODE_DUPLICATE_NAME;
				return false;
			}
		object->name = name;
		return true;
	}
	// Keeps the octets as received, so a read returns exactly what was written. This is sound only
	// after decodeOne and the tag check, which ensure one value of the right type.
	property->elements.assign(1, Octets(wp_data->application_data,
	                                    wp_data->application_data + wp_data->application_data_len));
	return true;
}

bool Device_Encode_Value_List(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                              BACnet_Property_Value* value_list, unsigned list_size)
{
	TestDeviceTable& table = enter("Device_Encode_Value_List");
	const TestDeviceTable::Object* object = table.findObject(table.currentDevice(), object_type, object_instance);
	// Objects with cov set are analog, which is why the value below can always be a Real.
	if (!object || !object->cov || !value_list || list_size == 0)
		return false;
	BACnet_Property_Value& presentValue = value_list[0];
	presentValue.propertyIdentifier = PROP_PRESENT_VALUE;
	presentValue.propertyArrayIndex = BACNET_ARRAY_ALL;
	presentValue.value = BACnet_Application_Data_Value{};
	presentValue.value.tag = BACNET_APPLICATION_TAG_REAL;
	presentValue.value.value.real = object->presentValue();
	presentValue.priority = BACNET_NO_PRIORITY;
	presentValue.next = nullptr;
	// With room for one entry the list ends after Present_Value; the link to the second entry is
	// made only when that entry exists.
	if (list_size < 2)
		return true;
	BACnet_Property_Value& statusFlags = value_list[1];
	presentValue.next = &statusFlags;
	statusFlags.propertyIdentifier = PROP_STATUS_FLAGS;
	statusFlags.propertyArrayIndex = BACNET_ARRAY_ALL;
	statusFlags.value = BACnet_Application_Data_Value{};
	statusFlags.value.tag = BACNET_APPLICATION_TAG_BIT_STRING;
	bitstring_init(&statusFlags.value.value.bit_string);
	// Same bit order as readElements, so notifications and reads agree on the flags.
	for (uint8_t bit = 0; bit < 4; ++bit)
		bitstring_set_bit(&statusFlags.value.value.bit_string, bit, (object->statusFlags >> bit) & 1);
	statusFlags.priority = BACNET_NO_PRIORITY;
	statusFlags.next = nullptr;
	return true;
}

bool Device_Value_List_Supported(BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	TestDeviceTable& table = enter("Device_Value_List_Supported");
	const TestDeviceTable::Object* object = table.findObject(table.currentDevice(), object_type, object_instance);
	return object && object->cov;
}

rr_info_function Device_Objects_RR_Info(BACNET_OBJECT_TYPE)
{
	// The type is ignored: one function serves all types and sorts out object and property itself.
	enter("Device_Objects_RR_Info");
	return BACnetStackNetTest::rangeInfo;
}

int Device_Set_System_Status(BACNET_DEVICE_STATUS, bool)
{
	enter("Device_Set_System_Status");
	return -1;
}

bool isRoutedRequest(void)
{
	// Does not go through enter, so throwFrom has no effect on this callback or the next.
	return TestDeviceTable::instance().routedRequest();
}

void routedRequestResponse(uint8_t* pdu, unsigned length)
{
	TestDeviceTable::instance().addRoutedResponse(pdu, length);
}

} // extern "C"
