//
// SerialPortTest.cpp
//

#include "SerialPortTest.h"

#include "KovraLink.h"

#include "ZT_Peripherals/Bus/RS232.h"

#include <iostream>
#include <unistd.h>

namespace ZT {
namespace Tools {
namespace BbSocket {

namespace
{
	// Also the descriptor behind std::cout, so the messages printed here leave on the same line as
	// the frame. Each ends in std::endl, whose flush keeps them in order with the direct write.
	const int LINE = 1;
	const unsigned int RECEIVE_SIZE = 4095;

	// A pass-through frame to serial address 1 with a four-byte inner payload, checksum in place.
	const unsigned char TEST_FRAME[] = {0x20, 0x0F, 0x01, 0x00, 0x03, 0x01, 0x99, 0x99, 0x99, 0x99, 0x99, 0x94, 0x04,
		0xAA, 0xBB, 0xCC, 0xDD, 0x29};
}

void TestSerialPort()
{
	std::cout << std::endl << "=== Testing Serial Port ====" << std::endl;
	RS232_SendBuf(LINE, TEST_FRAME, static_cast<int>(sizeof TEST_FRAME));
	std::cout << std::endl << "Before Sleep" << std::endl;
	::usleep(1000000);
	std::cout << "After Sleep" << std::endl;

	unsigned char received[RECEIVE_SIZE];
	// A single read: only what has arrived by now is shown, at most 4095 bytes, for which text
	// holds 8190 digits and the terminator.
	const int n = RS232_PollComport(LINE, received, static_cast<int>(RECEIVE_SIZE));
	if (n < 0)
	{
		std::cout << "RS232_PollComport() returned error: " << n << std::endl;
		return;
	}
	char text[2 * RECEIVE_SIZE + 1];
	data2Hex(received, static_cast<unsigned int>(n), text);
	std::cout << "Received: [" << text << "]. ret=" << n << std::endl;
}

} } } // namespace ZT::Tools::BbSocket
