//
// MarkupFactory.h
//
// The CSML markup writer of the BACnet/WS responses and the trend-log upload documents.
//

#ifndef ZT_BACnet_WS_MarkupFactory_INCLUDED
#define ZT_BACnet_WS_MarkupFactory_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"

#include <bacnet-stack/enums.h>

#include <Poco/DeflatingStream.h>
#include <Poco/HashMap.h>
#include <Poco/Mutex.h>
#include <Poco/Types.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {

class MarkupFactory
	/// Writes a tree of typed CSML elements (BACnet/WS) into a stream, optionally through a zlib or gzip
	/// deflater.
	///
	/// A caller describes one element at a time with markup() and ends open elements with
	/// closeOpenMarkup(). The writer keeps the stack of open elements, indents when pretty printing is on
	/// and, when name resolution is on, replaces the numbers of enumerations and bit strings by their
	/// names from table bn_adm_definition. The text of each element comes from one of the derived
	/// writers: XML, JSON or plain text.
	///
	/// Names, values and attribute texts are given as plain text; each writer escapes them for its
	/// format, so callers never escape.
	///
	/// A writer is used by one thread for one document: construct, header() (XML), elements, flush(),
	/// delete. The name cache is shared by all writers of the process.
{
public:
	enum BaseType
		/// The CSML base types; 0 to 12 equal the BACnet application tags.
	{
		BASE_NULL = 0,
		BASE_BOOLEAN = 1,
		BASE_UNSIGNED = 2,
		BASE_INTEGER = 3,
		BASE_REAL = 4,
		BASE_DOUBLE = 5,
		BASE_OCTET_STRING = 6,
		BASE_STRING = 7,
		BASE_BIT_STRING = 8,
		BASE_ENUMERATED = 9,
		BASE_DATE = 10,
		BASE_TIME = 11,
		BASE_OBJECT_IDENTIFIER = 12,
		BASE_DATE_PATTERN = 13,
		BASE_DATE_TIME = 14,
		BASE_DATE_TIME_PATTERN = 15,
		BASE_TIME_PATTERN = 16,
		BASE_STRING_SET = 17,
		BASE_OBJECT = 18,
		BASE_INTERFACE = 19,
		BASE_COMPOSITION = 20,
		BASE_LIST = 21,
		BASE_SEQUENCE = 22,
		BASE_ARRAY = 23,
		BASE_SEQUENCE_OF = 24,
		BASE_CHOICE = 25,
		BASE_ANY = 26,
		BASE_LINK = 27,
		BASE_COLLECTION = 28,
		BASE_TAG = 29,
		BASE_OBJECT_IDENTIFIER_PATTERN = 30,
		BASE_WEEK_N_DAY = 31,
		BASE_NAMED_VALUES = 32,
		BASE_MEMBER_TYPE_DEFINITION = 33,
		BASE_CHOICES = 34,
		BASE_NAMED_BITS = 35,
		BASE_BIT = 36,
		BASE_NONE = 37 ///< No base type: markup() writes nothing.
	};

	enum MetadataCategory
		/// The metadata categories a BACnet/WS request may ask for ("cat-all" ... "cat-value").
	{
		CAT_ALL = 0,
		CAT_TYPES,
		CAT_TAGS,
		CAT_LINKS,
		CAT_UI,
		CAT_DOC,
		CAT_RESTRICTIONS,
		CAT_ENCODING,
		CAT_MUTABILITY,
		CAT_CHANGE,
		CAT_EXTENSIONS,
		CAT_VALUE
	};

	struct OpenMarkup
		/// An entry of the stack of open elements: an element written and not yet ended, or (array set)
		/// the mark of an element written as a member of an implicit array.
	{
		OpenMarkup();
		OpenMarkup(BaseType baseType, bool array);
		void set(BaseType baseType, bool array);

		BaseType baseType;
		bool array;
	};

	MarkupFactory(std::ostream& ostr, bool pretty, bool resolveNames);
		/// Creates a writer that writes straight into ostr.

	MarkupFactory(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty, bool resolveNames);
		/// Creates a writer that writes through a deflater of the given format (zlib or gzip) at the
		/// default compression level into ostr. The caller's stream receives the complete compressed
		/// stream only with flush().

	virtual ~MarkupFactory();
		/// Writers are deleted through a MarkupFactory pointer.

	MarkupFactory(const MarkupFactory&) = delete;
	MarkupFactory& operator = (const MarkupFactory&) = delete;

	void markup(BaseType baseType, const std::string& name, const std::string& value, bool close, bool array,
		BACnetDataType dataType, bool root = false, const std::string& comment = std::string(), int error = 0,
		const std::string& errorText = std::string(), const std::string& displayName = std::string(),
		const std::string& type = std::string(), bool truncated = false,
		const std::string& maximum = std::string(), const std::string& minimum = std::string(),
		const std::string& contextTag = std::string(), const std::string& propertyIdentifier = std::string(),
		const std::string& writable = std::string(), const std::string& description = std::string(),
		bool omitEmptyValue = false);
		/// Writes one element. close: the element is complete (nothing goes into it) and is not kept
		/// open. array: the element is a member of an implicit array of elements of its base type.
		/// dataType: the data type whose names resolve an Enumerated or BitString number. root: the
		/// element is the document's root. error: a BACnet/WS error number, 0 for none. truncated: the
		/// content was cut short. omitEmptyValue: an empty value is left out rather than written empty.
		/// An empty text means that the attribute is absent. A base type above BASE_BIT writes nothing.

	void markup(BaseType baseType, const std::string& name, bool close, bool array, BACnetDataType dataType,
		bool root = false, const std::string& comment = std::string(), int error = 0,
		const std::string& errorText = std::string(), const std::string& displayName = std::string(),
		const std::string& type = std::string(), bool truncated = false,
		const std::string& maximum = std::string(), const std::string& minimum = std::string(),
		const std::string& contextTag = std::string(), const std::string& propertyIdentifier = std::string(),
		const std::string& writable = std::string(), const std::string& description = std::string(),
		bool omitEmptyValue = false);
		/// The same with an empty value: for structural elements (collections, lists, sequences).

	void markup(BaseType baseType, BACNET_PROPERTY_ID propertyId, const std::string& value, bool close,
		bool array, BACnetDataType dataType, bool root = false, const std::string& comment = std::string(),
		int error = 0, const std::string& errorText = std::string(),
		const std::string& displayName = std::string(), const std::string& type = std::string(),
		bool truncated = false, const std::string& maximum = std::string(),
		const std::string& minimum = std::string(), const std::string& contextTag = std::string(),
		const std::string& propertyIdentifier = std::string(), const std::string& writable = std::string(),
		const std::string& description = std::string(), bool omitEmptyValue = false);
		/// The same, named by the standard name of the property identifier.

	void markup(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID propertyId, const std::string& value, bool close,
		bool array, bool root = false, const std::string& comment = std::string(), int error = 0,
		const std::string& errorText = std::string(), const std::string& displayName = std::string(),
		const std::string& type = std::string(), bool truncated = false,
		const std::string& maximum = std::string(), const std::string& minimum = std::string(),
		const std::string& contextTag = std::string(), const std::string& propertyIdentifier = std::string(),
		const std::string& writable = std::string(), const std::string& description = std::string(),
		bool omitEmptyValue = false);
		/// Writes the value of a property of an object type under the base type and data type that the
		/// property catalogue gives it, named by the property's standard name. A property that the
		/// catalogue does not know is written as a Null element carrying the value; a list, an array or a
		/// constructed value writes nothing (its parts are written one by one by their own code).

	void markupMember(BaseType baseType, const char* name, const std::string& value);
		/// Writes a complete element named name (not empty) that carries its value and nothing else, as
		/// markup(baseType, name, value, true, false, BACNET_DT_NULL) does: the element that a row of a
		/// list writes for nearly every column, without a text made of its name and the dozen empty
		/// attribute texts of the full call.

	std::string& markupEnumOrBitStringValue(BACnetDataType dataType, int value, std::string& text) const;
		/// Sets text to the name of the enumeration value or bit number when name resolution is on,
		/// else to its decimal number. Returns text.

	void closeOpenMarkup();
		/// Ends the innermost open element, together with the array marks above it. Does nothing when
		/// no element is open.

	void closeOpenMarkup(const OpenMarkup& entry);
		/// Writes the end of one stack entry without touching the stack.

	void closeAllOpenMarkups();
		/// Ends every open element.

	void reset();
		/// Forgets every open element without writing anything.

	void header();
		/// Writes the document header (the XML declaration; nothing for the other formats).

	void flush();
		/// Flushes the output. When deflating, also ends the compressed stream: nothing written
		/// afterwards reaches the caller's stream.

	static Poco::UInt64 getBnDataTypeValueNameKey(BACnetDataType dataType, int value);
		/// The name cache's key: the data type in the upper 32 bits, the value in the lower.

	static std::string& dbGetBnAdmDefName(BACnetDataType dataType, int value, std::string& name,
		std::string column, int level);
		/// Looks up the name that table bn_adm_definition gives value in column ("value" or
		/// "context_tag") at the level below the data type's definition (1: the fields of a constructed
		/// type, 2: the named values of an enumeration or bit string), through the process-wide cache.
		/// The names of the neighbours value - 5 to value + 5 are cached with it. A value without a
		/// name gives its decimal number, which is not cached. Returns name.

	static std::string& dbGetBnTypeContextName(BACnetDataType dataType, int contextTag, std::string& name);
		/// The name of the field of a constructed type at the context tag. Returns name.

	static std::string& dbGetBnTypeValueName(BACnetDataType dataType, int value, std::string& name);
		/// The name of an enumeration value or a bit number. Returns name.

	std::vector<MetadataCategory> _metadataCategories;
		/// The metadata categories the request asked for; the JSON writer writes its full form when
		/// the list is not empty.

	static const char* const _bts[BASE_NONE + 1];
		/// The texts of the base types, indexed by BaseType. descMarkup() always receives a pointer
		/// of this array, so writers recognise base types by comparing pointers.

	static const char* const _pEmbeddedText;
		/// The XML namespace of CSML 1.2, written on the root element.

protected:
	virtual void descHeader();
		/// Writes the document header; this class writes nothing.

	virtual bool allowArrays() = 0;
		/// Whether elements written with the array flag push array marks onto the stack.

	virtual void descMarkup(const char* baseName, const std::string& name, const std::string& value, bool close,
		bool array, bool root, const std::string& comment, int error, const std::string& errorText,
		const std::string& displayName, const std::string& type, bool truncated, const std::string& maximum,
		const std::string& minimum, const std::string& contextTag, const std::string& propertyIdentifier,
		const std::string& writable, const std::string& description, bool omitEmptyValue) = 0;
		/// Writes one element; value is the text after name resolution.

	virtual void descMember(BaseType baseType, const char* name, const std::string& value);
		/// Writes the element of markupMember(); this class hands it to descMarkup() with every other
		/// text empty.

	virtual void descCloseOpenMarkup(const std::string& baseName, bool array) = 0;
		/// Writes the end of a stack entry.

	void formatBefore(bool opening);
		/// Pretty printing: the indentation before an element (opening) or before its end.

	void formatAfter();
		/// Pretty printing: the line end after an element or an end, and a flush.

	std::size_t openElementCount() const;
		/// The number of open elements, array marks not counted.

	void closeArrayOfOtherType(BaseType baseType);
		/// An element of another base type ends the implicit array on top of the stack (only that one).

	static BaseType baseTypeOf(const char* baseName);
		/// The base type whose _bts entry baseName is; BASE_NONE for any other pointer.

	static bool isContainer(BaseType baseType);
		/// Whether elements of the base type hold children instead of a value.

	static bool isListType(BaseType baseType);
		/// Whether the base type is a list (Array, List, SequenceOf), whose type is its member type.

	std::ostream* _pOstr;
		/// The stream all text is written to: the caller's stream or the deflater.

private:
	bool _deflating;
	std::unique_ptr<Poco::DeflatingOutputStream> _deflater;
	bool _pretty;
	bool _resolveNames;
	std::deque<OpenMarkup> _openMarkups;
	int _arrayCount;
	std::string _memberName;
		/// The name of the element of markupMember() where the full path needs it as a text: kept and
		/// overwritten, so that a long name costs no allocation per element.

	static Poco::HashMap<Poco::UInt64, std::string> _bnDataTypeValueName;
	static Poco::FastMutex _mutexBnDataTypeValueName;
};

} } } // namespace ZT::BACnet::WS

#endif // ZT_BACnet_WS_MarkupFactory_INCLUDED
