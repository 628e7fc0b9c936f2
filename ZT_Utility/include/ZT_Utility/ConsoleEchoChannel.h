//
// ConsoleEchoChannel.h
//
// The console of an interactive daemon, as the log echoes its entries to it.
//

#ifndef ZT_Utility_ConsoleEchoChannel_INCLUDED
#define ZT_Utility_ConsoleEchoChannel_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>

#include <string>

namespace ZT {
namespace Utility {

class ConsoleEchoChannel: public Poco::Channel
	/// Writes the time stamp of each message (as every console line starts), its text and a line end
	/// to a file descriptor (standard error by default, where Poco's console channel writes too). A message goes out in one write, and
	/// writeAll() hands a whole batch of lines to the kernel in one go: under a load the log's
	/// thread echoes thousands of lines a second, and a stream that is flushed line by line makes
	/// two system calls for each of them.
{
public:
	using Ptr = Poco::AutoPtr<ConsoleEchoChannel>;

	explicit ConsoleEchoChannel(int fd = 2);

	void log(const Poco::Message& msg) override;
		/// Writes the message's time stamp, its text and a line end.

	static void appendStamp(std::string& text, const Poco::Message& msg);
		/// Appends the time stamp of the message's time (LogHelper::timeStamp, local time) and a blank:
		/// the start of its line.

	void writeAll(const std::string& text);
		/// Writes the text as it is (lines that end with their line ends), in as few writes as the
		/// kernel accepts.

protected:
	~ConsoleEchoChannel() override;

private:

	int _fd;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_ConsoleEchoChannel_INCLUDED
