//
// BACnetScope.h
//
// A scope of the .bacnet tree: the BACnet network the controller sits on.
//

#ifndef ZT_TovakWeb_BACnetScope_INCLUDED
#define ZT_TovakWeb_BACnetScope_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetDevice.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetScope
	/// The node of a scope (".local") with the devices that answered its Who-Is, unless the
	/// listing left them out (truncated). A value record that lives for one request.
{
public:
	struct Properties
	{
		std::string name;
		std::vector<BACnetDevice> devices;
		bool truncated = false;
			/// The devices were left out.
	};

	BACnetScope();
	~BACnetScope();

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool first, bool namespaceFlag);
		/// Writes the Collection element with its devices; the first flag is not used.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetScope_INCLUDED
