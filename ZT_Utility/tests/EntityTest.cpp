/*
 * Checks the row model behind the table classes: temporary and stored keys, change marks, column
 * access, copies and WHERE texts. A four-column sample row stands in for a table class, and most
 * cases work purely in memory by setting values and then reading the key, the status word and the
 * status text. The last case opens a test database and runs the static single-value queries
 * against it. Apart from the counter that hands out temporary keys, the cases build their own rows
 * and do not depend on each other.
 */
#include "TestSupport.h"

#include "ZT_Utility/Data/Entity.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using Poco::Dynamic::Var;
using ZT::Utility::Data::Entity;

namespace {

const std::string TABLE("en_sample");
const std::string COL_ID("id_en_sample");
const std::string COL_NAME("name");
const std::string COL_COUNT("count");
const std::string COL_FLAG("flag");

/// A row of four columns, as every table class is written.
class Sample: public Entity
{
public:
	// The position in this list is the column index used throughout: 0 key, 1 name, 2 count, 3
	// flag. It holds pointers, so the strings must live as long as the list does.
	static const std::vector<const std::string*> _colNames;

	explicit Sample(bool isNew = false):
		Entity(isNew)
	{
		// Sizes vars to the column list. It has to happen here, because a virtual call made while
		// the Entity constructor runs would not reach this class's getColNames.
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	}

	const std::string& getTableName() const override { return TABLE; }
	const std::vector<const std::string*>& getColNames() const override { return _colNames; }

	// The key is held twice, in _pk and in column 0, and both must change together. With
	// markModified false the new key does not count as a change to be written.
	void setPK(int key, bool markModified) override
	{
		_pk = key;
		setVar(0, Var(key), markModified);
	}
};

const std::vector<const std::string*> Sample::_colNames{&COL_ID, &COL_NAME, &COL_COUNT, &COL_FLAG};

// Column marks share the status word with the row marks and begin at an offset, so a column index
// must be shifted before it is used as a bit number.
bool modified(const Entity& row, unsigned int column)
{
	return Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + column);
}

} // namespace

TEST(EntityModel, TemporaryKeysCountDownAndAreNeverShared)
{
	Sample first(true);
	Sample second(false);
	EXPECT_LT(first.getPK(), 0);
	// Holds only while no other key is drawn between the two constructors: if the first row got
	// -5, the second gets -6. A row not marked new takes a temporary key too.
	EXPECT_EQ(first.getPK() - 1, second.getPK());
	EXPECT_EQ(Var(first.getPK()), first.vars[0]);
	EXPECT_FALSE(modified(first, 0)) << "the temporary key is not a change";
	// Before the colon stand the marks N new, D deleted and M modified; after it comes one place
	// per column, with m for a modified one.
	EXPECT_EQ("N--:----", first.getStatus());
	EXPECT_EQ("---:----", second.getStatus());

	// Rows made on several threads at once.
	std::vector<std::vector<int>> keys(4);
	std::vector<std::thread> threads;
	// Each thread fills its own list, so the lists need no lock. The outer vector has its full
	// size before the threads start, which keeps the captured references valid.
	for (auto& list : keys)
		threads.emplace_back([&list] {
			for (int i = 0; i < 1000; ++i)
				list.push_back(Entity::nextTempNewPK());
		});
	for (std::thread& t : threads)
		t.join();
	// The set drops duplicates, so a key handed out twice would bring the total below 4 x 1000.
	std::set<int> all;
	for (const auto& list : keys)
		all.insert(list.begin(), list.end());
	EXPECT_EQ(4000u, all.size());
	// The last element is the largest, so one comparison proves all the keys negative.
	EXPECT_LT(*all.rbegin(), 0);
}

TEST(EntityModel, NewMarkFollowsTheKindOfKey)
{
	Sample row(false);
	row.setNew(true);
	EXPECT_TRUE(Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW)) << "temporary key: may be marked new";
	row.setNew(false);
	EXPECT_TRUE(Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW)) << "temporary key: stays new";

	// Key 5 turns this into a stored row. The new mark is still set from above, and only now can
	// setNew(false) remove it.
	row.setPK(5, false);
	row.setNew(false);
	EXPECT_FALSE(Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW));
	row.setNew(true);
	EXPECT_FALSE(Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW)) << "a stored row never becomes new";
}

