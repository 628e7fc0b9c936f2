/*
 * Tests the app entities, their parent and child links and their storage, mainly against a
 * database that each fixture test gets fresh. Rows are built in memory under negative temporary
 * keys, collected in the maps of an app or an instance, and written parent first by updateAll,
 * which replaces the temporary keys with assigned ones and hands them down. The results are then
 * read back through separate objects or plain SQL and compared. Order matters: an app does not
 * write the values its instances hold, so the instance has to be written again on its own.
 */
#include "ZT_BACnetApps/Entity/ApApp.h"
#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_BACnetApps/Entity/ApAppProperty.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "Entity/Names.h"

#include "ApRowTexts.h"
#include "TestSupport.h"

#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZT::Apps::Entity;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;
using ZT::Utility::Data::pDB;
using ZT::Test::columnTexts;
using Poco::Data::Keywords::use;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

// The table name is joined into the SQL text because a placeholder can bind a value but not a
// table. The count covers the whole table, so callers depend on the fresh database having no rows
// there.
int countRows(const std::string& table)
{
	// into() binds this variable by reference and now runs the statement at once, so it is filled
	// before the return.
	int count = 0;
	*pDB << "SELECT COUNT(*) FROM " + table, into(count), now;
	return count;
}

/// An app row as a program creates one: type 2, vendor 4242, named.
ApApp newApp(int appId, const std::string& name)
{
	// Starts from a row marked new, so updateAll inserts it. It has a temporary key until then;
	// callers ask the app for its key again after writing.
	ApApp app(true);
	app.setVar(ApApp::_COL_ID_VENDOR, 4242, true);
	app.setVar(ApApp::_COL_APP_ID, appId, true);
	app.setVar(ApApp::_COL_TYPE, 2, true);
	app.setVar(ApApp::_COL_NAME, name, true);
	return app;
}

// Builds a property that belongs to no app yet; addProperty ties it to one. The name follows the
// id, so id 0 gives "Parameter 0".
ApAppProperty newProperty(int id, const std::string& defaultValue)
{
	ApAppProperty property(true);
	property.setVar(ApAppProperty::_COL_ID, id, true);
	property.setVar(ApAppProperty::_COL_ID_BN_DATATYPE, 2, true);
	property.setVar(ApAppProperty::_COL_ID_BN_APP_TAG, 2, true);
	property.setVar(ApAppProperty::_COL_STRUCTURE, 0, true);
	property.setVar(ApAppProperty::_COL_NAME, "Parameter " + std::to_string(id), true);
	// The default is set as text: the argument "NULL" is a string of four letters, not an empty
	// column.
	property.setVar(ApAppProperty::_COL_DEFAULT_VALUE, defaultValue, true);
	property.setVar(ApAppProperty::_COL_ID_BN_ENG_UNIT, 95, true);
	property.setVar(ApAppProperty::_COL_INTERNAL_USE_ONLY, 0, true);
	return property;
}

/// Writes the app with one property and one instance that holds the text as the property's value;
/// returns the key of the value row.
int storeAppWithValue(ApApp& app, const std::string& text)
{
	// Writes in two passes, because the value row refers to both the property and the instance by
	// key and those keys are assigned only by the first pass.
	ApAppProperty property = newProperty(0, "NULL");
	app.addProperty(property);
	ApAppInstance instance(true);
	app.addAppInstance(instance);
	EntityServer server(pDB);
	app.updateAll(server, nullptr);

	ApAppPropertyInstance value(true);
	// The local property keeps its temporary key and the app's map stays filed under it. The
	// lookup therefore uses the temporary key, while the entry it finds returns the assigned one.
	value.setVar(ApAppPropertyInstance::_COL_ID_AP_APP_PROPERTY, app.findApAppProperty(property.getPK())->getPK(), true);
	value.setValue(text);
	ApAppInstance* pInstance = app.findApAppInstance(instance.getPK());
	pInstance->addPropertyInstance(value);
	std::vector<DataAutoIncrement> keys;
	// The second pass runs on the instance, since the app's updateAll leaves property instances
	// unwritten. The instance is already stored and unchanged, so the value is the one row
	// inserted.
	pInstance->updateAll(server, &keys);
	// at() throws if nothing was inserted, so a failed write cannot pass as a key.
	return keys.at(0).assignedKey;
}

