// The definition tree of the web service's SQL layer: the forest built from rows, the forest and subtrees read
// from the real bn_adm_definition of a revised database, its cache, and the look-ups into enumerations and bit
// strings.

#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include <Poco/Data/SQLite/Utility.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::Database;
using ZT::TovakWeb::BACnetWS::Definition;
using ZT::TovakWeb::BACnetWS::Definitions;

namespace {

// A row with just an id and a parent is enough for most cases: without a name it is called "n" and
// its id, so row(3, 2) is "n3" under "n2". The eight empty texts are, in order, value, type,
// maximum, minimum, context tag, property identifier, writable and description; the parent comes
// last.
Database::DefinitionRow row(int id, int parent, const std::string& name = std::string(), int elementType = 1002)
{
	return Database::DefinitionRow(id, elementType, name.empty() ? "n" + std::to_string(id) : name,
		"", "", "", "", "", "", "", "", parent);
}

/// The tree as text: each node's name, its members in brackets.
std::string shape(const std::vector<Definition>& nodes)
{
	// Recursion writes the members of each node, so a tree of any depth becomes one line: n1 with
	// members n2 and n4, where n2 holds n3, gives "n1[n2[n3] n4]".
	std::string text;
	for (const Definition& node : nodes)
	{
		// The space goes in front of a sibling, not after it, so the text ends without one.
		if (!text.empty())
			text += " ";
		// A node with an empty name adds nothing here, and its members' brackets follow directly;
		// that is why a nameless group shows as "[[first second]]".
		text += node.properties.name;
		if (!node.properties.members.empty())
			text += "[" + shape(node.properties.members) + "]";
	}
	return text;
}

// The rows keep the order in which they are handed over, since the forest builder depends on it;
// the expected text is written in the form shape() gives.
struct Forest
{
	std::vector<Database::DefinitionRow> rows;
	const char* expected;
};

/// The cache lives for the process: each test starts without it.
class DatabaseDefinitionsTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override { Database::_definitions.properties.items.clear(); }
	// Cleared again afterwards, so that a forest read from this test's database does not reach a
	// later test in the same process.
	void TearDown() override { Database::_definitions.properties.items.clear(); }

	/// A data type 99990 with a top-level definition 90000, one group 90001 and two members.
	void addEnumeration()
	{
		// Definition 90000 is its own parent, which is what marks a top-level row. The group 90001
		// has no name but a value of 5, while its members carry 1 and 2, so a look-up that took
		// the group for a member would show.
		exec("INSERT INTO bn_datatype (id_bn_datatype, name) VALUES (99990, 'TestEnumeration');"
			"INSERT INTO bn_adm_definition (id_bn_adm_definition, id_bn_adm_element_type, name, value, parent, "
			"id_bn_datatype) VALUES (90000, 9, 'TestEnumeration', NULL, 90000, 99990), (90001, 1001, '', 5, 90000, NULL),"
			"(90002, 2, 'first', 1, 90001, NULL), (90003, 2, 'second', 2, 90001, NULL)");
	}
};

} // namespace

TEST(DefinitionForest, RowsInDepthFirstOrderBuildTheTrees)
{
	// A row joins the tree only if its parent is on the path that is currently open. In the second
	// case parent 7 does not exist, in the third the tree of 1 was closed by 5 before row 2 came,
	// and in the fourth the child comes before its parent: each time that row is dropped. The
	// fifth climbs from n4, three levels down, back to n1 to add n5.
	const std::vector<Forest> forests{
		{{row(1, 1), row(2, 1), row(3, 2), row(4, 1), row(5, 5)}, "n1[n2[n3] n4] n5"},
		{{row(1, 1), row(2, 1), row(9, 7)}, "n1[n2]"},
		{{row(1, 1), row(5, 5), row(2, 1)}, "n1 n5"},
		{{row(2, 1), row(1, 1)}, "n1"},
		{{row(1, 1), row(2, 1), row(3, 2), row(4, 3), row(5, 1)}, "n1[n2[n3[n4]] n5]"},
		{{}, ""}};
	for (const Forest& forest : forests)
	{
		Definitions out;
		// An item already in the result shows that building replaces the contents and does not
		// append to them, even when there are no rows.
		out.properties.items.emplace_back(MarkupFactory::BASE_ANY, "replaced");
		Database::buildDefinitions(out, forest.rows);
		EXPECT_EQ(shape(out.properties.items), forest.expected);
	}
}

