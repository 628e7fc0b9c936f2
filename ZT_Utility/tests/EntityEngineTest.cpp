#include "TestSupport.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Poco::Dynamic::Var;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::Entity;
using ZT::Utility::Data::EntityServer;

namespace EngineTest {

const std::string ITEM("en_item");
const std::string GROUP("en_group");
const std::string ID_ITEM("id_en_item");
const std::string ID_GROUP("id_en_group");
const std::string NAME("name");
const std::string COUNT("count");
const std::string TS("ts");
const std::string GROUP_NAME("group_name");

const char* const SCHEMA =
	"CREATE TABLE en_group (id_en_group INTEGER PRIMARY KEY AUTOINCREMENT, group_name TEXT);"
	"CREATE TABLE en_item (id_en_item INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, count INTEGER DEFAULT 9,"
	" ts DATETIME, id_en_group INTEGER)";

/// A row of en_item.
class Item: public Entity
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_NAME = 1;
	static const int _COL_COUNT = 2;
	static const int _COL_TS = 3;
	static const int _COL_ID_EN_GROUP = 4;

	explicit Item(bool isNew = false):
		Entity(isNew)
	{
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	}

	const std::string& getTableName() const override { return ITEM; }
	const std::vector<const std::string*>& getColNames() const override { return _colNames; }

	void setPK(int key, bool markModified) override
	{
		_pk = key;
		setVar(0, Var(key), markModified);
	}
};

const std::vector<const std::string*> Item::_colNames{&ID_ITEM, &NAME, &COUNT, &TS, &ID_GROUP};

/// An en_item row read together with the name of its group.
class ItemInGroup: public Item
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_GROUP_NAME = 5;

	explicit ItemInGroup(bool isNew = false):
		Item(isNew)
	{
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
		setUpdateable(_COL_GROUP_NAME, false);
	}

	const std::vector<const std::string*>& getColNames() const override { return _colNames; }
	std::string sqlFrom() const override { return ITEM + " a," + GROUP + " b"; }
	std::string sqlJoin() const override { return "a." + ID_GROUP + "=b." + ID_GROUP; }
	std::string sqlOrderBy() const override { return "a." + ID_ITEM; }
};

const std::vector<const std::string*> ItemInGroup::_colNames{&ID_ITEM, &NAME, &COUNT, &TS, &ID_GROUP, &GROUP_NAME};

/// A row of en_group that holds item rows and passes its key on to them, as the table classes
/// with children do.
class Group: public Entity
{
public:
	static const std::vector<const std::string*> _colNames;

	explicit Group(bool isNew = false):
		Entity(isNew)
	{
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	}

	const std::string& getTableName() const override { return GROUP; }
	const std::vector<const std::string*>& getColNames() const override { return _colNames; }

	void setPK(int key, bool markModified) override
	{
		_pk = key;
		setVar(0, Var(key), markModified);
		for (Item& item : items)
			item.setVar(Item::_COL_ID_EN_GROUP, Var(key), true);
	}

	int updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
	{
		int result = server.update(*this, keys);
		for (Item& item : items)
			result += server.update(item, keys);
		return result;
	}

	std::vector<Item> items;
};

const std::vector<const std::string*> Group::_colNames{&ID_GROUP, &GROUP_NAME};

} // namespace EngineTest

ZT_ENTITY_TYPE_HANDLER(EngineTest::Item)
ZT_ENTITY_TYPE_HANDLER(EngineTest::ItemInGroup)
ZT_ENTITY_TYPE_HANDLER(EngineTest::Group)

using namespace EngineTest;

namespace {

class EntityEngineTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		db.exec(SCHEMA);
		db.exec("INSERT INTO en_group (group_name) VALUES ('north'), ('south');"
				"INSERT INTO en_item (name, count, id_en_group) VALUES ('pump', 1, 1), ('fan', NULL, 2), ('valve', 3, 1)");
	}

	/// Reads one item by key through the engine.
	int read(Item& item, int key)
	{
		const std::string condition = ID_ITEM + "=?";
		EntityServer server(&db.session(), nullptr, &condition);
		server.extraWhereValues.emplace_back(key);
		Poco::Data::Statement select(db.session());
		select << server.getSelectString(item), into(item);
		return server.sqlSelectAndExecute(select);
	}

	std::string outside(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	ZT::Test::TestDatabase db;
	EntityServer server{&db.session()};
};

} // namespace

