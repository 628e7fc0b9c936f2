//
// ApWatchdogShutdownMethod.h
//
// The REST form of a row of ap_watchdog_shutdown_method.
//

#ifndef ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED
#define ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED

#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApWatchdogShutdownMethod: public RowClass<ApWatchdogShutdownMethod, ZT::Apps::Entity::ApWatchdogShutdownMethod>
	/// One escalation step of a watchdog as the REST service shows and takes it: node type
	/// "4242-AP-WATCHDOG-SHUTDOWN-METHOD", named and, having no name column, shown by its key.
{
public:
	ApWatchdogShutdownMethod();
		/// An empty row, not marked new, with a temporary key.

	~ApWatchdogShutdownMethod() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED
