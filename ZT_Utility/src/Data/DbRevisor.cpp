//
// DbRevisor.cpp
//

#include "ZT_Utility/Data/DbRevisor.h"

#include "ZT_Utility/Data/Ent/DbRevision.h"
#include "ZT_Utility/Data/Ent/Names.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <iostream>
#include <set>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

const int TAG = 0;

/// The record of the blocks applied: one row per block, by the block's date.
const std::string BLOCK_TABLE("db_revision_block");
const std::string BLOCK_COLUMN("ts_block");

bool isBlank(int c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDateLineChar(int c)
{
	return (c >= '0' && c <= '9') || c == ' ' || c == ':' || c == '-';
}

bool isZero(const Poco::Timestamp& t)
{
	return t.epochMicroseconds() == 0;
}

} // namespace

DbRevisor::DbRevisor(TulDbSession* session, const Poco::Path& scriptPath):
	_session(session),
	_scriptPath(scriptPath),
	_file(nullptr),
	_begun(false)
{
}

DbRevisor::~DbRevisor()
{
	if (_file)
		std::fclose(_file);
}

int DbRevisor::revise()
{
	_applied.clear();
	Poco::Timestamp dbRevision;
	dbGetRevision(dbRevision);
	std::set<std::string> recorded;
	const bool blocksRecorded = dbGetRecordedBlocks(recorded);

	_file = std::fopen(_scriptPath.toString().c_str(), "rbe");
	if (!_file)
		return -1;

	// A database from before the block record holds the blocks dated up to its revision, as the revisions before the
	// record applied them: all of them are recorded with the first entry, so that a block that fails later leaves no
	// block of those to run again.
	std::vector<std::string> heldByDate;
	if (!blocksRecorded)
	{
		for (const std::string& date : scanBlockDates())
		{
			Poco::DateTime parsed;
			int zone = 0;
			if (Poco::DateTimeParser::tryParse(Poco::DateTimeFormat::SORTABLE_FORMAT, date, parsed, zone)
					&& !(dbRevision < parsed.timestamp()))
				heldByDate.push_back(date);
		}
		std::rewind(_file);
	}
	bool heldRecorded = heldByDate.empty();
	auto recordHeld = [&]() -> bool
	{
		for (const std::string& date : heldByDate)
		{
			if (dbRecordBlock(date) != 1)
				return false;
		}
		heldRecorded = true;
		return true;
	};

	Poco::Timestamp scriptRevision(0);
	Poco::Timestamp blockDate(0);
	Poco::Timestamp newestApplied(dbRevision);
	bool blockDue = false;
	bool foreignKeysOff = false;
	int statementsRun = 0;

	// A block is due when the database has no entry of it, whatever its date: a block dated before others
	// (added later, or moved) runs as well. A database without the record holds every block dated up to
	// its revision, as the revisions before the record ran them.
	auto isDue = [&](const Poco::Timestamp& date)
	{
		return blocksRecorded ? recorded.count(dateText(date)) == 0 : dbRevision < date;
	};
	// The block just read ends: its entry and the newest date are committed with its statements.
	auto finishBlock = [&]() -> bool
	{
		if (isZero(blockDate))
			return true;
		if (!blockDue)
			return true;
		beginIfNone();
		if (blockDate > newestApplied)
			newestApplied = blockDate;
		if ((!heldRecorded && !recordHeld()) || dbRecordBlock(dateText(blockDate)) != 1 || dbSetRevision(newestApplied) != 1)
			return false;
		commitNow();
		_applied.push_back(dateText(blockDate));
		return true;
	};

	for (;;)
	{
		const int item = goToNextLineStart();
		if (item == ITEM_END)
			break;

		if (item == ITEM_COMMENT)
		{
			std::string comment;
			if (getToEndOfLineComment(comment, false) == -3)
				return close(true, -2);
		}
		else if (item == ITEM_DATE && isZero(scriptRevision))
		{
			scriptRevision = getRevision();
			if (isZero(scriptRevision))
				return close(true, -3);
		}
		else if (item == ITEM_DATE)
		{
			if (foreignKeysOff)
				return close(false, -4);
			if (!finishBlock())
				return close(true, -5);
			blockDate = getRevision();
			if (isZero(blockDate))
				return close(true, -4);
			blockDue = isDue(blockDate);
			if (blockDue)
			{
				if (_applied.empty() && statementsRun == 0)
					std::cout << LogHelper::timeStamp(false) << " REVISING DATABASE. Please wait..." << std::endl
						<< std::endl;
				std::cout << std::endl
					<< "Revise:" << std::endl
					<< "\"" << dateText(blockDate) << "\""
					<< (blockDate < newestApplied ? " (dated before the newest block the database holds)" : "")
					<< std::endl;
			}
		}
		else if (item == ITEM_STATEMENT)
		{
			const std::string statement = getSqlStatement();
			if (statement.empty())
				return close(true, -5);
			if (!blockDue)
				continue;

			const int foreignKeys = isPRAGMAforeign_keys(statement);
			if (foreignKeys == PRAGMA_OFF)
			{
				if (foreignKeysOff)
					return close(true, -6);
				if (_session->isTransaction())
					commitNow();
				if (executeSql(statement) < 0)
					return close(true, -7);
				foreignKeysOff = true;
			}
			else if (foreignKeys == PRAGMA_ON)
			{
				if (!foreignKeysOff)
					return close(true, -8);
				if (!_session->isTransaction())
					return close(true, -9);
				commitNow();
				if (executeSql(statement) < 0)
					return close(true, -10);
				foreignKeysOff = false;
			}
			else if (foreignKeys == PRAGMA_OTHER)
			{
				return close(true, -14);
			}
			else
			{
				beginIfNone();
				if (executeSql(statement) < 0)
					return close(true, -11);
			}
			++statementsRun;
		}
		else
		{
			return close(true, -12);
		}
	}

	if (!finishBlock())
		return close(true, -13);
	if (!heldRecorded)
	{
		beginIfNone();
		if (!recordHeld())
			return close(true, -13);
	}
	if (_applied.empty())
		std::cout << LogHelper::timeStamp(false) << " DATABASE IS UP TO DATE" << std::endl;
	return close(false, statementsRun);
}

