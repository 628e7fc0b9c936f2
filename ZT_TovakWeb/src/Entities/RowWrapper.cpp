//
// RowWrapper.cpp
//

#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/CredentialHash.h"
#include "WS/ParseHelper.h"
#include "WS/WebLog.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Exception.h>
#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Timestamp.h>

#include <algorithm>
#include <regex>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <typeinfo>

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Poco::RemotingNG::JSONRPC::JSONParser;
using Poco::RemotingNG::JSONRPC::JSValue;
using ZT::BACnet::WS::MarkupFactory;
using ZT::Utility::Data::Entity;

POCO_IMPLEMENT_EXCEPTION(NoMemberException, Poco::NotFoundException, "No such member")

namespace
{
	const int DEF_BODY_NOT_PARSED = 3042;

	/// A child row's parser refused its body and has reported why: the parent fails without a second report.
	struct NestedRefused: std::exception
	{
	};

	bool inSubtree(const Poco::XML::Node* node, const Poco::XML::Node* root)
	{
		for (; node; node = node->parentNode())
		{
			if (node == root)
				return true;
		}
		return false;
	}

	/// The node after node in document order within the subtree of start; with descend false the
	/// nodes below node are passed over.
	Poco::XML::Node* nextInSubtree(Poco::XML::Node* node, const Poco::XML::Node* start, bool descend)
	{
		if (descend && node->firstChild())
			return node->firstChild();
		for (; node && node != start; node = node->parentNode())
		{
			if (node->nextSibling())
				return node->nextSibling();
		}
		return nullptr;
	}
	const int ERROR_VALUE_NOT_READABLE = 41;
	/// The attribute of an XML element that markup writes with an error number in place of the value.
	const char* const XML_ERROR = "error";

	/// The 64-bit integer that the column holds, as SQLite's integers are read; null for any other value, an
	/// empty one or a column the row does not have. Nearly every cell of a list is one: it is taken as it is,
	/// without a conversion, where the conversion would give the same.
	const Poco::Int64* integerCell(const Entity& row, int column)
	{
		if (column < 0 || static_cast<std::size_t>(column) >= row.vars.size())
			return nullptr;
		const Poco::Dynamic::Var& value = row.vars[static_cast<std::size_t>(column)];
		return value.type() == typeid(Poco::Int64) ? &value.extract<Poco::Int64>() : nullptr;
	}

	template <typename T>
	T columnAs(const Entity& row, int column)
	{
		const Poco::Nullable<T> value = row.getNullableVar<T>(column);
		if (value.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return value.value();
	}

	template <>
	bool columnAs<bool>(const Entity& row, int column)
	{
		// An integer is true when it is not 0, as Poco converts it.
		if (const Poco::Int64* integer = integerCell(row, column))
			return *integer != 0;
		const Poco::Nullable<bool> value = row.getNullableVar<bool>(column);
		if (value.isNull())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		return value.value();
	}

	/// An unsigned 64-bit column: SQLite hands back a signed 64-bit number, whose bits are the value.
	Poco::UInt64 columnAsUnsigned64(const Entity& row, int column)
	{
		const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(column));
		if (value.isEmpty())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		if (value.type() == typeid(Poco::Int64))
			return static_cast<Poco::UInt64>(value.extract<Poco::Int64>());
		if (value.type() == typeid(int))
			return static_cast<Poco::UInt64>(static_cast<Poco::Int64>(value.extract<int>()));
		return value.convert<Poco::UInt64>();
	}

	/// An integer column as the decimal of what it holds: SQLite keeps any 64-bit integer in any integer
	/// column, and a value beyond the column's range (a controller key 4294967295 in a signed column, a port
	/// -1 in an unsigned one) is shown as it is, not refused half-way through a document.
	std::string columnAsDecimal(const Entity& row, int column)
	{
		const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(column));
		if (value.isEmpty())
			throw Poco::InvalidAccessException("Can not convert empty value.");
		if (const Poco::Int64* integer = integerCell(row, column))
			return std::to_string(*integer);
		if (value.type() == typeid(Poco::UInt64))
			return std::to_string(value.extract<Poco::UInt64>());
		if (value.type() == typeid(Poco::UInt32))
			return std::to_string(value.extract<Poco::UInt32>());
		return std::to_string(value.convert<Poco::Int64>());
	}

	/// The property's name as the writers take it. A list writes the same few names for every row: the text
	/// is kept for the thread and overwritten, instead of allocated and freed again for every value written.
	/// The writer copies the name before the next call needs the text.
	const std::string& nameOf(const PropertyDescriptor& property)
	{
		thread_local std::string name;
		name.assign(property.name);
		return name;
	}

	bool columnIsNull(const PropertyDescriptor& property, const Entity& row)
	{
		return property.column >= 0 && row.vars.at(static_cast<std::size_t>(property.column)).isEmpty();
	}

	std::string keyName(const RowDescriptor& table, const Entity& row)
	{
		std::string name;
		for (const int column : table.nameColumns)
		{
			if (!name.empty())
				name += ",";
			name += columnAsDecimal(row, column);
		}
		return name;
	}

	void writeHead(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top)
	{
		const bool metadata = !factory._metadataCategories.empty();
		const std::string name = table.headName ? std::string(table.headName)
			: table.nameHook ? table.nameHook(row) : keyName(table, row);
		std::string displayName;
		std::string type;
		if (metadata)
		{
			if (table.displayNameHook)
				displayName = table.displayNameHook(row);
			else if (table.displayName)
				displayName = table.displayName;
			else if (table.displayNameColumn >= 0)
			{
				const Poco::Nullable<std::string> shown = row.getNullableVar<std::string>(table.displayNameColumn);
				if (shown.isNull() && !table.policy->nullColumnShownAsNull)
					throw Poco::InvalidAccessException("Can not convert empty value.");
				displayName = shown.isNull() ? std::string() : shown.value();
			}
			if (table.type)
				type = table.type;
		}
		factory.markup(table.headType, name, false, false, BACNET_DT_NULL, top, std::string(), 0,
			std::string(), displayName, type);
	}
}

