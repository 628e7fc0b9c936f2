//
// MarkupFactory.cpp
//

#include "ZT_BACnet/WS/MarkupFactory.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/names.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>
#include <Poco/Path.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace WS {

namespace {

/// Log definition of a failed database statement of the web service and the markup writer.
const unsigned int DEF_DATABASE_ERROR = 3040;

/// How far around the number asked for a name lookup fetches the neighbours into the cache.
const int NEIGHBOURHOOD = 5;

/// zlib's default compression level.
const int DEFAULT_COMPRESSION_LEVEL = -1;

} // namespace

// BaseType indexes this table directly, so its order must follow the enumerators; a name missing
// in the middle would shift the later ones. The object-property overload of markup() casts an
// application tag to BaseType, so the first entries must also keep the tag numbering, such as 4
// for Real. The empty last slot belongs to BASE_NONE.
const char* const MarkupFactory::_bts[BASE_NONE + 1] = {
	"Null", "Boolean", "Unsigned", "Integer", "Real", "Double", "OctetString", "String", "BitString",
	"Enumerated", "Date", "Time", "ObjectIdentifier", "DatePattern", "DateTime", "DateTimePattern",
	"TimePattern", "StringSet", "Object", "Interface", "Composition", "List", "Sequence", "Array",
	"SequenceOf", "Choice", "Any", "Link", "Collection", "Tag", "ObjectIdentifierPattern", "WeekNDay",
	"NamedValues", "MemberTypeDefinition", "Choices", "NamedBits", "Bit", ""
};

const char* const MarkupFactory::_pEmbeddedText = "http://bacnet.org/CSML/1.2";

// Static, so the names found through one writer serve the others too. Reads and inserts happen
// under _mutexBnDataTypeValueName.
Poco::HashMap<Poco::UInt64, std::string> MarkupFactory::_bnDataTypeValueName;
Poco::FastMutex MarkupFactory::_mutexBnDataTypeValueName;

MarkupFactory::OpenMarkup::OpenMarkup():
	baseType(BASE_NULL),
	array(false)
{
}

MarkupFactory::OpenMarkup::OpenMarkup(BaseType baseType, bool array):
	baseType(baseType),
	array(array)
{
}

void MarkupFactory::OpenMarkup::set(BaseType baseType, bool array)
{
	this->baseType = baseType;
	this->array = array;
}

// Keeps a pointer to the caller's stream, which has to outlive the writer.
MarkupFactory::MarkupFactory(std::ostream& ostr, bool pretty, bool resolveNames):
	_pOstr(&ostr),
	_deflating(false),
	_pretty(pretty),
	_resolveNames(resolveNames),
	_arrayCount(0)
{
}

MarkupFactory::MarkupFactory(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
	bool resolveNames):
	_pOstr(nullptr),
	_deflating(true),
	_deflater(new Poco::DeflatingOutputStream(ostr, type, DEFAULT_COMPRESSION_LEVEL)),
	_pretty(pretty),
	_resolveNames(resolveNames),
	_arrayCount(0)
{
	// The deflater does not exist yet when _pOstr is initialised, so the pointer starts as null
	// and is set here. From then on the output code is the same for plain and compressed
	// documents.
	_pOstr = _deflater.get();
}

MarkupFactory::~MarkupFactory()
{
}

