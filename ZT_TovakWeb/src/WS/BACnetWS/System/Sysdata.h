//
// Sysdata.h
//
// The system data node (.data): the controller's data as a tree of links.
//

#ifndef ZT_TovakWeb_Sysdata_INCLUDED
#define ZT_TovakWeb_Sysdata_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <tuple>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Sysdata
	/// The .data node: the trend logs of the controller's own device as "histories", an empty
	/// "events" list and under "nodes" the lists "protocol", "device" and "object" that link into
	/// the .bacnet and .blt trees. Built, written and destroyed within one request.
{
	using Link = std::tuple<std::string, std::string, std::string>;
		/// A Link element: its name, its displayName and its target.

	using Node = std::tuple<std::string, std::vector<Link>>;
		/// A List element under "nodes": its name and its links.

	struct Properties
	{
		int databaseRevision = 1;
		std::vector<Link> histories;
		std::vector<std::string> events;
			/// Never filled: "events" is always written empty.
		std::vector<Node> nodes;
	};

	Sysdata();
	~Sysdata();

	void markup(ZT::BACnet::WS::MarkupFactory& writer, bool, bool namespaceFlag, const std::string& child,
		const std::string& subNode) const;
		/// Writes the whole node (child empty), one of its children "database-revision",
		/// "histories", "events" or "nodes", with subNode one link of "histories" or one list under
		/// "nodes". A selected child is the whole document and carries the namespace flag; a child
		/// that names none of the four writes nothing, a subNode that names no list the "not-found"
		/// List with error 9.

	bool names(const std::string& child, const std::string& subNode) const;
		/// Whether child and subNode name the node or one of its elements: a subNode only below
		/// "histories" (one of its links) and "nodes" (one of its lists), for the two values and
		/// "events" nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Sysdata_INCLUDED
