//
// ApChildMap.h
//
// The child rows of one kind that a parent row holds.
//

#ifndef ZT_BACnetApps_Entity_ApChildMap_INCLUDED
#define ZT_BACnetApps_Entity_ApChildMap_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

template <class Child>
class ApChildMap
	/// The rows of one kind of child of a parent row, keyed by the key each child had when it
	/// entered the map (the database key of a row read, the temporary key of a row added; the
	/// map is never re-keyed). The map is absent until the first load or add, and a load that
	/// finds nothing makes it absent again. It is owned by its parent: a copy of the parent
	/// copies the rows.
{
public:
	using Map = std::map<int, Child>;

	ApChildMap() = default;

	ApChildMap(const ApChildMap& other):
		_pMap(other._pMap ? new Map(*other._pMap) : nullptr)
	{
	}

	ApChildMap& operator=(const ApChildMap& other)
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

	int load(const ZT::Utility::Data::Entity& parent, const std::string* condition, const std::vector<Poco::Dynamic::Var>* values, const std::string* orderBy);
		/// (Re)loads the children of parent from the main database: the rows whose link column
		/// (named like the parent's key column) holds the parent's key, narrowed by the optional
		/// condition and its values, ordered by the optional column. Returns the rows read.

	Child* find(int key) const
		/// The child stored under key, or null.
	{
		if (!_pMap)
			return nullptr;
		typename Map::iterator it = _pMap->find(key);
		return it == _pMap->end() ? nullptr : &it->second;
	}

	void store(const Child& row)
		/// Stores a copy of the row under its current key, replacing a row stored there.
	{
		if (!_pMap)
			_pMap.reset(new Map);
		(*_pMap).insert_or_assign(row.getPK(), row);
	}

	void setLinkKey(int linkColumn, int key)
		/// Writes the parent's key into the link column of every child, marked modified.
	{
		if (!_pMap)
			return;
		for (auto& entry: *_pMap)
			entry.second.setVar(linkColumn, Poco::Dynamic::Var(key), true);
	}

	int update(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
		/// Writes every child with the entity engine in ascending map-key order; the sum of the
		/// engine's results.
	{
		int result = 0;
		if (!_pMap)
			return result;
		for (auto& entry: *_pMap)
			result += server.update(entry.second, keys);
		return result;
	}

	template <class Parent>
	void relink(const Parent* pFrom, Parent* pTo)
		/// Moves the borrowed parent links that point to pFrom over to pTo: a copied parent's
		/// children belong to the copy.
	{
		if (!_pMap)
			return;
		for (auto& entry: *_pMap)
			entry.second._parentLink.relink(pFrom, pTo);
	}

private:
	std::unique_ptr<Map> _pMap;
};

//
// implementation
//

template <class Child>
int ApChildMap<Child>::load(const ZT::Utility::Data::Entity& parent, const std::string* condition, const std::vector<Poco::Dynamic::Var>* values, const std::string* orderBy)
{
	std::vector<Poco::Dynamic::Var> bound;
	const std::string where = parent.getChildsWhere(bound, condition, values);
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, orderBy, &where);
	server.extraWhereValues = bound;

	if (_pMap)
		_pMap->clear();
	else
		_pMap.reset(new Map);

	Child prototype(false);
	const int rows = Ap::select(*_pMap, prototype, server);
	if (rows < 1)
		_pMap.reset();
	return rows;
}

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_ApChildMap_INCLUDED
