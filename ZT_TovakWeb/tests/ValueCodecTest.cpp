// The codec of typed values that configuration rows keep as text, on a real database revised from
// db/dbRevisions.sql: a request value is encoded, its text stored in an app property instance through the
// entity engine, read back through the list read and written as CSML by a real markup writer.

#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"

#include <Poco/RemotingNG/JSONRPC/JSONParser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ZT::BACnet::ValueContainer;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::TovakWeb::BACnetWS::Database;
using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;
using Instance = ZT::Apps::Entity::ApAppPropertyInstance;

namespace {

// A body need not be an object: the tests also pass bare strings such as "21.5" and the word null.
JSValue::Ptr parse(const std::string& json)
{
	std::istringstream in(json);
	JSONParser parser(in);
	return parser.parse();
}

enum class Writer { JSON, XML, PLAIN };

std::string csml(Writer kind, std::string text, int dataType, int structure)
	/// The value written as the member of an outer element, the way a row's markup writes it.
{
	// Declared before the writer that is built on it, so the stream is destroyed last.
	std::ostringstream out;
	std::unique_ptr<MarkupFactory> writer;
	if (kind == Writer::XML)
		writer.reset(new ZT::BACnet::WS::MarkupFactoryXML(out, false, false));
	else if (kind == Writer::PLAIN)
		writer.reset(new ZT::BACnet::WS::MarkupFactoryPLAIN(out, false, false));
	else
		writer.reset(new ZT::BACnet::WS::MarkupFactoryJSON(out, false, false));
	// The value needs an open element to become a member of; this outer one gives the braces
	// around "value" in the expected JSON.
	writer->markup(MarkupFactory::BASE_OBJECT, "row", std::string(), false, false, BACNET_DT_NULL, true);
	BaseHandlerHelper::decodeValue(*writer, text, dataType, structure, false);
	// The outer element has to be closed and the writer flushed before the stream is read, or the
	// text could lack its end.
	writer->closeOpenMarkup();
	writer->flush();
	return out.str();
}

/// An app with one property per data type and form; each property has a value row of one instance that holds
/// "OLD" until a write stores another text.
class ValueCodecTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		// App 900 and its instance 950 are the parents that the rows made by property() refer to.
		exec("INSERT INTO ap_app (id_ap_app, name) VALUES (900, 'codec');"
			"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app) VALUES (950, 900)");
	}

	int property(int dataType, int structure)
		/// A new property of the data type and structure with its value row; returns the property's key.
	{
		// The one key serves as property key, own parent, identifier and key of the value row.
		// write() and stored() rely on this when they use it for either table.
		const int key = 1000 + _next++;
		exec("INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, "
			"structure) VALUES (" + std::to_string(key) + ", 900, " + std::to_string(key) + ", " + std::to_string(key)
			+ ", " + std::to_string(dataType) + ", " + std::to_string(structure) + ");"
			"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, "
			"id_ap_app_property, value) VALUES (" + std::to_string(key) + ", 950, " + std::to_string(key) + ", 'OLD')");
		return key;
	}

	bool write(int key, const std::string& body)
		/// What an entity wrapper does with a request value: codec by the property's definition, then the
		/// container's text stored through the entity engine. False, nothing stored, for a refused value.
	{
		// Both are read back from the property's row instead of being passed in, so the test
		// depends on the stored definition as a request does.
		const int dataType = Database::getBACnetDataTypeFromAppPropertyID(key);
		const int structure = Database::getStructureFromAppPropertyID(key);
		ValueContainer container;
		// A list goes to the complex encoder whatever its element type. Character strings (7) with
		// structure 1 are encoded there, and 1080, which has no codec, is refused there; with
		// structure 0 type 7 takes the primitive branch.
		if (BaseHandlerHelper::isDataTypeImplemented(dataType) || structure > 0)
		{
			// The encoder gets the text stored so far, because a trend-log list is merged with it:
			// its order survives a write. On a new property this is "OLD".
			const std::string stored = Database::getValueFromAppPropertyInstanceID(std::to_string(key));
			try
			{
				container = BaseHandlerHelper::encodeComplexValue(parse(body), dataType, structure, stored);
			}
			catch (const Poco::Exception&)
			{
				// Leaves before the update, so a refused value cannot touch the row. Only Poco
				// exceptions count as a refusal; another kind would fail the test.
				return false;
			}
		}
		else
		{
			container = BaseHandlerHelper::encodePrimitiveValue(parse(body)->getText());
		}
		// From here both branches are alike: the container renders its own text, and that text is
		// what the column holds.
		std::string text;
		container.getText(text);
		Instance row(false);
		row.setPK(key, false);
		row.setVar(Instance::_COL_VALUE, text, true);
		return Database::updateAppPropertyInstance(row, key);
	}

	std::string stored(int key)
		/// The stored text, read through the list read of the app property instances.
	{
		std::vector<Instance> rows;
		// Filters by property, which yields a single row because property() creates one instance
		// row for each key.
		Database::getAllAppPropertyInstances(rows, "property-identifier eq " + std::to_string(key));
		EXPECT_EQ(1u, rows.size());
		// The size check above does not stop the function, so the empty case is caught before
		// front() would read from an empty vector.
		return rows.empty() ? std::string() : rows.front().vars[Instance::_COL_VALUE].toString();
	}

	// Decodes what the database holds, not what was sent, so a fault in storing shows up here as
	// well.
	std::string shown(int key, Writer kind = Writer::JSON)
	{
		return csml(kind, stored(key), Database::getBACnetDataTypeFromAppPropertyID(key),
			Database::getStructureFromAppPropertyID(key));
	}