namespace
{
	void markupOptionalFlag(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		// A switch that an older row never set is left out rather than shown as a state it is not in.
		try
		{
			if (!columnIsNull(property, row))
				RowWrapper::markupValue(property, factory, top, columnAs<bool>(row, property.column) ? "1" : "0");
		}
		catch (const Poco::Exception&)
		{
		}
	}

	[[noreturn]] void refuseValue(const PropertyDescriptor& property, const std::string& why);

	void storeOptionalFlag(const PropertyDescriptor& property, Entity& row, const std::string& text, const JSValue* member)
	{
		// A stored switch reads as "1" or "0": the empty text (or a JSON null) would be stored as off and read
		// back as "0", which is no undo of a write that read it empty.
		if (text.empty() || (member && member->isNull()))
			refuseValue(property, "no flag (0 or 1)");
		bool on = false;
		try
		{
			if (member && !member->isScalar())
				throw Poco::DataFormatException("no flag");
			on = RowWrapper::flagOf(text);
		}
		catch (const Poco::Exception&)
		{
			throw RefusedWithLine(row.getTableName() + "." + row.getColName(static_cast<unsigned int>(property.column))
				+ " not in database or not implemented!");
		}
		row.setVar(property.column, on, true);
	}
}

const PropertyHook RowWrapper::OPTIONAL_FLAG{markupOptionalFlag, storeOptionalFlag};

void RowWrapper::markupValue(const PropertyDescriptor& property, MarkupFactory& factory, bool top, const std::string& value,
	const std::string& comment, const std::string& displayName, const std::string& writable)
{
	if (!top && comment.empty() && displayName.empty() && writable.empty())
	{
		factory.markupMember(property.baseType, property.name, value);
		return;
	}
	factory.markup(property.baseType, nameOf(property), value, true, false, BACNET_DT_NULL, top, comment, 0, std::string(),
		displayName, std::string(), false, std::string(), std::string(), std::string(), std::string(), writable);
}

std::string RowWrapper::textOf(const Entity& row, int column)
{
	// An integer's text is its decimal, as Poco converts it.
	if (const Poco::Int64* integer = integerCell(row, column))
		return std::to_string(*integer);
	const Poco::Nullable<std::string> text = row.getNullableVar<std::string>(column);
	return text.isNull() ? std::string() : text.value();
}

std::string RowWrapper::readOnly(const MarkupFactory& factory)
{
	return factory._metadataCategories.empty() ? std::string() : ConstMarkupHelper::OTHER_FALSE;
}

void RowWrapper::markupNull(const PropertyDescriptor& property, MarkupFactory& factory, bool top)
{
	if (!top)
	{
		factory.markupMember(MarkupFactory::BASE_NULL, property.name, std::string());
		return;
	}
	factory.markup(MarkupFactory::BASE_NULL, nameOf(property), std::string(), true, false, BACNET_DT_NULL, top);
}

std::string RowWrapper::link(const MarkupFactory& factory, const char* target, const std::string& key)
{
	return factory._metadataCategories.empty() ? std::string() : ConstMarkupHelper::OTHER_LINK + std::string(target) + key;
}

const FamilyPolicy RowWrapper::SETTINGS_AND_LOGS{true, false, false, false};
const FamilyPolicy RowWrapper::APPS_AND_BACNET{false, true, false, false};
const FamilyPolicy RowWrapper::PLAIN_RECORDS{false, false, true, true};
const FamilyPolicy RowWrapper::CATALOGUE{false, true, false, false};

std::string RowWrapper::shownValue(const PropertyDescriptor& property, const Entity& row)
{
	switch (property.shown)
	{
	case PropertyDescriptor::SHOWN_TEXT:
		return columnAs<std::string>(row, property.column);
	case PropertyDescriptor::SHOWN_BOOL_WORD:
		return columnAs<bool>(row, property.column) ? "true" : "false";
	case PropertyDescriptor::SHOWN_BOOL_DIGIT:
		return columnAs<bool>(row, property.column) ? "1" : "0";
	case PropertyDescriptor::SHOWN_UNSIGNED:
	case PropertyDescriptor::SHOWN_INT:
		return columnAsDecimal(row, property.column);
	case PropertyDescriptor::SHOWN_UNSIGNED_64:
		return std::to_string(columnAsUnsigned64(row, property.column));
	case PropertyDescriptor::SHOWN_REAL:
	{
		// Every digit that the stored number needs, so that what a client reads is what was written and
		// writing it back changes nothing.
		std::string text;
		return ZT::Utility::ConvertIt::setExactReal(columnAs<double>(row, property.column), false, text);
	}
	case PropertyDescriptor::SHOWN_FALSE:
		return "false";
	default:
		return std::string();
	}
}

void RowWrapper::markupProperty(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top,
	const FamilyPolicy* policy)
{
	if (property.hook && property.hook->markup)
	{
		property.hook->markup(property, row, factory, top);
		return;
	}
	if (policy && policy->nullColumnShownAsNull && property.shown != PropertyDescriptor::SHOWN_FALSE
			&& property.shown != PropertyDescriptor::SHOWN_HIDDEN && columnIsNull(property, row))
	{
		markupNull(property, factory, top);
		return;
	}
	const std::string value = shownValue(property, row);
	std::string comment;
	if (property.link && !factory._metadataCategories.empty())
		comment = std::string(ConstMarkupHelper::OTHER_LINK) + property.link + value;
	const int error = property.shown == PropertyDescriptor::SHOWN_HIDDEN ? ERROR_VALUE_NOT_READABLE : 0;
	if (!top && comment.empty() && error == 0)
	{
		factory.markupMember(property.baseType, property.name, value);
		return;
	}
	factory.markup(property.baseType, nameOf(property), value, true, false, BACNET_DT_NULL, top, comment, error);
}

