//
// HandlerObjectAccessTest.cpp
//
// ReadProperty, ReadPropertyMultiple, WriteProperty and ReadRange served by the stack over loopback for the test
// device table: the values the table holds, the errors it sets, Rejects for what does not decode, Aborts for
// answers that do not fit, and exceptions of the callbacks passing through to the caller.
//

#include "LinkTestSupport.h"
#include "OctetTestSupport.h"
#include "ServerTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/names.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/writeprop.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

constexpr uint32_t GATEWAY = TestDeviceTable::GATEWAY_DEVICE;

// Builds the requests and reduces each answer to a text that a table can hold. The fixtures for
// ReadPropertyMultiple and ReadRange derive from it and add their own requests.
class HandlerObjectAccess : public ServedStackTest
{
protected:
	// Without an index the request is for the whole property. The encoder treats BACNET_ARRAY_ALL
	// as "no index" and sends none, which is why the tests that send that number spell out the
	// octets.
	static Bytes readProperty(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property,
	                          uint32_t index = BACNET_ARRAY_ALL)
	{
		BACnet_Read_Property_Data data{};
		data.object_type = type;
		data.object_instance = instance;
		data.object_property = property;
		data.array_index = index;
		return encodedApdu([&](uint8_t* apdu) { return rp_encode_apdu(apdu, 1, &data); });
	}

	// The value comes as application-tagged octets, for example hex(realHex(25)), and is copied as
	// it stands, so a test can send a wrong type on purpose. It must fit into application_data.
	static Bytes writeProperty(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property,
	                           const Bytes& value, uint8_t priority = BACNET_NO_PRIORITY)
	{
		BACnet_Write_Property_Data data{};
		data.object_type = type;
		data.object_instance = instance;
		data.object_property = property;
		data.array_index = BACNET_ARRAY_ALL;
		std::copy(value.begin(), value.end(), data.application_data);
		data.application_data_len = static_cast<int>(value.size());
		// BACNET_NO_PRIORITY leaves the priority out of the request; the stack then writes at the
		// lowest priority, as the test of commanded values shows.
		data.priority = priority;
		return encodedApdu([&](uint8_t* apdu) { return wp_encode_apdu(apdu, 2, &data); });
	}

	/// The value octets of a ReadProperty-ACK, or the answer's text when it is something else.
	std::string readValue(const Bytes& request, const BACnet_Device_Address* dest = nullptr)
	{
		const Answer answer = ask(request, dest);
		// Errors, Rejects and Aborts come back as text, so one expected column can hold either
		// value octets or a refusal.
		if (answer.kind != "complex-ack")
			return answer.text();
		BACnet_Read_Property_Data data{};
		// A negative length means the acknowledgement did not decode. The distinct text keeps that
		// apart from every expected value.
		if (rp_ack_decode_service_request(answer.parameters.data(), static_cast<uint32_t>(answer.parameters.size()),
		                                  &data) < 0)
			return "undecodable ack";
		return toHex(data.application_data, static_cast<size_t>(data.application_data_len));
	}
};

// A Real takes five octets, the tag 44 and four of IEEE 754 data, so eight are enough. For 1.0 the
// result is "44 3F 80 00 00".
std::string realHex(float value)
{
	uint8_t octets[8];
	return toHex(octets, static_cast<size_t>(encode_application_real(octets, value)));
}

// Encodes the text as the stack should send it. "Test Gateway" becomes 75 0D 00 and its 12
// characters: the length 13 counts the character set octet as well.
std::string textHex(const std::string& text)
{
	BACnet_Character_String string{};
	characterstring_init_ansi(&string, text.c_str());
	uint8_t octets[MAX_APDU];
	return toHex(octets, static_cast<size_t>(encode_application_character_string(octets, &string)));
}

// ---- ReadProperty ---------------------------------------------------------------------------------------------

struct ReadCase
{
	const char* name;
	BACNET_OBJECT_TYPE type;
	uint32_t instance;
	BACNET_PROPERTY_ID property;
	// BACNET_ARRAY_ALL for a request without an index; 0 asks for the size of the array.
	uint32_t index;
	std::string expected; ///< Value octets in hex, or the text of the answer.
};