TEST_F(EntityEngineTest, SelectTexts)
{
	struct Case
	{
		const char* name;
		const char* orderBy;
		const char* where;
		bool joined;
		const char* expected;
	};
	const Case cases[] = {
		{"plain", nullptr, nullptr, false, "SELECT id_en_item,name,count,ts,id_en_group FROM en_item"},
		{"ordering only", "name", nullptr, false, "SELECT id_en_item,name,count,ts,id_en_group FROM en_item ORDER BY name"},
		{"condition only", nullptr, "count=?", false,
			"SELECT id_en_item,name,count,ts,id_en_group FROM en_item WHERE count=?"},
		{"joined", nullptr, nullptr, true,
			"SELECT a.id_en_item,a.name,a.count,a.ts,a.id_en_group,group_name FROM en_item a,en_group b"
			" WHERE a.id_en_group=b.id_en_group ORDER BY a.id_en_item"},
		{"joined with condition and ordering", "name DESC", "count=?", true,
			"SELECT a.id_en_item,a.name,a.count,a.ts,a.id_en_group,group_name FROM en_item a,en_group b"
			" WHERE (a.id_en_group=b.id_en_group) AND (count=?) ORDER BY a.id_en_item,name DESC"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string orderBy = c.orderBy ? c.orderBy : "";
		const std::string where = c.where ? c.where : "";
		EntityServer server(&db.session(), c.orderBy ? &orderBy : nullptr, c.where ? &where : nullptr);
		Item item;
		ItemInGroup joined;
		EXPECT_EQ(c.expected, server.getSelectString(c.joined ? static_cast<Entity&>(joined) : item));
	}

	std::stringstream order("name");
	std::stringstream where(ID_ITEM + "=1");
	EntityServer fromStreams(&db.session(), &order, &where);
	Item item;
	EXPECT_EQ("SELECT id_en_item,name,count,ts,id_en_group FROM en_item WHERE id_en_item=1 ORDER BY name",
		fromStreams.getSelectString(item));
}

TEST_F(EntityEngineTest, ReadingFillsRowsWithoutMarkingThem)
{
	Item fan;
	fan.setVar(Item::_COL_COUNT, Var(5), false);
	ASSERT_EQ(1, read(fan, 2));
	EXPECT_EQ(2, fan.getPK());
	EXPECT_EQ(Var(2), fan.vars[0]);
	EXPECT_EQ("fan", fan.vars[Item::_COL_NAME].toString());
	EXPECT_TRUE(fan.vars[Item::_COL_COUNT].isEmpty()) << "a NULL empties the column";
	EXPECT_EQ("---:-----", fan.getStatus());

	Item missing;
	EXPECT_EQ(0, read(missing, 99));
	EXPECT_LT(missing.getPK(), 0);

	// A list of rows, a map by key and a joined read.
	std::vector<Item> items;
	Poco::Data::Statement all(db.session());
	all << server.getSelectString(items.emplace_back()), into(items);
	EXPECT_EQ(3, server.sqlSelectAndExecute(all));
	ASSERT_EQ(3u, items.size());
	EXPECT_EQ("valve", items[2].vars[Item::_COL_NAME].toString());

	std::map<int, Item> byKey;
	Item prototype;
	Poco::Data::Statement mapped(db.session());
	mapped << server.getSelectString(prototype), into(byKey);
	server.sqlSelectAndExecute(mapped);
	ASSERT_EQ(1u, byKey.count(3));
	EXPECT_EQ("valve", byKey.at(3).vars[Item::_COL_NAME].toString());

	std::vector<ItemInGroup> joined;
	ItemInGroup joinedPrototype;
	Poco::Data::Statement join(db.session());
	join << server.getSelectString(joinedPrototype), into(joined);
	server.sqlSelectAndExecute(join);
	ASSERT_EQ(3u, joined.size());
	EXPECT_EQ("north", joined[2].vars[ItemInGroup::_COL_GROUP_NAME].toString());

	// A row that starts after another column of the result.
	Item offset;
	std::string first;
	Poco::Data::Statement shifted(db.session());
	shifted << "SELECT 'first'," + ID_ITEM + "," + NAME + "," + COUNT + "," + TS + "," + ID_GROUP + " FROM en_item WHERE id_en_item=3",
		into(first), into(offset), now;
	EXPECT_EQ("first", first);
	EXPECT_EQ(3, offset.getPK());
	EXPECT_EQ("valve", offset.vars[Item::_COL_NAME].toString());

	// A single row can take one result row only.
	Item single;
	Poco::Data::Statement two(db.session());
	two << server.getSelectString(single), into(single);
	EXPECT_THROW(server.sqlSelectAndExecute(two), Poco::Data::ExtractException);
}

TEST_F(EntityEngineTest, ExtraConditionValuesAreBound)
{
	const std::string condition = NAME + "=?";
	EntityServer byName(&db.session(), nullptr, &condition);
	byName.extraWhereValues.emplace_back(std::string("pump' OR '1'='1"));
	std::vector<Item> items;
	Item prototype;
	Poco::Data::Statement select(db.session());
	select << byName.getSelectString(prototype), into(items);
	EXPECT_EQ(0, byName.sqlSelectAndExecute(select));
}

TEST_F(EntityEngineTest, NullKeyWithoutDefaultCannotBeRead)
{
	// Poco's own default row carries a temporary key; one without a key leaves a NULL key empty.
	Item row;
	Item withoutKey;
	withoutKey.vars[0].empty();
	Poco::Data::Statement select(db.session());
	select << "SELECT NULL,name,count,ts,id_en_group FROM en_item WHERE id_en_item=1",
		into(row, Poco::Data::Position(0), withoutKey);
	try
	{
		select.execute();
		FAIL() << "no exception";
	}
	catch (Poco::InvalidAccessException& exc)
	{
		EXPECT_EQ("Can not convert empty value.", exc.message());
	}
	EXPECT_TRUE(row.vars[Item::_COL_NAME].isEmpty()) << "nothing is stored when reading fails";

	Item defaultKey;
	Poco::Data::Statement nullKey(db.session());
	nullKey << "SELECT NULL,name,count,ts,id_en_group FROM en_item WHERE id_en_item=1", into(defaultKey), now;
	EXPECT_LT(defaultKey.getPK(), 0) << "the default row's temporary key";
	EXPECT_EQ("pump", defaultKey.vars[Item::_COL_NAME].toString());

	Item textKey;
	Poco::Data::Statement text(db.session());
	text << "SELECT '42',name,count,ts,id_en_group FROM en_item WHERE id_en_item=1", into(textKey), now;
	EXPECT_EQ(42, textKey.getPK());
}

TEST_F(EntityEngineTest, NullTakesTheDefaultRowsValue)
{
	// The row starts at result column 3 (of the first result set); its count is NULL in the database and 77
	// in the default row.
	Item defaultRow;
	defaultRow.setVar(Item::_COL_COUNT, Var(77), false);
	Item fan;
	int one = 0;
	int two = 0;
	int three = 0;
	const std::string text = "SELECT 1,2,3," + ID_ITEM + "," + NAME + "," + COUNT + "," + TS + "," + ID_GROUP
		+ " FROM en_item WHERE id_en_item=2";
	Poco::Data::Statement select(db.session());
	select << text, into(one), into(two), into(three), into(fan, Poco::Data::Position(0), defaultRow), now;
	EXPECT_EQ(3, three);
	EXPECT_EQ(2, fan.getPK());
	EXPECT_EQ("fan", fan.vars[Item::_COL_NAME].toString());
	EXPECT_EQ(77, fan.vars[Item::_COL_COUNT].convert<int>());
	EXPECT_EQ("---:-----", fan.getStatus()) << "nothing read is marked";

	// The same row again into a row that holds it: every value compares equal, nothing is marked.
	Poco::Data::Statement again(db.session());
	again << text, into(one), into(two), into(three), into(fan, Poco::Data::Position(0), defaultRow), now;
	EXPECT_EQ("---:-----", fan.getStatus());
}

TEST_F(EntityEngineTest, UpdateByStatus)
{
	// Read and unchanged: nothing to write.
	Item pump;
	ASSERT_EQ(1, read(pump, 1));
	EXPECT_EQ(0, server.update(pump));

	// One modified column: only that column is written, so a change made meanwhile by another
	// writer to a different column survives.
	db.exec("UPDATE en_item SET count=77 WHERE id_en_item=1");
	pump.setVar(Item::_COL_NAME, Var(std::string("pump 2")), true);
	EXPECT_EQ(1, server.update(pump));
	EXPECT_EQ("pump 2|77", outside("SELECT name||'|'||count FROM en_item WHERE id_en_item=1"));
	EXPECT_EQ("---:-----", pump.getStatus());

	// A new row with two modified columns: an INSERT of exactly those, and the assigned key.
	std::vector<DataAutoIncrement> keys;
	Item fresh(true);
	const int temporary = fresh.getPK();
	fresh.setVar(Item::_COL_NAME, Var(std::string("heater")), true);
	fresh.setVar(Item::_COL_ID_EN_GROUP, Var(2), true);
	EXPECT_EQ(2, server.update(fresh, &keys));
	ASSERT_EQ(1u, keys.size());
	EXPECT_EQ(temporary, keys[0].temporaryKey);
	EXPECT_EQ(4, keys[0].assignedKey);
	EXPECT_EQ(4, fresh.getPK());
	EXPECT_EQ(Var(4), fresh.vars[0]);
	EXPECT_EQ(0u, fresh.status);
	EXPECT_EQ("heater|9", outside("SELECT name||'|'||count FROM en_item WHERE id_en_item=4")) << "count keeps its default";
	EXPECT_EQ(0, server.update(fresh, &keys));

	// Deleted wins over modified for a stored row; a new row marked deleted is inserted.
	Item valve;
	read(valve, 3);
	valve.setVar(Item::_COL_NAME, Var(std::string("changed")), true);
	valve.setDeleted(true);
	EXPECT_EQ(3, server.update(valve));
	EXPECT_EQ("0", outside("SELECT count(*) FROM en_item WHERE id_en_item=3"));
	Item deletedNew(true);
	deletedNew.setDeleted(true);
	deletedNew.setVar(Item::_COL_NAME, Var(std::string("kept")), true);
	EXPECT_EQ(2, server.update(deletedNew));
	EXPECT_EQ("1", outside("SELECT count(*) FROM en_item WHERE name='kept'"));

	// An UPDATE of a row that no longer exists still reports an update.
	valve.setDeleted(false);
	valve.setVar(Item::_COL_COUNT, Var(1), true);
	EXPECT_EQ(1, server.update(valve));
	EXPECT_EQ(0, server.sqlUpdateEntity(valve));
}

TEST_F(EntityEngineTest, WhatIsWritten)
{
	// Time stamps are written as date-times and read back as the same instant.
	const Poco::Timestamp instant = Poco::DateTime(2022, 3, 4, 5, 6, 7).timestamp();
	Item stamped(true);
	stamped.setVar(Item::_COL_TS, Var(instant), true);
	server.update(stamped);
	EXPECT_EQ("2022-03-04T05:06:07Z", outside("SELECT ts FROM en_item WHERE id_en_item=" + std::to_string(stamped.getPK())));
	Item readBack;
	read(readBack, stamped.getPK());
	EXPECT_EQ(instant, readBack.vars[Item::_COL_TS].convert<Poco::Timestamp>());

	// A column of the joined table is never written, even when modified.
	ItemInGroup joined;
	read(joined, 1);
	joined.setVar(ItemInGroup::_COL_GROUP_NAME, Var(std::string("east")), true);
	joined.setVar(Item::_COL_COUNT, Var(11), true);
	EXPECT_EQ(1, server.update(joined));
	EXPECT_EQ("11", outside("SELECT count FROM en_item WHERE id_en_item=1"));
	EXPECT_EQ("north", outside("SELECT group_name FROM en_group WHERE id_en_group=1"));

	// Only a non-updateable column modified: nothing is written, and the row is reported as found while it
	// is there (a write that asks for what the row holds already is no error), not found once it is gone.
	joined.setVar(ItemInGroup::_COL_GROUP_NAME, Var(std::string("west")), true);
	EXPECT_EQ(1, server.sqlUpdateEntity(joined));
	EXPECT_EQ("north", outside("SELECT group_name FROM en_group WHERE id_en_group=1"));
	EXPECT_EQ("11", outside("SELECT count FROM en_item WHERE id_en_item=1"));
	ItemInGroup gone;
	read(gone, 1);
	gone.setPK(999, false);
	gone.setVar(ItemInGroup::_COL_GROUP_NAME, Var(std::string("west")), true);
	EXPECT_EQ(0, server.sqlUpdateEntity(gone));

	// A modified key column is written like any other column; the row is found by its key member.
	Item moved;
	read(moved, 2);
	moved.setVar(0, Var(20), true);
	EXPECT_EQ(1, server.update(moved));
	EXPECT_EQ("fan", outside("SELECT name FROM en_item WHERE id_en_item=20"));
}

TEST_F(EntityEngineTest, InsertThatStoresNothingHasNoKey)
{
	db.exec("CREATE TRIGGER en_item_ignore BEFORE INSERT ON en_item WHEN NEW.name='ignored' BEGIN SELECT RAISE(IGNORE); END");
	Item ignored(true);
	ignored.setVar(Item::_COL_NAME, Var(std::string("ignored")), true);
	std::vector<DataAutoIncrement> keys;
	EXPECT_THROW(server.update(ignored, &keys), Poco::InvalidArgumentException);
	EXPECT_TRUE(keys.empty());
	EXPECT_LT(ignored.getPK(), 0);
}

TEST_F(EntityEngineTest, TreesWrittenByConcurrentThreadsGetTheirOwnKeys)
{
	std::vector<std::thread> writers;
	std::vector<std::vector<DataAutoIncrement>> keys(3);
	for (int t = 0; t < 3; ++t)
	{
		writers.emplace_back([&, t] {
			EntityServer server(&db.session());
			for (int i = 0; i < 50; ++i)
			{
				Group group(true);
				const std::string name = "t" + std::to_string(t) + "g" + std::to_string(i);
				group.setVar(1, Var(name), true);
				for (int k = 0; k < 2; ++k)
				{
					Item& item = group.items.emplace_back(true);
					item.setVar(Item::_COL_NAME, Var(name), true);
				}
				db.session().begin(nullptr, t);
				group.updateAll(server, &keys[t]);
				db.session().commit(5, t, false);
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();
	db.session().commit(0, 0, true);

	EXPECT_EQ(450u, keys[0].size() + keys[1].size() + keys[2].size());
	EXPECT_EQ("300", outside("SELECT count(*) FROM en_item i JOIN en_group g ON g.id_en_group=i.id_en_group"
							 " WHERE g.group_name=i.name"));
}

namespace {

/// What a list of rows holds, column by column: the type a value came out as and its text, for rows
/// read by one path to be compared with rows read by another.
std::vector<std::string> described(const std::vector<Item>& rows)
{
	std::vector<std::string> lines;
	for (const Item& row : rows)
	{
		std::string line = std::to_string(row.getPK()) + " " + row.getStatus();
		for (const Var& value : row.vars)
			line += value.isEmpty() ? std::string(" <null>") : " " + std::string(value.type().name()) + ":" + value.toString();
		lines.push_back(line);
	}
	return lines;
}

/// The name of the type of what the body threw, "" when it threw nothing.
template <class Body>
std::string thrownType(Body&& body)
{
	try
	{
		body();
	}
	catch (const Poco::Exception& exc)
	{
		return typeid(exc).name();
	}
	return std::string();
}

std::vector<std::string> namesRead(EntityServer& server, const std::string& sql)
{
	std::vector<std::string> names;
	server.readEach(sql, [&](const Poco::Data::AbstractExtractor::Ptr& extractor)
	{
		std::string name;
		Poco::Data::TypeHandler<std::string>::extract(0, name, std::string(), extractor);
		names.push_back(name);
	});
	return names;
}

} // namespace

TEST_F(EntityEngineTest, KeptReadsFillRowsAsPocoStatementsDo)
{
	db.exec("UPDATE en_item SET ts='2024-06-01 12:30:00' WHERE id_en_item=1");
	struct Case
	{
		const char* where;
		std::vector<Var> values;
	};
	const Case cases[] = {
		{"", {}},
		{"count=?", {Var(1)}},
		{"name=?", {Var(std::string("fan"))}},
		{"count>? AND id_en_group=?", {Var(Poco::Int64(0)), Var(1)}},
		{"count=?", {Var(true)}},
		{"count<?", {Var(2.5)}},
		{"name=?", {Var(std::string("pump' OR '1'='1"))}},
		{"count IS ?", {Var()}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.where);
		const std::string where = c.where;
		EntityServer reader(&db.session(), nullptr, where.empty() ? nullptr : &where);
		reader.extraWhereValues = c.values;
		Item prototype;
		prototype.setVar(Item::_COL_COUNT, Var(5), false);

		std::vector<Item> byPoco;
		Poco::Data::Statement select(db.session());
		select << reader.getSelectString(prototype);
		select.addExtract(new Poco::Data::Extraction<std::vector<Item>>(byPoco, prototype));
		reader.sqlSelectAndExecute(select);

		std::vector<Item> kept{Item()};
		EXPECT_EQ(static_cast<int>(byPoco.size()), reader.selectRows(kept, prototype));
		EXPECT_EQ(described(byPoco), described(kept));
		// Once more, from the kept statement.
		EXPECT_EQ(static_cast<int>(byPoco.size()), reader.selectRows(kept, prototype));
		EXPECT_EQ(described(byPoco), described(kept));
	}

	// A text that does not prepare fails as it does through a Poco statement, and so does a key read as NULL.
	EXPECT_NE("", thrownType([&] { namesRead(server, "SELECT nothing FROM en_item"); }));
	EXPECT_EQ(thrownType([&] { Poco::Data::Statement bad(db.session()); bad << "SELECT nothing FROM en_item", now; }),
		thrownType([&] { namesRead(server, "SELECT nothing FROM en_item"); }));
	const std::string nullKey = "id_en_item IS NULL OR 1=1";
	EntityServer keyless(&db.session(), nullptr, &nullKey);
	std::vector<Item> rows;
	Item prototype;
	prototype.vars[0].empty();
	db.exec("CREATE VIEW en_item_view AS SELECT NULL AS id_en_item, name, count, ts, id_en_group FROM en_item");
	EXPECT_THROW(keyless.readEach("SELECT * FROM en_item_view", [&](const Poco::Data::AbstractExtractor::Ptr& extractor)
	{
		rows.push_back(prototype);
		Poco::Data::TypeHandler<Entity>::extract(0, rows.back(), prototype, extractor);
	}), Poco::InvalidAccessException);
}

TEST_F(EntityEngineTest, AKeptStatementServesAgainBesideItselfAndAfterTheSchemaChanged)
{
	const std::string names = "SELECT name FROM en_item ORDER BY id_en_item";
	EXPECT_EQ((std::vector<std::string>{"pump", "fan", "valve"}), namesRead(server, names));

	// The same text read again inside a read of it, on the same thread: each goes its own way.
	std::vector<std::string> outer;
	std::vector<std::string> inner;
	server.readEach(names, [&](const Poco::Data::AbstractExtractor::Ptr& extractor)
	{
		std::string name;
		Poco::Data::TypeHandler<std::string>::extract(0, name, std::string(), extractor);
		outer.push_back(name);
		const std::vector<std::string> again = namesRead(server, names);
		inner.insert(inner.end(), again.begin(), again.end());
	});
	EXPECT_EQ((std::vector<std::string>{"pump", "fan", "valve"}), outer);
	EXPECT_EQ(9u, inner.size());
	EXPECT_EQ((std::vector<std::string>{"pump", "fan", "valve"}), namesRead(server, names));

	// More texts than the cache keeps, then the first once more.
	for (std::size_t i = 0; i < ZT::Utility::Data::TulDbSession::STATEMENT_CACHE_SIZE + 10; ++i)
		EXPECT_EQ(1u, namesRead(server, "SELECT name FROM en_item WHERE id_en_item=2 AND " + std::to_string(i) + "=" + std::to_string(i)).size());
	EXPECT_EQ((std::vector<std::string>{"pump", "fan", "valve"}), namesRead(server, names));

	// A schema change reaches a kept statement: a column gone fails the read, a column back serves it again.
	db.exec("ALTER TABLE en_item RENAME COLUMN name TO title");
	EXPECT_THROW(namesRead(server, names), Poco::Exception);
	db.exec("ALTER TABLE en_item RENAME COLUMN title TO name; INSERT INTO en_item (name) VALUES ('damper')");
	EXPECT_EQ((std::vector<std::string>{"pump", "fan", "valve", "damper"}), namesRead(server, names));

	// A text of no statement reads no row, again and again.
	for (int i = 0; i < 2; ++i)
		EXPECT_TRUE(namesRead(server, "  -- nothing to read").empty());

	// A failure inside a read gives the statement back for the next one.
	EXPECT_THROW(server.readEach(names, [](const Poco::Data::AbstractExtractor::Ptr&) { throw Poco::IOException("reader"); }),
		Poco::IOException);
	EXPECT_EQ(4u, namesRead(server, names).size());
}

TEST_F(EntityEngineTest, KeptReadsFromManyThreadsEachGetTheirOwnRowsWhileAWriterInserts)
{
	for (int i = 0; i < 20; ++i)
		db.exec("INSERT INTO en_item (name, count) VALUES ('n" + std::to_string(i) + "', " + std::to_string(100 + i) + ")");
	std::vector<std::thread> threads;
	std::vector<int> wrong(8, 0);
	for (int t = 0; t < 8; ++t)
	{
		threads.emplace_back([&, t] {
			const std::string condition = COUNT + "=?";
			for (int i = 0; i < 200; ++i)
			{
				const int n = (t * 7 + i) % 20;
				EntityServer reader(&db.session(), nullptr, &condition);
				reader.extraWhereValues.emplace_back(100 + n);
				std::vector<Item> rows;
				Item prototype;
				reader.selectRows(rows, prototype);
				if (rows.size() != 1 || rows[0].vars[Item::_COL_NAME].toString() != "n" + std::to_string(n))
					++wrong[t];
			}
		});
	}
	threads.emplace_back([&] {
		EntityServer writer(&db.session());
		for (int i = 0; i < 100; ++i)
		{
			Item item(true);
			item.setVar(Item::_COL_NAME, Var(std::string("w")), true);
			item.setVar(Item::_COL_COUNT, Var(1000 + i), true);
			db.session().begin(nullptr, 99);
			writer.update(item);
			db.session().commit(2, 99, false);
		}
	});
	for (std::thread& thread : threads)
		thread.join();
	db.session().commit(0, 0, true);
	EXPECT_EQ(std::vector<int>(8, 0), wrong);
	EXPECT_EQ("100", outside("SELECT count(*) FROM en_item WHERE name='w'"));
}

TEST_F(EntityEngineTest, ASessionWithKeptStatementsClosesAndItsFileOpensAgain)
{
	ZT::Test::TempDir dir;
	const std::string path = dir.file("kept.db");
	{
		auto session = ZT::Test::openSession(path);
		ZT::Test::exec(*session, "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a'), ('b')");
		EntityServer reader(session.get());
		EXPECT_EQ(2u, namesRead(reader, "SELECT name FROM t").size());
		EXPECT_EQ(1u, namesRead(reader, "SELECT name FROM t WHERE name='b'").size());
	}
	auto again = ZT::Test::openSession(path);
	EntityServer reader(again.get());
	EXPECT_EQ((std::vector<std::string>{"a", "b"}), namesRead(reader, "SELECT name FROM t ORDER BY name"));
}