/// A fresh main database revised from db/dbRevisions.sql and installed as pDB, with foreign keys
/// enforced as the daemon opens it.
class ApAppTest: public testing::Test
{
protected:
	// googletest builds a new fixture object for each test, so rows written by one test are not
	// there in the next.
	ZT::Test::TestDatabase database;
};

// Uses no fixture, because creating a row and reading its defaults needs no database.
TEST(ApRowDefaultsTest, NewRowsCarryTheirDefaultsMarkedAndATemporaryKey)
{
	struct Case
	{
		const char* table;
		ZT::Utility::Data::Entity* row;
		// Left of the colon stand the row's flags, N for new and M for modified; right of it one
		// character per column, m where the column is marked. "N-M:-mmm--" is thus a new row of
		// six columns with the second to fourth marked.
		const char* status;
	};
	ApApp app(true);
	ApAppInstance instance(true);
	ApAppProperty property(true);
	ApAppPropertyInstance propertyInstance(true);
	// Constructed with false, the row is neither new nor marked, which is the state wanted for
	// reading into; it still gets a temporary key.
	ApApp readApp(false);
	const Case cases[] = {
		{"ap_app", &app, "N-M:-mmm--"},
		{"ap_app_instance", &instance, "N-M:--mm-mm--"},
		{"ap_app_property", &property, "N--:---------------"},
		{"ap_app_property_instance", &propertyInstance, "N--:----"},
		{"ap_app", &readApp, "---:------"},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.table);
		EXPECT_EQ(c.table, c.row->getTableName());
		EXPECT_EQ(c.status, c.row->getStatus());
		EXPECT_LT(c.row->getPK(), 0);
		// The key is held in column 0, so getPK and the first variable must agree.
		EXPECT_EQ(c.row->getPK(), c.row->vars[0].convert<int>());
	}
	EXPECT_EQ(0, app.vars[ApApp::_COL_ID_VENDOR].convert<int>());
	EXPECT_EQ(0, app.vars[ApApp::_COL_TYPE].convert<int>());
	EXPECT_EQ(1, instance.getIdDvController());
	EXPECT_EQ(1, instance.vars[ApAppInstance::_COL_INSTANCE_NR].convert<int>());
	EXPECT_FALSE(instance.vars[ApAppInstance::_COL_START_AT_STARTUP].convert<bool>());
	EXPECT_FALSE(instance.vars[ApAppInstance::_COL_START_NOW].convert<bool>());
	// The defaults belong to new rows only. In a row made for reading the column is still empty,
	// and the getter throws instead of returning 0.
	EXPECT_THROW(ApAppInstance(false).getIdDvController(), Poco::InvalidAccessException);
}

