// The object-access service records: APDU header checks, requests and acknowledgements through the stack's
// codecs and back (values typed by the catalogue of a real database), the buffer rule of encoding at an offset,
// and CreateObject/DeleteObject writing into the configuration tables of a real database.

#include "ComplexValueCheck.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/CreateObject.h"
#include "ZT_BACnet/Service/ObjectAccess/DeleteObject.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultiple.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/Service/ObjectAccess/WriteProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/writeprop.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ZT::BACnet::DataError;
using ZT::BACnet::DataWriteProperty;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::BACnetObjectPropertyReference;
using ZT::BACnet::DataType::BACnetPropertyReference;
using ZT::BACnet::DataType::Error;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::ReadAccessSpecification;
using ZT::Utility::OctetBuffer;
using namespace ZT::BACnet::Service::ObjectAccess;

namespace {

// Packs type and instance into the 32-bit form that the services carry, for example device 1234 as
// 020004d2 in hexadecimal.
ObjectIdentifier object(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

OctetBuffer hex(const std::string& text)
{
	OctetBuffer octets;
	octets.setHexString(text);
	return octets;
}

// Gives lower-case digits without separators, the form of the literals it is compared with. The
// caller must make sure that the given length can be read.
std::string hexOf(const unsigned char* octets, unsigned int length)
{
	std::string text;
	return OctetBuffer(octets, length).getHexString(text, false);
}

// Compares object, property and array index. A device identifier in the reference is left out,
// since ReadProperty and ReadRange requests have no parameter for it and it cannot come back from
// the octets.
void expectSameReference(const BACnetObjectPropertyReference& expected, const BACnetObjectPropertyReference& actual)
{
	EXPECT_EQ(static_cast<uint32_t>(expected.getObjectIdentifier()), static_cast<uint32_t>(actual.getObjectIdentifier()));
	EXPECT_EQ(expected.getPropertyIdentifier(), actual.getPropertyIdentifier());
	EXPECT_EQ(expected.getArrayIndex(), actual.getArrayIndex());
}

TEST(ObjectAccessHeaders, RequestsAreCheckedBeforeTheirParameters)
{
	struct Case
	{
		const char* apdu;
		// The number of parameter octets behind the four-octet header, or -1. The first case has 5
		// octets for the object and 2 for the property, so 7; a header without parameters gives 0,
		// which is not an error.
		int expected;
		// What the variable holds afterwards, starting from 0. The ID is delivered even when the
		// service choice is wrong (0e) or the parameters are cut short, but not when the PDU type
		// is wrong (30) or the header is incomplete.
		unsigned char invokeId;
	};
	// ReadProperty of analog-input 1, present-value.
	const Case cases[] = {
		{"0005010c" "0c00000001" "1955", 7, 1},
		{"0005010e" "0c00000001" "1955", -1, 1},
		{"3005010c" "0c00000001" "1955", -1, 0},
		{"0005020c", 0, 2},
		{"00050c", -1, 0},
		{"", -1, 0},
		{"0005030c" "0c000000", -1, 3},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.apdu);
		const OctetBuffer apdu = hex(c.apdu);
		ReadProperty request;
		unsigned char invokeId = 0;
		// An empty buffer is passed as a null pointer with length 0, so that case covers null
		// input as well.
		EXPECT_EQ(c.expected, request.decode(apdu.size() ? apdu.begin() : nullptr, apdu.size(), invokeId));
		EXPECT_EQ(c.invokeId, invokeId);
	}
	unsigned char invokeId = 9;
	// A null pointer is refused even with a length that claims octets. The 9 set before shows that
	// the invoke ID is not touched.
	EXPECT_EQ(-1, ReadProperty().decode(nullptr, 8, invokeId));
	EXPECT_EQ(9, invokeId);
}

TEST(ObjectAccessRequests, ReadPropertyAndReadRangeRoundTrip)
{
	const BACnetObjectPropertyReference present(object(OBJECT_ANALOG_INPUT, 7), PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
	// Array index 8 and a device identifier: the index has to survive the round trip, the device
	// is not part of the request.
	const BACnetDeviceObjectPropertyReference onDevice(object(OBJECT_ANALOG_VALUE, 3), PROP_PRIORITY_ARRAY, 8,
		object(OBJECT_DEVICE, 99));

	for (const ReadProperty& sent: {ReadProperty(present), ReadProperty(onDevice)})
	{
		OctetBuffer apdu;
		ASSERT_GT(sent.encode(42, apdu, 0), 0);
		ReadProperty received;
		unsigned char invokeId = 0;
		// The decoder returns the length without the header's four octets: PDU type, size limits,
		// invoke ID and service choice.
		EXPECT_EQ(static_cast<int>(apdu.size()) - 4, received.decode(apdu.begin(), apdu.size(), invokeId));
		EXPECT_EQ(42, invokeId);
		expectSameReference(sent.getPropertyReference(), received.getPropertyReference());
	}

	const BACnetObjectPropertyReference buffer(object(OBJECT_TRENDLOG, 1), PROP_LOG_BUFFER, BACNET_ARRAY_ALL);
	BACnetDateTime since;
	since.setString2("2024-06-01 12:00:00.00");
	// One range without a restriction, one by sequence number and one by time. The count of -25 is
	// negative, which in ReadRange asks for items backwards from the reference, so the sign has to
	// survive as well.
	const ReadRange ranges[] = {
		ReadRange(buffer, ReadRange::Range()),
		ReadRange(buffer, ReadRange::Range(RR_BY_SEQUENCE, 1000, -25)),
		ReadRange(BACnetDeviceObjectPropertyReference(object(OBJECT_TRENDLOG, 1), PROP_LOG_BUFFER, BACNET_ARRAY_ALL,
			object(OBJECT_DEVICE, 5)), ReadRange::Range(since, 3)),
	};
	for (const ReadRange& sent: ranges)
	{
		SCOPED_TRACE(sent.getRange().getKind());
		OctetBuffer apdu;
		ASSERT_GT(sent.encode(5, apdu, 0), 0);
		ReadRange received;
		unsigned char invokeId = 0;
		// The parameters differ in length with the kind of range, so just success is checked, not
		// a number of octets.
		ASSERT_GT(received.decode(apdu.begin(), apdu.size(), invokeId), 0);
		expectSameReference(sent.getPropertyReference(), received.getPropertyReference());
		EXPECT_EQ(sent.getRange().getKind(), received.getRange().getKind());
		EXPECT_EQ(sent.getRange().getReference(), received.getRange().getReference());
		EXPECT_EQ(sent.getRange().getCount(), received.getRange().getCount());
		// Kind, reference, count and time are compared for all ranges. A part that a kind does not
		// use must therefore have the same value in a decoded record as in a built one.
		EXPECT_EQ(sent.getRange().getTime().get(), received.getRange().getTime().get());
	}
}

TEST(ObjectAccessRequests, ReadPropertyMultipleKeepsWhatLiesBeforeItsOffset)
{
	ReadPropertyMultiple request;
	OctetBuffer apdu(hex("0102030405060708090a"));
	EXPECT_EQ(0, request.encode(3, apdu.begin(), 1476)) << "nothing to ask";

	ReadAccessSpecification input(object(OBJECT_ANALOG_INPUT, 7));
	input.addPropertyReference(BACnetPropertyReference(PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, 0));
	input.addPropertyReference(BACnetPropertyReference(PROP_STATUS_FLAGS, BACNET_ARRAY_ALL, 0));
	ReadAccessSpecification device(object(OBJECT_DEVICE, 1234));
	device.addPropertyReference(BACnetPropertyReference(PROP_OBJECT_LIST, 2, 0));
	// Two specifications are needed to test the list: the first holds two properties, the second a
	// single array element.
	request.addRAS(input);
	request.addRAS(device);
	ASSERT_EQ(2u, request.sizeRAS());

	// The third argument is the offset at which the APDU starts. The return value counts the APDU
	// alone, and the buffer ends up exactly offset plus length long.
	const int length = request.encode(13, apdu, 10);
	ASSERT_GT(length, 0);
	ASSERT_EQ(10u + static_cast<unsigned int>(length), apdu.size());
	// These octets also show that the empty request above wrote nothing into the buffer.
	EXPECT_EQ("0102030405060708090a", hexOf(apdu.begin(), 10));
	// A confirmed request (00), the size limits (05), invoke ID 13 (0d) and service 14,
	// ReadPropertyMultiple (0e).
	EXPECT_EQ("00050d0e", hexOf(apdu.begin() + 10, 4));

	// What the stack reads back out of the parameters is what was asked.
	BACnet_Read_Access_Data decoded{};
	ASSERT_EQ(length - 4, rpm_decode_service_request(apdu.begin() + 14, static_cast<uint32_t>(length - 4), &decoded));
	ASSERT_NE(nullptr, decoded.next);
	// The stack decodes into a linked list. Both entries are copied into records before the list
	// is freed, and the checks below use the copies alone.
	ReadAccessSpecification first, second;
	first = decoded;
	second = *decoded.next;
	rpm_ack_free_all(&decoded);
	ASSERT_EQ(2u, first.getPropertyReferences().size());
	EXPECT_EQ(PROP_STATUS_FLAGS, first.getPropertyReferences()[1].getPropertyIdentifier());
	// The number of references was not asserted for the second record, so at() is used: it throws
	// on an empty vector where an index would be undefined.
	EXPECT_EQ(2u, second.getPropertyReferences().at(0).getArrayIndex());

	// A request that does not fit the limit fails.
	unsigned char small[1476];
	// The array is larger than the limit of 8 passed with it, so the failure comes from the limit
	// and not from the memory.
	EXPECT_LT(request.encode(13, small, 8), 0);

	ReadPropertyMultiple received;
	unsigned char invokeId = 0;
	// Decoding returns -1 for these well-formed parameters, yet the header has been read by then
	// and the invoke ID is delivered.
	EXPECT_EQ(-1, received.decode(apdu.begin() + 10, static_cast<unsigned int>(length), invokeId));
	EXPECT_EQ(13, invokeId);
	request.clearRAS();
	EXPECT_EQ(request.beginRAS(), request.endRAS());
}

TEST(ObjectAccessRequests, WritePropertyEncodesTheWrappedRecord)
{
	BACnet_Write_Property_Data record{};
	// The wrapper works on this record and does not copy it: the change made to the record further
	// down shows in the next encode().
	DataWriteProperty write(record, false);
	// The value is already encoded: 44 is the application tag of a REAL with four octets, 41ac0000
	// is 21.5. The last argument is the write priority.
	ASSERT_TRUE(write.set(BACnetDeviceObjectPropertyReference(object(OBJECT_ANALOG_VALUE, 3), PROP_PRESENT_VALUE,
		BACNET_ARRAY_ALL, object(OBJECT_DEVICE, 1)), hex("4441ac0000"), 8));

	OctetBuffer apdu(hex("ffff"));
	const int length = WriteProperty().encode(write, 17, apdu, 2);
	ASSERT_GT(length, 0);
	// The two octets before the offset are kept, then comes the header with invoke ID 17 (11) and
	// service 15, WriteProperty (0f). The parameters therefore start at 2 + 4 = 6.
	EXPECT_EQ("ffff0005110f", hexOf(apdu.begin(), 6));
	BACnet_Write_Property_Data decoded{};
	ASSERT_EQ(length - 4, wp_decode_service_request(apdu.begin() + 6, static_cast<uint32_t>(length - 4), &decoded));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, decoded.object_type);
	EXPECT_EQ(8, decoded.priority);
	EXPECT_EQ("4441ac0000", hexOf(decoded.application_data, 5));

	// A negative length makes the stack's record unusable, to reach the failure path of the
	// encoder.
	record.application_data_len = -1;
	EXPECT_LT(WriteProperty().encode(write, 17, apdu, 2), 0);
	// After a failure the buffer keeps the size it was grown to, the offset plus room for 1476
	// octets. Callers must go by the return value and not by the size; the octets before the
	// offset are still intact.
	EXPECT_EQ(2u + 1476u, apdu.size());
	EXPECT_EQ("ffff", hexOf(apdu.begin(), 2));
}

class ObjectAccessAcks: public ::testing::Test
	/// Acknowledgements typed by the catalogue of a real database.
{
protected:
	ZT::Test::TestDatabase db;
};

TEST_F(ObjectAccessAcks, ReadPropertyAckRoundTripsTheTypedValue)
{
	ValueContainer value;
	value.setReal(21.5f);
	const ReadPropertyAck sent(BACnetObjectPropertyReference(object(OBJECT_ANALOG_INPUT, 7), PROP_PRESENT_VALUE,
		BACNET_ARRAY_ALL), value);
	OctetBuffer apdu;
	ASSERT_GT(sent.encode(7, apdu, 0), 0);
	// A complex acknowledgement (30) has a header of three octets, one less than a request: type,
	// invoke ID 7 and service 12.
	EXPECT_EQ("30070c", hexOf(apdu.begin(), 3));

	ReadPropertyAck received;
	unsigned char invokeId = 0;
	DataError error;
	// Unlike the requests, this decoder returns the length of the value and not of all parameters:
	// one tag octet and four octets of REAL make 5.
	EXPECT_EQ(5, received.decode(apdu.begin(), apdu.size(), &invokeId, &error)) << "the value's octets";
	EXPECT_EQ(7, invokeId);
	EXPECT_EQ(BACNET_DT_REAL, received.getValue().getType());
	EXPECT_EQ(21.5f, received.getValue().getReal(false));
	expectSameReference(sent.getPropertyReference(), received.getPropertyReference());

	// A device that answers a text where the catalogue expects a REAL: an error, not a crash.
	ValueContainer text;
	text.setCharString("warm");
	OctetBuffer wrong;
	ASSERT_GT(ReadPropertyAck(sent.getPropertyReference(), text).encode(8, wrong, 0), 0);
	// The invoke ID pointer may be null when the caller does not need the ID.
	EXPECT_LT(received.decode(wrong.begin(), wrong.size(), nullptr, &error), 0);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, error.errorClass);

