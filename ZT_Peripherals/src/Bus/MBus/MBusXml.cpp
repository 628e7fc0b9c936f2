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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

namespace
{
	const int MOST_DECIMALS = 8;

	/// The number of the text (a number as a whole, "," or "." as its point) in fixed notation, with the
	/// decimals it shows but no more than a 32-bit register number holds once scaled by them: the
	/// base reads such a text as its digits times a power of ten.
	std::string fixedText(const std::string& text)
	{
		std::string number = Poco::trim(text);
		std::replace(number.begin(), number.end(), ',', '.');
		const double value = std::strtod(number.c_str(), nullptr);
		int decimals = 0;
		const std::string::size_type point = number.find('.');
		const std::string::size_type exponent = number.find_first_of("eE");
		if (point != std::string::npos)
			decimals = static_cast<int>((exponent == std::string::npos ? number.size() : exponent) - point - 1);
		if (exponent != std::string::npos)
			decimals -= std::atoi(number.c_str() + exponent + 1);
		decimals = std::max(0, std::min(decimals, MOST_DECIMALS));
		while (decimals > 0 && std::fabs(value) * std::pow(10.0, decimals) >= 2147483647.0)
			--decimals;
		char fixed[400];
		std::snprintf(fixed, sizeof fixed, "%.*f", decimals, value);
		return fixed;
	}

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
	const bool number = isNumberText(text);
	if (number && (type == DataPortValue::VT_REAL || type == DataPortValue::VT_DOUBLE))
	{
		// The number's digits: scaling them by the power of ten of their decimals keeps the fraction,
		// which a register number would round away.
		out.setString(fixedText(text));
		return;
	}
	DataPortValue value;
	if (DataPortValue::isNumeric(type) && !number)
		value.setString(text, DataPortValue::VT_CHARACTER_STRING, 0.0f, 1.0f);
	else
		value.setString(text, type, 0.0f, 1.0f);
	value.getOctetBuffer(out, -1, 0.0f, 1.0f, true);
}

} } } } // namespace ZT::Peripherals::Bus::MBus
