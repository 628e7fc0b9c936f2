//
// main.cpp
//
// zt-i2ctest: reads or writes one register of one I2C device.
//

#include "I2cTestCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
	return ZT::Tools::I2cTest::I2cTestCommand::run(argc, argv, std::cout);
}
