//
// RowClass.h
//
// The wrapper members that every row class has, held once over the class's descriptor table.
//

#ifndef ZT_TovakWeb_Entity_RowClass_INCLUDED
#define ZT_TovakWeb_Entity_RowClass_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

template <class Derived, class Base>
class WrittenRow: public Base
	/// Base of a row class that the REST service only writes: Derived names its property table with a
	/// static descriptor(), Base is the stored row it shows.
{
public:
	using Base::Base;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool top, const std::string& path) const
		/// Writes the row, or with a path only the property of that name, as CSML; the second argument,
		/// which the markup callers of every node hand in, is not used.
	{
		RowWrapper::markup(Derived::descriptor(), *this, factory, top, path);
	}
};

template <class Derived, class Base, class Row = Base>
class RowClass: public WrittenRow<Derived, Base>
	/// Base of a row class that the REST service writes and reads: markup, propertyMapper and the parsers,
	/// each a walk of Derived::descriptor(). Row is the row type the readers take (the stored row's class,
	/// which the database layer hands in, or Derived). A parser that refuses a body logs definition 3042
	/// with the source file the table names.
{
public:
	using WrittenRow<Derived, Base>::WrittenRow;

	using Keys = RowWrapper::Keys;

	static bool propertyMapper(Row& row, const std::string& property, const std::string& text)
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.
	{
		return RowWrapper::propertyMapper(Derived::descriptor(), row, property, text);
	}

	static bool parseJSON(const std::string& body, Row& row)
		/// Reads a JSON request body into row; false (log 3042) when it does not parse.
	{
		return RowWrapper::parseJSON(Derived::descriptor(), body, row, Derived::descriptor().source);
	}

	static bool parseXML(const std::string& body, Row& row)
		/// Reads an XML request body into row; false (log 3042) when it does not parse.
	{
		return RowWrapper::parseXML(Derived::descriptor(), body, row, Derived::descriptor().source);
	}

	static bool parseJSON(const std::string& body, Row& row, Keys& keys)
	{
		return RowWrapper::parseJSON(Derived::descriptor(), body, row, Derived::descriptor().source, &keys);
	}

	static bool parseXML(const std::string& body, Row& row, Keys& keys)
		/// As above; the key a body gives adds the pair of the client's key and the row's key to keys.
	{
		return RowWrapper::parseXML(Derived::descriptor(), body, row, Derived::descriptor().source, &keys);
	}

	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, Row& row, Keys& keys)
	{
		return RowWrapper::parseJSON(Derived::descriptor(), value, row, Derived::descriptor().source, &keys);
	}

	static bool parseXML(Poco::XML::NodeIterator& it, Row& row, Keys& keys)
		/// A row nested in a parent's body: the JSON value, or the iterator's current element and its subtree
		/// (the iterator is left on the first node after it).
	{
		return RowWrapper::parseXML(Derived::descriptor(), it, row, Derived::descriptor().source, &keys);
	}
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_RowClass_INCLUDED
