// The frame of the web service's SQL layer: the backup and where it may write, the clearing of the log, the
// LoRaWAN network server's database (closed or open, and closed while in use), the row classes of the tables
// the web service owns, and many request threads writing nested rows at once.

#include "support/DatabaseFixture.h"

#include "Entities/Names.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"

#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvVendor.h"

#include <Poco/Data/RecordSet.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using ZT::TovakWeb::BACnetWS::Database;
using ZT::TovakWeb::BACnetWS::pDBLoRaWANServer;
using ZT::Utility::Data::DataAutoIncrement;
namespace Dv = ZT::Peripherals::Entity;
namespace Web = ZT::TovakWeb::Entity;

namespace {

// Points the process-wide backup directory at a temporary one for the length of a test. The old
// value is kept in the fixture and put back afterwards, because other tests in the process read
// the same static member.
class DatabaseFrameTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		previousBackupDirectory = Database::backupDirectory;
		Database::backupDirectory = backups.path() + "/";
	}

	void TearDown() override
	{
		Database::backupDirectory = previousBackupDirectory;
	}

	ZT::Test::TempDir backups;
	std::string previousBackupDirectory;
};

// Adds an open LoRaWAN server database to the frame test. Tests that need it closed use
// DatabaseFrameTest directly.
struct LoRaWANFrameTest: public DatabaseFrameTest
{
	ZT::Test::LoRaWANDatabase lorawan;

	// Reads through the database's session and not through the Database class, so a check does not
	// rely on the code it is checking.
	std::string lorawanValue(const std::string& sql) const { return ZT::Test::valueOf(lorawan.session(), sql); }
};

Web::TkServiceLoRaWANProfile profile(const std::string& name)
{
	// The flag true makes it a new row, which has a status of 1 and a negative key until the
	// database assigns one.
	Web::TkServiceLoRaWANProfile row(true);
	row.setVar(Web::TkServiceLoRaWANProfile::_COL_NAME, name, true);
	return row;
}

} // namespace

TEST_F(DatabaseFrameTest, BackupWritesACopyIntoTheBackupDirectory)
{
	// Any value that differs from the database's own would do; it shows that the copy holds the
	// present state.
	exec("UPDATE tk_http SET http_port=8123");
	const std::string path = backups.file("Tovak-2026.db");
	ASSERT_TRUE(Database::backup(path));
	EXPECT_EQ(ZT::Test::queryFromOutside(path, "SELECT http_port FROM tk_http"), "8123");

	// The second backup goes to the same path. It must replace the first copy, otherwise the old
	// 8123 would still be read.
	exec("UPDATE tk_http SET http_port=8124");
	ASSERT_TRUE(Database::backup(path));
	EXPECT_EQ(ZT::Test::queryFromOutside(path, "SELECT http_port FROM tk_http"), "8124");
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseFrameTest, BackupWritesNowhereElse)
{
	ZT::Test::TempDir elsewhere;
	Poco::File(backups.file("sub")).createDirectories();
	// The link lies inside the backup directory, but its target outside does not exist yet. A
	// backup that followed the link would create target.db, and that is checked below.
	ASSERT_EQ(::symlink(elsewhere.file("target.db").c_str(), backups.file("link.db").c_str()), 0);
	// Each path breaks one rule: another directory, a step up, a subdirectory, a doubled slash, a
	// leading dot, no name at all, a space, a link, an existing directory, a name of 129
	// characters, a relative path, and the live database itself.
	const std::vector<std::string> refused{
		elsewhere.file("copy.db"),
		backups.path() + "/../copy.db",
		backups.path() + "/sub/copy.db",
		backups.path() + "//copy.db",
		backups.path() + "/.hidden.db",
		backups.path() + "/",
		backups.path() + "/copy db",
		backups.path() + "/link.db",
		backups.path() + "/sub",
		backups.path() + "/" + std::string(129, 'a'),
		"copy.db",
		db().path()};
	for (const std::string& path : refused)
		EXPECT_FALSE(Database::backup(path)) << path;
	// A false result alone would not show that nothing was written, so the two places outside are
	// checked as well.
	EXPECT_FALSE(Poco::File(elsewhere.file("copy.db")).exists());
	EXPECT_FALSE(Poco::File(elsewhere.file("target.db")).exists());
	// Each refused path leaves exactly one log entry.
	EXPECT_EQ(failures().size(), refused.size());
}