TEST_F(ApAppTest, UpdateAllInsertsTheAppFirstAndHandsItsKeyToTheChildren)
{
	ApApp app = newApp(1, "Read property");
	ApAppInstance instance(true);
	instance.setVar(ApAppInstance::_COL_NAME, "first", true);
	instance.setVar(ApAppInstance::_COL_START_AT_STARTUP, true, true);
	// Kept because the temporary key remains the way to find this instance in the app's map after
	// it has been stored.
	const int tempInstanceKey = instance.getPK();
	app.addAppInstance(instance);
	ApAppProperty property = newProperty(0, "4242");
	app.addProperty(property);
	const int tempAppKey = app.getPK();
	// Adding also writes the app's key into the caller's own object, here still the temporary one.
	EXPECT_EQ(tempAppKey, instance.getIdApApp());

	EntityServer server(pDB);
	std::vector<DataAutoIncrement> keys;
	// An insert adds two to the result, so three new rows give 6; the tests below get 4 for two
	// inserts and 1 for a plain update.
	EXPECT_EQ(6, app.updateAll(server, &keys));

	// One entry per inserted row, in writing order: app, instance, property. Each pairs the
	// temporary key with the assigned one, which lets a caller match its own objects to the stored
	// rows.
	ASSERT_EQ(3u, keys.size());
	EXPECT_EQ(tempAppKey, keys[0].temporaryKey);
	EXPECT_EQ(app.getIdApApp(), keys[0].assignedKey);
	EXPECT_EQ(tempInstanceKey, keys[1].temporaryKey);
	EXPECT_EQ(property.getPK(), keys[2].temporaryKey);
	EXPECT_GT(app.getIdApApp(), 0);
	// Writing clears the new and modified flags, so another updateAll would not insert the app
	// again.
	EXPECT_EQ(0u, app.status);

	// Maps are never re-keyed: the inserted instance stays under its temporary key.
	ApAppInstance* pInstance = app.findApAppInstance(tempInstanceKey);
	ASSERT_NE(nullptr, pInstance);
	EXPECT_EQ(nullptr, app.findApAppInstance(keys[1].assignedKey));
	// The entry itself has the assigned key although the map still files it under the temporary
	// one; do not take the map key for the row's key after an insert.
	EXPECT_EQ(keys[1].assignedKey, pInstance->getIdApAppInstance());
	EXPECT_EQ(app.getIdApApp(), pInstance->getIdApApp());
	EXPECT_EQ(&app, pInstance->getApApp());

	// Read back, every column is what was written.
	ApApp reread(false);
	// Reads through a separate server and a separate app object, so the comparison cannot be met
	// by values still in memory.
	EntityServer readServer(pDB);
	ASSERT_EQ(1, reread.retrieve(app.getIdApApp(), readServer));
	EXPECT_EQ(columnTexts(app), columnTexts(reread));
	std::map<int, ApAppInstance>* pInstances = reread.getApAppInstances();
	ASSERT_NE(nullptr, pInstances);
	ASSERT_EQ(1u, pInstances->size());
	EXPECT_EQ(columnTexts(*pInstance), columnTexts(pInstances->begin()->second));
	// A map loaded from the database is filed under assigned keys, unlike the map of the app that
	// did the inserting.
	EXPECT_EQ(keys[1].assignedKey, pInstances->begin()->first);
	ApAppProperty* pProperty = reread.findApAppProperty(keys[2].assignedKey);
	ASSERT_NE(nullptr, pProperty);
	EXPECT_EQ(columnTexts(*app.findApAppProperty(property.getPK())), columnTexts(*pProperty));

	// A row read into a map carries no link: asking for its app loads a copy the row owns.
	ApApp* pLoaded = pProperty->getApApp();
	ASSERT_NE(nullptr, pLoaded);
	EXPECT_NE(&reread, pLoaded);
	EXPECT_EQ(columnTexts(app), columnTexts(*pLoaded));
	// The second call returns the same object, so the parent is loaded once and then kept by the
	// row.
	EXPECT_EQ(pLoaded, pProperty->getApApp());
}

