//
// NotificationPortValue.cpp
//

#include "ZT_Peripherals/NotificationPortValue.h"

namespace ZT {
namespace Peripherals {

// Builds port value notifications with all three flags off; senders fill in action and ports.
NotificationPortValue::NotificationPortValue():
	failed(false),
	internalRead(false),
	doNotPublish(false)
{
}

NotificationPortValue::~NotificationPortValue()
{
}

} } // namespace ZT::Peripherals
