//
// ApAppInstance.h
//
// The REST form of a row of ap_app_instance.
//

#ifndef ZT_TovakWeb_Entity_ApAppInstance_INCLUDED
#define ZT_TovakWeb_Entity_ApAppInstance_INCLUDED

#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApAppInstance: public RowClass<ApAppInstance, ZT::Apps::Entity::ApAppInstance>
	/// An app instance of a controller as the REST service shows and takes it: node type
	/// "4242-APPS-APP-INSTANCE", named by its key, shown by its name; program and scheduler may be NULL.
{
public:
	ApAppInstance();
		/// An empty row, not marked new, with a temporary key.

	~ApAppInstance() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApAppInstance_INCLUDED
