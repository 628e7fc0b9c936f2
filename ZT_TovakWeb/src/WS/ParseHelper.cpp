//
// ParseHelper.cpp
//

#include "WS/ParseHelper.h"

#include "WS/ConstBACnetBaseTypes.h"
#include "WS/WebLog.h"

#include "Poco/RemotingNG/JSONRPC/JSONParser.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMBuilder.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/SAX/SAXParser.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/Ascii.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using ZT::Utility::Message2;

namespace ZT {
namespace TovakWeb {

namespace
{
	const char* const SOURCE = "WS/ParseHelper";

	const unsigned int DEF_FILE_NOT_READABLE = 3035;
	const unsigned int DEF_FILE_MISSING = 3036;
	const unsigned int DEF_FILE_NOT_WRITABLE = 3037;
	const unsigned int DEF_BODY_NOT_PARSED = 3042;

	void logBodyNotParsed(int line)
	{
		writeLog(Message2(DEF_BODY_NOT_PARSED, SOURCE, line));
	}

	class DocumentTypeRefusal: public Poco::XML::DOMBuilder
		/// Builds the document of a request body and refuses it at its document type, before any of its
		/// entities is declared: a request body has no use for one, and its entities would be expanded
		/// (the "billion laughs" and its kin, external entities) or, left undefined behind an external
		/// subset, read as nothing.
	{
	public:
		explicit DocumentTypeRefusal(Poco::XML::XMLReader& parser):
			Poco::XML::DOMBuilder(parser)
		{
		}

	protected:
		void startDTD(const Poco::XML::XMLString& name, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
		{
			throw Poco::DataFormatException("a request body with a document type", name);
		}
	};
}


Poco::AutoPtr<Poco::XML::Document> ParseHelper::parseXMLDocument(const std::string& body)
{
	Poco::XML::SAXParser saxParser;
	saxParser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, true);
	saxParser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
	DocumentTypeRefusal builder(saxParser);
	return Poco::AutoPtr<Poco::XML::Document>(builder.parseMemoryNP(body.data(), body.size()));
}


ParseHelper::ParseHelper()
{
}


ParseHelper::~ParseHelper()
{
}


bool ParseHelper::isText(const std::string& value)
{
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
	for (std::size_t i = 0; i < value.size();)
	{
		const unsigned char lead = byte(i);
		if (lead == 0)
			return false;
		if (lead < 0x80)
		{
			++i;
			continue;
		}
		// The lead byte gives the length and the first continuation byte's range, which rules out the
		// overlong forms (C0, C1, E0 80..9F, F0 80..8F), the surrogates (ED A0..BF) and what lies past
		// U+10FFFF (F4 90.., F5..FF).
		std::size_t length = 0;
		unsigned char low = 0x80;
		unsigned char high = 0xBF;
		if (lead >= 0xC2 && lead <= 0xDF)
			length = 2;
		else if (lead >= 0xE0 && lead <= 0xEF)
		{
			length = 3;
			low = lead == 0xE0 ? 0xA0 : 0x80;
			high = lead == 0xED ? 0x9F : 0xBF;
		}
		else if (lead >= 0xF0 && lead <= 0xF4)
		{
			length = 4;
			low = lead == 0xF0 ? 0x90 : 0x80;
			high = lead == 0xF4 ? 0x8F : 0xBF;
		}
		else
			return false;
		if (i + length > value.size() || byte(i + 1) < low || byte(i + 1) > high)
			return false;
		for (std::size_t k = 2; k < length; ++k)
		{
			if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
				return false;
		}
		i += length;
	}
	return true;
}


bool ParseHelper::processPlain(const std::string& body, std::string& value) const
{
	if (body.empty() || !isText(body))
	{
		logBodyNotParsed(__LINE__);
		return false;
	}
	value = body;
	return true;
}


bool ParseHelper::processJSON(const std::string& body, std::string& value) const
{
	using Poco::RemotingNG::JSONRPC::JSONParser;
	using Poco::RemotingNG::JSONRPC::JSValue;
	try
	{
		std::istringstream in(body);
		JSONParser parser(in);
		JSValue::Ptr pRoot = parser.parse();
		if (pRoot.isNull() || pRoot->isNull() || !pRoot->has(ConstBACnetBaseTypes::PARSE_JSON_VALUE))
		{
			logBodyNotParsed(__LINE__);
			return false;
		}
		// Only a scalar has a text form: null, an array or an object would read as the empty text,
		// and a string holding "\u0000" (or an escaped lone surrogate) is no text, so each would
		// store something other than what the client sent.
		const JSValue::Ptr& pValue = pRoot->get(ConstBACnetBaseTypes::PARSE_JSON_VALUE);
		if (!pValue->isScalar() || pValue->isNull() || !isText(pValue->getText()))
		{
			logBodyNotParsed(__LINE__);
			return false;
		}
		value = pValue->getText();
		return true;
	}
	catch (...)
	{
		logBodyNotParsed(__LINE__);
		return false;
	}
}


bool ParseHelper::processXML(const std::string& body, std::string& value) const
{
	try
	{
		Poco::AutoPtr<Poco::XML::Document> pDocument = parseXMLDocument(body);
		Poco::XML::NodeIterator it(pDocument, Poco::XML::NodeFilter::SHOW_ALL);
		for (Poco::XML::Node* pNode = it.nextNode(); pNode; pNode = it.nextNode())
		{
			if (pNode->nodeName() == ConstBACnetBaseTypes::PARSE_XML_DOCUMENT || !pNode->hasAttributes())
				continue;
			Poco::AutoPtr<Poco::XML::NamedNodeMap> pAttributes = pNode->attributes();
			for (unsigned long i = 0; i < pAttributes->length(); ++i)
			{
				Poco::XML::Node* pAttribute = pAttributes->item(i);
				if (pAttribute->nodeName() == ConstBACnetBaseTypes::PARSE_XML_VALUE)
				{
					value = pAttribute->nodeValue();
					return true;
				}
			}
		}
		logBodyNotParsed(__LINE__);
		return false;
	}
	catch (...)
	{
		logBodyNotParsed(__LINE__);
		return false;
	}
}


std::vector<std::string> ParseHelper::splitString(const std::string& text, const std::string& delimiters,
	const bool& ignoreEmptyAndTrim) const
{
	// Every request's path and query go through here several times: the tokens are cut out of the text
	// in place rather than built up character by character.
	std::vector<std::string> tokens;
	if (text.empty())
		return tokens;
	// Room for every token at once: the vector is not grown and moved token by token.
	std::size_t delimiterCount = 0;
	for (std::string::size_type at = text.find_first_of(delimiters); at != std::string::npos;
		at = text.find_first_of(delimiters, at + 1))
		++delimiterCount;
	tokens.reserve(delimiterCount + 1);
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type end = std::min(text.find_first_of(delimiters, start), text.size());
		std::string::size_type first = start;
		std::string::size_type last = end;
		if (ignoreEmptyAndTrim)
		{
			while (first < last && Poco::Ascii::isSpace(text[first]))
				++first;
			while (last > first && Poco::Ascii::isSpace(text[last - 1]))
				--last;
		}
		if (first < last || !ignoreEmptyAndTrim)
			tokens.emplace_back(text, first, last - first);
		if (end == text.size())
			return tokens;
		start = end + 1;
	}
}


std::vector<std::string> ParseHelper::splitString(const std::string& text, int length) const
{
	std::vector<std::string> pieces;
	if (text.empty())
		return pieces;
	if (length < 1)
	{
		pieces.push_back(text);
		return pieces;
	}
	for (std::string::size_type start = 0; start < text.size(); start += static_cast<std::string::size_type>(length))
		pieces.push_back(text.substr(start, static_cast<std::string::size_type>(length)));
	return pieces;
}


std::vector<std::string> ParseHelper::splitStringWithDelimitor(const std::string& text, const std::string& delimiter) const
{
	std::vector<std::string> pieces;
	if (delimiter.empty())
	{
		if (!text.empty())
			pieces.push_back(text);
		return pieces;
	}
	std::string::size_type start = 0;
	for (;;)
	{
		std::string::size_type found = text.find(delimiter, start);
		std::string::size_type end = found == std::string::npos ? text.size() : found;
		if (end > start)
			pieces.push_back(text.substr(start, end - start));
		if (found == std::string::npos)
			return pieces;
		start = found + delimiter.size();
	}
}


ParseHelper::Lines ParseHelper::parseFile(const std::string& path, const std::string& delimiters) const
{
	Lines lines;
	Poco::File file(path);
	if (!file.exists())
	{
		writeLog(Message2(DEF_FILE_MISSING, path, SOURCE, __LINE__));
		return lines;
	}
	std::ifstream in;
	if (!file.isDirectory() && file.canRead())
		in.open(path);
	if (!in.is_open())
	{
		writeLog(Message2(DEF_FILE_NOT_READABLE, path, SOURCE, __LINE__));
		return lines;
	}
	// Every read adds an entry, also the last one that meets the end of the file: a file that ends
	// with a line feed therefore gives one more, empty entry. The network models rely on this.
	std::string line;
	for (;;)
	{
		std::getline(in, line);
		lines.push_back(splitString(line, delimiters, true));
		if (in.eof() || in.fail())
			break;
	}
	return lines;
}


ParseHelper::Lines ParseHelper::parseFile(const std::string& variable, const std::string& relativePath,
	const std::string& delimiters) const
{
	return parseFile(Poco::Environment::get(variable) + relativePath, delimiters);
}


void ParseHelper::saveToFile(const Lines& lines, const std::string& path, const std::string& delimiter) const
{
	Poco::File file(path);
	if (!file.canWrite())
	{
		bool writable = false;
		try
		{
			file.setWriteable(true);
			writable = file.canWrite();
		}
		catch (const Poco::Exception&)
		{
		}
		if (!writable)
		{
			writeLog(Message2(DEF_FILE_NOT_WRITABLE, path, SOURCE, __LINE__));
			return;
		}
	}
	std::ofstream out(path, std::ios::out | std::ios::trunc);
	if (!out.is_open())
		return;
	for (const std::vector<std::string>& tokens: lines)
	{
		for (std::vector<std::string>::size_type i = 0; i < tokens.size(); ++i)
		{
			if (i > 0)
				out << delimiter;
			out << tokens[i];
		}
		out << '\n';
	}
}


void ParseHelper::saveToFile(const Lines& lines, const std::string& variable, const std::string& relativePath,
	const std::string& delimiter) const
{
	saveToFile(lines, Poco::Environment::get(variable) + relativePath, delimiter);
}


} } // namespace ZT::TovakWeb