bool RowWrapper::hasPath(const RowDescriptor& table, const std::string& path)
{
	if (path.empty() || (table.nestedName && path == table.nestedName))
		return true;
	const std::string nestedPrefix = table.nestedName ? std::string(table.nestedName) + "/" : std::string();
	for (const PropertyDescriptor& property : table.properties)
	{
		if (property.shown == PropertyDescriptor::SHOWN_NOT)
			continue;
		if (property.nested ? !nestedPrefix.empty() && path == nestedPrefix + property.name : path == property.name)
			return true;
	}
	return false;
}

void RowWrapper::markupNode(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top,
	const std::string& path)
{
	if (!hasPath(table, path))
		throw NoMemberException(path);
	markup(table, row, factory, top, path);
}

void RowWrapper::markup(const RowDescriptor& table, const Entity& row, MarkupFactory& factory, bool top,
	const std::string& path)
{
	// A property of the nested composition, named below it ("config/token-duration"), is written alone.
	if (table.nestedName && path.compare(0, std::strlen(table.nestedName) + 1, std::string(table.nestedName) + "/") == 0)
	{
		const std::string name = path.substr(std::strlen(table.nestedName) + 1);
		for (const PropertyDescriptor& property : table.properties)
		{
			if (property.nested && name == property.name)
				markupProperty(property, row, factory, true, table.policy);
		}
		factory.closeOpenMarkup();
		return;
	}
	if (path.empty() && table.headType != MarkupFactory::BASE_NONE)
		writeHead(table, row, factory, top);
	for (const PropertyDescriptor& property : table.properties)
	{
		if (property.nested || property.shown == PropertyDescriptor::SHOWN_NOT)
			continue;
		if (path.empty() || path == property.name)
			markupProperty(property, row, factory, !path.empty(), table.policy);
	}
	if (table.nestedName)
	{
		if (!path.empty() && path != table.nestedName)
		{
			factory.closeOpenMarkup();
			return;
		}
		// Asked for by its path, the composition is the document's root.
		factory.markup(MarkupFactory::BASE_COMPOSITION, table.nestedName, false, false, BACNET_DT_NULL, !path.empty());
		for (const PropertyDescriptor& property : table.properties)
		{
			if (property.nested)
				markupProperty(property, row, factory, false, table.policy);
		}
		factory.closeOpenMarkup();
	}
	factory.closeOpenMarkup();
}

namespace
{
	/// Why the last refused body or property of this thread was refused (RowWrapper::lastRefusal).
	thread_local std::string refusalOfThisThread;
	/// The required member that the last refused body of this thread lacks (RowWrapper::lastMissingMember).
	thread_local std::string missingOfThisThread;

	/// Whether the row being read is the body's own row, not one nested in its owner's body (which the owner
	/// names when it stores it).
	thread_local bool rowOfItsOwnBody = false;

	class RowOfItsOwnBody
	{
	public:
		explicit RowOfItsOwnBody(bool own): _saved(rowOfItsOwnBody)
		{
			rowOfItsOwnBody = own;
		}

		~RowOfItsOwnBody()
		{
			rowOfItsOwnBody = _saved;
		}

	private:
		const bool _saved;
	};

	/// A new row's body without a member it needs.
	class MissingMember: public Poco::NotFoundException
	{
	public:
		explicit MissingMember(const char* member): Poco::NotFoundException("a new row without", member), name(member)
		{
		}

		std::string name;
	};

	/// Keeps why the exception being handled refused a value: the checks throw Poco::InvalidArgumentException
	/// with the member's name and the reason, never with the value.
	void keepRefusal()
	{
		try
		{
			throw;
		}
		catch (const Poco::InvalidArgumentException& e)
		{
			refusalOfThisThread = e.message();
			missingOfThisThread.clear();
		}
		catch (const MissingMember& e)
		{
			refusalOfThisThread.clear();
			missingOfThisThread = e.name;
		}
		catch (...)
		{
			refusalOfThisThread.clear();
			missingOfThisThread.clear();
		}
	}

	[[noreturn]] void refuseValue(const PropertyDescriptor& property, const std::string& why)
	{
		throw Poco::InvalidArgumentException(std::string(property.name) + ": " + why);
	}

	void checkRange(const PropertyDescriptor& property, double value)
	{
		if (value < property.minimum || value > property.maximum)
			refuseValue(property, "out of range");
	}

	/// A decimal integer written as it is read back: an optional '-' and digits, nothing before, between or
	/// after them (no blank, no sign '+', no thousands separator, no exponent), no leading zero and no "-0".
	/// Any other spelling would be stored as another text than the client sent.
	bool isDecimalInteger(const std::string& text)
	{
		const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
		if (first == text.size())
			return false;
		for (std::size_t i = first; i < text.size(); ++i)
		{
			if (text[i] < '0' || text[i] > '9')
				return false;
		}
		return text[first] != '0' || text == "0";
	}

