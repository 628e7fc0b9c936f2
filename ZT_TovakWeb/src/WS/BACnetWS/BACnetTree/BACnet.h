//
// BACnet.h
//
// The root of the .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnet_INCLUDED
#define ZT_TovakWeb_BACnet_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetScope.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnet
	/// The node of /bacnetws/.bacnet: an unnamed Collection of the scopes. A value record that
	/// lives for one request.
{
public:
	struct Properties
	{
		std::vector<BACnetScope> scopes;
	};

	BACnet();
	~BACnet();

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool first, bool namespaceFlag);
		/// Writes the Collection element with its scopes; the first flag is not used.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnet_INCLUDED
