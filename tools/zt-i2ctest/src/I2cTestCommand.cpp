//
// I2cTestCommand.cpp
//

#include "I2cTestCommand.h"

#include "I2cBus.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ZT {
namespace Tools {
namespace I2cTest {

namespace
{
	// Turns the command line into one register read or write on an I2C bus. parse() collects the
	// options into a Settings value without touching the bus; run() checks them, opens the bus,
	// makes a one-byte transfer, closes the bus and maps the outcome to an exit code. A number
	// such as FFFFFFFF becomes -1 in the conversion, and run() refuses negative values for the
	// address, the register and the value to write.
	int number(const char* text, int base)
	{
		// Read as unsigned in the given base, then taken as a signed int: text without digits is 0.
		return static_cast<int>(std::strtoul(text, nullptr, base));
	}

	void showParameters(std::ostream& console, bool invalid)
	{
		console << "\n\n";
		if (invalid)
			console << "Invalid or missing parameter(s)\n";
		console << "Valid parameters are:\n"
			<< "\t -biN\t I2C Bus ID 'N'.Default bus ID is 0\n"
			<< "\t -adNN\t I2C address at hexadecimal address NNh\n"
			<< "\t -rrNN\t  Read Register nr. NNh\n"
			<< "\t -wrNN VV\t Write Register nr. NNh with value VVh\n";
		console.flush();
	}
}

I2cTestCommand::Settings I2cTestCommand::parse(int argc, const char* const argv[])
{
	Settings settings;
	for (int i = 1; i < argc; ++i)
	{
		const char* argument = argv[i];
		// An argument of exactly three characters leaves rest at its terminator and a shorter one
		// gets an empty text, so *rest tells in both cases whether something follows the option.
		const char* rest = std::strlen(argument) >= 3 ? argument + 3 : "";
		if (std::strncmp(argument, "-rr", 3) == 0)
		{
			if (settings.operation == WRITE || *rest == '\0')
			{
				settings.invalid = true;
				break;
			}
			settings.reg = number(rest, 16);
			settings.operation = READ;
		}
		else if (std::strncmp(argument, "-wr", 3) == 0)
		{
			if (settings.operation == READ || *rest == '\0' || i + 1 >= argc)
			{
				settings.invalid = true;
				break;
			}
			settings.reg = number(rest, 16);
			// Steps over the value so that the loop does not take it for an option: -wr10 2A gives
			// register 16 and value 42.
			settings.value = number(argv[++i], 16);
			settings.operation = WRITE;
		}
		else if (std::strncmp(argument, "-bi", 3) == 0)
		{
			// Parsing goes on here, so a later -h still brings the help.
			if (*rest == '\0')
				settings.invalid = true;
			else
				settings.bus = number(rest, 10);
		}
		else if (std::strncmp(argument, "-ad", 3) == 0)
		{
			if (*rest == '\0')
				settings.invalid = true;
			else
				settings.address = number(rest, 16);
		}
		else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
		{
			settings.help = true;
			break;
		}
		else
		{
			settings.invalid = true;
		}
	}
	return settings;
}

int I2cTestCommand::run(int argc, const char* const argv[], std::ostream& console)
{
	if (argc < 2)
	{
		showParameters(console, false);
		return EXIT_DONE;
	}
	const Settings settings = parse(argc, argv);
	if (settings.help)
	{
		showParameters(console, false);
		return EXIT_DONE;
	}
	// A refused command line ends with EXIT_DONE, as the help does; the bus has not been opened
	// yet.
	if (argc < 3 || settings.invalid || settings.address < 0 || settings.operation == NONE || settings.reg < 0
		|| (settings.operation == WRITE && settings.value < 0))
	{
		showParameters(console, true);
		return EXIT_DONE;
	}

	// Comes first, as i2cOpenBus() may already have a message to write.
	i2cSetConsole(console);
	i2cOpenBus(settings.bus);
	if (_fd < 0)
		return EXIT_OPEN_FAILED;

	int result = 0;
	if (settings.operation == READ)
	{
		unsigned char value = 0;
		result = i2cReadRegisterValue(settings.address, static_cast<unsigned char>(settings.reg), &value, 1);
		if (result == 0)
		{
			// Address and register appear in decimal, the value in hexadecimal: -ad50 is shown as
			// 80.
			console << "\nRead Value from i2C_Bus=" << _busId << ", I2C_Address=" << settings.address
				<< ", I2C_Register=" << settings.reg << " is: " << std::hex << static_cast<int>(value) << std::dec << "h" << std::endl;
		}
	}
	else
	{
		const unsigned char value = static_cast<unsigned char>(settings.value);
		result = i2cWriteRegisterValue(settings.address, static_cast<unsigned char>(settings.reg), &value, 1);
	}
	i2cCloseBus();
	return result == 0 ? EXIT_DONE : EXIT_TRANSFER_FAILED;
}

} } } // namespace ZT::Tools::I2cTest
