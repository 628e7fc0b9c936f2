#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace ZT {
namespace Test {

/// Puts the process into a time zone (a POSIX TZ text such as "<+14>-14", or a zone name) while the object lives, and the
/// previous TZ back afterwards. Local-time conversions (localtime, Poco::LocalDateTime) follow at once.
class ScopedTimeZone
{
public:
	explicit ScopedTimeZone(const std::string& zone)
	{
		if (const char* old = std::getenv("TZ"))
		{
			_had = true;
			_old = old;
		}
		::setenv("TZ", zone.c_str(), 1);
		::tzset();
	}

	~ScopedTimeZone()
	{
		if (_had)
			::setenv("TZ", _old.c_str(), 1);
		else
			::unsetenv("TZ");
		::tzset();
	}

	ScopedTimeZone(const ScopedTimeZone&) = delete;
	ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
	bool _had = false;
	std::string _old;
};

} // namespace Test
} // namespace ZT
