//
// main.cpp
//
// zt-bbsocket: the base board's serial-port test.
//

#include "SerialPortTest.h"

int main(int, char**)
{
	ZT::Tools::BbSocket::TestSerialPort();
	// The test shows what came back without judging it; the run always ends the same way.
	return 1;
}
