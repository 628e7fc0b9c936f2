// The internal issuer's row as the token service reads it: each column damaged by hand serves the value of a new
// database and the others stay as stored; a deleted row is put back at the start, and the start logs what it took.

#include "support/DatabaseFixture.h"

#include "Entities/TkAuthInt.h"
#include "WS/IssuerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZT::TovakWeb::Entity::TkAuthInt;

class IssuerSettingsTest: public ZT::Test::DatabaseTest
{
protected:
	/// The columns as the token service takes them: "active|user|pass|id|secret|duration".
	static std::string effective()
	{
		TkAuthInt row(false);
		ZT::TovakWeb::IssuerSettings::read(row);
		std::string text = row.getNullableVar<bool>(TkAuthInt::_COL_ACTIVE).value() ? "1" : "0";
		for (const int column : {TkAuthInt::_COL_USER, TkAuthInt::_COL_PASS, TkAuthInt::_COL_ID, TkAuthInt::_COL_SECRET})
			text += "|" + row.getNullableVar<std::string>(column).value();
		return text + "|" + std::to_string(row.getNullableVar<Poco::UInt32>(TkAuthInt::_COL_DURATION).value());
	}

	/// The entries of the definition logged since the last call, which then starts the log system anew.
	std::vector<ZT::Test::LogCapture::Entry> entriesOf(int definition)
	{
		std::vector<ZT::Test::LogCapture::Entry> found;
		for (const ZT::Test::LogCapture::Entry& entry : log.entries())
		{
			if (entry.definition == definition)
				found.push_back(entry);
		}
		exec("DELETE FROM lg_log");
		log.restart(8);
		return found;
	}
};

} // namespace

TEST_F(IssuerSettingsTest, EachDamagedColumnServesTheValueOfANewDatabaseAndTheRowStaysAsStored)
{
	struct Case
	{
		const char* name;
		const char* damage;
		const char* effective;
		std::vector<std::string> logged; ///< The parameters of entry 3061; empty for none.
	};
	const Case cases[] = {
		{"nothing damaged", "", "1|admin|s3cret|robot|robot-secret|600", {}},
		{"a lifetime of -1", "UPDATE tk_auth_int SET duration = -1", "1|admin|s3cret|robot|robot-secret|3600",
			{"duration", "duration 3600"}},
		{"a lifetime of 0", "UPDATE tk_auth_int SET duration = 0", "1|admin|s3cret|robot|robot-secret|3600",
			{"duration", "duration 3600"}},
		{"a lifetime that is a text", "UPDATE tk_auth_int SET duration = 'zz'", "1|admin|s3cret|robot|robot-secret|3600",
			{"duration", "duration 3600"}},
		{"a lifetime beyond 32 bits", "UPDATE tk_auth_int SET duration = 4294967296",
			"1|admin|s3cret|robot|robot-secret|3600", {"duration", "duration 3600"}},
		{"the longest lifetime", "UPDATE tk_auth_int SET duration = 4294967295",
			"1|admin|s3cret|robot|robot-secret|4294967295", {}},
		{"a switch that is a text", "UPDATE tk_auth_int SET active = 'zz'", "0|admin|s3cret|robot|robot-secret|600",
			{"active", "active 0"}},
		{"the user and the password NULL", "UPDATE tk_auth_int SET user = NULL, pass = NULL",
			"1|.|.|robot|robot-secret|600", {"user, pass", "user ., pass ."}},
		{"the client and its secret NULL, the lifetime a real", "UPDATE tk_auth_int SET id = NULL, secret = NULL, duration = 1.5",
			"1|admin|s3cret|.|.|3600", {"id, secret, duration", "id ., secret ., duration 3600"}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The columns as an older schema had them, without NOT NULL, so that a NULL can be stored.
		exec("DROP TABLE tk_auth_int; CREATE TABLE tk_auth_int (id_tk_auth_int INTEGER PRIMARY KEY AUTOINCREMENT,"
			" active INTEGER DEFAULT 0, user TEXT DEFAULT '.', pass TEXT DEFAULT '.', id TEXT DEFAULT '.',"
			" secret TEXT DEFAULT '.', duration INTEGER DEFAULT 3600);"
			"INSERT INTO tk_auth_int VALUES (1, 1, 'admin', 's3cret', 'robot', 'robot-secret', 600);");
		if (*c.damage)
			exec(c.damage);
		const std::string stored = value("SELECT quote(active) || quote(user) || quote(pass) || quote(id) || quote(secret)"
			" || quote(duration) FROM tk_auth_int");
		EXPECT_EQ(effective(), c.effective);
		ZT::TovakWeb::IssuerSettings::checkAtStart();
		const std::vector<ZT::Test::LogCapture::Entry> logged = entriesOf(3061);
		if (c.logged.empty())
			EXPECT_TRUE(logged.empty());
		else
			EXPECT_EQ(logged, (std::vector<ZT::Test::LogCapture::Entry>{{3061, c.logged}}));
		EXPECT_EQ(value("SELECT quote(active) || quote(user) || quote(pass) || quote(id) || quote(secret) || quote(duration)"
			" FROM tk_auth_int"), stored) << "the row is left as stored";
	}
}

TEST_F(IssuerSettingsTest, ADeletedRowIsANewDatabasesUntilTheStartPutsItBack)
{
	exec("UPDATE tk_auth_int SET active = 1, user = 'admin', duration = 600; DELETE FROM tk_auth_int");
	EXPECT_EQ(effective(), "0|.|.|.|.|3600");
	ZT::TovakWeb::IssuerSettings::checkAtStart();
	EXPECT_EQ(value("SELECT active || user || pass || id || secret || duration FROM tk_auth_int WHERE id_tk_auth_int = 1"),
		"0....3600");
	const std::vector<ZT::Test::LogCapture::Entry> entries = log.entries();
	EXPECT_EQ(entries, (std::vector<ZT::Test::LogCapture::Entry>{{3062, {"tk_auth_int", "the values of a new database"}}}));
	exec("DELETE FROM lg_log");
	log.restart(8);
	// Once there, it is not put back again.
	ZT::TovakWeb::IssuerSettings::checkAtStart();
	EXPECT_TRUE(entriesOf(3062).empty());
}
