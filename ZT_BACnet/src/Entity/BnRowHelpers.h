//
// BnRowHelpers.h
//
// Steps that the row classes of the bn_ tables share: the child maps.
//

#ifndef ZT_BACnet_Entity_BnRowHelpers_INCLUDED
#define ZT_BACnet_Entity_BnRowHelpers_INCLUDED

#include <map>

namespace ZT {
namespace BACnet {
namespace Entity {

template <class C>
void copyChildren(const std::map<int, C>* source, std::map<int, C>*& target)
	/// Replaces the target map by copies of the source's children, each stored with C's assignment;
	/// a null source leaves the target null.
{
	delete target;
	target = nullptr;
	if (!source)
		return;
	target = new std::map<int, C>;
	for (const auto& entry : *source)
		(*target)[entry.first] = entry.second;
}

template <class C>
C* findChild(std::map<int, C>* children, int key)
	/// The child stored under the key, or null (also without a map).
{
	if (!children)
		return nullptr;
	auto it = children->find(key);
	return it == children->end() ? nullptr : &it->second;
}

template <class C>
void setChildColumn(std::map<int, C>* children, int column, int key)
	/// Writes the parent's key into the link column of every child, marked modified where it changes.
{
	if (!children)
		return;
	for (auto& entry : *children)
		entry.second.setVar(column, Poco::Dynamic::Var(key), true);
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT

#endif // ZT_BACnet_Entity_BnRowHelpers_INCLUDED
