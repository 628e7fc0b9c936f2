//
// ClockChange.cpp
//

#include "ZT_Utility/ClockChange.h"

namespace ZT {
namespace Utility {

// Measures how far the wall clock was stepped, by comparing its progress with the monotonic
// clock's since both were last stored by update(). Wall +5 s against monotonic +2 s gives a jump
// of +3 s.
ClockChange::ClockChange()
{
	update();
}

void ClockChange::update()
{
	clock.update();
	timestamp.update();
}

std::int64_t ClockChange::timeDiff(std::int64_t microseconds, UOM unit) const
{
	switch (unit)
	{
	case MILLISECONDS:
		return microseconds / 1000;
	case SECONDS:
		// Integer division drops the fraction toward zero: a jump of -1,500,000 microseconds
		// becomes -1 second.
		return microseconds / 1000000;
	default:
		return microseconds;
	}
}

std::int64_t ClockChange::clockChange(UOM unit, bool rebase)
{
	const Poco::Timestamp wallNow;
	const std::int64_t wallDelta = wallNow - timestamp;
	const Poco::Clock monotonicNow;
	const std::int64_t monotonicDelta = monotonicNow - clock;
	const std::int64_t jump = wallDelta - monotonicDelta;
	if (rebase)
		update();
	return timeDiff(jump, unit);
}

} } // namespace ZT::Utility
