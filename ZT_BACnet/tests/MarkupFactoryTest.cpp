// The markup writers without the database: the document shapes of XML, compact and full JSON and plain text,
// the stack of open elements, pretty printing, escaping and deflating. Every XML and JSON document written here
// is checked by xmllint or jq.

#include "MarkupCheck.h"

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <Poco/InflatingStream.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

using ZT::BACnet::WS::MarkupFactory;
using ZT::BACnet::WS::MarkupFactoryJSON;
using ZT::BACnet::WS::MarkupFactoryPLAIN;
using ZT::BACnet::WS::MarkupFactoryXML;
using ZT::Test::isWellFormedJson;
using ZT::Test::isWellFormedXml;

namespace {

// COMPACT_JSON and FULL_JSON share one writer class and differ only in the metadata category that
// makeWriter and makeDeflatingWriter add. PLAIN writes values with no markup around them.
enum class Format { XML, COMPACT_JSON, FULL_JSON, PLAIN };

// The result goes into failure messages and into the names of parameterised tests. The hyphen in
// the JSON names has to be replaced before the second use.
const char* formatName(Format format)
{
	switch (format)
	{
	case Format::XML: return "xml";
	case Format::COMPACT_JSON: return "compact-json";
	case Format::FULL_JSON: return "full-json";
	default: return "plain";
	}
}

// The writer sends its text to the caller's stream, so the callers here declare the stream before
// the writer: locals are destroyed in reverse order, and the stream is still there when the writer
// goes.
std::unique_ptr<MarkupFactory> makeWriter(Format format, std::ostream& ostr, bool pretty, bool resolveNames = false)
{
	std::unique_ptr<MarkupFactory> writer;
	switch (format)
	{
	case Format::XML: writer.reset(new MarkupFactoryXML(ostr, pretty, resolveNames)); break;
	case Format::PLAIN: writer.reset(new MarkupFactoryPLAIN(ostr, pretty, resolveNames)); break;
	// Both JSON formats land here; what tells them apart is added below.
	default: writer.reset(new MarkupFactoryJSON(ostr, pretty, resolveNames)); break;
	}
	// The category has to be in place before the first markup() call, because the metadata of an
	// element is written when it is opened. Without it the same class writes compact JSON, with no
	// "$base" members.
	if (format == Format::FULL_JSON)
		writer->_metadataCategories.push_back(MarkupFactory::CAT_ALL);
	return writer;
}

// The same choice of class as in makeWriter, but through the constructors that take a stream type
// and compress what they write. Pretty printing and name resolution stay off, so the inflated text
// compares with that of makeWriter(format, out, false).
std::unique_ptr<MarkupFactory> makeDeflatingWriter(Format format, std::ostream& ostr,
	Poco::DeflatingStreamBuf::StreamType type)
{
	std::unique_ptr<MarkupFactory> writer;
	switch (format)
	{
	case Format::XML: writer.reset(new MarkupFactoryXML(ostr, type, false, false)); break;
	case Format::PLAIN: writer.reset(new MarkupFactoryPLAIN(ostr, type, false, false)); break;
	default: writer.reset(new MarkupFactoryJSON(ostr, type, false, false)); break;
	}
	if (format == Format::FULL_JSON)
		writer->_metadataCategories.push_back(MarkupFactory::CAT_ALL);
	return writer;
}

::testing::AssertionResult isWellFormed(Format format, const std::string& text)
{
	// Plain text has no grammar to break, so it passes whatever it holds. The other formats go to
	// the external checkers.
	switch (format)
	{
	case Format::XML: return isWellFormedXml(text);
	case Format::COMPACT_JSON:
	case Format::FULL_JSON: return isWellFormedJson(text);
	default: return ::testing::AssertionSuccess();
	}
}

/// A device's analog input with its present value and units, as the web service writes a read result.
void writeWorkedExample(MarkupFactory& writer, Format format)
{
	// The XML declaration is a call of its own and not part of the first element, which is why the
	// other XML documents here begin directly with a tag.
	if (format == Format::XML)
		writer.header();
	// The two booleans after the name say whether the element is closed at once and whether it
	// belongs to an implicit array. The last argument marks the document's root: XML then writes
	// the namespace, JSON drops the root's name.
	writer.markup(MarkupFactory::BASE_COLLECTION, "dev", false, false, BACNET_DT_NULL, true);
	writer.markup(MarkupFactory::BASE_OBJECT, "analog-input,1", false, false, BACNET_DT_NULL);
	writer.markup(MarkupFactory::BASE_REAL, "present-value", "21.5", true, false, BACNET_DT_NULL);
	writer.markup(MarkupFactory::BASE_ENUMERATED, "units", "62", true, false, BACNET_DT_NULL);
	// The two values were closed by their own calls, so two elements are still open: the first
	// call ends the Object, the second the Collection.
	writer.closeOpenMarkup();
	writer.closeOpenMarkup();
}

// Runs one list of calls on a fresh writer and returns the whole text, read after flush(). The
// body is a plain function pointer, so a lambda passed here cannot capture; tests that need
// outside data build their writer themselves.
std::string write(Format format, bool pretty, void (*body)(MarkupFactory&))
{
	std::ostringstream out;
	std::unique_ptr<MarkupFactory> writer = makeWriter(format, out, pretty);
	body(*writer);
	writer->flush();
	return out.str();
}

// One row of the table below: how the writer is set up and the exact text it must give for
// writeWorkedExample.
struct WorkedExampleCase
{
	Format format;
	bool pretty;
	const char* expected;
};

// In pretty JSON the comma starts the line of the later member, as in "\t\t,\"units\"". Plain text
// has no separators, so "21.5" and "62" run together as "21.562". With pretty printing a container
// still gives one indented empty line when it opens and one when it closes, hence "\n\t\n" before
// 21.5 and "\t\n\n" after 62.
const WorkedExampleCase WORKED_EXAMPLE[] = {
	{Format::XML, false,
		"<?xml version=\"1.0\"?><Collection name=\"dev\" xmlns=\"http://bacnet.org/CSML/1.2\">"
		"<Object name=\"analog-input,1\"><Real name=\"present-value\" value=\"21.5\"/>"
		"<Enumerated name=\"units\" value=\"62\"/></Object></Collection>"},
	{Format::XML, true,
		"<?xml version=\"1.0\"?>\n"
		"<Collection name=\"dev\" xmlns=\"http://bacnet.org/CSML/1.2\">\n"
		"\t<Object name=\"analog-input,1\">\n"
		"\t\t<Real name=\"present-value\" value=\"21.5\"/>\n"
		"\t\t<Enumerated name=\"units\" value=\"62\"/>\n"
		"\t</Object>\n"
		"</Collection>\n"},
	{Format::COMPACT_JSON, false, "{\"analog-input,1\":{\"present-value\":\"21.5\",\"units\":\"62\"}}"},
	{Format::COMPACT_JSON, true,
		"{\n"
		"\t\"analog-input,1\":{\n"
		"\t\t\"present-value\":\"21.5\"\n"
		"\t\t,\"units\":\"62\"\n"
		"\t}\n"
		"}\n"},
	{Format::FULL_JSON, false,
		"{\"$base\":\"Collection\",\"analog-input,1\":{\"$base\":\"Object\","
		"\"present-value\":{\"$base\":\"Real\",\"$value\":\"21.5\"},"
		"\"units\":{\"$base\":\"Enumerated\",\"$value\":\"62\"}}}"},
	{Format::FULL_JSON, true,
		"{\"$base\":\"Collection\"\n"
		"\t,\"analog-input,1\":{\"$base\":\"Object\"\n"
		"\t\t,\"present-value\":{\"$base\":\"Real\",\"$value\":\"21.5\"}\n"
		"\t\t,\"units\":{\"$base\":\"Enumerated\",\"$value\":\"62\"}\n"
		"\t}\n"
		"}\n"},
	{Format::PLAIN, false, "21.562"},
	{Format::PLAIN, true, "\n\t\n\t\t21.5\n\t\t62\n\t\n\n"},
};

// Empty on purpose: it only ties the parameter type to the test name for TEST_P.
class WorkedExample: public ::testing::TestWithParam<WorkedExampleCase>
{
};

// The byte comparison pins the layout, and the checker then confirms that the pinned text is a
// valid document, so a wrong expectation in the table cannot pass unnoticed.
TEST_P(WorkedExample, ComesOutByteForByte)
{
	const WorkedExampleCase& c = GetParam();
	std::ostringstream out;
	std::unique_ptr<MarkupFactory> writer = makeWriter(c.format, out, c.pretty);
	writeWorkedExample(*writer, c.format);
	writer->flush();
	EXPECT_EQ(c.expected, out.str());
	EXPECT_TRUE(isWellFormed(c.format, out.str()));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WorkedExample, ::testing::ValuesIn(WORKED_EXAMPLE),
	[](const ::testing::TestParamInfo<WorkedExampleCase>& info)
	{
		// GoogleTest accepts only letters, digits and underscores here and wants unique names. The
		// suffix separates the two rows of a format: "compact-json" with pretty printing becomes
		// "compact_json_pretty".
		std::string name = std::string(formatName(info.param.format)) + (info.param.pretty ? "_pretty" : "");
		for (char& c: name)
			if (c == '-') c = '_';
		return name;
	});

TEST(MarkupStructure, NoBaseTypeWritesNothingAndOpensNothing)
{
	for (Format format: {Format::XML, Format::COMPACT_JSON, Format::FULL_JSON, Format::PLAIN})
	{
		// Pretty printing is on so that even a stray line break or indent would show up.
		const std::string text = write(format, true, [](MarkupFactory& writer)
		{
			// The element is asked to stay open, as an array member and as a root. Had any of that
			// reached the stack, the two closing calls below would write an end for it.
			writer.markup(MarkupFactory::BASE_NONE, "ghost", "1", false, true, BACNET_DT_NULL, true);
			writer.closeOpenMarkup();
			writer.closeAllOpenMarkups();
		});
		EXPECT_EQ("", text) << formatName(format);
	}
}

TEST(MarkupStructure, ClosingAnEmptyStackWritesNothing)
{
	// A caller may close more often than it opened: with nothing on the stack both calls are
	// no-ops, and pretty printing adds no line break for them.
	const std::string text = write(Format::XML, true, [](MarkupFactory& writer)
	{
		writer.closeOpenMarkup();
		writer.closeAllOpenMarkups();
	});
	EXPECT_EQ("", text);
}

// A List holding an implicit array of two Reals, then an Enumerated that ends the array, in both writers:
// JSON keeps array marks (ended with no text; with pretty printing an indented empty line each), XML does not.
void writeArrayDocument(MarkupFactory& writer)
{
	// The root has an empty name, which in XML means no name attribute at all.
	writer.markup(MarkupFactory::BASE_COLLECTION, "", false, false, BACNET_DT_NULL, true);
	writer.markup(MarkupFactory::BASE_LIST, "l", false, false, BACNET_DT_NULL);
	// The fifth argument is true for the two Reals, so each leaves an array mark on the stack even
	// though the element itself is closed. The stack is then Collection, List, mark, mark.
	writer.markup(MarkupFactory::BASE_REAL, "1", "1", true, true, BACNET_DT_NULL);
	writer.markup(MarkupFactory::BASE_REAL, "2", "2", true, true, BACNET_DT_NULL);
	// Another base type, and no array member, so it ends the implicit array before it is written.
	// One mark goes here and one stays.
	writer.markup(MarkupFactory::BASE_ENUMERATED, "e", "x", true, false, BACNET_DT_NULL);
	// This ends the List together with the mark still above it, so two closing calls are enough
	// for the whole document.
	writer.closeOpenMarkup();
	writer.closeOpenMarkup();
}

TEST(MarkupStructure, ArrayMarksEndOneAtATimeAndDoNotIndent)
{
	// Members stay at two tabs before and after the marks, which shows that a mark does not count
	// as a level of depth. The marks show up only as the two "\t\n" lines, and JSON permits white
	// space there.
	const std::string json = write(Format::COMPACT_JSON, true, writeArrayDocument);
	EXPECT_EQ("{\n"
		"\t\"l\":{\n"
		"\t\t\"1\":\"1\"\n"
		"\t\t,\"2\":\"2\"\n"
		"\t\n" // the Enumerated ends the topmost array mark only
		"\t\t,\"e\":\"x\"\n"
		"\t\n" // the second array mark ends with the List
		"\t}\n"
		"}\n", json);
	EXPECT_TRUE(isWellFormedJson(json));

	// The same calls in XML: no extra lines, and the List ends directly after the Enumerated.
	const std::string xml = write(Format::XML, true, writeArrayDocument);
	EXPECT_EQ("<Collection xmlns=\"http://bacnet.org/CSML/1.2\">\n"
		"\t<List name=\"l\">\n"
		"\t\t<Real name=\"1\" value=\"1\"/>\n"
		"\t\t<Real name=\"2\" value=\"2\"/>\n"
		"\t\t<Enumerated name=\"e\" value=\"x\"/>\n"
		"\t</List>\n"
		"</Collection>\n", xml);
	EXPECT_TRUE(isWellFormedXml(xml));
}

TEST(MarkupStructure, ArrayMarksLeaveTheJsonTextUnchanged)
{
	// Builds the same document with or without array marks. Pretty printing is off because the
	// ending of a mark would otherwise leave an empty line and the two texts would differ.
	auto document = [](bool array)
	{
		std::ostringstream out;
		MarkupFactoryJSON writer(out, false, false);
		writer.markup(MarkupFactory::BASE_COLLECTION, "c", false, false, BACNET_DT_NULL, true);
		writer.markup(MarkupFactory::BASE_LIST, "l", false, array, BACNET_DT_NULL);
		for (const char* n: {"1", "2", "3"})
			writer.markup(MarkupFactory::BASE_UNSIGNED, n, n, true, array, BACNET_DT_NULL);
		// The marks of the List must go with it here. If one were left over, this call would end
		// that mark instead, and "after" would become a member of "l".
		writer.closeOpenMarkup();
		writer.markup(MarkupFactory::BASE_STRING, "after", "x", true, false, BACNET_DT_NULL);
		writer.closeAllOpenMarkups();
		writer.flush();
		return out.str();
	};
	// The literal pins one variant first, so the comparison below cannot succeed with two texts
	// that are wrong in the same way.
	EXPECT_EQ("{\"l\":{\"1\":\"1\",\"2\":\"2\",\"3\":\"3\"},\"after\":\"x\"}", document(false));
	EXPECT_EQ(document(false), document(true));
}

// reset() clears the stack but cannot take back text already written: the start tag stays and no
// end tag follows. The result is an unfinished document, so it is not given to the XML checker.
TEST(MarkupStructure, ResetForgetsOpenElementsSilently)
{
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	writer.markup(MarkupFactory::BASE_SEQUENCE, "s", false, false, BACNET_DT_NULL);
	writer.reset();
	writer.closeAllOpenMarkups();
	writer.flush();
	EXPECT_EQ("<Sequence name=\"s\">", out.str());
}

/// A stream buffer that takes the first bytes up to its room and then refuses (returns end of file) or throws.
class ShortBuffer: public std::streambuf
{
public:
	// No put area is set up, so the base class passes the characters on to overflow() and the
	// limit applies at an exact byte.
	ShortBuffer(std::size_t room, bool throws): _room(room), _throws(throws)
	{
	}

