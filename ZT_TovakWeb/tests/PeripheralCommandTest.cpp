// The peripheral command of the REST service: its reader from a PUT body, the body-reader shape that the
// readers of the system area share (JSON and XML), and the command's markup in the three representations.

#include "support/LogCapture.h"
#include "support/MarkupText.h"

#include "WS/BACnetWS/Core/NodeBodyParser.h"
#include "WS/BACnetWS/Peripherals/PeripherialCommand.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"

#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using ZT::TovakWeb::BACnetWS::NodeBodyField;
using ZT::TovakWeb::BACnetWS::NodeBodyParser;
using ZT::TovakWeb::BACnetWS::PeripherialCommand;
using ZT::TovakWeb::BACnetWS::TovakSystemPostHandlerHelper;

namespace {

// Counts the entries of one definition and passes over others, so that unrelated log output does
// not disturb the comparison.
int countLogged(ZT::Test::LogCapture& log, int definition)
{
	int count = 0;
	for (const auto& entry : log.entries())
		count += entry.definition == definition ? 1 : 0;
	return count;
}

} // namespace

TEST(PeripheralCommand, BodiesGiveTheCommandOrAreRefusedAndLogged)
{
	ZT::Test::LogCapture log;
	// Integers may come as JSON numbers or as plain digits in a string, with a minus sign allowed
	// for numbers, but "1,000", "+5" and 1.5 are refused. Members that the body leaves out come
	// back as 0 or empty, and both null and {} count as bodies with nothing in them.
	const struct
	{
		const char* body;
		bool parsed;
		int cmd;
		const char* table;
		int row;
		int bus;
	} cases[] = {
		{R"({"cmd": 2, "bus-identifier": 5})", true, 2, "", 0, 5},
		{R"({"cmd": 1, "table-name": "dv_bus", "row-identifier": 12, "bus-identifier": -1})", true, 1, "dv_bus", 12, -1},
		{R"({"cmd": "1,000"})", false, 0, "", 0, 0},
		{R"({"cmd": "+5"})", false, 0, "", 0, 0},
		{R"({"cmd": "7", "bus-identifier": "4"})", true, 7, "", 0, 4},
		{"null", true, 0, "", 0, 0},
		{"{}", true, 0, "", 0, 0},
		{R"({"table-name": "a \"quoted\" & <name>"})", true, 0, "a \"quoted\" & <name>", 0, 0},
		{R"({"cmd": "abc"})", false, 0, "", 0, 0},
		{R"({"cmd": 1.5})", false, 0, "", 0, 0},
		{R"({"bus-identifier": {"id": 4}})", false, 0, "", 0, 0},
		{"cmd=1", false, 0, "", 0, 0},
		{"", false, 0, "", 0, 0},
		{"[1, 2]", false, 0, "", 0, 0},
		{"5", false, 0, "", 0, 0},
	};
	int refused = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.body);
		// A refused body leaves the node the caller passed in as it was.
		PeripherialCommand before;
		// Values that no accepted case expects, so the checks below can tell a node that was left
		// alone from one that was replaced.
		before.properties.cmd = 77;
		before.properties.tableName = "kept";
		// The flag starts as the opposite of the expected result. A reader that forgot to set it
		// would therefore fail for accepted and refused bodies alike.
		std::tuple<bool, PeripherialCommand> result(!c.parsed, before);
		TovakSystemPostHandlerHelper::processPeripheralCommandJSON(c.body, result);
		EXPECT_EQ(std::get<0>(result), c.parsed);
		const PeripherialCommand::Properties& got = std::get<1>(result).properties;
		if (!c.parsed)
		{
			++refused;
			EXPECT_EQ(got.cmd, 77);
			EXPECT_EQ(got.tableName, "kept");
			// The expected members are compared for accepted bodies only.
			continue;
		}
		// An accepted body replaces the whole node instead of merging into it: for {} the expected
		// cmd is 0, although the node passed in held 77.
		EXPECT_EQ(got.cmd, c.cmd);
		EXPECT_EQ(got.tableName, c.table);
		EXPECT_EQ(got.rowIdentifier, c.row);
		EXPECT_EQ(got.busIdentifier, c.bus);
	}
	EXPECT_EQ(countLogged(log, 3042), refused) << "each refused body logged once";
}

namespace {

/// A node of two members, one of them required in JSON, to show the shared reader shape on its own.
struct Pair
{
	// Defaults that differ from any value the bodies below supply, so a member that was not read
	// can be recognised.
	int number = -1;
	std::string text = "unset";
};

// Each field gives the member's name, whether JSON must contain it, and a setter. The setter gets
// the member as text from both JSON and XML, and text that is not an integer makes the whole body
// fail. "2500" in quotes therefore reads as 2500, while "x" is refused.
const NodeBodyField<Pair> PAIR_FIELDS[] = {
	{{"number", true}, [](Pair& node, const std::string& text) { node.number = NodeBodyParser::integer(text); }},
	{{"text", false}, [](Pair& node, const std::string& text) { node.text = text; }},
};

} // namespace

