#include "ZT_Utility/ConvertIt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using ZT::Utility::ConvertIt;

namespace {

// For a refused text, value holds the fallback that the parser must still return.
template <typename T>
struct ParseCase
{
	std::string text;
	T value;
	bool ok;
};

template <typename T>
std::string describe(const ParseCase<T>& c)
{
	return "text \"" + c.text + "\"";
}

// Every parser sets the flag on entry, so a flag that starts false must come back true on success;
// and a null flag must give the same value.
template <typename T, typename Parser>
void checkParse(const ParseCase<T>& c, Parser parse)
{
	// The flag starts as the opposite of what is expected, so a parser that leaves it alone fails
	// the row in either direction.
	bool ok = !c.ok;
	const T value = parse(c.text, &ok);
	EXPECT_EQ(c.ok, ok) << describe(c);
	EXPECT_EQ(c.value, value) << describe(c);
	EXPECT_EQ(c.value, parse(c.text, nullptr)) << describe(c);
}

} // namespace

TEST(ConvertItTest, GetIntReadsLeadingDecimalLikeStrtol)
{
	// Leading blanks are skipped and reading stops at the first character that does not fit. The
	// 11-digit row fits a 64-bit long but not an int, so it needs a range check of its own; the
	// 23-digit row overflows both.
	const ParseCase<int> cases[] = {
		{" 42abc", 42, true},
		{"\t-12 ", -12, true},
		{"+7", 7, true},
		{"0x1F", 0, true},            // the digit 0, then the rest is ignored
		{"3,5", 3, true},
		{"2147483647", INT_MAX, true},
		{"-2147483648", INT_MIN, true},
		{"2147483648", 0, false},     // one past the int range
		{"-2147483649", 0, false},
		{"99999999999", 0, false},
		{"99999999999999999999999", 0, false},
		{"abc", 0, false},
		{"", 0, false},
		{"-", 0, false},
		{" ", 0, false},
	};
	for (const auto& c: cases) checkParse(c, ConvertIt::getInt);
}

TEST(ConvertItTest, GetUIntFollowsThirtyTwoBitStrtoul)
{
	// The minus sign is applied modulo 2^32, so -4294967295 becomes 1. The digits themselves must
	// still fit: 4294967296 is refused with either sign.
	const ParseCase<unsigned int> cases[] = {
		{"17", 17u, true},
		{" 17x", 17u, true},
		{"4294967295", UINT_MAX, true},
		{"-1", 4294967295u, true},    // a minus sign wraps, as strtoul does
		{"-4294967295", 1u, true},
		{"-0", 0u, true},
		{"4294967296", 0u, false},    // overflow
		{"-4294967296", 0u, false},
		{"99999999999999999999999", 0u, false},
		{"x", 0u, false},
		{"", 0u, false},
		{"+", 0u, false},
	};
	for (const auto& c: cases) checkParse(c, ConvertIt::getUInt);
}

TEST(ConvertItTest, GetRealTakesTheFirstCommaAsPoint)
{
	const double inf = std::numeric_limits<double>::infinity();
	const ParseCase<double> cases[] = {
		{"3,5", 3.5, true},
		{"3.5", 3.5, true},
		{"1,234.5", 1.234, true},     // the comma became the point, the parse stops at the second point
		{"1,2,3", 1.2, true},         // only the first comma is replaced
		{" -2.5e2x", -250.0, true},
		{"inf", inf, true},
		{"x", 0.0, false},
		{"", 0.0, false},
		{",", 0.0, false},
		{"1e999", 0.0, false},        // overflow
		{"-1e999", 0.0, false},
		{"1e-999", 0.0, false},       // underflow
		{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), true}, // subnormal, held as it is
		{"-2.2250738585072009e-308", -2.2250738585072009e-308, true},
	};
	for (const auto& c: cases) checkParse(c, ConvertIt::getReal);

	bool ok = false;
	EXPECT_TRUE(std::isnan(ConvertIt::getReal("nan", &ok)));
	EXPECT_TRUE(ok);
}

TEST(ConvertItTest, GetBoolAcceptsNumbersAndSixWords)
{
	// A leading number decides first and may have text after it, as in " 0 trailing". The words
	// ignore case but must match the whole text, so a trailing blank is enough to refuse "yes ".
	const ParseCase<bool> cases[] = {
		{"2", true, true},
		{"-1", true, true},
		{"0", false, true},
		{" 0 trailing", false, true},
		{"Yes", true, true},
		{"TRUE", true, true},
		{"on", true, true},
		{"OFF", false, true},
		{"No", false, true},
		{"false", false, true},
		{"maybe", true, false},
		{"", true, false},
		{"yes ", true, false},        // the whole text is compared
		{"99999999999", true, false}, // not an int, not a word
	};
	for (const auto& c: cases) checkParse(c, ConvertIt::getBool);
}