TEST_F(HandlerObjectAccess, readPropertyAnswersWhatTheTableHolds)
{
	// The object list has five entries: index 0 gives 21 05, an Unsigned 5, and index 6 is the
	// first one beyond the end. Element 2 is C4 00 80 00 01, type 2 (Analog Value) with instance
	// 1.
	const ReadCase cases[] = {
		{"present value", OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL,
		 realHex(TestDeviceTable::SETPOINT_DEFAULT)},
		{"device by wildcard", OBJECT_DEVICE, BACNET_MAX_INSTANCE, PROP_OBJECT_NAME, BACNET_ARRAY_ALL,
		 textHex("Test Gateway")},
		{"array size", OBJECT_DEVICE, GATEWAY, PROP_OBJECT_LIST, 0, "21 05"},
		{"array element", OBJECT_DEVICE, GATEWAY, PROP_OBJECT_LIST, 2, "C4 00 80 00 01"},
		{"unknown object", OBJECT_ANALOG_VALUE, 99, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, "error object/unknown-object"},
		{"unknown property", OBJECT_BINARY_INPUT, TestDeviceTable::DOOR, PROP_PRIORITY_ARRAY, BACNET_ARRAY_ALL,
		 "error property/unknown-property"},
		{"index beyond the array", OBJECT_DEVICE, GATEWAY, PROP_OBJECT_LIST, 6, "error property/invalid-array-index"},
		{"index on a single value", OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, 1,
		 "error property/property-is-not-an-array"},
	};
	for (const ReadCase& c : cases)
		EXPECT_EQ(c.expected, readValue(readProperty(c.type, c.instance, c.property, c.index))) << c.name;
}

TEST_F(HandlerObjectAccess, readPropertyOfTheRoutedDeviceGoesThroughItsNetwork)
{
	const BACnet_Device_Address routed = routedDevice();
	// The request differs from a local one only in its destination address, which selects the
	// device whose objects are read.
	EXPECT_EQ(realHex(TestDeviceTable::METER_VALUE),
	          readValue(readProperty(OBJECT_ANALOG_INPUT, TestDeviceTable::METER, PROP_PRESENT_VALUE), &routed));
	// 02 00 16 2E is type 8, Device, with instance 5678. The answer holds the real instance and
	// not the wildcard that was sent.
	EXPECT_EQ("C4 02 00 16 2E", readValue(readProperty(OBJECT_DEVICE, BACNET_MAX_INSTANCE, PROP_OBJECT_IDENTIFIER),
	                                      &routed))
	    << "the wildcard stands for the routed device";
}

// Calls the APDU handler directly, without a datagram, while the table claims that the request
// came from a routing bus. The answer must then be handed to the table and must not be sent to the
// source address.
TEST_F(HandlerObjectAccess, theAnswerToARequestFromARoutingBusGoesBackToTheBus)
{
	const Bytes request = readProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE);
	BACnet_Device_Address nobody{};
	// Records whatever the stack sends while the request is handled, so that the last check can
	// prove it sent nothing.
	RecordingHooks network;
	table.setRoutedRequest(true);
	// The handler takes a pointer to mutable octets, hence the const_cast. The source address is
	// empty because the answer must not depend on it.
	apdu_handler(&nobody, const_cast<uint8_t*>(request.data()), static_cast<uint16_t>(request.size()));
	// Switched off again before the checks, so that an ASSERT that fails below cannot leave the
	// table in routed mode.
	table.setRoutedRequest(false);
	const std::vector<Bytes> answers = table.takeRoutedResponses();
	ASSERT_EQ(1u, answers.size());
	const Answer answer = answerOf(answers[0]);
	EXPECT_EQ("complex-ack", answer.kind);
	// The acknowledgement repeats the object and the property ahead of the value, so the value is
	// searched for within the parameters.
	EXPECT_NE(std::string::npos, toHex(answer.parameters).find(realHex(TestDeviceTable::SETPOINT_DEFAULT)));
	EXPECT_TRUE(network.takeSent().empty()) << "nothing went onto the network";
}

TEST_F(HandlerObjectAccess, answersThatDoNotFitAreAborted)
{
	const Bytes description = readProperty(OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR, PROP_DESCRIPTION);
	// The 5 extra octets are the tag, three octets of extended length and the character set.
	// Turning the hex text back into octets gives the size to compare.
	EXPECT_EQ(TestDeviceTable::DESCRIPTION_LENGTH + 5, hex(readValue(description)).size()) << "fits 1476 octets";
	// The same request is sent again with a smaller accepted APDU size, so the requester's limit
	// alone turns the answer into an Abort.
	EXPECT_EQ("abort segmentation-not-supported", ask(withMaxApdu(description, 480)).text())
	    << "too long for a requester that takes 480 octets";

	// With the five objects it had, the device now lists 405, and each identifier takes 5 octets:
	// 405 * 5 = 2025. That is more than even a requester taking 1476 octets can receive in one
	// piece.
	table.addAnalogInputs(GATEWAY, 400);
	EXPECT_EQ("abort segmentation-not-supported", ask(readProperty(OBJECT_DEVICE, GATEWAY, PROP_OBJECT_LIST)).text())
	    << "2025 octets of Object_List";
}

