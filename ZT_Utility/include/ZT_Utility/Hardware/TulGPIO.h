//
// TulGPIO.h
//
// One GPIO pin of the board, driven through the kernel's sysfs GPIO interface.
//

#ifndef ZT_Utility_Hardware_TulGPIO_INCLUDED
#define ZT_Utility_Hardware_TulGPIO_INCLUDED

#include <cstdint>
#include <string>

namespace ZT {
namespace Utility {
namespace Hardware {

class TulGPIO
	/// A GPIO pin under the sysfs GPIO directory: export and unexport, direction, interrupt
	/// edge and value. Each operation opens the file it needs, does one read or write and closes
	/// it again; only the value file may be kept open, non-blocking, for waiting on interrupts.
	///
	/// Failures are results, never exceptions: -1 from the operations, 0 from the getters of
	/// direction and edge. Nothing is logged and errno is not reported. Writes open their file
	/// with truncation, so that every write replaces what the file held, as sysfs attributes do.
	///
	/// An object is used by one thread at a time. The destructor leaves sysfs and the kept value
	/// descriptor alone: the owner closes the descriptor (fdCloseValue) and unexports the pin.
{
public:
	enum Direction: std::int32_t
		/// The direction of a pin.
	{
		DIRECTION_UNKNOWN = 0, /// The direction file could not be read.
		INPUT = 1,
		OUTPUT = 2
	};

	enum Edge: std::int32_t
		/// The signal edge that raises an interrupt.
	{
		EDGE_UNKNOWN = 0,      /// The edge file could not be read.
		RISING = 1,
		FALLING = 2,
		BOTH = 3
	};

	enum BinaryValue: std::int32_t
		/// The level of a pin.
	{
		VALUE_NONE = 0,        /// Neither level: an unconfigured active state.
		HIGH = 1,              /// The value file reads or is written "1".
		LOW = 2                /// The value file reads or is written "0".
	};

	explicit TulGPIO(unsigned int pin);
		/// Creates the object for the kernel's GPIO number pin. Touches nothing in sysfs.

	virtual ~TulGPIO();
		/// Neither unexports the pin nor closes the kept value descriptor.

	int exportPin();
		/// Writes the pin number in decimal (digits only) to "export". Returns -1 if the file
		/// cannot be opened, else 0, also when the pin was exported already.

	int unexportPin();
		/// The same with "unexport".

	int setDirection(Direction direction);
		/// Writes "out" for OUTPUT and "in" for every other value, each with its terminating zero
		/// byte, to the pin's "direction". Returns -1 if the file cannot be opened, else 0.

	Direction getDirection() const;
		/// INPUT if the pin's "direction" reads "in" (up to its first line end), else OUTPUT;
		/// DIRECTION_UNKNOWN if the file cannot be opened.

	int setEdge(Edge edge);
		/// Writes "rising", "falling" or "both" with its terminating zero byte to the pin's "edge".
		/// Returns -1 for any other value (opening nothing) or if the file cannot be opened, else 0.

	Edge getEdge() const;
		/// FALLING for "falling", RISING for "rising", BOTH for any other text ("both", also
		/// "none"); EDGE_UNKNOWN if the file cannot be opened.

	int setValue(BinaryValue value);
		/// Writes "1" for HIGH and "0" for every other value, with its terminating zero byte, to
		/// the pin's "value". Returns -1 if the file cannot be opened, else 0.

	int getValue(BinaryValue& value) const;
		/// Reads one byte of the pin's "value": "0" gives LOW, any other byte HIGH. Returns -1 and
		/// leaves value unchanged if the file cannot be opened, else 0.

	int fdOpenValueNoneBlocking();
		/// Opens the pin's "value" read-only and non-blocking unless a descriptor is kept already,
		/// and keeps the result. Returns the kept descriptor (-1 if the open failed).

	void fdCloseValue();
		/// Closes the kept value descriptor, if any, and forgets it.

	int fdClose(int fd) const;
		/// Closes fd if it is not negative and returns the result of close(); 0 for a negative fd.

	int fdOpenFile(const std::string& name, int flags) const;
		/// Opens the file name in the pin's directory with the open() flags; the descriptor or -1.

	std::string fdName(const std::string& name) const;
		/// The path of the file name in the sysfs GPIO directory itself.

	static std::string SYSFS_GPIO_DIR;
		/// The sysfs GPIO directory with a trailing separator: "/sys/class/gpio/". Tests point it
		/// at a temporary tree before any pin is used.

private:
	std::string pinFileName(const std::string& name) const;
	int writeFile(const std::string& path, const char* data, std::size_t size) const;
	std::string readFirstLine(const std::string& name, bool& opened) const;

	unsigned int _pin;
	int _fdValue;
};

} } } // namespace ZT::Utility::Hardware

#endif // ZT_Utility_Hardware_TulGPIO_INCLUDED
