//
// RS232.cpp
//

#include "ZT_Peripherals/Bus/RS232.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
	// Opens, drives and closes a serial line through a plain file descriptor, for callers with C
	// linkage. RS232_OpenComport checks the arguments, resolves and locks the device, saves its
	// settings if asked, sets raw mode and raises DTR and RTS. RS232_CloseComport undoes this and
	// needs the same savedSettings. In between, the other functions work directly on the
	// descriptor and keep no state. Failures of opening are negative: -10 for the rate, -20 to -23
	// for the mode, -30 to -33 for the device, -40 and -41 for the modem lines.
	struct BaudRate
	{
		int rate;
		speed_t speed;
	};

	const BaudRate BAUD_RATES[] =
	{
		{50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
		{1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
		{38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
		{500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
		{1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
		{3500000, B3500000}, {4000000, B4000000}
	};

	// Only rates of the table are accepted, with no rounding to a near one: 9600 gives B9600,
	// while 14400 gives false.
	bool speedOf(int baud, speed_t& speed)
	{
		for (const BaudRate& entry: BAUD_RATES)
		{
			if (entry.rate == baud)
			{
				speed = entry.speed;
				return true;
			}
		}
		return false;
	}

	bool isDigits(const std::string& text)
	{
		// Empty text needs its own test, because a search in it also finds no foreign character.
		return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
	}

	bool resolveSerialDevice(const char* devicePath, std::string& resolved)
		/// The path of the serial terminal that devicePath names, with every link resolved. A path
		/// must lie below /dev and resolve to /dev/tty<name> (not a virtual console /dev/ttyN, not
		/// the controlling terminal /dev/tty) or to a pseudo-terminal /dev/pts/<n>.
	{
		static const std::string DEV = "/dev/";
		// The prefix is tested before and after resolving: a link below /dev may lead elsewhere,
		// and only its target is opened.
		if (devicePath == nullptr || std::strncmp(devicePath, DEV.c_str(), DEV.size()) != 0)
			return false;
		char real[PATH_MAX];
		if (::realpath(devicePath, real) == nullptr)
			return false;
		const std::string path(real);
		if (path.compare(0, DEV.size(), DEV) != 0)
			return false;
		// "ttyUSB0" passes because its fourth character is no digit, "tty1" does not, and "pts/3"
		// passes where "pts/ptmx" fails. The length test comes before name[3] is looked at.
		const std::string name = path.substr(DEV.size());
		if (name.compare(0, 4, "pts/") == 0)
		{
			if (!isDigits(name.substr(4)))
				return false;
		}
		else if (name.size() <= 3 || name.compare(0, 3, "tty") != 0 || name.find('/') != std::string::npos
			|| (name[3] >= '0' && name[3] <= '9'))
		{
			return false;
		}
		resolved = path;
		return true;
	}

	bool hasNoModemLines(int error)
	{
		return error == ENOTTY || error == EINVAL;
	}

	// Reads all lines, changes one bit and writes them back, so the other lines keep their state.
	int changeModemLine(int fd, int line, bool active)
	{
		int status = 0;
		if (::ioctl(fd, TIOCMGET, &status) == -1)
			return -40;
		if (active)
			status |= line;
		else
			status &= ~line;
		if (::ioctl(fd, TIOCMSET, &status) == -1)
			return -41;
		return 0;
	}

	int isModemLineActive(int fd, int line)
	{
		int status = 0;
		if (::ioctl(fd, TIOCMGET, &status) == -1)
			return 0;
		// A failed query also gives 0, so callers cannot tell an inactive line from a device
		// without modem lines.
		return (status & line) ? 1 : 0;
	}
}

extern "C" {

int RS232_OpenComport(const char* devicePath, int baud, const char* mode, struct termios* savedSettings)
{
	speed_t speed = B0;
	if (!speedOf(baud, speed))
		return -10;

	// The exact length makes the three index accesses below valid; "8N1" means eight data bits, no
	// parity and one stop bit.
	if (mode == nullptr || std::strlen(mode) != 3)
		return -20;
	tcflag_t characterSize = 0;
	switch (mode[0])
	{
	case '8': characterSize = CS8; break;
	case '7': characterSize = CS7; break;
	case '6': characterSize = CS6; break;
	case '5': characterSize = CS5; break;
	default: return -21;
	}
	tcflag_t parityControl = 0;
	tcflag_t parityInput = 0;
	switch (mode[1])
	{
	// Without parity, octets with framing errors are dropped. With parity checked and no marking
	// asked for, a faulty octet arrives as 0.
	case 'N': case 'n': parityInput = IGNPAR; break;
	case 'E': case 'e': parityControl = PARENB; parityInput = INPCK; break;
	case 'O': case 'o': parityControl = PARENB | PARODD; parityInput = INPCK; break;
	default: return -22;
	}
	tcflag_t stopBits = 0;
	switch (mode[2])
	{
	case '1': break;
	case '2': stopBits = CSTOPB; break;
	default: return -23;
	}

	std::string path;
	if (!resolveSerialDevice(devicePath, path))
		return -30;
	// O_NOCTTY keeps the line from becoming the process's controlling terminal, O_NONBLOCK keeps
	// the open from waiting for a carrier, and O_CLOEXEC keeps child programs from inheriting the
	// descriptor. Non-blocking mode stays on for later reads and writes.
	const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	if (fd == -1)
		return -30;

	// The lock is advisory: it turns away a second opener that uses flock as well, instead of
	// letting two of them share the received octets.
	if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
	{
		::close(fd);
		return -31;
	}

	// Must come before tcsetattr, or the settings restored on closing would be the ones made here.
	if (savedSettings != nullptr && ::tcgetattr(fd, savedSettings) != 0)
	{
		::flock(fd, LOCK_UN);
		::close(fd);
		return -32;
	}

	struct termios settings;
	std::memset(&settings, 0, sizeof(settings));
	// CREAD enables the receiver and CLOCAL ignores the carrier line. With the output and local
	// flags zero, nothing is echoed, translated or gathered into lines.
	settings.c_cflag = characterSize | CREAD | CLOCAL | parityControl | stopBits;
	settings.c_iflag = parityInput;
	settings.c_oflag = 0;
	settings.c_lflag = 0;
	// Both zero: a read returns at once with what is there, even if that is nothing.
	settings.c_cc[VMIN] = 0;
	settings.c_cc[VTIME] = 0;
	::cfsetispeed(&settings, speed);
	::cfsetospeed(&settings, speed);
	if (::tcsetattr(fd, TCSANOW, &settings) != 0)
	{
		::flock(fd, LOCK_UN);
		::close(fd);
		return -33;
	}

	// A pseudo-terminal (and any device without modem lines) refuses the modem-line ioctls with ENOTTY:
	// such a device opens without DTR and RTS instead of failing, so that one open sequence serves a
	// real UART and a pty. Any other failure of the ioctls is a fault of the device.
	int status = 0;
	if (::ioctl(fd, TIOCMGET, &status) == -1)
	{
		if (hasNoModemLines(errno))
			return fd;
		// From here on the device carries the new settings, so failures go through the full close,
		// which restores the saved ones; the earlier exits had nothing to restore.
		RS232_CloseComport(fd, savedSettings);
		return -40;
	}
	status |= TIOCM_DTR | TIOCM_RTS;
	if (::ioctl(fd, TIOCMSET, &status) == -1)
	{
		RS232_CloseComport(fd, savedSettings);
		return -41;
	}
	return fd;
}

void RS232_CloseComport(int fd, const struct termios* savedSettings)
{
	int status = 0;
	// A device without modem lines fails this query and skips the step.
	if (::ioctl(fd, TIOCMGET, &status) == 0)
	{
		status &= ~(TIOCM_DTR | TIOCM_RTS);
		::ioctl(fd, TIOCMSET, &status);
	}
	// The settings go back while the lock is still held, before another opener can save or change
	// them.
	if (savedSettings != nullptr)
		::tcsetattr(fd, TCSANOW, savedSettings);
	::flock(fd, LOCK_UN);
	::close(fd);
}

int RS232_PollComport(int fd, unsigned char* buffer, int size)
{
	// A negative size would turn into a huge one in the conversion to size_t below.
	if (size <= 0)
		return 0;
	return static_cast<int>(::read(fd, buffer, static_cast<size_t>(size)));
}

int RS232_SendBuf(int fd, const unsigned char* buffer, int length)
{
	if (length <= 0)
		return 0;
	// The result is the number of octets taken, which may be less than length on a non-blocking
	// descriptor, or -1.
	return static_cast<int>(::write(fd, buffer, static_cast<size_t>(length)));
}

int RS232_SendByte(int fd, unsigned char byte)
{
	// Here 0 means sent and 1 not sent, unlike the octet count of RS232_SendBuf.
	return ::write(fd, &byte, 1) == 1 ? 0 : 1;
}

void RS232_cputs(int fd, const char* text)
{
	if (text == nullptr)
		return;
	for (; *text != '\0'; ++text)
		RS232_SendByte(fd, static_cast<unsigned char>(*text));
}

int RS232_IsDCDEnabled(int fd)
{
	return isModemLineActive(fd, TIOCM_CAR);
}

int RS232_IsCTSEnabled(int fd)
{
	return isModemLineActive(fd, TIOCM_CTS);
}

int RS232_IsDSREnabled(int fd)
{
	return isModemLineActive(fd, TIOCM_DSR);
}

int RS232_enableDTR(int fd)
{
	return changeModemLine(fd, TIOCM_DTR, true);
}

int RS232_disableDTR(int fd)
{
	return changeModemLine(fd, TIOCM_DTR, false);
}

int RS232_enableRTS(int fd)
{
	return changeModemLine(fd, TIOCM_RTS, true);
}

int RS232_disableRTS(int fd)
{
	return changeModemLine(fd, TIOCM_RTS, false);
}

int RS232_flushRX(int fd)
{
	return ::tcflush(fd, TCIFLUSH);
}

int RS232_flushTX(int fd)
{
	return ::tcflush(fd, TCOFLUSH);
}

int RS232_flushRXTX(int fd)
{
	return ::tcflush(fd, TCIOFLUSH);
}

} // extern "C"