TEST_F(HandlerObjectAccess, parametersThatDoNotDecodeAreRejected)
{
	// The requests lose one part after another: first there are no parameters at all, then only
	// the object 0C 00 80 00 01. In the last two the property is there but under tag 2 (29 instead
	// of 19), or complete with a stray FF behind it.
	EXPECT_EQ("reject missing-required-parameter", ask(hex("00 05 01 0C")).text());
	EXPECT_EQ("reject missing-required-parameter", ask(hex("00 05 01 0C 0C 00 80 00 01")).text()) << "no property";
	EXPECT_EQ("reject invalid-tag", ask(hex("00 05 01 0C 0C 00 80 00 01 29 55")).text()) << "property under tag 2";
	EXPECT_EQ("reject invalid-tag", ask(hex("00 05 01 0C 0C 00 80 00 01 19 55 FF")).text()) << "trailing octet";
}

TEST_F(HandlerObjectAccess, anIndexSentAs4294967295IsNoElementAndNotTheWholeArray)
{
	// The records mark "no index" with 4294967295; sent on the wire, it names no element of any array.
	const std::string device = "0C 02 3F FF FF"; // the Device wildcard
	// 19 4C is Object_List, 19 57 Priority_Array and 19 55 Present_Value; 2C FF FF FF FF is the
	// index under tag 2. The row with index 0 is the counter-check: an index that is really sent
	// still works and gives the size, 5.
	const struct
	{
		const char* name;
		std::string request;
		std::string expected;
	} cases[] = {
		{"Object_List", "00 05 01 0C " + device + " 19 4C 2C FF FF FF FF", "error property/invalid-array-index"},
		{"Priority_Array", "00 05 01 0C 0C 00 80 00 01 19 57 2C FF FF FF FF", "error property/invalid-array-index"},
		{"index 0 sent", "00 05 01 0C " + device + " 19 4C 29 00", "21 05"},
		{"write", "00 05 02 0F 0C 00 80 00 01 19 55 2C FF FF FF FF 3E " + realHex(1) + " 3F",
		 "error property/invalid-array-index"},
	};
	// readValue serves the write row too, since it returns the text of anything that is no
	// complex-ack.
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, readValue(hex(c.request))) << c.name;
	const TestObjectRef setpoint{GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};
	// Had the index been taken for "none", the write would have set the value to 1.
	EXPECT_EQ(TestDeviceTable::SETPOINT_DEFAULT, table.presentValue(setpoint)) << "nothing written";
}

TEST_F(HandlerObjectAccess, anExceptionOfTheCallbackReachesTheCallerAndNothingIsAnswered)
{
	table.throwFrom("Device_Read_Property");
	client.send(stack.port(), readProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE));
	// The exception must pass out of serveOnce unchanged. Served by hand, the request shows
	// exactly where it comes out.
	EXPECT_THROW(stack.serveOnce(1000), TestCallbackFailure);
	EXPECT_EQ(0u, client.count(100));
	// Reads the very property whose callback threw. A good answer shows that the failed request
	// left nothing behind that disturbs the stack, and that throwFrom acts only once.
	EXPECT_EQ(realHex(TestDeviceTable::SETPOINT_DEFAULT),
	          readValue(readProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE)))
	    << "the next request is served as usual";
}

// ---- ReadPropertyMultiple -------------------------------------------------------------------------------------

struct RpmResult
{
	BACNET_PROPERTY_ID property;
	std::string result; ///< Value octets in hex or "class/code".
};

// A copy of one decoded record in plain containers, so that it stays valid after the list from the
// decoder has been freed.
struct RpmObject
{
	BACNET_OBJECT_TYPE type;
	uint32_t instance;
	std::vector<RpmResult> results;
};