	// The bytes accepted so far. Its length is also what is compared with the room.
	std::string taken;

protected:
	// Called for a character that has no place in a put area. Returning end of file tells the
	// caller that the character was not taken; returning the character means success.
	int_type overflow(int_type c) override
	{
		if (taken.size() >= _room)
		{
			if (_throws)
				throw std::runtime_error("the peer is gone");
			return traits_type::eof();
		}
		taken += traits_type::to_char_type(c);
		return c;
	}

private:
	std::size_t _room;
	bool _throws;
};

TEST(MarkupStructure, AJsonDocumentIntoAStreamThatFailsEndsAsABadStreamWithoutThrowing)
{
	// The elements go into the stream's buffer directly: a buffer that stops taking bytes, or throws as a
	// socket's does when the peer is gone, must leave the writer's caller with a bad stream, as a write would,
	// and nothing more goes in after it.
	for (bool throws : {false, true})
	{
		SCOPED_TRACE(throws ? "throws" : "refuses");
		// Ten bytes hold {"first-na, so the failure falls in the middle of the first member's name
		// and not on a boundary between two writes of the writer.
		ShortBuffer buffer(10, throws);
		std::ostream out(&buffer);
		MarkupFactoryJSON writer(out, false, false);
		// Closing and flushing are inside the check too, since they also touch the stream after it
		// has failed.
		EXPECT_NO_THROW({
			writer.markup(MarkupFactory::BASE_COLLECTION, "", false, false, BACNET_DT_NULL, true);
			writer.markup(MarkupFactory::BASE_STRING, "first-name", "value", true, false, BACNET_DT_NULL);
			writer.markup(MarkupFactory::BASE_STRING, "second-name", "value", true, false, BACNET_DT_NULL);
			writer.closeOpenMarkup();
			writer.flush();
		});
		// An std::ostream has its exception mask empty by default, so a failing buffer shows up as
		// badbit and not as an exception. The caller has to look at the stream's state to notice
		// the loss.
		EXPECT_TRUE(out.bad());
		EXPECT_EQ("{\"first-na", buffer.taken);
	}
}

// This overload takes a property identifier in place of a name and writes its text form. That
// works with name resolution switched off, because the flag concerns values and not element names.
TEST(MarkupStructure, PropertyIdentifierNamesTheElement)
{
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	writer.markup(MarkupFactory::BASE_REAL, PROP_PRESENT_VALUE, "1.5", true, false, BACNET_DT_NULL);
	writer.flush();
	EXPECT_EQ("<Real name=\"present-value\" value=\"1.5\"/>", out.str());
}

TEST(MarkupStructure, NumbersStayNumbersWithoutNameResolution)
{
	std::ostringstream out;
	MarkupFactoryXML writer(out, false, false);
	std::string text;
	// The data type is not BACNET_DT_NULL, so it is the writer's resolveNames flag, false here,
	// that keeps the number as it is. The helper and the complete element must agree on this.
	EXPECT_EQ("62", writer.markupEnumOrBitStringValue(static_cast<BACnetDataType>(1205), 62, text));
	writer.markup(MarkupFactory::BASE_ENUMERATED, "units", "62", true, false, static_cast<BACnetDataType>(1205));
	writer.flush();
	EXPECT_EQ("<Enumerated name=\"units\" value=\"62\"/>", out.str());
}

// One element with every text set, written closed, in XML and full JSON.
struct AttributeCase
{
	// Used unchanged as the test's name, so it must be unique and hold only letters, digits and
	// underscores.
	const char* title;
	MarkupFactory::BaseType baseType;
	const char* name;
	const char* value;
	// Zero means no error and writes no attribute. Any other number is written, negative ones
	// included, as the row with -5 shows.
	int error;
	bool truncated;
	// Comes out as "memberType" on the list and array rows and as "type" on the Real.
	const char* type;
	// Text, not a number: empty means absent, while "0" is a real limit and is written. On an
	// Array this and the minimum become "maximumSize" and "minimumSize".
	const char* maximum;
	const char* minimum;
	// Matters only when the value is empty: true leaves the value out, false writes it as an empty
	// string.
	bool omitEmptyValue;
	const char* xml;
	// Includes the Collection that the fixture puts around the element in JSON; the XML text is
	// the element alone.
	const char* fullJson;
};

// The first two rows differ only in omitEmptyValue. The container row passes the value "ignored"
// to show that a Sequence drops it even when empty values are to be written. The order of
// attributes is part of the expectation and differs by format: XML writes the type before the
// value, full JSON puts "$value" directly after "$base".
const AttributeCase ATTRIBUTES[] = {
	{"EmptyValueIsWritten", MarkupFactory::BASE_STRING, "s", "", 0, false, "", "", "", false,
		"<String name=\"s\" value=\"\"/>",
		"{\"$base\":\"Collection\",\"s\":{\"$base\":\"String\",\"$value\":\"\"}}"},
	{"EmptyValueIsOmitted", MarkupFactory::BASE_STRING, "s", "", 0, false, "", "", "", true,
		"<String name=\"s\"/>",
		"{\"$base\":\"Collection\",\"s\":{\"$base\":\"String\"}}"},
	{"ContainerHasNoValue", MarkupFactory::BASE_SEQUENCE, "q", "ignored", 0, false, "", "", "", false,
		"<Sequence name=\"q\"/>",
		"{\"$base\":\"Collection\",\"q\":{\"$base\":\"Sequence\"}}"},
	{"ListTypeIsMemberType", MarkupFactory::BASE_SEQUENCE_OF, "l", "", 0, false, "Real", "9", "1", false,
		"<SequenceOf name=\"l\" memberType=\"Real\" maximum=\"9\" minimum=\"1\"/>",
		"{\"$base\":\"Collection\",\"l\":{\"$base\":\"SequenceOf\",\"$memberType\":\"Real\",\"$maximum\":\"9\","
		"\"$minimum\":\"1\"}}"},
	{"ArrayHasSizes", MarkupFactory::BASE_ARRAY, "a", "", 0, false, "Unsigned", "16", "0", false,
		"<Array name=\"a\" memberType=\"Unsigned\" maximumSize=\"16\" minimumSize=\"0\"/>",
		"{\"$base\":\"Collection\",\"a\":{\"$base\":\"Array\",\"$memberType\":\"Unsigned\",\"$maximumSize\":\"16\","
		"\"$minimumSize\":\"0\"}}"},
	{"ValueTypeIsType", MarkupFactory::BASE_REAL, "r", "2", 0, false, "Temperature", "100", "-40", false,
		"<Real name=\"r\" type=\"Temperature\" value=\"2\" maximum=\"100\" minimum=\"-40\"/>",
		"{\"$base\":\"Collection\",\"r\":{\"$base\":\"Real\",\"$value\":\"2\",\"$type\":\"Temperature\","
		"\"$maximum\":\"100\",\"$minimum\":\"-40\"}}"},
	{"NegativeErrorAndTruncation", MarkupFactory::BASE_ANY, "x", "", -5, true, "", "", "", true,
		"<Any name=\"x\" error=\"-5\" truncated=\"True\"/>",
		"{\"$base\":\"Collection\",\"x\":{\"$base\":\"Any\",\"$error\":\"-5\",\"$truncated\":\"True\"}}"},
};

class Attributes: public ::testing::TestWithParam<AttributeCase>
{
protected:
	// Hides the free function of the same name, so write(...) in this fixture's tests means this
	// one, which takes its input from GetParam().
	std::string write(Format format)
	{
		const AttributeCase& c = GetParam();
		std::ostringstream out;
		std::unique_ptr<MarkupFactory> writer = makeWriter(format, out, false);
		// A JSON element at the top is the document itself and its name is not written, so a root
		// is needed for the name to appear as a key. An XML element can stand alone.
		if (format != Format::XML)
			writer->markup(MarkupFactory::BASE_COLLECTION, "root", false, false, BACNET_DT_NULL, true);
		writer->markup(c.baseType, c.name, c.value, true, false, BACNET_DT_NULL, false, "", c.error, "", "", c.type,
			c.truncated, c.maximum, c.minimum, "", "", "", "", c.omitEmptyValue);
		// Ends the root in JSON. In XML the element was closed by its own call and this finds
		// nothing open.
		writer->closeAllOpenMarkups();
		writer->flush();
		return out.str();
	}
};

TEST_P(Attributes, XmlAndFullJson)
{
	const std::string xml = write(Format::XML);
	EXPECT_EQ(GetParam().xml, xml);
	EXPECT_TRUE(isWellFormedXml(xml));
	const std::string json = write(Format::FULL_JSON);
	EXPECT_EQ(GetParam().fullJson, json);
	EXPECT_TRUE(isWellFormedJson(json));
}

INSTANTIATE_TEST_SUITE_P(Cases, Attributes, ::testing::ValuesIn(ATTRIBUTES),
	[](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.title); });

