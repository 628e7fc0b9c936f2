//
// Auth.h
//
// The authorization node ".auth" of the BACnet/WS root.
//

#ifndef ZT_TovakWeb_Auth_INCLUDED
#define ZT_TovakWeb_Auth_INCLUDED

#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Auth
	/// The authorization set-up of the REST service: the device's uuid (the audience of its
	/// tokens), its certificate, the pending certificate and key, the TLS switch, the internal
	/// token issuer, the external issuers, the accepted group uuids and the scope descriptions.
	///
	/// The node shows public material only: the pending key is always written empty, and the
	/// internal issuer's credentials are never shown (the row writes them empty with error 41).
	/// A node lives for one request.
{
	struct Properties
	{
		std::string devUuid;
		std::string devCert;
			/// The device certificate as PEM text; empty when there is none.
		std::string devCertPend;
			/// Never filled: the pending certificate is not shown.
		std::string devKeyPend;
			/// Never filled: a private key is not shown.
		ZT::TovakWeb::Entity::TkAuthInt authInt;
		ZT::TovakWeb::Entity::TkAuthExt authExt;
		std::vector<ZT::TovakWeb::Entity::TkAuthGroupUuid> groupUuids;
	};

	Auth();
		/// Empty texts, new empty rows, no group uuids.

	~Auth();

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool namespaceFlag, const std::string& item) const;
		/// Writes the whole node (item empty; the namespace flag makes it the top element) or the
		/// one item of that name, which is then the whole document. A name that matches no item
		/// writes nothing.

	static bool has(const std::string& item);
		/// The node lists an item of that name (the scope descriptions and the CA lists too,
		/// which are empty).

	Properties properties;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Auth_INCLUDED