void MarkupFactory::markup(BaseType baseType, const std::string& name, const std::string& value, bool close,
	bool array, BACnetDataType dataType, bool root, const std::string& comment, int error,
	const std::string& errorText, const std::string& displayName, const std::string& type, bool truncated,
	const std::string& maximum, const std::string& minimum, const std::string& contextTag,
	const std::string& propertyIdentifier, const std::string& writable, const std::string& description,
	bool omitEmptyValue)
{
	// The cast turns a negative value into a large one, so a single comparison rejects both ends
	// of the range. Nothing is written or pushed for such a type.
	if (static_cast<unsigned int>(baseType) >= BASE_NONE)
		return;

	closeArrayOfOtherType(baseType);
	formatBefore(true);

	std::string resolved;
	const std::string* pValue = &value;
	int number;
	// A value that does not parse as an integer, such as a list of true and false, is written as
	// it came. The comma is the thousands separator here, so "1,234" is looked up as 1234.
	if (_resolveNames && (baseType == BASE_BIT_STRING || baseType == BASE_ENUMERATED) &&
		Poco::NumberParser::tryParse(value, number, ','))
	{
		pValue = &dbGetBnTypeValueName(dataType, number, resolved);
	}

	// The pointer handed over comes from _bts itself, which baseTypeOf() needs to map it back to
	// its type.
	descMarkup(_bts[baseType], name, *pValue, close, array, root, comment, error, errorText, displayName, type,
		truncated, maximum, minimum, contextTag, propertyIdentifier, writable, description, omitEmptyValue);

	formatAfter();

	// The array entry goes beneath the element's own entry. With array set and close unset the
	// stack gains (type, true) and then (type, false), so closing the element leaves the array
	// open for further siblings of the same type.
	if (array && allowArrays())
	{
		_openMarkups.emplace_back(baseType, true);
		++_arrayCount;
	}
	if (!close)
		_openMarkups.emplace_back(baseType, false);
}

void MarkupFactory::markup(BaseType baseType, const std::string& name, bool close, bool array,
	BACnetDataType dataType, bool root, const std::string& comment, int error, const std::string& errorText,
	const std::string& displayName, const std::string& type, bool truncated, const std::string& maximum,
	const std::string& minimum, const std::string& contextTag, const std::string& propertyIdentifier,
	const std::string& writable, const std::string& description, bool omitEmptyValue)
{
	markup(baseType, name, std::string(), close, array, dataType, root, comment, error, errorText, displayName,
		type, truncated, maximum, minimum, contextTag, propertyIdentifier, writable, description, omitEmptyValue);
}

void MarkupFactory::markup(BaseType baseType, BACNET_PROPERTY_ID propertyId, const std::string& value, bool close,
	bool array, BACnetDataType dataType, bool root, const std::string& comment, int error,
	const std::string& errorText, const std::string& displayName, const std::string& type, bool truncated,
	const std::string& maximum, const std::string& minimum, const std::string& contextTag,
	const std::string& propertyIdentifier, const std::string& writable, const std::string& description,
	bool omitEmptyValue)
{
	markup(baseType, std::string(bactext_property_name(propertyId)), value, close, array, dataType, root, comment,
		error, errorText, displayName, type, truncated, maximum, minimum, contextTag, propertyIdentifier, writable,
		description, omitEmptyValue);
}

void MarkupFactory::markupMember(BaseType baseType, const char* name, const std::string& value)
{
	// A number to resolve into its name, a container and an element without a name take the full path.
	if (*name == '\0' || static_cast<unsigned int>(baseType) >= BASE_NONE || isContainer(baseType) ||
		(_resolveNames && (baseType == BASE_BIT_STRING || baseType == BASE_ENUMERATED)))
	{
		// The member string is reused as a buffer, which spares a new string for each call.
		_memberName.assign(name);
		markup(baseType, _memberName, value, true, false, BACNET_DT_NULL);
		return;
	}
	// The same sequence as in markup(), without name lookup and without a stack entry, since the
	// element is complete once written.
	closeArrayOfOtherType(baseType);
	formatBefore(true);
	descMember(baseType, name, value);
	formatAfter();
}

std::string& MarkupFactory::markupEnumOrBitStringValue(BACnetDataType dataType, int value, std::string& text) const
{
	if (_resolveNames)
		return dbGetBnTypeValueName(dataType, value, text);
	text = Poco::NumberFormatter::format(value);
	return text;
}

void MarkupFactory::closeOpenMarkup()
{
	// Array entries on top are ended along the way, until one real element has been closed. With
	// an Object holding an open array of String, one call ends the array and then the Object.
	while (!_openMarkups.empty())
	{
		// A copy, because top.array is still read after the entry has been popped. The closing
		// text is written before the pop, since formatBefore(false) counts the entry as still
		// open.
		const OpenMarkup top = _openMarkups.back();
		closeOpenMarkup(top);
		_openMarkups.pop_back();
		if (top.array)
			--_arrayCount;
		else
			break;
	}
}