	// Service 0e is ReadPropertyMultiple, so the header check refuses it.
	OctetBuffer otherService = hex("30070e");
	EXPECT_EQ(-1, received.decode(otherService.begin(), otherService.size(), &invokeId, nullptr));
	OctetBuffer bare = hex("30090c");
	// A header without parameters gives 0, neither a value nor a failure, and the invoke ID is
	// still read.
	EXPECT_EQ(0, received.decode(bare.begin(), bare.size(), &invokeId, nullptr));
	EXPECT_EQ(9, invokeId);
}

TEST_F(ObjectAccessAcks, ReadRangeAckRoundTripsLogRecords)
{
	std::vector<BACnetLogRecord> records(2);
	// The two records are 900 seconds apart, so the last time stamp checked below can come from
	// the second one alone.
	records[0].setTimestamp(Poco::Timestamp::fromEpochTime(1700000000));
	records[0].setReal(21.5f);
	records[1].setTimestamp(Poco::Timestamp::fromEpochTime(1700000900));
	records[1].setReal(22.0f);
	// The arguments are flags, item count, first sequence number and request kind. The count has
	// to agree with the two records set as items, or encoding fails.
	ReadRangeAck::Result result(0x03, 2, 1000, RR_BY_SEQUENCE);
	result.getItems().setValue(records, nullptr);
	const ReadRangeAck sent(BACnetObjectPropertyReference(object(OBJECT_TRENDLOG, 1), PROP_LOG_BUFFER,
		BACNET_ARRAY_ALL), result);

	OctetBuffer apdu;
	const int length = sent.encode(23, apdu, 0);
	ASSERT_GT(length, 0);
	ReadRangeAck received;
	unsigned char invokeId = 0;
	DataError error;
	EXPECT_GT(received.decode(apdu.begin(), apdu.size(), &invokeId, &error), 0);
	EXPECT_EQ(23, invokeId);
	EXPECT_EQ(0x03, received.getResult().getFlags());
	EXPECT_EQ(2u, received.getResult().getItemCount());
	EXPECT_EQ(1000, received.getResult().getFirstSequence());
	EXPECT_EQ(RR_BY_SEQUENCE, received.getResult().getRequestKind());
	const ValueContainer& items = received.getResult().getItems();
	EXPECT_EQ(BACNET_DT_LOG_RECORD, items.getType());
	std::vector<BACnetLogRecord> read;
	ASSERT_EQ(2u, items.getValues(read).size());
	EXPECT_EQ(Poco::Timestamp::fromEpochTime(1700000900), items.getLastTimeStamp());

	// An empty answer carries no items and no first sequence number.
	const ReadRangeAck empty(sent.getPropertyReference(), ReadRangeAck::Result(0x07, 0, 0));
	OctetBuffer none;
	ASSERT_GT(empty.encode(24, none, 0), 0);
	ReadRangeAck emptied;
	// The return value is 0 because there are no item octets. A caller must not treat it as a
	// failure; errors are negative.
	EXPECT_EQ(0, emptied.decode(none.begin(), none.size(), nullptr, nullptr));
	EXPECT_EQ(0u, emptied.getResult().getItemCount());
	// The flags come back as given, including the third bit (more items), although there are no
	// items.
	EXPECT_EQ(0x07, emptied.getResult().getFlags());
}