TEST(DefinitionForest, RowFieldsBecomeTheNodesTexts)
{
	// The node starts with another base, another name and one member, so a field that is not
	// overwritten, or a member that is left over, shows below.
	Definition node(MarkupFactory::BASE_ANY, "old");
	node.properties.members.emplace_back();
	Database::populateDefinition(Database::DefinitionRow(3, 1009, "bits", "5", "T", "16", "0", "2", "85", "true", "d", 1), node);
	EXPECT_EQ(node.properties.base, MarkupFactory::BASE_NAMED_BITS);
	EXPECT_EQ(node.properties.name, "bits");
	EXPECT_EQ(node.properties.value, "5");
	EXPECT_EQ(node.properties.type, "T");
	EXPECT_EQ(node.properties.maximum, "16");
	EXPECT_EQ(node.properties.minimum, "0");
	EXPECT_EQ(node.properties.contextTag, "2");
	EXPECT_EQ(node.properties.propertyIdentifier, "85");
	EXPECT_EQ(node.properties.writable, "true");
	EXPECT_EQ(node.properties.description, "d");
	EXPECT_TRUE(node.properties.members.empty());

	// Element type 1009 is covered above. A number below the 1000s, here 7, becomes a string,
	// while 1017, just past the last known type, and -1 give BASE_NONE.
	const std::vector<std::pair<int, MarkupFactory::BaseType>> translations{
		{1000, MarkupFactory::BASE_ANY}, {1001, MarkupFactory::BASE_NAMED_VALUES}, {1002, MarkupFactory::BASE_SEQUENCE},
		{1003, MarkupFactory::BASE_DATE_TIME}, {1004, MarkupFactory::BASE_SEQUENCE_OF},
		{1005, MarkupFactory::BASE_MEMBER_TYPE_DEFINITION}, {1006, MarkupFactory::BASE_CHOICE},
		{1007, MarkupFactory::BASE_CHOICES}, {1008, MarkupFactory::BASE_WEEK_N_DAY}, {1010, MarkupFactory::BASE_BIT},
		{1011, MarkupFactory::BASE_ARRAY}, {1012, MarkupFactory::BASE_OBJECT}, {1013, MarkupFactory::BASE_LIST},
		{1014, MarkupFactory::BASE_DATE_PATTERN}, {1015, MarkupFactory::BASE_LINK}, {1016, MarkupFactory::BASE_INTEGER},
		{7, MarkupFactory::BASE_STRING}, {1017, MarkupFactory::BASE_NONE}, {-1, MarkupFactory::BASE_NONE}};
	// The same node is filled again each time, so its base must change with every row and cannot
	// be left from the row before.
	for (const auto& translation : translations)
	{
		Database::populateDefinition(row(1, 1, "x", translation.first), node);
		EXPECT_EQ(node.properties.base, translation.second) << translation.first;
	}
}

