//
// PelicanReply.cpp
//

#include "Bus/Pelican/PelicanApi.h"

#include "ZT_Utility/ConvertIt.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Node.h>
#include <Poco/DOM/NodeFilter.h>
#include <Poco/DOM/NodeIterator.h>
#include <Poco/SAX/XMLReader.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

namespace
{
	// Encodes values for the API's URLs, walks its XML replies and adapts attribute texts to a
	// port's value type. The functions share no state. processPelicanReply hands over objects as
	// it reaches them, so a callback has already acted on them when the result turns out to be
	// false.
	const unsigned int VT_BOOLEAN = 1;
	const unsigned int VT_UNSIGNED = 2;
	const unsigned int VT_ENUMERATED = 9;

	bool unreserved(char c)
	{
		return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
			|| c == '~';
	}
}

std::string encodeQueryValue(const std::string& text, const std::string& keep)
{
	static const char* const HEX = "0123456789ABCDEF";
	std::string encoded;
	encoded.reserve(text.size());
	for (char c: text)
	{
		if (unreserved(c) || keep.find(c) != std::string::npos)
		{
			encoded += c;
			continue;
		}
		// A plain char may be negative, and shifting it would give an index outside HEX. Octet
		// 0xC3 gives the digits at 12 and 3, so "%C3".
		const unsigned char octet = static_cast<unsigned char>(c);
		encoded += '%';
		encoded += HEX[octet >> 4];
		encoded += HEX[octet & 0x0F];
	}
	return encoded;
}

bool processPelicanReply(std::string& reply, const std::function<void(const Poco::XML::Node& object)>& onObject)
{
	// Some gateways put text in front of the document.
	const std::string::size_type declaration = reply.find("<?xml ");
	if (declaration != std::string::npos && declaration > 0)
		reply.erase(0, declaration);

	Poco::XML::DOMParser parser;
	// The reply comes from the network: it must not make the parser read files or other addresses.
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
	// The document is released on return: a callback must copy what it needs and not keep the
	// node.
	Poco::AutoPtr<Poco::XML::Document> pDocument(parser.parseString(reply));

	// The iterator visits nodes of all kinds at every depth, so attribute elements are reported as
	// well as the object that holds them; text nodes drop out below because they have no children.
	Poco::XML::NodeIterator nodes(pDocument, Poco::XML::NodeFilter::SHOW_ALL);
	for (Poco::XML::Node* pNode = nodes.nextNode(); pNode != nullptr; pNode = nodes.nextNode())
	{
		const std::string& name = pNode->nodeName();
		if (name == "#document" || name == "result")
			continue;
		// The walk ends here, so objects after this element are not reported. A reply without it
		// ends in false.
		if (name == "success")
			return pNode->innerText() == "1";
		if (pNode->hasChildNodes())
			onObject(*pNode);
	}
	return false;
}

std::string pelicanPortText(const std::string& attribute, const std::string& text, unsigned int valueType)
{
	std::string value(text);
	// Empty text is left alone; the choice below would turn it into "62", as it does any text but
	// "Fahrenheit".
	if (attribute == "temperatureFormat" && !value.empty())
	{
		// As BACnet engineering units: 64 degrees Fahrenheit, 62 degrees Celsius.
		if (valueType == VT_ENUMERATED || valueType == VT_UNSIGNED)
			value = value == "Fahrenheit" ? "64" : "62";
		else if (value == "Celcius")
			value = "Celsius";
	}
	if (valueType == VT_BOOLEAN && !value.empty())
	{
		bool ok = false;
		const bool on = ZT::Utility::ConvertIt::getBool(value, &ok);
		// Text that does not read as a boolean is kept unchanged.
		if (ok)
			value = on ? "1" : "0";
	}
	return value;
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
