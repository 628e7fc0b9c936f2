// Helpers of the GPIO and watchdog tests: a fake sysfs GPIO tree, a socket in place of systemd's
// notification socket, a catcher for the daemon's termination request, environment and console
// stand-ins. Every wait is bounded.

#pragma once

#include "ZT_Utility/Hardware/TulGPIO.h"

#include "FakeGpioTree.h"
#include "TestSupport.h"

#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// Polls the condition every 10 ms for at most timeoutMs; true as soon as it holds.
inline bool waitFor(const std::function<bool()>& condition, long timeoutMs = 10000)
{
	const Poco::Timestamp start;
	while (!condition())
	{
		if (start.elapsed() > timeoutMs * 1000)
			return condition();
		Poco::Thread::sleep(10);
	}
	return true;
}

/// Sets or clears an environment variable while the object lives.
class ScopedEnv
{
public:
	ScopedEnv(const char* name, const char* value):
		_name(name)
	{
		const char* previous = std::getenv(name);
		_hadValue = previous != nullptr;
		if (_hadValue)
			_previous = previous;
		if (value)
			::setenv(name, value, 1);
		else
			::unsetenv(name);
	}

	~ScopedEnv()
	{
		if (_hadValue)
			::setenv(_name.c_str(), _previous.c_str(), 1);
		else
			::unsetenv(_name.c_str());
	}

	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
	std::string _name;
	std::string _previous;
	bool _hadValue;
};

/// A Unix datagram socket that stands in for systemd's notification socket: NOTIFY_SOCKET names
/// it while the object lives.
class NotifySocket
{
public:
	struct Message
	{
		std::string text;
		Poco::Timestamp at;
	};

	NotifySocket():
		_path(_dir.file("notify"))
	{
		_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		if (_fd < 0)
			throw std::runtime_error("socket");
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		if (_path.size() >= sizeof(address.sun_path))
			throw std::runtime_error("socket path too long: " + _path);
		std::strcpy(address.sun_path, _path.c_str());
		if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
			throw std::runtime_error("bind " + _path);
		const int on = 1;
		::setsockopt(_fd, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof(on));
		_env.reset(new ScopedEnv("NOTIFY_SOCKET", _path.c_str()));
	}

	~NotifySocket()
	{
		_env.reset();
		::close(_fd);
	}

	NotifySocket(const NotifySocket&) = delete;
	NotifySocket& operator=(const NotifySocket&) = delete;

	/// Receives the next message, waiting at most timeoutMs (0: not at all); false when none came.
	/// The message carries the time the kernel queued it, so slow reading does not move it.
	bool receive(Message& message, long timeoutMs)
	{
		timeval tv{};
		tv.tv_sec = timeoutMs / 1000;
		tv.tv_usec = (timeoutMs % 1000) * 1000;
		::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
		char buffer[512];
		iovec data{buffer, sizeof(buffer)};
		alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
		msghdr header{};
		header.msg_iov = &data;
		header.msg_iovlen = 1;
		header.msg_control = control;
		header.msg_controllen = sizeof(control);
		const ssize_t got = ::recvmsg(_fd, &header, timeoutMs > 0 ? 0 : MSG_DONTWAIT);
		if (got < 0)
			return false;
		message.text.assign(buffer, static_cast<std::size_t>(got));
		message.at.update();
		for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
		{
			if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMP)
			{
				timeval stamp{};
				std::memcpy(&stamp, CMSG_DATA(c), sizeof(stamp));
				message.at = Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(stamp.tv_sec) * 1000000 + stamp.tv_usec);
			}
		}
		return true;
	}

	/// Receives messages until one equals text or timeoutMs has passed in all; returns them all.
	std::vector<Message> receiveUntil(const std::string& text, long timeoutMs)
	{
		std::vector<Message> messages;
		const Poco::Timestamp start;
		Message message;
		while (start.elapsed() < timeoutMs * 1000)
		{
			const long left = timeoutMs - static_cast<long>(start.elapsed() / 1000);
			if (!receive(message, left > 0 ? left : 1))
				break;
			messages.push_back(message);
			if (message.text == text)
				break;
		}
		return messages;
	}

	/// The texts of the messages that are waiting now, without waiting for more.
	std::vector<std::string> pending()
	{
		std::vector<std::string> texts;
		Message message;
		while (receive(message, 0))
			texts.push_back(message.text);
		return texts;
	}

private:
	TempDir _dir;
	std::string _path;
	int _fd;
	std::unique_ptr<ScopedEnv> _env;
};

/// Counts the SIGINTs that Poco::Util::ServerApplication::terminate() sends to this process, in
/// place of ending it, while the object lives.
class TerminationCatcher
{
public:
	TerminationCatcher()
	{
		count() = 0;
		struct sigaction action{};
		action.sa_handler = &TerminationCatcher::onSignal;
		sigemptyset(&action.sa_mask);
		::sigaction(SIGINT, &action, &_previous);
	}

	~TerminationCatcher()
	{
		::sigaction(SIGINT, &_previous, nullptr);
	}

	TerminationCatcher(const TerminationCatcher&) = delete;
	TerminationCatcher& operator=(const TerminationCatcher&) = delete;

	int requests() const { return count(); }

private:
	static std::atomic<int>& count()
	{
		static std::atomic<int> requests{0};
		return requests;
	}

	static void onSignal(int)
	{
		++count();
	}

	struct sigaction _previous;
};

/// Collects what is written to std::cout while the object lives. Read it only when no other
/// thread writes any more.
class CoutCapture
{
public:
	CoutCapture():
		_previous(std::cout.rdbuf(_buffer.rdbuf()))
	{
	}

	~CoutCapture()
	{
		std::cout.rdbuf(_previous);
	}

	CoutCapture(const CoutCapture&) = delete;
	CoutCapture& operator=(const CoutCapture&) = delete;

	std::string text() const { return _buffer.str(); }

	/// The captured lines that contain the fragment, in order.
	std::vector<std::string> linesWith(const std::string& fragment) const
	{
		std::vector<std::string> lines;
		std::istringstream in(_buffer.str());
		std::string line;
		while (std::getline(in, line))
		{
			if (line.find(fragment) != std::string::npos)
				lines.push_back(line);
		}
		return lines;
	}

private:
	std::ostringstream _buffer;
	std::streambuf* _previous;
};

} // namespace Test
} // namespace ZT
