//
// ApApp.h
//
// A row of ap_app.
//

#ifndef ZT_BACnetApps_Entity_ApApp_INCLUDED
#define ZT_BACnetApps_Entity_ApApp_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"
#include "ZT_BACnetApps/Entity/ApAppInstance.h"
#include "ZT_BACnetApps/Entity/ApAppProperty.h"
#include "ZT_BACnetApps/Entity/ApChildMap.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Apps {
namespace Entity {

class ApApp: public Ap
	/// One app of the catalogue: its vendor and number (which select the code that runs it), its
	/// type (1 a module of the daemon, 2 an app of the app manager) and name, with its instances
	/// and its properties, which it loads on demand or which the caller adds.
{
public:
	static constexpr int _COL_ID_AP_APP = 0;
	static constexpr int _COL_ID_VENDOR = 1;
	static constexpr int _COL_APP_ID = 2;
	static constexpr int _COL_TYPE = 3;
	static constexpr int _COL_NAME = 4;
	static constexpr int _COL_DESCRIPTION = 5;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_app in index order.

	explicit ApApp(bool isNew = false);
		/// A new row with the defaults of init() or an empty object to read a row into.

	ApApp(const ApApp& other);
		/// Copies the row with its instances and properties; those linked to other are linked to
		/// the copy.

	ApApp& operator=(const ApApp& other);

	~ApApp() override;
		/// Deletes the instances and properties it holds.

	void init(bool isNew);
		/// Sets the column count; a new row gets 0 in "id_vendor", "app_id" and "type", each
		/// marked modified.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0, and writes the key into "id_ap_app" of every instance and
		/// then every property held (marked modified), so that they follow an inserted app.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the app, then its instances, then its properties, each in ascending map-key
		/// order; keys, when given, receives the pairs of inserted rows in that order. One level
		/// deep: the property instances held by the instances are not written. Returns the sum of
		/// the entity engine's results.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key; the server keeps the key condition. Returns the rows read.

	int retrieveApAppInstances(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values);
		/// (Re)loads the instances of this app from the main database, narrowed by the optional
		/// condition (SQL of the caller, one "?" per value) and its values. Returns the rows read;
		/// with none the map is absent.

	std::map<int, ApAppInstance>* getApAppInstances();
		/// The instances, loading them first while the map is absent; null when there are none.

	ApAppInstance* findApAppInstance(int key);
		/// The instance stored under the key (loading as above), or null.

	int retrieveApAppProperties(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values);
		/// As retrieveApAppInstances() for the properties.

	std::map<int, ApAppProperty>* getApAppProperty();
		/// As getApAppInstances() for the properties.

	ApAppProperty* findApAppProperty(int key);
		/// As findApAppInstance() for the properties.

	void addAppInstance(ApAppInstance& row);
		/// Marks row new (only while its key is temporary), links it to this app and stores a
		/// copy under its current key, replacing a row stored there.

	void addProperty(ApAppProperty& row);
		/// As addAppInstance() for a property.

	int getIdApApp() const;
		/// Column "id_ap_app"; Poco's conversion exception when it is empty.

private:
	ApChildMap<ApAppInstance> _instances;
	ApChildMap<ApAppProperty> _properties;
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApApp)

#endif // ZT_BACnetApps_Entity_ApApp_INCLUDED