TEST_F(DatabaseFrameTest, BackupIntoAMissingDirectoryFailsWithoutLogEntry)
{
	// Setting and path agree here, so the place is not the reason for refusal: the copy fails
	// because the directory does not exist. Unlike a path that is refused, this leaves no log
	// entry.
	Database::backupDirectory = backups.path() + "/missing";
	EXPECT_FALSE(Database::backup(backups.path() + "/missing/copy.db"));
	EXPECT_TRUE(failures().empty());
}

TEST_F(DatabaseFrameTest, ClearingTheLogTakesTheParametersAlong)
{
	exec("INSERT INTO lg_log (id_lg_log, id_dv_controller, id_lg_log_def) VALUES (1, 1, 13);"
		"INSERT INTO lg_log_param (id_lg_log, param_nr, value) VALUES (1, 0, 'a'), (1, 1, 'b')");
	EXPECT_TRUE(Database::updateTovakSystemClearLogs());
	// Neither count can be negative, so a sum of 0 means both tables are empty.
	EXPECT_EQ(count("SELECT (SELECT count(*) FROM lg_log) + (SELECT count(*) FROM lg_log_param)"), 0);
	// Clearing a log that is already empty succeeds too; it is not an error that no row was
	// deleted.
	EXPECT_TRUE(Database::updateTovakSystemClearLogs());
}

TEST_F(DatabaseFrameTest, BaseQueryTakesABoundCondition)
{
	// The catalogue row of the present value of analog inputs, with the names of its types.
	const int key = count("SELECT id_bn_properties_in_object FROM bn_properties_in_object "
		"WHERE id_bn_object_type=0 AND id_bn_property_type=85");
	Poco::Data::Statement select(db().session());
	// A further condition can be appended with AND, so the base query has to end inside its WHERE
	// clause, with no ordering or grouping after it. The value is bound by copy, which lets a
	// const variable be passed.
	select << Database::getBACnetConfigPropertiesInObjectTypeBaseQuery() + " AND po.id_bn_properties_in_object=?",
		Poco::Data::Keywords::bind(key), Poco::Data::Keywords::now;
	Poco::Data::RecordSet rows(select);
	ASSERT_EQ(rows.rowCount(), 1u);
	// Callers can address the columns by position, so the number of columns and the places of the
	// names, 2, 4 and 8, are part of what the query promises.
	ASSERT_EQ(rows.columnCount(), 17u);
	EXPECT_EQ(rows.value(2, 0).convert<std::string>(), "analog-input");
	EXPECT_EQ(rows.value(4, 0).convert<std::string>(), "present-value");
	EXPECT_EQ(rows.value(8, 0).convert<std::string>(), "Real");

	// Wrapped in a count, the query must give one row for each catalogue row of a supported object
	// type with optional below 16. A join for the type names that lost or doubled rows would
	// change the number.
	EXPECT_EQ(value("SELECT count(*) FROM (" + Database::getBACnetConfigPropertiesInObjectTypeBaseQuery() + ")"),
		value("SELECT count(*) FROM bn_properties_in_object po, bn_object_type ot WHERE "
			"po.id_bn_object_type=ot.id_bn_object_type AND ot.supported=1 AND po.optional<16"));
}

TEST_F(DatabaseFrameTest, LoRaWANMembersFailWhileItsDatabaseIsClosed)
{
	// The test means nothing with an open session, so it stops here if an earlier test left one
	// behind.
	ASSERT_FALSE(pDBLoRaWANServer.isOpen());
	Web::TkServiceLoRaWANProfile row = profile("closed");
	std::string keyText = "untouched";
	EXPECT_FALSE(Database::setServiceLoRaWANProfile(row, keyText, nullptr));
	EXPECT_FALSE(Database::deleteServiceLoRaWANGateway(1));
	EXPECT_FALSE(Database::resetServiceLORAWANDeviceNonce(1));
	// A failed write leaves the caller's key text as it was.
	EXPECT_EQ(keyText, "untouched");
	const auto logged = failures();
	// Each of the three calls logs once, so none fails silently.
	ASSERT_EQ(logged.size(), 3u);
	EXPECT_EQ(logged[0].params[0], "The LoRaWAN server database is not open");
}

