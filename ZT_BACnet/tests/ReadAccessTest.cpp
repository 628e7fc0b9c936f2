// The read-access and property-value types: the wire form of property references, building references and
// property values from chains of decoded values, the stack's read-access records in both directions (the
// results typed by the property catalogue of a real database), the operations these types do not offer, and
// the trend-log upload mark.

#include "ComplexValueCheck.h"
#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyValue.h"
#include "ZT_BACnet/DataType/Error.h"
#include "ZT_BACnet/DataType/ReadAccessResult.h"
#include "ZT_BACnet/DataType/ReadAccessSpecification.h"
#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"

#include <bacnet-stack/records.h>

#include <Poco/DateTime.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetComplex;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetPropertyReference;
using ZT::BACnet::DataType::BACnetPropertyValue;
using ZT::BACnet::DataType::Error;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::DataType::ReadAccessResult;
using ZT::BACnet::DataType::ReadAccessSpecification;
using ZT::BACnet::DataType::Proprietary::Vendor4242::BACnetTrendLogLastUploaded;
using ZT::Test::encodedHex;
using ZT::Test::octetsOf;
using ZT::Test::ValueChain;

namespace {

// The pointer refers to the string's own storage, so the string has to outlive the decode call.
// This is why the tests keep the octets in a named variable.
const unsigned char* octets(const std::string& bytes)
{
	return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Narrows to the unsigned int that the decode functions take as length. The inputs here are a few
// octets long.
unsigned int size(const std::string& bytes)
{
	return static_cast<unsigned int>(bytes.size());
}

TEST(PropertyReference, EncodesPropertyAndIndexAtItsContextTags)
{
	struct Case
	{
		// The tag of the property identifier. The index goes at the next one: with 2 here, the
		// index is at context tag 3.
		unsigned int contextTag;
		BACNET_PROPERTY_ID property;
		// BACNET_ARRAY_ALL writes no index at all, while 0 is an index like others and is written
		// as 1900.
		unsigned int index;
		// In "29573910", 29 is context tag 2 with one octet, 57 is property 87, 39 is context tag
		// 3 with one octet, and 10 is index 16. Property 512 does not fit into one octet, so its
		// tag octet is 0a, for two octets of content.
		const char* hex;
	};
	const Case cases[] = {
		{0, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, "0955"},
		{0, PROP_PRESENT_VALUE, 3, "09551903"},
		{2, PROP_PRIORITY_ARRAY, 16, "29573910"},
		{0, static_cast<BACNET_PROPERTY_ID>(512), 0, "0a02001900"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.hex);
		const BACnetPropertyReference reference(c.property, c.index, c.contextTag);
		EXPECT_EQ(c.hex, encodedHex(reference));

		// The reader is told the context tag beforehand, because decode() accepts the property
		// only at the tag that it was constructed with.
		BACnetPropertyReference decoded(c.contextTag);
		const std::string bytes = octetsOf(c.hex);
		EXPECT_EQ(static_cast<int>(bytes.size()), decoded.decode(octets(bytes), size(bytes)));
		EXPECT_EQ(c.property, decoded.getPropertyIdentifier());
		EXPECT_EQ(c.index, decoded.getArrayIndex());
	}
}

TEST(PropertyReference, DecodesTheIndexOnlyAtTheNextContextTag)
{
	// Starts with another property and with index 7, so the checks below fail if decoding leaves
	// either of them in place.
	BACnetPropertyReference reference(PROP_OBJECT_NAME, 7, 2);
	// Property 85 at context tag 2, then a context tag 4 that belongs to whatever follows.
	const std::string followed = octetsOf("29554901");
	// 49 is context tag 4, but an index would have to be at 3. Only the two octets of the property
	// are taken.
	EXPECT_EQ(2, reference.decode(octets(followed), size(followed)));
	EXPECT_EQ(PROP_PRESENT_VALUE, reference.getPropertyIdentifier());
	// A missing index is reset to "no index"; the 7 from the constructor must not survive.
	EXPECT_EQ(BACNET_ARRAY_ALL, reference.getArrayIndex());

	// 09 is context tag 0 where this reference expects 2. The property is mandatory, so this is an
	// error and not an absent value.
	const std::string otherTag = octetsOf("0955");
	EXPECT_EQ(-1, reference.decode(octets(otherTag), size(otherTag)));
	// 39 is the right tag for the index and promises one octet of content, but the input ends
	// there. Cut input is refused, not treated as a reference without index.
	const std::string cutIndex = octetsOf("295539");
	EXPECT_EQ(-1, reference.decode(octets(cutIndex), size(cutIndex))) << "an index without its content";
}

TEST(PropertyReference, DecodeContextNeedsMatchingTags)
{
	struct Case
	{
		const char* hex;
		int expected;
	};
	// The reference itself uses tag 0 and is enclosed in a pair of tag 2, 2e and 2f. The first row
	// counts both: 1 + 4 + 1 = 6. The others close with a wrong tag, open with a wrong tag, or
	// enclose nothing although the property is mandatory.
	const Case cases[] = {
		{"2e09551903" "2f", 6},
		{"2e0955" "3f", -1},
		{"3e0955" "3f", -1},
		{"2e2f", -1},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.hex);
		BACnetPropertyReference reference(0);
		const std::string bytes = octetsOf(c.hex);
		EXPECT_EQ(c.expected, reference.decodeContext(octets(bytes), size(bytes), 2));
	}
}

TEST(PropertyReference, BuildsFromAChain)
{
	// Property, index and one value that no longer belongs to the reference. The index is
	// recognised by context tag 1, one above the reference's own tag 0.
	ValueChain indexed;
	indexed.add([](DataApplicationValue& v) { v.setEnum(PROP_PRESENT_VALUE); });
	indexed.addContext(1, [](DataApplicationValue& v) { v.setUInt(3); });
	indexed.add([](DataApplicationValue& v) { v.setReal(1.5f); });
	const DataApplicationValue* next = nullptr;
	// The constructor reports through next the first value it did not use, so a caller can
	// continue reading from there.
	const BACnetPropertyReference withIndex(indexed.first(), &next, 0);
	EXPECT_EQ(PROP_PRESENT_VALUE, withIndex.getPropertyIdentifier());
	EXPECT_EQ(3u, withIndex.getArrayIndex());
	EXPECT_EQ(indexed.at(2), next);

	ValueChain unindexed;
	// The property may also come as an unsigned value, not only as an enumerated one.
	unindexed.add([](DataApplicationValue& v) { v.setUInt(PROP_OBJECT_NAME); });
	// Context tag 2 is not the index's tag 1, so this value is left in the chain and next points
	// to it.
	unindexed.addContext(2, [](DataApplicationValue& v) { v.setUInt(3); });
	const BACnetPropertyReference withoutIndex(unindexed.first(), &next, 0);
	EXPECT_EQ(PROP_OBJECT_NAME, withoutIndex.getPropertyIdentifier());
	EXPECT_EQ(BACNET_ARRAY_ALL, withoutIndex.getArrayIndex());
	EXPECT_EQ(unindexed.at(1), next);

	ValueChain real;
	// 85 is the number of the present value, but a real is refused as a property identifier
	// whatever its number. This case passes no place for the next value either.
	real.add([](DataApplicationValue& v) { v.setReal(85); });
	EXPECT_THROW(BACnetPropertyReference(real.first(), nullptr, 0), Poco::AssertionViolationException);
}

TEST(PropertyValue, BuildsValueAndPriorityFromAChain)
{
	// Two property values one behind the other: the first has a value and a priority at context
	// tag 3, the second has an index at context tag 1 and two values but no priority.
	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setEnum(PROP_PRESENT_VALUE); });
	chain.add([](DataApplicationValue& v) { v.setReal(21.5f); });
	chain.addContext(3, [](DataApplicationValue& v) { v.setUInt(8); });
	chain.add([](DataApplicationValue& v) { v.setEnum(PROP_PRIORITY_ARRAY); });
	chain.addContext(1, [](DataApplicationValue& v) { v.setUInt(2); });
	chain.add([](DataApplicationValue& v) { v.setUInt(1); });
	chain.add([](DataApplicationValue& v) { v.setUInt(2); });

	const DataApplicationValue* next = nullptr;
	const BACnetPropertyValue first(chain.first(), &next);
	EXPECT_EQ(PROP_PRESENT_VALUE, first.getPropertyIdentifier());
	EXPECT_EQ(8, first.getPriority());
	EXPECT_EQ(21.5f, first.getValue().getReal(false));
	// An assertion and not an expectation, because next is dereferenced right below.
	ASSERT_EQ(chain.at(3), next);

	// next is both the start of this read and the place for its result. That works because the
	// reference to the element is bound before the constructor overwrites the pointer.
	const BACnetPropertyValue second(*next, &next);
	EXPECT_EQ(PROP_PRIORITY_ARRAY, second.getPropertyIdentifier());
	EXPECT_EQ(2u, second.getArrayIndex());
	// -1 is how a missing priority is reported.
	EXPECT_EQ(-1, second.getPriority());
	std::vector<DataApplicationValue> values;
	second.getValue().getBACnetPrimitives(values);
	// The index was taken off the front, so only the values 1 and 2 are left.
	ASSERT_EQ(2u, values.size());
	// Null says that the chain is used up.
	EXPECT_EQ(nullptr, next);

	// Given no place to report the next value, the constructor takes only the reference: the value
	// stays null although the chain holds 21.5 behind the property.
	const BACnetPropertyValue referenceOnly(chain.first(), nullptr);
	EXPECT_EQ(PROP_PRESENT_VALUE, referenceOnly.getPropertyIdentifier());
	EXPECT_EQ(BACNET_DT_NULL, referenceOnly.getValue().getType());
}

