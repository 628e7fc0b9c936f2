//
// MarkupFactoryPLAIN.cpp
//

#include "ZT_BACnet/WS/MarkupFactoryPLAIN.h"

namespace ZT {
namespace BACnet {
namespace WS {

// Writes the bare values one after another and drops names, attributes and element ends, while the
// base class still keeps its stack of open elements.
MarkupFactoryPLAIN::MarkupFactoryPLAIN(std::ostream& ostr, bool pretty, bool resolveNames):
	MarkupFactory(ostr, pretty, resolveNames)
{
}

MarkupFactoryPLAIN::MarkupFactoryPLAIN(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
	bool resolveNames):
	MarkupFactory(ostr, type, pretty, resolveNames)
{
}

MarkupFactoryPLAIN::~MarkupFactoryPLAIN()
{
}

bool MarkupFactoryPLAIN::allowArrays()
{
	// Without implicit arrays, repeated elements add no extra entries to the stack.
	return false;
}

void MarkupFactoryPLAIN::descMarkup(const char*, const std::string&, const std::string& value, bool, bool, bool,
	const std::string&, int, const std::string&, const std::string&, const std::string&, bool, const std::string&,
	const std::string&, const std::string&, const std::string&, const std::string&, const std::string&, bool)
{
	*_pOstr << value;
}

// An element's start leaves no mark in the text, so its end has nothing to match.
void MarkupFactoryPLAIN::descCloseOpenMarkup(const std::string&, bool)
{
}

} } } // namespace ZT::BACnet::WS
