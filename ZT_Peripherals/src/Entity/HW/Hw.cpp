//
// Hw.cpp
//

#include "ZT_Peripherals/Entity/HW/Hw.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

// Common base of the hw_ rows: it fixes positions 1 to 4, so each derived column list must keep
// its key at 0 and these four next.
const int Hw::_COL_ID_PARENT = 1;
const int Hw::_COL_ID_DV_VENDOR = 2;
const int Hw::_COL_NAME = 3;
const int Hw::_COL_DESCRIPTION = 4;

Hw::Hw(bool isNew):
	ZT::Utility::Data::Entity(isNew)
{
}

Hw::~Hw() = default;

void Hw::setPK(int key, bool markModified)
{
	// The key is kept twice, in _pk and in column 0, and both must change together.
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT
