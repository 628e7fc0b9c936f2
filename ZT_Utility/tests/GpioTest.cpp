// Tests of the sysfs GPIO pin on a fake sysfs tree: the bytes each operation writes, how it reads
// the kernel's answers, and how a missing pin or file is reported.

#include "ZT_Utility/Hardware/TulGPIO.h"

#include "WatchdogTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using ZT::Test::FakeGpioTree;
using ZT::Utility::Hardware::TulGPIO;

namespace {

// Runs a TulGPIO object for one pin against a fake sysfs tree and checks both the return codes and
// the exact bytes left in the attribute files. The fixture creates the pin's files before each
// test body, so pin operations have something to open; a pin number that was never added plays the
// unexported pin. Two tables drive the writes and the reads, and the later tests cover failures
// and who has to close the value descriptor.
const int PIN = 17;

class GpioTest: public ::testing::Test
{
protected:
	GpioTest()
	{
		// Runs after both members are built, so the pin object is constructed before its pin's
		// files exist.
		tree.addPin(PIN);
	}

	std::string file(const std::string& name) const { return tree.pinFile(PIN, name); }

	// Declared before gpio, so the fake tree is built first and removed last, and outlives the pin
	// object.
	FakeGpioTree tree;
	TulGPIO gpio{PIN};
};

// The explicit size takes in the terminating zero: bytes("out", 4) holds four bytes, where a
// string made from the text alone would hold three.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

} // namespace

TEST_F(GpioTest, ExportAndUnexportWriteTheDigitsOnly)
{
	EXPECT_EQ(gpio.exportPin(), 0);
	EXPECT_EQ(tree.read("export"), "17");
	EXPECT_EQ(gpio.exportPin(), 0) << "exporting again is not an error";
	EXPECT_EQ(tree.read("export"), "17") << "each write replaces the attribute";

	EXPECT_EQ(gpio.unexportPin(), 0);
	EXPECT_EQ(tree.read("unexport"), "17");

	// The cast gives 4294967295, which has to come out as "-1" in the export file.
	TulGPIO unset(static_cast<unsigned int>(-1));
	EXPECT_EQ(unset.exportPin(), 0);
	EXPECT_EQ(tree.read("export"), "-1") << "the kernel's numbers are signed";
}

TEST_F(GpioTest, WritesAttributesWithTheirZeroByte)
{
	struct Case
	{
		const char* what;
		std::function<int(TulGPIO&)> operation;
		const char* file;
		std::string expected;
	};
	// Directions other than OUTPUT are written as "in", even the undefined 7, and VALUE_NONE is
	// written as "0". Only edges are refused, in the next test.
	const std::vector<Case> cases = {
		{"direction out", [](TulGPIO& g) { return g.setDirection(TulGPIO::OUTPUT); }, "direction", bytes("out", 4)},
		{"direction in", [](TulGPIO& g) { return g.setDirection(TulGPIO::INPUT); }, "direction", bytes("in", 3)},
		{"direction 0", [](TulGPIO& g) { return g.setDirection(TulGPIO::DIRECTION_UNKNOWN); }, "direction", bytes("in", 3)},
		{"direction 7", [](TulGPIO& g) { return g.setDirection(static_cast<TulGPIO::Direction>(7)); }, "direction", bytes("in", 3)},
		{"edge rising", [](TulGPIO& g) { return g.setEdge(TulGPIO::RISING); }, "edge", bytes("rising", 7)},
		{"edge falling", [](TulGPIO& g) { return g.setEdge(TulGPIO::FALLING); }, "edge", bytes("falling", 8)},
		{"edge both", [](TulGPIO& g) { return g.setEdge(TulGPIO::BOTH); }, "edge", bytes("both", 5)},
		{"value high", [](TulGPIO& g) { return g.setValue(TulGPIO::HIGH); }, "value", bytes("1", 2)},
		{"value low", [](TulGPIO& g) { return g.setValue(TulGPIO::LOW); }, "value", bytes("0", 2)},
		{"value none", [](TulGPIO& g) { return g.setValue(TulGPIO::VALUE_NONE); }, "value", bytes("0", 2)},
	};
	for (const Case& c : cases)
	{
		// A longer old content shows that the write replaces the whole attribute.
		tree.write(FakeGpioTree::pinDir(PIN) + "/" + c.file, "previous content\n");
		EXPECT_EQ(c.operation(gpio), 0) << c.what;
		EXPECT_EQ(file(c.file), c.expected) << c.what;
	}
}

TEST_F(GpioTest, RejectsUnknownEdgesWithoutTouchingAFile)
{
	for (int edge : {0, 4, -1})
	{
		EXPECT_EQ(gpio.setEdge(static_cast<TulGPIO::Edge>(edge)), -1) << edge;
		// "none" is what the fake pin starts with, so finding it unchanged shows that nothing was
		// written.
		EXPECT_EQ(file("edge"), "none\n") << edge;
	}
}

