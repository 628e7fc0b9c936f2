//
// TovakSystemServiceLoRaWANDatarateOffset.h
//
// A data-rate offset of the LoRaWAN network server's radio tables.
//

#ifndef ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarateOffset_INCLUDED
#define ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarateOffset_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace BACnetWS {

struct TovakSystemServiceLoRaWANDatarateOffset
	/// A row of the table datarate_offset: for a data rate and an RX1 data-rate offset, the data rate at
	/// that offset.
{
	struct Properties
	{
		int idDatarate = 0;
		int rx1DrOffset = 0;
		int idDatarateAtOffset = 0;
	};

	Properties properties;

	std::string key() const;
		/// id_datarate and rx1_dr_offset in decimal, joined by a comma (data rate 3 at offset 1: "3,1").

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& property) const;
		/// The whole row as an Object, or with a property only that property as the document's root.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANDatarateOffset_INCLUDED
