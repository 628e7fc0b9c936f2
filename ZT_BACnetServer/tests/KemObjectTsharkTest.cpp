// What served objects answer to ReadProperty, put into acknowledgements with the stack's encoder and dissected
// by tshark, an implementation no one here wrote: no malformed packet, no expert note, and the values shown.

#include "ObjectFixture.h"
#include "TsharkChecks.h"

#include "Objects/KemObjectAnalogOutput.h"
#include "Objects/KemObjectMultiStateInput.h"

#include <gtest/gtest.h>

using namespace ZT::BACnet::Server;
using BACnetTshark::ExpectedField;
using ZT::Test::ObjectFixture;
using ZT::Test::PropertyRow;
using ZT::Test::ReadAnswer;

// Checks that answers read from two served objects survive decoding by an independent
// implementation. The test makes an Analog Output and a Multi-State Input from property rows,
// commands the output, then reads the properties listed in a table. Each answer's octets are
// wrapped into an acknowledgement and framed, and one dissect call handles the collected frames.
// Packet i is then compared with table row i, so frames and table must keep the same order and
// length.
class ObjectAnswersDissected: public ObjectFixture
{
protected:
	/// The ReadProperty acknowledgement of the answer, as the server sends it.
	static BACnetTshark::Octets acknowledgement(KemObject& object, BACNET_PROPERTY_ID property, std::uint32_t index,
		const ReadAnswer& answer)
	{
		BACnet_Read_Property_Data rp = {};
		rp.object_type = object.getObjectType();
		rp.object_instance = static_cast<std::uint32_t>(object.getInstance());
		rp.object_property = property;
		rp.array_index = index;
		// The request struct takes a pointer to writable octets while the answer is const, hence
		// the copy; it has to live until the encoding below is done.
		std::vector<std::uint8_t> value(answer.octets);
		rp.application_data = value.data();
		rp.application_data_len = static_cast<int>(value.size());
		std::uint8_t apdu[MAX_APDU + 32];
		const int length = rp_ack_encode_apdu(apdu, 7, &rp);
		EXPECT_GT(length, 0);
		// EXPECT_GT lets the function go on after a failure, so a negative length is clamped to 0:
		// the result is then empty instead of a range that ends before it begins.
		return BACnetTshark::Octets(apdu, apdu + std::max(length, 0));
	}
};

TEST_F(ObjectAnswersDissected, ComputedAndStoredValuesDissectCleanly)
{
	KemObjectAnalogOutput& output = make<KemObjectAnalogOutput>(1, {{77, std::string("Damper")}, {85, std::string("0")},
		{87, std::nullopt}, {104, std::string("12.5")}, {111, std::nullopt}, {103, std::string("0")},
		{371, std::nullopt}, {117, std::string("98")}});
	KemObjectMultiStateInput& input = make<KemObjectMultiStateInput>(2, {{77, std::string("Mode")},
		{85, std::string("2")}, {74, std::string("3")}, {110, std::string("Off|Auto|On")}, {371, std::nullopt}});
	// With 40 commanded at priority 8, Present_Value has to read 40, not the stored 0 or the
	// Relinquish_Default 12.5.
	ASSERT_TRUE(write(output, PROP_PRESENT_VALUE, ZT::Test::realValue(40), 8).written);

	const struct
	{
		KemObject& object;
		BACNET_PROPERTY_ID property;
		std::uint32_t index;
		std::vector<ExpectedField> expected;
	} cases[] = {
		{output, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "85"}, {"bacapp.present_value.real", "40"}}},
		{output, PROP_PRIORITY_ARRAY, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "87"}}},
		{output, PROP_PRIORITY_ARRAY, 8, {{"", "property Array Index (Unsigned) 8"}}},
		{output, PROP_RELINQUISH_DEFAULT, BACNET_ARRAY_ALL, {{"", "relinquish-default: 12.500000 (Real)"}}},
		{output, PROP_STATUS_FLAGS, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "111"}}},
		{output, PROP_PROPERTY_LIST, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "371"}}},
		{output, PROP_OBJECT_NAME, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "77"}}},
		{input, PROP_STATE_TEXT, BACNET_ARRAY_ALL, {{"bacapp.property_identifier", "110"}}},
		{input, PROP_STATE_TEXT, 0, {{"", "property Array Index (Unsigned) 0"}}},
	};

	std::vector<BACnetTshark::Octets> frames;
	for (const auto& c : cases)
	{
		const ReadAnswer answer = read(c.object, c.property, c.index);
		// Ends the test at a failed read, so that no acknowledgement is built from it.
		ASSERT_GT(answer.result, 0) << c.property;
		frames.push_back(BACnetTshark::frame(acknowledgement(c.object, c.property, c.index, answer), false));
	}
	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(frames);
	// A different count would break the pairing by index, and a surplus packet would read past the
	// end of cases.
	ASSERT_EQ(packets.size(), frames.size());
	for (std::size_t i = 0; i < packets.size(); ++i)
	{
		SCOPED_TRACE(std::to_string(cases[i].property) + "[" + std::to_string(cases[i].index) + "]");
		BACnetTshark::expectNoFault(packets[i]);
		EXPECT_EQ(packets[i].values("bacapp.confirmed_service"), "12");
		BACnetTshark::expectFields(packets[i], cases[i].expected);
	}
}
