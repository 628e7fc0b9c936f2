//
// Definition.h
//
// One node of the tree of BACnet type definitions.
//

#ifndef ZT_TovakWeb_Definition_INCLUDED
#define ZT_TovakWeb_Definition_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Definition
	/// One type definition of bn_adm_definition (a sequence, choice, enumeration, bit string, ...)
	/// with its member definitions, nested to any depth. Copying copies the whole subtree.
{
	struct Properties
	{
		ZT::BACnet::WS::MarkupFactory::BaseType base = ZT::BACnet::WS::MarkupFactory::BASE_NONE;
			/// The CSML base type of the element; BASE_NONE (37) writes nothing.
		std::string name;
		std::string value;
		std::string type;
			/// The name of a member's type.
		std::string maximum;
		std::string minimum;
		std::string contextTag;
		std::string propertyIdentifier;
		std::string writable;
			/// "true", "false" or empty.
		std::string description;
		std::vector<Definition> members;
			/// The member definitions, in row order.
	};

	Definition();
		/// Base type 37, empty texts, no members.

	Definition(ZT::BACnet::WS::MarkupFactory::BaseType base, const std::string& name);
		/// The same, with the base type and the name set.

	~Definition();

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool namespaceFlag) const;
		/// Writes the definition as one element with its members nested inside, in row order; with
		/// namespaceFlag it is the document's top element. Empty attributes and an empty value are
		/// left out. A definition whose base type the writer does not know is left out together
		/// with its members, which would otherwise land in the enclosing element.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Definition_INCLUDED
