//
// AppsAppProperty.h
//
// One parameter of the app catalogue as a REST node.
//

#ifndef ZT_TovakWeb_AppsAppProperty_INCLUDED
#define ZT_TovakWeb_AppsAppProperty_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct AppsAppProperty
	/// One row of the app-property catalogue with the names of the rows it refers to, written as a node
	/// of type "4242-APPS-APP-PROPERTY" with links to its parent property, its app, its data type, its
	/// application tag and its engineering unit. Of the catalogue only the secret flag is written over REST.
{
	struct Properties
	{
		int objectIdentifier = 0;
		int parentIdentifier = 0;
		std::string parentName;
		int appIdentifier = 0;
		std::string appName;
		int identifier = 0;
		int datatypeIdentifier = 0;
		std::string datatypeName;
		int appTagIdentifier = 0;
		std::string appTagName;
		int structure = 0;
		std::string name;
		std::string description;
		std::string defaultValue;
		int engUnitIdentifier = 0;
		std::string engUnitName;
		int internalUseOnly = 0;
		bool secret = false; ///< the values of the parameter are never shown, only taken
	};

	Properties properties;

	static const char* const SECRET;
		/// The member of the secret flag, the one member that a PUT writes.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// Writes the node (empty path) or only its member of that name as the document's root; a name that
		/// is no member throws Entity::NoMemberException with nothing written. The head always carries the display name and the type. Texts are
		/// handed over as they are: every writer escapes what its format needs.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_AppsAppProperty_INCLUDED
