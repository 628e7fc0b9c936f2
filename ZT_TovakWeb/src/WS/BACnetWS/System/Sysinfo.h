//
// Sysinfo.h
//
// The system information node ".info" of the BACnet/WS root.
//

#ifndef ZT_TovakWeb_Sysinfo_INCLUDED
#define ZT_TovakWeb_Sysinfo_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/Types.h>

#include <string>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Sysinfo
	/// What a BACnet/WS client talks to: vendor, model, software version, the protocol version and
	/// revision implemented and the longest URI accepted. The values are fixed when the program is
	/// built; a node lives for one request.
{
	struct Properties
	{
		Poco::UInt32 vendorIdentifier;
		std::string vendorName;
		std::string modelName;
		std::string softwareVersion;
		Poco::UInt32 protocolVersion;
		Poco::UInt32 protocolRevision;
		Poco::UInt32 maxUri;
	};

	Sysinfo();
		/// Fills the properties with the values of this build.

	~Sysinfo();

	bool names(const std::string& property) const;
		/// Whether property names the node ("") or one of its values.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool namespaceFlag, const std::string& property) const;
		/// Writes the whole node (property empty) or the one property of that name (exact match).
		/// With namespaceFlag the node is the unnamed top element of the document; without it the
		/// node is the member ".info" of an enclosing element. A selected property is always the
		/// whole document; a name that matches none writes nothing.

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Sysinfo_INCLUDED