private:
	// GoogleTest builds a new fixture for each test, so the keys start at 1000 again in each.
	int _next = 0;
};

// One request body with the text it must be stored as and the JSON it must be shown as. A null
// stored text leaves that step unchecked.
struct RoundTrip
{
	const char* what;
	int dataType;
	int structure;
	const char* body;
	const char* stored;
	const char* shown;
};

} // namespace

// What is shown may differ from what was sent. An array index of -1 is not stored and so not
// shown. A device that cannot be read is dropped and appears as 1023,4194303. A list numbered from
// 0 with an unusable element comes back numbered from 1 without a gap. The offset +05:00 of an
// upload time is ignored: 10:00:00 returns as 10:00:00Z.
TEST_F(ValueCodecTest, EveryDataTypeRoundTripsFromRequestThroughTheStoredTextToCsml)
{
	// Expected octets by hand from ASHRAE 135 clause 20.2; the object identifier 8,1 packs to 02000001.
	const std::vector<RoundTrip> cases{
		{"object-property reference", 1060, 0, R"({"object-identifier":"8,1","property-identifier":"85"})",
			"0C020000011955",
			R"({"value":{"object-identifier":"8,1","property-identifier":"85"}})"},
		{"object-property reference with digit grouping and an index",
			1060, 0, R"({"object-identifier":"8,1","property-identifier":"1,000","property-array-index":"2"})",
			"0C02000001" "1A03E8" "2902",
			R"({"value":{"object-identifier":"8,1","property-identifier":"1000","property-array-index":"2"}})"},
		{"device-object-property reference, members as $value objects", 1028, 0,
			R"({"object-identifier":{"$value":"0,5"},"property-identifier":{"$value":"85"},)"
			R"("property-array-index":{"$value":"-1"},"device-identifier":{"$value":"8,1234"}})",
			"0C00000005" "1955" "3C020004D2",
			R"({"value":{"object-identifier":"0,5","property-identifier":"85","device-identifier":"8,1234"}})"},
		{"device-object-property reference without device", 1028, 0,
			R"({"object-identifier":"0,5","property-identifier":"85","device-identifier":"nonsense"})",
			"0C000000051955",
			R"({"value":{"object-identifier":"0,5","property-identifier":"85","device-identifier":"1023,4194303"}})"},
		{"device-object references, a list numbered from 1", 1029, 1,
			R"({"1":{"object-identifier":"0,1"},"2":{"device-identifier":"8,7","object-identifier":"0,2"},"$base":"List"})",
			"1C00000001" "0C020000071C00000002",
			R"({"value":{"1":{"object-identifier":"0,1"},"2":{"device-identifier":"8,7","object-identifier":"0,2"}}})"},
		{"recipient device", 1070, 0, R"({"device":"8,99"})", "0C02000063",
			R"({"value":{"device":"8,99"}})"},
		{"recipient address keeps its MAC", 1070, 0,
			R"({"address":{"network-number":"0","mac-address":"192.168.1.10:47808"}})",
			"1E2100" "6506C0A8010ABAC0" "1F",
			R"({"value":{"address":{"network-number":"0","mac-address":"192.168.1.10:47808"}}})"},
		{"recipients, a list numbered from 0 with one element skipped", 1070, 1,
			R"({"0":{"device":"8,1"},"1":{"nothing":"1"},"2":{"device":"8,2"}})",
			"0C02000001" "0C02000002",
			R"({"value":{"1":{"device":"8,1"},"2":{"device":"8,2"}}})"},
		{"trend-log last uploaded", 3513, 0,
			R"({"device-identifier":{"$value":"8,5"},"object-identifier":{"$value":"20,1"},)"
			R"("last-upload-timestamp":{"$value":"2026-03-01T10:00:00+05:00"}})",
			nullptr,
			R"({"value":{"device-identifier":"8,5","object-identifier":"20,1","last-upload-timestamp":"2026-03-01T10:00:00Z"}})"},
		{"character strings, a list whose elements hold the separator and the escape", 7, 1,
			R"({"1":"a|b","2":{"$value":"c\\d"},"3":"e"})", R"(a\|b|c\\d|e)",
			R"({"value":{"1":"a|b","2":"c\\d","3":"e"}})"},
		{"character strings, a list of one holding the separator", 7, 2, R"({"1":"x|y"})", R"(x\|y)",
			R"({"value":{"1":"x|y"}})"},
		{"an empty list", 7, 1, R"({})", "NULL", R"({"value":{}})"},
		{"a primitive value", 4, 0, R"("21.5")", "21.5", R"({"value":"21.5"})"},
		{"a primitive text with quotes and the separator", 7, 0, R"("say \"hi\" | bye")", R"(say "hi" \| bye)",
			R"({"value":"say \"hi\" | bye"})"},
	};
	for (const RoundTrip& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A fresh property for each case, so no case meets the stored text of another.
		const int key = property(c.dataType, c.structure);
		ASSERT_TRUE(write(key, c.body));
		// A std::string must not be compared with a null pointer, so the case without an expected
		// text skips the comparison.
		if (c.stored)
		{
			EXPECT_EQ(c.stored, stored(key));
		}
		EXPECT_EQ(c.shown, shown(key));
	}
}

