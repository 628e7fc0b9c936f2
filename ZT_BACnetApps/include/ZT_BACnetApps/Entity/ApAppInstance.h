//
// ApAppInstance.h
//
// A row of ap_app_instance.
//

#ifndef ZT_BACnetApps_Entity_ApAppInstance_INCLUDED
#define ZT_BACnetApps_Entity_ApAppInstance_INCLUDED

#include "ZT_BACnetApps/Entity/ApAppChild.h"
#include "ZT_BACnetApps/Entity/ApAppPropertyInstance.h"
#include "ZT_BACnetApps/Entity/ApChildMap.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class ApAppInstance: public ApAppChild
	/// One instance of an app on a controller, with its start flags and the values of its
	/// properties (property instances), which it loads on demand or which the caller adds.
	/// The daemon's start-up modules are instance 1 of the system-module apps.
{
public:
	static constexpr int _COL_ID_AP_APP_INSTANCE = 0;
	static constexpr int _COL_ID_DV_CONTROLLER = 2;
	static constexpr int _COL_INSTANCE_NR = 3;
	static constexpr int _COL_NAME = 4;
	static constexpr int _COL_START_AT_STARTUP = 5;
	static constexpr int _COL_START_NOW = 6;
	static constexpr int _COL_ID_BN_PROGRAM = 7;
	static constexpr int _COL_ID_BN_SCHEDULER = 8;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_app_instance in index order.

	explicit ApAppInstance(bool isNew = false);
		/// A new row with the defaults of init() or an empty object to read a row into.

	ApAppInstance(const ApAppInstance& other);
		/// Copies the row with its property instances; those linked to other are linked to the copy.

	ApAppInstance& operator=(const ApAppInstance& other);

	~ApAppInstance() override;
		/// Deletes the property instances it holds.

	void init(bool isNew);
		/// Sets the column count; a new row gets controller 1, instance number 1 and both start
		/// flags false, each marked modified.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0, and writes the key into "id_ap_app_instance" of every
		/// property instance held (marked modified), so that they follow an inserted instance.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the instance, then its property instances in ascending map-key order; keys, when
		/// given, receives the pairs of inserted rows in that order. Returns the sum of the entity
		/// engine's results.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key; the server keeps the key condition. Returns the rows read.

	int retrieveApAppPropertyInstances(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values);
		/// (Re)loads the property instances of this instance from the main database, narrowed by
		/// the optional condition (SQL of the caller, one "?" per value) and its values. Returns
		/// the rows read; with none the map is absent.

	std::map<int, ApAppPropertyInstance>* getApAppPropertyInstances();
		/// The property instances, loading them first while the map is absent; null when there
		/// are none.

	ApAppPropertyInstance* findApAppPropertyInstance(int key);
		/// The property instance stored under the key (loading as above), or null.

	void addPropertyInstance(ApAppPropertyInstance& row);
		/// Marks row new (only while its key is temporary), links it to this instance and stores
		/// a copy under its current key, replacing a row stored there.

	int getIdApAppInstance() const;
	int getIdDvController() const;
		/// Columns "id_ap_app_instance" and "id_dv_controller"; Poco's conversion exception when
		/// the column is empty.

	void setStartNow(bool startNow);
		/// Sets "start_now", marked modified when it changes.

private:
	ApChildMap<ApAppPropertyInstance> _propertyInstances;
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApAppInstance)

#endif // ZT_BACnetApps_Entity_ApAppInstance_INCLUDED