TEST_F(GpioTest, ReadsWhatTheKernelShows)
{
	const auto direction = [](const TulGPIO& g) { return static_cast<int>(g.getDirection()); };
	const auto edge = [](const TulGPIO& g) { return static_cast<int>(g.getEdge()); };
	// Folds the return code and the output argument into one number, so that a failed read shows
	// up as -1 in the table.
	const auto value = [](const TulGPIO& g)
	{
		TulGPIO::BinaryValue v = TulGPIO::VALUE_NONE;
		return g.getValue(v) == 0 ? static_cast<int>(v) : -1;
	};
	struct Case
	{
		const char* file;
		std::string content;
		std::function<int(const TulGPIO&)> reader;
		int expected;
	};
	// Only the whole word "in", ended by a newline or a zero byte, reads as INPUT; "input" and an
	// empty file read as OUTPUT. An edge of "none" reads as BOTH, and the value "7" as HIGH.
	const std::vector<Case> cases = {
		{"direction", "in\n", direction, TulGPIO::INPUT},
		{"direction", "out\n", direction, TulGPIO::OUTPUT},
		{"direction", bytes("in", 3), direction, TulGPIO::INPUT},
		{"direction", "input\n", direction, TulGPIO::OUTPUT},
		{"direction", "", direction, TulGPIO::OUTPUT},
		{"edge", "rising\n", edge, TulGPIO::RISING},
		{"edge", "falling\n", edge, TulGPIO::FALLING},
		{"edge", "both\n", edge, TulGPIO::BOTH},
		{"edge", "none\n", edge, TulGPIO::BOTH},
		{"value", "0\n", value, TulGPIO::LOW},
		{"value", "1\n", value, TulGPIO::HIGH},
		{"value", bytes("0", 2), value, TulGPIO::LOW},
		{"value", "7", value, TulGPIO::HIGH},
	};
	for (const Case& c : cases)
	{
		tree.write(FakeGpioTree::pinDir(PIN) + "/" + c.file, c.content);
		EXPECT_EQ(c.reader(gpio), c.expected) << c.file << " " << c.content;
	}
}

TEST_F(GpioTest, WhatItWritesItReadsBack)
{
	// The writes are asserted, because after a failed one the read would only judge old content.
	ASSERT_EQ(gpio.setDirection(TulGPIO::OUTPUT), 0);
	EXPECT_EQ(gpio.getDirection(), TulGPIO::OUTPUT);
	ASSERT_EQ(gpio.setDirection(TulGPIO::INPUT), 0);
	EXPECT_EQ(gpio.getDirection(), TulGPIO::INPUT);
	ASSERT_EQ(gpio.setEdge(TulGPIO::FALLING), 0);
	EXPECT_EQ(gpio.getEdge(), TulGPIO::FALLING);
	TulGPIO::BinaryValue value = TulGPIO::VALUE_NONE;
	ASSERT_EQ(gpio.setValue(TulGPIO::HIGH), 0);
	ASSERT_EQ(gpio.getValue(value), 0);
	EXPECT_EQ(value, TulGPIO::HIGH);
}

TEST_F(GpioTest, AnUnexportedPinFailsEveryPinOperation)
{
	// Pin 4 was never added to the tree, so it has no directory.
	TulGPIO absent(4);
	EXPECT_EQ(absent.setDirection(TulGPIO::OUTPUT), -1);
	EXPECT_EQ(absent.getDirection(), TulGPIO::DIRECTION_UNKNOWN);
	EXPECT_EQ(absent.setEdge(TulGPIO::RISING), -1);
	EXPECT_EQ(absent.getEdge(), TulGPIO::EDGE_UNKNOWN);
	EXPECT_EQ(absent.setValue(TulGPIO::HIGH), -1);
	TulGPIO::BinaryValue value = TulGPIO::HIGH;
	EXPECT_EQ(absent.getValue(value), -1);
	EXPECT_EQ(value, TulGPIO::HIGH) << "a failed read leaves the argument alone";
	EXPECT_EQ(absent.fdOpenValueNoneBlocking(), -1);

	::unlink((tree.path() + "/export").c_str());
	EXPECT_EQ(gpio.exportPin(), -1) << "without the export file";
}

TEST_F(GpioTest, KeepsOneNonBlockingValueDescriptor)
{
	const int fd = gpio.fdOpenValueNoneBlocking();
	ASSERT_GE(fd, 0);
	EXPECT_EQ(gpio.fdOpenValueNoneBlocking(), fd) << "a second call opens nothing";
	EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
	EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);

	gpio.fdCloseValue();
	// F_GETFD fails on a number that is no longer open, which proves the close without reading
	// from the file.
	EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed";
	gpio.fdCloseValue();

	// The system may hand out the same number again, so only its validity is checked.
	const int again = gpio.fdOpenValueNoneBlocking();
	EXPECT_GE(again, 0) << "opened anew after the close";
	gpio.fdCloseValue();
}

TEST_F(GpioTest, DeletingThePinLeavesItsDescriptorOpen)
{
	// Kept outside the block so that the number survives the object that opened it.
	int fd = -1;
	{
		TulGPIO owner(PIN);
		fd = owner.fdOpenValueNoneBlocking();
		ASSERT_GE(fd, 0);
	}
	EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the destructor does not close the kept descriptor";
	// Any pin object can close the descriptor, since fdClose works on the number it is given; -1
	// counts as success.
	EXPECT_EQ(gpio.fdClose(fd), 0);
	EXPECT_EQ(gpio.fdClose(-1), 0);
}

TEST_F(GpioTest, NamesFilesUnderTheRoot)
{
	EXPECT_EQ(gpio.fdName("export"), tree.path() + "/export");
	const int fd = gpio.fdOpenFile("edge", O_RDONLY);
	ASSERT_GE(fd, 0);
	// Zeroed and larger than the four bytes read, so the text is terminated for the comparison.
	char buffer[8] = {};
	EXPECT_EQ(::read(fd, buffer, 4), 4);
	EXPECT_EQ(std::string(buffer), "none");
	gpio.fdClose(fd);
	EXPECT_EQ(gpio.fdOpenFile("missing", O_RDONLY), -1);
}