// Builds the linked lists that the encoder wants from plain vectors, and turns the lists from the
// decoder back into vectors.
class HandlerReadMultiple : public HandlerObjectAccess
{
protected:
	/// Asks for the properties (each with its array index) of each object.
	Answer askMultiple(const std::vector<std::pair<BACnet_Object_Id, std::vector<BACNET_PROPERTY_ID>>>& objects,
	                   unsigned maxApdu = MAX_APDU)
	{
		// Both outer vectors get their full size at once, because the records point into them.
		// Growing them later would move the elements and leave the pointers dangling.
		std::vector<BACnet_Read_Access_Data> records(objects.size());
		std::vector<std::vector<BACnet_Property_Reference>> references(objects.size());
		for (size_t i = 0; i < objects.size(); ++i)
		{
			records[i].object_type = static_cast<BACNET_OBJECT_TYPE>(objects[i].first.type);
			records[i].object_instance = objects[i].first.instance;
			// The inner vector is sized before the address of any element is taken, for the same
			// reason.
			references[i].resize(objects[i].second.size());
			for (size_t p = 0; p < objects[i].second.size(); ++p)
			{
				references[i][p].propertyIdentifier = objects[i].second[p];
				// Each property is asked for as a whole. The test that needs an index writes its
				// request as octets.
				references[i][p].propertyArrayIndex = BACNET_ARRAY_ALL;
				// Links each entry to the one behind it and ends with null: with three properties
				// 0 points to 1, 1 to 2, and 2 to nothing.
				references[i][p].next = p + 1 < references[i].size() ? &references[i][p + 1] : nullptr;
			}
			records[i].listOfProperties = references[i].data();
			records[i].next = i + 1 < records.size() ? &records[i + 1] : nullptr;
		}
		// MAX_APDU bounds the buffer the request is encoded into, while maxApdu is what the
		// requester claims to accept in return. The encoding happens while the vectors still own
		// the linked entries.
		return ask(withMaxApdu(encodedApdu([&](uint8_t* apdu) { return rpm_encode_apdu(apdu, MAX_APDU, 3, records.data()); }),
		                       maxApdu));
	}

	/// The results of a ReadPropertyMultiple-ACK, per object.
	static std::vector<RpmObject> results(const Answer& answer)
	{
		std::vector<RpmObject> objects;
		// The first record lives here and the decoder hangs the others on it. It starts zeroed so
		// that rpm_ack_free_all finds an empty list when nothing was decoded.
		BACnet_Read_Access_Data first{};
		if (answer.kind != "complex-ack" ||
		    rpm_ack_decode_service_request(answer.parameters.data(), static_cast<uint32_t>(answer.parameters.size()),
		                                   &first) < 0)
		{
			// A decoder that fails halfway may have attached entries already, so they are freed on
			// this path too. The caller gets an empty list, which its ASSERT on the size then
			// stops.
			rpm_ack_free_all(&first);
			ADD_FAILURE() << "no ReadPropertyMultiple-ACK: " << answer.text();
			return objects;
		}
		for (const BACnet_Read_Access_Data* record = &first; record; record = record->next)
		{
			RpmObject object{record->object_type, record->object_instance, {}};
			for (const BACnet_Property_Reference* p = record->listOfProperties; p; p = p->next)
			{
				std::string result;
				// A property without a value carries an error instead. The loop below then has
				// nothing to run over, so the result stays "class/code".
				if (!p->value)
					result = std::string(bactext_error_class_name(p->error_class)) + "/" +
					         bactext_error_code_name(p->error_code);
				for (const BACnet_Application_Data_Value* v = p->value; v; v = v->next)
				{
					uint8_t octets[MAX_APDU];
					// An array comes as several values, whose octets are joined by single spaces;
					// the first one gets no space in front.
					result += (result.empty() ? "" : " ") +
					          toHex(octets, static_cast<size_t>(bacapp_encode_application_data(octets, v)));
				}
				object.results.push_back({p->propertyIdentifier, result});
			}
			objects.push_back(object);
		}
		// Everything was copied into strings and vectors before this point, so no result refers to
		// the freed list.
		rpm_ack_free_all(&first);
		return objects;
	}

	static std::vector<BACNET_PROPERTY_ID> properties(const RpmObject& object)
	{
		std::vector<BACNET_PROPERTY_ID> ids;
		for (const RpmResult& result : object.results)
			ids.push_back(result.property);
		return ids;
	}

	static const BACnet_Object_Id SETPOINT_ID;
};

const BACnet_Object_Id HandlerReadMultiple::SETPOINT_ID{OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};

TEST_F(HandlerReadMultiple, allRequiredAndOptionalExpandToTheObjectsLists)
{
	// The order counts, because the vectors are compared as a whole and the stack answers in the
	// order of the object's lists.
	const std::vector<BACNET_PROPERTY_ID> required = {
		PROP_OBJECT_IDENTIFIER, PROP_OBJECT_NAME, PROP_OBJECT_TYPE, PROP_PRESENT_VALUE, PROP_STATUS_FLAGS,
		PROP_EVENT_STATE, PROP_OUT_OF_SERVICE, PROP_UNITS, PROP_PROPERTY_LIST};
	const std::vector<BACNET_PROPERTY_ID> optional = {PROP_PRIORITY_ARRAY, PROP_RELINQUISH_DEFAULT, PROP_COV_INCREMENT};
	// ALL must give the required properties, then the optional ones, then the proprietary one,
	// which belongs to neither of the other two lists.
	std::vector<BACNET_PROPERTY_ID> all = required;
	all.insert(all.end(), optional.begin(), optional.end());
	all.push_back(static_cast<BACNET_PROPERTY_ID>(PROP_PROPRIETARY_RANGE_MIN));

	// The same object is named three times in one request, and each mention must get its own list
	// of results.
	const std::vector<RpmObject> answered =
	    results(askMultiple({{SETPOINT_ID, {PROP_ALL}}, {SETPOINT_ID, {PROP_REQUIRED}}, {SETPOINT_ID, {PROP_OPTIONAL}}}));
	ASSERT_EQ(3u, answered.size());
	EXPECT_EQ(all, properties(answered[0])) << "ALL, the proprietary property included";
	EXPECT_EQ(required, properties(answered[1]));
	EXPECT_EQ(optional, properties(answered[2]));
	// Present_Value is the fourth of the required properties, hence index 3. The last entry is the
	// proprietary property, an Unsigned 7.
	EXPECT_EQ(realHex(TestDeviceTable::SETPOINT_DEFAULT), answered[0].results[3].result);
	EXPECT_EQ("21 07", answered[0].results.back().result);
}

