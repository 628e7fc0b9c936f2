//
// ApAppInstance.h
//
// The REST form of a row of ap_app_instance.
//

#ifndef ZT_TovakWeb_Entity_ApAppInstance_INCLUDED
#define ZT_TovakWeb_Entity_ApAppInstance_INCLUDED

#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApAppInstance: public ZT::Apps::Entity::ApAppInstance
	/// An app instance of a controller as the REST service shows and takes it: node type
	/// "4242-APPS-APP-INSTANCE", named by its key, shown by its name; program and scheduler may be NULL.
{
public:
	ApAppInstance();
		/// An empty row, not marked new, with a temporary key.

	~ApAppInstance() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::Apps::Entity::ApAppInstance& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::Apps::Entity::ApAppInstance& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false (log 3042) when it does not parse.

	static bool parseXML(const std::string& body, ZT::Apps::Entity::ApAppInstance& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false (log 3042) when it does not parse.

	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::Apps::Entity::ApAppInstance& row,
		RowWrapper::Keys& keys);
		/// Reads a row from a JSON value: a member of a nested collection of a parent's body.

	static bool parseXML(Poco::XML::NodeIterator& it, ZT::Apps::Entity::ApAppInstance& row, RowWrapper::Keys& keys);
		/// Reads a row from the iterator's element and its subtree: a row nested in a parent's body.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApAppInstance_INCLUDED
