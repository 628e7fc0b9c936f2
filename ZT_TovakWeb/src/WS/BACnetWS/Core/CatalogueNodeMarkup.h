//
// CatalogueNodeMarkup.h
//
// The one way the catalogue nodes of the configuration areas write themselves.
//

#ifndef ZT_TovakWeb_CatalogueNodeMarkup_INCLUDED
#define ZT_TovakWeb_CatalogueNodeMarkup_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <initializer_list>
#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct CatalogueLeaf
	/// One property of a catalogue node: its name, base type and value as shown.
{
	const char* name;
	ZT::BACnet::WS::MarkupFactory::BaseType base;
	std::string value;
};

void markupCatalogueNode(ZT::BACnet::WS::MarkupFactory& factory, bool root, const std::string& path,
	const std::string& id, const std::string& displayName, const char* type, std::initializer_list<CatalogueLeaf> leaves);
	/// With an empty path an Object named id (display name, type and root flag as given) holding every leaf
	/// in order; with the name of a leaf only that leaf, as the document's root; with any other path
	/// nothing. Ends with one closeOpenMarkup(), which finds nothing to close after a path.

void markupCatalogueNode(ZT::BACnet::WS::MarkupFactory& factory, ZT::BACnet::WS::MarkupFactory::BaseType base,
	bool root, const std::string& path, const std::string& id, const std::string& displayName, const char* type,
	std::initializer_list<CatalogueLeaf> leaves);
	/// The same with the node's own base type (a Composition where the node is not an Object).

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_CatalogueNodeMarkup_INCLUDED
