//
// ServiceObjectAccessTest.cpp
//
// ReadProperty, ReadPropertyMultiple, ReadRange and WriteProperty: what the decoders give the client and
// the server, how the list decoders allocate and release, and APDUs at the edge of their room.
//

#include "OctetTestSupport.h"
#include "ServiceSamples.h"

#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/writeprop.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace BACnetStackTest;

namespace
{

// Checks the property access services from both ends: sample requests and acknowledgements are
// decoded, compared member by member and often encoded again to the same octets. This function and
// hex supply the parameters, as the decoders expect no APDU header. Decoded lists live on the heap
// and hang from a first record owned by the test, which releases them through rpm_ack_free_all or
// freeLikeTheClient even after a failed decode. Several tests depend on the address sanitizer to
// report leaks, frees of the caller's memory and writes past a buffer.
Octets parametersOf(const char* sampleName)
{
	const ServiceSample& sample = serviceSample(sampleName);
	return Octets(sample.apdu.begin() + static_cast<std::ptrdiff_t>(sample.header), sample.apdu.end());
}

// The decoders take 32-bit lengths; the samples are far below that limit.
uint32_t size(const Octets& octets)
{
	return static_cast<uint32_t>(octets.size());
}

struct HeapApdu
	/// An APDU buffer of exactly MAX_APDU octets on the heap, so that the sanitizer reports any octet
	/// written beyond it.
{
	std::unique_ptr<uint8_t[]> octets{new uint8_t[MAX_APDU]};
	uint8_t* get() { return octets.get(); }
};

// Also frees the first record, so the head must come from calloc, as in decodeRpmAck. A list whose
// head is a local variable needs rpm_ack_free_all instead.
void freeLikeTheClient(BACnet_Read_Access_Data* first)
	/// Releases a decoded list node by node with free, as the client engine does with its own first record.
{
	while (first)
	{
		// Each successor is read before its record is freed; the same holds for the two inner
		// loops.
		BACnet_Read_Access_Data* next = first->next;
		for (BACnet_Property_Reference* reference = first->listOfProperties; reference;)
		{
			BACnet_Property_Reference* following = reference->next;
			for (BACnet_Application_Data_Value* value = reference->value; value;)
			{
				BACnet_Application_Data_Value* after = value->next;
				std::free(value);
				value = after;
			}
			std::free(reference);
			reference = following;
		}
		std::free(first);
		first = next;
	}
}

TEST(ReadProperty, requestDecodesObjectPropertyAndIndex)
{
	BACnet_Read_Property_Data data{};
	// A marker the decoder must leave alone.
	data.error_class = ERROR_CLASS_SERVICES;
	const Octets whole = parametersOf("read-property");
	ASSERT_EQ(static_cast<int>(whole.size()), rp_decode_service_request(whole.data(), size(whole), &data));
	EXPECT_EQ(OBJECT_ANALOG_INPUT, data.object_type);
	EXPECT_EQ(Sample::ANALOG_INPUT, data.object_instance);
	EXPECT_EQ(PROP_PRESENT_VALUE, data.object_property);
	// The record started with index 0, so a missing index has to be written as BACNET_ARRAY_ALL.
	EXPECT_EQ(BACNET_ARRAY_ALL, data.array_index);
	EXPECT_EQ(ERROR_CLASS_SERVICES, data.error_class) << "the error members are the server's";

	const Octets indexed = parametersOf("read-property-index");
	// Decodes into the same record, so the index left by the first request must be replaced.
	ASSERT_EQ(static_cast<int>(indexed.size()), rp_decode_service_request(indexed.data(), size(indexed), &data));
	EXPECT_EQ(PROP_PRIORITY_ARRAY, data.object_property);
	EXPECT_EQ(8u, data.array_index);
}

TEST(ReadProperty, acknowledgementPointsAtTheValue)
{
	const Octets ack = parametersOf("read-property-ack");
	BACnet_Read_Property_Data data{};
	ASSERT_EQ(static_cast<int>(ack.size()), rp_ack_decode_service_request(ack.data(), size(ack), &data));
	// The value is not copied. It starts after the object identifier (5 octets), the property (2)
	// and the opening tag (1), at offset 8.
	EXPECT_EQ(ack.data() + 8, data.application_data);
	// The length leaves out the enclosing tags but includes the value's own application tag: 1 + 4
	// octets.
	EXPECT_EQ("44 41 AC 00 00", toHex(data.application_data, static_cast<size_t>(data.application_data_len)));
}

TEST(ReadProperty, serverPiecesMakeTheWholeAcknowledgement)
{
	uint8_t value[8];
	BACnet_Read_Property_Data data{};
	data.object_type = OBJECT_ANALOG_INPUT;
	data.object_instance = Sample::ANALOG_INPUT;
	data.object_property = PROP_PRESENT_VALUE;
	data.array_index = BACNET_ARRAY_ALL;
	data.application_data = value;
	data.application_data_len = encode_application_real(value, Sample::REAL_VALUE);

	uint8_t pieces[MAX_APDU];
	int length = rp_ack_encode_apdu_init(pieces, 1, &data);
	// The server places the value between the two pieces itself; neither piece writes it.
	std::memcpy(pieces + length, value, static_cast<size_t>(data.application_data_len));
	length += data.application_data_len;
	length += rp_ack_encode_apdu_object_property_end(pieces + length);
	EXPECT_EQ(toHex(serviceSample("read-property-ack").apdu), toHex(pieces, static_cast<size_t>(length)));
}

TEST(ReadProperty, acknowledgementNeverOutgrowsTheApdu)
{
	// Header 3, object 5, property 2, opening and closing tag 2: a value of MAX_APDU - 12 octets just fits.
	std::vector<uint8_t> value(MAX_APDU, 0x00);
	BACnet_Read_Property_Data data{};
	data.object_type = OBJECT_ANALOG_INPUT;
	data.object_property = PROP_PRESENT_VALUE;
	data.array_index = BACNET_ARRAY_ALL;
	data.application_data = value.data();
	HeapApdu apdu;
	// The largest value that fits: 3 + 5 + 2 + 1 + (MAX_APDU - 12) + 1 = MAX_APDU.
	data.application_data_len = MAX_APDU - 12;
	EXPECT_EQ(MAX_APDU, rp_ack_encode_apdu(apdu.get(), 1, &data));
	// One octet more must fail rather than be cut short or written past the buffer.
	data.application_data_len = MAX_APDU - 11;
	EXPECT_LT(rp_ack_encode_apdu(apdu.get(), 1, &data), 0);
	// Cast to size_t unchecked, -1 would become an enormous length.
	data.application_data_len = -1;
	EXPECT_LT(rp_ack_encode_apdu(apdu.get(), 1, &data), 0);
	data.object_instance = BACNET_MAX_INSTANCE + 1;
	// Back to a valid length, so that only the instance can be the cause.
	data.application_data_len = 0;
	EXPECT_LT(rp_ack_encode_apdu(apdu.get(), 1, &data), 0);
}

struct FullDecode
{
	const char* why;
	BACNET_PROPERTY_ID property;
	const char* value; // the octets between the value's opening and closing tag
	// A value counts as context-specific when the second number is not negative.
	std::vector<std::pair<uint8_t, int>> chain; // application tag, context tag (-1 for none) of each value
};

TEST(ReadProperty, fullDecodeGivesTheValueChain)
{
	// A context tag does not name its type, so the decoder works it out from the property. For
	// PROP_LOG_DEVICE_OBJECT_PROPERTY tag 0 is an object identifier, tag 1 an enumerated property,
	// tag 2 an unsigned index and tag 3 the device. Where the type is unknown, or does not fit as
	// with two octets for an object identifier (0A 12 34), the octets are kept as an octet string.
	const FullDecode cases[] = {
	    {"a list of object identifiers", PROP_OBJECT_LIST, "C4 02 00 04 D2 C4 00 00 00 07 C4 00 80 00 03",
	     {{BACNET_APPLICATION_TAG_OBJECT_ID, -1}, {BACNET_APPLICATION_TAG_OBJECT_ID, -1}, {BACNET_APPLICATION_TAG_OBJECT_ID, -1}}},
	    {"a device-object-property reference takes its production's types", PROP_LOG_DEVICE_OBJECT_PROPERTY,
	     "0C 00 00 00 07 19 55 29 02 3C 02 00 04 D2",
	     {{BACNET_APPLICATION_TAG_OBJECT_ID, 0},
	      {BACNET_APPLICATION_TAG_ENUMERATED, 1},
	      {BACNET_APPLICATION_TAG_UNSIGNED_INT, 2},
	      {BACNET_APPLICATION_TAG_OBJECT_ID, 3}}},
	    {"a time stamp's date-time choice is flattened", PROP_TIME_OF_DEVICE_RESTART, "2E A4 7C 06 01 06 B4 0C 00 00 00 2F",
	     {{BACNET_APPLICATION_TAG_DATE, -1}, {BACNET_APPLICATION_TAG_TIME, -1}}},
	    {"an unknown context tag keeps its octets", PROP_PRESENT_VALUE, "1A 12 34",
	     {{BACNET_APPLICATION_TAG_OCTET_STRING, 1}}},
	    {"a context tag whose content does not fit its type keeps its octets", PROP_LOG_DEVICE_OBJECT_PROPERTY, "0A 12 34",
	     {{BACNET_APPLICATION_TAG_OCTET_STRING, 0}}},
	};
	for (const FullDecode& full : cases)
	{
		SCOPED_TRACE(full.why);
		Octets ack = hex("0C 00 00 00 07");
		// Context tag 1 with a length of one octet.
		ack.push_back(0x19);
		ack.push_back(static_cast<uint8_t>(full.property));
		// The cast above would have cut a larger identifier down to another property.
		if (full.property > 0xFF)
			FAIL() << "property must fit one octet here";
		ack.push_back(0x3E);
		const Octets value = hex(full.value);
		ack.insert(ack.end(), value.begin(), value.end());
		ack.push_back(0x3F);

		BACnet_Read_Access_Data data{};
		ASSERT_EQ(static_cast<int>(ack.size()), rp_ack_fully_decode_service_request(ack.data(), size(ack), &data));
		ASSERT_NE(nullptr, data.listOfProperties);
		EXPECT_EQ(full.property, data.listOfProperties->propertyIdentifier);
		EXPECT_EQ(nullptr, data.listOfProperties->next);
		size_t index = 0;
		for (const BACnet_Application_Data_Value* link = data.listOfProperties->value; link; link = link->next, ++index)
		{
			// Stops before chain is read past its end if the decoder gives too many values.
			ASSERT_LT(index, full.chain.size());
			EXPECT_EQ(full.chain[index].first, link->tag) << "value " << index;
			EXPECT_EQ(full.chain[index].second >= 0, link->context_specific) << "value " << index;
			if (link->context_specific)
			{
				EXPECT_EQ(full.chain[index].second, link->context_tag) << "value " << index;
			}
		}
		// The loop leaves the number of values in index, so a chain that is too short fails here.
		EXPECT_EQ(full.chain.size(), index);
		// Releases what hangs from the record but not the record itself, which is a local
		// variable.
		rpm_ack_free_all(&data);
	}
}

TEST(ReadProperty, fullDecodeOfAnEmptyListHasNoValueAndNoError)
{
	// The closing tag 3F follows directly on the opening 3E, so the value has no octets.
	const Octets ack = hex("0C 02 00 04 D2 19 98 3E 3F");
	BACnet_Read_Access_Data data{};
	ASSERT_EQ(9, rp_ack_fully_decode_service_request(ack.data(), size(ack), &data));
	ASSERT_NE(nullptr, data.listOfProperties);
	EXPECT_EQ(nullptr, data.listOfProperties->value);
	// A reference without a value could be taken for one with an error; these markers tell the two
	// apart.
	EXPECT_EQ(0xFFFFu, data.listOfProperties->error_class);
	EXPECT_EQ(0xFFFFu, data.listOfProperties->error_code);
	rpm_ack_free_all(&data);
}

TEST(ReadProperty, fullDecodeLeavesWhatItAllocatedToTheCaller)
{
	// In the first and third rows a good Real precedes the fault, so a record may already exist
	// when decoding fails.
	const char* broken[] = {
	    "0C 00 00 00 07 19 55 3E 44 41 AC 00 00 1E 3F",    // a constructed part that never closes
	    "0C 00 00 00 07 19 55 3E 1E 2F 3F",                // closing tag of another number
	    "0C 00 00 00 07 19 55 3E 44 41 AC 00 00 D1 3F",    // a reserved application tag
	};
	for (const char* octets : broken)
	{
		const Octets ack = hex(octets);
		BACnet_Read_Access_Data data{};
		EXPECT_LT(rp_ack_fully_decode_service_request(ack.data(), size(ack), &data), 0) << octets;
		// The client releases the decoded reference and values whatever the result; the sanitizer's leak
		// check fails the test if anything allocated was not linked.
		rpm_ack_free_all(&data);
	}
}

TEST(ReadProperty, decodeIntoTheCallersRoomGivesTheHeapsChainAndReleasesOnlyWhatTheHeapGave)
{
	// The reader's records are taken first, the heap's after them; the chain is the one the heap alone gives,
	// record for record. Released, the room is left alone (the sanitizer reports a free of it) and every heap
	// record goes (its leak check reports one left), also after octets that do not decode.
	const struct
	{
		const char* what;
		const char* ack;
		bool decodes;
	} acks[] = {
	    {"one Real", "0C 00 80 00 01 19 55 3E 44 41 AC 00 00 3F", true},
	    {"a string", "0C 02 00 04 D2 19 4D 3E 75 05 00 54 6F 76 61 3F", true},
	    {"three object identifiers", "0C 02 00 04 D2 19 4C 3E C4 02 00 04 D2 C4 00 00 00 07 C4 00 80 00 03 3F", true},
	    {"an empty list", "0C 02 00 04 D2 19 98 3E 3F", true},
	    {"a reference of context-tagged primitives", "0C 05 00 00 01 19 84 3E 0C 00 00 00 07 19 55 29 02 3C 02 00 04 D2 3F",
	     true},
	    {"an unknown context tag", "0C 00 80 00 01 19 55 3E 1A 12 34 3F", true},
	    {"two values, then a Real of two octets", "0C 00 00 00 07 19 55 3E 44 41 AC 00 00 44 41 AC 00 00 42 41 AC 3F", false},
	};
	for (const auto& a : acks)
	{
		const Octets ack = hex(a.ack);
		BACnet_Read_Property_Data octets{};
		ASSERT_GT(rp_ack_decode_service_request(ack.data(), size(ack), &octets), 0) << a.what;
		// This chain is the expected result for all four room sizes, so it is released only after
		// the inner loop.
		BACnet_Read_Access_Data heap{};
		const int heapResult = rp_ack_decode_value_chain(&octets, &heap);
		// A failed decode still leaves the heap list to be released below.
		ASSERT_EQ(a.decodes, heapResult >= 0) << a.what;
		// The longest chain that decodes has four values: 0 leaves everything to the heap, 1 and 2
		// split the longer chains and 5 holds any of them.
		for (unsigned count : {0u, 1u, 2u, 5u})
		{
			SCOPED_TRACE(std::string(a.what) + ", room of " + std::to_string(count));
			// What was in the room before must not show through.
			BACnet_Application_Data_Value room[5];
			// A record that was not cleared would differ from the heap's in the comparison below.
			std::memset(room, 0xA5, sizeof(room));
			// Deliberately not null: the decoder must overwrite it even when it fails, or the
			// release below would follow an invalid pointer.
			BACnet_Application_Data_Value* first = reinterpret_cast<BACnet_Application_Data_Value*>(1);
			const int result = rp_ack_decode_value_chain_in(&octets, room, count, &first);
			// Both give the value's length on success and the same status on failure.
			EXPECT_EQ(heapResult, result);
			if (a.decodes)
			{
				unsigned index = 0;
				const BACnet_Application_Data_Value* expected = heap.listOfProperties->value;
				// Both chains advance together, record by record.
				for (const BACnet_Application_Data_Value* got = first; got; got = got->next, expected = expected->next, ++index)
				{
					ASSERT_NE(nullptr, expected) << "value " << index << " is more than the heap's chain holds";
					// A record lies in the room exactly when its position is below count. With a
					// room of 2, values 0 and 1 are room[0] and room[1], and value 2 is not.
					EXPECT_EQ(index < count, got == &room[index]) << "value " << index;
					BACnet_Application_Data_Value same = *got;
					// The links of the two chains must differ, so this one is evened out before
					// the records are compared as bytes.
					same.next = expected->next;
					EXPECT_EQ(0, std::memcmp(&same, expected, sizeof(same))) << "value " << index;
				}
				EXPECT_EQ(nullptr, expected) << "the chain ends after " << index << " values";
			}
			// Given the same room and count as the decoder, since that is how room records are
			// told from heap records.
			rp_ack_free_value_chain(first, room, count);
		}
		rpm_ack_free_all(&heap);
	}
}

// The head is allocated so that it can be freed like the records linked to it. The status goes out
// through result, which leaves the list available for release after a failure too.
BACnet_Read_Access_Data* decodeRpmAck(const Octets& octets, int* result)
{
	auto* first = static_cast<BACnet_Read_Access_Data*>(std::calloc(1, sizeof(BACnet_Read_Access_Data)));
	*result = rpm_ack_decode_service_request(octets.data(), size(octets), first);
	return first;
}

TEST(ReadPropertyMultiple, acknowledgementDecodesValuesAndErrors)
{
	int result = 0;
	BACnet_Read_Access_Data* first = decodeRpmAck(parametersOf("read-property-multiple-ack"), &result);
	EXPECT_GT(result, 0);
	// The requested objects come back in order: the analog input in the first record, the device
	// in the next.
	ASSERT_EQ(OBJECT_ANALOG_INPUT, first->object_type);
	const BACnet_Property_Reference* present = first->listOfProperties;
	ASSERT_NE(nullptr, present);
	ASSERT_NE(nullptr, present->value);
	EXPECT_EQ(Sample::REAL_VALUE, present->value->value.real);
	const BACnet_Property_Reference* flags = present->next;
	ASSERT_NE(nullptr, flags);
	ASSERT_NE(nullptr, flags->value);
	// Shows that the second property of the same object was decoded into its own reference.
	EXPECT_TRUE(bitstring_bit(&flags->value->value.bit_string, STATUS_FLAG_FAULT));
	EXPECT_EQ(nullptr, flags->next);
	const BACnet_Read_Access_Data* device = first->next;
	ASSERT_NE(nullptr, device);
	EXPECT_EQ(Sample::DEVICE, device->object_instance);
	const BACnet_Property_Reference* name = device->listOfProperties;
	ASSERT_NE(nullptr, name);
	EXPECT_TRUE(characterstring_ansi_same(&name->value->value.character_string, "Tovak"));
	const BACnet_Property_Reference* unknown = name->next;
	ASSERT_NE(nullptr, unknown);
	EXPECT_EQ(Sample::UNKNOWN_PROPERTY, unknown->propertyIdentifier);
	// A property that could not be read has no value and carries the error class and code from the
	// acknowledgement instead.
	EXPECT_EQ(nullptr, unknown->value);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, unknown->error_class);
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, unknown->error_code);
	EXPECT_EQ(nullptr, device->next);
	freeLikeTheClient(first);
}

