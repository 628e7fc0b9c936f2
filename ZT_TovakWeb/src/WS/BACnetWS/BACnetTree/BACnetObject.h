//
// BACnetObject.h
//
// One object of a BACnet device in the .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnetObject_INCLUDED
#define ZT_TovakWeb_BACnetObject_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetObject
	/// The node of one object of a device: named by its type and instance as in paths
	/// ("analog-input,3"), with its properties unless the listing left them out (truncated).
	/// A value record that lives for one request.
{
public:
	struct Properties
	{
		Poco::UInt32 instance = 0;
		std::string name;
			/// The type text, "," and the instance in decimal, as written in paths.
		std::string displayName;
			/// The object's object-name, read only with the metadata option.
		std::string objectType;
			/// The type as the stack names it, or its decimal number; not written, used to find the
			/// type number again.
		std::string error = "0";
			/// The BACnet/WS error number in decimal; "0" for none.
		std::string errorText;
		std::vector<BACnetObjectProperty> properties;
		bool truncated = false;
			/// The properties were left out.
	};

	BACnetObject();
	~BACnetObject();

	void reset();
		/// Clears everything but the instance and the type.

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool first, bool namespaceFlag);
		/// Writes the Object element with its properties; the first flag is not used. The
		/// properties' values are turned into the writer's form on the way.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetObject_INCLUDED
