//
// Console.cpp
//

#include "ZT_Utility/Console.h"

#include <atomic>
#include <cstring>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

namespace ZT {
namespace Utility {

namespace {

/// The line buffers that exist, by their number, so that the text a thread leaves without a line end
/// can be handed on when the thread ends (if its buffer still exists).
std::mutex& registryMutex()
{
	static std::mutex mutex;
	return mutex;
}

std::map<std::uint64_t, Console::LineBuffer*>& registry()
{
	static std::map<std::uint64_t, Console::LineBuffer*> buffers;
	return buffers;
}

std::uint64_t nextBufferId()
{
	static std::atomic<std::uint64_t> next{1};
	return next.fetch_add(1);
}

} // namespace

/// The text that one thread wrote through each line buffer since its last line end.
struct ConsolePendingText
{
	std::vector<std::pair<std::uint64_t, std::string>> texts;

	~ConsolePendingText()
	{
		// The console lock first, then the registry's: the order a buffer's destructor takes them in.
		const std::lock_guard<std::recursive_mutex> consoleLock(Console::mutex());
		const std::lock_guard<std::mutex> registryLock(registryMutex());
		for (auto& [id, text]: texts)
		{
			if (text.empty())
				continue;
			const auto buffer = registry().find(id);
			if (buffer != registry().end())
				buffer->second->handOn(text, true);
		}
	}
};

namespace {

thread_local ConsolePendingText threadText;

} // namespace

void Console::install()
{
	static std::once_flag once;
	std::call_once(once, [] {
		// Never deleted: the streams are flushed at the very end of the process, after every static
		// object of ours is gone.
		for (std::ostream* stream: {&std::cout, &std::cerr, &std::clog})
			stream->rdbuf(new LineBuffer(stream->rdbuf()));
	});
}

std::recursive_mutex& Console::mutex()
{
	static std::recursive_mutex mutex;
	return mutex;
}

void Console::printLine(std::ostream& os, const std::string& line)
{
	std::string whole;
	whole.reserve(line.size() + 1);
	whole.append(line).push_back('\n');
	printText(os, whole);
}

void Console::printText(std::ostream& os, const std::string& text)
{
	const std::lock_guard<std::recursive_mutex> lock(mutex());
	os.write(text.data(), static_cast<std::streamsize>(text.size()));
	os.flush();
}

Console::Block::Block()
{
	mutex().lock();
}

Console::Block::~Block()
{
	mutex().unlock();
}

Console::LineBuffer::LineBuffer(std::streambuf* target):
	_target(target),
	_id(nextBufferId())
{
	const std::lock_guard<std::mutex> lock(registryMutex());
	registry()[_id] = this;
}

Console::LineBuffer::~LineBuffer()
{
	const std::lock_guard<std::recursive_mutex> consoleLock(mutex());
	const std::lock_guard<std::mutex> registryLock(registryMutex());
	registry().erase(_id);
}

std::streambuf* Console::LineBuffer::target() const
{
	return _target;
}

std::string& Console::LineBuffer::pending()
{
	for (auto& [id, text]: threadText.texts)
	{
		if (id == _id)
			return text;
	}
	threadText.texts.emplace_back(_id, std::string());
	return threadText.texts.back().second;
}

void Console::LineBuffer::handOn(std::string& text, bool all)
{
	std::size_t length = text.size();
	if (!all && length < LINE_LIMIT)
	{
		const std::size_t lineEnd = text.rfind('\n');
		if (lineEnd == std::string::npos)
			return;
		length = lineEnd + 1;
	}
	{
		const std::lock_guard<std::recursive_mutex> lock(mutex());
		_target->sputn(text.data(), static_cast<std::streamsize>(length));
	}
	text.erase(0, length);
}

Console::LineBuffer::int_type Console::LineBuffer::overflow(int_type c)
{
	if (traits_type::eq_int_type(c, traits_type::eof()))
		return traits_type::not_eof(c);
	std::string& text = pending();
	text.push_back(traits_type::to_char_type(c));
	if (traits_type::to_char_type(c) == '\n' || text.size() >= LINE_LIMIT)
		handOn(text, false);
	return c;
}

std::streamsize Console::LineBuffer::xsputn(const char* s, std::streamsize n)
{
	if (n <= 0)
		return 0;
	std::string& text = pending();
	text.append(s, static_cast<std::size_t>(n));
	if (std::memchr(s, '\n', static_cast<std::size_t>(n)) != nullptr || text.size() >= LINE_LIMIT)
		handOn(text, false);
	return n;
}

int Console::LineBuffer::sync()
{
	// Only whole lines have been handed on; a flush in the middle of a line waits for its end.
	const std::lock_guard<std::recursive_mutex> lock(mutex());
	return _target->pubsync() == -1 ? -1 : 0;
}

} } // namespace ZT::Utility
