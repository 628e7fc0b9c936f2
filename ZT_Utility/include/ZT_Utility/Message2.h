//
// Message2.h
//
// A log message whose text is the number of a log definition.
//

#ifndef ZT_Utility_Message2_INCLUDED
#define ZT_Utility_Message2_INCLUDED

#include <Poco/Dynamic/Var.h>
#include <Poco/Message.h>

#include <string>
#include <vector>

namespace ZT {
namespace Utility {

class Message2: public Poco::Message
	/// A user-visible log entry, or the text of an exception meant for a user.
	///
	/// The message text is the number of a log definition (a row of lg_log_def) in decimal; the
	/// parameters that fill the definition's placeholders are Poco message parameters named "0",
	/// "1", ... in order, each held as text. The wording lives in the database, not here.
	///
	/// Parameters are dense: index i can be written only when indices 0 to i-1 exist. Empty
	/// values are allowed anywhere, so an exception with an empty text can still be logged with
	/// its source file and line.
	///
	/// The priority stays at Poco's default (fatal); whether an entry is stored is decided by its
	/// definition's priority.
{
public:
	Message2();
		/// Creates a message with an empty text and no parameters.

	Message2(const Message2& other);
		/// Copies the message, its parameters and its parameter count.

	Message2(const Message2& other, const std::string& text);
		/// Copies the message and its parameters but gives it the text.

	explicit Message2(unsigned int defId);
		/// Creates a message of the log definition without parameters.

	Message2(unsigned int defId, const Poco::Dynamic::Var& p0);
	Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1);
	Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
		const Poco::Dynamic::Var& p2);
	Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
		const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3);
	Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
		const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4);
	Message2(unsigned int defId, const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1,
		const Poco::Dynamic::Var& p2, const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4,
		const Poco::Dynamic::Var& p5);
		/// Creates a message of the log definition with the parameters in order.

	~Message2();

	Message2& operator = (const Message2& other);
		/// Copies the message, its parameters and its parameter count.

	void setLogSystemDefId(unsigned int defId);
		/// Makes the text the decimal number of the log definition; the parameters stay.

	void addParameter(const Poco::Dynamic::Var& value);
		/// Appends one parameter as text.

	void addParameters(const std::vector<Poco::Dynamic::Var>& values);
	void addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1);
	void addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2);
	void addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
		const Poco::Dynamic::Var& p3);
	void addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
		const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4);
	void addParameters(const Poco::Dynamic::Var& p0, const Poco::Dynamic::Var& p1, const Poco::Dynamic::Var& p2,
		const Poco::Dynamic::Var& p3, const Poco::Dynamic::Var& p4, const Poco::Dynamic::Var& p5);
		/// Appends the values in order, each converted to text: a string as it is, anything else
		/// in Poco's text form. An empty Var throws Poco::InvalidAccessException "Can not convert
		/// empty value."; its slot then stays, empty.

	const std::string& operator [] (unsigned int index) const;
		/// Returns the text of a parameter through Poco's parameter read: on a message without
		/// any parameter it throws Poco::NotFoundException; otherwise a missing index reads empty.

	std::string& operator [] (unsigned int index);
		/// Returns the parameter at the index for writing, creating it empty when it is new; the
		/// index may be at most the parameter count, which then grows. A larger index throws
		/// Poco::RangeException "Out of range" with the index.

	std::string exMsg() const;
		/// Returns the text for an exception that carries this message: "@" followed by "|" and
		/// each parameter in order ("@|5|x"). The definition number travels as the exception's
		/// code, not in this text.

private:
	unsigned int _count;
		/// One more than the highest parameter index written through the writable operator.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_Message2_INCLUDED
