//
// Root.h
//
// The root document of the BACnet/WS tree, /bacnetws.
//

#ifndef ZT_TovakWeb_Root_INCLUDED
#define ZT_TovakWeb_Root_INCLUDED

#include "WS/BACnetWS/System/Sysinfo.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Root
	/// The entry document of the REST tree: the complete ".info" node, then every other top-level
	/// node as a truncated child without content, which a client reads at that child's own path.
	/// The list of children is fixed; a node lives for one request.
{
	struct Properties
	{
		Sysinfo sysinfo;
		bool safeMode = false;
			///< The daemon runs in safe mode: the areas it does not serve then are left out.
	};

	Root();
	~Root();

	void markup(ZT::BACnet::WS::MarkupFactory& factory) const;
		/// Writes the whole document. No query option changes it; the writer alone carries the
		/// representation, the compression and the metadata categories.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Root_INCLUDED
