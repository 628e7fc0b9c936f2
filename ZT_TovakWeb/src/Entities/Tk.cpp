//
// Tk.cpp
//

#include "ZT_TovakWeb/Entities/Tk.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Starts the tk_ row classes; setPK writes the key to both _pk and column 0.
Tk::Tk(bool isNew):
	Entity(isNew)
{
}

Tk::~Tk() = default;

void Tk::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(0, Poco::Dynamic::Var(key), markModified);
}

} } } // namespace ZT::TovakWeb::Entity