std::vector<std::string> DbRevisor::scanBlockDates()
{
	// The items as revise() reads them, without running anything: the first date line is the script's, every
	// later one opens a block. What does not read is left for revise() to report.
	std::vector<std::string> dates;
	bool header = true;
	for (;;)
	{
		const int item = goToNextLineStart();
		if (item == ITEM_END || item == ITEM_OTHER)
			break;
		if (item == ITEM_COMMENT)
		{
			std::string comment;
			if (getToEndOfLineComment(comment, false) == -3)
				break;
		}
		else if (item == ITEM_DATE)
		{
			const Poco::Timestamp date = getRevision();
			if (isZero(date))
				break;
			if (!header)
				dates.push_back(dateText(date));
			header = false;
		}
		else if (getSqlStatement().empty())
			break;
	}
	return dates;
}

const std::vector<std::string>& DbRevisor::appliedBlocks() const
{
	return _applied;
}

std::string DbRevisor::dateText(const Poco::Timestamp& date)
{
	return Poco::DateTimeFormatter::format(date, Poco::DateTimeFormat::SORTABLE_FORMAT);
}

bool DbRevisor::dbGetRecordedBlocks(std::set<std::string>& dates)
{
	try
	{
		std::vector<std::string> rows;
		Poco::Data::Statement select(*_session);
		select << "SELECT " + BLOCK_COLUMN + " FROM " + BLOCK_TABLE, into(rows), now;
		dates.insert(rows.begin(), rows.end());
		return true;
	}
	catch (const Poco::Exception&)
	{
		// No record yet: a database from before it, or one made at this start.
		return false;
	}
}

