// The .data node built from an object list as the controller's own device reports it, written by the real CSML
// writers: the whole node, each child alone, one list under "nodes", and names that select nothing.

#include "WS/BACnetWS/System/Sysdata.h"
#include "WS/BACnetWS/System/SysdataHelper.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using ZT::TovakWeb::BACnetWS::Sysdata;
using ZT::TovakWeb::BACnetWS::SysdataHelper;

// Device 100 "Ctrl" with analog-input 1 "AI1" and the trend logs 1 "TL1" and 2 "TL2", as getAllObjectsLinks
// lists the controller's own objects.
Sysdata filled()
{
	// The device entry has an empty name of its own, so "Ctrl" reaches the expected device link
	// only through the OBJECT_DEVICE entry in its object list. The positions in this list matter
	// as well: the tests expect link ids that follow them.
	std::vector<SysdataHelper::DeviceEntry> devices;
	devices.emplace_back("", "/.blt", std::vector<SysdataHelper::ObjectEntry>{
		SysdataHelper::ObjectEntry("Ctrl", "/.blt/device,100", OBJECT_DEVICE),
		SysdataHelper::ObjectEntry("AI1", "/.blt/analog-input,1", OBJECT_ANALOG_INPUT),
		SysdataHelper::ObjectEntry("TL1", "/.blt/trend-log,1", OBJECT_TRENDLOG),
		SysdataHelper::ObjectEntry("TL2", "/.blt/trend-log,2", OBJECT_TRENDLOG),
	});
	Sysdata sysdata;
	SysdataHelper helper;
	// Both calls read the same list: the histories take two of its four objects, the "object" list
	// under the nodes takes all four.
	helper.appendHistories(sysdata, devices);
	helper.appendNodes(sysdata, devices);
	return sysdata;
}

// Writer occurs only in the body and cannot be deduced, so callers have to name it. An empty child
// selects the whole node, and an empty subNode the whole child.
template <class Writer>
std::string written(const Sysdata& sysdata, const std::string& child, const std::string& subNode)
{
	// The stream is declared outside the inner block because the writer refers to it: the writer
	// is flushed and destroyed first, and only then is the text taken.
	std::ostringstream out;
	{
		Writer writer(out, false, false);
		sysdata.markup(writer, false, true, child, subNode);
		writer.flush();
	}
	return out.str();
}

std::string json(const Sysdata& sysdata, const std::string& child, const std::string& subNode)
{
	return written<ZT::BACnet::WS::MarkupFactoryJSON>(sysdata, child, subNode);
}

std::string xml(const Sysdata& sysdata, const std::string& child, const std::string& subNode)
{
	return written<ZT::BACnet::WS::MarkupFactoryXML>(sysdata, child, subNode);
}

TEST(Sysdata, HistoriesAreTheTrendLogsAndNodesLinkEveryObject)
{
	const Sysdata sysdata = filled();
	// The size is asserted, not just expected, so that a short list ends the test before it is
	// indexed.
	ASSERT_EQ(2u, sysdata.properties.histories.size());
	EXPECT_EQ(Sysdata::Link("1", "TL1", "/.blt/trend-log,1"), sysdata.properties.histories[0]);
	EXPECT_EQ(Sysdata::Link("2", "TL2", "/.blt/trend-log,2"), sysdata.properties.histories[1]);
	ASSERT_EQ(3u, sysdata.properties.nodes.size());
	EXPECT_EQ("protocol", std::get<0>(sysdata.properties.nodes[0]));
	// This link comes from no entry of the object list, which is why it is still there when the
	// list is empty.
	EXPECT_EQ(std::vector<Sysdata::Link>{Sysdata::Link("1", "BACnet protocol", "/.bacnet")},
		std::get<1>(sysdata.properties.nodes[0]));
	EXPECT_EQ("device", std::get<0>(sysdata.properties.nodes[1]));
	EXPECT_EQ(std::vector<Sysdata::Link>{Sysdata::Link("1", "Ctrl", "/.blt")}, std::get<1>(sysdata.properties.nodes[1]));
	EXPECT_EQ("object", std::get<0>(sysdata.properties.nodes[2]));
	const std::vector<Sysdata::Link>& objects = std::get<1>(sysdata.properties.nodes[2]);
	ASSERT_EQ(4u, objects.size());
	// The id is the position in the list, counted from 1, and not the instance number: trend-log 2
	// is the fourth object and gets "4".
	EXPECT_EQ(Sysdata::Link("4", "TL2", "/.blt/trend-log,2"), objects[3]);

	// Without an object list only the protocol link remains.
	Sysdata empty;
	std::vector<SysdataHelper::DeviceEntry> none;
	SysdataHelper helper;
	helper.appendHistories(empty, none);
	helper.appendNodes(empty, none);
	EXPECT_TRUE(empty.properties.histories.empty());
	// The lists are found by position, so "object" must stay third and be appended even when it
	// has no links.
	EXPECT_EQ(1u, std::get<1>(empty.properties.nodes[0]).size());
	EXPECT_TRUE(std::get<1>(empty.properties.nodes[2]).empty());
}

