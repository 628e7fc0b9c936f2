//
// Entity.cpp
//

#include "ZT_Utility/Data/Entity.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <climits>
#include <iostream>
#include <utility>

namespace ZT {
namespace Utility {
namespace Data {

using Poco::Dynamic::Var;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;
using Poco::Data::Keywords::useRef;

// Holds one table row as a list of Vars with two bit words beside it: status says whether the row
// is new, deleted or changed per column, and updateable says which columns may be written. Column
// 0 holds the primary key, which is also kept in _pk; a row starts with a negative temporary key
// until setPK gives it a stored one. Values enter through setVar, which flags just real changes,
// and EntityServer later reads those flags to choose and build its SQL. The static functions at
// the end query single values without a row object.
const unsigned int Entity::_BIT_NR_NEW = 0;
const unsigned int Entity::_BIT_NR_DELETED = 1;
// Column c sits at bit 2 + c in both status and updateable, so column 0 is bit 2 and column 29 is
// bit 31, the last one; flagging column 30 throws.
const unsigned int Entity::_BIT_NR_COL_START = 2;

int Entity::_tempNewPK = 0;
Poco::FastMutex Entity::_mutexTempNewPK;

namespace {

const unsigned int HIGHEST_STATUS_BIT = 31;

/// Two values of one integer or text type compare as their texts do without writing the texts (a key set on
/// every row read, a flag written again); any other pair compares as Poco compares it, by its texts.
template <class T>
bool sameOf(const Var& stored, const Var& value, bool& same)
{
	// The types are tested first because extract throws on any other type. A false return says
	// nothing about equality; same is set only when true is returned.
	if (stored.type() != typeid(T) || value.type() != typeid(T))
		return false;
	same = stored.extract<T>() == value.extract<T>();
	return true;
}

bool sameValue(const Var& stored, const Var& value)
{
	bool same = false;
	if (sameOf<int>(stored, value, same) || sameOf<Poco::Int64>(stored, value, same)
			|| sameOf<std::string>(stored, value, same))
		return same;
	return stored == value;
}

} // namespace

// Each row draws a temporary key, even one about to be filled from the database. setNew needs that
// negative key to accept the new flag.
Entity::Entity(bool isNew):
	status(0),
	updateable(~0u),
	_pk(nextTempNewPK())
{
	vars.emplace_back(_pk);
	if (isNew)
		setNew(true);
}

Entity::Entity(Entity&& other) noexcept:
	vars(std::move(other.vars)),
	status(other.status),
	updateable(other.updateable),
	_pk(other._pk)
{
	other.vars.clear();
}

Entity& Entity::operator=(Entity&& other) noexcept
{
	// Without this test, a self-assignment would reach the clear() below and lose the row's own
	// values.
	if (this == &other)
		return *this;
	vars = std::move(other.vars);
	// The emptied source keeps its flags and _pk but has no column 0 any more, so setVar on it
	// throws until it gets columns again.
	other.vars.clear();
	status = other.status;
	updateable = other.updateable;
	_pk = other._pk;
	return *this;
}

Entity::~Entity() = default;

int Entity::getPK() const
{
	return _pk;
}

// Orders by key alone: temporary keys come before stored ones, and a later temporary key before an
// earlier one (-2 before -1).
bool Entity::operator<(const Entity& other) const
{
	return getPK() < other.getPK();
}

int Entity::operator()() const
{
	return getPK();
}

// The key is copied too, temporary or not, so both rows then answer getPK() with the same number.
void Entity::copyBaseStuff(const Entity& other)
{
	vars = other.vars;
	status = other.status;
	updateable = other.updateable;
	_pk = other._pk;
}

std::string Entity::sqlFrom() const
{
	return getTableName();
}

std::string Entity::sqlJoin() const
{
	return std::string();
}

std::string Entity::sqlOrderBy() const
{
	return std::string();
}

void Entity::setColumnCnt(unsigned int count)
{
	vars.resize(count);
	vars.shrink_to_fit();
}

int Entity::nextTempNewPK()
{
	Poco::FastMutex::ScopedLock lock(_mutexTempNewPK);
	// Counts down -1, -2, -3 and starts again at -1 after INT_MIN, where one more subtraction
	// would overflow. The counter is shared by all rows, hence the lock.
	_tempNewPK = _tempNewPK == INT_MIN ? -1 : _tempNewPK - 1;
	if (_tempNewPK >= 0)
		_tempNewPK = -1;
	return _tempNewPK;
}

void Entity::clear()
{
	// Starts at 1 so that the key column stays in step with _pk, which is not reset either.
	// Clearing status drops the new flag along with the column flags.
	for (std::size_t i = 1; i < vars.size(); ++i)
		vars[i].empty();
	status = 0;
}

const std::string& Entity::getColName(unsigned int column) const
{
	// Two limits apply: the row may hold fewer values than the table has names, or more.
	if (column >= vars.size())
		throw Poco::RangeException("Entity::getColName", getTableName());
	const std::vector<const std::string*>& names = getColNames();
	if (column >= names.size())
		throw Poco::RangeException("Entity::getColName", getTableName());
	return *names[column];
}

int Entity::getColIdx(const std::string& name) const
{
	const std::vector<const std::string*>& names = getColNames();
	for (std::size_t i = 0; i < names.size(); ++i)
	{
		if (*names[i] == name)
			return static_cast<int>(i);
	}
	throw Poco::InvalidArgumentException("Entity::getColIdx", name);
}

// Stores a value and flags the column only if the value differs from the stored one, so writing
// the same value again causes no UPDATE. Column 0 set here leaves _pk as it was; Db::setPK sets
// both.
void Entity::setVar(int column, const Var& value, bool markModified)
{
	checkColumn(column);
	Var& stored = vars[static_cast<std::size_t>(column)];

	if (value.isEmpty())
	{
		if (stored.isEmpty())
			return;
		stored.empty();
	}
	else if (stored.isEmpty())
	{
		stored = value;
	}
	else
	{
		// A flag may be stored as a number: a stored 1 and a new true differ as texts ("1" and
		// "true") but mean the same, so the stored 1 stays and nothing is flagged.
		if (value.type() == typeid(bool))
		{
			const bool storedBool = stored.type() == typeid(bool) ? stored.extract<bool>() : stored.convert<bool>();
			if (storedBool == value.extract<bool>())
				return;
		}
		if (sameValue(stored, value))
			return;
		stored = value;
	}
	if (markModified)
		setModified(static_cast<unsigned int>(column), true);
}

Var Entity::getValidBindingVar(int column) const
{
	checkColumn(column);
	const Var& value = vars[static_cast<std::size_t>(column)];
	if (value.type() == typeid(Poco::Timestamp))
		return Var(Poco::DateTime(value.extract<Poco::Timestamp>()));
	return value;
}

bool Entity::getStatusBit(const unsigned int& word, unsigned int bit)
{
	// Shifting a 32-bit word by 32 or more is undefined in C++, so the bit is checked before it is
	// used.
	if (bit > HIGHEST_STATUS_BIT)
		throw Poco::RangeException("Entity::getStatusBit");
	return (word >> bit) & 1u;
}

void Entity::setStatusBit(unsigned int& word, unsigned int bit, bool value)
{
	if (bit > HIGHEST_STATUS_BIT)
		throw Poco::RangeException("Entity::setStatusBit");
	if (value)
		word |= 1u << bit;
	else
		word &= ~(1u << bit);
}

void Entity::setDeleted(bool deleted)
{
	setStatusBit(status, _BIT_NR_DELETED, deleted);
}

void Entity::setModified(unsigned int column, bool modified)
{
	setStatusBit(status, _BIT_NR_COL_START + column, modified);
}

void Entity::setUpdateable(unsigned int column, bool isUpdateable)
{
	setStatusBit(updateable, _BIT_NR_COL_START + column, isUpdateable);
}

void Entity::setNew(bool isNew)
{
	// The flag changes only when it agrees with the key's sign: setNew(true) on key 5 and
	// setNew(false) on key -3 both do nothing.
	if (isNew == (getPK() < 0))
		setStatusBit(status, _BIT_NR_NEW, isNew);
}

std::string Entity::getStatus() const
{
	// A new row of three columns with column 1 changed gives "N-M:-m-".
	std::string text;
	text.reserve(4 + vars.size());
	text += getStatusBit(status, _BIT_NR_NEW) ? 'N' : '-';
	text += getStatusBit(status, _BIT_NR_DELETED) ? 'D' : '-';
	std::string columns;
	for (unsigned int i = 0; i < vars.size(); ++i)
		columns += getStatusBit(status, _BIT_NR_COL_START + i) ? 'm' : '-';
	text += columns.find('m') != std::string::npos ? "M:" : "-:";
	return text + columns;
}

std::string Entity::getParentWhere(unsigned int column, const std::string* columnName) const
{
	return (columnName ? *columnName : getColName(column)) + "=?";
}

std::string Entity::getChildsWhere(std::vector<Var>& values,
	const std::string* extraCondition,
	const std::vector<Var>* extraValues,
	const std::string* columnName) const
{
	// The row's own key is bound first and the extra values after it, in the order of the question
	// marks. With key 7, column "id_p" and extra condition "x>?" with 3, this gives "id_p=? AND
	// (x>?)" and the values 7, 3.
	std::string condition = (columnName ? *columnName : getColName(0)) + "=?";
	values.emplace_back(getPK());
	appendAndWhere(condition, values, extraCondition, extraValues);
	return condition;
}

void Entity::appendAndWhere(std::string& condition,
	std::vector<Var>& values,
	const std::string* extraCondition,
	const std::vector<Var>* extraValues)
{
	if (!extraCondition)
		return;
	// The parentheses keep an OR inside the extra condition from escaping the AND.
	condition += " AND (" + *extraCondition + ")";
	if (extraValues)
		values.insert(values.end(), extraValues->begin(), extraValues->end());
}

Var Entity::sqlGetVarByVar(TulDbSession* session,
	const std::string& table,
	const std::string& column,
	const std::string& condition,
	const Var& value)
{
	return sqlGetVarByVars(session, table, column, condition, std::vector<Var>{value});
}

Var Entity::sqlGetVarByVars(TulDbSession* session,
	const std::string& table,
	const std::string& column,
	const std::string& condition,
	const std::vector<Var>& values)
{
	poco_check_ptr(session);
	Var result;
	Poco::Data::Statement select(*session);
	select << "SELECT " + column + " FROM " + table + " WHERE " + condition, into(result);
	// useRef keeps references, so the values must stay alive and unchanged until execute() has
	// run. When no row is found, result is returned empty.
	for (const Var& value : values)
		select.addBind(useRef(value));
	select.execute();
	return result;
}

int Entity::sqlGetVarsByVars(TulDbSession* session,
	const std::string& table,
	const std::vector<const std::string*>& columns,
	const std::string& condition,
	const std::vector<Var>& values,
	std::vector<Var>& result)
{
	poco_check_ptr(session);
	std::string text = "SELECT ";
	for (std::size_t i = 0; i < columns.size(); ++i)
	{
		if (i > 0)
			text += ",";
		text += *columns[i];
	}
	text += " FROM " + table + " WHERE " + condition;
	std::cout << "VarsByVars: " << text << std::endl;

	// One list per column, interleaved afterwards so that the result holds the values row by row.
	std::vector<std::vector<Var>> columnValues(columns.size());
	// use() needs an object that is not const, and values is const, so a copy is bound; it has to
	// outlive execute().
	std::vector<Var> bound(values);
	Poco::Data::Statement select(*session);
	select << text, use(bound);
	for (std::size_t i = 0; i < columns.size(); ++i)
		select.addExtract(into(columnValues[i]));
	const std::size_t rows = select.execute();

	// Values are appended to what result already holds: two rows of columns a and b add a1, b1,
	// a2, b2.
	for (std::size_t row = 0; row < rows; ++row)
	{
		for (const std::vector<Var>& column : columnValues)
		{
			if (row < column.size())
				result.push_back(column[row]);
		}
	}
	return static_cast<int>(rows);
}

void Entity::checkColumn(int column) const
{
	// The negative test comes first, since the cast would turn -1 into a huge index.
	if (column < 0 || static_cast<std::size_t>(column) >= vars.size())
		throw Poco::RangeException("Entity column out of range", getTableName());
}

} // namespace Data
} // namespace Utility
} // namespace ZT
