// The serial functions on pseudo-terminal pairs joined by socat: the checks of the open sequence, the
// refusal of paths that are not serial devices, the exclusive lock, the saved settings, and the bytes
// that cross to the far side.

#include "PtyPair.h"

#include "ZT_Peripherals/Bus/RS232.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Counts the entries of /proc/self/fd, which include ".", ".." and the descriptor that opendir
// itself holds. Those extras are the same on each call, so only the difference between two counts
// means anything.
int openDescriptors()
{
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (::readdir(dir) != nullptr)
        ++count;
    ::closedir(dir);
    return count;
}

// Reads the settings through a second descriptor of its own, because they belong to the terminal
// and not to the descriptor that set them. If the open fails, the zeroed struct comes back with
// speed B0, and a caller's speed check fails.
struct termios settingsOf(const std::string& path)
{
    struct termios settings = {};
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::tcgetattr(fd, &settings);
    ::close(fd);
    return settings;
}

// Keeps the list of ports a test still has open, so that an ASSERT that leaves the test early does
// not leave a port locked or a descriptor open. The destructor body runs before the members are
// destroyed, so the ports are closed while the pty pair still exists.
class RS232Test: public ::testing::Test
{
protected:
    ~RS232Test() override
    {
        for (int fd: opened)
            RS232_CloseComport(fd, nullptr);
    }

    // Hides the system call inside the fixture, which is why the tests write ::open when they mean
    // that one. A negative result is an error code and is not recorded, so the destructor never
    // closes it.
    int open(const std::string& path, int baud = 9600, const char* mode = "8N1", struct termios* saved = nullptr)
    {
        const int fd = RS232_OpenComport(path.c_str(), baud, mode, saved);
        if (fd >= 0)
            opened.push_back(fd);
        return fd;
    }

    // Takes only a descriptor that open() returned and that is still listed: erasing the end
    // iterator would be undefined. Removing it from the list keeps the destructor from closing the
    // same number twice.
    void close(int fd, const struct termios* saved = nullptr)
    {
        RS232_CloseComport(fd, saved);
        opened.erase(std::find(opened.begin(), opened.end(), fd));
    }

    ZT::Test::PtyPair pair;
    std::vector<int> opened;
};

// Each row has one wrong part and a usable device, so the code names the part: -10 the baud rate,
// -20 the length of the mode, -21 the data bits, -22 the parity, -23 the stop bits. "9N1" has the
// right length and therefore gets as far as -21.
TEST_F(RS232Test, BadArgumentsAreRefusedBeforeTheDeviceIsTouched)
{
    const struct
    {
        int baud;
        const char* mode;
        int expected;
    } cases[] = {
        {0, "8N1", -10}, {9601, "8N1", -10}, {-9600, "8N1", -10},
        {9600, "8N", -20}, {9600, "8N11", -20}, {9600, "", -20},
        {9600, "9N1", -21}, {9600, "4N1", -21},
        {9600, "8X1", -22}, {9600, "8M1", -22},
        {9600, "8N3", -23}, {9600, "8N0", -23},
    };
    const int before = openDescriptors();
    for (const auto& c: cases)
        EXPECT_EQ(c.expected, open(pair.near(), c.baud, c.mode)) << c.baud << " " << c.mode;
    EXPECT_EQ(before, openDescriptors());
}