int DbRevisor::dbRecordBlock(const std::string& date)
{
	try
	{
		std::string bound(date);
		*_session << "CREATE TABLE IF NOT EXISTS " + BLOCK_TABLE + " (" + BLOCK_COLUMN + " TEXT NOT NULL PRIMARY KEY)", now;
		*_session << "INSERT OR IGNORE INTO " + BLOCK_TABLE + " (" + BLOCK_COLUMN + ") VALUES (?)", use(bound), now;
		return 1;
	}
	catch (const Poco::Exception& exc)
	{
		std::cout << exc.displayText() << std::endl;
		return -1;
	}
}

Poco::Timestamp DbRevisor::getRevision(const Poco::Path& scriptPath)
{
	FILE* file = std::fopen(scriptPath.toString().c_str(), "rbe");
	if (!file)
		return Poco::Timestamp(-1);
	const Poco::Timestamp revision = readDateLine(file);
	std::fclose(file);
	return revision;
}

int DbRevisor::dbGetRevision(Poco::Timestamp& revision)
{
	return dbGetRevision(_session, revision);
}

int DbRevisor::dbGetRevision(TulDbSession* session, Poco::Timestamp& revision)
{
	try
	{
		const std::string condition = Ent::Names::ID_DB_REVISION + "=1";
		EntityServer server(session, nullptr, &condition);
		Ent::DbRevision row(false);
		Poco::Data::Statement select(*session);
		select << server.getSelectString(row), into(row);
		if (server.sqlSelectAndExecute(select) > 0)
		{
			const Poco::Dynamic::Var& value = row.vars[Ent::DbRevision::_COL_TS_REVISION];
			revision = value.type() == typeid(Poco::Timestamp) ? value.extract<Poco::Timestamp>()
				: value.convert<Poco::Timestamp>();
			return 1;
		}
	}
	catch (...)
	{
	}
	revision = Poco::Timestamp(0);
	return 0;
}

int DbRevisor::dbSetRevision(const Poco::Timestamp& revision)
{
	try
	{
		Ent::DbRevision row(false);
		row.setPK(1, true);
		row.setVar(Ent::DbRevision::_COL_TS_REVISION, revision, true);
		EntityServer server(_session);
		if (server.sqlUpdateEntity(row) > 0)
			return 1;

		// Without row 1 the revision would not be stored and every start would run every block
		// again, so the row is created here.
		int key = 1;
		Poco::DateTime date(revision);
		Poco::Data::Statement insert(*_session);
		insert << "INSERT INTO " + Ent::Names::DB_REVISION + " (" + Ent::Names::ID_DB_REVISION + ","
					+ Ent::Names::TS_REVISION + ") VALUES(?,?)",
			use(key), use(date);
		if (insert.execute() > 0)
			return 1;
	}
	catch (Poco::Exception& exc)
	{
		std::cout << exc.displayText() << std::endl;
	}
	return -1;
}

int DbRevisor::goToNextLineStart()
{
	int c;
	do
	{
		c = std::fgetc(_file);
	} while (c != EOF && isBlank(c));

	if (c == EOF)
		return ITEM_END;
	if (c == '-' || c == '2' || (c >= 'A' && c <= 'z'))
	{
		std::ungetc(c, _file);
		if (c == '-')
			return ITEM_COMMENT;
		return c == '2' ? ITEM_DATE : ITEM_STATEMENT;
	}
	return ITEM_OTHER;
}

Poco::Timestamp DbRevisor::getRevision()
{
	return readDateLine(_file);
}

Poco::Timestamp DbRevisor::readDateLine(FILE* file)
{
	std::string text;
	int c;
	while ((c = std::fgetc(file)) != EOF && isDateLineChar(c))
	{
		if (c == '-' && !text.empty() && text.back() == '-')
			break;
		text += static_cast<char>(c);
	}

	// Year, month, day, hours, minutes and seconds, all of them; whatever follows the seconds is
	// ignored. A shorter date would be read with the missing fields as zero (the year 2 for "2"),
	// and every block would then count as older than the database and be skipped silently.
	const std::string pattern = "0000-00-00 00:00:00";
	if (text.size() < pattern.size())
		return Poco::Timestamp(0);
	for (std::size_t i = 0; i < pattern.size(); ++i)
	{
		const bool digitExpected = pattern[i] == '0';
		const bool isDigit = text[i] >= '0' && text[i] <= '9';
		if (digitExpected != isDigit || (!digitExpected && text[i] != pattern[i]))
			return Poco::Timestamp(0);
	}
	Poco::DateTime date;
	int zone = 0;
	if (!Poco::DateTimeParser::tryParse(Poco::DateTimeFormat::SORTABLE_FORMAT, text.substr(0, pattern.size()), date, zone))
		return Poco::Timestamp(0);
	return date.timestamp();
}

