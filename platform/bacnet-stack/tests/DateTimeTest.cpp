//
// DateTimeTest.cpp
//
// Dates and times: weekdays, wildcards and ordering.
//

#include <bacnet-stack/datetime.h>
#include <gtest/gtest.h>

namespace
{

// A date with the weekday expected for it, counted from 1 for Monday to 7 for Sunday: 2024-03-10
// gives 7 and the day after gives 1.
struct WeekdayCase
{
	uint16_t year;
	uint8_t month;
	uint8_t day;
	uint8_t weekday; // 0 for a day that does not exist
};

class DateTimeWeekday : public ::testing::TestWithParam<WeekdayCase>
{
};

TEST_P(DateTimeWeekday, IsComputedForRealDaysOnly)
{
	const WeekdayCase& c = GetParam();
	EXPECT_EQ(datetime_day_of_week(c.year, c.month, c.day), c.weekday);
	// The expected weekday doubles as the validity flag, so a case cannot ask for a weekday and an
	// invalid date at once.
	EXPECT_EQ(datetime_date_is_valid(c.year, c.month, c.day), c.weekday != 0);
}

// The leap-day cases cover the century rule: 2000 is divisible by 400 and has a 29 February, while
// 1900 is not and has none. The last valid year is 2154, because 2155 stands for a wildcard year.
INSTANTIATE_TEST_SUITE_P(Days, DateTimeWeekday,
                         ::testing::Values(WeekdayCase{1900, 1, 1, 1}, WeekdayCase{1991, 1, 24, 4},
                                           WeekdayCase{2000, 2, 29, 2}, WeekdayCase{2024, 2, 29, 4},
                                           WeekdayCase{2024, 3, 10, 7}, WeekdayCase{2024, 3, 11, 1},
                                           WeekdayCase{2154, 12, 31, 2}, WeekdayCase{2023, 2, 29, 0},
                                           WeekdayCase{1900, 2, 29, 0}, WeekdayCase{2024, 4, 31, 0},
                                           WeekdayCase{2024, 13, 1, 0}, WeekdayCase{2024, 1, 0, 0},
                                           WeekdayCase{1899, 12, 31, 0}, WeekdayCase{2155, 1, 1, 0}));

TEST(DateTimeSet, AllZeroStaysAllZeroAndWildcardsGetAWildcardWeekday)
{
	// Left without an initializer on purpose of the check: zeroing it here would hide a field that
	// the setter does not write.
	BACnet_DateTime dt;
	datetime_set_values(&dt, 0, 0, 0, 0, 0, 0, 0);
	EXPECT_EQ(dt.date.year, 0);
	EXPECT_EQ(dt.date.month, 0);
	EXPECT_EQ(dt.date.day, 0);
	EXPECT_EQ(dt.date.weekday, 0);
	EXPECT_EQ(dt.time.hour + dt.time.minute + dt.time.second + dt.time.hundredths, 0);

	datetime_set_values(&dt, 2017, 3, 1, 12, 30, 45, 7);
	// 1 March 2017 is a Wednesday, and the 0 stored by the call before has to be replaced.
	EXPECT_EQ(dt.date.weekday, 3);
	EXPECT_EQ(dt.time.hundredths, 7);

	BACnet_Date date;
	// A pattern such as the last day of even months matches many dates, so no single weekday fits
	// and the wildcard is stored instead of 0.
	datetime_set_date(&date, 2024, BACNET_MONTH_EVEN, BACNET_DAY_LAST);
	EXPECT_EQ(date.weekday, BACNET_WILDCARD);
}

TEST(DateTimeSet, SetCombinesDateAndTime)
{
	BACnet_DateTime dt{};
	const BACnet_Date date{2024, 3, 10, 7};
	const BACnet_Time time{23, 59, 59, 99};
	datetime_set(&dt, &date, &time);
	EXPECT_EQ(datetime_compare_date(&dt.date, &date), 0);
	EXPECT_EQ(datetime_compare_time(&dt.time, &time), 0);
	// Checked by itself because datetime_compare_date ignores the weekday and would accept a wrong
	// one.
	EXPECT_EQ(dt.date.weekday, 7);
}

struct WildcardCase
{
	// Becomes part of the test's name, so it must be unique and hold only letters, digits or
	// underscores.
	const char* name;
	BACnet_DateTime value;
	bool wildcard;
};

class DateTimeWildcard : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(DateTimeWildcard, IsFoundInAnyField)
{
	EXPECT_EQ(datetime_wildcard_present(&GetParam().value), GetParam().wildcard);
}

// Every case after the first changes one field of the same value, so a failing test names the
// field that was overlooked. Months 13 and 14 and days 32 to 34 count as wildcards just like 255.
INSTANTIATE_TEST_SUITE_P(
    Fields, DateTimeWildcard,
    ::testing::Values(WildcardCase{"None", {{2024, 3, 10, 7}, {12, 0, 0, 0}}, false},
                      WildcardCase{"Year", {{2155, 3, 10, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"Month", {{2024, 255, 10, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"OddMonth", {{2024, 13, 10, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"EvenMonth", {{2024, 14, 10, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"Day", {{2024, 3, 255, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"LastDay", {{2024, 3, 32, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"OddDay", {{2024, 3, 33, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"EvenDay", {{2024, 3, 34, 7}, {12, 0, 0, 0}}, true},
                      WildcardCase{"Weekday", {{2024, 3, 10, 255}, {12, 0, 0, 0}}, true},
                      WildcardCase{"Hour", {{2024, 3, 10, 7}, {255, 0, 0, 0}}, true},
                      WildcardCase{"Minute", {{2024, 3, 10, 7}, {12, 255, 0, 0}}, true},
                      WildcardCase{"Second", {{2024, 3, 10, 7}, {12, 0, 255, 0}}, true},
                      WildcardCase{"Hundredths", {{2024, 3, 10, 7}, {12, 0, 0, 255}}, true}),
    [](const ::testing::TestParamInfo<WildcardCase>& info) { return std::string(info.param.name); });

TEST(DateTimeWildcard, SetFillsEveryField)
{
	BACnet_DateTime dt{};
	datetime_wildcard_set(&dt);
	// One wildcard field is enough for this to be true, so the checks below look at single fields
	// as well.
	EXPECT_TRUE(datetime_wildcard_present(&dt));
	EXPECT_EQ(dt.date.year, BACNET_WILDCARD_YEAR);
	EXPECT_EQ(dt.date.weekday, BACNET_WILDCARD);
	EXPECT_EQ(dt.time.hundredths, BACNET_WILDCARD);
}

TEST(DateTimeCompare, OrdersFieldByFieldIgnoringTheWeekday)
{
	const BACnet_Date a{2024, 3, 10, 7};
	const BACnet_Date sameDayOtherWeekday{2024, 3, 10, 1};
	// The day is lower than in a, so the order only comes out right if the month is compared
	// first. The previous year does the same with a higher month and day.
	const BACnet_Date nextMonth{2024, 4, 1, 1};
	const BACnet_Date previousYear{2023, 12, 31, 7};
	EXPECT_EQ(datetime_compare_date(&a, &sameDayOtherWeekday), 0);
	EXPECT_LT(datetime_compare_date(&a, &nextMonth), 0);
	EXPECT_GT(datetime_compare_date(&a, &previousYear), 0);

	const BACnet_Time t{12, 30, 45, 7};
	const BACnet_Time later{12, 30, 45, 8};
	// Seconds and hundredths are higher than in t, but minute 29 against 30 must decide.
	const BACnet_Time earlier{12, 29, 59, 99};
	EXPECT_EQ(datetime_compare_time(&t, &t), 0);
	EXPECT_LT(datetime_compare_time(&t, &later), 0);
	EXPECT_GT(datetime_compare_time(&t, &earlier), 0);

	// The earlier date is paired with the later time, so date and time pull in opposite
	// directions.
	const BACnet_DateTime first{a, later};
	const BACnet_DateTime second{nextMonth, earlier};
	EXPECT_LT(datetime_compare(&first, &second), 0) << "the date decides before the time";
	EXPECT_GT(datetime_compare(&second, &first), 0);
}

} // namespace
