//
// BACnetConfigsObjectType.h
//
// One object type of the catalogue that the controller supports, as a REST node.
//

#ifndef ZT_TovakWeb_BACnetConfigsObjectType_INCLUDED
#define ZT_TovakWeb_BACnetConfigsObjectType_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct BACnetConfigsObjectType
	/// A supported row of bn_object_type: node type "4242-BACNET-OBJECT-TYPE", named by the object
	/// type number, shown by its name.
{
	struct Properties
	{
		int objectIdentifier = 0;
			/// The BACnet object type number.
		std::string objectName;
		std::string description;
	};

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with "object-identifier", "object-name" and
		/// "description"; with the name of a member only that member, as the document's root; with any
		/// other path nothing. Texts go to the writer as stored; the writer escapes them for its format.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetConfigsObjectType_INCLUDED
