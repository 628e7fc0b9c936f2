//
// ConfigValue.cpp
//

#include "ZT_TovakWeb/WS/ConfigValue.h"

#include <Poco/Exception.h>

#include <cctype>
#include <cstring>

namespace ZT {
namespace TovakWeb {

namespace
{
	bool isDigits(const std::string& text)
	{
		if (text.empty())
			return false;
		for (char c: text)
		{
			if (c < '0' || c > '9')
				return false;
		}
		return true;
	}
}


void ConfigValue::refuse(const std::string& property, const std::string&)
{
	// The value stays out of the message: it may be a passphrase, and a message may be logged.
	throw Poco::InvalidArgumentException(property);
}


void ConfigValue::requireIPv4(const std::string& property, const std::string& value, bool allowEmpty)
{
	if (value.empty() && allowEmpty)
		return;
	std::string::size_type start = 0;
	for (int part = 0; part < 4; ++part)
	{
		std::string::size_type end = value.find('.', start);
		if ((part < 3) != (end != std::string::npos))
			refuse(property, value);
		std::string piece = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (!isDigits(piece) || piece.size() > 3 || std::stoi(piece) > 255)
			refuse(property, value);
		start = end + 1;
	}
}


void ConfigValue::requireMAC(const std::string& property, const std::string& value)
{
	if (value.size() != 17)
		refuse(property, value);
	for (std::size_t i = 0; i < value.size(); ++i)
	{
		bool ok = i % 3 == 2 ? value[i] == ':' : std::isxdigit(static_cast<unsigned char>(value[i])) != 0;
		if (!ok)
			refuse(property, value);
	}
}


void ConfigValue::requireNumber(const std::string& property, const std::string& value, long minimum, long maximum)
{
	std::string digits = minimum < 0 && !value.empty() && value[0] == '-' ? value.substr(1) : value;
	if (!isDigits(digits) || digits.size() > 9)
		refuse(property, value);
	long number = std::stol(value);
	if (number < minimum || number > maximum)
		refuse(property, value);
}


void ConfigValue::requireWord(const std::string& property, const std::string& value, bool allowEmpty)
{
	if (value.empty() && !allowEmpty)
		refuse(property, value);
	for (char c: value)
	{
		unsigned char u = static_cast<unsigned char>(c);
		if (u <= 0x20 || u == 0x7f || std::strchr("\"'=#\\`$", c))
			refuse(property, value);
	}
}


void ConfigValue::requireQuotable(const std::string& property, const std::string& value, bool allowEmpty)
{
	if (value.empty() && !allowEmpty)
		refuse(property, value);
	for (char c: value)
	{
		unsigned char u = static_cast<unsigned char>(c);
		if (u < 0x20 || u == 0x7f || c == '"' || c == '\\')
			refuse(property, value);
	}
}


void ConfigValue::requirePhoneNumber(const std::string& property, const std::string& value)
{
	for (char c: value)
	{
		if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr("*#+", c))
			refuse(property, value);
	}
}


void ConfigValue::requireHostName(const std::string& property, const std::string& value, bool allowEmpty)
{
	if (value.empty() && !allowEmpty)
		refuse(property, value);
	for (char c: value)
	{
		if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(".-_:", c))
			refuse(property, value);
	}
}


void ConfigValue::requireOneOf(const std::string& property, const std::string& value,
	std::initializer_list<const char*> allowed)
{
	for (const char* text: allowed)
	{
		if (value == text)
			return;
	}
	refuse(property, value);
}


} } // namespace ZT::TovakWeb
