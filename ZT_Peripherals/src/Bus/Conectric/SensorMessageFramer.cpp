//
// SensorMessageFramer.cpp
//

#include "Bus/Conectric/SensorMessageFramer.h"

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

void SensorMessageFramer::open(char byte)
{
	_containers.push_back(byte);
	_lastToken = byte;
}

bool SensorMessageFramer::atValuePosition() const
{
	return _lastToken == ':' || (_containers.back() == '[' && (_lastToken == '[' || _lastToken == ','));
}

SensorMessageFramer::Result SensorMessageFramer::feed(const char* data, std::size_t length, const Handler& onMessage)
{
	for (std::size_t i = 0; i < length; ++i)
	{
		const char byte = data[i];
		if (_containers.empty())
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
				_inString = false;
				_escape = false;
				_pending.push_back(byte);
				open(byte);
				continue;
			}
			if (!append(byte))
				return TOO_LONG;
			continue;
		}

		if (_inString && (byte == '\n' || byte == '\r'))
		{
			// JSON strings hold no raw line break: the object was cut inside a string. Without this
			// the quotes of every later message would pair up the wrong way round.
			_containers.clear();
			_inString = false;
			_escape = false;
			flushStray(onMessage);
			continue;
		}
		if (_inString)
		{
			if (!append(byte))
				return TOO_LONG;
			if (_escape)
				_escape = false;
			else if (byte == '\\')
				_escape = true;
			else if (byte == '"')
			{
				_inString = false;
				_lastToken = byte;
			}
			continue;
		}
		if (isJsonWhiteSpace(byte))
		{
			if (!append(byte))
				return TOO_LONG;
			continue;
		}
		if (byte == '{' && !atValuePosition())
		{
			// The open object cannot go on here: hand it over as it is and start again at this byte.
			_containers.clear();
			flushStray(onMessage);
			_pending.push_back(byte);
			open(byte);
			continue;
		}
		if (!append(byte))
			return TOO_LONG;
		if (byte == '"')
			_inString = true;
		else if (byte == '{' || byte == '[')
			open(byte);
		else if (byte == ']')
		{
			if (_containers.back() == '[')
				_containers.pop_back();
			_lastToken = byte;
		}
		else if (byte == '}')
		{
			// Closes the innermost object together with any array left open in it.
			const std::string::size_type object = _containers.rfind('{');
			_containers.erase(object);
			_lastToken = byte;
			if (_containers.empty())
			{
				const std::string message(std::move(_pending));
				_pending.clear();
				onMessage(message);
			}
		}
		else
			_lastToken = byte;
	}
	return OK;
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
