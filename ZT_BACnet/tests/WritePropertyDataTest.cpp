// The write-property record wrapper: filling the stack's WriteProperty record for a write, the value-size
// limit, the copy into another record and the hexadecimal text of the value. The stack's own WriteProperty
// codec reads back what the wrapper filled.

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/bacnet.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataWriteProperty;
using ZT::Utility::OctetBuffer;

namespace {

// Written in upper case, so the comparison with "4441ac0000" below also covers the change to lower
// case.
const OctetBuffer REAL_21_5("4441AC0000"); ///< The application-tagged REAL 21.5.

BACnetDeviceObjectPropertyReference reference(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property,
	uint32_t arrayIndex)
	/// A reference on device 1234, which a write ignores.
{
	return BACnetDeviceObjectPropertyReference(ObjectIdentifier::createObjectIdentifier(type, instance), property,
		arrayIndex, ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234));
}

class WritePropertyDataTest : public testing::Test
	/// A stack record owned by the test, as the stack's callback or a sender owns it.
{
protected:
	// The braces zero the record, so a field that set() failed to fill would read 0. The wrapper
	// works on this record directly and not on a copy, so the record must outlive each wrapper
	// made for it.
	std::unique_ptr<BACnet_Write_Property_Data> _record{new BACnet_Write_Property_Data{}};
};

TEST_F(WritePropertyDataTest, SetFillsARecordTheStackEncodesAndReadsBack)
{
	DataWriteProperty write(*_record, false);
	ASSERT_TRUE(write.set(reference(OBJECT_ANALOG_VALUE, 3, PROP_PRIORITY_ARRAY, 8), REAL_21_5, 8));

	EXPECT_EQ(OBJECT_ANALOG_VALUE, _record->object_type);
	EXPECT_EQ(3u, _record->object_instance);
	EXPECT_EQ(PROP_PRIORITY_ARRAY, _record->object_property);
	EXPECT_EQ(8u, _record->array_index);
	EXPECT_EQ(8, _record->priority);
	// set() also presets the error fields, although nothing has failed yet. They are compared as
	// plain numbers, and the size test uses the 8 to recognise an accepted value.
	EXPECT_EQ(8u, static_cast<uint32_t>(_record->error_class));
	EXPECT_EQ(137u, static_cast<uint32_t>(_record->error_code));
	std::string hex;
	EXPECT_EQ("4441ac0000", write.getApduAsHexString(hex));

	uint8_t apdu[MAX_APDU];
	const int length = wp_encode_apdu(apdu, 7, _record.get());
	// The first 4 octets are the header of the confirmed request, which ends with the service
	// choice; the decoder expects only what follows. The check also keeps length - 4 from being
	// zero or negative, which the cast to an unsigned type would turn into a huge length.
	ASSERT_GT(length, 4);
	// A second, zeroed record, so that the values compared below can only come from the encoded
	// octets.
	std::unique_ptr<BACnet_Write_Property_Data> decoded(new BACnet_Write_Property_Data{});
	// The decoder returns the number of octets it used; equality with the whole rest means that
	// none is left over.
	ASSERT_EQ(length - 4, wp_decode_service_request(apdu + 4, static_cast<uint32_t>(length - 4), decoded.get()));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, decoded->object_type);
	EXPECT_EQ(3u, decoded->object_instance);
	EXPECT_EQ(PROP_PRIORITY_ARRAY, decoded->object_property);
	EXPECT_EQ(8u, decoded->array_index);
	EXPECT_EQ(8, decoded->priority);
	// Stops the test on a wrong length, since memcmp below relies on it.
	ASSERT_EQ(static_cast<int>(REAL_21_5.size()), decoded->application_data_len);
	EXPECT_EQ(0, std::memcmp(REAL_21_5.begin(), decoded->application_data, REAL_21_5.size()));
}