void writeEveryAttribute(MarkupFactory& writer)
{
	// After the root flag come, in order: comment, error, error text, display name, type,
	// truncated, maximum, minimum, context tag, property identifier, writable, description and
	// omitEmptyValue. Most of them are neighbouring strings, so the compiler does not catch a
	// swap; the expected texts below do.
	writer.markup(MarkupFactory::BASE_UNSIGNED, "n", "7", false, false, BACNET_DT_NULL, true, "cmt", 3, "etext",
		"Display", "Count", true, "10", "1", "2", "85", "true", "desc", false);
	// An unnamed child with attributes of its own, on which the two formats differ: XML keeps its
	// value, comment and error, full JSON writes nothing but its base type.
	writer.markup(MarkupFactory::BASE_REAL, "", "4", true, false, BACNET_DT_NULL, false, "c2", 1, "e2", "D2");
	writer.closeOpenMarkup();
}

TEST(MarkupAttributes, XmlWritesEveryAttributeInItsOrder)
{
	// The order follows the writer, not the argument list: the namespace comes after the value,
	// and the property identifier before the limits.
	const std::string xml = write(Format::XML, false, writeEveryAttribute);
	EXPECT_EQ("<Unsigned name=\"n\" displayName=\"Display\" type=\"Count\" value=\"7\" "
		"xmlns=\"http://bacnet.org/CSML/1.2\" propertyIdentifier=\"85\" maximum=\"10\" minimum=\"1\" "
		"contextTag=\"2\" writable=\"true\" description=\"desc\" comment=\"cmt\" error=\"3\" errorText=\"etext\" "
		"truncated=\"True\">"
		"<Real displayName=\"D2\" value=\"4\" comment=\"c2\" error=\"1\" errorText=\"e2\"/>"
		"</Unsigned>", xml);
	EXPECT_TRUE(isWellFormedXml(xml));
}

