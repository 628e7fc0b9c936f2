//
// BaseBoardReset.cpp
//

#include "BaseBoardReset.h"

#include "TovakBaseBoardSocket.h"

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <unistd.h>

namespace ZT {
namespace Tools {
namespace BbSocket {

using ZT::Utility::Hardware::TulGPIO;

namespace
{
	const unsigned int START_UP_US = 3000000;
	const unsigned int PULSE_US = 10000;

	unsigned int resetGpio()
	{
		// The reset getter ignores the socket id, so SOCKET_2 stands for all of them here.
		return static_cast<unsigned int>(TovakBaseBoardSocket(TovakBaseBoardSocket::SOCKET_2).getResetLineGpioNr());
	}
}

bool resetKovra()
{
	TulGPIO pin(resetGpio());
	// The results are judged only at the end: even when one step fails, the line is still driven
	// high again.
	const int high = pin.setValue(TulGPIO::HIGH);
	::usleep(START_UP_US);
	const int low = pin.setValue(TulGPIO::LOW);
	::usleep(PULSE_US);
	const int highAgain = pin.setValue(TulGPIO::HIGH);
	::usleep(START_UP_US);
	return high == 0 && low == 0 && highAgain == 0;
}

bool setKovraResetLineHigh()
{
	TulGPIO pin(resetGpio());
	// A known direction counts as exported already: the level is not touched and there is no
	// start-up wait.
	if (pin.getDirection() != TulGPIO::DIRECTION_UNKNOWN)
		return true;
	if (pin.exportPin() != 0 || pin.setDirection(TulGPIO::OUTPUT) != 0 || pin.setValue(TulGPIO::HIGH) != 0)
		return false;
	::usleep(START_UP_US);
	return true;
}

} } } // namespace ZT::Tools::BbSocket
