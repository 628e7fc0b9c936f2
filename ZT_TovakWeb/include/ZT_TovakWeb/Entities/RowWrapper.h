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

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <Poco/DOM/Document.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>

namespace ZT {
namespace TovakWeb {
namespace Entity {

struct PropertyDescriptor;

struct PropertyHook
	/// A property whose value is derived or converted by code of its class instead of by the table's kinds.
	/// Either member may be null: the engine then does what the descriptor says.
{
	void (*markup)(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top);
		/// Writes the property's element (closed at once, top-level when top).
	void (*store)(const PropertyDescriptor& property, ZT::Utility::Data::Entity& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member);
		/// Stores the property from its text; member is the JSON value of a JSON body, null otherwise.
		/// Throws on a value it refuses.
	bool takesConstructed = false;
		/// store reads a JSON object or list (a constructed value); for any other property such a
		/// member, whose text is empty, is refused before store is called.
};

class RefusedWithLine: public Poco::Exception
	/// A refusal that a class reports with a console line of its own instead of a log entry: the
	/// parsers and propertyMapper write the message to standard output and return false.
{
public:
	explicit RefusedWithLine(const std::string& line);
	const char* name() const noexcept override;
	const char* className() const noexcept override;
	Poco::Exception* clone() const override;
	void rethrow() const override;
};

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
	static constexpr Poco::Int64 NO_PLACEHOLDER = std::numeric_limits<Poco::Int64>::min();
		/// The none of a reference that no number stands for.

	enum Shown
	{
		SHOWN_TEXT,          ///< the column as text
		SHOWN_BOOL_WORD,     ///< "true" or "false"
		SHOWN_BOOL_DIGIT,    ///< "1" or "0"
		SHOWN_UNSIGNED,      ///< the column as an unsigned 32-bit decimal; any other integer stored is shown as it is
		SHOWN_UNSIGNED_64,   ///< the column as an unsigned 64-bit decimal
		SHOWN_INT,           ///< the column as a decimal, whatever integer it holds
		SHOWN_REAL,          ///< the column as a double, 6 significant digits, '.' as separator
		SHOWN_HIDDEN,        ///< a secret: an empty value with error 41, the column is not read
		SHOWN_FALSE,         ///< the literal "false" (an action that is triggered, never a state)
		SHOWN_NOT,           ///< not written by markup (an alias of the readers)
		SHOWN_DERIVED        ///< worked out by the property's hook from other rows; no column
	};

	enum Read
	{
		READ_NOT,                 ///< no request sets it
		READ_TEXT,                ///< stored as the text
		READ_BOOL_TRUE_OR_ONE,    ///< a flag (flagOf) kept as a boolean
		READ_BOOL_ONE,            ///< a flag (flagOf) kept as a boolean
		READ_UNSIGNED_GROUPED,    ///< a decimal integer (integerOf) kept as unsigned 32-bit
		READ_INT_GROUPED,         ///< a decimal integer (integerOf) of the signed 32-bit range
		READ_INT_GROUPED_OR_NULL, ///< the empty text as NULL, any other as READ_INT_GROUPED
		READ_UNSIGNED_64_GROUPED, ///< a decimal integer (integerOf) kept as unsigned 64-bit
		READ_INT_LENIENT,         ///< as READ_INT_GROUPED: a text that is no number is refused, never taken as 0
		READ_REAL_LENIENT,        ///< a finite decimal number (realOf)
		READ_BOOL_NUMBER,         ///< a flag (flagOf) kept as the number 1 or 0
		READ_KEY,                 ///< the row's key: 1 or more sets it, anything else keeps the temporary key
		READ_SECRET               ///< stored as its salted hash, never as the text
	};