TEST(ReadPropertyMultiple, anObjectMayComeBackWithoutResults)
{
	int result = 0;
	// Object 7 has no list of results; the next object identifier follows at once. The octets add
	// up to 5 + 5 + 1 + 2 + 3 + 1 = 17.
	BACnet_Read_Access_Data* first = decodeRpmAck(hex("0C 00 00 00 07 0C 00 00 00 08 1E 29 55 4E 00 4F 1F"), &result);
	EXPECT_EQ(17, result);
	EXPECT_EQ(nullptr, first->listOfProperties);
	ASSERT_NE(nullptr, first->next);
	EXPECT_EQ(8u, first->next->object_instance);
	ASSERT_NE(nullptr, first->next->listOfProperties);
	// The single octet 00 between 4E and 4F is an application-tagged Null, which is a value and
	// not an absent one.
	EXPECT_EQ(BACNET_APPLICATION_TAG_NULL, first->next->listOfProperties->value->tag);
	rpm_ack_free_all(first);
	// The first record survives with its links cleared, so it must still be freed separately.
	EXPECT_EQ(nullptr, first->next);
	std::free(first);
}

TEST(ReadPropertyMultiple, failedDecodeLeavesEverythingLinked)
{
	// The second object's result breaks off inside its value.
	const Octets broken = hex("0C 00 00 00 07 1E 29 55 4E 44 41 AC 00 00 4F 1F 0C 00 00 00 08 1E 29 55 4E 44 41");
	int result = 0;
	BACnet_Read_Access_Data* first = decodeRpmAck(broken, &result);
	EXPECT_LT(result, 0);
	// The second object must be linked before its results are decoded; otherwise nothing would
	// lead to it after the failure and it would leak.
	ASSERT_NE(nullptr, first->next);
	ASSERT_NE(nullptr, first->next->listOfProperties);
	freeLikeTheClient(first);

	// Decodes the same octets into a local record, which freeLikeTheClient must not be given.
	BACnet_Read_Access_Data local{};
	EXPECT_LT(rpm_ack_decode_service_request(broken.data(), size(broken), &local), 0);
	rpm_ack_free_all(&local);
	// No dangling pointers may stay behind in a record that outlives its list.
	EXPECT_EQ(nullptr, local.next);
	EXPECT_EQ(nullptr, local.listOfProperties);
}

