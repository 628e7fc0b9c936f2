//
// MarkupFactoryJSON.h
//
// The JSON form of CSML ("json").
//

#ifndef ZT_BACnet_WS_MarkupFactoryJSON_INCLUDED
#define ZT_BACnet_WS_MarkupFactoryJSON_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <string_view>

namespace ZT {
namespace BACnet {
namespace WS {

class MarkupFactoryJSON: public MarkupFactory
	/// Writes the element tree as JSON objects, in one of two forms chosen by the metadata categories:
	///
	/// The compact form (no categories, the default) writes names and values only: a named element is
	/// a member "name":"value", a container a member "name":{...}. The root and elements without a
	/// name are objects themselves; the value of such an element, and of a named element that is left
	/// open for children, goes into the object as the member "$value". An unnamed element inside an
	/// object is keyed "$" and its base type. A named member whose empty value is to be left out is
	/// left out altogether.
	///
	/// The full form (any category) writes every element as an object with the members "$base",
	/// "$value" and the element's other texts, keyed by its name ("$" and its base type when it has
	/// none); the root, and an unnamed element at the top, is the document's object itself.
	///
	/// Keys and texts are escaped for JSON strings. Implicit arrays add no text.
{
public:
	MarkupFactoryJSON(std::ostream& ostr, bool pretty, bool resolveNames);
	MarkupFactoryJSON(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
		bool resolveNames);
		/// See MarkupFactory.

	~MarkupFactoryJSON() override;

protected:
	bool allowArrays() override;
		/// True.

	void descMarkup(const char* baseName, const std::string& name, const std::string& value, bool close, bool array,
		bool root, const std::string& comment, int error, const std::string& errorText, const std::string& displayName,
		const std::string& type, bool truncated, const std::string& maximum, const std::string& minimum,
		const std::string& contextTag, const std::string& propertyIdentifier, const std::string& writable,
		const std::string& description, bool omitEmptyValue) override;
		/// Writes one member in the compact or the full form.

	void descMember(BaseType baseType, const char* name, const std::string& value) override;
		/// In the compact form the member "name":"value" written straight away.

	void descCloseOpenMarkup(const std::string& baseName, bool array) override;
		/// Ends the object of an open element; an array mark writes nothing.

private:
	void descCompact(BaseType baseType, const std::string& name, const std::string& value, bool close, bool root,
		bool omitEmptyValue, int error, const std::string& errorText);
		/// A value that carries an error is written as an object of "$error" and "$errorText" in place of
		/// its value: a reader of the compact form tells it from a value.
	void descFull(BaseType baseType, const std::string& name, const std::string& value, bool close, bool root,
		int error, const std::string& errorText, const std::string& displayName, const std::string& comment,
		const std::string& type, bool truncated, const std::string& maximum, const std::string& minimum,
		const std::string& contextTag, const std::string& propertyIdentifier, const std::string& writable,
		const std::string& description, bool omitEmptyValue);

	void separate();
		/// Writes the comma before a member unless it is the first of its object.

	void key(std::string_view text);
		/// Writes "text": with text escaped.

	void quoted(std::string_view text);
		/// Writes "text" with text escaped.

	void fullMember(const char* memberKey, const std::string& text);
		/// Writes ,"memberKey":"text".

	void writeText();
		/// Writes what the element made to the stream, in one write.

	bool _firstMember;
	std::string _text;
		/// The text of the element being written: one stream write for each call instead of one for each
		/// piece of it.
		/// The next member is the first of its object and gets no comma.
};

} } } // namespace ZT::BACnet::WS

#endif // ZT_BACnet_WS_MarkupFactoryJSON_INCLUDED