TEST_F(RS232Test, PathsThatAreNotSerialDevicesAreRefused)
{
    // The device path comes from configuration: a link outside /dev, a file reached through "..", other
    // devices and relative paths must not be opened (and set up) as a serial line.
    ZT::Test::TempDir dir;
    // The link leads to a pty that would open under its own path, so a refusal can only come from
    // where the link lies.
    const std::string link = dir.file("link");
    ASSERT_EQ(0, ::symlink(pair.near().c_str(), link.c_str()));
    const std::string file = dir.write("plain", "not a device");
    // substr(1) drops the leading slash: /d/plain becomes /dev/pts/../../d/plain, which begins
    // with /dev/ but resolves to /d/plain. A check of the prefix alone would let it through.
    const std::string paths[] = {
        link, file, "/dev/pts/../../" + file.substr(1), "/dev/null", "/dev/zero", "/dev/tty", "/dev/tty0",
        "/dev/pts/ptmx", "dev/pts/0", "", "/dev/no-such-device"};
    const int before = openDescriptors();
    for (const std::string& path: paths)
        EXPECT_EQ(-30, open(path)) << path;
    EXPECT_EQ(before, openDescriptors());
    // Called directly, since the fixture's open() takes a std::string and cannot carry a null
    // path.
    EXPECT_EQ(-30, RS232_OpenComport(nullptr, 9600, "8N1", nullptr));
}

TEST_F(RS232Test, PseudoTerminalOpensWithoutModemLinesAndWithTheRequestedSettings)
{
    // A pty refuses the modem-line ioctls with ENOTTY; the open goes on without DTR and RTS.
    const int fd = open(pair.near(), 19200, "8e2");
    ASSERT_GE(fd, 0);

    struct termios settings = {};
    ASSERT_EQ(0, ::tcgetattr(fd, &settings));
    EXPECT_FALSE(settings.c_cflag & PARODD);
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    EXPECT_TRUE(settings.c_cflag & CREAD);
    EXPECT_TRUE(settings.c_cflag & CLOCAL);
    EXPECT_TRUE(settings.c_iflag & INPCK);
    EXPECT_EQ(0u, settings.c_lflag);
    EXPECT_EQ(0u, settings.c_oflag);
    // With VMIN and VTIME both 0 a read returns at once with whatever is there, so polling does
    // not block.
    EXPECT_EQ(0, settings.c_cc[VMIN]);
    EXPECT_EQ(0, settings.c_cc[VTIME]);
    EXPECT_EQ(static_cast<speed_t>(B19200), ::cfgetispeed(&settings));
    EXPECT_EQ(static_cast<speed_t>(B19200), ::cfgetospeed(&settings));
    EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK);

    // The explicit line functions report the refusal; the line states read as inactive.
    EXPECT_EQ(-40, RS232_enableDTR(fd));
    EXPECT_EQ(-40, RS232_disableRTS(fd));
    EXPECT_EQ(0, RS232_IsDCDEnabled(fd));
    EXPECT_EQ(0, RS232_IsCTSEnabled(fd));
    EXPECT_EQ(0, RS232_IsDSREnabled(fd));
}

TEST_F(RS232Test, ModesSetParityAndStopBits)
{
    // The pty driver itself forces 8 data bits and clears the parity-enable flag, so on a pty the mode
    // shows in the parity kind, the input parity check and the stop bits.
    const struct
    {
        const char* mode;
        // Holds the masked flag itself, PARODD or 0, because it is compared with the result of the
        // mask and not with a bool.
        tcflag_t oddParity;
        tcflag_t inputParity;
        bool twoStopBits;
    } cases[] = {
        {"8N1", 0, IGNPAR, false},
        {"7o1", PARODD, INPCK, false},
        {"6E2", 0, INPCK, true},
        {"5n2", 0, IGNPAR, true},
    };
    for (const auto& c: cases)
    {
        const int fd = open(pair.near(), 2400, c.mode);
        ASSERT_GE(fd, 0) << c.mode;
        struct termios settings = {};
        ::tcgetattr(fd, &settings);
        EXPECT_EQ(c.oddParity, settings.c_cflag & PARODD) << c.mode;
        EXPECT_EQ(c.inputParity, settings.c_iflag & (IGNPAR | INPCK)) << c.mode;
        EXPECT_EQ(c.twoStopBits, (settings.c_cflag & CSTOPB) != 0) << c.mode;
        // The cases share one device, and without this close the next open would be refused with
        // -31.
        close(fd);
    }
}