	/// The property's range for an integer read into a column of the given bounds: the descriptor's range
	/// within them, and no negative number where the property is shown as unsigned (a reference is held to the
	/// rows it may name and its placeholders for none instead).
	void integerRange(const PropertyDescriptor& property, Poco::Int64& low, Poco::Int64& high)
	{
		if (property.baseType == MarkupFactory::BASE_UNSIGNED && !property.references)
			low = std::max<Poco::Int64>(low, 0);
		if (property.minimum > static_cast<double>(low))
			low = static_cast<Poco::Int64>(std::ceil(property.minimum));
		if (property.maximum < static_cast<double>(high))
			high = static_cast<Poco::Int64>(std::floor(property.maximum));
	}

	Poco::Int64 checkedInteger(const PropertyDescriptor& property, const std::string& text, Poco::Int64 low, Poco::Int64 high)
	{
		integerRange(property, low, high);
		try
		{
			return RowWrapper::integerOf(text, low, high);
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no integer from " + std::to_string(low) + " to " + std::to_string(high));
		}
	}

	bool referencedRowExists(const char* table, Poco::Int64 key)
	{
		if (!ZT::Utility::Data::pDB)
			throw Poco::IllegalStateException("no database to look up a reference in");
		const std::string column = std::string("id_") + table;
		return !Entity::sqlGetVarByVar(ZT::Utility::Data::pDB, table, column, column + "=?", Poco::Dynamic::Var(key)).isEmpty();
	}
}

std::string RowWrapper::checkedValue(const PropertyDescriptor& property, const std::string& text, const JSValue* member,
	bool newRow)
{
	// A NUL would end the value at its first C-string use, a malformed UTF-8 sequence would be read back as
	// another character: neither is stored as it was sent.
	if (!ParseHelper::isText(text))
		refuseValue(property, "no text (a NUL or no UTF-8)");
	if (property.refusal)
	{
		if (const char* why = property.refusal(text))
			refuseValue(property, why);
	}
	const PropertyDescriptor::Kind kind = property.references && property.kind == PropertyDescriptor::KIND_AS_READ
		? PropertyDescriptor::KIND_INTEGER : property.kind;
	// The empty text of a column that takes NULL is that NULL, not a value of the kind.
	if (kind == PropertyDescriptor::KIND_AS_READ
			|| (text.empty() && (property.read == PropertyDescriptor::READ_INT_GROUPED_OR_NULL || property.emptyIsNull)))
		return text;
	// A JSON null, object or list has the empty text: it would erase the column or store 0.
	if (member && (member->isNull() || !member->isScalar()))
		refuseValue(property, "no value");
	switch (kind)
	{
	case PropertyDescriptor::KIND_BOOLEAN:
		try
		{
			return flagOf(text) ? "1" : "0";
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no boolean");
		}
	case PropertyDescriptor::KIND_REAL:
	{
		double value = 0;
		if (member && member->type() == JSValue::JS_BOOLEAN)
			refuseValue(property, "no number");
		try
		{
			value = realOf(text);
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no finite number");
		}
		checkRange(property, value);
		return text;
	}
	default:
	{
		if (member && member->type() == JSValue::JS_BOOLEAN)
			refuseValue(property, "no number");
		Poco::Int64 value = 0;
		try
		{
			value = integerOf(text, std::numeric_limits<Poco::Int64>::min(), std::numeric_limits<Poco::Int64>::max());
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no integer");
		}
		if (property.references)
		{
			const bool placeholder = value == property.none || (value < 1
				&& (property.belowOne == PropertyDescriptor::BELOW_ONE_IS_NONE
					|| (property.belowOne == PropertyDescriptor::BELOW_ONE_IN_NEW_ROW && newRow)));
			if (!placeholder && !referencedRowExists(property.references, value))
				refuseValue(property, std::string("names no row of ") + property.references);
		}
		else
			checkRange(property, static_cast<double>(value));
		return text;
	}
	}
}

Poco::UInt32 RowWrapper::unsignedGrouped(const std::string& text)
{
	return static_cast<Poco::UInt32>(integerOf(text, 0, std::numeric_limits<Poco::UInt32>::max()));
}

Poco::Int64 RowWrapper::integerOf(const std::string& text, Poco::Int64 minimum, Poco::Int64 maximum)
{
	if (!isDecimalInteger(text))
		throw Poco::SyntaxException("not a decimal integer", text.substr(0, 40));
	errno = 0;
	const Poco::Int64 value = std::strtoll(text.c_str(), nullptr, 10);
	if (errno == ERANGE || value < minimum || value > maximum)
		throw Poco::RangeException("out of range", text);
	return value;
}

double RowWrapper::realOf(const std::string& text)
{
	// Digits, a '.' and an exponent only: a ',' (a separator or a decimal point in other hands), the words of
	// infinities and NaN and hexadecimal forms are no decimal number. A number is read back in its shortest
	// form, so 1.50 or 1e3 stay the numbers they were; but the integer part is written as an integer is
	// (no sign '+', no leading zero), so that "+5" or "007.5" is not taken for what a reader shows as "5".
	if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos)
		throw Poco::SyntaxException("not a decimal number", text.substr(0, 40));
	const std::size_t digits = text[0] == '-' ? 1 : 0;
	if (text[0] == '+' || (text.size() > digits + 1 && text[digits] == '0' && text[digits + 1] >= '0'
			&& text[digits + 1] <= '9'))
		throw Poco::SyntaxException("not a decimal number as it is written", text.substr(0, 40));
	char* end = nullptr;
	errno = 0;
	const double value = std::strtod(text.c_str(), &end);
	if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
		throw Poco::SyntaxException("not a finite decimal number", text.substr(0, 40));
	// A zero reads back as "0": "-0" is not written as it is read.
	if (value == 0 && digits == 1)
		throw Poco::SyntaxException("not a decimal number as it is written", text.substr(0, 40));
	return value;
}

