//
// NotificationApduGw.cpp
//

#include "ZT_Peripherals/NotificationApduGw.h"

namespace ZT {
namespace Peripherals {

// Starts a gateway notification whose cmd is built from the action passed in.
NotificationApduGw::NotificationApduGw(DataApduGwCmd::Action action):
	cmd(action)
{
}

NotificationApduGw::~NotificationApduGw()
{
}

} } // namespace ZT::Peripherals
