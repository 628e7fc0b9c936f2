//
// ApParentLink.h
//
// A child row's link to its parent row.
//

#ifndef ZT_BACnetApps_Entity_ApParentLink_INCLUDED
#define ZT_BACnetApps_Entity_ApParentLink_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"

#include <memory>

namespace ZT {
namespace Apps {
namespace Entity {

template <class Parent>
class ApParentLink
	/// A child row's link to its parent row, with the owning flag that says who owns the parent
	/// object. A link given by the caller is borrowed: it is never deleted and never reloaded,
	/// and it is valid only while that parent lives. Otherwise the link owns the parent object it
	/// loads from the database by the child's link column, and deletes it when the link is
	/// replaced or the child dies. A copied link keeps a borrowed parent but not an owned one,
	/// which the copy loads again on demand, so no parent object is ever owned twice.
{
public:
	ApParentLink() = default;

	ApParentLink(const ApParentLink& other):
		_pParent(other._owning ? nullptr : other._pParent),
		_owning(other._owning)
	{
	}

	ApParentLink& operator=(const ApParentLink& other)
	{
		if (this != &other)
		{
			_pOwnedParent.reset();
			_pParent = other._owning ? nullptr : other._pParent;
			_owning = other._owning;
		}
		return *this;
	}

	void set(ZT::Utility::Data::Entity& child, Parent* pParent, int linkColumn)
		/// Links the child to pParent (borrowed), storing the parent's current key in the link
		/// column (marked modified when it changes); with null the link becomes absent and owning
		/// and the link column keeps its value. An empty parent key raises Poco's conversion
		/// exception before anything changes.
	{
		if (pParent)
			child.setVar(linkColumn, Poco::Dynamic::Var(pParent->vars[0].template convert<int>()), true);
		if (_pOwnedParent.get() != pParent)
			_pOwnedParent.reset();
		_owning = !pParent || _pOwnedParent;
		_pParent = pParent;
	}

	Parent* retrieve(ZT::Utility::Data::Entity& child, int linkColumn)
		/// A borrowed link as it is. Otherwise, when the link column holds a key that is not
		/// negative, (re)reads that parent row from the main database into the owned parent
		/// object, which is dropped when no row is found. Returns the link.
	{
		if (!_owning)
			return _pParent;
		const Poco::Dynamic::Var& link = child.vars[static_cast<std::size_t>(linkColumn)];
		if (link.isEmpty() || link.convert<int>() < 0)
			return _pParent;

		const std::string where = child.getParentWhere(static_cast<unsigned int>(linkColumn));
		ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, nullptr, &where);
		server.extraWhereValues.assign(1, link);
		if (!_pOwnedParent)
			_pOwnedParent.reset(new Parent(false));
		_pParent = _pOwnedParent.get();
		if (Ap::selectRow(*_pOwnedParent, server) < 1)
		{
			_pOwnedParent.reset();
			_pParent = nullptr;
		}
		return _pParent;
	}

	Parent* get(ZT::Utility::Data::Entity& child, int linkColumn)
		/// The linked parent, loading it first when there is none.
	{
		return _pParent ? _pParent : retrieve(child, linkColumn);
	}

	void relink(const Parent* pFrom, Parent* pTo)
		/// Points a borrowed link to pFrom to pTo instead.
	{
		if (!_owning && _pParent == pFrom)
			_pParent = pTo;
	}

private:
	Parent* _pParent = nullptr;
		/// The parent: borrowed, owned (then also in _pOwnedParent) or null.

	bool _owning = true;
		/// False while the parent is borrowed.

	std::unique_ptr<Parent> _pOwnedParent;
		/// The parent object loaded by this link.
};

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_ApParentLink_INCLUDED
