//
// BACnetDevice.h
//
// One BACnet device in the .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnetDevice_INCLUDED
#define ZT_TovakWeb_BACnetDevice_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetObject.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetDevice
	/// The node of one device: named by its instance number (or the path segment as requested,
	/// ".self" or ".this"), with its objects unless the listing left them out (truncated).
	/// A value record that lives for one request.
{
public:
	struct Properties
	{
		std::string name;
		std::string displayName;
			/// The device's object-name, read only with the metadata option.
		std::string error = "0";
			/// The BACnet/WS error number in decimal; "0" for none.
		std::string errorText;
		std::vector<BACnetObject> objects;
		bool truncated = false;
			/// The objects were left out.
	};

	BACnetDevice();
	~BACnetDevice();

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool first, bool namespaceFlag);
		/// Writes the Collection element with its objects; the first flag is not used.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetDevice_INCLUDED