TEST_F(ObjectAccessAcks, ReadRangeAckSendsWhatItsRequestKindAsksFor)
{
	BACnetLogRecord record;
	record.setTimestamp(Poco::Timestamp::fromEpochTime(1700000000));
	record.setReal(21.5f);
	const BACnetObjectPropertyReference logBuffer(object(OBJECT_TRENDLOG, 1), PROP_LOG_BUFFER, BACNET_ARRAY_ALL);
	const struct
	{
		const char* what;
		int kind;
		// Zero is a valid sequence number, so whether it is sent must depend on the request kind
		// and not on the value; the second case checks this.
		int firstSequence;  // given to the result
		int sent;           // first sequence number a client reads, -1 for none
	} cases[] = {
		{"by position", RR_BY_POSITION, 1000, -1},
		{"by sequence number from 0", RR_BY_SEQUENCE, 0, 0},
		{"by sequence number", RR_BY_SEQUENCE, 7, 7},
		{"by time", RR_BY_TIME, 7, 7},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		ReadRangeAck::Result result(0x03, 1, c.firstSequence, c.kind);
		result.getItems().setValue(record, nullptr);
		OctetBuffer apdu;
		ASSERT_GT(ReadRangeAck(logBuffer, result).encode(1, apdu, 0), 0);
		ReadRangeAck received;
		ASSERT_GT(received.decode(apdu.begin(), apdu.size(), nullptr, nullptr), 0);
		// The kind is derived from the presence of the number. A request by time therefore reads
		// back as one by sequence number, and a missing number as one by position.
		EXPECT_EQ(c.sent < 0 ? RR_BY_POSITION : RR_BY_SEQUENCE, received.getResult().getRequestKind());
		// When no number was sent the getter returns 0, the same as for a sent 0. The request kind
		// is what tells the two apart.
		EXPECT_EQ(c.sent < 0 ? 0 : c.sent, received.getResult().getFirstSequence());
	}

	// An item count that denies the items held is not sent.
	ReadRangeAck::Result denied(0x03, 0, 0, RR_BY_POSITION);
	denied.getItems().setValue(record, nullptr);
	OctetBuffer apdu;
	// A count of 0 with one record held is refused, and so is the reverse below. A receiver would
	// have to reject such an answer.
	EXPECT_EQ(-1, ReadRangeAck(logBuffer, denied).encode(1, apdu, 0));
	EXPECT_EQ(-1, ReadRangeAck(logBuffer, ReadRangeAck::Result(0x03, 1, 0, RR_BY_POSITION)).encode(1, apdu, 0))
		<< "a count without items";
}

