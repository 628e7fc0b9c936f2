//
// Ap.cpp
//

#include "ZT_BACnetApps/Entity/Ap.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Keeps a row's key in two places, _pk and column 0, and writes both together.
Ap::Ap(bool isNew):
	ZT::Utility::Data::Entity(isNew)
{
}

Ap::~Ap()
{
}

void Ap::storeKey(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} } } // namespace ZT::Apps::Entity