TEST(MarkupAttributes, FullJsonWritesEveryMemberInItsOrderAndOnlyBaseForUnnamed)
{
	// The root flag leaves no trace here, since JSON has no namespace. The comment stands after
	// the error text, where XML has it before the error. The unnamed Real is keyed by its base
	// type, and its value 4 does not appear.
	const std::string json = write(Format::FULL_JSON, false, writeEveryAttribute);
	EXPECT_EQ("{\"$base\":\"Unsigned\",\"$value\":\"7\",\"$displayName\":\"Display\",\"$type\":\"Count\","
		"\"$propertyIdentifier\":\"85\",\"$maximum\":\"10\",\"$minimum\":\"1\",\"$contextTag\":\"2\","
		"\"$writable\":\"true\",\"$description\":\"desc\",\"$error\":\"3\",\"$errorText\":\"etext\","
		"\"$comment\":\"cmt\",\"$truncated\":\"True\","
		"\"$Real\":{\"$base\":\"Real\"}}", json);
	EXPECT_TRUE(isWellFormedJson(json));
}

TEST(MarkupAttributes, FullJsonUnnamedRootHasOnlyItsBaseAndChildren)
{
	const std::string json = write(Format::FULL_JSON, false, [](MarkupFactory& writer)
	{
		// The comment and the error 9 are passed but must not come out: without a name the root
		// gets "$base" and its children only, unlike the named root in the test before.
		writer.markup(MarkupFactory::BASE_COMPOSITION, "", false, false, BACNET_DT_NULL, true, "ignored", 9);
		writer.markup(MarkupFactory::BASE_BOOLEAN, "b", "1", true, false, BACNET_DT_NULL);
		writer.closeOpenMarkup();
	});
	EXPECT_EQ("{\"$base\":\"Composition\",\"b\":{\"$base\":\"Boolean\",\"$value\":\"1\"}}", json);
	EXPECT_TRUE(isWellFormedJson(json));
}

