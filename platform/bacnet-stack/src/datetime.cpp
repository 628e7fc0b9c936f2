//
// datetime.cpp
//
// BACnet dates and times.
//

#include <bacnet-stack/datetime.h>

namespace
{

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not, though both
// divide by 4.
bool isLeapYear(unsigned year)
{
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table unchecked; callers validate it first.
unsigned daysInMonth(unsigned year, unsigned month)
{
	static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Odd, even and last-day codes count as wildcards too, as they do not name one fixed date. A
// wildcard weekday is enough even when year, month and day are all definite.
bool dateHasWildcard(const BACnet_Date& date)
{
	return date.year == BACNET_WILDCARD_YEAR || date.month == BACNET_WILDCARD || date.month == BACNET_MONTH_ODD ||
	       date.month == BACNET_MONTH_EVEN || date.day == BACNET_WILDCARD || date.day == BACNET_DAY_LAST ||
	       date.day == BACNET_DAY_ODD || date.day == BACNET_DAY_EVEN || date.weekday == BACNET_WILDCARD;
}

bool timeHasWildcard(const BACnet_Time& time)
{
	return time.hour == BACNET_WILDCARD || time.minute == BACNET_WILDCARD || time.second == BACNET_WILDCARD ||
	       time.hundredths == BACNET_WILDCARD;
}

// Compares instead of subtracting, because an unsigned difference such as 1 - 2 would wrap to a
// large positive number.
int order(unsigned a, unsigned b)
{
	return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// The month range must be tested before daysInMonth is called, because the short circuit keeps its
// table index between 0 and 11. The upper year limit shuts out the wildcard year.
bool datetime_date_is_valid(uint16_t year, uint8_t month, uint8_t day)
{
	return year >= 1900 && year < BACNET_WILDCARD_YEAR && month >= 1 && month <= 12 && day >= 1 &&
	       day <= daysInMonth(year, month);
}

// Gives 1 for Monday to 7 for Sunday, and 0 for an invalid date. For 1 March 1900 the months add
// 31 + 28 = 59 days and the day adds 0; 59 % 7 + 1 = 4, a Thursday.
uint8_t datetime_day_of_week(uint16_t year, uint8_t month, uint8_t day)
{
	if (!datetime_date_is_valid(year, month, day)) return 0;
	// Days since 1 January 1900, a Monday.
	unsigned days = 0;
	for (unsigned y = 1900; y < year; ++y) days += isLeapYear(y) ? 366 : 365;
	for (unsigned m = 1; m < month; ++m) days += daysInMonth(year, m);
	days += day - 1u;
	return static_cast<uint8_t>(days % 7 + 1);
}

// Stores the values even when they form no valid date; the weekday then tells the cases apart: 1
// to 7 for a real date, the wildcard for a pattern, 0 for something like 30 February.
void datetime_set_date(BACnet_Date* date, uint16_t year, uint8_t month, uint8_t day)
{
	if (!date) return;
	date->year = year;
	date->month = month;
	date->day = day;
	// Must be reset before dateHasWildcard looks at it, or a wildcard left from earlier use would
	// make an invalid date pass for a pattern.
	date->weekday = 0;
	if (datetime_date_is_valid(year, month, day))
		date->weekday = datetime_day_of_week(year, month, day);
	else if (dateHasWildcard(*date))
		date->weekday = BACNET_WILDCARD;
}

void datetime_set_time(BACnet_Time* time, uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
	if (!time) return;
	time->hour = hour;
	time->minute = minute;
	time->second = second;
	time->hundredths = hundredths;
}

// A null date or time leaves that half of date_time as it was.
void datetime_set(BACnet_DateTime* date_time, const BACnet_Date* date, const BACnet_Time* time)
{
	if (!date_time) return;
	if (date) date_time->date = *date;
	if (time) date_time->time = *time;
}

void datetime_set_values(BACnet_DateTime* date_time, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                         uint8_t minute, uint8_t second, uint8_t hundredths)
{
	if (!date_time) return;
	datetime_set_date(&date_time->date, year, month, day);
	datetime_set_time(&date_time->time, hour, minute, second, hundredths);
}

void datetime_date_wildcard_set(BACnet_Date* date)
{
	if (!date) return;
	date->year = BACNET_WILDCARD_YEAR;
	date->month = BACNET_WILDCARD;
	date->day = BACNET_WILDCARD;
	date->weekday = BACNET_WILDCARD;
}

void datetime_time_wildcard_set(BACnet_Time* time)
{
	datetime_set_time(time, BACNET_WILDCARD, BACNET_WILDCARD, BACNET_WILDCARD, BACNET_WILDCARD);
}

void datetime_wildcard_set(BACnet_DateTime* date_time)
{
	if (!date_time) return;
	datetime_date_wildcard_set(&date_time->date);
	datetime_time_wildcard_set(&date_time->time);
}

// One wildcard in either half is enough; a null pointer gives false.
bool datetime_wildcard_present(const BACnet_DateTime* date_time)
{
	return date_time && (dateHasWildcard(date_time->date) || timeHasWildcard(date_time->time));
}

// Both pointers must be valid. The weekday is ignored, and wildcards are compared as plain
// numbers, so a wildcard year sorts after every valid year.
int datetime_compare_date(const BACnet_Date* a, const BACnet_Date* b)
{
	if (int c = order(a->year, b->year)) return c;
	if (int c = order(a->month, b->month)) return c;
	return order(a->day, b->day);
}

int datetime_compare_time(const BACnet_Time* a, const BACnet_Time* b)
{
	if (int c = order(a->hour, b->hour)) return c;
	if (int c = order(a->minute, b->minute)) return c;
	if (int c = order(a->second, b->second)) return c;
	return order(a->hundredths, b->hundredths);
}

// The time counts only when the dates are equal: 23:59 on one day still comes before 00:00 on the
// next.
int datetime_compare(const BACnet_DateTime* a, const BACnet_DateTime* b)
{
	if (int c = datetime_compare_date(&a->date, &b->date)) return c;
	return datetime_compare_time(&a->time, &b->time);
}
