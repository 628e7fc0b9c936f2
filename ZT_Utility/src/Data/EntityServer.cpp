//
// EntityServer.cpp
//

#include "ZT_Utility/Data/EntityServer.h"

#include "ColumnTypeExtractor.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/SQLite/Binder.h>
#include <Poco/Data/SQLite/Extractor.h>
#include <Poco/Exception.h>
#include <Poco/NumberFormatter.h>

#include <climits>

namespace ZT {
namespace Utility {
namespace Data {

using Poco::Dynamic::Var;
using Poco::Data::Keywords::useRef;

namespace {

// Builds and runs the SQL that reads and writes Entity rows on one session. Reading combines the
// row's own FROM, join and order with the extra condition and order given to the server, whose
// values are bound from extraWhereValues. Writing goes through update(), which picks delete,
// insert or update from the row's status bits; a column is written only if it is both modified and
// updateable. After a successful insert or update the status is zeroed, so the same row is not
// written twice.
bool isWritten(const Entity& row, unsigned int column)
{
	return Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + column)
		&& Entity::getStatusBit(row.updateable, Entity::_BIT_NR_COL_START + column);
}

bool hasModifiedColumn(const Entity& row)
{
	// The shift drops the new and deleted bits: status 9 (new, column 1 changed) gives 2, while
	// status 3 (new and deleted) gives 0.
	return (row.status >> Entity::_BIT_NR_COL_START) != 0;
}

} // namespace

EntityServer::EntityServer(TulDbSession* session, const std::string* orderBy, const std::string* where):
	extraWhere(where ? *where : std::string()),
	_session(session),
	_extraOrderBy(orderBy ? *orderBy : std::string())
{
}

EntityServer::EntityServer(TulDbSession* session, const std::stringstream* orderBy, const std::stringstream* where):
	extraWhere(where ? where->str() : std::string()),
	_session(session),
	_extraOrderBy(orderBy ? orderBy->str() : std::string())
{
}

EntityServer::~EntityServer() = default;

TulDbSession* EntityServer::getSession() const
{
	return _session;
}

std::string EntityServer::getSelectString(Entity& row) const
{
	const std::string from = row.sqlFrom();
	// A FROM text other than the plain table name means several tables are read. The row's own
	// columns are then prefixed with "a.", so sqlFrom() has to give its table that alias; columns
	// that are not updateable go without the prefix.
	const bool joined = from != row.getTableName();

	std::string text = "SELECT ";
	for (unsigned int i = 0; i < row.vars.size(); ++i)
	{
		if (i > 0)
			text += ",";
		if (joined && Entity::getStatusBit(row.updateable, Entity::_BIT_NR_COL_START + i))
			text += "a.";
		text += row.getColName(i);
	}
	text += " FROM " + from;

	const std::string join = row.sqlJoin();
	// Both parts are put in parentheses so that an OR in either cannot change what the AND joins.
	if (!join.empty() && !extraWhere.empty())
		text += " WHERE (" + join + ") AND (" + extraWhere + ")";
	else if (!join.empty())
		text += " WHERE " + join;
	else if (!extraWhere.empty())
		text += " WHERE " + extraWhere;

	const std::string orderBy = row.sqlOrderBy();
	if (!orderBy.empty() && !_extraOrderBy.empty())
		text += " ORDER BY " + orderBy + "," + _extraOrderBy;
	else if (!orderBy.empty() || !_extraOrderBy.empty())
		text += " ORDER BY " + orderBy + _extraOrderBy;
	return text;
}

int EntityServer::sqlSelectAndExecute(Poco::Data::Statement& select)
{
	// Values are bound by reference in list order, which has to match the question marks in
	// extraWhere; the list must not change before execute().
	for (const Var& value : extraWhereValues)
		select.addBind(useRef(value));
	if (!_session)
		return static_cast<int>(select.execute());
	// The statement is on the server's session (as the class asks): holding its connection once makes
	// the many calls of one read one hand-over between the request threads that read at the same time.
	const ConnectionHold connection(*_session);
	return static_cast<int>(select.execute());
}

int EntityServer::readEach(const std::string& select,
	const std::function<void(const Poco::Data::AbstractExtractor::Ptr&)>& each)
{
	poco_check_ptr(_session);
	TulDbSession::CachedStatement statement(*_session, select);
	// SQLite numbers its parameters from 1.
	Poco::Data::SQLite::Binder binder(statement.get());
	Poco::Data::AbstractBinder& values = binder;
	std::size_t position = 1;
	for (const Var& value : extraWhereValues)
		values.bind(position++, value);
	// One extractor serves all rows, so a column's declared type is looked up once per read. It
	// reads the statement's current row, so the callback has to take its values before it returns.
	Poco::Data::AbstractExtractor::Ptr extractor(new ColumnTypeExtractor(statement.get()));
	int rows = 0;
	while (statement.step())
	{
		// The extractor remembers which columns of the row are NULL: each row starts afresh.
		extractor->reset();
		each(extractor);
		++rows;
	}
	return rows;
}

// Returns the branch taken, not the rows hit: 0 nothing to write, 1 update, 2 insert, 3 delete.
// Deletion is tested before the changed columns, because a row to delete may have none.
int EntityServer::update(Entity& row, std::vector<DataAutoIncrement>* keys)
{
	const bool isNew = Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW);
	if (Entity::getStatusBit(row.status, Entity::_BIT_NR_DELETED) && !isNew)
	{
		sqlDeleteEntity(row);
		return 3;
	}
	if (!hasModifiedColumn(row))
		return 0;
	if (isNew)
	{
		sqlInsertEntity(row, keys);
		return 2;
	}
	sqlUpdateEntity(row);
	return 1;
}

int EntityServer::sqlInsertEntity(Entity& row, std::vector<DataAutoIncrement>* keys)
{
	poco_check_ptr(_session);
	const std::string& table = row.getTableName();
	std::string columns;
	std::string placeholders;
	std::vector<Var> values;
	// Starts at 1: the database assigns the key in column 0.
	for (unsigned int i = 1; i < row.vars.size(); ++i)
	{
		if (!isWritten(row, i))
			continue;
		// Tests the values collected, not the index, as skipped columns must leave no comma:
		// columns 1 and 3 give two names and "?,?".
		if (!values.empty())
		{
			columns += ",";
			placeholders += ",";
		}
		columns += row.getColName(i);
		placeholders += "?";
		values.push_back(row.getValidBindingVar(static_cast<int>(i)));
	}

	Poco::Data::Statement insert(*_session);
	insert << "INSERT INTO " + table + "(" + columns + ") VALUES(" + placeholders + ")";
	for (const Var& value : values)
		insert.addBind(useRef(value));

	// The key is read back on the same connection with no other statement in between, so a row
	// inserted into the same table by another thread cannot hand us its key.
	const Poco::Int64 key = _session->executeInsert(insert);
	// Keys are int in Entity, while SQLite's go up to 64 bits; a key of 3000000000 is refused here
	// instead of being cut.
	if (key <= 0 || key > INT_MAX)
		throw Poco::InvalidArgumentException("No key assigned to the row inserted into " + table,
			Poco::NumberFormatter::format(key));

	// Must come before setPK: the pair links the temporary key, say -3, to the assigned one, say
	// 42, and getPK() would answer 42 afterwards.
	if (keys)
		keys->emplace_back(row.getPK(), static_cast<int>(key));
	row.setPK(static_cast<int>(key), false);
	row.status = 0;
	return 1;
}

int EntityServer::sqlUpdateEntity(Entity& row)
{
	poco_check_ptr(_session);
	std::string assignments;
	std::vector<Var> values;
	for (unsigned int i = 0; i < row.vars.size(); ++i)
	{
		if (!isWritten(row, i))
			continue;
		if (!values.empty())
			assignments += ",";
		assignments += row.getColName(i) + "=?";
		values.push_back(row.getValidBindingVar(static_cast<int>(i)));
	}
	// The key is bound last, for the WHERE. The loop above includes column 0, so a flagged key 1
	// is bound twice, in SET and in WHERE.
	values.emplace_back(row.getPK());

	Poco::Data::Statement statement(*_session);
	// A write that changes no column (the row holds what it asks for already) updates the row it names
	// if there is one.
	int found = 0;
	if (assignments.empty())
		statement << "SELECT count(*) FROM " + row.getTableName() + " WHERE " + row.getColName(0) + "=?",
			Poco::Data::Keywords::into(found);
	else
		statement << "UPDATE " + row.getTableName() + " SET " + assignments + " WHERE " + row.getColName(0) + "=?";
	for (const Var& value : values)
		statement.addBind(useRef(value));
	// For the count, execute() has to run before found is read; its own result would be the one
	// row that count(*) returns, even when the count is 0.
	const int updated = assignments.empty() ? (statement.execute(), found) : static_cast<int>(statement.execute());
	// When no row matched, the flags stay, so the changes still count as unwritten;
	// DbRevisor::dbSetRevision uses the 0 to insert the row instead.
	if (updated > 0)
		row.status = 0;
	return updated;
}

int EntityServer::sqlDeleteEntity(Entity& row)
{
	poco_check_ptr(_session);
	// A named local, since useRef keeps a reference that execute() reads.
	const Var key(row.getPK());
	Poco::Data::Statement statement(*_session);
	statement << "DELETE FROM " + row.getTableName() + " WHERE " + row.getColName(0) + "=?", useRef(key);
	return static_cast<int>(statement.execute());
}

} // namespace Data
} // namespace Utility
} // namespace ZT
