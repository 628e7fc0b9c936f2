//
// ApAppChild.cpp
//

#include "ZT_BACnetApps/Entity/ApAppChild.h"

#include "ZT_BACnetApps/Entity/ApApp.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Gives rows that belong to an app their link to it. _parentLink works with the column that holds
// the app's key, and every access passes it this row and that column.
ApAppChild::ApAppChild(bool isNew):
	Ap(isNew)
{
}

ApAppChild::ApAppChild(const ApAppChild& other) = default;

ApAppChild& ApAppChild::operator=(const ApAppChild& other) = default;

ApAppChild::~ApAppChild()
{
}

void ApAppChild::setApApp(ApApp* pApp)
{
	_parentLink.set(*this, pApp, _COL_ID_AP_APP);
}

ApApp* ApAppChild::retrieveApApp()
{
	return _parentLink.retrieve(*this, _COL_ID_AP_APP);
}

ApApp* ApAppChild::getApApp()
{
	return _parentLink.get(*this, _COL_ID_AP_APP);
}

int ApAppChild::getIdApApp() const
{
	// Reads the column, not the linked object; an empty column makes convert() throw.
	return vars[_COL_ID_AP_APP].convert<int>();
}

} } } // namespace ZT::Apps::Entity