TEST_F(LoRaWANFrameTest, DeviceWritesLeaveTheNetworkServersColumnsAlone)
{
	Web::TkServiceLoRaWANProfile parent = profile("sensors");
	std::string profileKey;
	std::vector<DataAutoIncrement> keys;
	// The profile is written first, because the device row needs its key.
	ASSERT_TRUE(Database::setServiceLoRaWANProfile(parent, profileKey, &keys));
	ASSERT_EQ(keys.size(), 1u);

	Web::TkServiceLoRaWANDevice device(true);
	device.setVar(Web::TkServiceLoRaWANDevice::_COL_ID_PROFILE, std::stoi(profileKey), true);
	device.setVar(Web::TkServiceLoRaWANDevice::_COL_NAME, std::string("meter"), true);
	device.setVar(Web::TkServiceLoRaWANDevice::_COL_RX_WINDOW, 2, true);
	// Put straight into the values, past setVar, as a client might send it along. The network
	// server owns this counter, so the 99 must not reach the table.
	device.vars[Web::TkServiceLoRaWANDevice::_COL_FCNT_UP] = 99;
	std::string deviceKey;
	ASSERT_TRUE(Database::setServiceLoRaWANDevice(device, deviceKey, &keys));
	// The write cuts the row down to its first 27 columns, the last of which is rx_window. The
	// counters and nonces come after it and so take no part in the statement; fcnt_up therefore
	// shows 0 and not 99.
	EXPECT_EQ(device.vars.size(), 27u);
	EXPECT_EQ(lorawanValue("SELECT name || ',' || rx_window || ',' || fcnt_up FROM device WHERE id_device=" + deviceKey),
		"meter,2,0");

	// Plays the part of the network server, which writes its own columns between two requests.
	lorawan.exec("UPDATE device SET fcnt_up=17, dev_nonce='[1,2]', app_nonce=5 WHERE id_device=" + deviceKey);
	Web::TkServiceLoRaWANDevice change(false);
	change.setVar(Web::TkServiceLoRaWANDevice::_COL_NAME, std::string("renamed"), true);
	// An update with stale values for the server's columns must change the name and nothing else:
	// 17 and [1,2] survive.
	change.vars[Web::TkServiceLoRaWANDevice::_COL_FCNT_UP] = 0;
	change.vars[Web::TkServiceLoRaWANDevice::_COL_DEV_NONCE] = std::string("[]");
	ASSERT_TRUE(Database::updateServiceLORAWANDevice(change, std::stoi(deviceKey)));
	EXPECT_EQ(lorawanValue("SELECT name || ',' || fcnt_up || ',' || dev_nonce FROM device"), "renamed,17,[1,2]");

	// This reset is the one write here that is meant to touch the server's columns: dev_nonce
	// becomes NULL and app_nonce 0.
	ASSERT_TRUE(Database::resetServiceLORAWANDeviceNonce(std::stoi(deviceKey)));
	EXPECT_EQ(lorawanValue("SELECT ifnull(dev_nonce, 'null') || ',' || app_nonce FROM device"), "null,0");
	EXPECT_FALSE(Database::resetServiceLORAWANDeviceNonce(4711)) << "no device 4711: nothing was reset";

	Web::TkServiceLoRaWANSettable settable(true);
	settable.setVar(Web::TkServiceLoRaWANSettable::_COL_ID_PROFILE, std::stoi(profileKey), true);
	settable.setVar(Web::TkServiceLoRaWANSettable::_COL_NAME, std::string("interval"), true);
	std::string settableKey;
	// The list of assigned keys is optional; nullptr is accepted when the caller does not want it.
	ASSERT_TRUE(Database::setServiceLoRaWANSettable(settable, settableKey, nullptr));

	// The gateway is inserted directly, and the request then only renames it under its known key
	// 3.
	lorawan.exec("INSERT INTO gateway (id_gateway, mac_address) VALUES (3, 'b827ebfffe000001')");
	Web::TkServiceLoRaWANGateway gateway(false);
	gateway.setVar(Web::TkServiceLoRaWANGateway::_COL_NAME, std::string("roof"), true);
	EXPECT_TRUE(Database::updateServiceLORAWANGateway(gateway, 3));
	EXPECT_EQ(lorawanValue("SELECT name FROM gateway WHERE id_gateway=3"), "roof");

	// The order matters: the profile cannot go while a device refers to it, so the device is
	// deleted first and the same call then succeeds.
	EXPECT_FALSE(Database::deleteServiceLoRaWANProfile(std::stoi(profileKey))) << "its device refers to it";
	EXPECT_TRUE(Database::deleteServiceLoRaWANDevice(std::stoi(deviceKey)));
	EXPECT_TRUE(Database::deleteServiceLoRaWANProfile(std::stoi(profileKey)));
	// The settable was never deleted on its own; it goes together with its profile.
	EXPECT_EQ(lorawanValue("SELECT count(*) FROM settable"), "0");
	EXPECT_TRUE(Database::deleteServiceLoRaWANGateway(3));
	EXPECT_EQ(failures().size(), 2u) << "the reset of a missing device and the delete of a profile in use";
}