// The clock time is taken as written and a zone suffix changes nothing: 12:30:45 with +02:00 or
// -05:00 gives the same octets as without one. The last body has quotes inside the JSON string,
// and they are ignored too.
TEST_F(ValueCodecTest, DateTimeIsLocalTimeWhateverZoneTheRequestNames)
{
	// Every body is written to the same property, so each later write replaces a value that is
	// already encoded.
	const int key = property(1026, 0);
	for (const char* body : {R"("2026-03-01T12:30:45")", R"("2026-03-01T12:30:45Z")", R"("2026-03-01T12:30:45+02:00")",
			R"("2026-03-01T12:30:45-05:00")", R"("\"2026-03-01T12:30:45\"")"})
	{
		SCOPED_TRACE(body);
		ASSERT_TRUE(write(key, body));
		// Date 2026-03-01 (a Sunday) and time 12:30:45.00, each application-tagged.
		EXPECT_EQ("A47E030107B40C1E2D00", stored(key));
		// Only the start of the value is compared, since the ending after the seconds is not what
		// this test fixes. In the octets above, 7E is 126, the year counted from 1900, and 07 is
		// Sunday.
		EXPECT_NE(std::string::npos, shown(key).find("\"value\":\"2026-03-01T12:30:45")) << shown(key);
	}
}

// Each case must meet three conditions: write() reports the refusal, the console output begins
// with the notice of the data type, and the column still holds "OLD".
TEST_F(ValueCodecTest, MalformedValuesAreRefusedAndTheStoredTextStays)
{
	struct Refused
	{
		const char* what;
		int dataType;
		int structure;
		const char* body;
		const char* notice;
	};
	// One bad element refuses the whole list, even when the element before it is good. A single
	// trend-log value must have its time; in a list the time may be missing, but one that is given
	// must exist in the calendar. Instance 4194304 is one more than 22 bits hold. A type without
	// codec gets a notice that names its number.
	std::vector<Refused> cases{
		{"no object identifier", 1028, 0, R"({"property-identifier":"85"})",
			"Error encoding: BACnetDeviceObjectPropertyReference."},
		{"an identifier of one piece", 1060, 0, R"({"object-identifier":"8","property-identifier":"85"})",
			"Error encoding: BACnetObjectPropertyReference."},
		{"a property that is no number", 1060, 0, R"({"object-identifier":"8,1","property-identifier":"pv"})",
			"Error encoding: BACnetObjectPropertyReference."},
		{"month 13", 1026, 0, R"("2026-13-01T10:00:00")", "Error encoding: BACnetDateTime."},
		{"seconds with a fraction", 1026, 0, R"("2026-03-01T10:00:00.5")", "Error encoding: BACnetDateTime."},
		{"a list element without object", 1029, 1, R"({"1":{"object-identifier":"0,1"},"2":{}})",
			"Error encoding: BACnetDeviceObjectReference."},
		{"a recipient with neither member", 1070, 0, R"({"other":"1"})", "Error encoding: BACnetRecipient."},
		{"a MAC address that is no address", 1070, 0,
			R"({"address":{"network-number":"0","mac-address":"ab:cd"}})", "Error encoding: BACnetRecipient."},
		{"a trend-log object identifier of one piece", 3513, 0,
			R"({"device-identifier":"8,5","object-identifier":"20","last-upload-timestamp":"2026-03-01T10:00:00Z"})",
			"Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend log without time", 3513, 0,
			R"({"device-identifier":{"$value":"8,5"},"object-identifier":{"$value":"20,1"}})",
			"Error encoding: ProprietaryTrendLogLastUploaded."},
		// In a list, where a time may be left out, one that is given is a real moment, and a device is a device.
		{"a trend-log list member on 30 February", 3513, 1,
			R"({"1":{"device-identifier":"8,5","object-identifier":"20,1","last-upload-timestamp":"2024-02-30T00:00:00Z"}})",
			"Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log list member in month 13", 3513, 1,
			R"({"1":{"device-identifier":"8,5","object-identifier":"20,1","last-upload-timestamp":"2024-13-45T99:00:00Z"}})",
			"Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log device that is no identifier", 3513, 1,
			R"({"1":{"device-identifier":"zz","object-identifier":"20,1"}})", "Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log device with a trailing letter", 3513, 1,
			R"({"1":{"device-identifier":"8,79x","object-identifier":"20,1"}})", "Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log device that is an object of another type", 3513, 1,
			R"({"1":{"device-identifier":"5,5","object-identifier":"20,1"}})", "Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log device as a bare number", 3513, 1,
			R"({"1":{"device-identifier":"79","object-identifier":"20,1"}})", "Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a trend-log device beyond the instances", 3513, 1,
			R"({"1":{"device-identifier":"8,4194304","object-identifier":"20,1"}})",
			"Error encoding: ProprietaryTrendLogLastUploaded."},
		{"a list of a data type without codec", 1080, 1, R"({"1":"x"})", "Error encoding: DataType: 1080. Not implemented."},
		{"an identifier of three pieces", 1060, 0, R"({"object-identifier":"8, 1,234","property-identifier":"85"})",
			"Error encoding: BACnetObjectPropertyReference."},
		{"a null value", 1060, 0, "null", "Error encoding: BACnetObjectPropertyReference."},
	};
	// An identifier holds a type of 10 bits and an instance of 22, written as the markup shows them: any other
	// number would be packed into another object ("8,-1" into 1023,4194303), any other spelling read back as
	// another text. Each in a trend-log list, as the object and as the device.
	std::vector<std::string> bodies;
	// Some of these would alias: 4294967295 cut to 22 bits is 4194303, a valid instance. Others,
	// such as "08,79" or "8, 79", name a number in range but would be read back as "8,79". Twelve
	// spellings in two positions make 24 bodies.
	for (const char* identifier : {"8,-1", "8,4294967295", "20,4194304", "1024,1", "8, 79", "08,79", "8,079", "+8,79",
			" 8,79", "8.0,79", "1e1,79", "8,79,"})
	{
		// The other identifier is valid in both bodies, so the refusal can only come from the
		// spelling under test.
		bodies.push_back(std::string(R"({"1":{"device-identifier":"8,5","object-identifier":")") + identifier + R"("}})");
		bodies.push_back(std::string(R"({"1":{"device-identifier":")") + identifier + R"(","object-identifier":"20,1"}})");
	}
	// The cases point into the strings of bodies, so bodies must be complete before this loop:
	// adding to it later could move the strings and leave the pointers dangling. The body also
	// serves as the name of its case.
	for (const std::string& body : bodies)
		cases.push_back({body.c_str(), 3513, 1, body.c_str(), "Error encoding: ProprietaryTrendLogLastUploaded."});
	for (const Refused& c : cases)
	{
		SCOPED_TRACE(c.what);
		const int key = property(c.dataType, c.structure);
		// The notices go to standard output. GoogleTest runs one capture at a time, so it must be
		// ended within each pass; the check in between is an EXPECT, which does not return and
		// leave the capture open.
		testing::internal::CaptureStdout();
		EXPECT_FALSE(write(key, c.body));
		const std::string console = testing::internal::GetCapturedStdout();
		// Position 0 means that the output starts with the notice; a notice missing or preceded by
		// other text fails.
		EXPECT_EQ(0u, console.find(c.notice)) << console;
		EXPECT_EQ("OLD", stored(key));
	}
}

// A trend-log list is merged and not simply replaced: the request decides which records remain and
// what their times are, the stored text decides the order of those already known.
TEST_F(ValueCodecTest, TrendLogListKeepsTheStoredOrderAndTheRecordsTheRequestNames)
{
	const int key = property(3513, 1);
	// Builds one record of device 8,5, so the records differ only in their object and time.
	const auto element = [](const char* object, const char* time) {
		return std::string(R"({"device-identifier":{"$value":"8,5"},"object-identifier":{"$value":")") + object
			+ R"("},"last-upload-timestamp":{"$value":")" + time + R"("}})";
	};
	ASSERT_TRUE(write(key, "{\"1\":" + element("20,1", "2026-01-01T00:00:00Z") + ",\"2\":" + element("20,2", "2026-01-02T00:00:00Z") + "}"));
	// Names 20,3 before 20,2 and leaves out 20,1. Stored are 20,1 and 20,2, so the record 20,1
	// goes, 20,2 comes first with its new time, and 20,3 follows as the new one.
	ASSERT_TRUE(write(key, "{\"1\":" + element("20,3", "2026-02-03T00:00:00Z") + ",\"2\":" + element("20,2", "2026-02-02T00:00:00Z") + "}"));
	EXPECT_EQ(R"({"value":{)"
		R"("1":{"device-identifier":"8,5","object-identifier":"20,2","last-upload-timestamp":"2026-02-02T00:00:00Z"},)"
		R"("2":{"device-identifier":"8,5","object-identifier":"20,3","last-upload-timestamp":"2026-02-03T00:00:00Z"}}})",
		shown(key));

	// A request that names no record removes them all, and the empty list is kept as the text
	// "NULL".
	ASSERT_TRUE(write(key, "{}"));
	EXPECT_EQ("NULL", stored(key));
}

