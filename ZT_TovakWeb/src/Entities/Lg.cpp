//
// Lg.cpp
//

#include "ZT_TovakWeb/Entities/Lg.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Base row that keeps its key at hand.
Lg::Lg(bool isNew):
	Entity(isNew)
{
}

Lg::~Lg() = default;

void Lg::setPK(int key, bool markModified)
{
	// Member and column 0 must hold the same key.
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} } } // namespace ZT::TovakWeb::Entity
