//
// Bn.cpp
//

#include "ZT_BACnet/Entity/Bn.h"

namespace ZT {
namespace BACnet {
namespace Entity {

// Base of the device and object rows, which also reads a row's integer key from its first column,
// converting other types.
Bn::Bn(bool isNew):
	ZT::Utility::Data::Entity(isNew)
{
}

Bn::~Bn() = default;

int Bn::keyOf(const ZT::Utility::Data::Entity& row)
{
	const Poco::Dynamic::Var& key = row.vars.at(0);
	if (key.type() == typeid(int))
		return key.extract<int>();
	return key.convert<int>();
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
