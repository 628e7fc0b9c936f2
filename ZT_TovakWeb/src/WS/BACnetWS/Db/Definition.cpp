//
// Definition.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/Definition.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Writes a definition and its nested members through a markup factory as one tree, each node
// enclosing what its members write.
Definition::Definition() = default;

Definition::Definition(ZT::BACnet::WS::MarkupFactory::BaseType base, const std::string& name)
{
	properties.base = base;
	properties.name = name;
}

Definition::~Definition() = default;

void Definition::markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool namespaceFlag) const
{
	using ZT::BACnet::WS::MarkupFactory;
	const Properties& p = properties;
	// Base types ordered after BASE_BIT write nothing, and their members are skipped with them.
	if (p.base > MarkupFactory::BASE_BIT)
		return;
	// A leaf is closed by the opening call itself, so closeOpenMarkup() must not follow it.
	const bool close = p.members.empty();
	factory.markup(p.base, p.name, p.value, close, false, BACNET_DT_NULL, namespaceFlag, "", 0, "", "", p.type, false,
		p.maximum, p.minimum, p.contextTag, p.propertyIdentifier, p.writable, p.description, true);
	if (close)
		return;
	for (const Definition& member : p.members)
		member.markup(factory, false, false);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
