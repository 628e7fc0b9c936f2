//
// ApAppChild.h
//
// The base of the rows that belong to an app.
//

#ifndef ZT_BACnetApps_Entity_ApAppChild_INCLUDED
#define ZT_BACnetApps_Entity_ApAppChild_INCLUDED

#include "ZT_BACnetApps/Entity/Ap.h"
#include "ZT_BACnetApps/Entity/ApParentLink.h"

namespace ZT {
namespace Apps {
namespace Entity {

class ApApp;

template <class Child>
class ApChildMap;

class ApAppChild: public Ap
	/// The base of the rows whose column 1 is "id_ap_app" (the app's properties and instances),
	/// with the link to the parent app row.
{
public:
	static constexpr int _COL_ID_AP_APP = 1;

	explicit ApAppChild(bool isNew);
		/// A row without parent link (absent, owning).

	ApAppChild(const ApAppChild& other);
	ApAppChild& operator=(const ApAppChild& other);

	~ApAppChild() override;
		/// Deletes the parent object when the row owns one.

	void setApApp(ApApp* pApp);
		/// Links the row to pApp without taking it over: "id_ap_app" gets the app's current key
		/// (temporary or real), and the app is never deleted or reloaded through this row. With
		/// null the link becomes absent; "id_ap_app" keeps its value, so the next getApApp()
		/// loads the app from the database.

	ApApp* retrieveApApp();
		/// The linked app as it is when it was given; otherwise (re)reads the app row named by
		/// "id_ap_app" into an object the row owns (without its children). Null when the column is
		/// empty or negative (the app is not inserted yet) or when there is no such row.

	ApApp* getApApp();
		/// The linked app, loading it first when there is none.

	int getIdApApp() const;
		/// Column "id_ap_app"; Poco's conversion exception when it is empty.

private:
	template <class Child>
	friend class ApChildMap;

	ApParentLink<ApApp> _parentLink;
};

} } } // namespace ZT::Apps::Entity

#endif // ZT_BACnetApps_Entity_ApAppChild_INCLUDED
