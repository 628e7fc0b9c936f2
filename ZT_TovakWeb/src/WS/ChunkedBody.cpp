//
// ChunkedBody.cpp
//

#include "WS/ChunkedBody.h"

#include <Poco/Net/NetException.h>
#include <Poco/NumberParser.h>

#include <algorithm>
#include <cctype>

namespace ZT {
namespace TovakWeb {

namespace
{
	const std::streamsize BUFFER_SIZE = 8192;
	/// The longest chunk-size line, extensions included.
	const std::size_t MAX_SIZE_LINE = 4096;
	/// Hexadecimal digits of a size that fits in 60 bits: larger is no body this server takes.
	const std::size_t MAX_SIZE_DIGITS = 15;
}

ChunkedBodyBuf::ChunkedBodyBuf(Get get, Read read, CheckField checkField, std::size_t maxTrailer):
	Poco::BufferedStreamBuf(BUFFER_SIZE, std::ios::in),
	_get(std::move(get)),
	_read(std::move(read)),
	_checkField(std::move(checkField)),
	_maxTrailer(maxTrailer)
{
}

// Reads one line and returns it without its end: "1a" for "1a" followed by CR LF or by LF alone.
// The limit is tested after each octet and counts the CR, so an endless line is cut off early.
std::string ChunkedBodyBuf::line(std::size_t limit)
{
	static const int eof = std::char_traits<char>::eof();
	std::string text;
	for (;;)
	{
		const int ch = _get();
		if (ch == eof)
			throw Poco::Net::MessageException("the connection ended within a chunked body");
		if (ch == '\n')
			break;
		text += static_cast<char>(ch);
		if (text.size() > limit)
			throw Poco::Net::MessageException("a line of a chunked body too long");
	}
	// One CR before the line feed belongs to the line end; another one anywhere is refused.
	if (!text.empty() && text.back() == '\r')
		text.pop_back();
	if (text.find('\r') != std::string::npos)
		throw Poco::Net::MessageException("a carriage return within a line of a chunked body");
	return text;
}

void ChunkedBodyBuf::readTrailer()
{
	std::size_t total = 0;
	for (;;)
	{
		const std::string field = line(_maxTrailer);
		if (field.empty())
			return;
		// The two octets of the line end count as well, so "A: b" takes 6 of the limit.
		total += field.size() + 2;
		if (total > _maxTrailer)
			throw Poco::Net::MessageException("trailer section too long");
		if (field[0] == ' ' || field[0] == '\t')
			throw Poco::Net::MessageException("a folded trailer line");
		_checkField(field);
	}
}

// Moves from SIZE to DATA and back until a size of 0 leads to ENDED. For a chunk "5" with "hello",
// the first call can return 5 octets and consume the line end after them; the next call reads the
// "0" line and the trailer and returns 0.
int ChunkedBodyBuf::readFromDevice(char* buffer, std::streamsize length)
{
	if (_state == State::ENDED)
		return 0;
	if (_state == State::SIZE)
	{
		const std::string sizeLine = line(MAX_SIZE_LINE);
		std::size_t at = 0;
		while (at < sizeLine.size() && std::isxdigit(static_cast<unsigned char>(sizeLine[at])))
			++at;
		if (at > MAX_SIZE_DIGITS)
			throw Poco::Net::MessageException("chunk size too large");
		// Blanks may stand before an extension, nothing else after the digits.
		const std::size_t rest = sizeLine.find_first_not_of(" \t", at);
		Poco::UInt64 size = 0;
		// "1A;name=x" gives a size of 26, while "1A x" is refused.
		if (at == 0 || (rest != std::string::npos && sizeLine[rest] != ';')
				|| !Poco::NumberParser::tryParseHex64(sizeLine.substr(0, at), size))
			throw Poco::Net::MessageException("malformed chunk size");
		if (size == 0)
		{
			readTrailer();
			_state = State::ENDED;
			return 0;
		}
		_left = size;
		_state = State::DATA;
	}
	// Never asks for more than the chunk holds, which keeps the next size line out of the data.
	const std::streamsize wanted = static_cast<std::streamsize>(std::min<unsigned long long>(_left,
		static_cast<unsigned long long>(length)));
	// Fewer octets than wanted may arrive; the state then stays DATA and the next call goes on
	// with _left.
	const int got = _read(buffer, wanted);
	if (got <= 0)
		throw Poco::Net::MessageException("the connection ended within a chunk");
	_left -= static_cast<unsigned long long>(got);
	if (_left == 0)
	{
		// The limit of 1 leaves room for the CR alone.
		if (!line(1).empty())
			throw Poco::Net::MessageException("a chunk longer than its size");
		_state = State::SIZE;
	}
	return got;
}

ChunkedBody::ChunkedBody(ChunkedBodyBuf::Get get, ChunkedBodyBuf::Read read, ChunkedBodyBuf::CheckField checkField,
		std::size_t maxTrailer):
	std::istream(nullptr),
	_buf(std::move(get), std::move(read), std::move(checkField), maxTrailer)
{
	// The base class is built before _buf exists, so it starts with a null buffer, which marks the
	// stream bad. Setting the buffer here also clears that state.
	rdbuf(&_buf);
}

} } // namespace ZT::TovakWeb
