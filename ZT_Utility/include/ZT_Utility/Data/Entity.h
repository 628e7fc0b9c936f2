//
// Entity.h
//
// The generic table row.
//

#ifndef ZT_Utility_Data_Entity_INCLUDED
#define ZT_Utility_Data_Entity_INCLUDED

#include <Poco/Dynamic/Var.h>
#include <Poco/Mutex.h>
#include <Poco/Nullable.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

class TulDbSession;

class Entity
	/// The generic table row: every table class of the system derives from it.
	///
	/// A row keeps its column values in column order (column 0 is the table's AUTOINCREMENT key),
	/// a status word (new, deleted, one modified bit per column), an updateable mask (the columns of
	/// the row's own table, which INSERT and UPDATE may write) and its key. A row that is not in the
	/// database yet carries a negative temporary key from a process-wide counter; the entity engine
	/// replaces it by the key the database assigns. Columns 0 to 29 can carry status bits, so a class
	/// written or joined through the engine has at most 30 columns.
{
public:
	static const unsigned int _BIT_NR_NEW;       /// Status bit: the row is not in the database yet.
	static const unsigned int _BIT_NR_DELETED;   /// Status bit: the row is to be deleted.
	static const unsigned int _BIT_NR_COL_START; /// Status bit of column 0; column i has bit i plus this.

	explicit Entity(bool isNew);
		/// Creates a row of one column holding a fresh temporary key (not marked modified);
		/// a new row is marked new. The derived class then sets its column count.

	Entity(const Entity& other) = default;
	Entity& operator=(const Entity& other) = default;

	Entity(Entity&& other) noexcept;
	Entity& operator=(Entity&& other) noexcept;
		/// Take the columns, status word, updateable mask and key of the other row without copying a value:
		/// the row moved from holds no columns, and can only be assigned to or destroyed.

	virtual ~Entity();

	virtual const std::string& getTableName() const = 0;
		/// The table's name.

	virtual const std::vector<const std::string*>& getColNames() const = 0;
		/// The class's column names, column 0 (the key) first.

	virtual int getPK() const;
		/// The key: negative (temporary) for a row not yet in the database.

	virtual bool operator<(const Entity& other) const;
		/// Orders rows by key.

	virtual int operator()() const;
		/// The key; rows read into a std::map are stored under it.

	virtual void copyBaseStuff(const Entity& other);
		/// Copies the columns, status word, updateable mask and key of another row.

	virtual void setPK(int key, bool markModified) = 0;
		/// Sets the key member and column 0.

	virtual std::string sqlFrom() const;
		/// The FROM text of the class's SELECT; the table name unless the class joins another table.

	virtual std::string sqlJoin() const;
		/// The join condition of a joined SELECT; empty by default.

	virtual std::string sqlOrderBy() const;
		/// The class's ORDER BY text; empty by default.

	void setColumnCnt(unsigned int count);
		/// Resizes the column list; added columns are empty.

	static int nextTempNewPK();
		/// The next temporary key of the process: -1, -2, -3, ... (after the smallest int, -1 again).

	void clear();
		/// Empties every column but the key and clears the status word.

	const std::string& getColName(unsigned int column) const;
		/// The column's name; Poco::RangeException when there is no such column.

	int getColIdx(const std::string& name) const;
		/// The number of the first column with exactly this name; Poco::InvalidArgumentException when none.

	void setVar(int column, const Poco::Dynamic::Var& value, bool markModified);
		/// Stores the value when it differs from the stored one (a bool compares as bool, anything
		/// else by text) and then, with markModified, marks the column modified.
		/// Poco::RangeException when there is no such column.

	Poco::Dynamic::Var getValidBindingVar(int column) const;
		/// A copy of the column ready for binding: a Poco::Timestamp becomes a Poco::DateTime.

	template <typename T>
	Poco::Nullable<T> getNullableVar(int column) const;
		/// Null for an empty column; otherwise its value, converted to T when it holds another type
		/// (Poco's conversion exceptions apply).

	template <typename T>
	void setNullableVar(int column, const Poco::Nullable<T>& value);
		/// Stores NULL (an empty value) or the value through setVar, marking a change modified.

	static bool getStatusBit(const unsigned int& word, unsigned int bit);
		/// The bit of the word; Poco::RangeException for a bit number above 31.

	static void setStatusBit(unsigned int& word, unsigned int bit, bool value);
		/// Sets or clears the bit of the word; Poco::RangeException for a bit number above 31.

	void setDeleted(bool deleted);
	void setModified(unsigned int column, bool modified);
	void setUpdateable(unsigned int column, bool updateable);

	void setNew(bool isNew);
		/// Marks the row new only while its key is temporary (negative) and clears the mark only
		/// while its key is real: a stored row can never become new.

	std::string getStatus() const;
		/// The status as text: "N" or "-", "D" or "-", "M:" or "-:", then "m" or "-" per column.

	std::string getParentWhere(unsigned int column, const std::string* columnName = nullptr) const;
		/// The condition text: the given name (or the column's name) and "=?".

	std::string getChildsWhere(std::vector<Poco::Dynamic::Var>& values,
		const std::string* extraCondition = nullptr,
		const std::vector<Poco::Dynamic::Var>* extraValues = nullptr,
		const std::string* columnName = nullptr) const;
		/// The condition for the child rows of this row: the given column name (by default this
		/// row's key column) and "=?", this row's key appended to the values, then appendAndWhere().

	static void appendAndWhere(std::string& condition,
		std::vector<Poco::Dynamic::Var>& values,
		const std::string* extraCondition,
		const std::vector<Poco::Dynamic::Var>* extraValues);
		/// With an extra condition, appends " AND (", the condition and ")" and then the extra values.

	static Poco::Dynamic::Var sqlGetVarByVar(TulDbSession* session,
		const std::string& table,
		const std::string& column,
		const std::string& condition,
		const Poco::Dynamic::Var& value);
		/// The column of the row that matches the condition (one "?", bound to the value), or an
		/// empty value when none matches. Table, column and condition must be program constants.

	static Poco::Dynamic::Var sqlGetVarByVars(TulDbSession* session,
		const std::string& table,
		const std::string& column,
		const std::string& condition,
		const std::vector<Poco::Dynamic::Var>& values);
		/// As sqlGetVarByVar, with each value bound to the next "?" in order.

	static int sqlGetVarsByVars(TulDbSession* session,
		const std::string& table,
		const std::vector<const std::string*>& columns,
		const std::string& condition,
		const std::vector<Poco::Dynamic::Var>& values,
		std::vector<Poco::Dynamic::Var>& result);
		/// Runs the SELECT of the columns once for every value (the list is bound as a collection)
		/// and appends every value read, row by row, to the result. Returns the number of rows read.

	std::vector<Poco::Dynamic::Var> vars;
		/// The column values; an empty value is NULL or a value that was not read.
	unsigned int status;
		/// The status word (see the _BIT_NR_ constants).
	unsigned int updateable;
		/// Bit _BIT_NR_COL_START + i: column i belongs to the row's own table.

protected:
	int _pk;

private:
	void checkColumn(int column) const;
		/// Poco::RangeException unless the column exists.

	static int _tempNewPK;
	static Poco::FastMutex _mutexTempNewPK;
};

template <typename T>
Poco::Nullable<T> Entity::getNullableVar(int column) const
{
	checkColumn(column);
	const Poco::Dynamic::Var& value = vars[static_cast<std::size_t>(column)];
	if (value.isEmpty())
		return Poco::Nullable<T>();
	if (value.type() == typeid(T))
		return Poco::Nullable<T>(value.extract<T>());
	return Poco::Nullable<T>(value.convert<T>());
}

template <typename T>
void Entity::setNullableVar(int column, const Poco::Nullable<T>& value)
{
	setVar(column, value.isNull() ? Poco::Dynamic::Var() : Poco::Dynamic::Var(value.value()), true);
}

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_Entity_INCLUDED