TEST_F(HandlerReadMultiple, eachPropertyCarriesItsValueOrItsError)
{
	// A failing property does not end the request: the object behind the unknown one is still
	// answered. For the unknown object there are no lists to expand, so ALL itself comes back as
	// the property that carries the error.
	const std::vector<RpmObject> answered = results(askMultiple({
		{SETPOINT_ID, {PROP_PRESENT_VALUE, PROP_POLARITY}},
		{{OBJECT_ANALOG_INPUT, 77}, {PROP_PRESENT_VALUE, PROP_ALL}},
		{{OBJECT_DEVICE, BACNET_MAX_INSTANCE}, {PROP_OBJECT_NAME}},
	}));
	ASSERT_EQ(3u, answered.size());
	EXPECT_EQ(realHex(TestDeviceTable::SETPOINT_DEFAULT), answered[0].results[0].result);
	EXPECT_EQ("property/unknown-property", answered[0].results[1].result);
	EXPECT_EQ("object/unknown-object", answered[1].results[0].result);
	EXPECT_EQ(PROP_ALL, answered[1].results[1].property);
	EXPECT_EQ("object/unknown-object", answered[1].results[1].result);
	EXPECT_EQ(GATEWAY, answered[2].instance) << "the wildcard answers with the device's own instance";
	EXPECT_EQ(textHex("Test Gateway"), answered[2].results[0].result);
}

TEST_F(HandlerReadMultiple, anIndexSentAs4294967295IsAnErrorOfThatPropertyAlone)
{
	// Between 1E and 1F stand two properties: 09 57, Priority_Array, with the index 1C FF FF FF
	// FF, and 09 55, Present_Value, without one. The first must fail and the second still give its
	// value.
	const std::vector<RpmObject> answered =
	    results(ask(hex("00 05 01 0E 0C 00 80 00 01 1E 09 57 1C FF FF FF FF 09 55 1F")));
	ASSERT_EQ(1u, answered.size());
	ASSERT_EQ(2u, answered[0].results.size());
	EXPECT_EQ(PROP_PRIORITY_ARRAY, answered[0].results[0].property);
	EXPECT_EQ("property/invalid-array-index", answered[0].results[0].result);
	EXPECT_EQ(realHex(TestDeviceTable::SETPOINT_DEFAULT), answered[0].results[1].result);
}

TEST_F(HandlerReadMultiple, answersThatDoNotFitAreAborted)
{
	const BACnet_Object_Id outsideAir{OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR};
	// The same request passes at the full APDU size and is aborted at 480 octets, so only the
	// requester's limit makes the difference.
	EXPECT_EQ("complex-ack", askMultiple({{outsideAir, {PROP_ALL}}}).kind);
	EXPECT_EQ("abort segmentation-not-supported", askMultiple({{outsideAir, {PROP_ALL}}}, 480).text());
	// The name alone would fit, but the list of 405 objects does not. The whole answer is aborted,
	// without sending the part that was already encoded.
	table.addAnalogInputs(GATEWAY, 400);
	EXPECT_EQ("abort segmentation-not-supported",
	          askMultiple({{{OBJECT_DEVICE, GATEWAY}, {PROP_OBJECT_NAME, PROP_OBJECT_LIST}}}).text());
}

