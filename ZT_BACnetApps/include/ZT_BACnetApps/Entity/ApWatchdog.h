//
// ApWatchdog.h
//
// A row of ap_watchdog.
//

#ifndef ZT_BACnetApps_Entity_ApWatchdog_INCLUDED
#define ZT_BACnetApps_Entity_ApWatchdog_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"
#include "ZT_BACnetApps/Entity/ApChildMap.h"
#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Watchdog/Parameters.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class ApWatchdog: public Ap
	/// The watchdog of a controller: whether it is active, the seconds between two rounds of
	/// sanity requests and the seconds within which every watched worker must answer, with its
	/// escalation steps, which it loads on demand or which the caller adds. The daemon reads the
	/// active watchdog of its controller and converts it into the watchdog thread's parameters.
{
public:
	static constexpr int _COL_ID_AP_WATCHDOG = 0;
	static constexpr int _COL_ID_DV_CONTROLLER = 1;
	static constexpr int _COL_ACTIVE = 2;
	static constexpr int _COL_NAME = 3;
	static constexpr int _COL_DESCRIPTION = 4;
	static constexpr int _COL_FRECUENCY_SEC = 5;
	static constexpr int _COL_SUBSCRIBERS_TIMEOUT_SEC = 6;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_watchdog in index order.

	explicit ApWatchdog(bool isNew = false);
		/// A new row with the defaults of init() or an empty object to read a row into.

	ApWatchdog(const ApWatchdog& other);
		/// Copies the row with its steps; those linked to other are linked to the copy.

	ApWatchdog& operator=(const ApWatchdog& other);

	~ApWatchdog() override;
		/// Deletes the steps it holds.

	void init(bool isNew);
		/// Sets the column count; a new row gets the unsigned 30 in "frequency_sec" and 10 in
		/// "subscribers_timeout_sec", both marked modified.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0, and writes the key into "id_ap_watchdog" of every step held
		/// (marked modified), so that they follow an inserted watchdog.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the watchdog, then its steps in ascending map-key order; keys, when given,
		/// receives the pairs of inserted rows in that order. Returns the sum of the entity
		/// engine's results.

	int retrieve(int idController, ZT::Utility::Data::EntityServer& server, bool unused, bool activeOnly);
		/// Reads the watchdog row of the controller (with activeOnly, only a row whose "active" is
		/// not 0) and, when one was read, its steps. The server keeps the controller condition.
		/// Returns the watchdog rows read; two matching rows raise the data library's extraction
		/// exception.

	int retrieveApWatchdogShutdownMethods(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values);
		/// (Re)loads the steps of this watchdog from the main database in ascending "order",
		/// narrowed by the optional condition (SQL of the caller, one "?" per value) and its
		/// values. Returns the rows read; with none the map is absent.

	std::map<int, ApWatchdogShutdownMethod>* getApWatchdogShutdownMethods();
		/// The steps, loading them first while the map is absent; null when there are none.

	ApWatchdogShutdownMethod* findApWatchdogShutdownMethod(int key);
		/// The step stored under the key (loading as above), or null.

	void addAppWatchdogShutdownMethod(ApWatchdogShutdownMethod& row);
		/// Marks row new (only while its key is temporary), links it to this watchdog and stores a
		/// copy under its current key, replacing a step stored there.

	operator ZT::Utility::Watchdog::Parameters() const;
		/// The configuration of the watchdog thread: the interval and the answer time-out (both
		/// converted to unsigned seconds), the main database session, and every step held, converted,
		/// in ascending "order" (steps without an order first, equal orders by key). Raises
		/// Poco::InvalidAccessException for an empty timing or step column and Poco's conversion
		/// exceptions for values that do not convert (a negative interval, a text that is no number).

	int getIdApWatchdog() const;
	int getIdDvController() const;
		/// Columns "id_ap_watchdog" and "id_dv_controller"; Poco's conversion exception when the
		/// column is empty.

	void setDescription(const std::string& description);
		/// Sets "description", marked modified when it changes.

private:
	ApChildMap<ApWatchdogShutdownMethod> _shutdownMethods;
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApWatchdog)

#endif // ZT_BACnetApps_Entity_ApWatchdog_INCLUDED