TEST_F(ObjectAccessAcks, ReadPropertyMultipleAckIsReadNotBuilt)
{
	ReadPropertyMultipleAck ack;
	unsigned char apdu[1476];
	// Encoding is refused for a plain array as well as for a buffer, and the buffer is not grown.
	EXPECT_EQ(-1, ack.encode(1, apdu));
	OctetBuffer buffer(hex("aa"));
	EXPECT_EQ(-1, ack.encode(1, buffer, 1));
	EXPECT_EQ(1u, buffer.size());

	// analog-input 7: present-value 21.5; device 1234: property 9999 refused (property, unknown-property).
	const OctetBuffer answer = hex("30160e" "0c00000007" "1e" "2955" "4e" "4441ac0000" "4f" "1f"
		"0c020004d2" "1e" "2a270f" "5e" "9102" "9120" "5f" "1f");
	unsigned char invokeId = 0;
	// Octet 16 is hexadecimal, so the invoke ID is 22. Opening and closing tags 4e and 4f enclose
	// a value, 5e and 5f an error.
	ASSERT_GT(ack.decode(answer.begin(), answer.size(), &invokeId, nullptr), 0);
	EXPECT_EQ(22, invokeId);
	ASSERT_EQ(2u, ack.sizeRAR());
	const auto& input = *ack.beginRAR();
	ASSERT_EQ(1u, input.getResults().size());
	EXPECT_EQ(21.5f, input.getResults()[0].getValue().getReal(false));
	const auto& refused = (ack.beginRAR() + 1)->getResults().at(0);
	Error held;
	// In the octets, 9102 is the error class property and 9120 the code 32, unknown-property. The
	// property number before them is 270f, which is 9999.
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, refused.getValue().getValue(held).getError().errorCode);

	const OctetBuffer broken = hex("30160e" "0c00000007" "1e" "2955" "4e" "4441ac");
	EXPECT_LT(ack.decode(broken.begin(), broken.size(), nullptr, nullptr), 0);
	// The value is cut off after two of its four octets. A failed decode also discards the results
	// of the earlier good one, so the references taken from them above must not be used any more.
	EXPECT_EQ(0u, ack.sizeRAR());
}