TEST(PropertyValue, HasNoWireFormOfItsOwn)
{
	const BACnetPropertyValue value(BACnetPropertyReference(PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, 5),
		ValueContainer(), 8);
	// The tag 5 of the reference passed in is not taken over.
	EXPECT_EQ(0u, value.getContextTag());
	unsigned char buffer[BACnetComplex::MAX_ENCODING];
	// Encoding and the text form throw here, whereas the types in the next test answer with -1 and
	// an empty text.
	EXPECT_THROW(value.encode(buffer), Poco::NotImplementedException);
	std::string text;
	EXPECT_THROW(value.getString(text), Poco::NotImplementedException);

	BACnetPropertyValue decoded;
	// An empty pair of tags is accepted and its two octets are counted. As soon as there is
	// content between the tags, as below, the result is -1.
	const std::string empty = octetsOf("2e2f");
	EXPECT_EQ(2, decoded.decodeContext(octets(empty), size(empty), 2));
	const std::string full = octetsOf("2e0955" "2f");
	EXPECT_EQ(-1, decoded.decodeContext(octets(full), size(full), 2));
}

TEST(ReadAccessTypes, OperationsTheyDoNotOffer)
{
	// Each maker returns a value of a type whose codec (and with it the text form) is not available.
	const std::vector<std::function<std::unique_ptr<BACnetComplex>()>> makers = {
		[] { return std::make_unique<ReadAccessSpecification>(ObjectIdentifier(5)); },
		[] { return std::make_unique<ReadAccessResult>(ObjectIdentifier(5)); },
		[] { return std::make_unique<Error>(ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY); },
	};
	const std::string bytes = octetsOf("0955");
	// The calls go through the base class, as code that only knows a BACnetComplex makes them.
	// Such code has to get a refusal and not an exception.
	for (const auto& make: makers)
	{
		std::unique_ptr<BACnetComplex> value = make();
		SCOPED_TRACE(value->getBACnetDataType());
		unsigned char buffer[BACnetComplex::MAX_ENCODING];
		EXPECT_EQ(-1, value->encode(buffer));
		EXPECT_EQ(-1, value->decode(octets(bytes), size(bytes)));
		// Filled beforehand, so a getString() that handed the text back untouched would fail the
		// check.
		std::string text = "stale";
		EXPECT_EQ("", value->getString(text));
		EXPECT_FALSE(value->setString("0955"));
	}
	Error error(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT);
	unsigned char buffer[BACnetComplex::MAX_ENCODING];
	// The forms enclosed in a context tag are refused as well, and the failed decode leaves the
	// error class as it was.
	EXPECT_EQ(-1, error.encodeContext(buffer, 3));
	EXPECT_EQ(-1, error.decodeContext(octets(bytes), size(bytes), 0));
	EXPECT_EQ(ERROR_CLASS_OBJECT, error.getError().errorClass);

	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setReal(1); });
	// Preset to the first element, which makes a change of the pointer by the constructor visible.
	const DataApplicationValue* next = chain.at(0);
	EXPECT_EQ(0u, static_cast<uint32_t>(ReadAccessSpecification(chain.first(), &next).getObjectIdentifier()));
	EXPECT_EQ(chain.at(0), next) << "nothing is reported";
}

