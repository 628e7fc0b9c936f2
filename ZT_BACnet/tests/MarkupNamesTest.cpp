// Name resolution of the markup writer on a real database revised from db/dbRevisions.sql: the generated
// data-type seed, the lookup statements, the process-wide cache and the failure path.
//
// The name cache lives as long as the process and is never emptied, so every test that observes caching works on a
// data type of its own that no other test looks up.

#include "MarkupCheck.h"
#include "TestSupport.h"

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"

#include <bacnet-stack/names.h>

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::BACnet::WS::MarkupFactory;
using ZT::BACnet::WS::MarkupFactoryJSON;
using ZT::BACnet::WS::MarkupFactoryXML;

namespace {

// GoogleTest builds a new fixture object, and with it a new db, for each test, so a test can
// delete rows or drop a table in it. What a test leaves in the static lookups' cache stays, so the
// tests that add rows or provoke failures use separate codes: 9001, 9002, 9004 and 9005. A new
// test of that kind needs another unused one.
class MarkupNames: public ::testing::Test
{
protected:
	/// The code of the data type called name in bn_datatype.
	BACnetDataType dataType(const std::string& name) const
	{
		const std::string code = db.queryFromOutside("SELECT id_bn_datatype FROM bn_datatype WHERE name='" + name + "'");
		EXPECT_FALSE(code.empty()) << name;
		// EXPECT_FALSE records the failure but does not stop the test, and std::stoi throws on an
		// empty string. The "0" lets the test run on to its own checks.
		return static_cast<BACnetDataType>(std::stoi(code.empty() ? "0" : code));
	}

	// Returns by value, so the result does not depend on the local buffer handed to the lookup. A
	// value without a name comes back as its number in decimal text.
	static std::string valueName(BACnetDataType type, int value)
	{
		std::string name;
		return MarkupFactory::dbGetBnTypeValueName(type, value, name);
	}

	static std::string contextName(BACnetDataType type, int tag)
	{
		std::string name;
		return MarkupFactory::dbGetBnTypeContextName(type, tag, name);
	}

	/// Adds an enumeration of its own: data type `code` with the named values first..last ("v<number>").
	void addEnumeration(int code, int first, int last) const
	{
		// Ids are derived from the code so that two enumerations cannot collide: 9001 gives the
		// root 9001000 and its child 9001001, under which addValue hangs the values.
		const int root = code * 1000;
		db.exec("INSERT INTO bn_datatype (id_bn_datatype, name) VALUES (" + std::to_string(code) + ", 'Test" +
			std::to_string(code) + "')");
		// The root is its own parent and alone carries the data type code. The nameless second row
		// has NULL there, which keeps the rule that
		// DefinitionForestIsDepthFirstAndNamesItsTypesOnce checks for the seed.
		db.exec("INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, id_bn_adm_element_type, "
			"name) VALUES (" + std::to_string(root) + "," + std::to_string(root) + "," + std::to_string(code) +
			",9,'Test" + std::to_string(code) + "'), (" + std::to_string(root + 1) + "," + std::to_string(root) +
			",NULL,32,'')");
		for (int v = first; v <= last; ++v)
			addValue(code, v);
	}

	void addValue(int code, int value) const
	{
		// The parent repeats the id arithmetic of addEnumeration, which must have run for this
		// code first. For code 9002 and value 30 this adds the row 'v30' under 9002001.
		db.exec("INSERT INTO bn_adm_definition (parent, id_bn_adm_element_type, name, value) VALUES (" +
			std::to_string(code * 1000 + 1) + ",2,'v" + std::to_string(value) + "'," + std::to_string(value) + ")");
	}

