//
// CommandCallback.h
//
// The receiver of a gateway client's commands.
//

#ifndef Watson_IOTP_CommandCallback_INCLUDED
#define Watson_IOTP_CommandCallback_INCLUDED

#include "Watson_IOTP/Command.h"

namespace Watson_IOTP {

class CommandCallback
	/// Gets each command for the gateway or its devices, on the MQTT client's own thread: an
	/// implementation returns quickly and guards what it shares.
{
public:
	virtual ~CommandCallback();

	virtual void processCommand(const Command& command) = 0;
};

} // namespace Watson_IOTP

#endif // Watson_IOTP_CommandCallback_INCLUDED
