//
// ConsoleEchoChannel.cpp
//

#include "ZT_Utility/ConsoleEchoChannel.h"

#include "ZT_Utility/Console.h"
#include "ZT_Utility/LogHelper.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace ZT {
namespace Utility {

ConsoleEchoChannel::ConsoleEchoChannel(int fd):
	_fd(fd)
{
}

ConsoleEchoChannel::~ConsoleEchoChannel()
{
}

void ConsoleEchoChannel::log(const Poco::Message& msg)
{
	std::string line;
	line.reserve(msg.getText().size() + 40);
	appendStamp(line, msg);
	line += msg.getText();
	line += '\n';
	writeAll(line);
}

void ConsoleEchoChannel::appendStamp(std::string& text, const Poco::Message& msg)
{
	text += LogHelper::timeStamp(msg.getTime(), false);
	text += ' ';
}

void ConsoleEchoChannel::writeAll(const std::string& text)
{
	// The console's lock: the lines of two channels, or of a thread that prints a block, stay whole.
	const std::lock_guard<std::recursive_mutex> lock(Console::mutex());
	const char* data = text.data();
	std::size_t left = text.size();
	while (left > 0)
	{
		const ssize_t written = ::write(_fd, data, left);
		if (written < 0 && errno == EINTR)
			continue;
		// A console that is gone or full loses the echo; the log's rows do not depend on it.
		if (written <= 0)
			return;
		data += written;
		left -= static_cast<std::size_t>(written);
	}
}

} } // namespace ZT::Utility