class ObjectAccessDatabase: public ::testing::Test
	/// A device row in a real database, and the mirror's records of its objects.
{
protected:
	void SetUp() override
	{
		// The objects belong to this device row; its id is the first argument of the dbUpdate()
		// calls.
		db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1)");
	}

	std::string query(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	// The object is analog-input 5 in all calls, so a second call meets the row written by the
	// first and tests the update path.
	CreateObject analogInput(bool updateExisting, float present, const std::string& name) const
	{
		CreateObject created(object(OBJECT_ANALOG_INPUT, 5), updateExisting);
		ValueContainer value;
		value.setReal(present);
		created.addInitialValue(PROP_PRESENT_VALUE, value);
		ValueContainer text;
		text.setCharString(name);
		created.addInitialValue(PROP_OBJECT_NAME, text);
		return created;
	}

	ZT::Test::TestDatabase db;
};

TEST_F(ObjectAccessDatabase, CreateObjectWritesTheObjectAndItsProperties)
{
	const CreateObject created = analogInput(false, 21.5f, "Outside");
	// A property that was not added gives the end iterator, so the result must be compared with it
	// before it is dereferenced.
	EXPECT_NE(created.getInitialValues().end(), created.findInitialValue(PROP_OBJECT_NAME));
	EXPECT_EQ(created.getInitialValues().end(), created.findInitialValue(PROP_UNITS));
	// The arguments are the device's row id, the enabled flag, the port id and the poll rate in
	// seconds, as the queries below read them back.
	EXPECT_GE(created.dbUpdate(1, true, 42, Poco::Nullable<int>(60)), 0);
	ZT::Utility::Data::pDB->commit(0, 0, true);

	EXPECT_EQ("1", query("SELECT enabled FROM bn_device_object WHERE id_bn_device=1 AND id_bn_object_type=0 "
		"AND instance_nr=5"));
	EXPECT_EQ("0", query("SELECT cov_enabled FROM bn_device_object WHERE instance_nr=5"));
	// Property type 85 is present-value. It is the one that gets the port and the poll rate.
	EXPECT_EQ("21.5|42|60", query("SELECT p.value||'|'||p.id_dv_port||'|'||p.poll_rate_sec FROM "
		"bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object) "
		"WHERE c.id_bn_property_type=85"));
	// Property type 77 is object-name. It is stored with port -1 and no poll rate, although the
	// same call was given 42 and 60.
	EXPECT_EQ("Outside|-1|", query("SELECT p.value||'|'||p.id_dv_port||'|'||IFNULL(p.poll_rate_sec,'') FROM "
		"bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object) "
		"WHERE c.id_bn_property_type=77"));

	// Found again: refused without the update flag, updated with it.
	EXPECT_EQ(-1, analogInput(false, 30.0f, "Changed").dbUpdate(1, false, 42, Poco::Nullable<int>(60)));
	// The refused call must leave the stored value alone, so this still reads 21.5 and not 30.
	EXPECT_EQ("21.5", query("SELECT p.value FROM bn_device_object_property p JOIN bn_properties_in_object c "
		"USING (id_bn_properties_in_object) WHERE c.id_bn_property_type=85"));
	EXPECT_GE(analogInput(true, 30.0f, "Changed").dbUpdate(1, false, 42, Poco::Nullable<int>(60)), 0);
	ZT::Utility::Data::pDB->commit(0, 0, true);
	// The update passed false for the enabled flag, so an existing object's flag is overwritten
	// too.
	EXPECT_EQ("0", query("SELECT enabled FROM bn_device_object WHERE instance_nr=5"));
	// The inner query sorts in descending order to fix the order of the joined text: 85 (30) comes
	// before 77 (Changed).
	EXPECT_EQ("30|Changed", query("SELECT group_concat(p.value,'|') FROM (SELECT p.value FROM "
		"bn_device_object_property p JOIN bn_properties_in_object c USING (id_bn_properties_in_object) "
		"ORDER BY c.id_bn_property_type DESC) p"));
	// One object and two properties: the update changed the existing rows and added none.
	EXPECT_EQ("1", query("SELECT count(*) FROM bn_device_object"));
	EXPECT_EQ("2", query("SELECT count(*) FROM bn_device_object_property"));
}