TEST(ReadAccessSpecification, MakesAndFreesTheStackRecord)
{
	ReadAccessSpecification access(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 7));
	access.addPropertyReference(BACnetPropertyReference(PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, 0));
	access.addPropertyReference(BACnetPropertyReference(PROP_OBJECT_NAME, 4, 0));

	BACnet_Read_Access_Data stale{};
	BACnet_Read_Access_Data record{};
	// The record is given a link beforehand to show that get() sets next to null itself and does
	// not keep what the caller left there.
	record.next = &stale;
	// Creates one list node per property reference. They belong to the record from here on and
	// have to be released with freeRAS(), which happens at the end of this test.
	access.get(record);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, record.object_type);
	EXPECT_EQ(7u, record.object_instance);
	EXPECT_EQ(nullptr, record.next);
	ASSERT_NE(nullptr, record.listOfProperties);
	// Refers into the record's list, so it must not be used after freeRAS().
	const BACnet_Property_Reference& present = *record.listOfProperties;
	EXPECT_EQ(PROP_PRESENT_VALUE, present.propertyIdentifier);
	EXPECT_EQ(BACNET_ARRAY_ALL, present.propertyArrayIndex);
	EXPECT_EQ(nullptr, present.value);
	ASSERT_NE(nullptr, present.next);
	EXPECT_EQ(PROP_OBJECT_NAME, present.next->propertyIdentifier);
	EXPECT_EQ(4u, present.next->propertyArrayIndex);
	EXPECT_EQ(nullptr, present.next->next);

	// Read back into a read access that already holds a reference: the record's are appended.
	ReadAccessSpecification copy;
	copy.addPropertyReference(BACnetPropertyReference(PROP_UNITS, BACNET_ARRAY_ALL, 0));
	// Assigning from a record replaces the object identifier but adds to the references: one was
	// there and two come from the record, which makes 3, with the object name last.
	copy = record;
	EXPECT_EQ(static_cast<uint32_t>(access.getObjectIdentifier()),
		static_cast<uint32_t>(copy.getObjectIdentifier()));
	ASSERT_EQ(3u, copy.getPropertyReferences().size());
	EXPECT_EQ(PROP_OBJECT_NAME, copy.getPropertyReferences()[2].getPropertyIdentifier());

	// A second record chained behind the first is deleted with all nodes; the first stays with none.
	record.next = new BACnet_Read_Access_Data{};
	// This read access has no references, so it leaves the list null, and the get() after it can
	// fill the same record without losing nodes.
	ReadAccessSpecification(ObjectIdentifier(1)).get(*record.next);
	copy.get(*record.next);
	ReadAccessSpecification::freeRAS(record);
	EXPECT_EQ(nullptr, record.listOfProperties);
	EXPECT_EQ(nullptr, record.next);

	// Without references no node is created, so this record needs no freeRAS().
	BACnet_Read_Access_Data untouched{};
	ReadAccessSpecification(ObjectIdentifier(1)).get(untouched);
	EXPECT_EQ(nullptr, untouched.listOfProperties);
}