TEST(ReadPropertyMultiple, requestRoundTrip)
{
	const Octets request = parametersOf("read-property-multiple");
	BACnet_Read_Access_Data first{};
	ASSERT_EQ(static_cast<int>(request.size()), rpm_decode_service_request(request.data(), size(request), &first));
	uint8_t apdu[MAX_APDU];
	// The invoke id has to match the sample's, because whole APDUs are compared.
	const int length = rpm_encode_apdu(apdu, MAX_APDU, 3, &first);
	EXPECT_EQ(toHex(serviceSample("read-property-multiple").apdu), toHex(apdu, static_cast<size_t>(length)));
	rpm_ack_free_all(&first);
}

TEST(ReadPropertyMultiple, encoderKeepsToItsRoom)
{
	BACnet_Property_Reference present{PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, nullptr, {}, {}, nullptr};
	BACnet_Read_Access_Data input{OBJECT_ANALOG_INPUT, 7, &present, nullptr};
	uint8_t apdu[MAX_APDU];
	const int length = rpm_encode_apdu(apdu, MAX_APDU, 1, &input);
	// Header 4, object 5, opening tag 1, property 2 and closing tag 1. The array index is not sent
	// for BACNET_ARRAY_ALL.
	ASSERT_EQ(13, length);
	// A room of exactly 13 octets is enough; with 12 only the last closing tag is missing, and
	// that must already be an error.
	EXPECT_EQ(13, rpm_encode_apdu(apdu, 13, 1, &input));
	EXPECT_LT(rpm_encode_apdu(apdu, 12, 1, &input), 0);
	// An empty list gives 0 and not a negative status, so a caller that tests only for errors will
	// not notice it.
	EXPECT_EQ(0, rpm_encode_apdu(apdu, MAX_APDU, 1, nullptr));
}