ZT::BACnet::ValueContainer RowWrapper::primitiveValueOf(const char* name, const std::string& text, const JSValue* member)
{
	// A JSON null, object or list has the empty text: no value, whatever text would fit.
	if (member && (member->isNull() || !member->isScalar()))
		throw Poco::InvalidArgumentException(std::string(name) + ": no value (null, an object or a list)");
	try
	{
		return BACnetWS::BaseHandlerHelper::encodePrimitiveValue(text, member);
	}
	catch (const Poco::DataFormatException&)
	{
		// A single value is a text here, carried as a CharacterString, which ends at a NUL and at the size of
		// an APDU.
		throw Poco::InvalidArgumentException(std::string(name)
			+ ": a text that no CharacterString holds (too long, or with a NUL)");
	}
}

bool RowWrapper::flagOf(const std::string& text)
{
	if (text == "1" || text == "true")
		return true;
	if (text == "0" || text == "false")
		return false;
	throw Poco::SyntaxException("not a flag", text.substr(0, 40));
}

bool RowWrapper::store(const PropertyDescriptor& property, Entity& row, const std::string& given, Keys* keys,
	const JSValue* member)
{
	if (property.read == PropertyDescriptor::READ_KEY)
	{
		// The client's key only names the row in the reply's key pairs: a row is never given the key of
		// a stored one, whose children it would otherwise take over when it is inserted. A key that is no
		// int would come back in the reply as another.
		if (member && (member->isNull() || !member->isScalar()))
			refuseValue(property, "no key");
		int clientKey = 0;
		try
		{
			// A new row's key is a negative placeholder of the client's: the key is no unsigned value.
			clientKey = given.empty() ? 0 : static_cast<int>(integerOf(given, std::numeric_limits<int>::min(),
				std::numeric_limits<int>::max()));
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no key");
		}
		if (keys)
			keys->push_back({clientKey, row.getPK()});
		return Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW);
	}
	// A JSON null, object or list is no text of a column: only code of the class that reads such a member
	// (a constructed value) takes it; a null stands for NULL where the column takes NULL, or is handed to
	// the class's code as the empty text.
	if (member)
	{
		const bool hooked = property.hook && property.hook->store;
		const bool takesNull = hooked || property.emptyIsNull || property.read == PropertyDescriptor::READ_INT_GROUPED_OR_NULL;
		if ((member->isNull() && !takesNull) || (!member->isScalar() && !(hooked && property.hook->takesConstructed)))
			refuseValue(property, "no value");
	}
	const std::string text = checkedValue(property, given, member, isNew(row));
	if (property.emptyIsNull && text.empty() && property.column >= 0)
	{
		row.setVar(property.column, Poco::Dynamic::Var(), true);
		row.setModified(static_cast<unsigned int>(property.column), true);
		return false;
	}
	if (property.hook && property.hook->store)
	{
		property.hook->store(property, row, text, member);
		return false;
	}
	const Poco::Int64 intMin = std::numeric_limits<int>::min();
	const Poco::Int64 intMax = std::numeric_limits<int>::max();
	switch (property.read)
	{
	case PropertyDescriptor::READ_UNSIGNED_64_GROUPED:
	{
		if (!isDecimalInteger(text) || text[0] == '-')
			refuseValue(property, "no unsigned 64-bit integer");
		errno = 0;
		const Poco::UInt64 value = std::strtoull(text.c_str(), nullptr, 10);
		if (errno == ERANGE)
			refuseValue(property, "no unsigned 64-bit integer");
		row.setVar(property.column, value, true);
		break;
	}
	case PropertyDescriptor::READ_INT_LENIENT:
	case PropertyDescriptor::READ_INT_GROUPED:
		row.setVar(property.column, static_cast<int>(checkedInteger(property, text, intMin, intMax)), true);
		break;
	case PropertyDescriptor::READ_REAL_LENIENT:
		try
		{
			row.setVar(property.column, realOf(text), true);
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no finite decimal number");
		}
		break;
	case PropertyDescriptor::READ_BOOL_NUMBER:
	case PropertyDescriptor::READ_BOOL_TRUE_OR_ONE:
	case PropertyDescriptor::READ_BOOL_ONE:
	{
		bool on = false;
		try
		{
			on = flagOf(text);
		}
		catch (const Poco::Exception&)
		{
			refuseValue(property, "no flag (0, 1, true or false)");
		}
		if (property.read == PropertyDescriptor::READ_BOOL_NUMBER)
			row.setVar(property.column, on ? 1 : 0, true);
		else
			row.setVar(property.column, on, true);
		break;
	}
	case PropertyDescriptor::READ_TEXT:
		row.setVar(property.column, text, true);
		break;
	case PropertyDescriptor::READ_UNSIGNED_GROUPED:
		// Held as a 64-bit integer: the session binds a 32-bit unsigned one as a signed int, which would store
		// a counter of 2^31 or more (a LoRaWAN downlink counter) wrapped negative.
		row.setVar(property.column, static_cast<Poco::Int64>(checkedInteger(property, text, 0,
			std::numeric_limits<Poco::UInt32>::max())), true);
		break;
	case PropertyDescriptor::READ_INT_GROUPED_OR_NULL:
		if (text.empty())
		{
			// Marked written even over a NULL already held, so that an update writes the NULL.
			row.setVar(property.column, Poco::Dynamic::Var(), true);
			row.setModified(static_cast<unsigned int>(property.column), true);
		}
		else
			row.setVar(property.column, static_cast<int>(checkedInteger(property, text, intMin, intMax)), true);
		break;
	case PropertyDescriptor::READ_SECRET:
		row.setVar(property.column, CredentialHash::make(text), true);
		break;
	default:
		throw Poco::InvalidAccessException("property is not writable", property.name);
	}
	return false;
}

