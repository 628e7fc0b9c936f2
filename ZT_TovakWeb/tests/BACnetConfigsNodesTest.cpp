// The nodes of the bacnet-configs area written through the real XML writer, for what the catalogue of a
// revised database does not hold: codes outside the word tables, negative numbers, data types on both sides
// of the constructed-type boundary, and the members chosen by a path.

#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsDefs.h"
#include "WS/BACnetWS/BACnetConfigs/BACnetConfigsPropertyInObjectType.h"

#include "ZT_BACnet/WS/MarkupFactoryXML.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/SAX/XMLReader.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::BACnetConfigsDefs;
using ZT::TovakWeb::BACnetWS::BACnetConfigsPropertyInObjectType;

namespace {

/// One element as the XML writer wrote it.
struct Element
{
	std::string base;
	std::string name;
	std::string value;
	std::string comment;
	std::string displayName;
	std::string type;
	// True when the element carries its own xmlns attribute, which marks the element the writer
	// opened as the root.
	bool root;
};

/// The document element and its children, in order; nothing for an empty document.
std::vector<Element> written(const std::function<void(MarkupFactory&)>& write, bool metadata)
{
	// The stream outlives the writer: the inner block flushes and destroys the writer before the
	// text is read.
	std::ostringstream xml;
	{
		ZT::BACnet::WS::MarkupFactoryXML writer(xml, false, false);
		// One default category is enough to make the list non-empty. It must be there before write
		// runs, because markup consults the writer while it writes.
		if (metadata)
			writer._metadataCategories.push_back(MarkupFactory::MetadataCategory());
		write(writer);
		writer.flush();
	}
	std::vector<Element> elements;
	// Text without a '<' holds no element, and the parser would throw on an empty document, so an
	// empty vector is returned instead.
	if (xml.str().find("<") == std::string::npos)
		return elements;
	// Without namespace processing the root's xmlns stays an attribute of its own element.
	Poco::XML::DOMParser parser;
	parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, false);
	Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(xml.str());
	Poco::XML::Element* top = document->documentElement();
	auto add = [&](const Poco::XML::Element* element)
	{
		// The initialisers follow the field order of Element. getAttribute gives an empty string
		// for an absent attribute, so an empty field means either absent or empty.
		elements.push_back({element->tagName(), element->getAttribute("name"), element->getAttribute("value"),
			element->getAttribute("comment"), element->getAttribute("displayName"), element->getAttribute("type"),
			element->hasAttribute("xmlns")});
	};
	add(top);
	Poco::AutoPtr<Poco::XML::NodeList> children = top->childNodes();
	for (unsigned long i = 0; i < children->length(); ++i)
	{
		// Whitespace and text nodes fail the cast and are passed over. Only direct children are
		// taken; deeper elements would not appear.
		if (const auto* element = dynamic_cast<const Poco::XML::Element*>(children->item(i)))
			add(element);
	}
	return elements;
}

// Returns the first element whose name matches exactly, the root included, or null when there is
// none. The pointer leads into the given vector and is valid only as long as that vector is
// unchanged.
const Element* find(const std::vector<Element>& elements, const std::string& name)
{
	for (const Element& element : elements)
	{
		if (element.name == name)
			return &element;
	}
	return nullptr;
}

// Gives a node whose fields reappear in the expectations: 17 as the root's name, 8 and the data
// type in links, and a tag of -1 to show a negative number written unsigned.
BACnetConfigsPropertyInObjectType entry(int dataType)
{
	BACnetConfigsPropertyInObjectType node;
	node.properties.objectIdentifier = 17;
	node.properties.propertyTypeIdentifier = 85;
	node.properties.objectName = "present-value";
	node.properties.objectTypeIdentifier = 8;
	node.properties.dataTypeIdentifier = dataType;
	node.properties.dataTypeName = "BACnetDateTime";
	node.properties.tag = -1;
	return node;
}

}

TEST(BACnetConfigsPropertyInObjectType, CodesOutsideTheWordTablesHaveTheirOwnWords)
{
	using Node = BACnetConfigsPropertyInObjectType;
	EXPECT_EQ("required-no-access", Node::accessWord(0));
	EXPECT_EQ("proprietary-read-and-write", Node::accessWord(11));
	// Codes 12 and -1 lie just outside the range 0 to 11 and share one fallback word.
	EXPECT_EQ("not-supported", Node::accessWord(12));
	EXPECT_EQ("not-supported", Node::accessWord(-1));
	EXPECT_EQ("List", Node::structureWord(2));
	// Unlike the access and managed words, an unknown structure code falls back to an empty
	// string.
	EXPECT_EQ("", Node::structureWord(5));
	EXPECT_EQ("", Node::structureWord(-1));
	EXPECT_EQ("not-implemented", Node::managedWord(4));
	EXPECT_EQ("not-supported", Node::managedWord(7));
}

