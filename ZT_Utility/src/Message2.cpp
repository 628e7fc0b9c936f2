//
// Message2.cpp
//

#include "ZT_Utility/Message2.h"

#include "ZT_Utility/ConvertIt.h"

#include <Poco/Exception.h>

namespace ZT {
namespace Utility {

// Builds a Poco::Message whose text is a log definition number and whose parameters are stored
// under the keys "0", "1", "2" and so on. _count holds the number of parameters and is also the
// next free index. The constructors with parameters first set the definition number, then pass
// their values through the addParameters overloads to addParameter, which appends through the
// non-const index operator. exMsg reads the parameters back in the same order to form an exception
// text.
Message2::Message2():
	_count(0)
{
}

Message2::Message2(const Message2& other):
	Poco::Message(other),
	_count(other._count)
{
}

// Poco copies everything but the text, parameters included, so the count has to come along with
// them.
Message2::Message2(const Message2& other, const std::string& text):
	Poco::Message(other, text),
	_count(other._count)
{
}

Message2::Message2(unsigned int defId):
	_count(0)
{
	setLogSystemDefId(defId);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0):
	Message2(defId)
{
	addParameter(p0);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1):
	Message2(defId)
{
	addParameters(p0, p1);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
	const Poco::Dynamic::Var& p2):
	Message2(defId)
{
	addParameters(p0, p1, p2);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
	const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3):
	Message2(defId)
{
	addParameters(p0, p1, p2, p3);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
	const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4):
	Message2(defId)
{
	addParameters(p0, p1, p2, p3, p4);
}

Message2::Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
	const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4,
	const Poco::Dynamic::Var& p5):
	Message2(defId)
{
	addParameters(p0, p1, p2, p3, p4, p5);
}

Message2::~Message2()
{
}

// The parameters and _count must change together, or the next added parameter would overwrite an
// existing one or leave a gap.
Message2& Message2::operator = (const Message2& other)
{
	if (this != &other)
	{
		Poco::Message::operator = (other);
		_count = other._count;
	}
	return *this;
}

void Message2::setLogSystemDefId(unsigned int defId)
{
	std::string text;
	setText(ConvertIt::setUInt(defId, text));
}

void Message2::addParameter(const Poco::Dynamic::Var& value)
{
	// The slot is taken first, so an empty Var leaves an empty parameter behind it.
	std::string& slot = (*this)[_count];
	// Converting an empty Var throws, and by then _count already includes the new slot.
	slot = value.convert<std::string>();
}

// Values are added in order; if one fails to convert, those before it stay in the message.
void Message2::addParameters(const std::vector<Poco::Dynamic::Var>& values)
{
	for (const auto& value: values) addParameter(value);
}

void Message2::addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1)
{
	// The braced list is one argument, so this reaches the vector overload and does not call
	// itself.
	addParameters({p0, p1});
}

void Message2::addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2)
{
	addParameters({p0, p1, p2});
}

void Message2::addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
	const Poco::Dynamic::Var& p3)
{
	addParameters({p0, p1, p2, p3});
}

void Message2::addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
	const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4)
{
	addParameters({p0, p1, p2, p3, p4});
}

void Message2::addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
	const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4, const Poco::Dynamic::Var& p5)
{
	addParameters({p0, p1, p2, p3, p4, p5});
}

// Reading does not create a parameter: Poco throws NotFoundException for an index that was not
// set.
const std::string& Message2::operator [] (unsigned int index) const
{
	return Poco::Message::operator [] (std::to_string(index));
}

std::string& Message2::operator [] (unsigned int index)
{
	// Dense by count, not by value: an empty parameter (an exception without text) must not
	// keep the file and line behind it out of the message.
	if (index > _count) throw Poco::RangeException("Out of range", std::to_string(index));
	// Writing at _count appends. With two parameters, index 0 or 1 refers to an existing one,
	// index 2 adds a third, and index 3 is refused above.
	if (index == _count) ++_count;
	return Poco::Message::operator [] (std::to_string(index));
}

// Joins the parameters behind an "@", each preceded by a bar: "38", "4" and "2" give "@|38|4|2",
// and no parameters give "@". The definition number is not part of the result.
std::string Message2::exMsg() const
{
	static const std::string none;
	std::string text("@");
	for (unsigned int i = 0; i < _count; ++i)
	{
		text += '|';
		text += get(std::to_string(i), none);
	}
	return text;
}

} } // namespace ZT::Utility
