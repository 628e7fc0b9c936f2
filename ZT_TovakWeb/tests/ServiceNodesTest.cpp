// The service nodes written through the real CSML writers, for what the running daemon cannot be made to
// hold: a definition whose element type maps to no base type, in the middle of its siblings.

#include "ZT_TovakWeb/WS/BACnetWS/Definitions.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <sstream>

#include <gtest/gtest.h>

using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::Definition;
using ZT::TovakWeb::BACnetWS::Definitions;

namespace {

Definition withMembers(MarkupFactory::BaseType base, const std::string& name, std::vector<Definition> members)
{
	Definition definition(base, name);
	definition.properties.members = std::move(members);
	return definition;
}

/// A sequence, a definition of no known base type with a member of its own, and an enumeration.
Definitions forest()
{
	Definitions definitions;
	definitions.properties.items = {
		withMembers(MarkupFactory::BASE_SEQUENCE, "first", {Definition(MarkupFactory::BASE_UNSIGNED, "a")}),
		withMembers(MarkupFactory::BASE_NONE, "unknown", {Definition(MarkupFactory::BASE_UNSIGNED, "stray")}),
		withMembers(MarkupFactory::BASE_NAMED_VALUES, "last", {Definition(MarkupFactory::BASE_ENUMERATED, "on")}),
	};
	definitions.properties.items[2].properties.members[0].properties.value = "1";
	return definitions;
}

} // namespace

TEST(ServiceNodes, ADefinitionOfNoKnownBaseTypeIsLeftOutWithItsMembers)
{
	std::ostringstream xml;
	{
		ZT::BACnet::WS::MarkupFactoryXML writer(xml, false, false);
		writer.header();
		forest().markup(writer, false);
		writer.flush();
	}
	Poco::XML::DOMParser parser;
	Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml.str());
	const Poco::XML::Element* root = document->documentElement();
	ASSERT_NE(root, nullptr) << xml.str();
	Poco::AutoPtr<Poco::XML::NodeList> children = root->childNodes();
	std::vector<std::string> names;
	for (unsigned long i = 0; i < children->length(); ++i)
	{
		if (const auto* element = dynamic_cast<const Poco::XML::Element*>(children->item(i)))
			names.push_back(element->getAttribute("name"));
	}
	EXPECT_EQ(names, (std::vector<std::string>{"first", "last"})) << xml.str();
	EXPECT_EQ(xml.str().find("stray"), std::string::npos) << xml.str();

	std::ostringstream json;
	{
		ZT::BACnet::WS::MarkupFactoryJSON writer(json, false, false);
		forest().markup(writer, false);
		writer.flush();
	}
	Poco::JSON::Parser jsonParser;
	const Poco::JSON::Object::Ptr object = jsonParser.parse(json.str()).extract<Poco::JSON::Object::Ptr>();
	EXPECT_TRUE(object->has("first")) << json.str();
	EXPECT_EQ(object->getObject("last")->getValue<std::string>("on"), "1") << json.str();
	EXPECT_FALSE(object->has("stray")) << json.str();
}
