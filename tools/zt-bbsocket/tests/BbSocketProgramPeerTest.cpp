// zt-bbsocket as a program: its standard output on a pseudo-terminal whose far side plays the serial
// line, or on a file.

#include "PtyPair.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using ZT::Test::FarDevice;
using ZT::Test::PtyPair;
using ZT::Test::TempDir;
using ZT::Test::ToolProcess;

namespace {

const std::string TEST_FRAME("\x20\x0F\x01\x00\x03\x01\x99\x99\x99\x99\x99\x94\x04\xAA\xBB\xCC\xDD\x29", 18);

/// The program with its standard output opened read-write on path.
std::unique_ptr<ToolProcess> startOn(const std::string& path)
{
    return std::make_unique<ToolProcess>("/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" 1<>\"$1\"", ToolProcess::builtProgram("zt-bbsocket"), path});
}

TEST(BbSocketProgramPeerTest, SendsTheTestFrameAndShowsWhatComesBack)
{
    PtyPair pair;
    FarDevice far(pair.far());
    auto program = startOn(pair.near());
    const std::string head = "\n=== Testing Serial Port ====\n" + TEST_FRAME + "\nBefore Sleep\n";
    EXPECT_EQ(head, far.receive(head.size(), 20000));
    far.send(std::string("\x01\xAB", 2));
    EXPECT_EQ(1, program->wait(20000)) << program->output();
    const std::string tail = "After Sleep\nReceived: [01AB]. ret=2\n";
    EXPECT_EQ(tail, far.receive(tail.size(), 5000));
}

TEST(BbSocketProgramPeerTest, ShowsEmptyBracketsWhenNothingCameBack)
{
    TempDir dir;
    const std::string path = dir.write("line", "");
    auto program = startOn(path);
    EXPECT_EQ(1, program->wait(20000)) << program->output();
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ("\n=== Testing Serial Port ====\n" + TEST_FRAME + "\nBefore Sleep\nAfter Sleep\nReceived: []. ret=0\n", text.str());
}

} // namespace
