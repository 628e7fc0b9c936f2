//
// ChunkedBody.h
//
// The body of a request sent in chunks, read to the end of its trailer section.
//

#ifndef ZT_TovakWeb_ChunkedBody_INCLUDED
#define ZT_TovakWeb_ChunkedBody_INCLUDED

#include <Poco/BufferedStreamBuf.h>

#include <functional>
#include <istream>
#include <string>

namespace ZT {
namespace TovakWeb {

class ChunkedBodyBuf: public Poco::BufferedStreamBuf
	/// Decodes a chunked body from the octets of its connection: chunk sizes (hexadecimal, with
	/// extensions after ";" ignored), their data each ended by a line end, the last chunk "0",
	/// then the trailer section: fields up to the empty line, each checked as a header line is,
	/// all of them within the limit of a request head. Nothing after that empty line is read, so
	/// what follows is the next request only where the framing says so. A body that breaks the
	/// framing (a size that is no number or too large to hold, a chunk not ended by a line end, a
	/// trailer line that is no field, too long a trailer, the connection ending within) throws
	/// Poco::Net::MessageException, which leaves the stream bad: the connection cannot be read on.
{
public:
	using Get = std::function<int()>;
		/// The next octet of the connection, or EOF.
	using Read = std::function<int(char*, std::streamsize)>;
		/// Up to the length of octets of the connection; 0 at its end.
	using CheckField = std::function<void(const std::string&)>;
		/// Throws Poco::Net::MessageException for a trailer line that is no header field.

	ChunkedBodyBuf(Get get, Read read, CheckField checkField, std::size_t maxTrailer);

protected:
	int readFromDevice(char* buffer, std::streamsize length) override;

private:
	std::string line(std::size_t limit);
	void readTrailer();

	enum class State
	{
		SIZE,  ///< before a chunk-size line
		DATA,  ///< within a chunk's data
		ENDED  ///< after the trailer section
	};

	Get _get;
	Read _read;
	CheckField _checkField;
	const std::size_t _maxTrailer;
	State _state = State::SIZE;
	unsigned long long _left = 0; ///< octets of the chunk's data still to read
};

class ChunkedBody: public std::istream
	/// The stream of a ChunkedBodyBuf.
{
public:
	ChunkedBody(ChunkedBodyBuf::Get get, ChunkedBodyBuf::Read read, ChunkedBodyBuf::CheckField checkField,
		std::size_t maxTrailer);

private:
	ChunkedBodyBuf _buf;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_ChunkedBody_INCLUDED
