// Constructed values kept as their encoding (BACnetProduction): what each production accepts and refuses, input
// cut short or nested without end, and the value an empty production writes.

#include "ComplexValueCheck.h"
#include "ValueSamples.h"

#include "ZT_BACnet/DataType/BACnetProduction.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZT::BACnet::DataType::BACnetProduction;

namespace {

// Decodes from a heap buffer of exactly the input's size, so that a memory checker can notice a
// read past the end, which spare capacity in a string could hide. Empty input is passed as a null
// pointer with size 0. Returns what decode() returns: the octets taken, or -1.
int decodeHex(BACnetProduction& value, const std::string& hex)
{
	const std::string octets = ZT::Test::octetsOf(hex);
	std::vector<unsigned char> exact(octets.begin(), octets.end());
	return value.decode(exact.empty() ? nullptr : exact.data(), static_cast<unsigned int>(exact.size()));
}

} // namespace

TEST(Production, TakesOneProductionAndLeavesWhatFollows)
{
	// In "19050c0c000000" the 19 is context tag 1 with one octet of content, so the time stamp
	// ends after 2 octets and the rest belongs to the next value. A name and value takes 0a0078, 3
	// octets, and the real 4441ac0000, 5 more, which makes 8. A daily schedule counts its
	// enclosing tags too: 1 + 5 for the time + 2 for the value + 1 = 9.
	const struct
	{
		const char* what;
		BACnetDataType type;
		std::string hex;
		int taken;  // -1: refused
	} cases[] = {
		{"a time stamp by sequence number", BACNET_DT_TIME_STAMP, "1905", 2},
		{"a time stamp followed by the next", BACNET_DT_TIME_STAMP, "19050c0c000000", 2},
		{"a time stamp under a tag it has not", BACNET_DT_TIME_STAMP, "3905", -1},
		{"a date-time time stamp without its closing tag", BACNET_DT_TIME_STAMP, "2ea47c060106b40c000000", -1},
		{"a date-time time stamp closed by another tag", BACNET_DT_TIME_STAMP, "2ea47c060106b40c0000001f", -1},
		{"a name and value followed by the next name", BACNET_DT_NAME_VALUE, "0a00784441ac00000a0079", 8},
		{"a name without value", BACNET_DT_NAME_VALUE, "0a00790a0078", 3},
		{"a name whose value is context-tagged", BACNET_DT_NAME_VALUE, "0a00781c41ac0000", 3},
		{"a name as an application string", BACNET_DT_NAME_VALUE, "720078", -1},
		{"a client COV increment of the default", BACNET_DT_CLIENT_COV, "00", 1},
		{"a client COV increment as unsigned", BACNET_DT_CLIENT_COV, "2105", -1},
		{"a value source of an object", BACNET_DT_VALUE_SOURCE, "1e1c000000011f", 7},
		{"a value source of an object without its identifier", BACNET_DT_VALUE_SOURCE, "1e1f", -1},
		{"a shed level of an empty real", BACNET_DT_SHED_LEVEL, "28", -1},
		{"a daily schedule with a value of another type", BACNET_DT_DAILY_SCHEDULE, "0eb40c00000021050f", 9},
		{"a daily schedule with a time missing", BACNET_DT_DAILY_SCHEDULE, "0e2105b40c0000000f", -1},
		{"an event parameter kept as sent", BACNET_DT_EVENT_PARAMETER, "5e091e1c000000001f5f", -1},
		{"an event parameter of nested parts", BACNET_DT_EVENT_PARAMETER, "5e0e09011f0f5f", -1},
		{"an event parameter of balanced parts", BACNET_DT_EVENT_PARAMETER, "5e0e09010f1e1f5f", 8},
		{"an event parameter of an unknown algorithm", BACNET_DT_EVENT_PARAMETER, "6e091e6f", -1},
		{"an any value of one real", BACNET_DT_ANY, "4441ac00004442000000", 5},
		{"an any value of a context value", BACNET_DT_ANY, "1c41ac0000", 5},
		{"an any value of an enclosed group", BACNET_DT_ANY, "3e21053f2106", 4},
		{"an any value of a reserved tag", BACNET_DT_ANY, "d0", -1},
		{"an any value of a closing tag", BACNET_DT_ANY, "3f", -1},
	};
	for (const auto& c: cases)
	{
		// A new value for each row, so nothing kept from an earlier one can make the size check
		// below pass.
		BACnetProduction value(c.type);
		EXPECT_EQ(c.taken, decodeHex(value, c.hex)) << c.what;
		// The value keeps exactly the octets it took, without those that follow, and keeps none
		// after a refusal.
		EXPECT_EQ(c.taken < 0 ? 0u : static_cast<std::size_t>(c.taken), value.getOctets().size()) << c.what;
	}
}

