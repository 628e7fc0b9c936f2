//
// MarkupFactoryXML.cpp
//

#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_BACnet/WS/TextEscaping.h"

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace WS {

// Writes each element as a tag whose properties, the value included, are attributes. The base
// class decides when an element starts or ends and calls descMarkup() and descCloseOpenMarkup()
// for it; optional attributes are left out when their text is empty.
MarkupFactoryXML::MarkupFactoryXML(std::ostream& ostr, bool pretty, bool resolveNames):
	MarkupFactory(ostr, pretty, resolveNames)
{
}

MarkupFactoryXML::MarkupFactoryXML(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
	bool resolveNames):
	MarkupFactory(ostr, type, pretty, resolveNames)
{
}

MarkupFactoryXML::~MarkupFactoryXML()
{
}

void MarkupFactoryXML::descHeader()
{
	*_pOstr << "<?xml version=\"1.0\"?>";
}

bool MarkupFactoryXML::allowArrays()
{
	// Repeated XML elements simply stand side by side, so no array entry is needed to group them.
	return false;
}

void MarkupFactoryXML::descMarkup(const char* baseName, const std::string& name, const std::string& value, bool close,
	bool, bool root, const std::string& comment, int error, const std::string& errorText,
	const std::string& displayName, const std::string& type, bool truncated, const std::string& maximum,
	const std::string& minimum, const std::string& contextTag, const std::string& propertyIdentifier,
	const std::string& writable, const std::string& description, bool omitEmptyValue)
{
	const BaseType baseType = baseTypeOf(baseName);
	std::ostream& ostr = *_pOstr;

	ostr << '<' << baseName;
	if (!name.empty())
		attribute("name", name);
	if (!displayName.empty())
		attribute("displayName", displayName);
	if (!type.empty())
		attribute(isListType(baseType) ? "memberType" : "type", type);
	// An empty value is still written as value="" unless the caller asked for its omission;
	// containers carry child elements instead.
	if (!isContainer(baseType) && !(omitEmptyValue && value.empty()))
		attribute("value", value);
	// The namespace goes on the root element and holds for its descendants by default.
	if (root)
		ostr << " xmlns=\"" << _pEmbeddedText << '"';
	if (!propertyIdentifier.empty())
		attribute("propertyIdentifier", propertyIdentifier);
	if (!maximum.empty())
		attribute(baseType == BASE_ARRAY ? "maximumSize" : "maximum", maximum);
	if (!minimum.empty())
		attribute(baseType == BASE_ARRAY ? "minimumSize" : "minimum", minimum);
	if (!contextTag.empty())
		attribute("contextTag", contextTag);
	if (!writable.empty())
		attribute("writable", writable);
	if (!description.empty())
		attribute("description", description);
	if (!comment.empty())
		attribute("comment", comment);
	if (error != 0)
		ostr << " error=\"" << Poco::NumberFormatter::format(error) << '"';
	if (!errorText.empty())
		attribute("errorText", errorText);
	if (truncated)
		ostr << " truncated=\"True\"";
	// A complete element ends as an empty tag. Otherwise the tag stays open for children until
	// descCloseOpenMarkup() writes its end.
	if (close)
		ostr << '/';
	ostr << '>';
}

void MarkupFactoryXML::descCloseOpenMarkup(const std::string& baseName, bool array)
{
	if (!array)
		*_pOstr << "</" << baseName << '>';
}

void MarkupFactoryXML::attribute(const char* attributeName, const std::string& text)
{
	*_pOstr << ' ' << attributeName << "=\"";
	// Escapes tabs and line breaks too, which an XML parser would otherwise turn into spaces
	// inside an attribute.
	TextEscaping::writeXml(*_pOstr, text);
	*_pOstr << '"';
}

} } } // namespace ZT::BACnet::WS
