//
// ApChildMap.h
//
// The child rows of one kind that a parent row holds.
//

#ifndef ZT_BACnetApps_Entity_ApChildMap_INCLUDED
#define ZT_BACnetApps_Entity_ApChildMap_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"

#include "ZT_Utility/Data/EntityChildMap.h"

#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

template <class Child>
class ApChildMap: public ZT::Utility::Data::EntityChildMap<Child>
	/// The rows of one kind of child of a parent row (see ZT::Utility::Data::EntityChildMap), whose
	/// borrowed links back to their parent move with a copied parent.
{
public:
	int load(const ZT::Utility::Data::Entity& parent, const std::string* condition, const std::vector<Poco::Dynamic::Var>* values, const std::string* orderBy)
		/// (Re)loads the children of parent from the main database: the rows whose link column
		/// (named like the parent's key column) holds the parent's key, narrowed by the optional
		/// condition and its values, ordered by the optional column. Returns the rows read.
	{
		return ZT::Utility::Data::EntityChildMap<Child>::load(parent, condition, values, nullptr, orderBy);
	}

	template <class Parent>
	void relink(const Parent* pFrom, Parent* pTo)
		/// Moves the borrowed parent links that point to pFrom over to pTo: a copied parent's
		/// children belong to the copy.
	{
		typename ZT::Utility::Data::EntityChildMap<Child>::Map* pMap = this->get();
		if (!pMap)
			return;
		for (auto& entry: *pMap)
			entry.second._parentLink.relink(pFrom, pTo);
	}
};

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_ApChildMap_INCLUDED
