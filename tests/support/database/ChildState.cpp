#include "ChildState.h"

#include <Poco/File.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

namespace ZT {
namespace Test {

namespace {

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c: text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class BlockingThread: public Poco::Runnable
{
public:
    explicit BlockingThread(const std::function<void()>& job): _job(job)
    {
    }

    void run() override
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGQUIT);
        sigaddset(&blocked, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        _job();
    }

private:
    const std::function<void()>& _job;
};

} // namespace

// The glob's own directory descriptor is the lowest free one: 3 when nothing else was inherited.
const std::string ChildStateRecorder::CLEAN = "SigBlk:0000000000000000 SigIgn:0000000000000000 fds: 0 1 2 3";

void ChildStateRecorder::write(const std::string& path, const std::string& record, const std::string& printed)
{
    // The script's own descriptor (the shell keeps it close-on-exec) is gone once the inner shell runs,
    // which reads its own status and lists its descriptors without starting anything. Not bash: it
    // ignores SIGQUIT itself.
    const std::string body =
        "state=''\n"
        "while read -r key value; do case $key in SigBlk:|SigIgn:) state=\"$state$key$value \";; esac; done < /proc/$$/status\n"
        "fds=''\n"
        "for fd in /proc/$$/fd/*; do fds=\"$fds ${fd##*/}\"; done\n"
        "printf '%sfds:%s\\n' \"$state\" \"$fds\" >> \"$0\"\n"
        "printf '%s' \"$1\"\n";
    {
        std::ofstream out(path, std::ios::trunc);
        out << "#!/bin/sh\nexec /bin/sh -c " << shellQuoted(body) << " " << shellQuoted(record) << " "
            << shellQuoted(printed) << "\n";
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    Poco::File(path).setExecutable(true);
}

std::vector<std::string> ChildStateRecorder::lines(const std::string& record)
{
    std::vector<std::string> all;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

void runLikeTheDaemon(const std::function<void()>& job)
{
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const int inherited = ::open("/dev/null", O_RDONLY);
    BlockingThread runnable(job);
    Poco::Thread thread;
    thread.start(runnable);
    thread.join();
    if (inherited >= 0)
        ::close(inherited);
    sigaction(SIGPIPE, &before, nullptr);
}

} // namespace Test
} // namespace ZT