class ReadAccessResultTest: public ::testing::Test
	/// A decoded acknowledgement record for one object, built node by node, against the real catalogue.
{
protected:
	// Appends a node and links the previous one to it. The node starts without an array index and
	// marked as free of errors; the returned reference lets a test set an error or an index
	// afterwards.
	BACnet_Property_Reference& addNode(BACNET_PROPERTY_ID property, BACnet_Application_Data_Value* value)
	{
		// Each node is allocated by itself, so its address stays valid for the links and for
		// returned references while the vector grows.
		nodes.push_back(std::make_unique<BACnet_Property_Reference>());
		BACnet_Property_Reference& node = *nodes.back();
		node.propertyIdentifier = property;
		node.propertyArrayIndex = BACNET_ARRAY_ALL;
		node.value = value;
		node.error_class = DataError::ERROR_CLASS_NONE;
		node.error_code = DataError::ERROR_CODE_NONE;
		// Only from the second node on is there a predecessor, and size() - 2 would wrap around
		// with a single one.
		if (nodes.size() > 1)
			nodes[nodes.size() - 2]->next = &node;
		record.listOfProperties = nodes.front().get();
		return node;
	}

	// Stores the values and chains them in their order. The vector is moved into its final place
	// before the links are set, because they point at its elements.
	BACnet_Application_Data_Value* addValues(std::vector<BACnet_Application_Data_Value> chain)
	{
		values.push_back(std::make_unique<std::vector<BACnet_Application_Data_Value>>(std::move(chain)));
		std::vector<BACnet_Application_Data_Value>& stored = *values.back();
		// Written as index + 1 < size() because size() - 1 would wrap around for an empty vector.
		// The last element keeps the null link that make() gave it.
		for (size_t index = 0; index + 1 < stored.size(); ++index)
			stored[index].next = &stored[index + 1];
		return stored.data();
	}

	// Sets a value through the C++ class and returns it as the stack's plain structure. The link
	// is cleared so that only addValues() decides what follows what.
	static BACnet_Application_Data_Value make(const std::function<void(DataApplicationValue&)>& set)
	{
		DataApplicationValue value;
		set(value);
		BACnet_Application_Data_Value plain = value;
		plain.next = nullptr;
		return plain;
	}

	// Declared first, so it exists before the other members and is destroyed after them. The
	// results are typed by its catalogue.
	ZT::Test::TestDatabase db;
	// Points into the nodes and values below, which own the memory. It must therefore not be
	// passed to freeRAS(), which would delete the nodes a second time.
	BACnet_Read_Access_Data record{};
	std::vector<std::unique_ptr<BACnet_Property_Reference>> nodes;
	std::vector<std::unique_ptr<std::vector<BACnet_Application_Data_Value>>> values;
};