	enum Use
	{
		USE_JSON = 1,    ///< parseJSON reads it
		USE_XML = 2,     ///< parseXML reads it
		USE_MAPPER = 4,  ///< propertyMapper sets it
		USE_NEW_ROW_ONLY = 8, ///< the bodies read it only after the key property named a new row
		USE_XML_LAST = 16,    ///< XML: the last element met is stored after the walk, once the columns
		                      ///< that its conversion depends on are set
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
	int uses = 0;
		/// Use bits.
	const char* link = nullptr;
		/// With requested metadata, the comment "Link: " + link + value; null for none.
	bool nested = false;
		/// Written inside the row's nested composition.
	const PropertyHook* hook = nullptr;
		/// Code of the class that writes or stores this property; null for the table's kinds.

	enum Kind
	{
		KIND_AS_READ,  ///< whatever the read converts
		KIND_INTEGER,  ///< a decimal integer (integerOf) within minimum and maximum
		KIND_REAL,     ///< a finite decimal number (realOf) within minimum and maximum
		KIND_BOOLEAN   ///< "true", "false", "1" or "0" (a JSON boolean too); handed on as "1" or "0"
	};

	// The checks of a request's value, made before the read converts it; every field has a default
	// that checks nothing, so that a table names only the checks its columns need.
	Kind kind = KIND_AS_READ;
		/// What the value must be; a column that references a row is an integer without saying so.
	double minimum = std::numeric_limits<double>::lowest();
	double maximum = std::numeric_limits<double>::max();
		/// The range of a KIND_INTEGER or KIND_REAL value, and of a reference that names no row.
	bool required = false;
		/// A new row must carry the property: a body without it is refused.
	const char* references = nullptr;
		/// The table (key column "id_" and its name) in which the value must name a row, whatever number
		/// it is; only the column's placeholder for none (none, or NULL where the column takes it) is
		/// taken besides. The start and the readers follow a reference they meet: a number that names
		/// no row would leave its row out, or the controller in safe mode.
	Poco::Int64 none = NO_PLACEHOLDER;
		/// The number that the readers of a reference column take as "none" (-1 for the port of an
		/// object property), or NO_PLACEHOLDER where no number stands for none.
	enum BelowOne
	{
		BELOW_ONE_NAMES_NOTHING, ///< refused as every other number that names no row
		BELOW_ONE_IS_NONE,       ///< a placeholder wherever it is written: the readers take it as none
		BELOW_ONE_IN_NEW_ROW     ///< a placeholder of a new row only, which its insert sets: the client key of a
		                         ///< row of the same body (the row that nests it), or the row itself
	};
	BelowOne belowOne = BELOW_ONE_NAMES_NOTHING;
		/// What a reference below 1 stands for; only a reference of 1 or more must name a row where it is a
		/// placeholder.
	bool emptyIsNull = false;
		/// The empty text stores NULL, and marks the column written even when it held NULL already, so
		/// that an update writes the NULL; any other text goes through the read and the checks.
	const char* (*refusal)(const std::string& text) = nullptr;
		/// A check of the class for a text that the kind takes: why the text is refused, or null when it is
		/// taken. Made before the read converts the text, so a secret is checked before it is hashed.
};

struct NestedCollection
	/// Child rows that a body carries under one name: a JSON object with the members "1" to "n", or an
	/// XML element whose child elements are one row each. The readers fill a fresh child row with the
	/// child class's parser and attach it to the parent; they return the child parser's result and
	/// throw when the attach fails.
{
	using Keys = std::vector<ZT::TovakWeb::BACnetWS::BaseHandlerHelper::ClientServerKeyRelation>;

	const char* name;
	std::function<bool(ZT::Utility::Data::Entity& parent, Poco::XML::Node* element, Keys* keys)> readXML;
	std::function<bool(ZT::Utility::Data::Entity& parent, const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& member,
		Keys* keys)> readJSON;
};

struct RowDescriptor
	/// A row class's table: its outer element, its properties in markup order and the order in which
	/// parseJSON looks them up. A table names its fields (designated initialisers, in this order) and
	/// leaves out those it keeps at their defaults.
{
	ZT::BACnet::WS::MarkupFactory::BaseType headType;
		/// BASE_NONE for a row written without an outer element.
	const char* headName = nullptr;
		/// The outer element's name; null to name it by nameColumns.
	std::vector<int> nameColumns = {};
		/// Columns whose decimals, joined by ",", name the outer element.
	const char* displayName = nullptr;
		/// With requested metadata: the outer element's display name, or null.
	int displayNameColumn = -1;
		/// With requested metadata: the column that gives the display name, or -1.
	const char* type = nullptr;
		/// With requested metadata: the outer element's type, or null.
	const char* nestedName = nullptr;
		/// The composition that holds the nested properties, or null.
	std::vector<PropertyDescriptor> properties;
	std::vector<const char*> jsonOrder = {};
		/// Names in the order parseJSON looks them up; empty for the table's order.
	const FamilyPolicy* policy;
	std::vector<NestedCollection> collections = {};
		/// Child rows that the parsers read; markup never writes them.
	std::string (*displayNameHook)(const ZT::Utility::Data::Entity& row) = nullptr;
		/// With requested metadata: the outer element's display name worked out by the class.
	std::string (*nameHook)(const ZT::Utility::Data::Entity& row) = nullptr;
		/// The outer element's name worked out by the class (a row known by a text key), in place of
		/// nameColumns.
	std::vector<const char*> requiredOneOf = {};
		/// Properties of which a new row must carry at least one that names a row (1 or more): the row
		/// it belongs to. A body that leaves them all out or empty lacks them.
	const char* source = nullptr;
		/// The source file of the row class, which the log entry of a body its parsers refuse names.
};

POCO_DECLARE_EXCEPTION(, NoMemberException, Poco::NotFoundException)
	///< Thrown by a reader for a path below a row or node that names none of its members, before anything is
	///< written: the read answers not found.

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

