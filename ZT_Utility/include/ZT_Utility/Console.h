//
// Console.h
//
// The daemon's console (standard output and error, the journal on a board) in whole lines.
//

#ifndef ZT_Utility_Console_INCLUDED
#define ZT_Utility_Console_INCLUDED

#include <cstdint>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace ZT {
namespace Utility {

class Console
	/// Keeps the lines that the daemon's threads print whole. Many threads write to the console (apps,
	/// bus managers, the BACnet server, the web service), most of them with a chain of << that becomes
	/// several writes; unguarded, the pieces of two threads' lines run into each other, and an engineer
	/// reading the journal sees neither line.
	///
	/// install() puts a LineBuffer in front of std::cout, std::cerr and std::clog: whatever a thread
	/// writes through them is held, per thread, until its line ends, and then written in one piece under
	/// the console lock. printText() and Block let one thread keep several lines together.
{
public:
	static void install();
		/// Makes std::cout, std::cerr and std::clog write whole lines from here on. Calling it again
		/// changes nothing.

	static std::recursive_mutex& mutex();
		/// The console lock: held while a line or a block goes out.

	static void printLine(std::ostream& os, const std::string& line);
		/// line and a line end in one write, then a flush.

	static void printText(std::ostream& os, const std::string& text);
		/// text as it is (several lines, or none ended) in one write, then a flush.

	template <typename... Parts>
	static std::string line(const Parts&... parts)
		/// The parts as a stream writes them, one after the other, as one text.
	{
		std::ostringstream text;
		(text << ... << parts);
		return text.str();
	}

	class Block
		/// Holds the console for the lines that one thread prints while it lives: the lines of other
		/// threads wait until it ends, so that the lines of one answer stay together.
	{
	public:
		Block();
		~Block();
		Block(const Block&) = delete;
		Block& operator=(const Block&) = delete;
	};

	class LineBuffer: public std::streambuf
		/// A stream buffer that writes to another one in whole lines: what a thread writes is kept in
		/// a buffer of that thread until a line end, then handed on in one piece under the console
		/// lock. A line longer than LINE_LIMIT goes out in pieces of that size; text left without a
		/// line end goes out when its thread ends. A flush hands on only whole lines.
	{
	public:
		static constexpr std::size_t LINE_LIMIT = 65536;

		explicit LineBuffer(std::streambuf* target);
		~LineBuffer() override;

		std::streambuf* target() const;
			/// The buffer written to.

	protected:
		int_type overflow(int_type c) override;
		std::streamsize xsputn(const char* s, std::streamsize n) override;
		int sync() override;

	private:
		std::string& pending();
		void handOn(std::string& text, bool all);

		std::streambuf* _target;
		std::uint64_t _id;

		friend struct ConsolePendingText;
	};
};

} } // namespace ZT::Utility

#endif // ZT_Utility_Console_INCLUDED
