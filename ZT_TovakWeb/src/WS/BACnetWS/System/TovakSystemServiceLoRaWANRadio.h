//
// TovakSystemServiceLoRaWANRadio.h
//
// The rows of the LoRaWAN network server's radio tables: regions, their data rates and data-rate offsets.
//

#ifndef ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRadio_INCLUDED
#define ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRadio_INCLUDED

#include <Poco/Nullable.h>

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

#endif // ZT_TovakWeb_BACnetWS_TovakSystemServiceLoRaWANRadio_INCLUDED
