#include "MarkupCheck.h"
#include "TestSupport.h"

#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <bacnet-stack/names.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Writes one property element as an XML document root and returns the document.
std::string propertyElement(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property, const std::string& value)
{
	std::ostringstream out;
	{
		ZT::BACnet::WS::MarkupFactoryXML writer(out, false, true);
		writer.markup(objectType, property, value, true, false, true);
	}
	return out.str();
}

struct PropertyCase
{
	BACNET_OBJECT_TYPE objectType;
	BACNET_PROPERTY_ID property;
	const char* value;
	const char* element; // empty: nothing is written
};

} // namespace

// The element's base type comes from the property catalogue of the real database.
TEST(MarkupProperty, BaseTypeFromTheCatalogue)
{
	ZT::Test::TestDatabase db;
	const PropertyCase cases[] = {
		{OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "21.5", "Real"},
		{OBJECT_BINARY_INPUT, PROP_OUT_OF_SERVICE, "false", "Boolean"},
		{OBJECT_DEVICE, PROP_OBJECT_NAME, "Boiler \"A\" <1>", "String"},
		// A property the catalogue does not know is written as a Null element with the value.
		{OBJECT_ANALOG_INPUT, static_cast<BACNET_PROPERTY_ID>(4000), "x", "Null"},
		// Arrays and lists are written element by element elsewhere: nothing here.
		{OBJECT_DEVICE, PROP_OBJECT_LIST, "8,1", ""},
	};
	for (const PropertyCase& c: cases)
	{
		const std::string xml = propertyElement(c.objectType, c.property, c.value);
		SCOPED_TRACE(std::string(bactext_property_name(c.property)) + ": " + xml);
		if (*c.element == '\0')
		{
			EXPECT_EQ(std::string::npos, xml.find(bactext_property_name(c.property)));
			continue;
		}
		EXPECT_TRUE(ZT::Test::isWellFormedXml(xml));
		EXPECT_EQ(c.element, ZT::Test::xpathText(xml, "local-name(/*)"));
		EXPECT_EQ(bactext_property_name(c.property), ZT::Test::xpathText(xml, "string(/*/@name)"));
		EXPECT_EQ(c.value, ZT::Test::xpathText(xml, "string(/*/@value)"));
	}
}
