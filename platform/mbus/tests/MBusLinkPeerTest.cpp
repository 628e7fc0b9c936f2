// The master on a serial line against the meter simulator on the far side of a socat pseudo-terminal pair:
// SND_NKE, REQ_UD2 chains with the frame-count bit, selection and probing by secondary address with wildcards
// and collisions, damaged and missing answers; and the simulator run by hand as mbus-slave-sim.

#include <mbus/mbus.h>

#include "MBusSlaveSimulator.h"
#include "PtyPair.h"

#include <Poco/Pipe.h>
#include <Poco/PipeStream.h>
#include <Poco/Process.h>
#include <Poco/Thread.h>

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using ZT::Test::MBusSlaveSimulator;

struct FrameDeleter
{
    void operator()(mbus_frame* frame) const { mbus_frame_free(frame); }
};
using FramePtr = std::unique_ptr<mbus_frame, FrameDeleter>;

// Secondary addresses of the simulator's default meters: manufacturer WTR is 0x5E92, HTM 0x228D.
const char* const WATER = "876543215E920107";
const char* const HEAT_A = "12345678228D0204";
const char* const HEAT_B = "19876543228D0204";

class MBusLink : public ::testing::Test
{
protected:
    MBusLink() : simulator(pair.far(), MBusSlaveSimulator::defaultMeters())
    {
        handle = mbus_context_serial(pair.near().c_str());
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, handle);
        ASSERT_EQ(0, mbus_connect(handle)) << mbus_error_str();
        ASSERT_EQ(0, mbus_serial_set_baudrate(handle, 9600));
    }

    ~MBusLink() override { mbus_context_free(handle); }

    // Sends a data request (REQ_UD2 with this control field) to the address and returns the answer.
    FramePtr request(int address, int control = 0x7B)
    {
        FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_SHORT));
        frame->control = static_cast<unsigned char>(control);
        frame->address = static_cast<unsigned char>(address);
        EXPECT_EQ(0, mbus_send_frame(handle, frame.get()));
        FramePtr reply(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
        lastReceive = mbus_recv_frame(handle, reply.get());
        return reply;
    }

    // The value texts of an answer's records and its more-records-follow flag.
    static std::pair<std::string, int> values(mbus_frame* frame)
    {
        mbus_frame_data data;
        EXPECT_EQ(0, mbus_frame_data_parse(frame, &data));
        std::string text;
        char value[300];
        for (const mbus_data_record* r = data.data_var.record; r; r = r->next)
        {
            mbus_data_record_value(r, value, sizeof value);
            text += std::string(text.empty() ? "" : " ") + value;
        }
        mbus_data_record_free(data.data_var.record);
        return {text, data.data_var.more_records_follow};
    }

    ZT::Test::PtyPair pair;
    MBusSlaveSimulator simulator;
    mbus_handle* handle = nullptr;
    int lastReceive = 99;
};

} // namespace

TEST_F(MBusLink, SndNkeIsAcknowledgedByTheMeterAtThatAddress)
{
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_SHORT));
    frame->control = MBUS_CONTROL_MASK_SND_NKE;
    frame->address = 5;
    ASSERT_EQ(0, mbus_send_frame(handle, frame.get()));
    FramePtr reply(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    EXPECT_EQ(MBUS_RECV_RESULT_OK, mbus_recv_frame(handle, reply.get()));
    EXPECT_EQ(MBUS_FRAME_TYPE_ACK, reply->type);

    frame->address = 6;
    ASSERT_EQ(0, mbus_send_frame(handle, frame.get()));
    EXPECT_EQ(MBUS_RECV_RESULT_TIMEOUT, mbus_recv_frame(handle, reply.get()));

    // With purging, the acknowledgement is gone before the next request.
    EXPECT_EQ(0, mbus_send_ping_frame(handle, 5, 1));
    FramePtr answer = request(5);
    EXPECT_EQ(MBUS_RECV_RESULT_OK, lastReceive);
    EXPECT_EQ(MBUS_FRAME_TYPE_LONG, answer->type);
    ASSERT_TRUE(simulator.waitFrames(4, 2000));
    EXPECT_EQ("1040054516", MBusSlaveSimulator::hex(simulator.frames()[2]));
}

