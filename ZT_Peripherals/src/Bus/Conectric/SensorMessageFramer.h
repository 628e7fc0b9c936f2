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
	///
	/// An unfinished object does not swallow the messages behind it: a "{" where JSON allows no value
	/// (after "{", after a member's value, after the "," between members) cannot belong to the open
	/// object, so it starts a new message and the unfinished text is handed over on its own. A
	/// gateway writes one object per message, so a stray "{" or a cut message costs at most itself
	/// and, when it ended right after a member's ":", the one message that follows it. A raw line
	/// break inside a string (which JSON does not allow) ends the unfinished object there too, so a
	/// message cut inside a string is dropped at the next line break.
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
	void open(char byte);
	bool atValuePosition() const;

	const std::size_t _maxMessage;
	std::string _pending;
	std::string _containers;  ///< The "{" and "[" open in the pending object, innermost last.
	char _lastToken = 0;      ///< The last byte of the pending object outside strings and white space; '"' after a string.
	bool _inString = false;
	bool _escape = false;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