// Compact JSON documents, each written by a list of calls.
struct CompactCase
{
	const char* title;
	// A plain function pointer, so the lambdas in the table cannot capture and the same body can
	// be replayed for several formats.
	void (*body)(MarkupFactory&);
	// The compact text without pretty printing. For the other layouts the test checks only that
	// the document is well formed.
	const char* expected;
};

const CompactCase COMPACT[] = {
	{"RootNameIsNotWritten", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COMPOSITION, "root", false, false, BACNET_DT_NULL, true);
			w.markup(MarkupFactory::BASE_STRING, "a", "1", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
		}, "{\"a\":\"1\"}"},
	{"RootValueBecomesDollarValue", [](MarkupFactory& w)
		{
			// The root has no enclosing object that could hold its name as a key, so the value
			// needs a key of its own, and this one call both opens and closes the object.
			w.markup(MarkupFactory::BASE_REAL, "present-value", "21.5", true, false, BACNET_DT_NULL, true);
		}, "{\"$value\":\"21.5\"}"},
	{"RootValueWithOmitEmptyValueAndAValue", [](MarkupFactory& w)
		{
			// omitEmptyValue is true, but the value "3" is not empty, so it is still written.
			w.markup(MarkupFactory::BASE_REAL, "v", "3", true, false, BACNET_DT_NULL, true, "", 0, "", "", "", false,
				"", "", "", "", "", "", true);
		}, "{\"$value\":\"3\"}"},
	{"ClosedRootContainerHasOneBrace", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COLLECTION, "c", true, false, BACNET_DT_NULL, true);
		}, "{}"},
	{"FirstMembersHaveNoComma", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COLLECTION, "c", false, false, BACNET_DT_NULL, true);
			w.markup(MarkupFactory::BASE_SEQUENCE, "s", false, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_UNSIGNED, "a", "1", true, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_UNSIGNED, "b", "2", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
			// Two things are checked here: after "s" is closed the root must still know that it
			// has a member, so a comma comes first, and a container closed at once still needs
			// both braces.
			w.markup(MarkupFactory::BASE_SEQUENCE, "empty", true, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_UNSIGNED, "c", "3", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
		}, "{\"s\":{\"a\":\"1\",\"b\":\"2\"},\"empty\":{},\"c\":\"3\"}"},
	// A key needs a value: a member whose empty value is to be left out is left out whole, wherever it stands.
	{"OmittedEmptyValueLeavesTheMemberOut", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COLLECTION, "c", false, false, BACNET_DT_NULL, true);
			// The member left out must not count as the first one: if it did, "a" would be written
			// with a comma directly after the brace.
			w.markup(MarkupFactory::BASE_STRING, "first", "", true, false, BACNET_DT_NULL, false, "", 0, "", "", "",
				false, "", "", "", "", "", "", true);
			w.markup(MarkupFactory::BASE_STRING, "a", "1", true, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_STRING, "middle", "", true, false, BACNET_DT_NULL, false, "", 0, "", "", "",
				false, "", "", "", "", "", "", true);
			// Empty too, but without omitEmptyValue, so the key stays with an empty string.
			w.markup(MarkupFactory::BASE_STRING, "b", "", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
		}, "{\"a\":\"1\",\"b\":\"\"}"},
	// Definitions keep value elements open for their members; such an element becomes an object.
	{"OpenValueElementHoldsItsChildren", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COLLECTION, "", false, false, BACNET_DT_NULL, true);
			// Left open with an empty value to be omitted: the key must be followed by an object,
			// as the members come later.
			w.markup(MarkupFactory::BASE_ENUMERATED, "BACnetPolarity", "", false, false, BACNET_DT_NULL, false, "", 0,
				"", "", "", false, "", "", "", "", "", "", true);
			w.markup(MarkupFactory::BASE_UNSIGNED, "normal", "0", true, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_UNSIGNED, "reverse", "1", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
			// Left open with a value and no children: the value cannot stand directly after the
			// key any more and moves into the object as "$value".
			w.markup(MarkupFactory::BASE_STRING, "note", "n", false, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
			w.closeOpenMarkup();
		}, "{\"BACnetPolarity\":{\"normal\":\"0\",\"reverse\":\"1\"},\"note\":{\"$value\":\"n\"}}"},
	// An unnamed element is the document itself at the top, and a member keyed by its base type inside an object;
	// its value goes in as "$value".
	{"UnnamedValueAtTheTop", [](MarkupFactory& w)
		{
			// No root flag is passed. The element counts as the document because nothing is open.
			w.markup(MarkupFactory::BASE_STRING, "", "alone", true, false, BACNET_DT_NULL);
		}, "{\"$value\":\"alone\"}"},
	{"UnnamedContainerAtTheTop", [](MarkupFactory& w)
		{
			// In JSON this call adds nothing to the text, so a caller may make it without knowing
			// the format.
			w.header();
			w.markup(MarkupFactory::BASE_SEQUENCE, "", false, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_STRING, "site-identifier", "s1", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
		}, "{\"site-identifier\":\"s1\"}"},
	{"UnnamedElementsInsideAnObject", [](MarkupFactory& w)
		{
			w.markup(MarkupFactory::BASE_COLLECTION, "c", false, false, BACNET_DT_NULL, true);
			w.markup(MarkupFactory::BASE_REAL, "", "1.5", true, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_NAMED_VALUES, "", false, false, BACNET_DT_NULL);
			w.markup(MarkupFactory::BASE_UNSIGNED, "x", "0", true, false, BACNET_DT_NULL);
			w.closeOpenMarkup();
			// Unlike a named member whose empty value is omitted, the unnamed Null is not left
			// out; it becomes "$Null" with an empty object.
			w.markup(MarkupFactory::BASE_NULL, "", "", true, false, BACNET_DT_NULL, false, "", 0, "", "", "", false, "",
				"", "", "", "", "", true);
			w.closeOpenMarkup();
		}, "{\"$Real\":{\"$value\":\"1.5\"},\"$NamedValues\":{\"x\":\"0\"},\"$Null\":{}}"},
};