	static void markupNode(const RowDescriptor& table, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top, const std::string& path);
		/// markup for a read of the node that the path names below the row: a path that hasPath does not
		/// take throws NoMemberException before anything is written.

	static bool hasPath(const RowDescriptor& table, const std::string& path);
		/// markup writes a node for the path: the empty path (the row), a property it shows, the nested
		/// composition, or a property of that composition named below it ("config/token-duration").

	static void markupProperty(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row,
		ZT::BACnet::WS::MarkupFactory& factory, bool top, const FamilyPolicy* policy = nullptr);
		/// One property element, closed at once; the family's policy says how a NULL column is written.

	using Keys = std::vector<ZT::TovakWeb::BACnetWS::BaseHandlerHelper::ClientServerKeyRelation>;

	static bool parseJSON(const RowDescriptor& table, const std::string& body, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys = nullptr);
	static bool parseXML(const RowDescriptor& table, const std::string& body, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys = nullptr);
		/// With keys, every READ_KEY property met appends the pair of the client's key and the row's key.
	static bool parseJSON(const RowDescriptor& table, const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value,
		ZT::Utility::Data::Entity& row, const char* file, Keys* keys);
		/// Reads a row from a JSON value (a nested member); a null pointer is refused, a value that is no
		/// object reads nothing. A child that does not parse makes the whole row fail.
	static bool parseXML(const RowDescriptor& table, Poco::XML::Node* element, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys);
		/// Reads a row from the element and its subtree (a nested row); the elements under a nested
		/// collection are read by the child's parser only.
	static bool parseXML(const RowDescriptor& table, Poco::XML::NodeIterator& it, ZT::Utility::Data::Entity& row,
		const char* file, Keys* keys);
		/// Reads a row from the iterator's current node and its subtree, and leaves the iterator on the
		/// first node after that subtree.
	static bool propertyMapper(const RowDescriptor& table, ZT::Utility::Data::Entity& row, const std::string& property,
		const std::string& text);

	static std::string checkedValue(const PropertyDescriptor& property, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member = nullptr, bool newRow = false);
		/// The text that the property's read is handed: the value checked to be text (ParseHelper::isText:
		/// no NUL, well-formed UTF-8) and against the descriptor's kind, range and reference (a boolean as
		/// "1" or "0"). newRow tells a new row's placeholders (PropertyDescriptor::belowOne) from a
		/// stored row's references. member is the JSON value of a JSON body, whose
		/// null, object or list is no value of a kind. Throws Poco::InvalidArgumentException (with the
		/// property's name) for a value it refuses.

