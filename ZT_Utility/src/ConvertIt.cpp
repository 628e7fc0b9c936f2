//
// ConvertIt.cpp
//

#include "ZT_Utility/ConvertIt.h"

#include <Poco/String.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ZT {
namespace Utility {

namespace {

void fail(bool* ok)
{
	if (ok) *ok = false;
}

} // namespace

int ConvertIt::getInt(const std::string& text, bool* ok)
{
	if (ok) *ok = true;
	const char* start = text.c_str();
	char* end = nullptr;
	errno = 0;
	const long value = std::strtol(start, &end, 10);
	if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX)
	{
		fail(ok);
		return 0;
	}
	return static_cast<int>(value);
}

unsigned int ConvertIt::getUInt(const std::string& text, bool* ok)
{
	// strtoul on the 32-bit board: the magnitude must fit 32 bits, a minus sign then negates it
	// modulo 2^32. The host's strtoul works on 64 bits, so the rule is written out here.
	if (ok) *ok = true;
	const char* p = text.c_str();
	while (std::isspace(static_cast<unsigned char>(*p))) ++p;
	bool negative = false;
	if (*p == '+' || *p == '-')
	{
		negative = *p == '-';
		++p;
	}
	if (!std::isdigit(static_cast<unsigned char>(*p)))
	{
		fail(ok);
		return 0;
	}
	std::uint64_t magnitude = 0;
	bool overflow = false;
	for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
	{
		if (!overflow)
		{
			magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
			overflow = magnitude > UINT_MAX;
		}
	}
	if (overflow)
	{
		fail(ok);
		return 0;
	}
	const unsigned int value = static_cast<unsigned int>(magnitude);
	return negative ? 0u - value : value;
}

double ConvertIt::getReal(const std::string& text, bool* ok)
{
	if (ok) *ok = true;
	std::string copy(text);
	const std::string::size_type comma = copy.find(',');
	if (comma != std::string::npos) copy[comma] = '.';
	const char* start = copy.c_str();
	char* end = nullptr;
	errno = 0;
	const double value = std::strtod(start, &end);
	// strtod says ERANGE for a subnormal result too, which is the number a double holds (the text of the least
	// double reads back as it); only a result of 0 or an infinity is what the text was not.
	if (end == start || (errno == ERANGE && (value == 0 || std::isinf(value))))
	{
		fail(ok);
		return 0;
	}
	return value;
}

bool ConvertIt::getBool(const std::string& text, bool* ok)
{
	if (ok) *ok = true;
	bool isNumber = false;
	const int number = getInt(text, &isNumber);
	if (isNumber) return number != 0;
	if (Poco::icompare(text, "false") == 0 || Poco::icompare(text, "no") == 0 || Poco::icompare(text, "off") == 0)
		return false;
	if (Poco::icompare(text, "true") != 0 && Poco::icompare(text, "yes") != 0 && Poco::icompare(text, "on") != 0)
		fail(ok);
	return true;
}

std::string& ConvertIt::setInt(int value, std::string& out)
{
	out = std::to_string(value);
	return out;
}

std::string& ConvertIt::setUInt(unsigned int value, std::string& out)
{
	out = std::to_string(value);
	return out;
}

std::string& ConvertIt::setReal(double value, int precision, bool comma, std::string& out)
{
	// The text a stream in the classic locale writes ("%g" with the stream's precision, 6 unless
	// given), without building a stream for every value: the property reads of the web service
	// format one per request.
	const int digits = precision >= 0 ? precision : 6;
	char buffer[64];
	const int length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
	if (length < 0)
		out.clear();
	else if (static_cast<std::size_t>(length) < sizeof buffer)
		out.assign(buffer, static_cast<std::size_t>(length));
	else
	{
		out.assign(static_cast<std::size_t>(length) + 1, '\0');
		std::snprintf(&out[0], out.size(), "%.*g", digits, value);
		out.resize(static_cast<std::size_t>(length));
	}
	if (comma)
	{
		const std::string::size_type point = out.find('.');
		if (point != std::string::npos) out[point] = ',';
	}
	return out;
}

bool ConvertIt::beyondSingle(double number)
{
	return std::fabs(number) >= BEYOND_SINGLE;
}

std::string& ConvertIt::setExactReal(double value, bool single, std::string& out)
{
	if (value == 0)
	{
		out = "0";
		return out;
	}
	const int mostDigits = single ? 9 : 17;
	for (int digits = 6; digits <= mostDigits; ++digits)
	{
		setReal(value, digits, false, out);
		if (!std::isfinite(value))
			break;
		const double back = std::strtod(out.c_str(), nullptr);
		if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value)
			break;
	}
	return out;
}

std::string& ConvertIt::setBool(bool value, std::string& out)
{
	out = value ? "1" : "0";
	return out;
}

int ConvertIt::replace(std::string& text, const std::string& what, const std::string& by, bool every)
{
	// An empty what would "occur" at position 0 forever.
	if (what.empty()) return 0;
	int count = 0;
	for (std::string::size_type pos = text.find(what); pos != std::string::npos; pos = text.find(what))
	{
		text.replace(pos, what.size(), by);
		++count;
		if (!every) break;
	}
	return count;
}

} } // namespace ZT::Utility
