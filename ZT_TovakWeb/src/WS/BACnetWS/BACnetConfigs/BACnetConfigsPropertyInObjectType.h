//
// BACnetConfigsPropertyInObjectType.h
//
// One entry of the BACnet property catalogue (a property type in an object type) as a REST node.
//

#ifndef ZT_TovakWeb_BACnetConfigsPropertyInObjectType_INCLUDED
#define ZT_TovakWeb_BACnetConfigsPropertyInObjectType_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct BACnetConfigsPropertyInObjectType
	/// A row of bn_properties_in_object joined with the names of its object type, property type, data
	/// type and tag data type, its codes also in words: node type "4242-BACNET-PROPERTY-IN-OBJECT-TYPE",
	/// named by the catalogue key, shown by the property type's name. Read only. A NULL column arrives
	/// as 0 or the empty text.
{
	struct Properties
	{
		int objectIdentifier = 0;
		int propertyTypeIdentifier = 0;
		std::string objectName;
			/// The property type's name.
		int objectTypeIdentifier = 0;
		std::string objectTypeName;
		std::string propertyAccess;
			/// optional as a word: required, optional or proprietary, and the access.
		int emptyAllowed = 0;
		int dataTypeIdentifier = 0;
			/// Below 1000 a primitive application type, from 1000 on a constructed type.
		std::string dataTypeName;
		int tag = 0;
		std::string tagDataTypeName;
		int tagStructure = 0;
			/// 0 single value, 1 array, 2 list.
		std::string tagStructureName;
		int listRequestTypes = 0;
		std::string description;
		int managedInternally = 0;
		std::string managedInternallyName;
		std::string defaultValue;
		int portConnect = 0;
			/// 1 when a peripheral port may be bound to a property of this kind.
	};

	static std::string accessWord(int optional);
		/// "required-no-access" ... "proprietary-read-and-write" for 0 to 11, else "not-supported".
	static std::string structureWord(int tagStructure);
		/// "Single value", "Array", "List" for 0 to 2, else "".
	static std::string managedWord(int managedInternally);
		/// "no", "on-read", "on-write", "on-read-and-write", "not-implemented" for 0 to 4, else
		/// "not-supported".

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the Object (root flag root) with its 19 members; with the name of a member
		/// only that member, as the document's root; any other path throws Entity::NoMemberException with nothing written. With metadata asked
		/// for, the head carries display name and type and the three identifier members their links.
		/// "data-type-definition-link" is Null for a primitive data type, else the Link to its definition.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetConfigsPropertyInObjectType_INCLUDED