	static std::string shownValue(const PropertyDescriptor& property, const ZT::Utility::Data::Entity& row);
		/// The value text that markup writes for the property.

	static void markupValue(const PropertyDescriptor& property, ZT::BACnet::WS::MarkupFactory& factory, bool top,
		const std::string& value, const std::string& comment = std::string(),
		const std::string& displayName = std::string(), const std::string& writable = std::string());
		/// The property's element with the value and, where not empty, the comment, display name and
		/// writable flag: what a hook writes for a derived value.
	static void markupNull(const PropertyDescriptor& property, ZT::BACnet::WS::MarkupFactory& factory, bool top);
		/// The property as an element of base type Null with an empty value.
	static std::string link(const ZT::BACnet::WS::MarkupFactory& factory, const char* target, const std::string& key);
		/// With requested metadata the comment "Link: " + target + key, otherwise the empty text.

	static Poco::UInt32 unsignedGrouped(const std::string& text);
		/// A decimal integer (integerOf) of the unsigned 32-bit range. Throws for any other text.

	static Poco::Int64 integerOf(const std::string& text, Poco::Int64 minimum, Poco::Int64 maximum);
		/// A decimal integer as it is read back (an optional '-' and digits only: no blank, no '+', no
		/// thousands separator, no leading zero, no "-0", each of which a reader would show as another
		/// text) within minimum and maximum. Throws Poco::SyntaxException or Poco::RangeException for any
		/// other text.
	static double realOf(const std::string& text);
		/// A finite decimal number ('.' as decimal point, an exponent allowed; the integer part without a
		/// '+' and without a leading zero). Throws Poco::SyntaxException for any other text: a ',', NaN, an
		/// infinity, a number too large for a double, trailing characters.
	static ZT::BACnet::ValueContainer primitiveValueOf(const char* name, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member);
		/// BaseHandlerHelper::encodePrimitiveValue of the text of the member name; a text that no CharacterString
		/// holds (too long for one, or with a NUL) is refused with the name and why, as every refused value is
		/// (Poco::InvalidArgumentException).
	static bool flagOf(const std::string& text);
		/// "1" or "true" is true, "0" or "false" false. Throws Poco::SyntaxException for any other text.

	static bool isNew(const ZT::Utility::Data::Entity& row);
		/// The row is not in the database yet (an insert is to write it).

	static std::string textOf(const ZT::Utility::Data::Entity& row, int column);
		/// The column as text; the empty text for NULL.
	static std::string readOnly(const ZT::BACnet::WS::MarkupFactory& factory);
		/// With requested metadata the writable flag "false" of a derived value, otherwise the empty text.

	static const PropertyHook OPTIONAL_FLAG;
		/// A switch read as a flag (flagOf) and written as "1" or "0"; a NULL column is left out of the
		/// markup. The empty text and a JSON null are refused with their reason; any other text that is no
		/// flag with the console line "<table>.<column> not in database or not implemented!".

	static const PropertyHook UTC_TIME;
		/// A time stamp shown in ISO 8601 in UTC, to the second with the zone letter Z; SQLite's text
		/// "YYYY-MM-DD HH:MM:SS" is read as UTC, a text that reads as no time is shown as stored, NULL as
		/// a Null element. A written time (ISO 8601, or SQLite's form) is stored in UTC as it is shown; a
		/// text that is no such time is refused.
	static const PropertyHook TRUNCATED;
		/// Data that is never shown: an empty value marked truncated, written with the whole row only.

	static const FamilyPolicy SETTINGS_AND_LOGS;
		/// The tk_ and lg_ family: a null JSON root reads nothing.
	static const FamilyPolicy APPS_AND_BACNET;
		/// The ap_ and bn_ rows of the apps and bacnet-configs areas: a null JSON body is refused, NULL
		/// columns are written as Null elements.
	static const FamilyPolicy PLAIN_RECORDS;
		/// The records without a row class: a body must be a JSON object or XML that carries every member.
	static const FamilyPolicy CATALOGUE;
		/// The dv_ catalogue and hw_ rows: a null JSON body is refused, NULL columns are written as Null
		/// elements (rows that an older write or the seed left partly empty).