	ZT::Test::TestDatabase db;
};

TEST_F(MarkupNames, ResolvedEnumerationsAndBitsCarryTheirNames)
{
	const BACnetDataType units = dataType("BACnetEngineeringUnits");
	const BACnetDataType statusFlags = dataType("BACnetStatusFlags");

	std::ostringstream out;
	MarkupFactoryXML writer(out, false, true);
	writer.markup(MarkupFactory::BASE_COLLECTION, "c", false, false, BACNET_DT_NULL, true);
	// Three cases of one enumeration: 62 has a name and is replaced by it, 60000 has none and
	// stays a number, and text that is no number passes through unchanged.
	writer.markup(MarkupFactory::BASE_ENUMERATED, "units", "62", true, false, units);
	writer.markup(MarkupFactory::BASE_ENUMERATED, "proprietary", "60000", true, false, units);
	writer.markup(MarkupFactory::BASE_ENUMERATED, "text", "not a number", true, false, units);
	// The value is the number of a bit, not a mask: bit 1 of the status flags is "fault".
	writer.markup(MarkupFactory::BASE_BIT_STRING, "bit", "1", true, false, statusFlags);
	// The units type is given here too, yet 62 stays a number, because the base type decides
	// whether a name is looked up.
	writer.markup(MarkupFactory::BASE_UNSIGNED, "unsigned", "62", true, false, units);
	// Ends the collection that the first call left open; its end tag closes the expected text. The
	// flush then has to come before out is read.
	writer.closeOpenMarkup();
	writer.flush();
	EXPECT_EQ("<Collection name=\"c\" xmlns=\"http://bacnet.org/CSML/1.2\">"
		"<Enumerated name=\"units\" value=\"degrees-celsius\"/>"
		"<Enumerated name=\"proprietary\" value=\"60000\"/>"
		"<Enumerated name=\"text\" value=\"not a number\"/>"
		"<BitString name=\"bit\" value=\"fault\"/>"
		"<Unsigned name=\"unsigned\" value=\"62\"/>"
		"</Collection>", out.str());
	EXPECT_TRUE(ZT::Test::isWellFormedXml(out.str()));

	std::string text;
	EXPECT_EQ("degrees-celsius", writer.markupEnumOrBitStringValue(units, 62, text));
	// This writer has false as its third argument, where the XML writer has true, and gives the
	// number for the same type and value.
	EXPECT_EQ("62", MarkupFactoryJSON(out, false, false).markupEnumOrBitStringValue(units, 62, text));
}

TEST_F(MarkupNames, ConstructedTypesNameTheirFieldsByContextTag)
{
	const struct
	{
		BACnetDataType type;
		int tag;
		const char* name;
	} fields[] = {
		{BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 0, "object-identifier"},
		{BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 1, "property-identifier"},
		{BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 2, "property-array-index"},
		{BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE, 3, "device-identifier"},
		{BACNET_DT_OBJECT_PROPERTY_REFERENCE, 0, "object-identifier"},
		{BACNET_DT_OBJECT_PROPERTY_REFERENCE, 1, "property-identifier"},
		{BACNET_DT_OBJECT_PROPERTY_REFERENCE, 2, "property-array-index"},
		{BACNET_DT_DEVICE_OBJECT_REFERENCE, 0, "device-identifier"},
		{BACNET_DT_DEVICE_OBJECT_REFERENCE, 1, "object-identifier"},
		{BACNET_DT_LOG_RECORD, 0, "timestamp"},
		{BACNET_DT_LOG_RECORD, 1, "log-datum"},
		{BACNET_DT_LOG_RECORD, 2, "status-flags"},
		{BACNET_DT_RECIPIENT, 0, "device"},
		{BACNET_DT_RECIPIENT, 1, "address"},
		{BACNET_DT_PROPERTY_VALUE, 3, "priority"},
		{BACNET_DT_TREND_LOG_LAST_UPLOADED, 1, "object-identifier"},
		// Tags that no field has, and the fields' own children (the log datum's choices), give the number.
		{BACNET_DT_LOG_RECORD, 3, "3"},
		{BACNET_DT_LOG_RECORD, 8, "8"},
		{BACNET_DT_DATE_TIME, 0, "0"},
	};
	for (const auto& field: fields)
		EXPECT_EQ(field.name, contextName(field.type, field.tag)) << field.type << " [" << field.tag << "]";
}

TEST_F(MarkupNames, SeedNamesEveryValueAsTheStackDoes)
{
	// Both ends of a range are included. BACnetObjectTypesSupported is checked with the object
	// type names because its bit numbers are the object type numbers.
	const struct
	{
		const char* dataTypeName;
		unsigned int first;
		unsigned int last;
		const char* (*stackName)(unsigned int);
	} ranges[] = {
		{"BACnetPropertyIdentifier", 0, 600, bactext_property_name},
		{"BACnetPropertyIdentifier", 4194300, 4194340, bactext_property_name},
		{"BACnetObjectType", 0, 130, bactext_object_type_name},
		{"BACnetObjectTypesSupported", 0, 130, bactext_object_type_name},
		{"BACnetEngineeringUnits", 0, 300, bactext_engineering_unit_name},
		{"BACnetEngineeringUnits", 47800, 47830, bactext_engineering_unit_name},
		{"BACnetErrorCode", 0, 220, bactext_error_code_name},
		{"BACnetReliability", 0, 30, bactext_reliability_name},
		{"BACnetStatusFlags", 0, 8, bactext_status_flag_name},
		{"BACnetServicesSupported", 0, 60, bactext_services_supported_name},
	};
	for (const auto& range: ranges)
	{
		const BACnetDataType type = dataType(range.dataTypeName);
		for (unsigned int n = range.first; n <= range.last; ++n)
		{
			const std::string stack = range.stackName(n);
			// Where the stack has only its reserved text, the lookup must give the number itself.
			// Since stack is a std::string, this compares characters and not pointers.
			const std::string expected = stack == BACNET_TEXT_RESERVED ? std::to_string(n) : stack;
			EXPECT_EQ(expected, valueName(type, static_cast<int>(n))) << range.dataTypeName << " " << n;
		}
	}
}

TEST_F(MarkupNames, OneLookupCachesTheNeighbours)
{
	addEnumeration(9001, 0, 20);
	EXPECT_EQ("v10", valueName(static_cast<BACnetDataType>(9001), 10));

	// The names of 5 to 15 came with the lookup of 10; the others need the database.
	db.exec("DELETE FROM bn_adm_definition WHERE parent=9001001");
	// The rows are gone, so only the cache can still answer. The lookup of 10 therefore had to
	// come before the DELETE.
	for (int v = 5; v <= 15; ++v)
		EXPECT_EQ("v" + std::to_string(v), valueName(static_cast<BACnetDataType>(9001), v));
	// 4 and 16 lie just outside the cached span of 10 - 5 to 10 + 5. They go to the database, find
	// no row and give their numbers.
	EXPECT_EQ("4", valueName(static_cast<BACnetDataType>(9001), 4));
	EXPECT_EQ("16", valueName(static_cast<BACnetDataType>(9001), 16));
}

TEST_F(MarkupNames, ANumberWithoutNameIsAskedForAgain)
{
	addEnumeration(9002, 0, 2);
	// Only 0 to 2 exist, so this misses. If the miss were cached, the lookup after addValue would
	// still answer "30".
	EXPECT_EQ("30", valueName(static_cast<BACnetDataType>(9002), 30));
	addValue(9002, 30);
	EXPECT_EQ("v30", valueName(static_cast<BACnetDataType>(9002), 30));
}

TEST_F(MarkupNames, ThreadsShareTheCache)
{
	// Request threads of the web service resolve names at the same time; each must get its own number's name.
	addEnumeration(9004, 0, 399);
	std::vector<std::thread> threads;
	// One counter for each thread, sized before the threads start and not resized afterwards, so
	// each thread writes only its own element and needs no lock.
	std::vector<int> wrong(4, 0);
	for (int t = 0; t < 4; ++t)
	{
		// t is captured by value because the loop goes on changing it; wrong is captured by
		// reference and outlives the threads, which are joined below.
		threads.emplace_back([t, &wrong]()
		{
			for (int round = 0; round < 3; ++round)
			{
				// The numbers are interleaved: thread 1 takes 1, 5, 9 up to 397. Neighbours cached
				// by one thread's lookup are thus numbers that other threads ask for.
				for (int v = t; v < 400; v += 4)
				{
					std::string name;
					if (MarkupFactory::dbGetBnTypeValueName(static_cast<BACnetDataType>(9004), v, name) !=
						"v" + std::to_string(v))
						++wrong[t];
				}
			}
		});
	}
	// Joining makes the counters complete before they are compared, and a std::thread destroyed
	// while joinable would end the process.
	for (std::thread& thread: threads)
		thread.join();
	EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

TEST_F(MarkupNames, AFailingStatementIsLoggedAndGivesTheNumber)
{
	std::unique_ptr<ZT::Utility::KemLogSystem> logSystem(new ZT::Utility::KemLogSystem("BACnet Server", 1));
	ZT::Utility::KemLogSystem::pLogger = logSystem.get();
	// With the table gone, both kinds of lookup fail. Code 9005 must not have been looked up
	// before, or the cache could answer without running a statement.
	db.exec("DROP TABLE bn_adm_definition");
	EXPECT_EQ("7", valueName(static_cast<BACnetDataType>(9005), 7));
	EXPECT_EQ("2", contextName(static_cast<BACnetDataType>(9005), 2));
	// The pointer does not own the log system, so it is cleared before the object it points to is
	// destroyed.
	ZT::Utility::KemLogSystem::pLogger = nullptr;
	logSystem.reset(); // writes what is queued
	db.session().commit(0, 0, true);

	// Both failures log the same entry: stored once, and the second counted.
	EXPECT_EQ("1", db.queryFromOutside("SELECT COUNT(*) FROM lg_log WHERE id_lg_log_def=3040"));
	// Entry 116 holds the count in parameter 0 and the repeated definition, 3040, in parameter 1.
	// Two failures make one stored entry and a count of 1.
	EXPECT_EQ("1", db.queryFromOutside("SELECT n.value FROM lg_log l JOIN lg_log_param n ON n.id_lg_log=l.id_lg_log"
		" AND n.param_nr=0 JOIN lg_log_param d ON d.id_lg_log=l.id_lg_log AND d.param_nr=1 AND d.value='3040'"
		" WHERE l.id_lg_log_def=116"));
	const std::string text = db.queryFromOutside(
		"SELECT value FROM lg_log_param WHERE param_nr=0 AND id_lg_log=(SELECT MIN(id_lg_log) FROM lg_log)");
	EXPECT_NE(std::string::npos, text.find("bn_adm_definition")) << text;
	EXPECT_EQ("MarkupFactory.cpp", db.queryFromOutside(
		"SELECT value FROM lg_log_param WHERE param_nr=1 AND id_lg_log=(SELECT MIN(id_lg_log) FROM lg_log)"));
}

// The definition forest as the .defs resource and the look-ups rely on it.
TEST_F(MarkupNames, DefinitionForestIsDepthFirstAndNamesItsTypesOnce)
{
	Poco::Data::Statement select(db.session());
	std::vector<int> ids, parents;
	// Both vectors are filled from the same rows, so ids[i] and parents[i] belong together. The
	// walk below relies on the order by id.
	select << "SELECT id_bn_adm_definition, parent FROM bn_adm_definition ORDER BY id_bn_adm_definition",
		Poco::Data::Keywords::into(ids), Poco::Data::Keywords::into(parents), Poco::Data::Keywords::now;
	// Without this, an empty table would pass the walk unchecked.
	ASSERT_FALSE(ids.empty());
	// The path from the current root down to the last row visited.
	std::vector<int> ancestors;
	for (std::size_t i = 0; i < ids.size(); ++i)
	{
		if (ids[i] == parents[i])
		{
			ancestors.assign(1, ids[i]);
			continue;
		}
		// Leaves finished subtrees until the parent is on top. With the path 1, 2, 3, a row 4
		// under 1 removes 3 and 2 and is accepted; a later row under 3 would empty the path and
		// fail.
		while (!ancestors.empty() && ancestors.back() != parents[i])
			ancestors.pop_back();
		ASSERT_FALSE(ancestors.empty()) << "row " << ids[i] << " does not follow its parent's subtree";
		ancestors.push_back(ids[i]);
	}

	// Every constructed type, enumeration and bit string has one definition of its own name, which no other row
	// carries; every definition describes a data type of the table.
	EXPECT_EQ("0", db.queryFromOutside("SELECT COUNT(*) FROM bn_datatype t WHERE id_bn_datatype>=1000 AND 1 <> "
		"(SELECT COUNT(*) FROM bn_adm_definition d WHERE d.name=t.name)"));
	// The query above counts rows by name alone; this one requires that the row is a root and
	// carries the type's own code.
	EXPECT_EQ("0", db.queryFromOutside("SELECT COUNT(*) FROM bn_datatype t WHERE id_bn_datatype>=1000 AND NOT EXISTS "
		"(SELECT 1 FROM bn_adm_definition d WHERE d.id_bn_adm_definition=d.parent AND d.name=t.name AND "
		"d.id_bn_datatype=t.id_bn_datatype)"));
	EXPECT_EQ("0", db.queryFromOutside("SELECT COUNT(*) FROM bn_adm_definition d WHERE d.id_bn_adm_definition=d.parent "
		"AND NOT EXISTS (SELECT 1 FROM bn_datatype t WHERE t.id_bn_datatype=d.id_bn_datatype)"));
	// Only roots carry a data type code, so a search by code arrives at the top of one tree.
	EXPECT_EQ("0", db.queryFromOutside("SELECT COUNT(*) FROM bn_adm_definition WHERE id_bn_adm_definition<>parent AND "
		"id_bn_datatype IS NOT NULL"));

	// The web service reads a member's value by name and accepts a value given as text.
	EXPECT_EQ("62", db.queryFromOutside("SELECT value FROM bn_adm_definition WHERE parent IN (SELECT "
		"id_bn_adm_definition FROM bn_adm_definition WHERE parent=(SELECT id_bn_adm_definition FROM bn_adm_definition "
		"WHERE parent=id_bn_adm_definition AND id_bn_datatype=(SELECT id_bn_datatype FROM bn_datatype WHERE "
		"name='BACnetEngineeringUnits')) AND id_bn_adm_definition!=parent) AND value='62'"));
	// Codes 0 to 12 are the thirteen BACnet application data types, which the checks from 1000
	// upwards leave out.
	EXPECT_EQ("13", db.queryFromOutside("SELECT COUNT(*) FROM bn_datatype WHERE id_bn_datatype<=12"));
}

} // namespace
