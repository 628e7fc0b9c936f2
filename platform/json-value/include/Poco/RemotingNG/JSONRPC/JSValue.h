//
// JSValue.h
//
// One node of the JSON value tree that JSONParser builds.
//

#ifndef JSONRPC_JSValue_INCLUDED
#define JSONRPC_JSValue_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/RefCountedObject.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Poco {
namespace RemotingNG {
namespace JSONRPC {

class JSValue: public Poco::RefCountedObject
	/// One value of a parsed JSON document: null, a boolean, a number, a string, an array or an
	/// object. Trees are built by JSONParser only and are read-only afterwards, so one tree may
	/// be read by several threads at once.
	///
	/// Every node is held by Poco::AutoPtr. Member and element look-ups return a reference to a
	/// null pointer when there is nothing to return, so that a caller that dereferences it
	/// without a test gets Poco::NullPointerException.
	///
	/// The text form of a node (getText()) is what request readers store:
	///   - a string: its characters, escapes resolved, in UTF-8;
	///   - a number: its literal exactly as written in the document ("21.5", "-0", "1E+3",
	///     also a literal far outside the range of any machine number);
	///   - true and false: "true" and "false";
	///   - null, an array and an object: the empty text.
	///
	/// An object holds each member name once: when a document repeats a name, the last value
	/// given for it counts (RFC 8259 leaves this open; this is what most parsers do).
{
public:
	typedef Poco::AutoPtr<JSValue> Ptr;

	enum Type
	{
		JS_NULL,
		JS_BOOLEAN,
		JS_NUMBER,
		JS_STRING,
		JS_ARRAY,
		JS_OBJECT
	};

	Type type() const;
		/// Returns the kind of the value.

	bool isNull() const;
		/// Returns true for the JSON null.

	bool isObject() const;
		/// Returns true for a JSON object.

	bool isArray() const;
		/// Returns true for a JSON array.

	bool isScalar() const;
		/// Returns true for null, a boolean, a number and a string.

	std::size_t size() const;
		/// Returns the number of members of an object or of elements of an array; 0 for a scalar.

	bool has(const std::string& name) const;
		/// Returns true when the value is an object with a member of that name.

	const Ptr& get(const std::string& name) const;
		/// Returns the member of that name, or a null pointer when the value is no object or has
		/// no such member.

	const Ptr& operator [] (const std::string& name) const;
		/// The same look-up as get(), for readers that take a member without testing for it.

	const Ptr& element(std::size_t index) const;
		/// Returns the element at index of an array, or a null pointer when the value is no array
		/// or the index is out of range.

	const std::string& getText() const;
		/// Returns the text form of the value (see the class description); the reference lives
		/// as long as the node.

protected:
	~JSValue() override;

private:
	typedef std::pair<std::string, Ptr> Member;

	explicit JSValue(Type type);
	JSValue(Type type, std::string&& text);
	JSValue(const JSValue&) = delete;
	JSValue& operator = (const JSValue&) = delete;

	void addMember(std::string&& name, Ptr&& value);
	void addElement(Ptr&& value);
	void closeObject();
		/// Orders the members by name for look-up and keeps the last value of a repeated name.

	Type _type;
	std::string _text;
	std::vector<Member> _members;
	std::vector<Ptr> _elements;

	friend class JSONParser;
};

//
// inlines
//
inline JSValue::Type JSValue::type() const
{
	return _type;
}


inline bool JSValue::isNull() const
{
	return _type == JS_NULL;
}


inline bool JSValue::isObject() const
{
	return _type == JS_OBJECT;
}


inline bool JSValue::isArray() const
{
	return _type == JS_ARRAY;
}


inline bool JSValue::isScalar() const
{
	return _type != JS_OBJECT && _type != JS_ARRAY;
}


inline const std::string& JSValue::getText() const
{
	return _text;
}


inline const JSValue::Ptr& JSValue::operator [] (const std::string& name) const
{
	return get(name);
}


} } } // namespace Poco::RemotingNG::JSONRPC

#endif // JSONRPC_JSValue_INCLUDED
