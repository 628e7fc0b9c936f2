//
// NotificationPeripheralCommand.h
//
// A command for buses.
//

#ifndef ZT_Peripherals_NotificationPeripheralCommand_INCLUDED
#define ZT_Peripherals_NotificationPeripheralCommand_INCLUDED

#include "ZT_Peripherals/BusType.h"

#include "ZT_Utility/Notification.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {

class NotificationPeripheralCommand: public ZT::Utility::Notification
	/// A command (action PERIPHERAL_COMMAND) for the buses named by id, or, without ids, for every
	/// bus of the named kinds. A bus answers with a copy whose command is 7000.
{
public:
	NotificationPeripheralCommand(int command, const std::vector<int>& busIds, const std::vector<BUS_TYPE>& busTypes,
		const std::string& argument, Poco::NotificationQueue* replyQueue, Poco::Event* event);
		/// Action PERIPHERAL_COMMAND with the given reply queue and event; both counts 0.

	NotificationPeripheralCommand(const NotificationPeripheralCommand& other);
		/// Copies every field, the reply queue and the event, under a new unique id.

	int command;
		/// The command code, interpreted by the buses.

	std::vector<BUS_TYPE> busTypes;
		/// The bus kinds addressed when busIds is empty.

	std::vector<int> busIds;
		/// The dv_bus ids addressed; the peripheral manager fills it from busTypes.

	std::string argument;
		/// The command's argument text.

	int deliveredCount;
		/// The number of buses the peripheral manager put the command on.

	int modifications;
		/// In an answer: the number of configuration changes the bus made.

	std::string resultText;

protected:
	~NotificationPeripheralCommand() override;

private:
	NotificationPeripheralCommand& operator=(const NotificationPeripheralCommand&) = delete;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationPeripheralCommand_INCLUDED
