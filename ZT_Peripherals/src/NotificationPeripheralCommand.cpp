//
// NotificationPeripheralCommand.cpp
//

#include "ZT_Peripherals/NotificationPeripheralCommand.h"

namespace ZT {
namespace Peripherals {

// Carries one command to buses chosen by id or by type, with an optional reply queue and event.
// The router counts the buses it reaches in deliveredCount.
NotificationPeripheralCommand::NotificationPeripheralCommand(int command, const std::vector<int>& busIds,
	const std::vector<BUS_TYPE>& busTypes, const std::string& argument, Poco::NotificationQueue* replyQueue, Poco::Event* event):
	Notification(PERIPHERAL_COMMAND, UNDEFINED, replyQueue, event),
	command(command),
	busTypes(busTypes),
	busIds(busIds),
	argument(argument),
	deliveredCount(0),
	modifications(0)
{
}

// The base is built anew, so the copy has its own reference count, while responseQueue and pEvent
// point to the same objects as before.
NotificationPeripheralCommand::NotificationPeripheralCommand(const NotificationPeripheralCommand& other):
	Notification(other.action, other.action2, other.responseQueue, other.pEvent),
	command(other.command),
	busTypes(other.busTypes),
	busIds(other.busIds),
	argument(other.argument),
	deliveredCount(other.deliveredCount),
	modifications(other.modifications),
	resultText(other.resultText)
{
}

NotificationPeripheralCommand::~NotificationPeripheralCommand()
{
}

} } // namespace ZT::Peripherals