TEST_F(DatabaseDefinitionsTest, ColumnsAreReadIntoTheTexts)
{
	// The member "sized" has both a value range, 1 to 100, and a size range, 2 to 16, whereas
	// "ranged" has only the value range. The three rows also cover writable as NULL, '1' and '0'.
	exec("INSERT INTO bn_adm_definition (id_bn_adm_definition, id_bn_adm_element_type, name, member_type_name, minimum, "
		"maximum, minimum_size, maximum_size, context_tag, property_identifier, writable, description, parent) VALUES "
		"(90000, 1002, 'TestSequence', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 90000),"
		"(90001, 2, 'sized', 'Unsigned', '1', '100', '2', '16', 3, '85', '1', 'both ranges', 90000),"
		"(90002, 2, 'ranged', NULL, '1', '100', NULL, NULL, NULL, NULL, '0', NULL, 90000)");
	Definitions out;
	Database::getDefinitions(90000, out);
	// This has to be an ASSERT: the lines below index the first item and its two members, which
	// must exist.
	ASSERT_EQ(shape(out.properties.items), "TestSequence[sized ranged]");
	const Definition::Properties& top = out.properties.items[0].properties;
	// NULL stays apart from '0': an unset writable is an empty text, not "false".
	EXPECT_EQ(top.writable, "");
	EXPECT_EQ(top.maximum, "");
	const Definition::Properties& sized = top.members[0].properties;
	EXPECT_EQ(sized.type, "Unsigned");
	// With both ranges present the size range wins, so 16 and 2 are expected here and not 100 and
	// 1.
	EXPECT_EQ(sized.maximum, "16");
	EXPECT_EQ(sized.minimum, "2");
	EXPECT_EQ(sized.contextTag, "3");
	EXPECT_EQ(sized.propertyIdentifier, "85");
	EXPECT_EQ(sized.writable, "true");
	EXPECT_EQ(sized.description, "both ranges");
	const Definition::Properties& ranged = top.members[1].properties;
	// Without a size range the value range is used.
	EXPECT_EQ(ranged.maximum, "100");
	EXPECT_EQ(ranged.minimum, "1");
	EXPECT_EQ(ranged.writable, "false");
	EXPECT_EQ(ranged.contextTag, "");
}

TEST_F(DatabaseDefinitionsTest, SubtreeOfATopLevelDefinitionAndOfAnInnerNode)
{
	addEnumeration();
	Definitions out;
	Database::getDefinitions(90000, out);
	EXPECT_EQ(shape(out.properties.items), "TestEnumeration[[first second]]");
	ASSERT_EQ(out.properties.items.size(), 1u);
	EXPECT_EQ(out.properties.items[0].properties.members[0].properties.base, MarkupFactory::BASE_NAMED_VALUES);

	// Node 90001 exists but is not its own parent, so it yields no tree. The result still held the
	// tree of 90000 and must come back empty, and asking for an inner node is not logged as a
	// failure.
	Database::getDefinitions(90001, out);
	EXPECT_TRUE(out.properties.items.empty());
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseDefinitionsTest, WholeForestIsReadOnceAndThenServedFromTheCache)
{
	Definitions first;
	Database::getAllDefinitions(first);
	// The expected size is counted in the table itself by the mark of a top-level row, a
	// definition that is its own parent, so it follows the revised database and not a fixed
	// number.
	const std::size_t topLevel = static_cast<std::size_t>(
		count("SELECT count(*) FROM bn_adm_definition WHERE id_bn_adm_definition=parent"));
	ASSERT_EQ(first.properties.items.size(), topLevel);
	// Without a lower bound the comparison would also hold for an empty table.
	EXPECT_GT(topLevel, 50u);

	// This adds one more top-level row, 90000. A second read from the table would find topLevel +
	// 1 trees; the cache still gives topLevel.
	addEnumeration();
	Definitions second;
	Database::getAllDefinitions(second);
	EXPECT_EQ(second.properties.items.size(), topLevel) << "rows added later are not seen";
	EXPECT_EQ(shape(second.properties.items), shape(first.properties.items));
}