TEST_F(MBusLink, FrameCountBitWalksThroughTheTelegramsAndRepeatsOnTheSameBit)
{
    ASSERT_EQ(0, mbus_send_ping_frame(handle, 5, 1));
    const struct
    {
        int control;
        const char* values;
        int more;
    } steps[] = {
        {0x7B, "12565 123 2026-12-16", 1},
        {0x5B, "1642 87654321", 1},
        {0x5B, "1642 87654321", 1},     // the same bit again: the answer is repeated
        {0x7B, "0 2026-12-16T10:30:00", 0},
        {0x5B, "12565 123 2026-12-16", 1},
    };
    for (const auto& step : steps)
    {
        FramePtr reply = request(5, step.control);
        ASSERT_EQ(MBUS_RECV_RESULT_OK, lastReceive) << step.values;
        EXPECT_EQ(5, reply->address);
        const auto got = values(reply.get());
        EXPECT_EQ(step.values, got.first);
        EXPECT_EQ(step.more, got.second) << step.values;
    }
}

TEST_F(MBusLink, ControlFrameB1IsAnsweredLikeARequest)
{
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_CONTROL));
    frame->control = 0x53;
    frame->address = 5;
    frame->control_information = 0xB1;
    ASSERT_EQ(0, mbus_send_frame(handle, frame.get()));
    FramePtr reply(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    ASSERT_EQ(MBUS_RECV_RESULT_OK, mbus_recv_frame(handle, reply.get()));
    EXPECT_EQ("12565 123 2026-12-16", values(reply.get()).first);
}

TEST_F(MBusLink, SecondaryAddressProbeWithWildcards)
{
    const struct
    {
        const char* mask;
        int result;
        const char* match;
    } cases[] = {
        {"FFFFFFFFFFFFFFFF", MBUS_PROBE_COLLISION, ""},
        {"1FFFFFFFFFFFFFFF", MBUS_PROBE_COLLISION, ""},
        {"12FFFFFFFFFFFFFF", MBUS_PROBE_SINGLE, HEAT_A},
        {"19FFFFFFFFFFFFFF", MBUS_PROBE_SINGLE, HEAT_B},
        {"8FFFFFFFFFFFFFFF", MBUS_PROBE_SINGLE, WATER},
        {"5FFFFFFFFFFFFFFF", MBUS_PROBE_NOTHING, ""},
        {"1FFFFFFF228DFFFF", MBUS_PROBE_COLLISION, ""},
        {"1FFFFFFF5E92FFFF", MBUS_PROBE_NOTHING, ""},      // the manufacturer does not match
        {"1FFFFFFFFFFF03FF", MBUS_PROBE_NOTHING, ""},      // nor the version
        {"FFFFFFFFFFFFFF07", MBUS_PROBE_SINGLE, WATER},    // the medium alone picks the water meter
        {HEAT_B, MBUS_PROBE_SINGLE, HEAT_B},
        {"1FFFFFFFFFFFFFF", MBUS_PROBE_ERROR, ""},         // 15 digits
        {"1FFFFFFFFFFFFFFG", MBUS_PROBE_ERROR, ""},
    };
    for (const auto& c : cases)
    {
        char match[17] = "";
        EXPECT_EQ(c.result, mbus_probe_secondary_address(handle, c.mask, match)) << c.mask;
        if (c.result == MBUS_PROBE_SINGLE)
        {
            EXPECT_STREQ(c.match, match) << c.mask;
        }
    }
}

TEST_F(MBusLink, ASelectedMeterAnswersAtTheNetworkAddressUntilDeselected)
{
    ASSERT_EQ(MBUS_PROBE_SINGLE, mbus_select_secondary_address(handle, WATER));
    FramePtr reply = request(MBUS_ADDRESS_NETWORK_LAYER);
    ASSERT_EQ(MBUS_RECV_RESULT_OK, lastReceive);
    EXPECT_EQ("12565 123 2026-12-16", values(reply.get()).first);

    // Selecting another deselects the first.
    ASSERT_EQ(MBUS_PROBE_SINGLE, mbus_select_secondary_address(handle, HEAT_A));
    reply = request(MBUS_ADDRESS_NETWORK_LAYER);
    ASSERT_EQ(MBUS_RECV_RESULT_OK, lastReceive);
    EXPECT_EQ("1235 132 421 313", values(reply.get()).first);

    ASSERT_EQ(0, mbus_send_ping_frame(handle, MBUS_ADDRESS_NETWORK_LAYER, 1));
    request(MBUS_ADDRESS_NETWORK_LAYER);
    EXPECT_EQ(MBUS_RECV_RESULT_TIMEOUT, lastReceive);
}

