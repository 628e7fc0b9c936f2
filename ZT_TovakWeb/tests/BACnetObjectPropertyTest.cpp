// The node of one property of the .bacnet tree: how its value text is shown (booleans, enumeration and bit
// names from the database's definitions) and the elements it writes, on a database revised from
// db/dbRevisions.sql.

#include "support/DatabaseFixture.h"

#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <gtest/gtest.h>

#include <sstream>

using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BACnetObjectProperty;

namespace {

// The tests rely on the names the database holds for these types: 0 is inactive and 1 is active
// for 1202, and bits 1 and 2 are to-fault and to-normal for 1209. REAL_TYPE serves as a type
// without bit names.
const BACnetDataType BINARY_PV = static_cast<BACnetDataType>(1202);
const BACnetDataType EVENT_TRANSITION_BITS = static_cast<BACnetDataType>(1209);
const BACnetDataType REAL_TYPE = static_cast<BACnetDataType>(4);

// Sets only the four fields the cases vary; error, errorText and children keep their defaults
// until a test fills them.
BACnetObjectProperty node(int baseType, BACnetDataType dataType, const std::string& value, const std::string& name = "p")
{
	BACnetObjectProperty property;
	property.properties.baseType = baseType;
	property.properties.dataType = dataType;
	property.properties.value = value;
	property.properties.name = name;
	return property;
}

class PropertyNode: public ZT::Test::DatabaseTest
{
protected:
	// The property is taken by value because formatValue replaces the text in properties.value,
	// which is then returned; the caller's table stays unchanged. The choice between names and
	// numbers reaches formatValue through the writer.
	std::string shown(BACnetObjectProperty property, bool resolveNames = true)
	{
		std::ostringstream out;
		ZT::BACnet::WS::MarkupFactoryJSON writer(out, false, resolveNames);
		property.formatValue(writer);
		return property.properties.value;
	}

	std::string xml(BACnetObjectProperty property, bool metadata = false)
	{
		std::ostringstream out;
		ZT::BACnet::WS::MarkupFactoryXML writer(out, false, true);
		// The category must be set before markup writes. The flush further down has to precede the
		// reading of out, as the writer is still alive then.
		if (metadata)
			writer._metadataCategories.push_back(MarkupFactory::CAT_ALL);
		property.markup(writer, false, true);
		writer.flush();
		return out.str();
	}
};

} // namespace