	static std::string lastRefusal();
		/// Why the last body or property that a parser or propertyMapper of this thread refused was refused,
		/// when a check of a value refused it: "<member>: <why>", naming no value; otherwise the empty text.

	static std::string lastMissingMember();
		/// The name of the member that the last body a parser of this thread refused lacks, when it was
		/// refused for a new row without a required member; otherwise the empty text.

	static void logNotParsed(const char* file, int line);
		/// Logs definition 3042 for a request body that did not parse, with the source path and line.

	static Poco::AutoPtr<Poco::XML::Document> parseDocument(const std::string& body);
		/// An XML request body as a document (ParseHelper::parseXMLDocument): a body with a document type is
		/// refused. Throws when it is not well-formed.

private:
	static bool store(const PropertyDescriptor& property, ZT::Utility::Data::Entity& row, const std::string& text,
		Keys* keys, const Poco::RemotingNG::JSONRPC::JSValue* member = nullptr);
		/// Stores the text; true when it was a key that names a new row.
	static void readJSON(const RowDescriptor& table, const Poco::RemotingNG::JSONRPC::JSValue& root,
		ZT::Utility::Data::Entity& row, Keys* keys);
	static void readXML(const RowDescriptor& table, Poco::XML::Node* start, ZT::Utility::Data::Entity& row,
		Keys* keys);
	static bool refused(const char* file, int line);
		/// Reports the exception being handled as a parser does, and returns false.
};

NestedCollection refusedRows(const char* name, const char* reason);
	/// A collection that a body may not carry rows in: an empty one is accepted, a row in it fails the
	/// whole body with the reason (logged as every parse failure), so that no row is silently dropped.

template <class Row>
Row& readingRelated(const ZT::Utility::Data::Entity& row)
	/// The row for a hook that reads its related rows: the row class loads them on first use and keeps
	/// them, a cache that leaves the row's columns as they are.
{
	return const_cast<Row&>(static_cast<const Row&>(row));
}

template <class Parent, class ChildRow>
bool attached(Parent& parent, void (Parent::*attach)(ChildRow&), ChildRow& child)
	/// Attaches the child to the parent: true.
{
	(parent.*attach)(child);
	return true;
}

template <class Parent, class ChildRow>
bool attached(Parent& parent, bool (Parent::*attach)(ChildRow&), ChildRow& child)
	/// Attaches the child to the parent: false when it took the place of another under the same key
	/// (the body names one row twice, and one of them would be lost).
{
	return (parent.*attach)(child);
}

template <class ChildWrapper, class ChildRow, class Parent, class Attached>
NestedCollection nestedRows(const char* name, bool newFromXML, bool newFromJSON, Attached (Parent::*attach)(ChildRow&))
	/// A collection whose members the child wrapper's iterator and value parsers read into fresh rows
	/// (marked new as given per format), attached to the parent with attach. An attach that returns
	/// false (the parent holds a row under the child's key already) fails the member.
{
	return NestedCollection{name,
		[=](ZT::Utility::Data::Entity& parent, Poco::XML::Node* element, NestedCollection::Keys* keys)
		{
			ChildRow child(newFromXML || RowWrapper::isNew(parent));
			NestedCollection::Keys none;
			Poco::XML::NodeIterator it(element, Poco::XML::NodeFilter::SHOW_ALL);
			it.nextNode();
			if (!ChildWrapper::parseXML(it, child, keys ? *keys : none))
				return false;
			return attached(static_cast<Parent&>(parent), attach, child);
		},
		[=](ZT::Utility::Data::Entity& parent, const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& member,
			NestedCollection::Keys* keys)
		{
			ChildRow child(newFromJSON || RowWrapper::isNew(parent));
			NestedCollection::Keys none;
			if (!ChildWrapper::parseJSON(member, child, keys ? *keys : none))
				return false;
			return attached(static_cast<Parent&>(parent), attach, child);
		}};
}

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_RowWrapper_INCLUDED