void MarkupFactory::closeOpenMarkup(const OpenMarkup& entry)
{
	if (static_cast<unsigned int>(entry.baseType) >= BASE_NONE)
		return;
	formatBefore(false);
	descCloseOpenMarkup(_bts[entry.baseType], entry.array);
	formatAfter();
}

void MarkupFactory::closeAllOpenMarkups()
{
	// Each call removes at least one entry, so the loop ends.
	while (!_openMarkups.empty())
		closeOpenMarkup();
}

// Forgets the open elements without writing their closing text. The count has to go back to 0
// together with the stack, or openElementCount() would be wrong.
void MarkupFactory::reset()
{
	_openMarkups.clear();
	_arrayCount = 0;
}

void MarkupFactory::header()
{
	formatBefore(true);
	descHeader();
	formatAfter();
}

void MarkupFactory::flush()
{
	// Closing the deflater finishes the compressed stream, so with compression this has to be the
	// last call of a document. Open elements are not closed here; closeAllOpenMarkups() comes
	// first.
	_pOstr->flush();
	if (_deflating)
		_deflater->close();
}

void MarkupFactory::descHeader()
{
}

void MarkupFactory::descMember(BaseType baseType, const char* name, const std::string& value)
{
	const std::string none;
	_memberName.assign(name);
	descMarkup(_bts[baseType], _memberName, value, true, false, false, none, 0, none, none, none, false, none, none, none,
		none, none, none, false);
}

void MarkupFactory::closeArrayOfOtherType(BaseType baseType)
{
	// An array lasts as long as elements of its own type follow. After an array of Unsigned,
	// another Unsigned continues it, while a String ends it before its own text is written.
	if (!_openMarkups.empty() && _openMarkups.back().array && _openMarkups.back().baseType != baseType)
	{
		closeOpenMarkup(_openMarkups.back());
		--_arrayCount;
		_openMarkups.pop_back();
	}
}

void MarkupFactory::formatBefore(bool opening)
{
	if (!_pretty)
		return;
	// A closing tag belongs one level further out than the children, and its entry is still on the
	// stack. With two elements open, a new child gets two tabs and the end of the inner element
	// gets one.
	std::size_t depth = openElementCount();
	if (!opening && depth > 0)
		--depth;
	for (std::size_t i = 0; i < depth; ++i)
		_pOstr->put('\t');
}

void MarkupFactory::formatAfter()
{
	if (!_pretty)
		return;
	_pOstr->put('\n');
	_pOstr->flush();
}

std::size_t MarkupFactory::openElementCount() const
{
	// Array entries add no nesting level: three entries of which one is an array give a depth of
	// 2. _arrayCount must match the array entries on the stack, or the unsigned subtraction wraps.
	return _openMarkups.size() - static_cast<std::size_t>(_arrayCount);
}

MarkupFactory::BaseType MarkupFactory::baseTypeOf(const char* baseName)
{
	for (int i = BASE_NULL; i < BASE_NONE; ++i)
	{
		// Compares addresses, not characters, so the name has to be a pointer taken from _bts. An
		// equal text stored elsewhere is not guaranteed to match.
		if (_bts[i] == baseName)
			return static_cast<BaseType>(i);
	}
	return BASE_NONE;
}

bool MarkupFactory::isContainer(BaseType baseType)
{
	// A type missing from this list counts as a value: the JSON writer gives it its text, and
	// markupMember() may take the short path for it.
	switch (baseType)
	{
	case BASE_OBJECT:
	case BASE_COMPOSITION:
	case BASE_LIST:
	case BASE_SEQUENCE:
	case BASE_ARRAY:
	case BASE_SEQUENCE_OF:
	case BASE_CHOICE:
	case BASE_COLLECTION:
	case BASE_NAMED_VALUES:
	case BASE_MEMBER_TYPE_DEFINITION:
	case BASE_CHOICES:
	case BASE_NAMED_BITS:
		return true;
	default:
		return false;
	}
}

bool MarkupFactory::isListType(BaseType baseType)
{
	return baseType == BASE_ARRAY || baseType == BASE_LIST || baseType == BASE_SEQUENCE_OF;
}

Poco::UInt64 MarkupFactory::getBnDataTypeValueNameKey(BACnetDataType dataType, int value)
{
	return (static_cast<Poco::UInt64>(static_cast<Poco::UInt32>(dataType)) << 32) |
		static_cast<Poco::UInt64>(static_cast<Poco::Int64>(value));
}