TEST_F(PropertyNode, ValuesAreShownAsTheRepresentationNamesThem)
{
	struct Case
	{
		const char* name;
		BACnetObjectProperty property;
		bool resolveNames;
		const char* expected;
	};
	// A boolean text other than 0 or 1 passes through, while an enumeration text that is no number
	// becomes NULL. TRUE and False count as 1 and 0 of the enumeration. Bits are split at commas
	// with blanks ignored: "false, true , true" sets bits 1 and 2, shown as their names joined by
	// semicolons or, for a type without names, as 1;2. Without a data type the bit text stays as
	// it came.
	const std::vector<Case> cases = {
		{"a boolean 1", node(MarkupFactory::BASE_BOOLEAN, BACNET_DT_NULL, "1"), true, "true"},
		{"a boolean 0", node(MarkupFactory::BASE_BOOLEAN, BACNET_DT_NULL, "0"), true, "false"},
		{"a boolean of another text", node(MarkupFactory::BASE_BOOLEAN, BACNET_DT_NULL, "2"), true, "2"},
		{"an enumeration without data type", node(MarkupFactory::BASE_ENUMERATED, BACNET_DT_NULL, "1"), true, "1"},
		{"an enumeration by name", node(MarkupFactory::BASE_ENUMERATED, BINARY_PV, "1"), true, "active"},
		{"an enumeration by number", node(MarkupFactory::BASE_ENUMERATED, BINARY_PV, "1"), false, "1"},
		{"an enumeration given as TRUE", node(MarkupFactory::BASE_ENUMERATED, BINARY_PV, "TRUE"), true, "active"},
		{"an enumeration given as False", node(MarkupFactory::BASE_ENUMERATED, BINARY_PV, "False"), true, "inactive"},
		{"an enumeration that is no number", node(MarkupFactory::BASE_ENUMERATED, BINARY_PV, "abc"), true, "NULL"},
		{"bits by name", node(MarkupFactory::BASE_BIT_STRING, EVENT_TRANSITION_BITS, "false, true , true"), true,
			"to-fault;to-normal"},
		{"bits of a type without names", node(MarkupFactory::BASE_BIT_STRING, REAL_TYPE, "false,true,true"), true, "1;2"},
		{"no bit set", node(MarkupFactory::BASE_BIT_STRING, EVENT_TRANSITION_BITS, "false,false"), true, ""},
		{"bits without data type", node(MarkupFactory::BASE_BIT_STRING, BACNET_DT_NULL, "true,false"), true, "true,false"},
		{"a character string stays as it came", node(MarkupFactory::BASE_STRING, BACNET_DT_NULL, "a & <b>"), true, "a & <b>"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(shown(c.property, c.resolveNames), c.expected);
	}
}

TEST_F(PropertyNode, ElementsAreWrittenOnceWithTheirChildren)
{
	// Expected after the other attributes, and on the root only; the children in the texts below
	// do not carry it.
	const std::string ns = " xmlns=\"http://bacnet.org/CSML/1.2\"";
	EXPECT_EQ(xml(node(MarkupFactory::BASE_STRING, BACNET_DT_NULL, "a & <b>", "description")),
		"<String name=\"description\" value=\"a &amp; &lt;b&gt;\"" + ns + "/>") << "escaped once, by the writer";

	// The array is expected without a value attribute, and its children in the order they were
	// added.
	BACnetObjectProperty list = node(MarkupFactory::BASE_ARRAY, BACNET_DT_NULL, "", "object-list");
	list.properties.children.push_back(node(MarkupFactory::BASE_OBJECT_IDENTIFIER, BACNET_DT_NULL, "device,1", "1"));
	list.properties.children.push_back(node(MarkupFactory::BASE_OBJECT_IDENTIFIER, BACNET_DT_NULL, "analog-value,2", "2"));
	EXPECT_EQ(xml(list), "<Array name=\"object-list\"" + ns + "><ObjectIdentifier name=\"1\" value=\"device,1\"/>"
		"<ObjectIdentifier name=\"2\" value=\"analog-value,2\"/></Array>");

	const BACnetObjectProperty emptyList = node(MarkupFactory::BASE_LIST, BACNET_DT_NULL, "", "members");
	EXPECT_EQ(xml(emptyList), "<List name=\"members\"" + ns + "></List>") << "an empty list, not a single element";
	EXPECT_NE(xml(emptyList, true).find("/>"), std::string::npos) << "with metadata the full form is closed at once";

	BACnetObjectProperty failed = node(MarkupFactory::BASE_REAL, BACNET_DT_NULL, "not a number", "present-value");
	failed.properties.error = "37";
	failed.properties.errorText = " 37 Unsupported data type";
	// Searches for the attribute alone, so the test does not fix how a value that is no real
	// number is written. The leading blank of the error text is kept.
	EXPECT_NE(xml(failed).find("errorText=\" 37 Unsupported data type\""), std::string::npos) << xml(failed);

	BACnetObjectProperty none = node(MarkupFactory::BASE_NONE, BACNET_DT_NULL, "x", "none");
	// The same kind of child could be written under a typed parent; here the parent's missing type
	// suppresses the whole subtree.
	none.properties.children.push_back(node(MarkupFactory::BASE_REAL, BACNET_DT_NULL, "1", "1"));
	EXPECT_EQ(xml(none), "") << "a node without type writes nothing, its children neither";
}