// These texts go straight to the decoder, without a property or a write, because the encoder would
// not produce some of them.
TEST_F(ValueCodecTest, StoredTextsOfOtherShapes)
{
	struct Shown
	{
		const char* what;
		const char* text;
		int dataType;
		int structure;
		const char* json;
	};
	// Text that is not hexadecimal does not fail for a coded type; it shows defaults, such as
	// 0,4194303 for a reference. A log record (1054) yields no content, alone or in a list. In
	// C:\temp|x the backslash stands before neither a separator nor another backslash, so it is
	// kept as an ordinary character.
	const std::vector<Shown> cases{
		{"a list stored as NULL", "NULL", 1028, 1, R"({"value":{}})"},
		{"an empty list of primitives", "\\ ", 7, 1, R"({"value":{}})"},
		{"log records are never shown", "0102", 1054, 1, R"({"value":{}})"},
		{"a log record is an empty text", "0102", 1054, 0, R"({"value":""})"},
		{"a reference that is no hexadecimal shows its defaults", "NULL", 1029, 0,
			R"({"value":{"object-identifier":"0,4194303"}})"},
		{"a date-time that is no hexadecimal", "2026-03-01 10:00:00", 1026, 0, nullptr},
		{"a list of reals", "1.5|2", 4, 1, R"({"value":{"1":"1.5","2":"2"}})"},
		{"a list stored before elements were escaped", R"(C:\temp|x)", 7, 1, R"({"value":{"1":"C:\\temp","2":"x"}})"},
	};
	for (const Shown& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string json = csml(Writer::JSON, c.text, c.dataType, c.structure);
		// A null expectation marks the date-time row, whose default is the first day of year 1;
		// only the start of that value is compared.
		if (c.json)
			EXPECT_EQ(c.json, json);
		else
			EXPECT_NE(std::string::npos, json.find("\"value\":\"0001-01-01T00:00:00")) << json;
	}

	// A list of reals has no default to fall back on: an element that is no number stops the
	// writing with an exception.
	EXPECT_THROW(csml(Writer::JSON, "x|y", 4, 1), Poco::Exception);
}

