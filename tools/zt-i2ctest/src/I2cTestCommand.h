//
// I2cTestCommand.h
//
// The command line of zt-i2ctest.
//

#ifndef ZT_Tools_I2cTestCommand_INCLUDED
#define ZT_Tools_I2cTestCommand_INCLUDED

#include <ostream>

namespace ZT {
namespace Tools {
namespace I2cTest {

class I2cTestCommand
	/// zt-i2ctest [-biN] -adNN -rrNN, or zt-i2ctest [-biN] -adNN -wrNN VV: reads or writes one
	/// 8-bit register of one device. Bus number decimal, address, register and value hexadecimal.
{
public:
	enum ExitCode
		/// What the program ends with: a failure never reads as success.
	{
		EXIT_DONE = 0,            /// The transfer succeeded, or the parameter list was shown.
		EXIT_OPEN_FAILED = 1,     /// The bus device could not be opened.
		EXIT_TRANSFER_FAILED = 2  /// The read or write transfer failed.
	};

	enum Operation
	{
		NONE,
		READ,
		WRITE
	};

	struct Settings
		/// What the command line asked for.
	{
		int bus = 0;
		int address = -1;
		int reg = -1;
		int value = -1;
		Operation operation = NONE;
		bool help = false;
		bool invalid = false;
	};

	static Settings parse(int argc, const char* const argv[]);
		/// Reads the arguments after the program name.

	static int run(int argc, const char* const argv[], std::ostream& console);
		/// Parses, shows the parameter list or does the transfer; returns the exit code.
};

} } } // namespace ZT::Tools::I2cTest

#endif // ZT_Tools_I2cTestCommand_INCLUDED
