//
// ApWatchdogShutdownMethod.h
//
// A row of ap_watchdog_shutdown_method.
//

#ifndef ZT_BACnetApps_Entity_ApWatchdogShutdownMethod_INCLUDED
#define ZT_BACnetApps_Entity_ApWatchdogShutdownMethod_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"
#include "ZT_BACnetApps/Entity/ApParentLink.h"

#include "ZT_Utility/Watchdog/ShutdownMethod.h"

#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class ApWatchdog;

template <class Child>
class ApChildMap;

class ApWatchdogShutdownMethod: public Ap
	/// One escalation step of a watchdog: its position ("order"), its kind and time-out, and the
	/// heartbeat and pins of a GPIO hardware watchdog, with the link to its watchdog row.
{
public:
	static constexpr int _COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD = 0;
	static constexpr int _COL_ID_AP_WATCHDOG = 1;
	static constexpr int _COL_ORDER = 2;
	static constexpr int _COL_TYPE = 3;
	static constexpr int _COL_HEARTBEAT_MS = 4;
	static constexpr int _COL_TIMOUT_SHUTDOWN_FAIL_MS = 5;
	static constexpr int _COL_GPIO_HEARTBEAT_HARD_RESET = 6;
	static constexpr int _COL_GPIO_ENABLE_HARD_RESET = 7;
	static constexpr int _COL_GPIO_ACTIVE_STATE = 8;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_watchdog_shutdown_method in index order.

	explicit ApWatchdogShutdownMethod(bool isNew = false);
		/// A new row (no defaults) or an empty object to read a row into; no parent link.

	ApWatchdogShutdownMethod(const ApWatchdogShutdownMethod& other);
	ApWatchdogShutdownMethod& operator=(const ApWatchdogShutdownMethod& other);

	~ApWatchdogShutdownMethod() override;
		/// Deletes the parent object when the row owns one.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key; the server keeps the key condition. Returns the rows read.

	void setApWatchdog(ApWatchdog* pWatchdog);
		/// Links the row to pWatchdog without taking it over; "id_ap_watchdog" gets the watchdog's
		/// current key. With null the link becomes absent and the column keeps its value.

	ApWatchdog* retrieveApWatchdog();
		/// The linked watchdog as it was given; otherwise (re)reads the watchdog row named by
		/// "id_ap_watchdog" into an object the row owns (without its steps). Null when the column
		/// is empty or negative or when there is no such row.

	ApWatchdog* getApWatchdog();
		/// The linked watchdog, loading it first when there is none.

	operator ZT::Utility::Watchdog::ShutdownMethod() const;
		/// The step as an escalation step of the watchdog thread: the kind from "type" (which gives
		/// the step its service), then the service's heartbeat period, the step's time-out, and the
		/// service's heartbeat pin, enable pin and active level (0 low, any other value high).
		/// Every one of these columns is converted to an int, also when the kind has no service
		/// to take it; an empty column raises Poco::InvalidAccessException, a value that is no
		/// int Poco's conversion exception.

	int getIdApWatchdogShutdownMethod() const;
		/// Column "id_ap_watchdog_shutdown_method"; Poco's conversion exception when it is empty.

	void setGpioActiveState(int activeState);
		/// Sets "gpio_active_state", marked modified when it changes.

private:
	template <class Child>
	friend class ApChildMap;

	ApParentLink<ApWatchdog> _parentLink;
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApWatchdogShutdownMethod)

#endif // ZT_BACnetApps_Entity_ApWatchdogShutdownMethod_INCLUDED