TEST_F(DatabaseDefinitionsTest, ReadThatFailsPartWayIsNotCached)
{
	// The connection gives up a little way into the statement, as a failing disk would.
	sqlite3* connection = Poco::Data::SQLite::Utility::dbHandle(db().session());
	// SQLite calls the handler about every 20000 virtual machine instructions, and a non-zero
	// return interrupts the running statement. The read has then begun but cannot finish.
	sqlite3_progress_handler(connection, 20000, [](void*) { return 1; }, nullptr);
	Definitions partial;
	Database::getAllDefinitions(partial);
	// The handler belongs to the connection, not to one statement. Left in place, it could also
	// interrupt the count and the second read below.
	sqlite3_progress_handler(connection, 0, nullptr, nullptr);

	const std::size_t topLevel = static_cast<std::size_t>(
		count("SELECT count(*) FROM bn_adm_definition WHERE id_bn_adm_definition=parent"));
	EXPECT_LT(partial.properties.items.size(), topLevel);
	// The cache must stay empty after a broken read, since a partial forest kept there would be
	// served to every later caller until the process ends.
	EXPECT_TRUE(Database::_definitions.properties.items.empty());

	Definitions complete;
	Database::getAllDefinitions(complete);
	EXPECT_EQ(complete.properties.items.size(), topLevel);
	EXPECT_EQ(Database::_definitions.properties.items.size(), topLevel);
	// Only the interrupted read is logged; the complete one that follows adds nothing.
	EXPECT_EQ(failures().size(), 1u);
}

TEST_F(DatabaseDefinitionsTest, NamesAndValuesOfEnumerationsAndBitStrings)
{
	addEnumeration();
	std::string unique = "BACnetPolarity";
	std::string twice = "access-door";
	std::string none = "no such definition";
	// The helper count() returns the first value of any query as a number, so here it reads the
	// key itself and the test needs no fixed id.
	EXPECT_EQ(Database::getDefinitionIdFromName(unique), count("SELECT id_bn_adm_definition FROM bn_adm_definition "
		"WHERE name='BACnetPolarity'"));
	EXPECT_EQ(Database::getDefinitionIdFromName(none), -1);

	EXPECT_EQ(Database::getDataTypeEnumeratedValue(99990, "second"), 2);
	EXPECT_EQ(Database::getDataTypeEnumeratedValue(99990, "third"), -1);
	EXPECT_EQ(Database::getDataTypeEnumeratedValue(99990, "TestEnumeration"), -1) << "the node itself is no member";
	EXPECT_EQ(Database::getDataTypeEnumeratedValue(4, "first"), -1);
	// The whole text is compared as one name. Were it pasted into the statement, the quote would
	// end the name and the OR would match a row.
	EXPECT_EQ(Database::getDataTypeEnumeratedValue(99990, "first' OR '1'='1"), -1);
	EXPECT_EQ(Database::getDataTypeEnumeratedValueID(99990, "1"), 1);
	EXPECT_EQ(Database::getDataTypeEnumeratedValueID(99990, "5"), -1) << "the group's own value is no member";
	// Bits count from 0, so the 0 for "in-alarm" below is a real hit; not found needs another
	// value, -1.
	EXPECT_EQ(Database::getDataTypeBitStringBit(1226, "overridden"), 2);
	EXPECT_EQ(Database::getDataTypeBitStringBit(1226, "in-alarm"), 0);
	EXPECT_FALSE(Database::doesEnumValueExist(99990, 5));
	EXPECT_TRUE(Database::doesEnumValueExist(99990, 2));

	// A second member named "first" with the value 7 joins the group, while the earlier one has
	// the value 1.
	exec("INSERT INTO bn_adm_definition (id_bn_adm_definition, id_bn_adm_element_type, name, value, parent) "
		"VALUES (90004, 2, 'first', 7, 90001)");
	EXPECT_EQ(Database::getDataTypeEnumeratedValue(99990, "first"), 1) << "the first of two members of the name";
	// This name gives -1 like an unknown one, although an enumeration look-up settles for the
	// first of two members with the same name.
	EXPECT_EQ(Database::getDefinitionIdFromName(twice), -1);
	// Seven look-ups in this test return -1 but only two entries are logged, so a miss is not in
	// itself a failure.
	EXPECT_EQ(failures().size(), 2u);
}