TEST(ReadRange, requestKindsRoundTrip)
{
	const struct
	{
		const char* sample;
		int requestType;
		// Signed, as the count may be negative.
		int32_t count;
	} cases[] = {
	    {"read-range-position", RR_BY_POSITION, 10},
	    {"read-range-sequence", RR_BY_SEQUENCE, Sample::BACKWARDS},
	    {"read-range-time", RR_BY_TIME, 3},
	};
	for (const auto& range : cases)
	{
		SCOPED_TRACE(range.sample);
		const Octets request = parametersOf(range.sample);
		BACnet_Read_Range_Data data{};
		ASSERT_EQ(static_cast<int>(request.size()), rr_decode_service_request(request.data(), size(request), &data));
		EXPECT_EQ(range.requestType, data.RequestType);
		EXPECT_EQ(range.count, data.Count);
		uint8_t apdu[MAX_APDU];
		// Takes the invoke id from the sample's third octet so that the headers agree as well.
		const int length = rr_encode_apdu(apdu, serviceSample(range.sample).apdu[2], &data);
		EXPECT_EQ(toHex(serviceSample(range.sample).apdu), toHex(apdu, static_cast<size_t>(length)));
	}

	// Ends after the property: a request without any range asks for all items.
	const Octets all = hex("0C 05 00 00 01 19 83");
	BACnet_Read_Range_Data data{};
	ASSERT_EQ(7, rr_decode_service_request(all.data(), size(all), &data));
	EXPECT_EQ(RR_READ_ALL, data.RequestType);

	// Holds a range by position (3E to 3F) and one by sequence (6E to 6F); only one may be given.
	const Octets twoRanges = hex("0C 05 00 00 01 19 83 3E 21 01 31 0A 3F 6E 22 03 E8 31 E7 6F");
	EXPECT_LT(rr_decode_service_request(twoRanges.data(), size(twoRanges), &data), 0);

	// Not a request type the encoder knows, so it must refuse it.
	data.RequestType = 3;
	uint8_t apdu[MAX_APDU];
	EXPECT_LT(rr_encode_apdu(apdu, 1, &data), 0);
}