TEST_F(MBusLink, DamagedAndMissingAnswers)
{
    simulator.corruptNextChecksum();
    request(5);
    EXPECT_EQ(MBUS_RECV_RESULT_INVALID, lastReceive);
    EXPECT_EQ(0, mbus_purge_frames(handle));   // the damaged frame was read whole: nothing is left over

    simulator.silence(1);
    request(5);
    EXPECT_EQ(MBUS_RECV_RESULT_TIMEOUT, lastReceive);
    EXPECT_STREQ("no answer", mbus_error_str());

    request(5);
    EXPECT_EQ(MBUS_RECV_RESULT_OK, lastReceive);
}

TEST(MBusHandle, SetUpFailuresAndAddresses)
{
    EXPECT_EQ(nullptr, mbus_context_serial(""));
    EXPECT_EQ(nullptr, mbus_context_serial(nullptr));
    mbus_handle* handle = mbus_context_serial("/nonexistent/tty-mbus");
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(MBUS_DEFAULT_DATA_RETRY, handle->max_data_retry);
    EXPECT_EQ(-1, mbus_connect(handle));
    EXPECT_NE(std::string::npos, std::string(mbus_error_str()).find("/nonexistent/tty-mbus"));
    EXPECT_EQ(-1, mbus_serial_set_baudrate(handle, 1234));
    // Only serial terminals are opened: not a file, not the controlling terminal, not a console.
    for (const char* path : {"/etc/passwd", "/dev/null", "/dev/tty", "/dev/tty1", "/dev/pts/../null", "relative/tty"})
    {
        mbus_handle* other = mbus_context_serial(path);
        EXPECT_EQ(-1, mbus_connect(other)) << path;
        EXPECT_NE(std::string::npos, std::string(mbus_error_str()).find("not a serial terminal")) << path;
        mbus_context_free(other);
    }
    EXPECT_EQ(0, mbus_serial_set_baudrate(handle, 300));
    EXPECT_EQ(-1, mbus_send_ping_frame(handle, 5, 1));
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    EXPECT_EQ(MBUS_RECV_RESULT_ERROR, mbus_recv_frame(handle, frame.get()));
    EXPECT_EQ(-1, mbus_disconnect(handle));
    mbus_context_free(handle);

    for (int address : {0, 1, 250, 253, 255})
        EXPECT_TRUE(mbus_is_primary_address(address)) << address;
    for (int address : {-1, 256, 300})
        EXPECT_FALSE(mbus_is_primary_address(address)) << address;
    for (const char* text : {"876543215E920107", "ffffffffffffffff", "0000000000000000"})
        EXPECT_TRUE(mbus_is_secondary_address(text)) << text;
    for (const char* text : {"", "5", "876543215E92010", "876543215E9201077", "876543215E92010G", "87654321 5E92010"})
        EXPECT_FALSE(mbus_is_secondary_address(text)) << text;
    EXPECT_FALSE(mbus_is_secondary_address(nullptr));
}

// Whether process pid holds path open within limitMs, seen in its descriptors under /proc.
bool opensWithin(Poco::ProcessHandle::PID pid, const std::string& path, long limitMs)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (long waited = 0; waited < limitMs; waited += 20)
    {
        if (DIR* dir = ::opendir(fds.c_str()))
        {
            bool found = false;
            while (const dirent* entry = ::readdir(dir))
            {
                char target[4096];
                const std::string link = fds + "/" + entry->d_name;
                const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
                if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path)
                    found = true;
            }
            ::closedir(dir);
            if (found)
                return true;
        }
        Poco::Thread::sleep(20);
    }
    return false;
}

