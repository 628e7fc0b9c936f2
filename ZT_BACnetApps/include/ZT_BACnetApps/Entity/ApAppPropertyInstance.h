//
// ApAppPropertyInstance.h
//
// A row of ap_app_property_instance.
//

#ifndef ZT_BACnetApps_Entity_ApAppPropertyInstance_INCLUDED
#define ZT_BACnetApps_Entity_ApAppPropertyInstance_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"
#include "ZT_BACnetApps/Entity/ApParentLink.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
class ValueContainer;
}

namespace Apps {
namespace Entity {

class ApAppInstance;

template <class Child>
class ApChildMap;

class ApAppPropertyInstance: public Ap
	/// The value of one app property in one app instance, in the stored text form of a BACnet
	/// value, with the link to its instance row.
{
public:
	static constexpr int _COL_ID_AP_APP_PROPERTY_INSTANCE = 0;
	static constexpr int _COL_ID_AP_APP_INSTANCE = 1;
	static constexpr int _COL_ID_AP_APP_PROPERTY = 2;
	static constexpr int _COL_VALUE = 3;

	static const std::vector<const std::string*> _colNames;
		/// The columns of ap_app_property_instance in index order.

	explicit ApAppPropertyInstance(bool isNew = false);
		/// A new row (no defaults) or an empty object to read a row into; no parent link.

	ApAppPropertyInstance(const ApAppPropertyInstance& other);
	ApAppPropertyInstance& operator=(const ApAppPropertyInstance& other);

	~ApAppPropertyInstance() override;
		/// Deletes the parent object when the row owns one.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and column 0.

	int retrieve(int key, ZT::Utility::Data::EntityServer& server);
		/// Reads the row with the key; the server keeps the key condition. Returns the rows read.

	void setValue(const ZT::BACnet::ValueContainer& value);
		/// Stores the container's stored text form in "value" ("NULL" for a container without a
		/// value), marked modified when it changes.

	void setValue(const std::string& value);
		/// Stores the text in "value" (an empty text as an empty string, not NULL), marked
		/// modified when it changes.

	void setApAppInstance(ApAppInstance* pInstance);
		/// Links the row to pInstance without taking it over; "id_ap_app_instance" gets the
		/// instance's current key. With null the link becomes absent and the column keeps its
		/// value.

	ApAppInstance* retrieveApAppInstance();
		/// The linked instance as it was given; otherwise (re)reads the instance row named by
		/// "id_ap_app_instance" into an object the row owns (without its children). Null when the
		/// column is empty or negative or when there is no such row.

	ApAppInstance* getApAppInstance();
		/// The linked instance, loading it first when there is none.

	int getIdApAppPropertyInstance() const;
	int getIdApAppInstance() const;
	int getIdApAppProperty() const;
		/// Columns 0, 1 and 2; Poco's conversion exception when the column is empty.

private:
	template <class Child>
	friend class ApChildMap;

	ApParentLink<ApAppInstance> _parentLink;
};

} } } // namespace ZT::Apps::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::Apps::Entity::ApAppPropertyInstance)

#endif // ZT_BACnetApps_Entity_ApAppPropertyInstance_INCLUDED
