//
// LogRateLimiter.h
//
// Keeps a line that a flood of requests repeats from flooding the console and the log.
//

#ifndef ZT_Utility_LogRateLimiter_INCLUDED
#define ZT_Utility_LogRateLimiter_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Mutex.h>
#include <Poco/Timespan.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace ZT {
namespace Utility {

class LogRateLimiter
	/// Lets at most a number of lines of one kind (a key the caller chooses: the source line, the
	/// text without its variable parts) through per interval; the others are suppressed and counted,
	/// and the count is handed to the caller with the next line of that kind it lets through, to be
	/// written with it. A peer that provokes the same failure thousands of times a second thus costs
	/// a few lines a second, and the log still says how often it happened.
	///
	/// The intervals run on the monotonic clock: a wall clock set back does not silence a kind for
	/// the length of the step.
	///
	/// The keys are bounded too: when more than maxKeys kinds are being followed, those whose
	/// interval has ended are forgotten, and if that is not enough every kind starts afresh. Any
	/// thread.
{
public:
	LogRateLimiter(unsigned int linesPerInterval, Poco::Timespan interval, std::size_t maxKeys = 1024);

	bool admit(const std::string& key, unsigned long& suppressed);
		/// True when a line of that kind may be written now; suppressed then holds how many lines of
		/// that kind were suppressed since the last one let through (0 mostly). False when the line
		/// is to be suppressed; it is counted.

	bool admitAndReport(const std::string& key, const std::string& source, int line);
		/// admit(), and when the line is let through after suppressed ones, logs how many (definition
		/// LINES_SUPPRESSED_DEFINITION with the count, source and line) through the log system, if any.

	static LogRateLimiter& requestLines();
		/// The limiter of the lines that requests from peers cause (a few a second per kind), shared
		/// by the places that write them.

	static const unsigned int LINES_SUPPRESSED_DEFINITION = 108;
		/// The log definition of the entry that counts suppressed lines.

	unsigned long long suppressedTotal() const;
		/// Lines suppressed since the limiter was made.

private:
	struct Window
	{
		Poco::Clock start;
		unsigned int lines = 0;
		unsigned long suppressed = 0;
	};

	void forgetEndedWindows(const Poco::Clock& now);

	const unsigned int _linesPerInterval;
	const Poco::Timespan _interval;
	const std::size_t _maxKeys;
	mutable Poco::FastMutex _mutex;
	std::unordered_map<std::string, Window> _windows;
	unsigned long long _suppressedTotal;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_LogRateLimiter_INCLUDED