TEST_F(ReadAccessResultTest, TypesEachResultByTheCatalogue)
{
	record.object_type = OBJECT_TRENDLOG;
	record.object_instance = 3;
	addNode(PROP_OBJECT_NAME, addValues({make([](DataApplicationValue& v) { v.setCharString("Log"); })}));
	// A refused property has no value, only the error class and code set below in place of the "no
	// error" marks.
	BACnet_Property_Reference& refused = addNode(static_cast<BACNET_PROPERTY_ID>(9999), nullptr);
	refused.error_class = ERROR_CLASS_PROPERTY;
	refused.error_code = ERROR_CODE_UNKNOWN_PROPERTY;
	// Two separate values, an object identifier and a property, which the catalogue's type for
	// this property joins into a single reference.
	addNode(PROP_LOG_DEVICE_OBJECT_PROPERTY, addValues({
		make([](DataApplicationValue& v) {
			v.setObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 7));
		}),
		make([](DataApplicationValue& v) { v.setEnum(PROP_PRESENT_VALUE); })}));
	addNode(static_cast<BACNET_PROPERTY_ID>(4000), addValues({
		make([](DataApplicationValue& v) { v.setUInt(5); }),
		make([](DataApplicationValue& v) { v.setUInt(6); })}));
	addNode(PROP_EVENT_TIME_STAMPS, nullptr).propertyArrayIndex = 2; // an empty answer: "no error" marked
	// The catalogue expects a date-time here, and the device answers with a real.
	addNode(PROP_START_TIME, addValues({make([](DataApplicationValue& v) { v.setReal(3.5f); })}));

	// Begins with another object, to show that the assignment takes the identifier from the
	// record.
	ReadAccessResult result(ObjectIdentifier(99));
	result = record;
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(OBJECT_TRENDLOG, 3),
		static_cast<uint32_t>(result.getObjectIdentifier()));
	const std::vector<BACnetPropertyValue>& results = result.getResults();
	// The checks below index the results, so a wrong count has to end the test here. Every node
	// gives one result, including the refused one and the empty one.
	ASSERT_EQ(6u, results.size());

	std::string name;
	EXPECT_EQ("Log", results[0].getValue().getCharString(name));
	EXPECT_EQ(BACNET_DT_CHARACTER_STRING, results[0].getValue().getType());

	// The error is held as the property's value: its type says error, while the application tag is
	// null.
	const ValueContainer& error = results[1].getValue();
	EXPECT_EQ(BACNET_DT_ERROR, error.getType());
	EXPECT_EQ(BACNET_APPLICATION_TAG_NULL, error.getTag());
	EXPECT_EQ(0, error.getStructure());
	Error held;
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, error.getValue(held).getError().errorCode);
	EXPECT_EQ(9999u, static_cast<unsigned int>(results[1].getPropertyIdentifier()));
	EXPECT_EQ(-1, results[1].getPriority());

	BACnetDeviceObjectPropertyReference reference;
	results[2].getValue().getValue(reference);
	EXPECT_EQ(BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, results[2].getValue().getType());
	EXPECT_EQ(PROP_PRESENT_VALUE, reference.getPropertyIdentifier());
	EXPECT_EQ(7u, reference.getObjectIdentifier().getInstance());

	// A property the catalogue does not know keeps its values under their own tag.
	EXPECT_EQ(BACNET_DT_UNSIGNED, results[3].getValue().getType());
	EXPECT_EQ(1, results[3].getValue().getStructure());

	// Neither a value nor an error gives a null value, and the index 2 of the request is still
	// reported.
	EXPECT_EQ(BACNET_DT_NULL, results[4].getValue().getType());
	EXPECT_EQ(2u, results[4].getArrayIndex());

	// A device that answers another type than the catalogue's date-time: the value keeps its own tag.
	EXPECT_EQ(BACNET_DT_REAL, results[5].getValue().getType());
	EXPECT_EQ(3.5f, results[5].getValue().getReal(false));
}