TEST(ReadRange, theCountIsAnInteger16)
{
	const struct
	{
		// The second octet group is the count: 7F FF and 80 00 are the limits of a signed 16-bit
		// integer. 00 80 00 is 32768 and FF 7F FF is -32769, each one step outside. An encoding of
		// three octets is therefore judged by its value and never cut down to two.
		const char* range; // after the object and property
		int result;        // the octets consumed, or a status
		int32_t count;
	} cases[] = {
	    {"3E 21 01 32 7F FF 3F", 14, 32767},
	    {"3E 21 01 32 80 00 3F", 14, -32768},
	    {"6E 21 01 33 00 80 00 6F", BACNET_STATUS_OUT_OF_RANGE, 0},
	    {"3E 21 01 33 FF 7F FF 3F", BACNET_STATUS_OUT_OF_RANGE, 0},
	    {"3E 21 01 34 80 00 00 00 3F", BACNET_STATUS_OUT_OF_RANGE, 0},
	};
	for (const auto& range : cases)
	{
		Octets request = hex("0C 05 00 00 01 19 83");
		const Octets tail = hex(range.range);
		request.insert(request.end(), tail.begin(), tail.end());
		BACnet_Read_Range_Data data{};
		EXPECT_EQ(range.result, rr_decode_service_request(request.data(), size(request), &data)) << range.range;
		// For refused rows this expects the 0 from the initialiser, so no out-of-range count may
		// reach the record.
		EXPECT_EQ(range.count, data.Count) << range.range << ": the record stays as it was when refused";
	}
}

