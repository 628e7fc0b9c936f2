//
// SensorMessageFramer.cpp
//

#include "ZT_Peripherals/Bus/Conectric/SensorMessageFramer.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

namespace
{
	bool isJsonWhiteSpace(char byte)
	{
		return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
	}
}

SensorMessageFramer::SensorMessageFramer(std::size_t maxMessage):
	_maxMessage(maxMessage)
{
}

bool SensorMessageFramer::append(char byte)
{
	if (_pending.size() >= _maxMessage)
		return false;
	_pending.push_back(byte);
	return true;
}

void SensorMessageFramer::flushStray(const Handler& onMessage)
{
	if (_pending.empty())
		return;
	const std::string stray(std::move(_pending));
	_pending.clear();
	onMessage(stray);
}

SensorMessageFramer::Result SensorMessageFramer::feed(const char* data, std::size_t length, const Handler& onMessage)
{
	for (std::size_t i = 0; i < length; ++i)
	{
		const char byte = data[i];
		if (_depth == 0)
		{
			if (byte == '}')
				return BRACE_MISMATCH;
			if (isJsonWhiteSpace(byte))
			{
				flushStray(onMessage);
				continue;
			}
			if (byte == '{')
			{
				flushStray(onMessage);
				_depth = 1;
				_inString = false;
				_escape = false;
				_pending.push_back(byte);
				continue;
			}
			if (!append(byte))
				return TOO_LONG;
			continue;
		}

		if (!append(byte))
			return TOO_LONG;
		if (_inString)
		{
			if (_escape)
				_escape = false;
			else if (byte == '\\')
				_escape = true;
			else if (byte == '"')
				_inString = false;
			continue;
		}
		if (byte == '"')
			_inString = true;
		else if (byte == '{')
			++_depth;
		else if (byte == '}' && --_depth == 0)
		{
			const std::string message(std::move(_pending));
			_pending.clear();
			onMessage(message);
		}
	}
	return OK;
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
