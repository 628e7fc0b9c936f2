// The console in whole lines: threads that write their lines in many pieces through one stream, as the daemon's
// threads write to std::cout, never run into each other's lines.

#include "ZT_Utility/Console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using ZT::Utility::Console;

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

/// A stream that writes through a line buffer into a string.
struct LineStream
{
	std::stringbuf target;
	Console::LineBuffer buffer{&target};
	std::ostream stream{&buffer};
};

} // namespace

TEST(ConsoleLines, LinesWrittenInPiecesByManyThreadsStayWhole)
{
	LineStream console;
	const int threads = 8;
	const int linesPerThread = 400;
	std::atomic<bool> go{false};
	std::vector<std::thread> writers;
	for (int t = 0; t < threads; ++t)
	{
		writers.emplace_back([&, t] {
			while (!go)
				std::this_thread::yield();
			for (int i = 0; i < linesPerThread; ++i)
			{
				// A heading split as the apps split theirs, a character at a time, a flush in the middle.
				console.stream << "thread " << t << ", line " << i << ':' << std::flush << ' ' << "end";
				if (i % 2 == 0)
					console.stream << std::endl;
				else
					console.stream << '\n';
			}
		});
	}
	go = true;
	for (std::thread& writer: writers)
		writer.join();

	const std::vector<std::string> lines = linesOf(console.target.str());
	ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * linesPerThread));
	std::vector<int> next(threads, 0);
	for (const std::string& line: lines)
	{
		int t = -1;
		int i = -1;
		char end[4] = {};
		ASSERT_EQ(std::sscanf(line.c_str(), "thread %d, line %d: %3s", &t, &i, end), 3) << line;
		ASSERT_TRUE(t >= 0 && t < threads) << line;
		EXPECT_EQ(i, next[t]++) << line;
		EXPECT_EQ(std::string(end), "end") << line;
		EXPECT_EQ(line, "thread " + std::to_string(t) + ", line " + std::to_string(i) + ": end");
	}
}

TEST(ConsoleLines, TextWithoutALineEndGoesOutWhenItsThreadEnds)
{
	LineStream console;
	std::thread([&] { console.stream << "first\nno end " << 42; }).join();
	EXPECT_EQ(console.target.str(), "first\nno end 42");
}

TEST(ConsoleLines, AFlushInTheMiddleOfALineWaitsForItsEnd)
{
	LineStream console;
	console.stream << "half" << std::flush;
	EXPECT_EQ(console.target.str(), "");
	console.stream << " and half" << std::endl;
	EXPECT_EQ(console.target.str(), "half and half\n");
}

TEST(ConsoleLines, ALineLongerThanTheLimitGoesOutInPieces)
{
	LineStream console;
	const std::string longLine(Console::LineBuffer::LINE_LIMIT + 10, 'x');
	console.stream << longLine.substr(0, Console::LineBuffer::LINE_LIMIT);
	EXPECT_EQ(console.target.str().size(), Console::LineBuffer::LINE_LIMIT);
	console.stream << longLine.substr(Console::LineBuffer::LINE_LIMIT) << '\n';
	EXPECT_EQ(console.target.str(), longLine + "\n");
}

TEST(ConsoleLines, ABlockKeepsTheLinesOfOtherThreadsOutUntilItEnds)
{
	LineStream console;
	std::atomic<bool> blockHeld{false};
	std::atomic<bool> otherWrote{false};
	std::thread other;
	{
		const Console::Block block;
		console.stream << "block, first line" << std::endl;
		other = std::thread([&] {
			while (!blockHeld)
				std::this_thread::yield();
			console.stream << "other " << "line" << std::endl;
			otherWrote = true;
		});
		blockHeld = true;
		// The other thread is held at its line end while the block lasts.
		for (int i = 0; i < 50 && !otherWrote; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		EXPECT_FALSE(otherWrote);
		console.stream << "block, " << "second line" << std::endl;
	}
	other.join();
	EXPECT_EQ(console.target.str(), "block, first line\nblock, second line\nother line\n");
}

TEST(ConsoleLines, LinePartsOfEveryKindMakeOneText)
{
	EXPECT_EQ(Console::line("id=", 42, ", value ", 2.5, ' ', std::string("text")), "id=42, value 2.5 text");
}
