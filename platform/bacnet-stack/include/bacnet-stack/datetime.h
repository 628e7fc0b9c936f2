//
// datetime.h
//
// BACnet dates, times and date-times, with their wildcards, and the helpers that set and compare them.
//

#ifndef BACnetStack_datetime_INCLUDED
#define BACnetStack_datetime_INCLUDED

#include <cstdint>

/// Wildcard of any one-octet field of a date or a time ("any").
#define BACNET_WILDCARD 0xFF

/// The year a wildcard year octet stands for: 1900 + 255.
#define BACNET_WILDCARD_YEAR 2155

/// Special month values: odd and even months.
#define BACNET_MONTH_ODD 13
#define BACNET_MONTH_EVEN 14

/// Special day values: last day of the month, odd and even days.
#define BACNET_DAY_LAST 32
#define BACNET_DAY_ODD 33
#define BACNET_DAY_EVEN 34

struct BACnet_Date
	/// A calendar date; any field may be a wildcard.
{
	uint16_t year;   /// Full year, 1900 to 2154; BACNET_WILDCARD_YEAR for any year.
	uint8_t month;   /// 1 to 12, BACNET_MONTH_ODD, BACNET_MONTH_EVEN or BACNET_WILDCARD.
	uint8_t day;     /// 1 to 31, BACNET_DAY_LAST, BACNET_DAY_ODD, BACNET_DAY_EVEN or BACNET_WILDCARD.
	uint8_t weekday; /// 1 Monday to 7 Sunday, or BACNET_WILDCARD.
};

struct BACnet_Time
	/// A time of day; any field may be BACNET_WILDCARD.
{
	uint8_t hour;       /// 0 to 23.
	uint8_t minute;     /// 0 to 59.
	uint8_t second;     /// 0 to 59.
	uint8_t hundredths; /// 0 to 99.
};

struct BACnet_DateTime
	/// A date and a time of day.
{
	BACnet_Date date; /// The date.
	BACnet_Time time; /// The time of day.
};

/// Sets the date. The weekday is computed when the date names a real day; it is the wildcard when the
/// year, month or day is a wildcard or special value, and 0 for any other date (all zero stays all zero).
void datetime_set_date(BACnet_Date* date, uint16_t year, uint8_t month, uint8_t day);

/// Sets the time.
void datetime_set_time(BACnet_Time* time, uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

/// Sets a date-time from a date and a time; a null date or time leaves that half unchanged.
void datetime_set(BACnet_DateTime* date_time, const BACnet_Date* date, const BACnet_Time* time);

/// Sets every field of a date-time as given; the weekday as datetime_set_date does.
void datetime_set_values(BACnet_DateTime* date_time, uint16_t year, uint8_t month, uint8_t day, uint8_t hour,
                         uint8_t minute, uint8_t second, uint8_t hundredths);

/// Sets every field of the date to the wildcard.
void datetime_date_wildcard_set(BACnet_Date* date);

/// Sets every field of the time to the wildcard.
void datetime_time_wildcard_set(BACnet_Time* time);

/// Sets every field of the date-time to the wildcard.
void datetime_wildcard_set(BACnet_DateTime* date_time);

/// True when any field of the date-time is a wildcard (or a special month or day value).
bool datetime_wildcard_present(const BACnet_DateTime* date_time);

/// Orders two dates by year, month and day (the weekday does not count): negative, 0 or positive.
int datetime_compare_date(const BACnet_Date* a, const BACnet_Date* b);

/// Orders two times by hour, minute, second and hundredths: negative, 0 or positive.
int datetime_compare_time(const BACnet_Time* a, const BACnet_Time* b);

/// Orders two date-times, date first: negative, 0 or positive.
int datetime_compare(const BACnet_DateTime* a, const BACnet_DateTime* b);

/// The weekday (1 Monday to 7 Sunday) of a valid Gregorian date; 0 when the date is not valid.
uint8_t datetime_day_of_week(uint16_t year, uint8_t month, uint8_t day);

/// True when year, month and day name a real day between 1900 and 2154.
bool datetime_date_is_valid(uint16_t year, uint8_t month, uint8_t day);

#endif // BACnetStack_datetime_INCLUDED
