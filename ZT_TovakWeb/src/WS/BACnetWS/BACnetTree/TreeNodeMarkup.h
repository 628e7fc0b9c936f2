//
// TreeNodeMarkup.h
//
// The element that opens a node of the .bacnet tree.
//

#ifndef ZT_TovakWeb_TreeNodeMarkup_INCLUDED
#define ZT_TovakWeb_TreeNodeMarkup_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

void openTreeNode(ZT::BACnet::WS::MarkupFactory& writer, ZT::BACnet::WS::MarkupFactory::BaseType baseType,
	const std::string& name, bool namespaceFlag, const std::string& error, const std::string& errorText,
	const std::string& displayName, bool truncated);
	/// Writes the open element of a root, scope, device or object node: no value, the error number
	/// given as decimal text (one that is no number, like "0", writes no error attribute), the
	/// texts and the truncated flag. The caller writes the children and closes the element.

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TreeNodeMarkup_INCLUDED
