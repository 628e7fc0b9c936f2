//
// SensorMessageFramer.h
//
// Cuts a connection's byte stream into JSON sensor messages.
//

#ifndef ZT_Peripherals_Bus_Conectric_SensorMessageFramer_INCLUDED
#define ZT_Peripherals_Bus_Conectric_SensorMessageFramer_INCLUDED

#include <cstddef>
#include <functional>
#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class SensorMessageFramer
	/// Finds the top-level JSON objects in a byte stream that arrives in pieces. Braces inside JSON
	/// strings (with their backslash escapes) do not count; white space between objects is skipped;
	/// any other bytes between objects are handed over as one text of their own, so that they are
	/// reported and dropped rather than glued to the next object. The text kept between two pieces
	/// is capped: a peer that never closes its object cannot make it grow without bound.
{
public:
	enum Result
	{
		OK,
		BRACE_MISMATCH, ///< A "}" with no object open.
		TOO_LONG        ///< An object or a run of stray bytes longer than the limit.
	};

	static const std::size_t DEFAULT_MAX_MESSAGE = 64 * 1024;

	using Handler = std::function<void(const std::string& message)>;

	explicit SensorMessageFramer(std::size_t maxMessage = DEFAULT_MAX_MESSAGE);

	Result feed(const char* data, std::size_t length, const Handler& onMessage);
		/// Walks the bytes in order and calls onMessage for each complete object and each run of stray
		/// bytes. After a result other than OK the stream cannot be resynchronised: the caller ends
		/// the connection.

	std::size_t pendingSize() const { return _pending.size(); }
		/// Bytes of an unfinished object or stray run kept for the next piece.

private:
	bool append(char byte);
	void flushStray(const Handler& onMessage);

	const std::size_t _maxMessage;
	std::string _pending;
	std::size_t _depth = 0;
	bool _inString = false;
	bool _escape = false;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