TEST_F(ApAppTest, AppWritesItsInstancesButNotTheirPropertyInstances)
{
	ApApp app = newApp(4, "Read property multiple");
	ApAppProperty property = newProperty(0, "1");
	app.addProperty(property);
	EntityServer server(pDB);
	// Stores app and property first (two inserts, 4), because the value below needs the property's
	// assigned key.
	ASSERT_EQ(4, app.updateAll(server, nullptr));
	const int propertyKey = app.findApAppProperty(property.getPK())->getPK();

	ApAppInstance instance(true);
	ApAppPropertyInstance value(true);
	value.setVar(ApAppPropertyInstance::_COL_ID_AP_APP_PROPERTY, propertyKey, true);
	value.setValue("17");
	// The value is added while the instance itself has only a temporary key, so it must be given
	// the assigned key later.
	instance.addPropertyInstance(value);
	app.addAppInstance(instance);

	// Only the instance is inserted, which gives 2; the value it holds is neither written nor
	// counted.
	EXPECT_EQ(2, app.updateAll(server, nullptr));
	EXPECT_EQ(0, countRows(Names::AP_APP_PROPERTY_INSTANCE));

	// The instance passed its new key on to the property instance it holds.
	ApAppInstance* pInstance = app.findApAppInstance(instance.getPK());
	ASSERT_NE(nullptr, pInstance);
	std::vector<DataAutoIncrement> keys;
	// The instance is clean by now, so the 2 comes from inserting the value alone, and a single
	// key is reported.
	EXPECT_EQ(2, pInstance->updateAll(server, &keys));
	ASSERT_EQ(1u, keys.size());

	ApAppPropertyInstance reread(false);
	ASSERT_EQ(1, reread.retrieve(keys[0].assignedKey, server));
	EXPECT_EQ(pInstance->getIdApAppInstance(), reread.getIdApAppInstance());
	EXPECT_EQ(propertyKey, reread.getIdApAppProperty());
	EXPECT_EQ("17", reread.vars[ApAppPropertyInstance::_COL_VALUE].convert<std::string>());
	// The row was read without a parent link, so this call loads the instance through the stored
	// foreign key.
	ASSERT_NE(nullptr, reread.getApAppInstance());
	EXPECT_EQ(pInstance->getIdApAppInstance(), reread.getApAppInstance()->getIdApAppInstance());
}

TEST_F(ApAppTest, RetrieveReadsByKeyAndLeavesTheKeyConditionWithTheServer)
{
	ApApp app = newApp(2, "Who-Is");
	EntityServer server(pDB);
	app.updateAll(server, nullptr);

	// Made as a new row on purpose: its default marks show whether a retrieve that finds nothing
	// touches the object.
	ApApp missing(true);
	EXPECT_EQ(0, missing.retrieve(app.getIdApApp() + 100, server));
	// A miss returns 0 and leaves flags and column marks as they were, so callers must check the
	// result before using the row.
	EXPECT_EQ("N-M:-mmm--", missing.getStatus());

	ApApp found(false);
	EXPECT_EQ(1, found.retrieve(app.getIdApApp(), server));
	EXPECT_EQ(0u, found.status);
	EXPECT_EQ(app.getIdApApp(), found.getPK());
	EXPECT_EQ("id_ap_app=?", server.extraWhere);
	// Two retrieves have run on this server, yet one value is left: the second replaced the
	// condition of the first instead of adding to it.
	ASSERT_EQ(1u, server.extraWhereValues.size());
	EXPECT_EQ(app.getIdApApp(), server.extraWhereValues[0].convert<int>());
}

// Checks that each entity queries the session held by the server it is given and does not fall
// back on pDB.
TEST_F(ApAppTest, RetrieveReadsOnTheSessionOfTheServer)
{
	// A second database beside the main one holds rows under key 77, which the main one lacks.
	ZT::Test::TestDatabase other(false);
	// Parents are inserted before the rows that refer to them, so the keys they name already
	// exist. The watchdog names no active state, so finding it below with the active-only flag
	// relies on the column's default being non-zero.
	other.exec(
		"INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (77, 4242, 900, 2, 'elsewhere');"
		"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id, name) VALUES (77, 77, 3, 'elsewhere');"
		"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, name) VALUES (77, 77, 'elsewhere');"
		"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property, value) "
		"VALUES (77, 77, 77, 'elsewhere');"
		"INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, name) VALUES (77, 77, 'elsewhere')");

	struct Case
	{
		const char* table;
		// Wraps the call because the watchdog's retrieve takes two more arguments than the others,
		// and its 77 is the controller's key, not the row's.
		std::function<int(EntityServer&)> retrieve;
	};
	ApApp app(false);
	ApAppProperty property(false);
	ApAppInstance instance(false);
	ApAppPropertyInstance value(false);
	ApWatchdog watchdog(false);
	const Case cases[] = {
		{"ap_app", [&](EntityServer& server) { return app.retrieve(77, server); }},
		{"ap_app_property", [&](EntityServer& server) { return property.retrieve(77, server); }},
		{"ap_app_instance", [&](EntityServer& server) { return instance.retrieve(77, server); }},
		{"ap_app_property_instance", [&](EntityServer& server) { return value.retrieve(77, server); }},
		{"ap_watchdog", [&](EntityServer& server) { return watchdog.retrieve(77, server, true, true); }},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.table);
		// The main database is asked first, while the row is still blank; after a hit on the other
		// one the object would already hold the expected values.
		EntityServer onMain(pDB);
		EXPECT_EQ(0, c.retrieve(onMain));
		EntityServer onOther(&other.session());
		EXPECT_EQ(1, c.retrieve(onOther));
	}
	// The names prove that the rows were really filled from the second database, not merely
	// counted.
	EXPECT_EQ("elsewhere", app.vars[ApApp::_COL_NAME].convert<std::string>());
	EXPECT_EQ("elsewhere", property.vars[ApAppProperty::_COL_NAME].convert<std::string>());
	EXPECT_EQ("elsewhere", instance.vars[ApAppInstance::_COL_NAME].convert<std::string>());
	EXPECT_EQ("elsewhere", value.vars[ApAppPropertyInstance::_COL_VALUE].convert<std::string>());
	EXPECT_EQ("elsewhere", watchdog.vars[ApWatchdog::_COL_NAME].convert<std::string>());
}