TEST_F(LoRaWANFrameTest, SessionClosedWhileInUseStaysUsableToItsUser)
{
	// Holds a share of the session. The reset below only takes it away from the global holder, so
	// the connection lives on until this share is gone too.
	const auto inUse = pDBLoRaWANServer.get();
	pDBLoRaWANServer.reset();
	EXPECT_EQ(ZT::Test::valueOf(*inUse, "SELECT name FROM region"), "EU868");
	Web::TkServiceLoRaWANProfile row = profile("after close");
	std::string keyText;
	// A request that starts after the close finds no session and fails, even though another user
	// still holds the old one.
	EXPECT_FALSE(Database::setServiceLoRaWANProfile(row, keyText, nullptr));
	pDBLoRaWANServer.reset(inUse);
	EXPECT_TRUE(Database::setServiceLoRaWANProfile(row, keyText, nullptr));
}

TEST_F(LoRaWANFrameTest, RequestThreadsUseTheSessionWhileItIsClosedAndReopened)
{
	// Keeps the session alive across the resets and lets the toggler put the same one back each
	// time.
	const auto session = pDBLoRaWANServer.get();
	std::atomic<bool> running{true};
	std::atomic<int> written{0};
	std::atomic<int> refused{0};
	std::vector<std::thread> writers;
	for (int thread = 0; thread < 4; ++thread)
	{
		// The thread number is captured by value, because the loop variable goes on changing while
		// the thread runs; the counters are shared by reference and are atomic.
		writers.emplace_back([&, thread]
		{
			for (int i = 0; i < 40; ++i)
			{
				// Thread and round make each name unique, for example "p2-17", so no write can
				// fail over a duplicate name.
				Web::TkServiceLoRaWANProfile row = profile("p" + std::to_string(thread) + "-" + std::to_string(i));
				std::string keyText;
				if (Database::setServiceLoRaWANProfile(row, keyText, nullptr))
					++written;
				else
					++refused;
			}
		});
	}
	std::thread toggler([&]
	{
		// Each round ends with the session back in place, so the database is open whenever this
		// loop stops, be it after 200 rounds or once the writers are done.
		for (int i = 0; i < 200 && running; ++i)
		{
			pDBLoRaWANServer.reset();
			std::this_thread::yield();
			pDBLoRaWANServer.reset(session);
		}
	});
	for (std::thread& writer : writers)
		writer.join();
	// Cleared only after all writers have been joined, so the session keeps being switched for as
	// long as they write, up to the limit of 200 rounds.
	running = false;
	toggler.join();
	pDBLoRaWANServer.reset(session);
	// Four threads with 40 writes each make 160 results; how they divide depends on timing, so
	// only the sum is fixed.
	EXPECT_EQ(written + refused, 160);
	// The table must hold exactly the writes reported as successful: a refused one leaves no row
	// behind, and a successful one is not lost when the session closes in the middle of it.
	EXPECT_EQ(lorawanValue("SELECT count(*) FROM profile"), std::to_string(written.load()));
}

TEST(WebRowClasses, ColumnsKeysAndNames)
{
	struct RowClass
	{
		// Only a reference, so the rows are named variables that outlive the loop and not
		// temporaries.
		const ZT::Utility::Data::Entity& row;
		const char* table;
		std::size_t columns;
		const char* last;
	};
	const Web::TkServiceLoRaWANDevice device(true);
	const Web::TkServiceLoRaWANGateway gateway(false);
	const Web::TkServiceLoRaWANProfile profileRow(false);
	const Web::TkServiceLoRaWANSettable settable(false);
	for (const RowClass& c : {RowClass{device, "device", 42, "gws"}, RowClass{gateway, "gateway", 7, "altitude"},
		RowClass{profileRow, "profile", 22, "mac_version"}, RowClass{settable, "settable", 8, "value_length"}})
	{
		EXPECT_EQ(c.row.getTableName(), c.table);
		EXPECT_EQ(c.row.vars.size(), c.columns);
		// Columns count from 0, so the last of the gateway's 7 is number 6. Checking the last name
		// catches a column missing from either the names or the values.
		EXPECT_EQ(c.row.getColName(static_cast<unsigned int>(c.columns - 1)), c.last);
		// A row that is not yet stored has a negative key, and the same number sits in its first
		// column.
		EXPECT_LT(c.row.getPK(), 0);
		EXPECT_EQ(c.row.vars[0].convert<int>(), c.row.getPK());
	}
	EXPECT_EQ(device.status, 1u);
	EXPECT_EQ(gateway.status, 0u);
	EXPECT_EQ(device.getColName(Web::TkServiceLoRaWANDevice::_COL_RX_WINDOW), "rx_window");
	// The device has 42 columns, of which those up to rx_window number 27. The device write
	// depends on this boundary, so a column added before it must be a conscious change.
	EXPECT_EQ(Web::TkServiceLoRaWANDevice::_COL_RX_WINDOW + 1, 27);
	EXPECT_EQ(Web::Names::FCNT_UP_AT_LAST_ADR, "fcnt_up_at_last_adr");
}