TEST(ConvertItTest, SetRealUsesSignificantDigitsAndOptionalComma)
{
	// Precision counts significant digits: -1 gives six, and 0 acts as 1, turning 21.5 into 2e+01.
	// Scientific form appears when the exponent reaches the precision, so 1234.5 with two digits
	// becomes 1.2e+03. The 70-digit row would show up a result cut to a short buffer.
	const struct
	{
		double value;
		int precision;
		bool comma;
		const char* text;
	} cases[] = {
		{21.456789, -1, false, "21.4568"},
		{21.456789, 4, false, "21.46"},
		{21.456789, 2, false, "21"},
		{1234.5, 2, false, "1.2e+03"},
		{0.5, -1, true, "0,5"},
		{0.1, -1, true, "0,1"},
		{10.0, -1, true, "10"},
		{1000000.0, -1, false, "1e+06"},
		{1234567.0, -1, false, "1.23457e+06"},
		{0.00001, -1, false, "1e-05"},
		{-0.25, -1, false, "-0.25"},
		{21.5, 0, false, "2e+01"},
		{1e300, 70, false, "1.000000000000000052504760255204420248704468581108159154915854115511802e+300"},
		{-std::numeric_limits<double>::infinity(), -1, false, "-inf"},
	};
	for (const auto& c: cases)
	{
		// Old content shows that the writer replaces the text and does not append to it.
		std::string out("previous");
		std::string& result = ConvertIt::setReal(c.value, c.precision, c.comma, out);
		EXPECT_EQ(&out, &result);
		EXPECT_EQ(c.text, out) << c.value << " precision " << c.precision;
	}
}

TEST(ConvertItTest, WritersReplaceTheTextAndRoundTrip)
{
	std::string out("previous");
	EXPECT_EQ(&out, &ConvertIt::setInt(-42, out));
	EXPECT_EQ("-42", out);
	EXPECT_EQ("0", ConvertIt::setInt(0, out));
	EXPECT_EQ("4294967295", ConvertIt::setUInt(UINT_MAX, out));
	EXPECT_EQ("1", ConvertIt::setBool(true, out));
	EXPECT_EQ("0", ConvertIt::setBool(false, out));

	// The limits matter most here, since INT_MIN has no positive counterpart in an int.
	for (int v: {INT_MIN, -1, 0, 1, INT_MAX})
		EXPECT_EQ(v, ConvertIt::getInt(ConvertIt::setInt(v, out)));
	for (unsigned int v: {0u, 1u, UINT_MAX})
		EXPECT_EQ(v, ConvertIt::getUInt(ConvertIt::setUInt(v, out)));
	for (bool v: {true, false})
		EXPECT_EQ(v, ConvertIt::getBool(ConvertIt::setBool(v, out)));
	// These values survive six significant digits; 21.456789 would come back as 21.4568. They are
	// written with a comma, which getReal turns back into a point.
	for (double v: {0.25, -3.5, 1e-05})
	{
		bool ok = false;
		EXPECT_EQ(v, ConvertIt::getReal(ConvertIt::setReal(v, -1, true, out), &ok));
		EXPECT_TRUE(ok);
	}
}

// The return value is the number of replacements made. In "aab" the first one leaves "ab", which
// matches again from the start and becomes "b", so the count is 2.
TEST(ConvertItTest, ReplaceFirstOrEveryOccurrence)
{
	const struct
	{
		const char* text;
		const char* what;
		const char* by;
		bool every;
		const char* result;
		int count;
	} cases[] = {
		{"a.b.c", ".", ",", false, "a,b.c", 1},
		{"a.b.c", ".", ",", true, "a,b,c", 2},
		{"abc", "x", "y", false, "abc", 0},
		{"abc", "x", "y", true, "abc", 0},
		{"{0} and {0}", "{0}", "v", false, "v and {0}", 1},
		{"aab", "ab", "b", true, "b", 2},     // every search starts again at the beginning
		{"", "a", "b", true, "", 0},
		{"abc", "", "x", false, "abc", 0},    // an empty searched text matches nothing
		{"abc", "", "x", true, "abc", 0},
	};
	for (const auto& c: cases)
	{
		std::string text(c.text);
		// An empty searched text needs a rule of its own, because std::string::find reports a
		// match for it at position 0.
		EXPECT_EQ(c.count, ConvertIt::replace(text, c.what, c.by, c.every)) << c.text << " / " << c.what;
		EXPECT_EQ(c.result, text) << c.text << " / " << c.what;
	}
}