bool RowWrapper::parseJSON(const RowDescriptor& table, const std::string& body, Entity& row, const char* file,
	Keys* keys)
{
	const RowOfItsOwnBody own(true);
	refusalOfThisThread.clear();
	try
	{
		std::istringstream in(body);
		JSONParser parser(in);
		const JSValue::Ptr root = parser.parse();
		if (root.isNull())
			throw Poco::NullPointerException("no JSON root");
		if (root->isNull())
		{
			if (table.policy->nullRootReadsNothing)
				return true;
			throw Poco::InvalidArgumentException("a null JSON body");
		}
		if (table.policy->nonObjectRootRefused && !root->isObject())
			throw Poco::InvalidArgumentException("a JSON body that is no object");
		readJSON(table, *root, row, keys);
		return true;
	}
	catch (...)
	{
		return refused(file, __LINE__);
	}
}

bool RowWrapper::parseJSON(const RowDescriptor& table, const JSValue::Ptr& value, Entity& row, const char* file,
	Keys* keys)
{
	const RowOfItsOwnBody own(false);
	try
	{
		if (value.isNull())
			throw Poco::NullPointerException("no JSON value");
		readJSON(table, *value, row, keys);
		return true;
	}
	catch (...)
	{
		return refused(file, __LINE__);
	}
}

namespace
{
	bool knownName(const RowDescriptor& table, const std::string& name)
	{
		for (const PropertyDescriptor& property : table.properties)
		{
			if (name == property.name)
				return true;
		}
		for (const NestedCollection& collection : table.collections)
		{
			if (name == collection.name)
				return true;
		}
		return table.nestedName && name == table.nestedName;
	}

	/// Refuses a body that carries a member the table does not know: a misspelt name would leave its
	/// column empty without a word. The names that the table shows but never takes are known, so that
	/// a row read is written back as it was read.
	void refuseUnknownMembers(const RowDescriptor& table, const JSValue& root)
	{
		std::size_t known = 0;
		std::vector<std::string> counted;
		const auto count = [&](const char* name)
		{
			if (root.has(name) && std::find(counted.begin(), counted.end(), name) == counted.end())
			{
				counted.emplace_back(name);
				++known;
			}
		};
		for (const PropertyDescriptor& property : table.properties)
			count(property.name);
		for (const NestedCollection& collection : table.collections)
			count(collection.name);
		if (table.nestedName)
			count(table.nestedName);
		if (known != root.size())
			throw Poco::NotFoundException("a body with a member the row does not have");
	}

	/// Refuses a new row that lacks a property it needs; the properties that a body set are in taken.
	void refuseWithoutRequired(const RowDescriptor& table, const Entity& row, const std::vector<bool>& taken)
	{
		if (!Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW))
			return;
		bool anyColumn = false;
		for (std::size_t i = 0; i < table.properties.size(); ++i)
		{
			const PropertyDescriptor& property = table.properties[i];
			if (property.required && !taken[i])
				throw MissingMember(property.name);
			anyColumn = anyColumn || (taken[i] && property.read != PropertyDescriptor::READ_KEY);
		}
		// A body that sets nothing but the key would store a row of NULLs.
		if (!anyColumn)
			throw Poco::NotFoundException("a new row without any value");
		// A row nested in its owner's body belongs to that owner, which names it when it is stored.
		if (table.requiredOneOf.empty() || !rowOfItsOwnBody)
			return;
		std::string names;
		for (const char* name : table.requiredOneOf)
		{
			const auto property = std::find_if(table.properties.begin(), table.properties.end(),
				[&](const PropertyDescriptor& candidate) { return std::string(candidate.name) == name; });
			poco_assert(property != table.properties.end());
			const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(property->column));
			if (!value.isEmpty() && value.convert<Poco::Int64>() >= 1)
				return;
			names += (names.empty() ? "" : " or ") + std::string(name);
		}
		throw MissingMember(names.c_str());
	}

	bool acceptsEveryElement(const RowDescriptor& table)
	{
		return std::any_of(table.properties.begin(), table.properties.end(),
			[](const PropertyDescriptor& property) { return std::string(property.name) == "*"; });
	}

	bool isNewRow(const Entity& row)
	{
		return Entity::getStatusBit(row.status, Entity::_BIT_NR_NEW);
	}
}

bool RowWrapper::isNew(const Entity& row)
{
	return isNewRow(row);
}