TEST_F(HandlerReadMultiple, malformedRequestsAreRejectedAndExceptionsPassThrough)
{
	EXPECT_EQ("reject missing-required-parameter", ask(hex("00 05 01 0E")).text());
	// The list opened by 1E never gets its 1F. The next requests close it but leave it empty, once
	// for the only object and once behind an object that is complete.
	EXPECT_EQ("reject invalid-tag", ask(hex("00 05 01 0E 0C 00 80 00 01 1E 09 55")).text()) << "list not closed";
	EXPECT_EQ("reject missing-required-parameter", ask(hex("00 05 01 0E 0C 00 80 00 01 1E 1F")).text())
	    << "an object without properties";
	EXPECT_EQ("reject missing-required-parameter", ask(hex("00 05 01 0E 0C 00 80 00 01 1E 09 55 1F 0C 00 80 00 01 1E 1F")).text())
	    << "a second object without properties";

	// The request that follows is valid, so it is fully decoded before the callback throws in the
	// middle of building the answer.
	table.throwFrom("Device_Read_Property");
	const BACnet_Object_Id setpoint = SETPOINT_ID;
	// One reference and one record are linked by hand, since this request has to be sent without
	// waiting for an answer. Both must live until encodedApdu has run.
	std::vector<BACnet_Property_Reference> reference(1);
	reference[0].propertyIdentifier = PROP_ALL;
	reference[0].propertyArrayIndex = BACNET_ARRAY_ALL;
	BACnet_Read_Access_Data record{static_cast<BACNET_OBJECT_TYPE>(setpoint.type), setpoint.instance,
	                               reference.data(), nullptr};
	client.send(stack.port(), encodedApdu([&](uint8_t* apdu) { return rpm_encode_apdu(apdu, MAX_APDU, 4, &record); }));
	EXPECT_THROW(stack.serveOnce(1000), TestCallbackFailure) << "the decoded request is released on the way";
	EXPECT_EQ(0u, client.count(100));
}

// ---- WriteProperty --------------------------------------------------------------------------------------------

TEST_F(HandlerObjectAccess, writePropertyCommandsAtTheGivenPriority)
{
	const TestObjectRef setpoint{GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};
	// Priority 8 is used because it differs from the lowest one, so a write that ignores the
	// priority would land in the wrong slot.
	EXPECT_EQ("simple-ack",
	          ask(writeProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, hex(realHex(25)), 8))
	              .text());
	EXPECT_EQ(realHex(25), toHex(table.priorityArraySlot(setpoint, 8)));
	EXPECT_EQ(25.0f, table.presentValue(setpoint));
	// 00 is an application-tagged Null. With slot 8 empty and no other slot commanded, the present
	// value falls back to the relinquish default.
	EXPECT_EQ("simple-ack",
	          ask(writeProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, hex("00"), 8)).text());
	EXPECT_TRUE(table.priorityArraySlot(setpoint, 8).empty()) << "NULL relinquishes the slot";
	EXPECT_EQ(TestDeviceTable::SETPOINT_DEFAULT, table.presentValue(setpoint));
	EXPECT_EQ("simple-ack",
	          ask(writeProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, hex(realHex(19))))
	              .text());
	// A write without a priority goes to slot 16, the lowest.
	EXPECT_EQ(realHex(19), toHex(table.priorityArraySlot(setpoint, BACNET_MAX_PRIORITY))) << "no priority given";
}

TEST_F(HandlerObjectAccess, writePropertyRefusalsComeBackAsErrorsOrRejects)
{
	struct WriteCase
	{
		const char* name;
		Bytes request;
		std::string expected;
	};
	// Priorities 0 and 256 are written as octets because writeProperty cannot express them: 0
	// means "none given" there, and 256 does not fit uint8_t. Sent as 4A 01 00, 256 would turn
	// into 0 if it were cut to one octet before the range check.
	const WriteCase cases[] = {
		{"read-only", writeProperty(OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR, PROP_PRESENT_VALUE, hex(realHex(1))),
		 "error property/write-access-denied"},
		{"wrong type", writeProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, hex("21 05")),
		 "error property/invalid-data-type"},
		{"unknown object", writeProperty(OBJECT_ANALOG_VALUE, 9, PROP_PRESENT_VALUE, hex(realHex(1))),
		 "error object/unknown-object"},
		{"duplicate name", writeProperty(OBJECT_BINARY_INPUT, TestDeviceTable::DOOR, PROP_OBJECT_NAME, hex(textHex("Outside Air"))),
		 "error property/duplicate-name"},
		{"priority 17", writeProperty(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, hex(realHex(1)), 17),
		 "reject parameter-out-of-range"},
		// Priority 0 is the record's mark for "none given"; sent, it is out of range and writes nothing.
		{"priority 0", hex("00 05 02 0F 0C 00 80 00 01 19 55 3E " + realHex(1) + " 3F 49 00"),
		 "reject parameter-out-of-range"},
		{"priority 256", hex("00 05 02 0F 0C 00 80 00 01 19 55 3E " + realHex(1) + " 3F 4A 01 00"),
		 "reject parameter-out-of-range"},
		{"no value", hex("00 05 02 0F 0C 00 80 00 01 19 55"), "reject missing-required-parameter"},
		{"value not closed", hex("00 05 02 0F 0C 00 80 00 01 19 55 3E 21 05"), "reject invalid-tag"},
	};
	const TestObjectRef setpoint{GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};
	for (const WriteCase& c : cases)
		EXPECT_EQ(c.expected, ask(c.request).text()) << c.name;
	EXPECT_EQ(TestDeviceTable::SETPOINT_DEFAULT, table.presentValue(setpoint));
	// Slot 16 is where a write without a valid priority would have ended up, so it has to be empty
	// as well.
	EXPECT_TRUE(table.priorityArraySlot(setpoint, BACNET_MAX_PRIORITY).empty());
}

