//
// Dv.cpp
//

#include "ZT_Peripherals/Entity/Dv.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

Dv::Dv(bool isNew):
	ZT::Utility::Data::Entity(isNew)
{
}

Dv::~Dv() = default;

void Dv::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
