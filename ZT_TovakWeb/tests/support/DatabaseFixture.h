//
// DatabaseFixture.h
//
// A revised test database with the daemon's log system on it, and the LoRaWAN network server's database beside
// it, for the tests of the web service's SQL layer.
//

#ifndef ZT_Test_DatabaseFixture_INCLUDED
#define ZT_Test_DatabaseFixture_INCLUDED

#include "LogCapture.h"
#include "TestSupport.h"

#include "WS/BACnetWS/Db/SharedDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// A database file built from db/tovak-lorawan-server.sql, published as the web service's LoRaWAN-server
/// session while the object lives.
class LoRaWANDatabase
{
public:
	LoRaWANDatabase()
	{
		std::ifstream schema(sourceDir() + "/db/tovak-lorawan-server.sql");
		std::stringstream text;
		text << schema.rdbuf();
		_session = std::shared_ptr<ZT::Utility::Data::TulDbSession>(openSession(_dir.file("tovak-lorawan-server.db")));
		Test::exec(*_session, text.str());
		ZT::TovakWeb::BACnetWS::pDBLoRaWANServer.reset(_session);
	}

	~LoRaWANDatabase()
	{
		ZT::TovakWeb::BACnetWS::pDBLoRaWANServer.reset();
	}

	LoRaWANDatabase(const LoRaWANDatabase&) = delete;
	LoRaWANDatabase& operator = (const LoRaWANDatabase&) = delete;

	ZT::Utility::Data::TulDbSession& session() const { return *_session; }

	void exec(const std::string& sql) const { Test::exec(*_session, sql); }

private:
	TempDir _dir;
	std::shared_ptr<ZT::Utility::Data::TulDbSession> _session;
};

/// The first column of the first row of the statement on the session, as text ("" for no row or NULL).
inline std::string valueOf(ZT::Utility::Data::TulDbSession& session, const std::string& sql)
{
	using namespace Poco::Data::Keywords;
	Poco::Nullable<std::string> value;
	Poco::Data::Statement select(session);
	select << sql, into(value), limit(1);
	select.execute();
	return value.isNull() ? std::string() : value.value();
}

/// A test on a database revised from db/dbRevisions.sql that is the process's main database, with the log
/// system writing into it.
class DatabaseTest: public ::testing::Test
{
protected:
	const TestDatabase& db() const { return log.database(); }

	void exec(const std::string& sql) const { db().exec(sql); }

	std::string value(const std::string& sql) const { return valueOf(db().session(), sql); }

	int count(const std::string& sql) const { return std::stoi(value(sql)); }

	/// The entries of log definition 3040 written so far. It stops the log system: later failures are
	/// not logged any more.
	std::vector<LogCapture::Entry> failures()
	{
		std::vector<LogCapture::Entry> found;
		for (const LogCapture::Entry& entry : log.entries())
		{
			if (entry.definition == 3040)
				found.push_back(entry);
		}
		return found;
	}

	LogCapture log;
};

} } // namespace ZT::Test

#endif // ZT_Test_DatabaseFixture_INCLUDED
