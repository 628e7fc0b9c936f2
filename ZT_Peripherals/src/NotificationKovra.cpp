//
// NotificationKovra.cpp
//

#include "NotificationKovra.h"

namespace ZT {
namespace Peripherals {

// Puts a register request into its empty state; init() restores the constructor's values for
// another use, apart from registerNr, offset and count.
NotificationKovra::NotificationKovra():
	command(0),
	deviceInstance(-1),
	macAddress(-1),
	serialAddress(-1),
	registerNr(0),
	offset(0),
	count(0)
{
	init();
}

NotificationKovra::~NotificationKovra()
{
}

void NotificationKovra::init()
{
	command = 0;
	deviceInstance = -1;
	macAddress = -1;
	serialAddress = -1;
	data.resize(0);
}

} } // namespace ZT::Peripherals