TEST(Sysdata, TheWholeNodeIsOneDocument)
{
	const std::string text = json(filled(), "", "");
	Poco::JSON::Object::Ptr root = Poco::JSON::Parser().parse(text).extract<Poco::JSON::Object::Ptr>();
	ASSERT_TRUE(root) << text;
	// Comparing as text accepts the revision whether JSON holds it as a number or as a string.
	EXPECT_EQ("1", root->get("database-revision").toString()) << text;
	EXPECT_TRUE(root->has("histories")) << text;
	EXPECT_TRUE(root->has("events")) << text;
	Poco::JSON::Object::Ptr nodes = root->getObject("nodes");
	ASSERT_TRUE(nodes) << text;
	EXPECT_TRUE(nodes->has("protocol") && nodes->has("device") && nodes->has("object")) << text;

	const std::string document = xml(filled(), "", "");
	EXPECT_NE(std::string::npos, document.find("name=\"histories\"")) << document;
	EXPECT_NE(std::string::npos, document.find("displayName=\"TL2\"")) << document;
	EXPECT_NE(std::string::npos, document.find("/.blt/trend-log,2")) << document;
}

TEST(Sysdata, AChildOrAListIsTheWholeDocument)
{
	const Sysdata sysdata = filled();
	// Both strings are searched for in the whole document, so the absent one must not turn up in
	// legitimate content either. An unknown list under "nodes" still yields a document, with "Data
	// not found" in it.
	const struct
	{
		const char* child;
		const char* subNode;
		const char* contains;
		const char* absent;
	} cases[] = {
		{"database-revision", "", "database-revision", "histories"},
		{"histories", "", "TL1", "database-revision"},
		{"events", "", "events", "histories"},
		{"nodes", "object", "analog-input,1", "protocol"},
		{"nodes", "xyz", "Data not found", "object"},
		{"histories", "2", "/.blt/trend-log,2", "TL1"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(std::string(c.child) + "/" + c.subNode);
		const std::string document = xml(sysdata, c.child, c.subNode);
		EXPECT_NE(std::string::npos, document.find(c.contains)) << document;
		EXPECT_EQ(std::string::npos, document.find(c.absent)) << document;
		// The selected element carries the namespace of a document's top element.
		EXPECT_NE(std::string::npos, document.find("xmlns")) << document;
	}
	// An unknown child, unlike an unknown list, writes nothing at all, not even an empty element.
	EXPECT_EQ("", xml(sysdata, "nothing-of-that-name", ""));
}
}

TEST(Sysdata, APathNamesTheNodeOneOfItsChildrenOneHistoryOrOneListOfNodes)
{
	const Sysdata sysdata = filled();
	// A history is named by its id and not by its display name: with two trend logs "1" is found,
	// while "3" and "TL1" are not. For "nodes/xyz" the answer is false although markup writes a
	// document for it.
	const struct
	{
		const char* child;
		const char* subNode;
		bool named;
	} cases[] = {
		{"", "", true},
		{"database-revision", "", true},
		{"histories", "", true},
		{"histories", "1", true},
		{"events", "", true},
		{"nodes", "", true},
		{"nodes", "object", true},
		// Nothing lies below a value or the empty list of events.
		{"database-revision", "x", false},
		{"events", "x", false},
		{"histories", "3", false},
		{"histories", "TL1", false},
		{"nodes", "xyz", false},
		{"nothing-of-that-name", "", false},
	};
	for (const auto& c: cases)
		EXPECT_EQ(c.named, sysdata.names(c.child, c.subNode)) << c.child << "/" << c.subNode;
}