TEST_F(ApAppTest, ChildMapsLoadOnDemandAndStayAbsentWithoutRows)
{
	ApApp app = newApp(5, "Browser");
	EntityServer server(pDB);
	app.updateAll(server, nullptr);
	// use() binds by reference, so the key needs a variable that lives until the statement has
	// run.
	int appKey = app.getIdApApp();

	ApApp reread(false);
	ASSERT_EQ(1, reread.retrieve(appKey, server));
	// No rows means a null pointer, not an empty map; callers must test for it before iterating.
	EXPECT_EQ(nullptr, reread.getApAppInstances());

	// Without rows the map stays absent, so the next call asks the database again.
	for (int instanceNr: {1, 2, 3})
		*pDB << "INSERT INTO ap_app_instance (id_ap_app, instance_nr) VALUES (?, ?)", use(appKey), use(instanceNr), now;
	std::map<int, ApAppInstance>* pInstances = reread.getApAppInstances();
	ASSERT_NE(nullptr, pInstances);
	EXPECT_EQ(3u, pInstances->size());

	// Once loaded, the map is kept.
	int instanceNr = 4;
	*pDB << "INSERT INTO ap_app_instance (id_ap_app, instance_nr) VALUES (?, ?)", use(appKey), use(instanceNr), now;
	// Row 4 is in the database by now, but the same map comes back with three entries: a loaded
	// map does not follow later inserts.
	EXPECT_EQ(pInstances, reread.getApAppInstances());
	EXPECT_EQ(3u, pInstances->size());

	// A condition narrows the load; the app's key is bound before the caller's values.
	const std::string condition = Names::INSTANCE_NR + ">?";
	// The app's key fills the first placeholder and this 2 the second. Of the instance numbers 1
	// to 4, numbers 3 and 4 pass.
	const std::vector<Poco::Dynamic::Var> values = {Poco::Dynamic::Var(2)};
	EXPECT_EQ(2, reread.retrieveApAppInstances(&condition, &values));
	ASSERT_NE(nullptr, reread.getApAppInstances());
	for (const auto& entry: *reread.getApAppInstances())
		EXPECT_GT(entry.second.vars[ApAppInstance::_COL_INSTANCE_NR].convert<int>(), 2);

	// A load that finds nothing makes the map absent again.
	const std::vector<Poco::Dynamic::Var> none = {Poco::Dynamic::Var(99)};
	EXPECT_EQ(0, reread.retrieveApAppInstances(&condition, &none));
	ASSERT_NE(nullptr, reread.getApAppInstances());
	// The failed load left no map, so the getter loaded again, this time without a condition, and
	// finds all four rows, including the one added after the first load.
	EXPECT_EQ(4u, reread.getApAppInstances()->size());
}

