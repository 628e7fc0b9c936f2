//
// Bn.h
//
// Base of the row classes of the BACnet configuration tables.
//

#ifndef ZT_BACnet_Entity_Bn_INCLUDED
#define ZT_BACnet_Entity_Bn_INCLUDED

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/Entity.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Entity {

class Bn: public ZT::Utility::Data::Entity
	/// Base of the row classes of the bn_ tables.
	///
	/// The rows form a tree (gateway, device, object, property, value row) and each row class loads the
	/// row it points to and the rows that point to it on first use. The protected helpers below carry
	/// that pattern once for every class: setting and loading a link, loading a child map and writing
	/// the children of a tree after their parent. A link that the row loaded belongs to it; a link set
	/// from outside is borrowed.
{
public:
	explicit Bn(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	Bn(const Bn& other) = default;
	Bn(Bn&& other) noexcept = default;
	Bn& operator=(const Bn& other) = default;
	Bn& operator=(Bn&& other) noexcept = default;

	~Bn() override;

	static int keyOf(const ZT::Utility::Data::Entity& row);
		/// Column 0 of the row as int: taken directly when it holds an int, converted otherwise.
		/// Poco::InvalidAccessException "Can not convert empty value." for an empty key.

protected:
	template <class L>
	void setLink(L*& link, bool& ownsLink, L* pOther, int foreignKeyColumn);
		/// Points the link at pOther, which stays the caller's: an owned previous link is deleted, and
		/// pOther's key goes into the foreign-key column, marked modified. A null pOther clears the link
		/// and the next retrieve reads from the database again.

	template <class L>
	L* retrieveLink(L*& link, const bool* pOwnsLink, int foreignKeyColumn);
		/// Reads the row that the foreign-key column names (for a row that points back at this one, the
		/// key column 0) into the link, which then belongs to this row. Nothing is read while the link is
		/// borrowed (pOwnsLink false) or while the column is empty or negative; the current link is then
		/// returned. No row found: the link is deleted and null is returned.

	template <class C>
	int retrieveChildren(std::map<int, C>*& children,
		const std::string* extraCondition,
		const std::vector<Poco::Dynamic::Var>* extraValues,
		const std::string* foreignKeyName = nullptr);
		/// Reads the rows whose foreign key (foreignKeyName, by default the name of this row's key
		/// column) is this row's key, with the optional extra condition, into the child map under each
		/// child's operator() value; of two rows with the same map key the first read stays. The map is
		/// created or emptied first, and deleted again when no row was read. Returns the rows read.

	template <class C>
	static int updateChildren(std::map<int, C>* children,
		ZT::Utility::Data::EntityServer& server,
		std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// The sum of the children's updateAll in ascending map-key order; 0 without a map.
};

//
// inlines
//

template <class L>
void Bn::setLink(L*& link, bool& ownsLink, L* pOther, int foreignKeyColumn)
{
	// The new link's key is read before anything changes, so that a row without key leaves this row
	// as it was instead of pointing at a deleted link.
	const Poco::Dynamic::Var key = pOther ? Poco::Dynamic::Var(keyOf(*pOther)) : Poco::Dynamic::Var();
	// Setting the link it already holds neither deletes it nor gives up owning it.
	if (pOther != link)
	{
		if (ownsLink)
			delete link;
		ownsLink = pOther == nullptr;
		link = pOther;
	}
	if (pOther)
		setVar(foreignKeyColumn, key, true);
}

template <class L>
L* Bn::retrieveLink(L*& link, const bool* pOwnsLink, int foreignKeyColumn)
{
	if (pOwnsLink && !*pOwnsLink)
		return link;
	const Poco::Dynamic::Var key = vars.at(static_cast<std::size_t>(foreignKeyColumn));
	if (key.isEmpty() || key.convert<int>() < 0)
		return link;

	const std::string condition = getParentWhere(static_cast<unsigned int>(foreignKeyColumn));
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, nullptr, &condition);
	server.extraWhereValues.push_back(key);
	if (!link)
		link = new L(false);
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << server.getSelectString(*link), Poco::Data::Keywords::into(*link);
	if (server.sqlSelectAndExecute(select) < 1)
	{
		delete link;
		link = nullptr;
	}
	else
		link->status = 0;
	return link;
}

template <class C>
int Bn::retrieveChildren(std::map<int, C>*& children,
	const std::string* extraCondition,
	const std::vector<Poco::Dynamic::Var>* extraValues,
	const std::string* foreignKeyName)
{
	std::vector<Poco::Dynamic::Var> values;
	const std::string condition = getChildsWhere(values, extraCondition, extraValues, foreignKeyName);
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, nullptr, &condition);
	server.extraWhereValues = values;
	if (children)
		children->clear();
	else
		children = new std::map<int, C>;

	C prototype(false);
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << server.getSelectString(prototype), Poco::Data::Keywords::into(*children);
	const int count = server.sqlSelectAndExecute(select);
	if (count < 1)
	{
		delete children;
		children = nullptr;
	}
	return count;
}

template <class C>
int Bn::updateChildren(std::map<int, C>* children,
	ZT::Utility::Data::EntityServer& server,
	std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	int result = 0;
	if (children)
	{
		for (auto& entry : *children)
			result += entry.second.updateAll(server, keys);
	}
	return result;
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT

#endif // ZT_BACnet_Entity_Bn_INCLUDED
