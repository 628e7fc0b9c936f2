//
// Db.cpp
//

#include "ZT_Utility/Data/Ent/Db.h"

namespace ZT {
namespace Utility {
namespace Data {
namespace Ent {

Db::Db(bool isNew):
	Entity(isNew)
{
}

Db::~Db() = default;

void Db::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} // namespace Ent
} // namespace Data
} // namespace Utility
} // namespace ZT