TEST_F(ApAppTest, ParentLinksAreBorrowedWhenGivenAndOwnedWhenLoaded)
{
	ApApp app = newApp(6, "Read range");
	EntityServer server(pDB);
	app.updateAll(server, nullptr);

	// A row without a usable app key yields no parent. An empty column and a negative, temporary
	// key are both treated so, since neither can name a stored app.
	ApAppInstance orphan(true);
	orphan.setVar(ApAppChild::_COL_ID_AP_APP, Poco::Dynamic::Var(), false);
	EXPECT_EQ(nullptr, orphan.getApApp());
	orphan.setVar(ApAppChild::_COL_ID_AP_APP, -4, false);
	EXPECT_EQ(nullptr, orphan.getApApp());

	ApAppInstance child(true);
	// Linking does two things: it copies the app's key into the column and remembers the address.
	// The app is borrowed, so it must outlive the link.
	child.setApApp(&app);
	EXPECT_EQ(app.getIdApApp(), child.getIdApApp());
	EXPECT_EQ(&app, child.getApApp());

	// Unlinking keeps the column, so the app is loaded from the database into an object of the row.
	child.setApApp(nullptr);
	EXPECT_EQ(app.getIdApApp(), child.getIdApApp());
	ApApp* pLoaded = child.getApApp();
	ASSERT_NE(nullptr, pLoaded);
	EXPECT_NE(&app, pLoaded);
	// The loaded app comes back clean, so it would not be written again unless something changes
	// it.
	EXPECT_EQ(0u, pLoaded->status);
	EXPECT_EQ(columnTexts(app), columnTexts(*pLoaded));

	// A copy never shares the loaded app.
	ApAppInstance copy(child);
	ApApp* pCopyParent = copy.getApApp();
	ASSERT_NE(nullptr, pCopyParent);
	EXPECT_NE(pLoaded, pCopyParent);

	// An app without children cannot be linked before it has a key column value.
	ApApp emptyApp(false);
	emptyApp.vars[0] = Poco::Dynamic::Var();
	EXPECT_THROW(child.setApApp(&emptyApp), Poco::InvalidAccessException);
	// The refused link changes nothing: the row still has the parent it loaded before.
	EXPECT_EQ(pLoaded, child.getApApp());
}

TEST_F(ApAppTest, AddKeepsStoredRowsAsTheyAreAndTheLastRowPerKey)
{
	ApApp app = newApp(8, "Subscribe COV");
	EntityServer server(pDB);
	ApAppInstance first(true);
	first.setVar(ApAppInstance::_COL_NAME, "first", true);
	app.addAppInstance(first);
	app.updateAll(server, nullptr);
	// The caller's object still has the temporary key, so the assigned key is taken from the map
	// entry.
	const int instanceKey = app.findApAppInstance(first.getPK())->getIdApAppInstance();

	// A row read from the database does not become new when it is added; unchanged it writes nothing.
	ApApp other(false);
	ASSERT_EQ(1, other.retrieve(app.getIdApApp(), server));
	ApAppInstance stored(false);
	ASSERT_EQ(1, stored.retrieve(instanceKey, server));
	other.addAppInstance(stored);
	// No N, no M and no marked column: adding wrote the same app key again without marking the
	// row, so nothing needs writing.
	EXPECT_EQ("---:---------", other.findApAppInstance(instanceKey)->getStatus());
	EXPECT_EQ(0, other.updateAll(server, nullptr));

	// Marks a single column as changed, so the row is updated rather than inserted and the result
	// is 1.
	stored.setStartNow(true);
	other.addAppInstance(stored);
	EXPECT_EQ(1, other.updateAll(server, nullptr));
	ApAppInstance reread(false);
	reread.retrieve(instanceKey, server);
	EXPECT_TRUE(reread.vars[ApAppInstance::_COL_START_NOW].convert<bool>());
	// Both adds used the same key, so the later row took the place of the earlier one.
	EXPECT_EQ(1u, other.getApAppInstances()->size());
}

