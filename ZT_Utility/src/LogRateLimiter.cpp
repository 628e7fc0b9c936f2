//
// LogRateLimiter.cpp
//

#include "ZT_Utility/LogRateLimiter.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <algorithm>

namespace ZT {
namespace Utility {

namespace {

/// Lines of one kind that requests may cause per second: enough to see what happens, too few to flood.
const unsigned int REQUEST_LINES_PER_SECOND = 5;

} // namespace

// Both limits are raised to at least 1. With 0 lines per interval no call would be admitted, and
// the suppressed counts, which are handed out on admission, would stay unreported.
LogRateLimiter::LogRateLimiter(unsigned int linesPerInterval, Poco::Timespan interval, std::size_t maxKeys):
	_linesPerInterval(std::max(linesPerInterval, 1u)),
	_interval(interval),
	_maxKeys(std::max<std::size_t>(maxKeys, 1)),
	_suppressedTotal(0)
{
}

// Counts lines in a fixed window per key. The suppressed count outlives the window: with 5 lines
// per second, 8 calls in one second give 5 true and 3 false, and the next call after that second
// returns true with suppressed set to 3.
bool LogRateLimiter::admit(const std::string& key, unsigned long& suppressed)
{
	suppressed = 0;
	const Poco::Clock now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	auto found = _windows.find(key);
	if (found == _windows.end())
	{
		// Room is made before the insertion, so the map does not grow past _maxKeys, and before a
		// reference into the map is taken, which erasing could invalidate.
		if (_windows.size() >= _maxKeys)
			forgetEndedWindows(now);
		found = _windows.emplace(key, Window()).first;
		found->second.start = now;
	}
	Window& window = found->second;
	if (now - window.start >= _interval.totalMicroseconds())
	{
		window.start = now;
		window.lines = 0;
	}
	if (window.lines >= _linesPerInterval)
	{
		++window.suppressed;
		++_suppressedTotal;
		return false;
	}
	++window.lines;
	suppressed = window.suppressed;
	window.suppressed = 0;
	return true;
}

bool LogRateLimiter::admitAndReport(const std::string& key, const std::string& source, int line)
{
	unsigned long suppressed = 0;
	if (!admit(key, suppressed))
		return false;
	// admit has released the mutex by now, so logging does not hold up other threads. The report
	// goes out ahead of the line the caller is about to write.
	if (suppressed != 0)
		KemLogSystem::logIfExists(Message2(LINES_SUPPRESSED_DEFINITION, std::to_string(suppressed), source, line));
	return true;
}

LogRateLimiter& LogRateLimiter::requestLines()
{
	static LogRateLimiter limiter(REQUEST_LINES_PER_SECOND, Poco::Timespan(1, 0));
	return limiter;
}

unsigned long long LogRateLimiter::suppressedTotal() const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _suppressedTotal;
}

// The caller must hold _mutex.
void LogRateLimiter::forgetEndedWindows(const Poco::Clock& now)
{
	for (auto it = _windows.begin(); it != _windows.end();)
	{
		// A kind with suppressed lines not yet reported is kept while there is room.
		if (now - it->second.start >= _interval.totalMicroseconds() && it->second.suppressed == 0)
			it = _windows.erase(it);
		else
			++it;
	}
	// If nothing could be dropped, running windows and unreported counts go too; _suppressedTotal
	// keeps its value.
	if (_windows.size() >= _maxKeys)
		_windows.clear();
}

} } // namespace ZT::Utility