TEST_F(ObjectAccessDatabase, AFailedCreateObjectUndoesOnlyItsOwnRows)
{
	using ZT::Utility::Data::pDB;
	// The database refuses a present value of 99, written or changed, after the object's other rows went in.
	db.exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON bn_device_object_property WHEN NEW.value='99' "
		"BEGIN SELECT RAISE(ABORT, 'refused'); END; "
		"CREATE TRIGGER refuse_update BEFORE UPDATE ON bn_device_object_property WHEN NEW.value='99' "
		"BEGIN SELECT RAISE(ABORT, 'refused'); END");
	// Lists the stored properties as type=value in the order of their type, or an empty text if
	// there are none.
	const std::string properties = "SELECT IFNULL(group_concat(v, ','), '') FROM (SELECT c.id_bn_property_type||'='||"
		"p.value AS v FROM bn_device_object_property p JOIN bn_properties_in_object c "
		"USING (id_bn_properties_in_object) ORDER BY c.id_bn_property_type)";

	// What the database holds before the refused call. The three states make dbUpdate() insert
	// everything, update the object but insert its properties, or update both.
	enum Before { NOTHING, OBJECT_ONLY, OBJECT_AND_PROPERTIES };
	const struct
	{
		const char* what;
		Before before;
	} cases[] = {
		{"a new object", NOTHING},
		{"an object without properties updated", OBJECT_ONLY},
		{"an object updated", OBJECT_AND_PROPERTIES},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		db.exec("DELETE FROM bn_device_object; DELETE FROM bn_device WHERE id_bn_device=2");
		if (c.before == OBJECT_ONLY)
		{
			// This row is enabled, while the refused call passes false. If its change were not
			// undone, the flag would read 0 below.
			db.exec("INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled) "
				"VALUES (1, 0, 5, 0, 1)");
		}
		if (c.before == OBJECT_AND_PROPERTIES)
		{
			// This state is committed first, so the values 21.5 and Outside are what the undo has
			// to bring back.
			ASSERT_GE(analogInput(false, 21.5f, "Outside").dbUpdate(1, true, 42, Poco::Nullable<int>(60)), 0);
			pDB->commit(0, 0, true);
		}

		// Another writer's row waits in the shared transaction for its commit.
		pDB->begin(nullptr, 1);
		db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (2, 1)");
		// The row of device 2 is still uncommitted after this call. Rolling back the whole
		// transaction on a failure would lose it.
		pDB->commit(60000, 1, false);

		CreateObject refused = analogInput(true, 99.0f, "Changed");
		ValueContainer description;
		description.setCharString("Added");
		// The description is new in all three cases, so even the update of a complete object
		// involves a property that has to be inserted.
		refused.addInitialValue(PROP_DESCRIPTION, description);
		// The trigger's ABORT undoes the failing statement alone and leaves the transaction open.
		// dbUpdate() itself must take back its earlier rows, and it reports the failure by an
		// exception and not by a return value.
		EXPECT_ANY_THROW(refused.dbUpdate(1, false, 42, Poco::Nullable<int>(60)));
		// Commits what is left in the transaction: the other writer's row, and any row that the
		// failed call had not undone, which the queries below would then find.
		pDB->commit(0, 0, true);

		EXPECT_EQ("2", query("SELECT group_concat(id_bn_device) FROM bn_device WHERE id_bn_device=2"))
			<< "the other writer's row is kept";
		EXPECT_EQ(c.before == NOTHING ? "" : "1", query("SELECT IFNULL(group_concat(enabled), '') FROM bn_device_object"));
		// The old name and value are back in the last case. In the other two no property remains,
		// neither the name nor the description.
		EXPECT_EQ(c.before == OBJECT_AND_PROPERTIES ? "77=Outside,85=21.5" : "", query(properties));
	}
}