// Nothing is written here; the children are looked up by their temporary keys, which copying
// preserves.
TEST_F(ApAppTest, CopiedParentsTakeTheirChildrenAlong)
{
	ApAppInstance instance(true);
	ApAppPropertyInstance value(true);
	value.setValue("");
	instance.addPropertyInstance(value);

	ApAppInstance copy(instance);
	ApAppPropertyInstance* pCopied = copy.findApAppPropertyInstance(value.getPK());
	ASSERT_NE(nullptr, pCopied);
	// The copied child must point to the copy. If it kept the old address it would refer to the
	// source, which may be destroyed first.
	EXPECT_EQ(&copy, pCopied->getApAppInstance());
	EXPECT_EQ(&instance, instance.findApAppPropertyInstance(value.getPK())->getApAppInstance());

	ApApp app = newApp(3, "Toggle binary output");
	app.addAppInstance(copy);
	ApApp appCopy;
	// Assigns to an existing object so that the assignment operator is tested too, not only the
	// copy constructor.
	appCopy = app;
	EXPECT_EQ(&appCopy, appCopy.findApAppInstance(copy.getPK())->getApApp());
}

TEST_F(ApAppTest, ValuesAreStoredAsTextAnEmptyOneNotAsNull)
{
	ApApp app = newApp(500, "Trend-log pusher");
	int valueKey = storeAppWithValue(app, "");

	// Nullable keeps SQL NULL apart from an empty string, which a plain std::string could not
	// show.
	Poco::Nullable<std::string> stored;
	*pDB << "SELECT value FROM ap_app_property_instance WHERE id_ap_app_property_instance=?", use(valueKey), into(stored), now;
	ASSERT_FALSE(stored.isNull());
	EXPECT_EQ("", stored.value());

	// One value per property and instance.
	EntityServer server(pDB);
	ApAppPropertyInstance value(false);
	ASSERT_EQ(1, value.retrieve(valueKey, server));
	// Has the same instance and property as the stored value and differs only in text, so the
	// database must reject the insert.
	ApAppPropertyInstance twin(true);
	twin.setVar(ApAppPropertyInstance::_COL_ID_AP_APP_INSTANCE, value.getIdApAppInstance(), true);
	twin.setVar(ApAppPropertyInstance::_COL_ID_AP_APP_PROPERTY, value.getIdApAppProperty(), true);
	twin.setValue("1");
	EXPECT_THROW(server.update(twin, nullptr), Poco::Exception);
}

TEST_F(ApAppTest, AContainerIsStoredInItsStoredTextForm)
{
	using ZT::BACnet::ValueContainer;
	// Containers as the value layer reads them back from this very column (setText), and one set
	// by a typed setter.
	auto read = [](BACnetDataType type, BACNET_APPLICATION_TAG tag, const std::string& text)
	{
		ValueContainer container;
		// EXPECT is needed here, since the ASSERT macros return without a value and this lambda
		// returns a container.
		EXPECT_TRUE(container.setText(type, tag, text, false)) << text;
		return container;
	};
	ValueContainer real;
	real.setReal(21.5f);
	struct Case
	{
		const char* what;
		ValueContainer value;
		// The expected column text. The date-time is read in lower-case hex and expected in upper
		// case, so storing normalises it; an empty container becomes the text "NULL", not SQL
		// NULL.
		const char* stored;
		BACnetDataType type;
		BACNET_APPLICATION_TAG tag;
	};
	const Case cases[] = {
		{"a container without a value", ValueContainer(), "NULL", BACNET_DT_NULL, BACNET_APPLICATION_TAG_NULL},
		{"a REAL", real, "21.5", BACNET_DT_REAL, BACNET_APPLICATION_TAG_REAL},
		{"a list of Unsigned", read(BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT, "1|2|3"), "1|2|3",
			BACNET_DT_UNSIGNED, BACNET_APPLICATION_TAG_UNSIGNED_INT},
		{"a date-time", read(BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL, "a47b0c1f07b40c1e0000"),
			"A47B0C1F07B40C1E0000", BACNET_DT_DATE_TIME, BACNET_APPLICATION_TAG_NULL},
	};
	for (const Case& c: cases)
	{
		SCOPED_TRACE(c.what);
		ApApp app = newApp(510, c.what);
		// Stores a different text first, so the check fails if the update writes nothing.
		int key = storeAppWithValue(app, "before");

		EntityServer server(pDB);
		ApAppPropertyInstance row(false);
		ASSERT_EQ(1, row.retrieve(key, server));
		row.setValue(c.value);
		EXPECT_EQ(1, server.update(row));

		Poco::Nullable<std::string> stored;
		*pDB << "SELECT value FROM ap_app_property_instance WHERE id_ap_app_property_instance=?", use(key), into(stored), now;
		ASSERT_FALSE(stored.isNull());
		EXPECT_EQ(c.stored, stored.value());
		// Type and tag are given again because the column holds only text, which does not say how
		// it is to be read.
		ValueContainer again = read(c.type, c.tag, stored.value());
		std::string text;
		EXPECT_EQ(c.stored, again.getText(text)) << "the stored text reads back as the same value";
	}
}