class CompactJson: public ::testing::TestWithParam<CompactCase>
{
};

TEST_P(CompactJson, Document)
{
	const std::string json = write(Format::COMPACT_JSON, false, GetParam().body);
	EXPECT_EQ(GetParam().expected, json);
	EXPECT_TRUE(isWellFormedJson(json));
	// The same calls are replayed pretty printed and as full JSON, so the handling of commas and
	// braces is tested there without further expected texts.
	EXPECT_TRUE(isWellFormedJson(write(Format::COMPACT_JSON, true, GetParam().body)));
	EXPECT_TRUE(isWellFormedJson(write(Format::FULL_JSON, false, GetParam().body)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompactJson, ::testing::ValuesIn(COMPACT),
	[](const ::testing::TestParamInfo<CompactCase>& info) { return std::string(info.param.title); });

TEST(MarkupPlain, OneElementIsExactlyItsValue)
{
	// No quotes, no name and no line break at the end: a client that asks for one value gets just
	// that value.
	EXPECT_EQ("21.5", write(Format::PLAIN, false, [](MarkupFactory& writer)
	{
		writer.markup(MarkupFactory::BASE_REAL, "present-value", "21.5", true, false, BACNET_DT_NULL, true);
	}));
}

// Free text from devices and REST clients in names, values and attributes: each format carries it unchanged where
// it can, and the document stays well formed whatever the text holds.
struct EscapeCase
{
	const char* title;
	// A std::string and not a character pointer, because one of the texts contains a NUL byte.
	std::string text;
	std::string xmlText;  ///< what an XML parser reads back
	std::string jsonText; ///< what a JSON parser reads back
};

// The UTF-8 form of U+FFFD, which stands in for what a format cannot carry. It must be defined
// before ESCAPES, whose strings are built from it when the program starts.
const std::string REPLACEMENT = "\xEF\xBF\xBD";

/// Joins the texts read back in one run of a tool; no test text contains it.
const std::string SEPARATOR = "#SEP#";

// XML 1.0 cannot express most control characters, nor U+FFFE and U+FFFF, so those are replaced
// there while JSON keeps them. Bytes that are not UTF-8 are replaced one by one in both: the three
// bytes ED A0 80 give three replacements, and the "t" after E9 survives. In the long text the
// quote is at index 15, the last byte of the second group of eight. Literals are split where a hex
// escape would otherwise swallow the next letter, as in "\xB0" "C".
const EscapeCase ESCAPES[] = {
	{"Quotes", "say \"hi\" 'there'", "say \"hi\" 'there'", "say \"hi\" 'there'"},
	{"MarkupCharacters", "a<b>&c;&amp;", "a<b>&c;&amp;", "a<b>&c;&amp;"},
	{"InjectionAttempt", "\"/><Evil x=\"1", "\"/><Evil x=\"1", "\"/><Evil x=\"1"},
	{"JsonInjectionAttempt", "\",\"admin\":\"true", "\",\"admin\":\"true", "\",\"admin\":\"true"},
	{"Backslashes", "C:\\dir\\n \\u0041 \\", "C:\\dir\\n \\u0041 \\", "C:\\dir\\n \\u0041 \\"},
	{"LineBreaksAndTabs", "a\tb\nc\r\nd", "a\tb\nc\r\nd", "a\tb\nc\r\nd"},
	{"ControlCharacters", std::string("bell\a nul") + '\0' + "\x1f" + "\x7f",
		"bell" + REPLACEMENT + " nul" + REPLACEMENT + REPLACEMENT + "\x7f",
		std::string("bell\a nul") + '\0' + "\x1f" + "\x7f"},
	{"Utf8", "Z\xC3\xBCrich 21\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x8C\xA1",
		"Z\xC3\xBCrich 21\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x8C\xA1",
		"Z\xC3\xBCrich 21\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x8C\xA1"},
	{"NotUtf8", "Latin-1 \xE9t\xE9 \xC3 \xED\xA0\x80 \xF8", "Latin-1 " + REPLACEMENT + "t" + REPLACEMENT + " " +
		REPLACEMENT + " " + REPLACEMENT + REPLACEMENT + REPLACEMENT + " " + REPLACEMENT,
		"Latin-1 " + REPLACEMENT + "t" + REPLACEMENT + " " + REPLACEMENT + " " + REPLACEMENT + REPLACEMENT +
		REPLACEMENT + " " + REPLACEMENT},
	{"XmlNonCharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", REPLACEMENT + REPLACEMENT, "\xEF\xBF\xBE\xEF\xBF\xBF"},
	// Long texts are looked at eight bytes at a time: a character to escape at any place of a word, or in the
	// bytes after the last whole word, and the printable bytes next to those that are not.
	{"SpecialsDeepInLongTexts", "0123456789abcde\"ghijklmn\\pqrstuvwx\x1f" "z0123456" "\x7f \x7f~ ~~~" "tail\x01",
		"0123456789abcde\"ghijklmn\\pqrstuvwx" + REPLACEMENT + "z0123456\x7f \x7f~ ~~~tail" + REPLACEMENT,
		"0123456789abcde\"ghijklmn\\pqrstuvwx\x1f" "z0123456" "\x7f \x7f~ ~~~" "tail\x01"},
	{"NotAsciiInTheLastByteOfAWord", "1234567\xC3\xBC" "abcdefgh", "1234567\xC3\xBC" "abcdefgh",
		"1234567\xC3\xBC" "abcdefgh"},
};

class Escaping: public ::testing::TestWithParam<EscapeCase>
{
protected:
	/// A root holding one element that carries the text as its value and its description, and a second
	/// element named by the text.
	static void writeText(MarkupFactory& writer, const std::string& text)
	{
		writer.markup(MarkupFactory::BASE_COLLECTION, "root", false, false, BACNET_DT_NULL, true);
		// The text also goes in as comment, error text and display name. The error number stays 0,
		// and the error text must be written all the same.
		writer.markup(MarkupFactory::BASE_STRING, "v", text, true, false, BACNET_DT_NULL, false, text, 0, text, text,
			"", false, "", "", "", "", "", text);
		writer.markup(MarkupFactory::BASE_STRING, text, "named", true, false, BACNET_DT_NULL);
		writer.closeOpenMarkup();
	}

	std::string write(Format format, bool pretty)
	{
		std::ostringstream out;
		std::unique_ptr<MarkupFactory> writer = makeWriter(format, out, pretty);
		writeText(*writer, GetParam().text);
		writer->flush();
		return out.str();
	}
};

TEST_P(Escaping, XmlStaysWellFormedAndKeepsTheText)
{
	const EscapeCase& c = GetParam();
	// Six copies, one for each place that carries the text: five attributes of the first element
	// and the name of the second. Reading them in one query needs one run of the tool instead of
	// six.
	const std::string expected = c.xmlText + SEPARATOR + c.xmlText + SEPARATOR + c.xmlText + SEPARATOR + c.xmlText +
		SEPARATOR + c.xmlText + SEPARATOR + c.xmlText;
	for (bool pretty: {false, true})
	{
		// A raw tab or line break in an XML attribute is read back as a space, so the text with
		// line breaks comes back unchanged only if the writer wrote character references.
		const std::string xml = write(Format::XML, pretty);
		ASSERT_TRUE(isWellFormedXml(xml));
		// The start of the root, two closed elements and the end of the root make four. A "<" from
		// the text that was not escaped would raise the count.
		EXPECT_EQ(4, std::count(xml.begin(), xml.end(), '<')) << "no element was injected: " << xml;
		const std::string glue = ", '" + SEPARATOR + "', ";
		EXPECT_EQ(expected, ZT::Test::xpathText(xml, "concat(/*/*[1]/@value" + glue + "/*/*[1]/@description" + glue +
			"/*/*[1]/@comment" + glue + "/*/*[1]/@errorText" + glue + "/*/*[1]/@displayName" + glue + "/*/*[2]/@name)"));
	}
}

TEST_P(Escaping, CompactJsonStaysWellFormedAndKeepsTheText)
{
	const EscapeCase& c = GetParam();
	for (bool pretty: {false, true})
	{
		const std::string json = write(Format::COMPACT_JSON, pretty);
		ASSERT_TRUE(isWellFormedJson(json));
		// The length 2 shows that the text added no member of its own. keys_unsorted keeps the
		// order of the document, so index 1 is the element named by the text; sorted keys would
		// put it before or after "v" depending on the text.
		EXPECT_EQ("2" + SEPARATOR + c.jsonText + SEPARATOR + c.jsonText,
			ZT::Test::jqText(json, "[(length | tostring), .v, keys_unsorted[1]] | join(\"" + SEPARATOR + "\")"));
	}
}

TEST_P(Escaping, FullJsonStaysWellFormedAndKeepsTheText)
{
	const EscapeCase& c = GetParam();
	const std::string json = write(Format::FULL_JSON, false);
	ASSERT_TRUE(isWellFormedJson(json));
	// The root's keys are "$base", "v" and the text, so the name is at index 2 here and not at 1
	// as in compact JSON.
	EXPECT_EQ(c.jsonText + SEPARATOR + c.jsonText + SEPARATOR + c.jsonText + SEPARATOR + c.jsonText + SEPARATOR +
		c.jsonText + SEPARATOR + c.jsonText, ZT::Test::jqText(json, "[.v[\"$value\", \"$description\", "
		"\"$comment\", \"$errorText\", \"$displayName\"], keys_unsorted[2]] | join(\"" + SEPARATOR + "\")"));
}

TEST_P(Escaping, PlainTextIsTheTextItself)
{
	const std::string plain = write(Format::PLAIN, false);
	// Nothing is escaped or replaced, not even NUL or bytes that are not UTF-8. Only the two
	// values appear; the description, the other attributes and the names are dropped.
	EXPECT_EQ(GetParam().text + "named", plain);
}

INSTANTIATE_TEST_SUITE_P(Texts, Escaping, ::testing::ValuesIn(ESCAPES),
	[](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.title); });

/// A list row's columns, written either by the member call or by the full call it stands for: each format, pretty
/// printed or not, with and without name resolution (no database here: a number resolves to itself), must come
/// out the same. The rows hold what the member call hands to the full path (a container, a number to resolve, no
/// name, no base type) and what it must still do itself (end an implicit array of another base type, escape).
void writeMemberRows(MarkupFactory& writer, bool byMember)
{
	// The one place where the two ways differ: the same name, value and type go either to
	// markupMember() or to the full call with close set and no array.
	const auto member = [&](MarkupFactory::BaseType type, const char* name, const std::string& value)
	{
		if (byMember)
			writer.markupMember(type, name, value);
		else
			writer.markup(type, name, value, true, false, BACNET_DT_NULL);
	};
	writer.markup(MarkupFactory::BASE_COLLECTION, "", false, false, BACNET_DT_NULL, true);
	writer.markup(MarkupFactory::BASE_OBJECT, "5", false, false, BACNET_DT_NULL);
	member(MarkupFactory::BASE_UNSIGNED, "object-identifier", "5");
	member(MarkupFactory::BASE_STRING, "object-name", "a \"quoted\" <name> & a\\b\ttab \xC3\xA9 \xFF");
	member(MarkupFactory::BASE_NULL, "device-identifier", "");
	member(MarkupFactory::BASE_STRING, "long-name-of-a-property-beyond-short-texts", "");
	member(MarkupFactory::BASE_ENUMERATED, "units", "62");
	member(MarkupFactory::BASE_BIT_STRING, "status-flags", "3");
	member(MarkupFactory::BASE_SEQUENCE, "config", "");
	member(MarkupFactory::BASE_STRING, "", "unnamed");
	member(MarkupFactory::BASE_NONE, "nothing", "x");
	// These two leave array marks behind, so the Unsigned that follows must end one of them,
	// whichever call writes it.
	writer.markup(MarkupFactory::BASE_REAL, "1", "1.5", true, true, BACNET_DT_NULL);
	writer.markup(MarkupFactory::BASE_REAL, "2", "2.5", true, true, BACNET_DT_NULL);
	member(MarkupFactory::BASE_UNSIGNED, "after-the-array", "7");
	writer.closeOpenMarkup();
	writer.markup(MarkupFactory::BASE_OBJECT, "6", false, false, BACNET_DT_NULL);
	// The name ends in a lone lead byte. The writer must not treat the closing quote as the rest
	// of that character.
	member(MarkupFactory::BASE_UNSIGNED, "n\xC3", "x");
	writer.closeAllOpenMarkups();
}

TEST(MarkupMember, WritesWhatTheFullCallWrites)
{
	for (const Format format: {Format::XML, Format::COMPACT_JSON, Format::FULL_JSON, Format::PLAIN})
	{
		for (const bool pretty: {false, true})
		{
			for (const bool resolveNames: {false, true})
			{
				// Indexed by byMember: 0 holds the text of the full call, 1 that of the member
				// call.
				std::string documents[2];
				for (const bool byMember: {false, true})
				{
					std::ostringstream out;
					std::unique_ptr<MarkupFactory> writer = makeWriter(format, out, pretty, resolveNames);
					writeMemberRows(*writer, byMember);
					writer->flush();
					documents[byMember] = out.str();
				}
				const std::string title = std::string(formatName(format)) + (pretty ? " pretty" : "")
					+ (resolveNames ? " resolving names" : "");
				EXPECT_EQ(documents[0], documents[1]) << title;
				// One check covers both ways, because the texts were just compared.
				EXPECT_TRUE(isWellFormed(format, documents[1])) << title;
			}
		}
	}
}

// Turns a failure into a text that no document equals, so the caller can compare the result of a
// broken or unfinished stream with EXPECT_NE or EXPECT_EQ and needs no exception handling.
std::string tryInflate(const std::string& compressed, Poco::InflatingStreamBuf::StreamType type)
{
	try
	{
		std::istringstream in(compressed);
		Poco::InflatingInputStream inflater(in, type);
		std::string text;
		Poco::StreamCopier::copyToString(inflater, text);
		return text;
	}
	catch (const Poco::Exception& e)
	{
		return "<inflating failed: " + e.displayText() + ">";
	}
}

class Deflating: public ::testing::TestWithParam<Format>
{
};

TEST_P(Deflating, InflatesBackToThePlainDocumentOnlyAfterFlush)
{
	const Format format = GetParam();
	// The uncompressed text from the ordinary writer is the reference for both kinds of
	// compression.
	std::ostringstream plainOut;
	{
		std::unique_ptr<MarkupFactory> writer = makeWriter(format, plainOut, false);
		writeWorkedExample(*writer, format);
		writer->flush();
	}

	const struct
	{
		Poco::DeflatingStreamBuf::StreamType deflate;
		Poco::InflatingStreamBuf::StreamType inflate;
		// A gzip stream begins with 0x1F, and a zlib stream with the usual 32 KB window begins
		// with 0x78. This tells the two apart before anything is inflated.
		unsigned char firstOctet;
	} kinds[] = {
		{Poco::DeflatingStreamBuf::STREAM_ZLIB, Poco::InflatingStreamBuf::STREAM_ZLIB, 0x78},
		{Poco::DeflatingStreamBuf::STREAM_GZIP, Poco::InflatingStreamBuf::STREAM_GZIP, 0x1F},
	};
	for (const auto& kind: kinds)
	{
		std::ostringstream out;
		std::unique_ptr<MarkupFactory> writer = makeDeflatingWriter(format, out, kind.deflate);
		writeWorkedExample(*writer, format);
		// Compressed data may still be held back at this point, so the bytes so far give either an
		// error or an incomplete text; both differ from the document.
		EXPECT_NE(plainOut.str(), tryInflate(out.str(), kind.inflate)) << "the stream is complete only after flush()";
		writer->flush();
		const std::string compressed = out.str();
		// Fatal, because the next line reads the first byte.
		ASSERT_FALSE(compressed.empty());
		EXPECT_EQ(kind.firstOctet, static_cast<unsigned char>(compressed[0]));
		EXPECT_EQ(plainOut.str(), tryInflate(compressed, kind.inflate));

		// The stream has ended: later text does not reach the caller.
		writer->markup(MarkupFactory::BASE_STRING, "late", "x", true, false, BACNET_DT_NULL);
		writer->flush();
		// The writer's destructor runs before the last comparison, so bytes that it might add to
		// the finished stream would be noticed as well.
		writer.reset(); // deleted through the base class, as the web service does
		EXPECT_EQ(compressed, out.str());
	}
}

INSTANTIATE_TEST_SUITE_P(AllFormats, Deflating,
	::testing::Values(Format::XML, Format::COMPACT_JSON, Format::FULL_JSON, Format::PLAIN),
	[](const ::testing::TestParamInfo<Format>& info)
	{
		// Hyphens are replaced for the same reason as in the worked example: they are not allowed
		// in test names.
		std::string name = formatName(info.param);
		for (char& c: name)
			if (c == '-') c = '_';
		return name;
	});

} // namespace