// Sixteen threads store six vendors each, and a vendor brings two products with two properties
// apiece, which makes 1 + 2 + 4 = 7 rows. If one thread could pick up a key assigned to another's
// insert, children would land under a foreign parent.
TEST_F(DatabaseFrameTest, ManyThreadsInsertingNestedRowsLeaveEveryChildUnderItsOwnParent)
{
	const int threads = 16;
	const int vendorsPerThread = 6;
	// Sized up front with one list per thread, so no thread touches another's list and the outer
	// vector never moves while they run.
	std::vector<std::vector<DataAutoIncrement>> keys(threads);
	std::atomic<int> failed{0};
	std::vector<std::thread> writers;
	for (int thread = 0; thread < threads; ++thread)
	{
		writers.emplace_back([&, thread]
		{
			for (int i = 0; i < vendorsPerThread; ++i)
			{
				// The name carries the row's descent, for example "v3-1/p0/q1", so the right
				// parent can be told from the stored text alone.
				const std::string name = "v" + std::to_string(thread) + "-" + std::to_string(i);
				Dv::DvVendor row(true);
				row.setVar(Dv::DvVendor::_COL_NAME, name, true);
				for (int p = 0; p < 2; ++p)
				{
					Dv::DvProduct product(true);
					product.setVar(Dv::DvProduct::_COL_NAME, name + "/p" + std::to_string(p), true);
					for (int q = 0; q < 2; ++q)
					{
						Dv::DvProperty property(true);
						property.setVar(Dv::DvProperty::_COL_NAME, name + "/p" + std::to_string(p) + "/q" + std::to_string(q), true);
						// Properties join their product before the product joins the vendor, so
						// the whole tree is complete when the vendor is handed over in one call.
						product.addDvProperty(property);
					}
					row.addProduct(product);
				}
				std::string keyText;
				if (!Database::setPeripherialsVendor(row, keyText, &keys[static_cast<std::size_t>(thread)]))
					++failed;
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();

	EXPECT_EQ(failed, 0);
	// Every child's name begins with its parent's, so a child stored under another parent shows.
	EXPECT_EQ(count("SELECT count(*) FROM dv_vendor"), threads * vendorsPerThread);
	// The comparison includes the slash, so the parent's whole name must match and not just a
	// beginning of it. A wrong or missing parent drops out of the join and lowers the count from
	// the expected 192.
	EXPECT_EQ(count("SELECT count(*) FROM dv_product p JOIN dv_vendor v ON p.id_dv_vendor=v.id_dv_vendor "
		"WHERE substr(p.name, 1, length(v.name) + 1) = v.name || '/'"), threads * vendorsPerThread * 2);
	EXPECT_EQ(count("SELECT count(*) FROM dv_property q JOIN dv_product p ON q.id_dv_product=p.id_dv_product "
		"WHERE substr(q.name, 1, length(p.name) + 1) = p.name || '/'"), threads * vendorsPerThread * 4);
	for (const std::vector<DataAutoIncrement>& pairs : keys)
	{
		// Six vendors of seven rows give 42 key pairs. More or fewer would mean that keys of
		// another thread were mixed in or lost.
		ASSERT_EQ(pairs.size(), static_cast<std::size_t>(vendorsPerThread * 7));
		// The first pair a thread collects must carry the stored key of a vendor.
		EXPECT_EQ(value("SELECT name FROM dv_vendor WHERE id_dv_vendor=" + std::to_string(pairs[0].assignedKey)).substr(0, 1), "v");
	}
	EXPECT_TRUE(failures().empty());
}