// ---- ReadRange ------------------------------------------------------------------------------------------------

class HandlerReadRange : public HandlerObjectAccess
{
protected:
	// The reference is used for requests by position or sequence number, while a request by time
	// uses a fixed date, 1 January 2024. A negative count reads backwards from the reference.
	Answer askRange(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property, int requestType,
	                uint32_t reference = 1, int32_t count = 0)
	{
		BACnet_Read_Range_Data data{};
		data.object_type = type;
		data.object_instance = instance;
		data.object_property = property;
		data.array_index = BACNET_ARRAY_ALL;
		data.RequestType = requestType;
		if (requestType == RR_BY_TIME)
			datetime_set_values(&data.Range.RefTime, 2024, 1, 1, 0, 0, 0, 0);
		else
			data.Range.RefIndex = reference;
		data.Count = count;
		return ask(encodedApdu([&](uint8_t* apdu) { return rr_encode_apdu(apdu, 5, &data); }));
	}

	// Uses EXPECT because the fatal ASSERT macros need a function that returns void. If the answer
	// is no acknowledgement, the failure is reported and a zeroed record comes back.
	static BACnet_Read_Range_Data decoded(const Answer& answer)
	{
		BACnet_Read_Range_Data data{};
		EXPECT_EQ("complex-ack", answer.kind) << answer.text();
		if (answer.kind == "complex-ack")
		{
			EXPECT_GT(rr_ack_decode_service_request(answer.parameters.data(),
			                                        static_cast<uint32_t>(answer.parameters.size()), &data),
			          0);
		}
		return data;
	}
};