// The value comes first here, so the real's type must not carry over to the refused property after
// it.
TEST_F(ReadAccessResultTest, AnErrorAfterAValueStaysAnError)
{
	record.object_type = OBJECT_ANALOG_INPUT;
	record.object_instance = 1;
	addNode(PROP_PRESENT_VALUE, addValues({make([](DataApplicationValue& v) { v.setReal(21.5f); })}));
	BACnet_Property_Reference& refused = addNode(PROP_DESCRIPTION, nullptr);
	refused.error_class = ERROR_CLASS_PROPERTY;
	refused.error_code = ERROR_CODE_UNKNOWN_PROPERTY;

	ReadAccessResult result;
	result = record;
	ASSERT_EQ(2u, result.getResults().size());
	EXPECT_EQ(BACNET_DT_REAL, result.getResults()[0].getValue().getType());
	EXPECT_EQ(BACNET_DT_ERROR, result.getResults()[1].getValue().getType());

	// get() is not offered for results: it returns the record it was given, the same object, and
	// leaves the list null.
	BACnet_Read_Access_Data unchanged{};
	EXPECT_EQ(&unchanged, &result.get(unchanged));
	EXPECT_EQ(nullptr, unchanged.listOfProperties);
}

TEST(TrendLogLastUploaded, RoundTripsInLocalTime)
{
	// Has to stay in force for the whole test, as the moment becomes local time in the encoding
	// and is turned back when it is read.
	const ZT::Test::ScopedTimeZone zone("<+14>-14");
	const ObjectIdentifier log = ObjectIdentifier::createObjectIdentifier(OBJECT_TRENDLOG, 12);
	const ObjectIdentifier device = ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 4242);
	// Chosen so that fourteen hours change the day, the month and the year: 23:59:59 on 31
	// December becomes 13:59:59 on 1 January 2024.
	const Poco::Timestamp uploaded = Poco::DateTime(2023, 12, 31, 23, 59, 59, 994).timestamp();
	const BACnetTrendLogLastUploaded mark(log, device, uploaded);
	EXPECT_EQ(BACNET_DT_TREND_LOG_LAST_UPLOADED, mark.getBACnetDataType());

	// Device [0], object [1], then 2024-01-01 (a Monday) 13:59:59.99 local time.
	EXPECT_EQ("0c02001092" "1c0500000c" "a47c010101" "b40d3b3b63", encodedHex(mark));

	std::string text;
	mark.getString(text);
	BACnetTrendLogLastUploaded read;
	ASSERT_TRUE(read.setString(text));
	EXPECT_TRUE(mark == read);
	// A BACnet time counts hundredths of a second, so 994 milliseconds come back as 990, and the
	// two marks still compare equal.
	EXPECT_EQ(Poco::DateTime(2023, 12, 31, 23, 59, 59, 990).timestamp(), read.getUploaded());

	// Two hexadecimal digits per octet: the two identifiers take 5 octets each, and 4 more digits
	// leave the date with its tag and the year only.
	const std::string bytes = octetsOf(text.substr(0, 10 * 2 + 4));
	BACnetTrendLogLastUploaded truncated;
	EXPECT_LT(truncated.decode(octets(bytes), size(bytes)), 0);
	const std::string bad = octetsOf("3e");
	EXPECT_LT(truncated.decode(octets(bad), size(bad)), 0);
}

TEST(TrendLogLastUploaded, RefusesADateTimeThatNamesNoMoment)
{
	// A peer's mark whose date or time has an unspecified (255) or impossible field: decoding must refuse
	// it instead of building a local time from it.
	const struct
	{
		const char* dateTime;
		const char* what;
	} cases[] = {
		{"a4ff010101" "b40d3b3b63", "unspecified year"},
		{"a47cff0101" "b40d3b3b63", "unspecified month"},
		{"a47c01ff01" "b40d3b3b63", "unspecified day"},
		{"a47c010101" "b4ff3b3b63", "unspecified hour"},
		{"a47c010101" "b40d3bff63", "unspecified second"},
		{"a47c021e01" "b40d3b3b63", "30 February"},
	};
	for (const auto& c: cases)
	{
		// The identifiers in front are valid, so a refusal can only come from the date or the
		// time. In the last row, 021e, each field is within its range by itself, and only the
		// length of February rules the date out.
		const std::string bytes = octetsOf(std::string("0c02001092" "1c0500000c") + c.dateTime);
		BACnetTrendLogLastUploaded mark;
		EXPECT_LT(mark.decode(octets(bytes), size(bytes)), 0) << c.what;
	}
}

} // namespace
