//
// OWFS.h
//
// A listing of the 1-Wire file system as a REST node.
//

#ifndef ZT_TovakWeb_OWFS_INCLUDED
#define ZT_TovakWeb_OWFS_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct OWFS
	/// One entry of the 1-Wire file system with the entries listed below it; written as a collection
	/// whose members are empty collections named by the listed entries.
{
	struct Properties
	{
		std::string name;
			/// The entry: one line of the reader's output.
		std::string value;
			/// Not used by the listings; never written.
		bool isDirectory = false;
			/// Not used by the listings; never written.
		std::vector<OWFS> children;
			/// The listed entries, in the reader's order.
	};

	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool root, const std::string& path) const;
		/// With an empty path the head, then one closed member per child; the closing call in every case.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_OWFS_INCLUDED
