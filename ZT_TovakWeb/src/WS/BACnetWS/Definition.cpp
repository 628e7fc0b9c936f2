//
// Definition.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/Definition.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Creates a definition either with default properties or with a base type and name set, leaving
// the other properties at their defaults.
Definition::Definition() = default;

Definition::Definition(ZT::BACnet::WS::MarkupFactory::BaseType base, const std::string& name)
{
	properties.base = base;
	properties.name = name;
}

Definition::~Definition() = default;

} } } // namespace ZT::TovakWeb::BACnetWS