void RowWrapper::readJSON(const RowDescriptor& table, const JSValue& root, Entity& row, Keys* keys)
{
	if (!root.isObject() && !table.policy->everyMemberRequired)
	{
		// A body that is no object sets nothing: a new row stored from it would be a row of NULLs.
		if (isNewRow(row))
			throw Poco::InvalidArgumentException("a body that is no object for a new row");
		return;
	}
	if (root.isObject())
		refuseUnknownMembers(table, root);
	std::vector<bool> taken(table.properties.size(), false);
	bool newRow = false;
	const auto read = [&](const PropertyDescriptor& property)
	{
		if ((property.uses & PropertyDescriptor::USE_JSON) == 0)
			return;
		if (!root.has(property.name))
		{
			if (table.policy->everyMemberRequired)
				throw Poco::NotFoundException("a body without", property.name);
			return;
		}
		if ((property.uses & PropertyDescriptor::USE_NEW_ROW_ONLY) != 0 && !newRow)
			return;
		const JSValue::Ptr& member = root.get(property.name);
		if (member.isNull())
			throw Poco::NullPointerException(property.name);
		taken[static_cast<std::size_t>(&property - table.properties.data())] = true;
		newRow = store(property, row, member->getText(), keys, member.get()) || newRow;
	};
	if (table.jsonOrder.empty())
	{
		for (const PropertyDescriptor& property : table.properties)
			read(property);
	}
	else
	{
		for (const char* name : table.jsonOrder)
		{
			for (const PropertyDescriptor& property : table.properties)
			{
				if (std::string(property.name) == name)
					read(property);
			}
		}
	}
	refuseWithoutRequired(table, row, taken);
	for (const NestedCollection& collection : table.collections)
	{
		const JSValue::Ptr& members = root.get(collection.name);
		if (members.isNull() || members->isNull())
			continue;
		if (!members->isObject())
			throw Poco::DataFormatException("a collection that is no object", collection.name);
		// The rows are the members "1" to "n" of n members: a number missing in that range means that a
		// member carries another name, and that row would be lost without a word.
		for (std::size_t index = 1; index <= members->size(); ++index)
		{
			const JSValue::Ptr& member = members->get(std::to_string(index));
			if (member.isNull())
				throw Poco::NotFoundException(std::string(collection.name) + " lacks the member", std::to_string(index));
			if (!member->isObject())
				throw Poco::DataFormatException(std::string(collection.name) + " member is no row", std::to_string(index));
			if (!collection.readJSON(row, member, keys))
				throw NestedRefused();
		}
	}
}

bool RowWrapper::parseXML(const RowDescriptor& table, const std::string& body, Entity& row, const char* file,
	Keys* keys)
{
	const RowOfItsOwnBody own(true);
	refusalOfThisThread.clear();
	try
	{
		Poco::AutoPtr<Poco::XML::Document> document = parseDocument(body);
		readXML(table, document.get(), row, keys);
		return true;
	}
	catch (...)
	{
		return refused(file, __LINE__);
	}
}

bool RowWrapper::parseXML(const RowDescriptor& table, Poco::XML::Node* element, Entity& row, const char* file,
	Keys* keys)
{
	const RowOfItsOwnBody own(false);
	try
	{
		if (!element)
			throw Poco::NullPointerException("no XML node");
		readXML(table, element, row, keys);
		return true;
	}
	catch (...)
	{
		return refused(file, __LINE__);
	}
}

bool RowWrapper::parseXML(const RowDescriptor& table, Poco::XML::NodeIterator& it, Entity& row, const char* file,
	Keys* keys)
{
	Poco::XML::Node* const start = it.currentNodeNP();
	const bool parsed = parseXML(table, start, row, file, keys);
	for (Poco::XML::Node* node = it.nextNode(); node && inSubtree(node, start); node = it.nextNode())
	{
	}
	return parsed;
}

void RowWrapper::readXML(const RowDescriptor& table, Poco::XML::Node* start, Entity& row, Keys* keys)
{
	bool newRow = false;
	std::vector<bool> taken(table.properties.size(), false);
	std::vector<std::pair<std::size_t, std::string>> last;
	Poco::XML::Node* node = start;
	while (node)
	{
		bool descend = true;
		if (node->nodeName() != ConstBACnetBaseTypes::PARSE_XML_DOCUMENT && node->hasAttributes())
		{
			const Poco::AutoPtr<Poco::XML::NamedNodeMap> attributes = node->attributes();
			std::string name;
			std::string value;
			bool unreadable = false;
			for (unsigned long i = 0; i < attributes->length(); ++i)
			{
				const Poco::XML::Node* attribute = attributes->item(i);
				if (attribute->nodeName() == ConstBACnetBaseTypes::PARSE_XML_NAME)
					name = attribute->nodeValue();
				else if (attribute->nodeName() == ConstBACnetBaseTypes::PARSE_XML_VALUE)
					value = attribute->nodeValue();
				else if (attribute->nodeName() == XML_ERROR)
					unreadable = true;
			}
			// The row's own element (and the document's outer one) is named by the row, not a property.
			const bool head = node == start
				|| (start->nodeType() == Poco::XML::Node::DOCUMENT_NODE && node->parentNode() == start);
			if (!head && !name.empty() && !knownName(table, name) && !acceptsEveryElement(table))
				throw Poco::NotFoundException("a body with an element the row does not have", name);
			for (const NestedCollection& collection : table.collections)
			{
				if (name != collection.name)
					continue;
				// The elements below belong to the child rows: the parent never reads them.
				descend = false;
				for (Poco::XML::Node* child = node->firstChild(); child; child = child->nextSibling())
				{
					if (child->nodeType() == Poco::XML::Node::ELEMENT_NODE && !collection.readXML(row, child, keys))
						throw NestedRefused();
				}
			}
			for (std::size_t i = 0; descend && i < table.properties.size(); ++i)
			{
				const PropertyDescriptor& property = table.properties[i];
				if ((property.uses & PropertyDescriptor::USE_XML) == 0
						|| (name != property.name && std::string(property.name) != "*"))
					continue;
				if ((property.uses & PropertyDescriptor::USE_NEW_ROW_ONLY) != 0 && !newRow)
					continue;
				taken[i] = true;
				// A secret as markup shows it (no value, error 41), in a row read and written back, leaves the
				// stored secret as it is: it would otherwise be replaced by the empty text.
				if (unreadable && value.empty() && property.shown == PropertyDescriptor::SHOWN_HIDDEN)
					continue;
				if ((property.uses & PropertyDescriptor::USE_XML_LAST) != 0)
					last.emplace_back(i, value);
				else
					newRow = store(property, row, value, keys) || newRow;
			}
		}
		node = nextInSubtree(node, start, descend);
	}
	if (!last.empty())
		store(table.properties[last.back().first], row, last.back().second, keys);
	refuseWithoutRequired(table, row, taken);
	if (table.policy->everyMemberRequired)
	{
		for (std::size_t i = 0; i < table.properties.size(); ++i)
		{
			if ((table.properties[i].uses & PropertyDescriptor::USE_XML) != 0 && !taken[i])
				throw Poco::NotFoundException("a body without", table.properties[i].name);
		}
	}
}

