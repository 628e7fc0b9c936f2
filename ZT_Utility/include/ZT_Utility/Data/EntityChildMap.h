//
// EntityChildMap.h
//
// The child rows of one kind that a parent row holds.
//

#ifndef ZT_Utility_Data_EntityChildMap_INCLUDED
#define ZT_Utility_Data_EntityChildMap_INCLUDED

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/Entity.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

template <class Child>
class EntityChildMap
	/// The rows of one kind of child of a parent row, keyed by the key each child had when it entered
	/// the map: the stored key of a row read, the temporary key of a row added. The map is not re-keyed
	/// when an added row is inserted. It is absent until the first load or add, and a load that finds
	/// nothing makes it absent again, so that a parent without children in the database stays apart
	/// from a parent whose children were never loaded. A copy of the map copies its rows.
{
public:
	using Map = std::map<int, Child>;

	EntityChildMap() = default;

	EntityChildMap(const EntityChildMap& other):
		_pMap(other._pMap ? new Map(*other._pMap) : nullptr)
	{
	}

	EntityChildMap& operator=(const EntityChildMap& other)
	{
		if (this != &other)
			_pMap.reset(other._pMap ? new Map(*other._pMap) : nullptr);
		return *this;
	}

	Map* get() const
		/// The map, or null while it is absent.
	{
		return _pMap.get();
	}

	Child* find(int key) const
		/// The child stored under the key, or null.
	{
		if (!_pMap)
			return nullptr;
		typename Map::iterator it = _pMap->find(key);
		return it == _pMap->end() ? nullptr : &it->second;
	}

	int load(const Entity& parent,
		const std::string* condition,
		const std::vector<Poco::Dynamic::Var>* values,
		const std::string* linkColumn = nullptr,
		const std::string* orderBy = nullptr)
		/// Replaces the map by the rows, read from the main database, whose link column (by default
		/// named like the parent's key column) holds the parent's key, narrowed by the optional
		/// condition and its values, in the optional order. Returns the rows read; none leaves the
		/// map absent.
	{
		poco_check_ptr(pDB);
		std::vector<Poco::Dynamic::Var> bound;
		const std::string where = parent.getChildsWhere(bound, condition, values, linkColumn);
		EntityServer server(pDB, orderBy, &where);
		server.extraWhereValues = bound;

		if (_pMap)
			_pMap->clear();
		else
			_pMap.reset(new Map);

		Child prototype(false);
		Poco::Data::Statement select(*pDB);
		select << server.getSelectString(prototype), Poco::Data::Keywords::into(*_pMap);
		const int rows = server.sqlSelectAndExecute(select);
		if (rows < 1)
			_pMap.reset();
		return rows;
	}

	void store(const Child& row)
		/// Stores a copy of the row under its key, replacing a row stored there.
	{
		if (!_pMap)
			_pMap.reset(new Map);
		_pMap->insert_or_assign(row.getPK(), row);
	}

	void add(Child& row)
		/// Marks the row new (which holds only while its key is temporary) and stores a copy of it.
	{
		row.setNew(true);
		store(row);
	}

	void setLinkKey(int linkColumn, int key)
		/// Writes the parent's key into the link column of every child, marked modified.
	{
		if (!_pMap)
			return;
		for (auto& entry: *_pMap)
			entry.second.setVar(linkColumn, Poco::Dynamic::Var(key), true);
	}

	int update(EntityServer& server, std::vector<DataAutoIncrement>* keys)
		/// Writes every child with the entity engine in ascending map-key order; the sum of the
		/// engine's results.
	{
		int result = 0;
		if (_pMap)
		{
			for (auto& entry: *_pMap)
				result += server.update(entry.second, keys);
		}
		return result;
	}

	int updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
		/// Writes every child with its own updateAll (a child with children of its own) in ascending
		/// map-key order; the sum of their results.
	{
		int result = 0;
		if (_pMap)
		{
			for (auto& entry: *_pMap)
				result += entry.second.updateAll(server, keys);
		}
		return result;
	}

private:
	std::unique_ptr<Map> _pMap;
};

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_EntityChildMap_INCLUDED
