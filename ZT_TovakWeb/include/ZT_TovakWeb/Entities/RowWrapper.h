//
// RowWrapper.h
//
// The one engine behind the REST wrappers of the row classes: descriptor tables in, CSML and rows out.
//

#ifndef ZT_TovakWeb_Entity_RowWrapper_INCLUDED
#define ZT_TovakWeb_Entity_RowWrapper_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "ZT_Utility/Data/Entity.h"

#include <functional>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

struct FamilyPolicy
	/// The few rules on which the wrapper families disagree.
{
	bool nullRootReadsNothing;
		/// A JSON body that is the literal null sets nothing and is accepted; otherwise it is refused.
	bool nullColumnShownAsNull;
		/// A NULL column is written as an element of base type Null with an empty value (rows that a
		/// bus driver, a scanner or a partial POST wrote); otherwise markup throws on it.
	bool nonObjectRootRefused;
		/// A JSON body whose root is no object (an array, a number) is refused.
	bool everyMemberRequired;
		/// A body must carry every property the parser reads: a record is stored whole, and a member
		/// left out would be stored as 0 or the empty text.
};

struct PropertyDescriptor
	/// One property of a row class: its REST name, how it is shown and how a request sets it.
{
	enum Shown
	{
		SHOWN_TEXT,          ///< the column as text
		SHOWN_BOOL_WORD,     ///< "true" or "false"
		SHOWN_BOOL_DIGIT,    ///< "1" or "0"
		SHOWN_UNSIGNED,      ///< the column as an unsigned 32-bit decimal
		SHOWN_UNSIGNED_64,   ///< the column as an unsigned 64-bit decimal
		SHOWN_INT,           ///< the column as a signed decimal
		SHOWN_HIDDEN,        ///< a secret: an empty value with error 41, the column is not read
		SHOWN_FALSE,         ///< the literal "false" (an action that is triggered, never a state)
		SHOWN_NOT            ///< not written by markup (an alias of the readers)
	};

	enum Read
	{
		READ_NOT,                 ///< no request sets it
		READ_TEXT,                ///< stored as the text
		READ_BOOL_TRUE_OR_ONE,    ///< true for exactly "true" or "1"
		READ_BOOL_ONE,            ///< true for exactly "1"
		READ_UNSIGNED_GROUPED,    ///< a decimal integer, "," as thousands separator, kept as unsigned 32-bit
		READ_INT_GROUPED,         ///< a decimal integer, "," as thousands separator
		READ_NULLABLE_INT_GROUPED,///< as READ_INT_GROUPED; an empty text stores NULL
		READ_UNSIGNED_64_GROUPED, ///< a decimal integer, "," as thousands separator, kept as unsigned 64-bit
		READ_INT_LENIENT,         ///< the leading decimal number, 0 without one; never refused
		READ_KEY,                 ///< the row's key: 1 or more sets it, anything else keeps the temporary key
		READ_SECRET               ///< stored as its salted hash, never as the text
	};

	enum Use
	{
		USE_JSON = 1,    ///< parseJSON reads it
		USE_XML = 2,     ///< parseXML reads it
		USE_MAPPER = 4,  ///< propertyMapper sets it
		USE_NEW_ROW_ONLY = 8, ///< the bodies read it only after the key property named a new row
		USE_BODIES = USE_JSON | USE_XML,
		USE_ALL = USE_JSON | USE_XML | USE_MAPPER
	};

	const char* name;
		/// The REST name; for parseXML "*" matches every element, for propertyMapper "" is a name.
	ZT::BACnet::WS::MarkupFactory::BaseType baseType;
	int column;
		/// The column, -1 for a property that no column backs.
	Shown shown;
	Read read;
	int uses;
		/// Use bits.
	const char* link;
		/// With requested metadata, the comment "Link: " + link + value; null for none.
	bool nested;
		/// Written inside the row's nested composition.
};

struct RowDescriptor
	/// A row class's table: its outer element, its properties in markup order and the order in which
	/// parseJSON looks them up.
{
	ZT::BACnet::WS::MarkupFactory::BaseType headType;
		/// BASE_NONE for a row written without an outer element.
	const char* headName;
		/// The outer element's name; null to name it by nameColumns.
	std::vector<int> nameColumns;
		/// Columns whose decimals, joined by ",", name the outer element.
	const char* displayName;
		/// With requested metadata: the outer element's display name, or null.
	int displayNameColumn;
		/// With requested metadata: the column that gives the display name, or -1.
	const char* type;
		/// With requested metadata: the outer element's type, or null.
	const char* nestedName;
		/// The composition that holds the nested properties, or null.
	std::vector<PropertyDescriptor> properties;
	std::vector<const char*> jsonOrder;
		/// Names in the order parseJSON looks them up; empty for the table's order.
	const FamilyPolicy* policy;
};

class RowWrapper
	/// Writes a row as CSML and reads it from request bodies by walking its RowDescriptor. Every
	/// wrapper member of a row class is one call here; a class with a real special case keeps that
	/// case in its own member and uses the engine for the rest.
	///
	/// markup: with an empty path the outer element (left open), every property, then one
	/// closeOpenMarkup(); with a path only the property of that name, as a top-level element. The
	/// nested composition is written with an empty path or its own name. A NULL column throws
	/// Poco::InvalidAccessException "Can not convert empty value.", unless the family's policy writes it
	/// as a Null element.
	///
	/// parseJSON and parseXML catch everything, log definition 3042 with the caller's source file
	/// and the line, and return false; propertyMapper returns false for an unknown name or a value
	/// that does not convert, without logging.
{
public:
	static void markup(const RowDescriptor& table, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top, const std::string& path);

	static void markupHead(const RowDescriptor& table, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top);
		/// The row's outer element, left open: for a class that writes a property of its own kind
		/// between the head and the closing call.

	static void markupProperty(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top, const FamilyPolicy* policy = nullptr);
		/// One property element, closed at once; the family's policy says how a NULL column is written.

	using Keys = std::vector<ZT::TovakWeb::BACnetWS::BaseHandlerHelper::ClientServerKeyRelation>;

	static bool parseJSON(const RowDescriptor& table, const std::string& body, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys = nullptr);
	static bool parseXML(const RowDescriptor& table, const std::string& body, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys = nullptr);
		/// With keys, every READ_KEY property met appends the pair of the client's key and the row's key.
	static bool propertyMapper(const RowDescriptor& table, ZT::Utility::Data::Entity& row, const std::string& property,
		const std::string& text);

	static void forEachXMLProperty(const std::string& body,
		const std::function<void(const std::string& name, const std::string& value)>& each);
		/// Parses an XML body (no entity of a document type expanded) and calls each, in document order, with
		/// the "name" and "value" attributes of every element that has attributes (empty when missing).
		/// Throws on malformed XML.

	static std::string shownValue(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row);
		/// The value text that markup writes for the property.

	static const FamilyPolicy SETTINGS_AND_LOGS;
		/// The tk_ and lg_ family: a null JSON root reads nothing.
	static const FamilyPolicy APPS_AND_BACNET;
		/// The ap_ and bn_ rows of the apps and bacnet-configs areas: a null JSON body is refused, NULL
		/// columns are written as Null elements.
	static const FamilyPolicy PLAIN_RECORDS;
		/// The records without a row class: a body must be a JSON object or XML that carries every member.

private:
	static bool store(const PropertyDescriptor& property, ZT::Utility::Data::Entity& row, const std::string& text,
		Keys* keys);
		/// Stores the text; true when it was a key that names a new row.
	static void logNotParsed(const char* file, int line);
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_RowWrapper_INCLUDED
