//
// CatalogueNodeMarkup.cpp
//

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <algorithm>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Writes one catalogue node to a markup factory, either whole with its leaves or as a single leaf
// picked by path. The shorter overload only supplies the Object base type and passes everything on
// to the longer one, which checks the path before it writes anything.
void markupCatalogueNode(MarkupFactory& factory, bool root, const std::string& path, const std::string& id,
	const std::string& displayName, const char* type, std::initializer_list<CatalogueLeaf> leaves)
{
	markupCatalogueNode(factory, MarkupFactory::BASE_OBJECT, root, path, id, displayName, type, leaves);
}

void markupCatalogueNode(MarkupFactory& factory, MarkupFactory::BaseType base, bool root, const std::string& path,
	const std::string& id, const std::string& displayName, const char* type, std::initializer_list<CatalogueLeaf> leaves)
{
	const bool whole = path.empty();
	// Thrown before the first markup call, so an unknown name leaves no partial output.
	if (!whole && std::none_of(leaves.begin(), leaves.end(), [&](const CatalogueLeaf& leaf) { return path == leaf.name; }))
		throw Entity::NoMemberException(path);
	if (whole)
	{
		const std::string none;
		factory.markup(base, id, "", false, false, BACNET_DT_NULL, root, none, 0, none, displayName,
			type);
	}
	for (const CatalogueLeaf& leaf : leaves)
	{
		// The last argument makes a lone leaf the document's root.
		if (whole || path == leaf.name)
			factory.markup(leaf.base, leaf.name, leaf.value, true, false, BACNET_DT_NULL, !whole);
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