TEST_F(WritePropertyDataTest, RefusesAValueOfMoreThan1475Octets)
{
	struct Case
	{
		unsigned int octets;
		bool accepted;
	};
	// 1475 and 1476 lie on either side of the limit, and 0 shows that an empty value is accepted.
	const Case cases[] = {{0, true}, {1475, true}, {1476, false}, {2000, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.octets);
		DataWriteProperty write(*_record, true);
		// Each row starts from a known record whose object, property, index, priority and value
		// all differ from those of the second call, so each field shows whether that call wrote
		// it.
		ASSERT_TRUE(write.set(reference(OBJECT_BINARY_OUTPUT, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL), OctetBuffer("9101"), 16));
		// Has to follow the first set(), which writes 8 here. Afterwards 8 means the second call
		// reached the error fields, and ERROR_CLASS_PROPERTY means it stopped before them.
		_record->error_class = ERROR_CLASS_PROPERTY;

		const OctetBuffer value(c.octets, 0x5A);
		EXPECT_EQ(c.accepted, write.set(reference(OBJECT_ANALOG_OUTPUT, 9, PROP_OUT_OF_SERVICE, 2), value, 1));

		// Object, property, index and priority are written either way; a refused value leaves the old one.
		EXPECT_EQ(OBJECT_ANALOG_OUTPUT, _record->object_type);
		EXPECT_EQ(9u, _record->object_instance);
		EXPECT_EQ(PROP_OUT_OF_SERVICE, _record->object_property);
		EXPECT_EQ(2u, _record->array_index);
		EXPECT_EQ(1, _record->priority);
		if (c.accepted)
		{
			EXPECT_EQ(static_cast<int>(c.octets), _record->application_data_len);
			EXPECT_EQ(8u, static_cast<uint32_t>(_record->error_class));
		}
		else
		{
			std::string hex;
			// After a refusal the record pairs the new object and property with the old value, so
			// the result of set() must be checked before the record is used.
			EXPECT_EQ("9101", write.getApduAsHexString(hex));
			EXPECT_EQ(ERROR_CLASS_PROPERTY, _record->error_class);
		}
	}
}

TEST_F(WritePropertyDataTest, CopiesTheRecordUpToTheValueLength)
{
	DataWriteProperty write(*_record, true);
	// 4194303 is 2^22 - 1, the largest instance number that fits the 22 bits of an object
	// identifier.
	ASSERT_TRUE(write.set(reference(OBJECT_MULTI_STATE_VALUE, 4194303, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL),
		OctetBuffer("2103"), BACNET_NO_PRIORITY));
	EXPECT_TRUE(write.isInternalWrite());
	// A second wrapper on the same record answers differently: the flag belongs to the wrapper and
	// is not stored in the record.
	EXPECT_FALSE(DataWriteProperty(*_record, false).isInternalWrite());

	// An error set through the reference lands in the wrapped record, and from there in the copy.
	write.errorRef().errorClass = ERROR_CLASS_PROPERTY;
	write.errorRef().errorCode = ERROR_CODE_WRITE_ACCESS_DENIED;
	EXPECT_EQ(ERROR_CODE_WRITE_ACCESS_DENIED, _record->error_code);

	std::unique_ptr<BACnet_Write_Property_Data> copy(new BACnet_Write_Property_Data{});
	// Fills the target with a marker. The value has 2 octets, so octet 2 must still be 0xEE after
	// the copy: only application_data_len octets are written, and a reader must not look beyond
	// them.
	std::memset(copy->application_data, 0xEE, sizeof(copy->application_data));
	write.getC(*copy);
	EXPECT_EQ(OBJECT_MULTI_STATE_VALUE, copy->object_type);
	EXPECT_EQ(4194303u, copy->object_instance);
	EXPECT_EQ(PROP_PRESENT_VALUE, copy->object_property);
	EXPECT_EQ(BACNET_ARRAY_ALL, copy->array_index);
	EXPECT_EQ(BACNET_NO_PRIORITY, copy->priority);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, copy->error_class);
	EXPECT_EQ(ERROR_CODE_WRITE_ACCESS_DENIED, copy->error_code);
	ASSERT_EQ(2, copy->application_data_len);
	EXPECT_EQ(0x21, copy->application_data[0]);
	EXPECT_EQ(0x03, copy->application_data[1]);
	EXPECT_EQ(0xEE, copy->application_data[2]);
}

TEST_F(WritePropertyDataTest, ValueOctetsAsLowerCaseHexadecimal)
{
	const char* cases[][2] = {{"9103", "9103"}, {"", ""}, {"ABCDEF00", "abcdef00"}};
	DataWriteProperty write(*_record, false);
	// One wrapper serves all rows, so the empty value after "9103" also shows that nothing of a
	// longer value before it remains.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c[0]);
		ASSERT_TRUE(write.set(reference(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL), OctetBuffer(c[0]), 8));
		// The old text must vanish, as the result replaces the string instead of being appended;
		// the returned string and the argument must agree.
		std::string hex = "old text";
		EXPECT_EQ(c[1], write.getApduAsHexString(hex));
		EXPECT_EQ(c[1], hex);
	}
}

} // namespace
