//
// TovakSystemPostHandlerHelper.h
//
// The writers of the system area.
//

#ifndef ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED
#define ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_TovakWeb/WS/BACnetWS/PeripherialCommand.h"

#include <string>
#include <tuple>

namespace ZT {
namespace Apps {
namespace Entity {
class ApWatchdogShutdownMethod;
} } // namespace Apps::Entity
namespace TovakWeb {
namespace BACnetWS {

class TovakSystemPostHandlerHelper: public BaseHandlerHelper
	/// Changes system settings for the write handlers.
{
public:
	TovakSystemPostHandlerHelper();
	~TovakSystemPostHandlerHelper() override;

	static constexpr int SOFTWARE_WATCHDOG_TYPE = 1;
		/// The shut-down method type of the systemd software watchdog.

	static bool isSoftwareWatchdogStorable(const ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// True when the row can be stored as it is: it has a type, and a software-watchdog row has a
		/// heartbeat from 0 to SoftwareWatchdogUnit::MAX_HEARTBEAT_MS. The writers check it before the store.

	static void processPeripheralCommandJSON(const std::string& body, std::tuple<bool, PeripherialCommand>& result);
		/// Reads a peripheral command from a JSON body: "cmd", "table-name", "row-identifier" and
		/// "bus-identifier", each optional (the node's default when absent); "null" is a command with every
		/// default. Element 0 false (logged, definition 3042) for a body that is no JSON object or a member
		/// that is no integer; element 1 is then left as it was.

	static bool setLinuxSoftwareWatchdog(const ZT::Apps::Entity::ApWatchdogShutdownMethod& row);
		/// Sets the heartbeat of a software-watchdog row as the WatchdogSec of the daemon's unit (0 switches
		/// the watchdog off) and reloads systemd; rows of other types change nothing. Throws
		/// Poco::InvalidAccessException "Can not convert empty value." for a row without type. False, logged
		/// on the console, when the heartbeat is out of range or the unit could not be changed.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_TovakSystemPostHandlerHelper_INCLUDED