TEST_F(ObjectAccessDatabase, AnErrorAsInitialValueIsStoredAsAnEmptyValue)
{
	CreateObject created = analogInput(false, 21.5f, "Outside");
	created.addInitialValue(PROP_DESCRIPTION, Error(ERROR_CLASS_PROPERTY, ERROR_CODE_READ_ACCESS_DENIED));
	EXPECT_EQ(BACNET_DT_ERROR, created.findInitialValue(PROP_DESCRIPTION)->getValue().getType());
	// A port of -1 and a null poll rate are accepted for an object that is not to be polled.
	ASSERT_GE(created.dbUpdate(1, true, -1, Poco::Nullable<int>()), 0);
	ZT::Utility::Data::pDB->commit(0, 0, true);

	ZT::BACnet::Entity::BnDeviceObject stored(false);
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
	// The object is read back through its entity, because the check is about how a stored empty
	// value is interpreted and not about the text in the column.
	ASSERT_EQ(1, stored.retrieve(1, object(OBJECT_ANALOG_INPUT, 5), server));
	ZT::BACnet::Entity::BnDeviceObjectProperty* property = stored.findBnDeviceObjectProperty(PROP_DESCRIPTION);
	ASSERT_NE(nullptr, property);
	ValueContainer value;
	// The value is given a text first, so that the Null type below can come from getValue() alone
	// and not from a fresh container.
	value.setCharString("before");
	EXPECT_EQ(BACNET_DT_NULL, property->getValue(value).getType()) << "reads back as no value";
}

TEST_F(ObjectAccessDatabase, DeleteObjectRemovesAnyObjectButTheDevice)
{
	db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) "
		"VALUES (10, 1, 8, 1234), (11, 1, 0, 5)");
	// No matching row gives 0, which differs from the -1 of a refusal. The device id is part of
	// the match, so the same object under device 2 is not found either.
	EXPECT_EQ(0, DeleteObject(object(OBJECT_ANALOG_INPUT, 6)).dbUpdate(1)) << "not there";
	EXPECT_EQ(0, DeleteObject(object(OBJECT_ANALOG_INPUT, 5)).dbUpdate(2)) << "another device's";
	// The device object exists as row 10, so -1 means that its type is refused and not that it is
	// missing.
	EXPECT_EQ(-1, DeleteObject(object(OBJECT_DEVICE, 1234)).dbUpdate(1));
	EXPECT_GT(DeleteObject(object(OBJECT_ANALOG_INPUT, 5)).dbUpdate(1), 0);
	// Row 10, the device object, is the one that remains.
	EXPECT_EQ("10", query("SELECT group_concat(id_bn_device_object) FROM bn_device_object"));

	CreateObject withError(object(OBJECT_ANALOG_INPUT, 8), false);
	withError.addInitialValue(PROP_DESCRIPTION, Error(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY));
	// Without a value argument the property is added with a Null value; it can be found like the
	// others.
	withError.addInitialValue(PROP_UNITS);
	EXPECT_EQ(BACNET_DT_ERROR, withError.findInitialValue(PROP_DESCRIPTION)->getValue().getType());
	EXPECT_EQ(BACNET_DT_NULL, withError.findInitialValue(PROP_UNITS)->getValue().getType());
}

} // namespace