TEST(ReadRange, overheadLeavesRoomForTheItems)
{
	const Octets request = parametersOf("read-range-sequence");
	BACnet_Read_Range_Data data{};
	ASSERT_GT(rr_decode_service_request(request.data(), size(request), &data), 0);
	// Decoding the request also works out how many octets an answer needs around its items.
	ASSERT_GT(data.Overhead, 0);

	// An answer that spends every octet the overhead leaves on items still fits one APDU.
	std::vector<uint8_t> items(static_cast<size_t>(MAX_APDU - data.Overhead), 0x00);
	data.application_data = items.data();
	data.application_data_len = static_cast<int>(items.size());
	// The largest numbers take the most octets, and a request by sequence also sends the first
	// sequence number, so the parts around the items are as long as they can get.
	data.ItemCount = UINT32_MAX;
	data.FirstSequence = UINT32_MAX;
	bitstring_init(&data.ResultFlags);
	bitstring_set_bit(&data.ResultFlags, RESULT_FLAG_MORE_ITEMS, true);
	HeapApdu apdu;
	// Exactly MAX_APDU: a smaller overhead would let the answer overflow, a larger one would waste
	// room.
	EXPECT_EQ(MAX_APDU, rr_ack_encode_apdu(apdu.get(), 1, &data));
}