TEST_F(RS232Test, LockedDeviceIsRefusedAndLeavesNoDescriptorOpen)
{
    const int first = open(pair.near());
    ASSERT_GE(first, 0);
    // Counted with the first port open, so the refused second open has to give back any descriptor
    // it took before it met the lock.
    const int before = openDescriptors();
    EXPECT_EQ(-31, open(pair.near()));
    EXPECT_EQ(before, openDescriptors());

    close(first);
    EXPECT_GE(open(pair.near()), 0);
}

TEST_F(RS232Test, CloseRestoresTheSavedSettings)
{
    {
        const int fd = ::open(pair.near().c_str(), O_RDWR | O_NOCTTY);
        struct termios found = {};
        ::tcgetattr(fd, &found);
        // Canonical mode and 1200 baud differ from what the open sets (no local flags, 115200
        // baud), so finding them again after the close proves a restore.
        found.c_lflag |= ICANON;
        ::cfsetispeed(&found, B1200);
        ::cfsetospeed(&found, B1200);
        ASSERT_EQ(0, ::tcsetattr(fd, TCSANOW, &found));
        ::close(fd);
    }
    struct termios saved = {};
    const int fd = open(pair.near(), 115200, "8N1", &saved);
    ASSERT_GE(fd, 0);
    const struct termios during = settingsOf(pair.near());
    EXPECT_EQ(static_cast<speed_t>(B115200), ::cfgetospeed(&during));
    EXPECT_EQ(static_cast<speed_t>(B1200), ::cfgetospeed(&saved));

    close(fd, &saved);
    const struct termios after = settingsOf(pair.near());
    EXPECT_EQ(static_cast<speed_t>(B1200), ::cfgetospeed(&after));
    EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST_F(RS232Test, BytesCrossToTheFarSideAndBack)
{
    const int fd = open(pair.near());
    ASSERT_GE(fd, 0);
    ZT::Test::FarDevice far(pair.far());

    unsigned char buffer[16] = {};
    // Zero or a negative result both pass, as either can stand for a non-blocking read that found
    // nothing.
    EXPECT_LE(RS232_PollComport(fd, buffer, sizeof(buffer)), 0) << "nothing is waiting";

    // The zero octet in the middle shows that the length, not a terminator, decides what is sent.
    // For the same reason the expected string has an explicit length: 4 octets, 1 byte and 2
    // characters make 7.
    const unsigned char frame[] = {0x20, 0x03, 0x00, 0xFF};
    EXPECT_EQ(4, RS232_SendBuf(fd, frame, 4));
    EXPECT_EQ(0, RS232_SendByte(fd, 'x'));
    RS232_cputs(fd, "ok");
    EXPECT_EQ(std::string("\x20\x03\x00\xFF" "xok", 7), far.receive(7));

    far.send("reply");
    int n = 0;
    // Waits up to about two seconds (200 polls of 10 ms) and stops at the first bytes that arrive.
    for (int polls = 0; polls < 200 && n <= 0; ++polls)
    {
        n = RS232_PollComport(fd, buffer, sizeof(buffer));
        if (n <= 0)
            ::usleep(10000);
    }
    EXPECT_EQ("reply", std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n)));
}

TEST_F(RS232Test, FlushDiscardsPendingInput)
{
    const int fd = open(pair.near());
    ASSERT_GE(fd, 0);
    ZT::Test::FarDevice far(pair.far());
    far.send("stale");
    int pending = 0;
    // FIONREAD counts the waiting bytes without taking them. The flush may only run once all five
    // are in, or late ones would arrive after it and be read as fresh input.
    for (int polls = 0; polls < 500 && pending < 5; ++polls)
    {
        ::ioctl(fd, FIONREAD, &pending);
        ::usleep(2000);
    }
    ASSERT_EQ(5, pending);
    EXPECT_EQ(0, RS232_flushRXTX(fd));
    unsigned char buffer[16];
    EXPECT_LE(RS232_PollComport(fd, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(0, RS232_flushRX(fd));
    EXPECT_EQ(0, RS232_flushTX(fd));
}

} // namespace
