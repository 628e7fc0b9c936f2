// The backup of the LoRaWAN network server's database on real SQLite files: through the web service's open session
// or a session of its own, only into the backup directory, and checked from outside with the sqlite3 program.

#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Db/SharedDbSession.h"

#include <Poco/Environment.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/StreamCopier.h>
#include <Poco/String.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ZT::TovakWeb::BACnetWS::Database;
using ZT::TovakWeb::BACnetWS::pDBLoRaWANServer;

namespace {

std::string sqlite3(const std::string& file, const std::string& sql)
	/// What the sqlite3 program prints for the statement on the file.
{
	Poco::Pipe out;
	Poco::ProcessHandle process = Poco::Process::launch("sqlite3", {"-readonly", file, sql}, nullptr, &out, &out);
	Poco::PipeInputStream stream(out);
	std::string text;
	Poco::StreamCopier::copyToString(stream, text);
	process.wait();
	return Poco::trim(text);
}

/// The network server's database beside a main database, with $LORAWAN_SERVER_DB naming its directory and the
/// backup directory pointed at a directory of the test's own.
class LoRaWANBackupTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		previousBackupDirectory = Database::backupDirectory;
		Database::backupDirectory = backups.path() + "/";
		source = ZT::Test::valueOf(lorawan.session(), "SELECT file FROM pragma_database_list WHERE name='main'");
		::setenv("LORAWAN_SERVER_DB", Poco::Path(source).parent().toString().c_str(), 1);
		lorawan.exec("INSERT INTO gateway (id_gateway, mac_address, name) VALUES (7, '0011223344556677', 'roof')");
	}

	void TearDown() override
	{
		::unsetenv("LORAWAN_SERVER_DB");
		Database::backupDirectory = previousBackupDirectory;
	}

	ZT::Test::LoRaWANDatabase lorawan;
	ZT::Test::TempDir backups;
	std::string previousBackupDirectory;
	std::string source;
};

} // namespace

TEST_F(LoRaWANBackupTest, CopiesThroughTheOpenSessionAndLeavesItOpen)
{
	const auto open = pDBLoRaWANServer.get();
	ASSERT_TRUE(open);
	const std::string target = backups.file("lorawan-1.db");
	ASSERT_TRUE(Database::backupTovakLorawanServer(target));
	EXPECT_EQ(open, pDBLoRaWANServer.get());
	EXPECT_EQ("ok", sqlite3(target, "PRAGMA integrity_check"));
	EXPECT_EQ("roof", sqlite3(target, "SELECT name FROM gateway WHERE id_gateway=7"));
	EXPECT_TRUE(failures().empty());
}

TEST_F(LoRaWANBackupTest, OpensASessionOfItsOwnOnlyForTheCopy)
{
	pDBLoRaWANServer.reset();
	const std::string target = backups.file("lorawan-2.db");
	ASSERT_TRUE(Database::backupTovakLorawanServer(target));
	EXPECT_FALSE(pDBLoRaWANServer.isOpen());
	EXPECT_EQ("ok", sqlite3(target, "PRAGMA integrity_check"));
	EXPECT_EQ("roof", sqlite3(target, "SELECT name FROM gateway WHERE id_gateway=7"));

	// A copy that cannot complete closes the session all the same, and is no logged failure.
	Database::backupDirectory = backups.path() + "/missing/";
	EXPECT_FALSE(Database::backupTovakLorawanServer(backups.path() + "/missing/lorawan.db"));
	EXPECT_FALSE(pDBLoRaWANServer.isOpen());
	EXPECT_TRUE(failures().empty());
}

TEST_F(LoRaWANBackupTest, WritesOnlyAPlainFileOfTheBackupDirectory)
{
	ZT::Test::TempDir elsewhere;
	for (const std::string& target : {elsewhere.file("copy.db"), backups.path() + "/../copy.db", std::string("copy.db"),
			backups.path() + "/sub/copy.db", source})
	{
		EXPECT_FALSE(Database::backupTovakLorawanServer(target)) << target;
	}
	EXPECT_FALSE(Poco::File(elsewhere.file("copy.db")).exists());
	EXPECT_EQ("roof", sqlite3(source, "SELECT name FROM gateway WHERE id_gateway=7"));
	EXPECT_EQ(5u, failures().size());
}

TEST_F(LoRaWANBackupTest, MissingDatabaseFailsQuietlyAndAMissingVariableIsLogged)
{
	ZT::Test::TempDir empty;
	::setenv("LORAWAN_SERVER_DB", empty.path().c_str(), 1);
	EXPECT_FALSE(Database::backupTovakLorawanServer(backups.file("none.db")));
	EXPECT_FALSE(Poco::File(backups.file("none.db")).exists());

	::unsetenv("LORAWAN_SERVER_DB");
	EXPECT_FALSE(Database::backupTovakLorawanServer(backups.file("none.db")));
	const std::vector<ZT::Test::LogCapture::Entry> logged = failures();
	ASSERT_EQ(1u, logged.size());
	EXPECT_EQ("ZT_TovakWeb/src/WS/BACnetWS/Db/Database.cpp", logged[0].params.at(1));
}