std::string& MarkupFactory::dbGetBnAdmDefName(BACnetDataType dataType, int value, std::string& name,
	std::string column, int level)
{
	// Held across the query, so a second thread asking for the same number waits and then finds it
	// in the cache. The mutex is not recursive: nothing called below may look up a name again.
	Poco::FastMutex::ScopedLock lock(_mutexBnDataTypeValueName);

	auto cached = _bnDataTypeValueName.find(getBnDataTypeValueNameKey(dataType, value));
	if (cached != _bnDataTypeValueName.end())
	{
		name = cached->second;
		return name;
	}

	// An empty name later means "not found", so the caller's old text must not survive.
	name.clear();
	if (Utility::Data::pDB)
	{
		// column is one of the two fixed column names of the callers, never outside text.
		std::string sql = "SELECT " + column + ", name FROM bn_adm_definition WHERE parent=";
		if (level >= 2)
			sql += "(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE parent=";
		// The innermost query finds the root definition of the data type, a row that is its own
		// parent. At level 1 the rows wanted are that root's children. At level 2 they are one
		// step deeper, and the root has to be excluded because it is among its own children.
		sql += "(SELECT id_bn_adm_definition FROM bn_adm_definition WHERE parent=id_bn_adm_definition AND "
			"id_bn_datatype=?)";
		if (level >= 2)
			sql += " AND id_bn_adm_definition != parent)";
		sql += " AND " + column + " BETWEEN ? AND ?";

		int type = dataType;
		// Widened before the arithmetic: 2147483647 + 5 would overflow an int. A value of 8
		// fetches the numbers 3 to 13.
		Poco::Int64 low = static_cast<Poco::Int64>(value) - NEIGHBOURHOOD;
		Poco::Int64 high = static_cast<Poco::Int64>(value) + NEIGHBOURHOOD;
		int rowNumber = 0;
		std::string rowName;
		try
		{
			Poco::Data::Statement statement(*Utility::Data::pDB);
			// use() and into() bind references, so the variables must live as long as the
			// statement. range(0, 1) delivers one row per execute(), which lets the loop handle
			// each row before the next overwrites it.
			statement << sql, into(rowNumber), into(rowName), use(type), use(low), use(high), range(0, 1);
			while (!statement.done())
			{
				if (statement.execute() == 0)
					continue;
				const Poco::UInt64 key = getBnDataTypeValueNameKey(dataType, rowNumber);
				if (_bnDataTypeValueName.find(key) == _bnDataTypeValueName.end())
					_bnDataTypeValueName[key] = rowName;
				if (rowNumber == value)
					name = rowName;
			}
		}
		catch (const Poco::Exception& e)
		{
			if (Utility::KemLogSystem::pLogger)
				Utility::KemLogSystem::pLogger->log(Utility::Message2(DEF_DATABASE_ERROR, e.displayText(),
					Poco::Path(__FILE__).getFileName(), __LINE__));
		}
		catch (const std::exception& e)
		{
			if (Utility::KemLogSystem::pLogger)
				Utility::KemLogSystem::pLogger->log(Utility::Message2(DEF_DATABASE_ERROR, std::string(e.what()),
					Poco::Path(__FILE__).getFileName(), __LINE__));
		}
	}

	// Without a database, without a row or after a failed query the number itself is the name.
	// This fallback is not cached, so a later call queries again.
	if (name.empty())
		name = Poco::NumberFormatter::format(value);
	return name;
}

// Context tags sit on the direct children of the data type's root row, hence level 1.
std::string& MarkupFactory::dbGetBnTypeContextName(BACnetDataType dataType, int contextTag, std::string& name)
{
	return dbGetBnAdmDefName(dataType, contextTag, name, "context_tag", 1);
}

// Values sit one step deeper than context tags, below a child of the root row, hence level 2.
std::string& MarkupFactory::dbGetBnTypeValueName(BACnetDataType dataType, int value, std::string& name)
{
	return dbGetBnAdmDefName(dataType, value, name, "value", 2);
}

} } } // namespace ZT::BACnet::WS