TEST(EntityModel, SetVarStoresAndMarksOnlyChanges)
{
	struct Case
	{
		const char* name;
		Var stored;
		Var value;
		bool changes;
	};
	// Equality is by value across types, so the text "7" over the int 7 is no change. The shifted
	// numbers need more than 32 bits: cut down to 32 bits, both 1<<40 and 1<<41 would be 0 and
	// look equal.
	const Case cases[] = {
		{"empty over empty", Var(), Var(), false},
		{"value over empty", Var(), Var(3), true},
		{"empty over value", Var(3), Var(), true},
		{"equal int", Var(7), Var(7), false},
		{"digit text over the same int", Var(7), Var(std::string("7")), false},
		{"true over stored 1", Var(1), Var(true), false},
		{"false over stored 0 text", Var(std::string("0")), Var(false), false},
		{"false over stored 1", Var(1), Var(false), true},
		{"different text", Var(std::string("a")), Var(std::string("b")), true},
		{"different number", Var(7), Var(8), true},
		{"equal text", Var(std::string("a")), Var(std::string("a")), false},
		{"equal 64-bit number", Var(Poco::Int64(1) << 40), Var(Poco::Int64(1) << 40), false},
		{"different 64-bit number", Var(Poco::Int64(1) << 40), Var(Poco::Int64(1) << 41), true},
		{"64-bit number over the same int", Var(7), Var(Poco::Int64(7)), false},
		{"different real", Var(0.5), Var(0.25), true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The mark flag decides only whether the status bit is set; a differing value is stored
		// either way.
		for (bool mark : {true, false})
		{
			Sample row;
			row.setVar(2, c.stored, false);
			row.setVar(2, c.value, mark);
			EXPECT_EQ(c.changes && mark, modified(row, 2));
			if (c.changes)
				EXPECT_TRUE(row.vars[2].isEmpty() ? c.value.isEmpty() : row.vars[2] == c.value);
			else
				EXPECT_EQ(c.stored.type(), row.vars[2].type()) << "the stored value is kept";
		}
	}

	Sample row;
	EXPECT_THROW(row.setVar(4, Var(1), true), Poco::RangeException);
	EXPECT_THROW(row.setVar(-1, Var(1), true), Poco::RangeException);
}

TEST(EntityModel, StatusTextClearAndBits)
{
	Sample row(true);
	row.setVar(1, Var(std::string("x")), true);
	row.setVar(2, Var(2), true);
	EXPECT_EQ("N-M:-mm-", row.getStatus());
	row.setDeleted(true);
	EXPECT_EQ("NDM:-mm-", row.getStatus());

	const int key = row.getPK();
	// A mask of 0 differs from the one a row starts with, so a clear that reset the mask would
	// show up below.
	row.updateable = 0;
	row.clear();
	EXPECT_EQ("---:----", row.getStatus());
	EXPECT_EQ(key, row.getPK());
	EXPECT_EQ(Var(key), row.vars[0]);
	EXPECT_TRUE(row.vars[1].isEmpty());
	EXPECT_TRUE(row.vars[2].isEmpty());
	EXPECT_EQ(0u, row.updateable) << "the updateable mask stays";

	unsigned int word = 0;
	// Bit 31 is the highest of a 32-bit word; 32 is the first number refused.
	Entity::setStatusBit(word, 31, true);
	EXPECT_TRUE(Entity::getStatusBit(word, 31));
	EXPECT_THROW(Entity::setStatusBit(word, 32, true), Poco::RangeException);
	EXPECT_THROW(Entity::getStatusBit(word, 32), Poco::RangeException);
	EXPECT_THROW(row.setModified(30, true), Poco::RangeException) << "columns from 30 on have no status bit";
	EXPECT_THROW(row.setUpdateable(30, false), Poco::RangeException);
}

TEST(EntityModel, ColumnNamesAndCopies)
{
	Sample row;
	EXPECT_EQ("count", row.getColName(2));
	EXPECT_THROW(row.getColName(4), Poco::RangeException);
	EXPECT_EQ(3, row.getColIdx("flag"));
	EXPECT_THROW(row.getColIdx("Flag"), Poco::InvalidArgumentException);

	// The column count, not the length of the name list, limits access: four names remain, yet
	// index 2 is now refused.
	row.setColumnCnt(2);
	EXPECT_EQ(2u, row.vars.size());
	EXPECT_THROW(row.getColName(2), Poco::RangeException);
	row.setColumnCnt(4);
	EXPECT_TRUE(row.vars[3].isEmpty());

	Sample source(true);
	source.setVar(1, Var(std::string("copied")), true);
	source.setUpdateable(3, false);
	row.copyBaseStuff(source);
	EXPECT_EQ(source.getPK(), row.getPK());
	EXPECT_EQ(source.status, row.status);
	EXPECT_EQ(source.updateable, row.updateable);
	EXPECT_EQ("copied", row.vars[1].toString());
	EXPECT_FALSE(row < source);
	EXPECT_EQ(source.getPK(), row());
}

TEST(EntityModel, BindingVarAndNullableAccess)
{
	Sample row;
	const Poco::Timestamp instant = Poco::DateTime(2021, 6, 7, 8, 9, 10).timestamp();
	row.setVar(1, Var(instant), false);
	const Var bound = row.getValidBindingVar(1);
	ASSERT_EQ(typeid(Poco::DateTime), bound.type());
	EXPECT_EQ(instant, bound.extract<Poco::DateTime>().timestamp());
	row.setVar(2, Var(5), false);
	EXPECT_EQ(typeid(int), row.getValidBindingVar(2).type());

	EXPECT_TRUE(row.getNullableVar<int>(3).isNull());
	// The column keeps the text, and conversion takes place on reading, to the type asked for.
	// Text that does not convert throws and is not treated as null.
	row.setVar(3, Var(std::string("42")), false);
	EXPECT_EQ(42, row.getNullableVar<int>(3).value());
	EXPECT_EQ(42u, row.getNullableVar<unsigned int>(3).value());
	EXPECT_DOUBLE_EQ(42.0, row.getNullableVar<double>(3).value());
	row.setVar(3, Var(std::string("no number")), false);
	EXPECT_THROW(row.getNullableVar<int>(3), Poco::SyntaxException);
	EXPECT_EQ("5", row.getNullableVar<std::string>(2).value());
	EXPECT_THROW(row.getNullableVar<int>(4), Poco::RangeException);

	row.setNullableVar<int>(2, Poco::Nullable<int>(5));
	EXPECT_FALSE(modified(row, 2)) << "the same value is no change";
	// A null empties the column and counts as a change, since 5 was stored.
	row.setNullableVar<int>(2, Poco::Nullable<int>());
	EXPECT_TRUE(row.vars[2].isEmpty());
	EXPECT_TRUE(modified(row, 2));
	row.setNullableVar<std::string>(1, Poco::Nullable<std::string>("text"));
	EXPECT_EQ("text", row.getNullableVar<std::string>(1).value());
}

TEST(EntityModel, WhereTexts)
{
	Sample row;
	row.setPK(12, false);
	EXPECT_EQ("count=?", row.getParentWhere(2));
	const std::string other("id_other");
	EXPECT_EQ("id_other=?", row.getParentWhere(2, &other));

	std::vector<Var> values;
	EXPECT_EQ("id_en_sample=?", row.getChildsWhere(values));
	ASSERT_EQ(1u, values.size());
	EXPECT_EQ(Var(12), values[0]);

	values.clear();
	const std::string extra("active=?");
	const std::vector<Var> extraValues{Var(1)};
	// Values must follow the order of the placeholders: 12 for id_other, then 1 for active. The
	// parentheses keep an OR inside the extra condition from widening the key condition.
	EXPECT_EQ("id_other=? AND (active=?)", row.getChildsWhere(values, &extra, &extraValues, &other));
	ASSERT_EQ(2u, values.size());
	EXPECT_EQ(Var(12), values[0]);
	EXPECT_EQ(Var(1), values[1]);

	std::string condition("a=?");
	values.clear();
	// The extra value has to be left out along with its condition, or the single placeholder would
	// face two values.
	Entity::appendAndWhere(condition, values, nullptr, &extraValues);
	EXPECT_EQ("a=?", condition) << "without an extra condition nothing is appended";
	EXPECT_TRUE(values.empty());
}

TEST(EntitySingleValueQueries, ReadOneValueWithBoundValues)
{
	ZT::Test::TestDatabase db;
	// The generated keys are 1, 2 and 3 in the order of insertion, and the queries below rely on
	// that.
	db.exec("CREATE TABLE en_sample (id_en_sample INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, count INTEGER);"
			"INSERT INTO en_sample (name, count) VALUES ('a', 1), ('b', 2), ('b', 3)");
	auto* session = &db.session();

	EXPECT_EQ("2", Entity::sqlGetVarByVar(session, TABLE, COL_COUNT, "id_en_sample=?", Var(2)).toString());
	EXPECT_TRUE(Entity::sqlGetVarByVar(session, TABLE, COL_COUNT, "id_en_sample=?", Var(99)).isEmpty());
	// Two rows are named b; the second value narrows the match to the one with key 3.
	EXPECT_EQ("3", Entity::sqlGetVarByVars(session, TABLE, COL_COUNT, "name=? AND count=?",
		{Var(std::string("b")), Var(3)}).toString());
	// A value that looks like SQL stays a value.
	EXPECT_TRUE(Entity::sqlGetVarByVar(session, TABLE, COL_COUNT, "name=?", Var(std::string("a' OR '1'='1"))).isEmpty());

	std::vector<Var> result{Var(std::string("kept"))};
	::testing::internal::CaptureStdout();
	// One placeholder with two values yields a row for each value. The return value counts rows,
	// while the result grows by rows times columns behind what it already held: 1 + 2 x 2 = 5.
	EXPECT_EQ(2, Entity::sqlGetVarsByVars(session, TABLE, {&COL_NAME, &COL_COUNT}, "id_en_sample=?", {Var(1), Var(3)}, result));
	EXPECT_EQ("VarsByVars: SELECT name,count FROM en_sample WHERE id_en_sample=?\n",
		::testing::internal::GetCapturedStdout());
	ASSERT_EQ(5u, result.size());
	EXPECT_EQ("kept", result[0].toString());
	EXPECT_EQ("a", result[1].toString());
	EXPECT_EQ("1", result[2].toString());
	EXPECT_EQ("b", result[3].toString());
	EXPECT_EQ("3", result[4].toString());

	::testing::internal::CaptureStdout();
	// A placeholder without a value is an error, not an empty result. EXPECT lets the test go on
	// after a failure, so the output capture is still ended.
	EXPECT_THROW(Entity::sqlGetVarsByVars(session, TABLE, {&COL_NAME}, "id_en_sample=?", {}, result), Poco::Exception);
	::testing::internal::GetCapturedStdout();
}
