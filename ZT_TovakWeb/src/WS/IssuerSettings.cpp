//
// IssuerSettings.cpp
//

#include "WS/IssuerSettings.h"

#include "Entities/TkAuthInt.h"
#include "WS/AuthCache.h"
#include "WS/BACnetWS/Db/DatabaseSupport.h"
#include "WS/WebLog.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_Utility/Message2.h"

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {

using Entity::TkAuthInt;

namespace
{
	// Supplies the token issuer's settings with schema defaults in place of damaged columns. One
	// SQL query built from READABLE flags each column as good or damaged, and a second reads the
	// defaults from the table's own definition. read() lays those defaults over the row in memory,
	// while checkAtStart() inserts a missing row and logs what is still damaged. Neither of them
	// updates a damaged column in the database.
	const int DEF_ISSUER_SEED_VALUES = 3061;
	const int DEF_SETTINGS_ROW_RESTORED = 3062;

	/// What each column must hold for the token service to take it, as an SQL condition on "#".
	struct Readable
	{
		int column;
		const char* condition;
	};

	// The position in this table ties the query's result columns to the flags in damagedColumns(),
	// so both loops must walk it in the same order. A NULL fails each of these conditions, since
	// its typeof is 'null'.
	const Readable READABLE[] = {
		{TkAuthInt::_COL_ACTIVE, "typeof(#) = 'integer'"},
		{TkAuthInt::_COL_USER, "typeof(#) = 'text'"},
		{TkAuthInt::_COL_PASS, "typeof(#) = 'text'"},
		{TkAuthInt::_COL_ID, "typeof(#) = 'text'"},
		{TkAuthInt::_COL_SECRET, "typeof(#) = 'text'"},
		{TkAuthInt::_COL_DURATION, "typeof(#) = 'integer' AND # BETWEEN 1 AND 4294967295"},
	};

	const std::string& nameOf(int column)
	{
		return *TkAuthInt::_colNames[static_cast<std::size_t>(column)];
	}

	/// The statement that tells, per column of READABLE, 1 when it is damaged.
	std::string damageQuery()
	{
		std::string sql = "SELECT ";
		for (const Readable& readable : READABLE)
		{
			// The address comparison finds the first element, which gets no comma. Each "#" is
			// replaced, so the two in the duration condition both become the column name. A
			// condition that yields NULL falls to ELSE and counts as damaged.
			sql += std::string(&readable == READABLE ? "" : ", ") + "CASE WHEN "
				+ Poco::replace(std::string(readable.condition), std::string("#"), nameOf(readable.column)) + " THEN 0 ELSE 1 END";
		}
		return sql + " FROM " + TkAuthInt(false).getTableName() + " WHERE " + nameOf(TkAuthInt::_COL_ID_TK_AUTH_INT) + " = 1";
	}

	/// A column default of the schema (an SQL literal as pragma table_info gives it) as a value: an integer,
	/// a quoted text, else empty.
	Poco::Dynamic::Var literal(const std::string& text)
	{
		Poco::Int64 number = 0;
		// The number is tried first: 3600 becomes an integer, while '3600' in quotes fails to
		// parse and stays a text. The length check below keeps a single quote character from
		// serving as both the opening and the closing one.
		if (Poco::NumberParser::tryParse64(text, number))
			return number;
		if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
			return Poco::replace(text.substr(1, text.size() - 2), std::string("''"), std::string("'"));
		return Poco::Dynamic::Var();
	}

	/// The schema's default of every column of the table, by column name.
	std::map<std::string, Poco::Dynamic::Var> defaults()
	{
		using namespace Poco::Data::Keywords;
		std::vector<std::string> names;
		std::vector<Poco::Nullable<std::string>> values;
		std::map<std::string, Poco::Dynamic::Var> found;
		const bool read = BACnetWS::DatabaseSupport::guarded(__FILE__, __LINE__, [&]
		{
			const BACnetWS::DatabaseSupport::SessionPtr session = BACnetWS::DatabaseSupport::mainSession();
			*session << "SELECT name, dflt_value FROM pragma_table_info('" + TkAuthInt(false).getTableName() + "')",
				into(names), into(values), now;
		});
		// After a failed read the map is empty, and the callers then treat each column as one
		// without a default.
		if (!read)
			return found;
		for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
			found[names[i]] = values[i].isNull() ? Poco::Dynamic::Var() : literal(values[i].value());
		return found;
	}

	/// The columns of READABLE that the stored row does not hold readably (all of them without a row).
	std::vector<int> damagedColumns()
	{
		using namespace Poco::Data::Keywords;
		const std::size_t count = sizeof(READABLE) / sizeof(READABLE[0]);
		// The flags start as damaged and rows as 0, so a query that fails or finds no row reports
		// all the columns of READABLE.
		std::vector<int> flags(count, 1);
		std::size_t rows = 0;
		BACnetWS::DatabaseSupport::guarded(__FILE__, __LINE__, [&]
		{
			const BACnetWS::DatabaseSupport::SessionPtr session = BACnetWS::DatabaseSupport::mainSession();
			Poco::Data::Statement select(*session);
			select << damageQuery();
			// Binds one flag per result column, in the order in which damageQuery() wrote them.
			// The flags vector must not be resized from here until execute() has filled it.
			for (std::size_t i = 0; i < count; ++i)
				select, into(flags[i]);
			rows = select.execute();
		});
		std::vector<int> damaged;
		for (std::size_t i = 0; i < count; ++i)
		{
			if (rows == 0 || flags[i] != 0)
				damaged.push_back(READABLE[i].column);
		}
		return damaged;
	}
}

void IssuerSettings::read(TkAuthInt& row)
{
	// The stored row is loaded first, because the loop below overwrites just the damaged columns
	// and leaves the others as loaded.
	BACnetWS::Database::getTovakSystemAuthIntSetup(row);
	const std::vector<int> damaged = damagedColumns();
	if (damaged.empty())
		return;
	const std::map<std::string, Poco::Dynamic::Var> seed = defaults();
	for (const int column : damaged)
	{
		const auto found = seed.find(nameOf(column));
		row.setVar(column, found == seed.end() ? Poco::Dynamic::Var() : found->second, false);
	}
}

void IssuerSettings::checkAtStart()
{
	using namespace Poco::Data::Keywords;
	const std::string table = TkAuthInt(false).getTableName();
	std::size_t restored = 0;
	BACnetWS::DatabaseSupport::written(BACnetWS::DatabaseSupport::mainSession, __FILE__, __LINE__, [&]
	{
		const BACnetWS::DatabaseSupport::SessionPtr session = BACnetWS::DatabaseSupport::mainSession();
		const std::string key = nameOf(TkAuthInt::_COL_ID_TK_AUTH_INT);
		Poco::Data::Statement insert(*session);
		// Naming the key alone lets SQLite fill the other columns with their schema defaults. With
		// the row present the SELECT yields nothing, so execute() returns 0 and a further start
		// changes nothing.
		insert << "INSERT INTO " + table + " (" + key + ") SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM " + table + " WHERE "
			+ key + " = 1)";
		restored = insert.execute();
	});
	if (restored > 0)
	{
		AuthCache::shared().invalidate();
		writeLog(ZT::Utility::Message2(DEF_SETTINGS_ROW_RESTORED, table, std::string("the values of a new database")));
	}
	// Checked after the insert, so that a row just put back is judged by the values it now holds.
	const std::vector<int> damaged = damagedColumns();
	if (damaged.empty())
		return;
	const std::map<std::string, Poco::Dynamic::Var> seed = defaults();
	std::string columns;
	std::string values;
	for (const int column : damaged)
	{
		const std::string& name = nameOf(column);
		const auto found = seed.find(name);
		columns += (columns.empty() ? "" : ", ") + name;
		values += (values.empty() ? "" : ", ") + name + " "
			+ (found == seed.end() || found->second.isEmpty() ? std::string("NULL") : found->second.convert<std::string>());
	}
	writeLog(ZT::Utility::Message2(DEF_ISSUER_SEED_VALUES, columns, values));
}

} } // namespace ZT::TovakWeb
