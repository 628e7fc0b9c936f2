//
// ApAppPropertyInstance.h
//
// The REST form of a row of ap_app_property_instance.
//

#ifndef ZT_TovakWeb_Entity_ApAppPropertyInstance_INCLUDED
#define ZT_TovakWeb_Entity_ApAppPropertyInstance_INCLUDED

#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApAppPropertyInstance: public RowClass<ApAppPropertyInstance, ZT::Apps::Entity::ApAppPropertyInstance>
	/// The value that an app instance gives to one parameter of its app, as the REST service shows and
	/// takes it: node type "4242-APPS-APP-PROPERTY-INSTANCE", named by its key. The value is typed by the
	/// parameter's data type and structure, looked up afresh from the row's "property-identifier", and
	/// goes through the stored-value codec both ways. The value of a secret parameter is never shown
	/// (error 41); it can still be written.
{
public:
	ApAppPropertyInstance();
		/// An empty row, not marked new, with a temporary key.

	~ApAppPropertyInstance() override;

	static const RowDescriptor& descriptor();
		/// The class's property table; "value" is written and stored by the class's hook.

	static void setTypedValue(ZT::Apps::Entity::ApAppPropertyInstance& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member);
		/// Encodes the request's value by its parameter's data type and structure and stores its text form: a
		/// primitive single value from the text, a constructed value or a list from the JSON member of a JSON
		/// body or else from the JSON document that the text holds. Throws when the row names no parameter
		/// or the text of a constructed value or list is no JSON.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApAppPropertyInstance_INCLUDED