bool RowWrapper::propertyMapper(const RowDescriptor& table, Entity& row, const std::string& property,
	const std::string& text)
{
	refusalOfThisThread.clear();
	try
	{
		for (const PropertyDescriptor& descriptor : table.properties)
		{
			if ((descriptor.uses & PropertyDescriptor::USE_MAPPER) != 0 && property == descriptor.name)
			{
				store(descriptor, row, text, nullptr);
				return true;
			}
		}
		return false;
	}
	catch (const RefusedWithLine& refusal)
	{
		refusalOfThisThread.clear();
		missingOfThisThread.clear();
		std::cout << refusal.message() << std::endl;
		return false;
	}
	catch (...)
	{
		keepRefusal();
		return false;
	}
}

std::string RowWrapper::lastRefusal()
{
	return refusalOfThisThread;
}

std::string RowWrapper::lastMissingMember()
{
	return missingOfThisThread;
}

bool RowWrapper::refused(const char* file, int line)
{
	try
	{
		throw;
	}
	catch (const RefusedWithLine& refusal)
	{
		refusalOfThisThread.clear();
		missingOfThisThread.clear();
		std::cout << refusal.message() << std::endl;
	}
	catch (const NestedRefused&)
	{
		// The child's parser has reported it, and kept why.
	}
	catch (...)
	{
		keepRefusal();
		logNotParsed(file, line);
	}
	return false;
}

RefusedWithLine::RefusedWithLine(const std::string& line):
	Poco::Exception(line)
{
}

const char* RefusedWithLine::name() const noexcept
{
	return "Refused";
}

const char* RefusedWithLine::className() const noexcept
{
	return typeid(*this).name();
}

Poco::Exception* RefusedWithLine::clone() const
{
	return new RefusedWithLine(*this);
}

void RefusedWithLine::rethrow() const
{
	throw *this;
}

Poco::AutoPtr<Poco::XML::Document> RowWrapper::parseDocument(const std::string& body)
{
	return ParseHelper::parseXMLDocument(body);
}

void RowWrapper::logNotParsed(const char* file, int line)
{
	writeLog(ZT::Utility::Message2(DEF_BODY_NOT_PARSED, std::string(file), std::to_string(line)));
}

NestedCollection refusedRows(const char* name, const char* reason)
{
	const std::string text(reason);
	return NestedCollection{name,
		[text](Entity&, Poco::XML::Node*, NestedCollection::Keys*) -> bool
		{
			throw Poco::NotImplementedException(text);
		},
		[text](Entity&, const Poco::AutoPtr<JSValue>&, NestedCollection::Keys*) -> bool
		{
			throw Poco::NotImplementedException(text);
		}};
}

namespace
{
	void markupUtcTime(const PropertyDescriptor& property, const Entity& row, MarkupFactory& factory, bool top)
	{
		const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(property.column));
		if (value.isEmpty())
		{
			RowWrapper::markupNull(property, factory, top);
			return;
		}
		std::string shown;
		if (value.type() == typeid(Poco::DateTime))
			shown = Poco::DateTimeFormatter::format(value.extract<Poco::DateTime>(), Poco::DateTimeFormat::ISO8601_FORMAT);
		else if (value.type() == typeid(Poco::Timestamp))
			shown = Poco::DateTimeFormatter::format(value.extract<Poco::Timestamp>(), Poco::DateTimeFormat::ISO8601_FORMAT);
		else
		{
			// SQLite keeps the time as "YYYY-MM-DD HH:MM:SS" in UTC; a text that reads as no time is shown as stored.
			shown = value.convert<std::string>();
			Poco::DateTime when;
			int zone = 0;
			if (Poco::DateTimeParser::tryParse(shown, when, zone))
			{
				when.makeUTC(zone);
				shown = Poco::DateTimeFormatter::format(when, Poco::DateTimeFormat::ISO8601_FORMAT);
			}
		}
		RowWrapper::markupValue(property, factory, top, shown);
	}

	/// A time stamp written over REST: ISO 8601 to the second, with a fraction and a zone or without (then UTC), or
	/// SQLite's "YYYY-MM-DD HH:MM:SS"; stored in UTC as it is shown, which SQLite's time functions read as well.
	void storeUtcTime(const PropertyDescriptor& property, Entity& row, const std::string& text, const JSValue*)
	{
		static const std::regex TIME(R"(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:\d{2})?)");
		Poco::DateTime when;
		int zone = 0;
		if (text.size() > 40 || !std::regex_match(text, TIME) || !Poco::DateTimeParser::tryParse(text, when, zone))
			refuseValue(property, "no time (ISO 8601, such as 2026-12-28T10:00:00Z)");
		when.makeUTC(zone);
		row.setVar(property.column, Poco::DateTimeFormatter::format(when, Poco::DateTimeFormat::ISO8601_FORMAT), true);
	}

	void markupTruncated(const PropertyDescriptor& property, const Entity&, MarkupFactory& factory, bool top)
	{
		if (top)
			return;
		factory.markup(property.baseType, property.name, std::string(), true, false, BACNET_DT_NULL, false, std::string(), 0,
			std::string(), std::string(), std::string(), true);
	}
}

const PropertyHook RowWrapper::UTC_TIME{markupUtcTime, storeUtcTime};
const PropertyHook RowWrapper::TRUNCATED{markupTruncated, nullptr};

} } } // namespace ZT::TovakWeb::Entity