TEST_F(HandlerReadRange, theLogBufferIsReadByPositionOrWhole)
{
	// Asks for items 1 to 5. The first-item flag must be set and the last-item flag clear, as the
	// log holds more than five records.
	const Answer firstFive = askRange(OBJECT_TRENDLOG, TestDeviceTable::LOG, PROP_LOG_BUFFER, RR_BY_POSITION, 1, 5);
	BACnet_Read_Range_Data data = decoded(firstFive);
	EXPECT_EQ(5u, data.ItemCount);
	EXPECT_TRUE(bitstring_bit(&data.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	EXPECT_FALSE(bitstring_bit(&data.ResultFlags, RESULT_FLAG_LAST_ITEM));
	// Guards the comparison below, which takes the first 56 characters: one record of 19 octets,
	// two digits each, with 18 spaces between them. In it 7C is the year 124 after 1900, and 2C 41
	// 30 00 00 is the Real 11 under context tag 2.
	ASSERT_GT(data.application_data_len, 0);
	// The first record: 1 January 2024 00:00, real value 11.
	EXPECT_EQ("0E A4 7C 01 01 01 B4 00 00 00 00 0F 1E 2C 41 30 00 00 1F",
	          toHex(data.application_data, static_cast<size_t>(data.application_data_len)).substr(0, 56));

	// A request without a range returns the whole log, so both ends are reached and both flags are
	// set.
	data = decoded(askRange(OBJECT_TRENDLOG, TestDeviceTable::LOG, PROP_LOG_BUFFER, RR_READ_ALL));
	EXPECT_EQ(TestDeviceTable::LOG_RECORDS, data.ItemCount);
	EXPECT_TRUE(bitstring_bit(&data.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	EXPECT_TRUE(bitstring_bit(&data.ResultFlags, RESULT_FLAG_LAST_ITEM));
}

TEST_F(HandlerReadRange, theAddressBindingsAreReadByRange)
{
	BACnet_Device_Address bound{};
	bound.mac_len = 6;
	bound.mac[0] = 10;
	bound.mac[5] = 1;
	// The count of 1 below needs this to be the only binding in the cache. The request asks for
	// ten items, so it also shows that a count beyond the end gives what is there.
	address_add(4711, MAX_APDU, &bound);
	const BACnet_Read_Range_Data data =
	    decoded(askRange(OBJECT_DEVICE, GATEWAY, PROP_DEVICE_ADDRESS_BINDING, RR_BY_POSITION, 1, 10));
	EXPECT_EQ(1u, data.ItemCount);
}

TEST_F(HandlerReadRange, countsBeyondInteger16AreRejectedAndEveryOtherRangeIsAnswered)
{
	// Integer16 runs from -32768 to 32767, so 32768 is the first count refused. Item 1 counted
	// backwards gives one item; item 3 forwards gives all but the first two. For the reference
	// 4294967295 with count 32767, the end of the range would wrap round to 32765 in 32 bits and
	// could wrongly look like part of the log.
	const struct
	{
		uint32_t reference;
		int32_t count;
		std::string expected; ///< The items' count, or the answer's text.
	} cases[] = {
		{1, INT32_MIN, "reject parameter-out-of-range"},
		{1, INT32_MAX, "reject parameter-out-of-range"},
		{1, 32768, "reject parameter-out-of-range"},
		{1, -32768, "1"},
		{TestDeviceTable::LOG_RECORDS, -32768, std::to_string(TestDeviceTable::LOG_RECORDS)},
		{3, 32767, std::to_string(TestDeviceTable::LOG_RECORDS - 2)},
		{0x80000000u, -5, "0"},
		{0xFFFFFFFFu, -32768, "0"},
		{0xFFFFFFFFu, 32767, "0"},
	};
	for (const auto& c : cases)
	{
		const std::string range = std::to_string(c.reference) + " " + std::to_string(c.count);
		const Answer log = askRange(OBJECT_TRENDLOG, TestDeviceTable::LOG, PROP_LOG_BUFFER, RR_BY_POSITION, c.reference,
		                            c.count);
		EXPECT_EQ(c.expected, log.kind == "complex-ack" ? std::to_string(decoded(log).ItemCount) : log.text())
		    << "Log_Buffer " << range;
		const Answer bindings =
		    askRange(OBJECT_DEVICE, GATEWAY, PROP_DEVICE_ADDRESS_BINDING, RR_BY_POSITION, c.reference, c.count);
		// The bindings list has another length than the log, so only the kind of answer is
		// compared. The rejected counts must give the same Reject for both properties.
		EXPECT_EQ(c.expected.find("reject") == 0 ? c.expected : "complex-ack", bindings.text())
		    << "Device_Address_Binding " << range;
	}
}

TEST_F(HandlerReadRange, refusalsComeBackAsErrors)
{
	struct RangeCase
	{
		const char* name;
		BACNET_OBJECT_TYPE type;
		uint32_t instance;
		BACNET_PROPERTY_ID property;
		int requestType;
		std::string expected;
	};
	// The rows separate the reasons for a refusal: a list that is not read by time, a property
	// that exists but is no list, a property the object lacks, and an object that does not exist.
	const RangeCase cases[] = {
		{"by time", OBJECT_TRENDLOG, TestDeviceTable::LOG, PROP_LOG_BUFFER, RR_BY_TIME,
		 "error services/optional-functionality-not-supported"},
		{"not a list", OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, PROP_PRESENT_VALUE, RR_READ_ALL,
		 "error services/property-is-not-a-list"},
		{"unknown property", OBJECT_TRENDLOG, TestDeviceTable::LOG, PROP_PRIORITY_ARRAY, RR_READ_ALL,
		 "error property/unknown-property"},
		{"unknown object", OBJECT_TRENDLOG, 9, PROP_LOG_BUFFER, RR_READ_ALL, "error object/unknown-object"},
	};
	for (const RangeCase& c : cases)
		EXPECT_EQ(c.expected, askRange(c.type, c.instance, c.property, c.requestType).text()) << c.name;
}

TEST_F(HandlerReadRange, anExceptionOfTheItemEncoderReachesTheCaller)
{
	// This point lies deeper than the property callback: the exception starts while the items of
	// the range are being encoded and has to pass through the ReadRange handler.
	table.throwFrom("logBufferRange");
	BACnet_Read_Range_Data data{};
	data.object_type = OBJECT_TRENDLOG;
	data.object_instance = TestDeviceTable::LOG;
	data.object_property = PROP_LOG_BUFFER;
	data.array_index = BACNET_ARRAY_ALL;
	data.RequestType = RR_READ_ALL;
	// Built and sent by hand instead of through askRange, so that serveOnce can be called inside
	// EXPECT_THROW.
	client.send(stack.port(), encodedApdu([&](uint8_t* apdu) { return rr_encode_apdu(apdu, 6, &data); }));
	EXPECT_THROW(stack.serveOnce(1000), TestCallbackFailure);
	EXPECT_EQ(0u, client.count(100));
}

} // namespace