TEST(ReadRange, firstSequenceOnlyForSequencedRequestsWithItems)
{
	const struct
	{
		int requestType;
		uint32_t items;
		bool sent;
	} cases[] = {{RR_BY_SEQUENCE, 2, true}, {RR_BY_TIME, 2, true}, {RR_BY_POSITION, 2, false},
	             {RR_BY_SEQUENCE, 0, false}, {RR_READ_ALL, 2, false}};
	for (const auto& ack : cases)
	{
		BACnet_Read_Range_Data data{};
		data.object_type = OBJECT_TRENDLOG;
		data.object_property = PROP_LOG_BUFFER;
		data.array_index = BACNET_ARRAY_ALL;
		data.RequestType = ack.requestType;
		data.ItemCount = ack.items;
		// Set in each case, also where it must not be sent, so that 0 after decoding proves the
		// encoder left it out.
		data.FirstSequence = 77;
		bitstring_init(&data.ResultFlags);
		uint8_t apdu[MAX_APDU];
		const int length = rr_ack_encode_apdu(apdu, 1, &data);
		ASSERT_GT(length, 3);
		BACnet_Read_Range_Data decoded{};
		// A complex acknowledgement has a header of three octets, one less than a confirmed
		// request.
		ASSERT_EQ(length - 3, rr_ack_decode_service_request(apdu + 3, static_cast<uint32_t>(length - 3), &decoded));
		EXPECT_EQ(ack.sent ? 77u : 0u, decoded.FirstSequence) << ack.requestType << "/" << ack.items;
		EXPECT_EQ(ack.items, decoded.ItemCount);
		// ItemCount is carried as given and not derived from the data, which is empty here even
		// for two items.
		EXPECT_EQ(0, decoded.application_data_len);
	}
}