TEST_F(ApAppTest, DeletingAnAppRemovesItsInstancesAndTheirValues)
{
	ApApp app = newApp(503, "Peripheral command");
	storeAppWithValue(app, "5");
	ASSERT_EQ(1, countRows(Names::AP_APP_PROPERTY_INSTANCE));

	EntityServer server(pDB);
	// Needs only the key and the deleted flag: no children are loaded, yet the instances,
	// properties and values of the app must go with it.
	ApApp doomed(false);
	doomed.setPK(app.getIdApApp(), false);
	doomed.setDeleted(true);
	EXPECT_EQ(3, doomed.updateAll(server, nullptr));
	EXPECT_EQ(0, countRows(Names::AP_APP_INSTANCE));
	EXPECT_EQ(0, countRows(Names::AP_APP_PROPERTY));
	EXPECT_EQ(0, countRows(Names::AP_APP_PROPERTY_INSTANCE));
}

TEST_F(ApAppTest, ModuleInstancesWrittenAsRowsSelectTheStartUpModules)
{
	// Instance 1 of a module app on the controller, flagged for start-up, names a start-up module.
	struct Module
	{
		int appId;
		int controller;
		int instanceNr;
		bool startAtStartup;
	};
	// One row per condition of the query: 104 is not flagged, 102 is on controller 2, 103 is
	// instance 2. 105 stands before 101 so that the result also proves the sorting.
	const Module modules[] = {
		{105, 1, 1, true},
		{101, 1, 1, true},
		{104, 1, 1, false},
		{102, 2, 1, true},
		{103, 1, 2, true},
	};
	EntityServer server(pDB);
	for (const Module& module: modules)
	{
		int idApApp = 0;
		int appId = module.appId;
		*pDB << "SELECT id_ap_app FROM ap_app WHERE type=1 AND app_id=?", use(appId), into(idApApp), now;
		// Stays 0 if the query finds no row. The test does not create the module apps itself, so
		// it depends on the database revisions supplying them.
		ASSERT_GT(idApApp, 0) << module.appId;
		ApApp app(false);
		ASSERT_EQ(1, app.retrieve(idApApp, server));
		ApAppInstance instance(true);
		instance.setVar(ApAppInstance::_COL_ID_DV_CONTROLLER, module.controller, true);
		instance.setVar(ApAppInstance::_COL_INSTANCE_NR, module.instanceNr, true);
		instance.setVar(ApAppInstance::_COL_START_AT_STARTUP, module.startAtStartup, true);
		app.addAppInstance(instance);
		app.updateAll(server, nullptr);
	}

	std::vector<int> moduleIds;
	int controller = 1;
	*pDB << "SELECT a.app_id FROM ap_app a, ap_app_instance b WHERE b.id_ap_app = a.id_ap_app AND a.type=1 "
	        "AND b.start_at_startup>0 AND b.id_dv_controller=? AND b.instance_nr=1 ORDER BY 1",
		use(controller), into(moduleIds), now;
	// The extra parentheses keep the macro from splitting its arguments at the comma inside the
	// braces.
	EXPECT_EQ((std::vector<int>{101, 105}), moduleIds);
}

} // namespace