// The text holds a quote, angle brackets and an ampersand, so escaping twice would show, for
// example as &amp;quot; in XML. JSON escapes only the quotes, and the plain writer leaves the text
// as it is.
TEST_F(ValueCodecTest, APrimitiveIsEscapedOnceByEachWriter)
{
	const std::string text = R"(a "b" <c> & d)";
	EXPECT_EQ(R"({"value":"a \"b\" <c> & d"})", csml(Writer::JSON, text, 7, 0));
	EXPECT_NE(std::string::npos, csml(Writer::XML, text, 7, 0).find("a &quot;b&quot; &lt;c&gt; &amp; d"))
		<< csml(Writer::XML, text, 7, 0);
	EXPECT_NE(std::string::npos, csml(Writer::PLAIN, text, 7, 0).find(text)) << csml(Writer::PLAIN, text, 7, 0);
}

TEST(ValueCodec, PrimitiveValuesAndTheSetOfImplementedDataTypes)
{
	// A text with the list separator is stored escaped, so that it reads back as the one text it is.
	for (const auto& [text, storedText] : std::vector<std::pair<std::string, std::string>>{{"", ""}, {"12", "12"},
			{"a|b", "a\\|b"}, {"x y", "x y"}})
	{
		// The text "12" becomes type 7 as well: the primitive encoder does not infer a number from
		// the digits.
		const ValueContainer container = BaseHandlerHelper::encodePrimitiveValue(text);
		EXPECT_EQ(7, container.getType());
		EXPECT_EQ(0, container.getStructure());
		std::string stored;
		EXPECT_EQ(storedText, container.getText(stored));
	}
	// A text that no CharacterString holds is refused, never stored as the empty text.
	for (const std::string& text : {std::string(1480, 'x'), std::string(100000, 'x'), std::string("a\0b", 3)})
		EXPECT_THROW(BaseHandlerHelper::encodePrimitiveValue(text), Poco::DataFormatException) << text.size();
	// These answers steer write(): a type named here goes through the complex encoder even as a
	// single value.
	for (int dataType : {1026, 1028, 1029, 1060, 1070, 3513})
		EXPECT_TRUE(BaseHandlerHelper::isDataTypeImplemented(dataType)) << dataType;
	// For these a single value is stored as primitive text; 1054 and 1080 belong here although
	// other tests use them in lists.
	for (int dataType : {0, 1, 7, 9, 12, 1011, 1022, 1054, 1080, 1089, 1090})
		EXPECT_FALSE(BaseHandlerHelper::isDataTypeImplemented(dataType)) << dataType;
}

// The number of recipients decides the form: none gives type 0, one gives a single value with
// structure 0, and two give a list with structure 1.
TEST(ValueCodec, RecipientListsStoreOneAloneAndNoneAsTheEmptyValue)
{
	using ZT::BACnet::DataType::BACnetRecipient;
	using ZT::BACnet::DataType::ObjectIdentifier;
	ValueContainer container;
	container.setValue(std::vector<BACnetRecipient>(), nullptr);
	EXPECT_EQ(0, container.getType());
	// The same container is filled again, so this also shows that setValue replaces the earlier
	// type and structure.
	container.setValue(std::vector<BACnetRecipient>{BACnetRecipient(ObjectIdentifier(5))}, nullptr);
	EXPECT_EQ(1070, container.getType());
	EXPECT_EQ(0, container.getStructure());
	// Two equal recipients still make a list.
	container.setValue(std::vector<BACnetRecipient>(2, BACnetRecipient(ObjectIdentifier(5))), nullptr);
	EXPECT_EQ(1, container.getStructure());
}
