//
// JSValue.cpp
//

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <algorithm>

namespace Poco {
namespace RemotingNG {
namespace JSONRPC {

namespace
{
	// What every failed look-up refers to; never written, so readers on any thread may share it.
	const JSValue::Ptr NO_VALUE;

	// Must order names exactly as the sort in closeObject() does, or the binary search misses
	// members.
	bool nameBefore(const std::pair<std::string, JSValue::Ptr>& member, const std::string& name)
	{
		return member.first < name;
	}
}


JSValue::JSValue(Type type):
	_type(type)
{
}


JSValue::JSValue(Type type, std::string&& text):
	_type(type),
	_text(std::move(text))
{
}


JSValue::~JSValue()
{
}


std::size_t JSValue::size() const
{
	switch (_type)
	{
	case JS_OBJECT:
		return _members.size();
	case JS_ARRAY:
		return _elements.size();
	default:
		return 0;
	}
}


// A member whose value is JSON null still counts, since its node exists; only the pointer is
// tested.
bool JSValue::has(const std::string& name) const
{
	return !get(name).isNull();
}


const JSValue::Ptr& JSValue::get(const std::string& name) const
{
	// Relies on closeObject() having sorted the members. For other kinds of value the list is
	// empty and the search ends at NO_VALUE.
	std::vector<Member>::const_iterator it = std::lower_bound(_members.begin(), _members.end(), name, nameBefore);
	if (it != _members.end() && it->first == name)
		return it->second;
	return NO_VALUE;
}


const JSValue::Ptr& JSValue::element(std::size_t index) const
{
	if (index < _elements.size())
		return _elements[index];
	return NO_VALUE;
}


void JSValue::addMember(std::string&& name, Ptr&& value)
{
	_members.emplace_back(std::move(name), std::move(value));
}


void JSValue::addElement(Ptr&& value)
{
	_elements.push_back(std::move(value));
}


void JSValue::closeObject()
{
	// Fewer than two members are already in order and without repeats.
	if (_members.size() < 2)
		return;
	// Stable, so that among equal names the document order survives and the last one can be kept.
	std::stable_sort(_members.begin(), _members.end(),
		[](const Member& a, const Member& b) { return a.first < b.first; });
	std::vector<Member>::iterator out = _members.begin();
	std::vector<Member>::iterator it = _members.begin();
	while (it != _members.end())
	{
		// Compacts in place: a=1, b=2, a=3 is sorted to a=1, a=3, b=2; a=3 moves to the first
		// slot, b=2 to the second, and the third is erased.
		std::vector<Member>::iterator last = it;
		while (last + 1 != _members.end() && (last + 1)->first == it->first)
			++last;
		// Skips moving an entry onto itself when nothing before it was dropped.
		if (out != last)
			*out = std::move(*last);
		++out;
		it = last + 1;
	}
	_members.erase(out, _members.end());
}


} } } // namespace Poco::RemotingNG::JSONRPC
