//
// TulGPIO.cpp
//

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace ZT {
namespace Utility {
namespace Hardware {

// Drives one GPIO pin through the kernel's sysfs text files. Setters open an attribute, write a
// word and close it again; getters read the text back and map it to an enum. The pin has to be
// exported before the others work, as its gpioN directory exists only while it is. The one
// descriptor kept between calls is _fdValue, which the caller opens with fdOpenValueNoneBlocking()
// and gives back with fdCloseValue().
std::string TulGPIO::SYSFS_GPIO_DIR = "/sys/class/gpio/";

namespace {

const char TEXT_OUT[] = "out";
const char TEXT_IN[] = "in";
const char TEXT_RISING[] = "rising";
const char TEXT_FALLING[] = "falling";
const char TEXT_BOTH[] = "both";
const char TEXT_HIGH[] = "1";
const char TEXT_LOW[] = "0";

const std::size_t MAX_READ = 64;

} // namespace

TulGPIO::TulGPIO(unsigned int pin):
	_pin(pin),
	_fdValue(-1)
{
}

TulGPIO::~TulGPIO()
{
}

int TulGPIO::exportPin()
{
	// The kernel's GPIO numbers are signed: an unset pin (-1) is written as "-1".
	const std::string digits = std::to_string(static_cast<int>(_pin));
	return writeFile(fdName("export"), digits.data(), digits.size());
}

int TulGPIO::unexportPin()
{
	const std::string digits = std::to_string(static_cast<int>(_pin));
	return writeFile(fdName("unexport"), digits.data(), digits.size());
}

int TulGPIO::setDirection(Direction direction)
{
	// The terminating zero byte goes with the text.
	if (direction == OUTPUT)
		return writeFile(pinFileName("direction"), TEXT_OUT, sizeof(TEXT_OUT));
	// Every direction but OUTPUT ends here, so DIRECTION_UNKNOWN makes the pin an input.
	return writeFile(pinFileName("direction"), TEXT_IN, sizeof(TEXT_IN));
}

TulGPIO::Direction TulGPIO::getDirection() const
{
	bool opened = false;
	const std::string text = readFirstLine("direction", opened);
	if (!opened)
		return DIRECTION_UNKNOWN;
	// Only the exact text "in" means INPUT; an empty read counts as OUTPUT.
	return text == TEXT_IN ? INPUT : OUTPUT;
}

int TulGPIO::setEdge(Edge edge)
{
	switch (edge)
	{
	case RISING:
		return writeFile(pinFileName("edge"), TEXT_RISING, sizeof(TEXT_RISING));
	case FALLING:
		return writeFile(pinFileName("edge"), TEXT_FALLING, sizeof(TEXT_FALLING));
	case BOTH:
		return writeFile(pinFileName("edge"), TEXT_BOTH, sizeof(TEXT_BOTH));
	default:
		// EDGE_UNKNOWN has no sysfs word: nothing is written and the pin keeps its edge.
		return -1;
	}
}

TulGPIO::Edge TulGPIO::getEdge() const
{
	bool opened = false;
	const std::string text = readFirstLine("edge", opened);
	if (!opened)
		return EDGE_UNKNOWN;
	if (text == TEXT_FALLING)
		return FALLING;
	if (text == TEXT_RISING)
		return RISING;
	return BOTH;
}

int TulGPIO::setValue(BinaryValue value)
{
	if (value == HIGH)
		return writeFile(pinFileName("value"), TEXT_HIGH, sizeof(TEXT_HIGH));
	return writeFile(pinFileName("value"), TEXT_LOW, sizeof(TEXT_LOW));
}

int TulGPIO::getValue(BinaryValue& value) const
{
	const int fd = fdOpenFile("value", O_RDONLY);
	if (fd < 0)
		return -1;
	char c = 0;
	const ssize_t got = ::read(fd, &c, 1);
	fdClose(fd);
	// A value file that reads nothing counts as high, like any byte other than "0".
	value = (got == 1 && c == '0') ? LOW : HIGH;
	return 0;
}

int TulGPIO::fdOpenValueNoneBlocking()
{
	// Repeated calls share one descriptor; after a failed open _fdValue is still negative, so the
	// next call tries again.
	if (_fdValue < 0)
		_fdValue = fdOpenFile("value", O_RDONLY | O_NONBLOCK);
	return _fdValue;
}

void TulGPIO::fdCloseValue()
{
	if (_fdValue >= 0)
		::close(_fdValue);
	// Forgetting the number keeps a second call from closing a descriptor the system has since
	// given to something else.
	_fdValue = -1;
}

int TulGPIO::fdClose(int fd) const
{
	if (fd < 0)
		return 0;
	return ::close(fd);
}

int TulGPIO::fdOpenFile(const std::string& name, int flags) const
{
	// O_CLOEXEC keeps the descriptor out of programs this process starts.
	return ::open(pinFileName(name).c_str(), flags | O_CLOEXEC);
}

std::string TulGPIO::fdName(const std::string& name) const
{
	return SYSFS_GPIO_DIR + name;
}

std::string TulGPIO::pinFileName(const std::string& name) const
{
	// Pin 17 and "value" give /sys/class/gpio/gpio17/value.
	return SYSFS_GPIO_DIR + "gpio" + std::to_string(static_cast<int>(_pin)) + "/" + name;
}

int TulGPIO::writeFile(const std::string& path, const char* data, std::size_t size) const
{
	// Only a failed open gives -1, for instance when the pin is not exported.
	const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
	if (fd < 0)
		return -1;
	// sysfs takes an attribute in one write; a short or failed write shows in the pin's state.
	const ssize_t written = ::write(fd, data, size);
	(void) written;
	fdClose(fd);
	return 0;
}

std::string TulGPIO::readFirstLine(const std::string& name, bool& opened) const
{
	// Tells a file that could not be opened from one that read as empty, since both return an
	// empty string.
	opened = false;
	const int fd = fdOpenFile(name, O_RDONLY);
	if (fd < 0)
		return std::string();
	opened = true;
	char buffer[MAX_READ];
	const ssize_t got = ::read(fd, buffer, sizeof(buffer));
	fdClose(fd);
	if (got <= 0)
		return std::string();
	// "rising\n" becomes "rising"; without an end mark the whole text stays. The length 3 below is
	// needed to get the zero byte into the search set.
	const std::string text(buffer, static_cast<std::size_t>(got));
	// A line end or the zero byte that our own writes append ends the text.
	return text.substr(0, text.find_first_of(std::string("\n\r\0", 3)));
}

} } } // namespace ZT::Utility::Hardware
