//
// CommandCallback.cpp
//

#include "Watson_IOTP/CommandCallback.h"

namespace Watson_IOTP {

CommandCallback::~CommandCallback()
{
}

} // namespace Watson_IOTP
