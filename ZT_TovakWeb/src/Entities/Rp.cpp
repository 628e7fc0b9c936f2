//
// Rp.cpp
//

#include "ZT_TovakWeb/Entities/Rp.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

Rp::Rp(bool isNew):
	Entity(isNew)
{
}

Rp::~Rp() = default;

void Rp::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} } } // namespace ZT::TovakWeb::Entity