std::string DbRevisor::getSqlStatement()
{
	std::string text;
	char quote = 0;
	int c;
	while ((c = std::fgetc(_file)) != EOF)
	{
		if (quote)
		{
			if (c == quote)
				quote = 0;
			text += static_cast<char>(c);
			continue;
		}
		if (c == ';')
			return text;
		if (c == '\'' || c == '"')
		{
			quote = static_cast<char>(c);
		}
		else if (c == '-')
		{
			const int next = std::fgetc(_file);
			if (next == '-')
			{
				std::string comment;
				getToEndOfLineComment(comment, true, 2);
				continue;
			}
			if (next != EOF)
				std::ungetc(next, _file);
		}
		text += static_cast<char>(c);
	}
	return std::string();
}

int DbRevisor::getToEndOfLineComment(std::string& text, bool putBackLineEnd, int dashesRead)
{
	text.clear();
	int c;
	while (dashesRead < 2)
	{
		c = std::fgetc(_file);
		if (c == EOF)
			return dashesRead == 1 ? -3 : 0;
		if (c == '-')
			++dashesRead;
	}
	while ((c = std::fgetc(_file)) != EOF)
	{
		if (c == '\n')
		{
			if (putBackLineEnd)
				std::ungetc(c, _file);
			break;
		}
		text += static_cast<char>(c);
	}
	return static_cast<int>(text.size());
}

int DbRevisor::isPRAGMAforeign_keys(const std::string& statement)
{
	Poco::StringTokenizer tokens(statement, " =",
		Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
	if (tokens.count() != 3 || Poco::icompare(tokens[0], "PRAGMA") != 0
		|| Poco::icompare(tokens[1], "foreign_keys") != 0)
		return PRAGMA_NONE;
	if (Poco::icompare(tokens[2], "OFF") == 0)
		return PRAGMA_OFF;
	if (Poco::icompare(tokens[2], "ON") == 0)
		return PRAGMA_ON;
	return PRAGMA_OTHER;
}

int DbRevisor::executeSql(const std::string& statement)
{
	std::cout << "Execute SQL: " << statement << std::endl << std::endl;
	try
	{
		Poco::Data::Statement sql(*_session);
		sql << statement;
		return static_cast<int>(sql.execute());
	}
	catch (Poco::Exception& exc)
	{
		std::cout << exc.displayText() << std::endl;
		return -1;
	}
}

int DbRevisor::close(bool rollback, int result)
{
	if (_file)
	{
		std::fclose(_file);
		_file = nullptr;
	}
	if (_session->isTransaction())
	{
		if (rollback)
			this->rollback();
		else
			commitNow();
	}
	return result;
}

void DbRevisor::beginIfNone()
{
	if (_session->isTransaction())
		return;
	_session->begin(nullptr, TAG);
	_begun = true;
}

void DbRevisor::commitNow()
{
	// A forced commit leaves the begin count as it is, because the watchdog and the shut-down force
	// commits without a begin of their own. The non-forced commit after it closes the revisor's own
	// level; it finds no transaction open any more and schedules nothing. Without it every block
	// would leave the count raised for the life of the session, and a later commit without its
	// begin would no longer be refused.
	_session->commit(0, TAG, true);
	if (_begun)
	{
		_begun = false;
		_session->commit(0, TAG, false);
	}
}

void DbRevisor::rollback()
{
	_session->rollback(TAG);
	_begun = false;
}

} // namespace Data
} // namespace Utility
} // namespace ZT
