//
// TovakSystemServiceLoRaWANDatarate.h
//
// A data rate of the LoRaWAN network server's radio tables.
//

#ifndef ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarate_INCLUDED
#define ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarate_INCLUDED

#include <Poco/Nullable.h>

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace BACnetWS {

struct TovakSystemServiceLoRaWANDatarate
	/// A row of the table datarate: one data rate of a region, shown read-only.
{
	struct Properties
	{
		int idDatarate = 0;
		int idRegion = 0;
		int dr = 0;
		int upDown = 3;
			/// 1 uplink, 2 downlink, 3 both.
		int sf = 0;
		int bw = 0;
		std::string type;
		int bitRate = 0;
		int plSizeMRec = 0;
		int plSizeMNrc = 0;
		Poco::Nullable<double> minSnr;
	};

	Properties properties;

	std::string key() const;
		/// The decimal id_datarate, which names the row in a path.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& property) const;
		/// The whole row as an Object, or with a property only that property as the document's root.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarate_INCLUDED
