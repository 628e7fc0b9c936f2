//
// BnGw.h
//
// The REST form of a row of bn_gw.
//

#ifndef ZT_TovakWeb_Entity_BnGw_INCLUDED
#define ZT_TovakWeb_Entity_BnGw_INCLUDED

#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnGw: public ZT::BACnet::Entity::BnGw
	/// A BACnet gateway as the REST service shows and takes it: node type "4242-BACNET-GATEWAY", named
	/// by its key, shown with its name. A body may carry the devices behind it under "devices".
{
public:
	BnGw();
		/// An empty row, not marked new, with a temporary key.

	~BnGw() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::BACnet::Entity::BnGw& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::BACnet::Entity::BnGw& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false when it does not parse.
	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::BACnet::Entity::BnGw& row,
		RowWrapper::Keys& keys);
		/// Reads a row nested in a parent's body.

	static bool parseXML(const std::string& body, ZT::BACnet::Entity::BnGw& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false when it does not parse.
	static bool parseXML(Poco::XML::NodeIterator& it, ZT::BACnet::Entity::BnGw& row, RowWrapper::Keys& keys);
		/// Reads the row at the iterator's node and below, and leaves the iterator after that subtree.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnGw_INCLUDED
