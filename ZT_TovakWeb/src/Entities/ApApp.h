//
// ApApp.h
//
// The REST form of a row of ap_app.
//

#ifndef ZT_TovakWeb_Entity_ApApp_INCLUDED
#define ZT_TovakWeb_Entity_ApApp_INCLUDED

#include "ZT_BACnetApps/Entity/ApApp.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApApp: public RowClass<ApApp, ZT::Apps::Entity::ApApp>
	/// An app of the catalogue as the REST service shows and takes it: node type "4242-APPS-APP", named
	/// by its key, shown by its name.
{
public:
	ApApp();
		/// An empty row, not marked new, with a temporary key.

	~ApApp() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApApp_INCLUDED