TEST(WriteProperty, priorityIsOptionalAndOneToSixteenWhenGiven)
{
	const struct
	{
		// The octet 49 is context tag 4 with one octet, so 10 is priority 16 and 11 is 17. 4A 01
		// 00 is 256, which would turn into 0 if it were narrowed before the range check. 4C
		// announces four octets but three follow, and 59 is tag 5, which the request does not
		// have.
		const char* tail; // after the value
		int priority;     // a status when negative
	} cases[] = {{"", BACNET_NO_PRIORITY},
	             {"49 01", 1},
	             {"49 10", 16},
	             {"49 00", BACNET_STATUS_OUT_OF_RANGE},
	             {"49 11", BACNET_STATUS_OUT_OF_RANGE},
	             {"49 FF", BACNET_STATUS_OUT_OF_RANGE},
	             {"4A 01 00", BACNET_STATUS_OUT_OF_RANGE},
	             {"4C 00 00 00", BACNET_STATUS_ERROR},
	             {"59 01", BACNET_STATUS_ERROR}};
	for (const auto& write : cases)
	{
		Octets request = hex("0C 00 80 00 03 19 55 3E 44 41 AC 00 00 3F");
		const Octets tail = hex(write.tail);
		request.insert(request.end(), tail.begin(), tail.end());
		// On the heap because the record holds the buffer for the value's octets itself.
		auto data = std::make_unique<BACnet_Write_Property_Data>();
		const int result = wp_decode_service_request(request.data(), size(request), data.get());
		if (write.priority < 0)
		{
			// The exact status matters: a priority outside 1 to 16 is told apart from octets that
			// do not decode.
			EXPECT_EQ(write.priority, result) << write.tail;
			continue;
		}
		ASSERT_EQ(static_cast<int>(request.size()), result) << write.tail;
		EXPECT_EQ(write.priority, data->priority);
		// One tag octet and four of the Real; the enclosing 3E and 3F are not counted.
		EXPECT_EQ(5, data->application_data_len);
	}
}

TEST(WriteProperty, valueNeverOverflowsTheRecord)
{
	// A value longer than an APDU cannot be held; decoding it must not write past application_data.
	Octets request = hex("0C 00 80 00 03 19 55 3E 65 FE 05 D0");
	// The octets 65 FE 05 D0 announce an octet string of 0x05D0 = 1488 octets, supplied here in
	// full. With its 4 octets of tag and length the value is 1492 octets long, so it is refused
	// for its size and not for being cut off.
	request.resize(request.size() + 0x05D0, 0x41);
	request.push_back(0x3F);
	auto data = std::make_unique<BACnet_Write_Property_Data>();
	EXPECT_LT(wp_decode_service_request(request.data(), size(request), data.get()), 0);

	data->object_type = OBJECT_ANALOG_VALUE;
	data->array_index = BACNET_ARRAY_ALL;
	// This length passes the encoder's own check on the value, so it is the room left in the APDU
	// that must make it fail.
	data->application_data_len = MAX_APDU;
	HeapApdu apdu;
	EXPECT_LT(wp_encode_apdu(apdu.get(), 1, data.get()), 0);
	// Around the value are the header 4, object 5, property 2 and two enclosing tags: 13 octets.
	// The priority is still 0 from make_unique, which means none and adds nothing.
	data->application_data_len = MAX_APDU - 13;
	EXPECT_EQ(MAX_APDU, wp_encode_apdu(apdu.get(), 1, data.get()));
}

} // namespace

namespace {

TEST(WriteProperty, aCharacterStringWithoutItsCharacterSetIsNoValue)
{
	// A CharacterString's encoding starts with its character set: a tag of no octets is malformed wherever it
	// stands in the value; an empty string (the set alone), a context tag of no octets and an empty octet
	// string are values.
	const struct
	{
		// The octet 70 is application tag 7 with length 0. It must be found after another value,
		// inside a constructed part and after a context tag. In 71 00 the 00 is content and must
		// not be read as a tag. The 10 in 10 70 is a Boolean, whose length field is its value, so
		// no content follows and 70 is the next tag.
		const char* value;
		bool decodes;
	} CASES[] = {
		{"70", false},
		{"21 05 70", false},
		{"0E 70 0F", false},
		{"71 00", true},
		{"09 00 70", false},
		{"0E 08 0F", true},
		{"60", true},
		{"10 70", false},
	};
	for (const auto& c : CASES)
	{
		Octets request = hex("0C 00 80 00 03 19 55 3E");
		const Octets value = hex(c.value);
		request.insert(request.end(), value.begin(), value.end());
		// Closes the value properly, so that the refused rows fail because of the string tag
		// alone.
		request.push_back(0x3F);
		auto data = std::make_unique<BACnet_Write_Property_Data>();
		const int result = wp_decode_service_request(request.data(), size(request), data.get());
		if (c.decodes)
			EXPECT_EQ(static_cast<int>(request.size()), result) << c.value;
		else
			EXPECT_LT(result, 0) << c.value;
	}
}

} // namespace