TEST(Production, InputCutShortIsRefusedWithoutReadingBeyondIt)
{
	// Every prefix of every sample, each in a buffer of its own size: a prefix is refused or is itself a whole
	// production, which then decodes to the same length again.
	for (const auto& sample: ZT::Test::constructedSamples())
	{
		const BACnetDataType type = static_cast<BACnetDataType>(sample.first);
		// Types with a class of their own are left out, because the BACnetProduction constructor
		// throws for them.
		if (!BACnetProduction::isProduction(type))
			continue;
		// Each sample brings two encodings, and both are cut at every length.
		for (const std::string& hex: {sample.second.first, sample.second.second})
		{
			const std::string octets = ZT::Test::octetsOf(hex);
			// Runs from no octets at all up to and including the full length, where the sample has
			// to be taken whole.
			for (std::size_t length = 0; length <= octets.size(); ++length)
			{
				std::vector<unsigned char> prefix(octets.begin(), octets.begin() + static_cast<long>(length));
				BACnetProduction value(type);
				const int taken = value.decode(prefix.empty() ? nullptr : prefix.data(),
					static_cast<unsigned int>(length));
				if (length == octets.size())
				{
					EXPECT_EQ(static_cast<int>(length), taken) << sample.first << ": " << hex;
				}
				// Refused, or nothing taken: there is no production to decode a second time.
				if (taken <= 0)
					continue;
				// Stops the test before the length is used below: a count above the prefix's size
				// would make the second decode itself read beyond the buffer.
				ASSERT_LE(static_cast<std::size_t>(taken), length);
				// Decoding only the octets that were taken shows that the result did not depend on
				// what came after them.
				BACnetProduction again(type);
				EXPECT_EQ(taken, again.decode(prefix.data(), static_cast<unsigned int>(taken))) << sample.first;
			}
		}
	}
}

TEST(Production, NestingWithoutEndIsRefused)
{
	// Opening tags as deep as an APDU allows, never closed, and then closed once too often.
	std::string deep;
	// 3e is the one-octet opening tag of context 3, so this makes 1400 octets with as many levels.
	// A decoder has to get through that depth without exhausting its stack.
	for (int i = 0; i < 1400; ++i)
		deep += "3e";
	std::string closed = deep;
	// 1401 closing tags against 1400 opening ones: the balanced part is 2800 octets long, and the
	// last 3f has to stay unread.
	for (int i = 0; i < 1401; ++i)
		closed += "3f";
	for (const BACnetDataType type: {BACNET_DT_ANY, BACNET_DT_EVENT_PARAMETER, BACNET_DT_ACTION_LIST})
	{
		// The same object decodes both inputs, so the refusal of the first must not disturb the
		// second.
		BACnetProduction value(type);
		EXPECT_EQ(-1, decodeHex(value, deep)) << type;
		// An enclosed group is the any value, or what event parameters of algorithm 3 enclose.
		EXPECT_EQ(type == BACNET_DT_ACTION_LIST ? -1 : 2800, decodeHex(value, closed)) << type;
	}
}

TEST(Production, AnEmptyValueWritesNothingAndShowsAsNull)
{
	// A default time stamp holds no octets, yet it still reports its type.
	const ZT::BACnet::DataType::BACnetTimeStamp empty;
	EXPECT_EQ("", ZT::Test::encodedHex(empty));
	EXPECT_EQ(BACNET_DT_TIME_STAMP, empty.getBACnetDataType());
	const std::string xml = ZT::Test::markupDocument(ZT::Test::MarkupFormat::XML,
		[&](ZT::BACnet::WS::MarkupFactory& factory) { empty.markup(factory, "stamp", false); });
	EXPECT_NE(std::string::npos, xml.find("<Null name=\"stamp\" value=\"\"/>")) << xml;

	EXPECT_FALSE(BACnetProduction::isProduction(BACNET_DT_DATE_TIME)) << "held by a class of its own";
	// Braces are needed here: with parentheses the statement would be read as the declaration of a
	// variable with that name.
	EXPECT_THROW(BACnetProduction{BACNET_DT_DATE_TIME}, Poco::InvalidArgumentException);

	// The hexadecimal text form is the base's, read through decode().
	ZT::BACnet::DataType::BACnetTimeStamp stamp;
	EXPECT_TRUE(stamp.setString("1905"));
	EXPECT_EQ("1905", ZT::Test::encodedHex(stamp));
	// 39 is context tag 3, which is not among the choices of a time stamp (0 to 2). The refusal
	// that decode() gives as -1 arrives as false here.
	EXPECT_FALSE(stamp.setString("3905"));
}