TEST(BACnetConfigsPropertyInObjectType, TheDefinitionLinkFollowsTheDataTypeAndNegativeNumbersAreUnsigned)
{
	struct LinkCase
	{
		int dataType;
		const char* base;
		const char* value;
	};
	// A negative data type is a 32-bit number of 2^31 or more: a constructed type by the boundary.
	const LinkCase cases[] = {
		{999, "Null", ""},
		{1000, "Link", "/.definitions/0-BACnetDateTime"},
		{-1, "Link", "/.definitions/0-BACnetDateTime"},
	};
	for (const LinkCase& c : cases)
	{
		const BACnetConfigsPropertyInObjectType node = entry(c.dataType);
		const std::vector<Element> elements = written([&](MarkupFactory& w) { node.markup(w, false, true, ""); }, false);
		// The root plus its 19 children. The assertion ends the test before elements[0] is read
		// from an empty vector.
		ASSERT_EQ(20u, elements.size()) << c.dataType;
		EXPECT_EQ("17", elements[0].name);
		EXPECT_TRUE(elements[0].displayName.empty());
		EXPECT_TRUE(elements[0].type.empty());
		const Element* link = find(elements, "data-type-definition-link");
		ASSERT_NE(nullptr, link);
		EXPECT_EQ(c.base, link->base) << c.dataType;
		EXPECT_EQ(c.value, link->value) << c.dataType;
		// Taken as an unsigned 32-bit number, -1 is 2^32 - 1 = 4294967295.
		EXPECT_EQ("4294967295", find(elements, "tag")->value);
		for (const Element& element : elements)
			EXPECT_TRUE(element.comment.empty()) << element.name;
	}
}

TEST(BACnetConfigsPropertyInObjectType, MetadataAddsTheLinksTheDisplayNamesAndTheNodeType)
{
	const BACnetConfigsPropertyInObjectType node = entry(1000);
	const std::vector<Element> elements = written([&](MarkupFactory& w) { node.markup(w, false, false, ""); }, true);
	ASSERT_EQ(20u, elements.size());
	EXPECT_EQ("present-value", elements[0].displayName);
	EXPECT_EQ("4242-BACNET-PROPERTY-IN-OBJECT-TYPE", elements[0].type);
	// Ends in the object type 8 set in entry; the two links below end in the data type 1000 and in
	// the tag, again unsigned.
	EXPECT_EQ("Link: /bacnet-configs/object-types/8", find(elements, "object-type-identifier")->comment);
	EXPECT_EQ("Link: /peripherals/datatypes/1000", find(elements, "data-type-identifier")->comment);
	EXPECT_EQ("Link: /peripherals/datatypes/4294967295", find(elements, "tag")->comment);
	EXPECT_EQ("BACnetDateTime", find(elements, "data-type-definition-link")->displayName);
	EXPECT_TRUE(find(elements, "object-name")->comment.empty());
}

TEST(BACnetConfigsNodes, APathWritesOneMemberAsTheRootAndAnyOtherNamesNone)
{
	using Write = std::function<void(MarkupFactory&, const std::string&)>;
	const BACnetConfigsPropertyInObjectType node = entry(999);
	const BACnetConfigsDefs defs;
	const Write writeEntry = [&](MarkupFactory& w, const std::string& path) { node.markup(w, false, false, path); };
	const Write writeDefs = [&](MarkupFactory& w, const std::string& path) { defs.markup(w, false, false, path); };
	struct PathCase
	{
		const Write* write;
		const char* path;
		// Names expected in the output, in order; an empty list means that the path must throw.
		std::vector<std::string> names;
	};
	// Matching is exact: a change of case, one letter too many or the entry's own root name 17
	// selects nothing.
	const PathCase cases[] = {
		{&writeEntry, "data-type-definition-link", {"data-type-definition-link"}},
		{&writeEntry, "object-name", {"object-name"}},
		{&writeEntry, "Object-Name", {}},
		{&writeEntry, "17", {}},
		{&writeDefs, "bacnet-max-priority", {"bacnet-max-priority"}},
		{&writeDefs, "defs", {}},
		{&writeDefs, "bacnet-max-priorityy", {}},
	};
	for (const PathCase& c : cases)
	{
		if (c.names.empty())
		{
			// Thrown before anything is written, so that the reader answers not found.
			std::ostringstream out;
			{
				ZT::BACnet::WS::MarkupFactoryXML writer(out, false, false);
				EXPECT_THROW((*c.write)(writer, c.path), ZT::TovakWeb::Entity::NoMemberException) << c.path;
				// Pushes out whatever the writer may have buffered before the exception, so that
				// the check for '<' sees it.
				writer.flush();
			}
			EXPECT_EQ(out.str().find('<'), std::string::npos) << c.path << "\n" << out.str();
			continue;
		}
		const std::vector<Element> elements = written([&](MarkupFactory& w) { (*c.write)(w, c.path); }, false);
		std::vector<std::string> names;
		for (const Element& element : elements)
		{
			names.push_back(element.name);
			EXPECT_TRUE(element.root) << c.path;
		}
		// Comparing the whole list also shows that the member came alone, without siblings or
		// child elements.
		EXPECT_EQ(c.names, names) << c.path;
	}
}
