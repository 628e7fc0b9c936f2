//
// TovakSystemServiceLoRaWANRegion.h
//
// A region of the LoRaWAN network server's radio tables.
//

#ifndef ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRegion_INCLUDED
#define ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRegion_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace BACnetWS {

struct TovakSystemServiceLoRaWANRegion
	/// A row of the table region: a radio region and whether the network server supports it.
{
	struct Properties
	{
		int idRegion = 0;
		std::string name;
		unsigned int supported = 0;
	};

	Properties properties;

	std::string key() const;
		/// The decimal id_region, which names the row in a path.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& property) const;
		/// The whole row as an Object (display name: the region's name), or with a property only that property
		/// as the document's root.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRegion_INCLUDED