// The simulator as run by hand: meters from a configuration file, ended by the end of its standard input.
TEST(MBusSlaveSimTool, ServesTheMetersOfItsConfigurationFile)
{
    ZT::Test::PtyPair pair;
    ZT::Test::TempDir dir;
    const std::string config = dir.write("meters.conf", "# two meters\n"
                                                        "7 44556677 ABC 03 02 0C0634120000   # electricity\n"
                                                        "- 45000001 ABC 03 02 0C0600000000\n");
    Poco::Pipe input;
    Poco::Pipe output;
    Poco::ProcessHandle process = Poco::Process::launch(ZT_BINARY_DIR "/bin/mbus-slave-sim", {pair.far(), config},
                                                        &input, &output, nullptr);
    // Frames written before the tool holds its side would wait in the terminal and be answered late, out of
    // step with the probes: wait until the tool has opened it (a slow start under load takes seconds).
    ASSERT_TRUE(opensWithin(process.id(), pair.far(), 20000)) << "the tool never opened " << pair.far();
    mbus_handle* handle = mbus_context_serial(pair.near().c_str());
    ASSERT_EQ(0, mbus_connect(handle));
    char match[17] = "";
    int result = MBUS_PROBE_NOTHING;
    // The tool opens its side a moment after it starts.
    for (int attempt = 0; attempt < 20 && result == MBUS_PROBE_NOTHING; ++attempt)
        result = mbus_probe_secondary_address(handle, "44FFFFFFFFFFFFFF", match);
    EXPECT_EQ(MBUS_PROBE_SINGLE, result);
    EXPECT_STREQ("4455667704430302", match);
    EXPECT_EQ(MBUS_PROBE_COLLISION, mbus_probe_secondary_address(handle, "4FFFFFFFFFFFFFFF", match));
    EXPECT_EQ(0, mbus_send_ping_frame(handle, 7, 0));
    FramePtr reply(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    EXPECT_EQ(MBUS_RECV_RESULT_OK, mbus_recv_frame(handle, reply.get()));
    EXPECT_EQ(MBUS_FRAME_TYPE_ACK, reply->type);
    mbus_context_free(handle);

    input.close(Poco::Pipe::CLOSE_WRITE);
    EXPECT_EQ(0, process.wait());
    Poco::PipeInputStream printed(output);
    std::string line;
    std::getline(printed, line);
    EXPECT_EQ(0u, line.rfind("68", 0)) << line;   // the first frame it received: a selection
}

TEST(MBusSlaveSimTool, ConfigurationLinesItCannotRead)
{
    for (const char* text : {"5 1234567 ABC 01 07 0C1300000000", "5 12345678 AB 01 07 0C1300000000",
                             "5 12345678 abc 01 07 0C1300000000", "5 12345678 ABC 01 07", "5 12345678 ABC 01 07 0C1",
                             "251 12345678 ABC 01 07 0C1300000000", "x 12345678 ABC 01 07 0C1300000000",
                             "5 12345678 ABC 100 07 0C1300000000"})
    {
        try
        {
            MBusSlaveSimulator::parseConfig("# header\n" + std::string(text));
            ADD_FAILURE() << text;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("line 2")) << text;
        }
    }
}

// A far end that sends one octet after another, each within the answer time, never ending its frame or falling
// quiet: the receive and the purge end on their own.
TEST(MBusSlowLine, AFrameThatNeverEndsAndALineThatNeverFallsQuietAreGivenUp)
{
    ZT::Test::PtyPair pair;
    ZT::Test::FarDevice far(pair.far());
    mbus_handle* handle = mbus_context_serial(pair.near().c_str());
    ASSERT_EQ(0, mbus_connect(handle));
    ASSERT_EQ(0, mbus_serial_set_baudrate(handle, 38400));
    std::atomic<bool> stop{false};
    std::atomic<bool> sending{true};
    std::thread babbler([&] {
        far.send(std::string("\x68\xFF\xFF\x68", 4));
        for (int i = 0; i < 600 && !stop; ++i)   // at most a minute
        {
            far.send(std::string(1, '\x00'));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sending = false;
    });
    FramePtr frame(mbus_frame_new(MBUS_FRAME_TYPE_ANY));
    EXPECT_EQ(MBUS_RECV_RESULT_TIMEOUT, mbus_recv_frame(handle, frame.get()));
    EXPECT_STREQ("answer ended within a frame", mbus_error_str());
    EXPECT_EQ(1, mbus_purge_frames(handle));
    EXPECT_TRUE(sending);   // both came back while the far end still sent
    stop = true;
    babbler.join();
    mbus_context_free(handle);
}