TEST(PeripheralCommand, TheSharedReaderTakesRequiredMembersInJSONAndAnyNamedElementInXML)
{
	// The required flag binds a JSON object, not a JSON null and not XML: those may leave out
	// "number" and still succeed with the defaults. XML elements are matched by their "name"
	// attribute, unknown or unnamed ones are passed over, and a repeated name overwrites the
	// earlier value, so 1 and then 3 gives 3.
	const struct
	{
		const char* what;
		bool json;
		const char* body;
		bool parsed;
		int number;
		const char* text;
	} cases[] = {
		{"JSON with both", true, R"({"number": "2500", "text": "t"})", true, 2500, "t"},
		{"JSON without the required member", true, R"({"text": "t"})", false, 0, ""},
		{"JSON null reads nothing", true, "null", true, -1, "unset"},
		{"XML elements by name, later wins", false,
			R"(<Composition><Integer name="number" value="1"/><String name="text" value="a &amp; b"/>)"
			R"(<Integer name="number" value="3"/></Composition>)", true, 3, "a & b"},
		{"XML without names keeps the defaults", false, R"(<Composition><Integer value="5"/></Composition>)", true, -1,
			"unset"},
		{"XML with an unknown name", false, R"(<Composition><Integer name="other" value="5"/></Composition>)", true, -1,
			"unset"},
		{"XML that does not parse", false, "<Composition>", false, 0, ""},
		{"XML with a member that is no number", false, R"(<Composition><Integer name="number" value="x"/></Composition>)",
			false, 0, ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::tuple<bool, Pair> result(false, Pair());
		ZT::TovakWeb::BACnetWS::parseNodeBody(c.json, c.body, PAIR_FIELDS, result, __FILE__, __LINE__);
		ASSERT_EQ(std::get<0>(result), c.parsed);
		// After a refusal just the flag counts; what the node then holds is not checked here.
		if (c.parsed)
		{
			EXPECT_EQ(std::get<1>(result).number, c.number);
			EXPECT_EQ(std::get<1>(result).text, c.text);
		}
	}
}

TEST(PeripheralCommand, MarkupWritesTheFourMembersInOrderInEveryRepresentation)
{
	PeripherialCommand command;
	command.properties.cmd = 1;
	command.properties.tableName = "dv_bus";
	command.properties.rowIdentifier = 12;
	command.properties.busIdentifier = -1;
	const auto write = [](const PeripherialCommand& node, bool json)
	{
		return ZT::Test::markupText(json, false, [&](ZT::BACnet::WS::MarkupFactory& factory) { node.markup(factory); });
	};
	// The plain factory writes to a stream and has no ready helper here as JSON and XML do, so the
	// text is collected by hand.
	const auto plain = [](const PeripherialCommand& node)
	{
		std::ostringstream out;
		ZT::BACnet::WS::MarkupFactoryPLAIN factory(out, false, false);
		node.markup(factory);
		// The flush has to come before out.str(), or text that the factory still holds back could
		// be missing from the result.
		factory.flush();
		return out.str();
	};
	// Looks for each piece from the position where the one before it was found, so a piece that
	// occurs only earlier in the text is reported as missing. The position is not moved past the
	// match, so neighbouring pieces should differ from each other. The failure names the first
	// piece not found and shows the whole text.
	const auto inOrder = [](const std::string& text, const std::vector<std::string>& pieces)
	{
		std::size_t at = 0;
		for (const std::string& piece : pieces)
		{
			at = text.find(piece, at);
			if (at == std::string::npos)
				return testing::AssertionFailure() << "no " << piece << " in order in " << text;
		}
		return testing::AssertionSuccess();
	};

	const std::string xml = write(command, false);
	EXPECT_TRUE(inOrder(xml, {"<Composition", R"(<Integer name="cmd" value="1"/>)", R"(<String name="table-name" value="dv_bus"/>)",
		R"(<Integer name="row-identifier" value="12"/>)", R"(<Integer name="bus-identifier" value="-1"/>)", "</Composition>"}));
	EXPECT_EQ(xml.find("<Composition name"), std::string::npos) << "the root is unnamed: " << xml;

	const std::string json = write(command, true);
	EXPECT_TRUE(inOrder(json, {R"("cmd":)", R"("table-name":)", R"("dv_bus")", R"("row-identifier":)", R"("bus-identifier":)"}));
	// Looks for the bare characters, so the check holds whether the number is written with or
	// without quotes.
	EXPECT_NE(json.find("-1"), std::string::npos) << json;

	// The plain form is checked for the values alone, in the same order as the members of the
	// other two.
	EXPECT_TRUE(inOrder(plain(command), {"1", "dv_bus", "12", "-1"}));

	// An empty table name is still written, empty.
	command.properties.tableName.clear();
	EXPECT_NE(write(command, false).find(R"(<String name="table-name" value=""/>)"), std::string::npos) << write(command, false);
	// Name and value are matched as one string, so an omitted member or a null in place of the
	// empty text would fail.
	EXPECT_NE(write(command, true).find(R"("table-name":"")"), std::string::npos) << write(command, true);
}
