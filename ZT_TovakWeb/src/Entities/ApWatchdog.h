//
// ApWatchdog.h
//
// The REST form of a row of ap_watchdog.
//

#ifndef ZT_TovakWeb_Entity_ApWatchdog_INCLUDED
#define ZT_TovakWeb_Entity_ApWatchdog_INCLUDED

#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApWatchdog: public RowClass<ApWatchdog, ZT::Apps::Entity::ApWatchdog>
	/// The watchdog setting of a controller as the REST service shows and takes it: node type
	/// "4242-AP-WATCHDOG", named by its key, shown by its name.
{
public:
	ApWatchdog();
		/// An empty row, not marked new, with a temporary key.

	~ApWatchdog() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApWatchdog_INCLUDED
