//
// MarkupFactoryJSON.cpp
//

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"

#include "ZT_BACnet/WS/TextEscaping.h"

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace WS {

namespace {

/// The error of a value that is never shown (a password, a key): in the compact form such a value stays the empty
/// text it always was, so that a row read and written back is still a row of texts and keeps its stored secret.
const int ERROR_VALUE_NOT_READABLE = 41;

} // namespace

MarkupFactoryJSON::MarkupFactoryJSON(std::ostream& ostr, bool pretty, bool resolveNames):
	MarkupFactory(ostr, pretty, resolveNames),
	_firstMember(true)
{
}

MarkupFactoryJSON::MarkupFactoryJSON(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
	bool resolveNames):
	MarkupFactory(ostr, type, pretty, resolveNames),
	_firstMember(true)
{
}

MarkupFactoryJSON::~MarkupFactoryJSON()
{
}

bool MarkupFactoryJSON::allowArrays()
{
	return true;
}

void MarkupFactoryJSON::descMarkup(const char* baseName, const std::string& name, const std::string& value,
	bool close, bool, bool root, const std::string& comment, int error, const std::string& errorText,
	const std::string& displayName, const std::string& type, bool truncated, const std::string& maximum,
	const std::string& minimum, const std::string& contextTag, const std::string& propertyIdentifier,
	const std::string& writable, const std::string& description, bool omitEmptyValue)
{
	const BaseType baseType = baseTypeOf(baseName);
	if (_metadataCategories.empty())
		descCompact(baseType, name, value, close, root, omitEmptyValue, error, errorText);
	else
		descFull(baseType, name, value, close, root, error, errorText, displayName, comment, type, truncated, maximum,
			minimum, contextTag, propertyIdentifier, writable, description, omitEmptyValue);
	writeText();
}

void MarkupFactoryJSON::descMember(BaseType baseType, const char* name, const std::string& value)
{
	if (!_metadataCategories.empty())
	{
		MarkupFactory::descMember(baseType, name, value);
		return;
	}
	// What descCompact() writes for a complete named value without an error.
	separate();
	key(name);
	quoted(value);
	_firstMember = false;
	writeText();
}

void MarkupFactoryJSON::descCompact(BaseType baseType, const std::string& name, const std::string& value, bool close,
	bool root, bool omitEmptyValue, int error, const std::string& errorText)
{
	const bool container = isContainer(baseType);
	const bool named = !name.empty();
	if (error != 0 && error != ERROR_VALUE_NOT_READABLE && !container)
	{
		separate();
		if (!root && named)
			key(name);
		else if (!root && openElementCount() > 0)
			key(std::string("$") + _bts[baseType]);
		_text += "{\"$error\":";
		quoted(Poco::NumberFormatter::format(error));
		if (!errorText.empty())
			fullMember("$errorText", errorText);
		if (close)
			_text += '}';
		_firstMember = false;
		return;
	}
	const bool writeValue = !(omitEmptyValue && value.empty());

	// A key needs a value: a complete named member without one is left out, comma and all.
	if (!root && named && !container && close && !writeValue)
		return;

	separate();
	bool isObject = true;
	if (root)
	{
		_text += '{';
	}
	else if (!named)
	{
		// The document itself at the top, a member keyed by its base type inside an object.
		if (openElementCount() > 0)
			key(std::string("$") + _bts[baseType]);
		_text += '{';
	}
	else
	{
		key(name);
		// A value element stays a plain member unless children are to go into it.
		isObject = container || !close;
		if (isObject)
			_text += '{';
	}
	if (isObject)
		_firstMember = true;

	if (!container && writeValue)
	{
		if (isObject)
		{
			separate();
			key("$value");
		}
		quoted(value);
		_firstMember = false;
	}

	if (close)
	{
		if (isObject)
			_text += '}';
		_firstMember = false;
	}
}

void MarkupFactoryJSON::descFull(BaseType baseType, const std::string& name, const std::string& value, bool close,
	bool root, int error, const std::string& errorText, const std::string& displayName, const std::string& comment,
	const std::string& type, bool truncated, const std::string& maximum, const std::string& minimum,
	const std::string& contextTag, const std::string& propertyIdentifier, const std::string& writable,
	const std::string& description, bool omitEmptyValue)
{
	separate();
	// As in the compact form, an unnamed element at the top is the document's object itself.
	if (!root && !(name.empty() && openElementCount() == 0))
		key(name.empty() ? std::string("$") + _bts[baseType] : name);
	_text += "{\"$base\":\"";
	_text += _bts[baseType];
	_text += '"';
	_firstMember = false;

	if (!name.empty())
	{
		const bool arrayType = baseType == BASE_ARRAY;
		if (!isContainer(baseType) && !(omitEmptyValue && value.empty()))
			fullMember("$value", value);
		if (!displayName.empty())
			fullMember("$displayName", displayName);
		if (!type.empty())
			fullMember(isListType(baseType) ? "$memberType" : "$type", type);
		if (!propertyIdentifier.empty())
			fullMember("$propertyIdentifier", propertyIdentifier);
		if (!maximum.empty())
			fullMember(arrayType ? "$maximumSize" : "$maximum", maximum);
		if (!minimum.empty())
			fullMember(arrayType ? "$minimumSize" : "$minimum", minimum);
		if (!contextTag.empty())
			fullMember("$contextTag", contextTag);
		if (!writable.empty())
			fullMember("$writable", writable);
		if (!description.empty())
			fullMember("$description", description);
		if (error != 0)
			fullMember("$error", Poco::NumberFormatter::format(error));
		if (!errorText.empty())
			fullMember("$errorText", errorText);
		if (!comment.empty())
			fullMember("$comment", comment);
		if (truncated)
			fullMember("$truncated", "True");
	}

	if (close)
		_text += '}';
}

void MarkupFactoryJSON::descCloseOpenMarkup(const std::string&, bool array)
{
	if (array)
		return;
	_text += '}';
	_firstMember = false;
	writeText();
}

void MarkupFactoryJSON::writeText()
{
	if (_text.empty())
		return;
	// Into the stream's buffer directly: the sentry of a write, made for every element of a long document,
	// costs more than the few bytes of the element. As with write(), a stream that failed takes nothing more,
	// and a buffer that fails or throws marks the stream bad (the exception passes on only where the stream
	// asks for it).
	const std::streamsize size = static_cast<std::streamsize>(_text.size());
	bool failed = false;
	if (_pOstr->good())
	{
		try
		{
			failed = _pOstr->rdbuf()->sputn(_text.data(), size) != size;
		}
		catch (...)
		{
			_text.clear();
			if (_pOstr->exceptions() & std::ios::badbit)
				throw;
			failed = true;
		}
	}
	_text.clear();
	if (failed)
		_pOstr->setstate(std::ios::badbit);
}

void MarkupFactoryJSON::separate()
{
	if (_firstMember)
		_firstMember = false;
	else
		_text += ',';
}

void MarkupFactoryJSON::key(std::string_view text)
{
	quoted(text);
	_text += ':';
}

void MarkupFactoryJSON::quoted(std::string_view text)
{
	_text += '"';
	TextEscaping::appendJson(_text, text);
	_text += '"';
}

void MarkupFactoryJSON::fullMember(const char* memberKey, const std::string& text)
{
	_text += ",\"";
	_text += memberKey;
	_text += "\":";
	quoted(text);
}

} } } // namespace ZT::BACnet::WS
