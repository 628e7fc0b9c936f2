//
// MBusXml.cpp
//

#include "Bus/MBus/MBusXml.h"

#include "ZT_Utility/ConvertIt.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Node.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/String.h>

#include <cstdlib>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

namespace
{
	Poco::AutoPtr<Poco::XML::Document> parse(const std::string& xml)
	{
		Poco::XML::DOMParser parser;
		parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
		parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
		return parser.parseString(xml);
	}
}

void MBusXml::recordValues(const std::string& xml, std::vector<std::string>& values)
{
	values.clear();
	Poco::AutoPtr<Poco::XML::Document> pDocument = parse(xml);
	for (Poco::XML::Node* pNode = pDocument->getNodeByPath("/MBusData/DataRecord"); pNode != nullptr; pNode = pNode->nextSibling())
	{
		if (!pNode->hasChildNodes())
			continue;
		const Poco::XML::Node* pValue = pNode->getNodeByPath("Value");
		if (pValue == nullptr)
			continue;
		const std::string text = pValue->innerText();
		values.push_back(text.empty() ? std::string("0") : text);
	}
}

std::vector<std::pair<std::string, std::string>> MBusXml::slaveInformation(const std::string& xml, const std::vector<std::string>& names)
{
	std::vector<std::pair<std::string, std::string>> fields;
	Poco::AutoPtr<Poco::XML::Document> pDocument = parse(xml);
	const Poco::XML::Node* pInformation = pDocument->getNodeByPath("/MBusData/SlaveInformation");
	if (pInformation == nullptr || !pInformation->hasChildNodes())
		return fields;
	for (const std::string& name: names)
	{
		const Poco::XML::Node* pField = pInformation->getNodeByPath(name);
		if (pField != nullptr)
			fields.emplace_back(name, pField->innerText());
	}
	return fields;
}

bool MBusXml::isNumberText(const std::string& text)
{
	bool ok = false;
	ZT::Utility::ConvertIt::getReal(text, &ok);
	if (!ok)
		return false;
	// getReal takes the number at the start of a text; a date or a time starts with one too.
	std::string copy = Poco::trim(text);
	const std::string::size_type comma = copy.find(',');
	if (comma != std::string::npos)
		copy[comma] = '.';
	char* pEnd = nullptr;
	std::strtod(copy.c_str(), &pEnd);
	return pEnd != copy.c_str() && *pEnd == '\0';
}

void MBusXml::encodeRecord(const std::string& text, DataPortValue::ValueType type, ZT::Utility::OctetBuffer& out)
{
	DataPortValue value;
	if (DataPortValue::isNumeric(type) && !isNumberText(text))
		value.setString(text, DataPortValue::VT_CHARACTER_STRING, 0.0f, 1.0f);
	else
		value.setString(text, type, 0.0f, 1.0f);
	value.getOctetBuffer(out, -1, 0.0f, 1.0f, true);
}

} } } } // namespace ZT::Peripherals::Bus::MBus
