//
// MBusXml.cpp
//

#include "Bus/MBus/MBusXml.h"

#include "ZT_Peripherals/ValueReliability.h"

#include "ZT_Utility/ConvertIt.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Node.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/String.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

namespace
{
	/// The number of a text that isNumberText takes, "," read as ".".
	std::string numberText(const std::string& text)
	{
		std::string number = Poco::trim(text);
		// Replacing every comma is harmless here: isNumberText, which encodeRecord asks first,
		// turns only the first one into a point, so a text such as "1,2,3" never gets this far.
		std::replace(number.begin(), number.end(), ',', '.');
		return number;
	}

	/// The reliability of a number beyond a range: over-range above it, under-range below.
	int outOfRange(double number)
	{
		return number > 0 ? VR_OVER_RANGE : VR_UNDER_RANGE;
	}

	// Copies the bit pattern of the number instead of converting it: 1.0f leaves as the octets 00
	// 00 80 3F.
	template <typename Real>
	void setRaw(Real number, ZT::Utility::OctetBuffer& out)
	{
		unsigned char octets[sizeof(Real)];
		std::memcpy(octets, &number, sizeof(Real));
		// The read decodes the octets least significant first, whatever the host's order.
		if constexpr (std::endian::native == std::endian::big)
			std::reverse(octets, octets + sizeof(Real));
		out = ZT::Utility::OctetBuffer(octets, sizeof(Real));
	}

	Poco::AutoPtr<Poco::XML::Document> parse(const std::string& xml)
	{
		Poco::XML::DOMParser parser;
		// With both features off, the parser loads no entity that the XML text refers to outside
		// itself.
		parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
		parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
		return parser.parseString(xml);
	}
}

void MBusXml::recordValues(const std::string& xml, std::vector<std::string>& values)
{
	values.clear();
	// The document owns its nodes, so pDocument has to outlive every node pointer taken from it
	// below.
	Poco::AutoPtr<Poco::XML::Document> pDocument = parse(xml);
	// Without a DataRecord the path gives null and values stays empty.
	for (Poco::XML::Node* pNode = pDocument->getNodeByPath("/MBusData/DataRecord"); pNode != nullptr; pNode = pNode->nextSibling())
	{
		if (!pNode->hasChildNodes())
			continue;
		const Poco::XML::Node* pValue = pNode->getNodeByPath("Value");
		// A sibling without a "Value" takes no place in values, so a record's index counts only
		// the siblings that have one.
		if (pValue == nullptr)
			continue;
		const std::string text = pValue->innerText();
		// An empty value must still take its place, or the indexes of all later records would
		// shift; "0" also passes isNumberText, so a numeric port reads it as zero.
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
		// Missing names leave no gap, so a caller has to match the result by name and not by
		// position.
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
	// The first test refuses a text in which strtod found no number, the second one with anything
	// left over: "2024-01-15" stops at the first "-".
	return pEnd != copy.c_str() && *pEnd == '\0';
}

int MBusXml::encodeRecord(const std::string& text, DataPortValue::ValueType type, float offset, float scale,
	ZT::Utility::OctetBuffer& out)
{
	const bool real = type == DataPortValue::VT_REAL || type == DataPortValue::VT_DOUBLE;
	const bool integer = type == DataPortValue::VT_UNSIGNED || type == DataPortValue::VT_SIGNED;
	if (!real && !integer)
	{
		DataPortValue value;
		if (DataPortValue::isNumeric(type) && !isNumberText(text))
			value.setString(text, DataPortValue::VT_CHARACTER_STRING, 0.0f, 1.0f);
		else
			value.setString(text, type, 0.0f, 1.0f);
		value.getOctetBuffer(out, -1, 0.0f, 1.0f, true);
		return 0;
	}

	// Emptied before the first check, so that every refusal below returns with out empty.
	out.resize(0);
	// A number port decodes whatever octets it gets as a number: a text would pass for one.
	if (!isNumberText(text))
		return VR_UNRELIABLE_OTHER;
	const std::string number = numberText(text);
	if (type == DataPortValue::VT_REAL)
	{
		// A meter's real is a single: read as one, a number of its last digit rounds to it, not beyond it.
		const float single = std::strtof(number.c_str(), nullptr);
		if (std::isnan(single))
			return VR_UNRELIABLE_OTHER;
		// Offset and scale serve only this range check; the octets stay unscaled. With offset 0
		// and scale 10, 1e38 fits a single but shows as 1e39, which is over-range.
		const double shown = static_cast<double>(offset) + static_cast<double>(scale) * static_cast<double>(single);
		// The negated comparison also catches a NaN in shown. An infinite single gives the
		// direction itself, as a scale of 0 would turn it into NaN.
		if (std::isinf(single) || !(std::fabs(shown) <= std::numeric_limits<float>::max()))
			return outOfRange(std::isinf(single) ? single : shown);
		setRaw(single, out);
		return 0;
	}
	const double value = std::strtod(number.c_str(), nullptr);
	if (std::isnan(value))
		return VR_UNRELIABLE_OTHER;
	if (type == DataPortValue::VT_DOUBLE)
	{
		const double shown = static_cast<double>(offset) + static_cast<double>(scale) * value;
		// A text like "1e400" overflows to infinity in strtod and is refused here as over-range.
		if (!std::isfinite(value) || !std::isfinite(shown))
			return outOfRange(std::isinf(value) ? value : shown);
		setRaw(value, out);
		return 0;
	}
	// Truncated before the range checks, so a fraction alone never puts a number out of range:
	// "-0,5" becomes 0 for an unsigned port, and 4294967295.9 still fits.
	const double whole = std::trunc(value);
	if (type == DataPortValue::VT_UNSIGNED)
	{
		// The check has to precede the cast, because converting a double outside the integer's
		// range is undefined behaviour.
		if (whole < 0.0 || whole > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
			return outOfRange(whole);
		out.setUInt(static_cast<unsigned int>(whole), 4, true);
		return 0;
	}
	// A double holds both 32-bit limits exactly, so -2147483648 passes and -2147483649 is
	// under-range.
	if (whole < static_cast<double>(std::numeric_limits<std::int32_t>::min())
		|| whole > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
		return outOfRange(whole);
	out.setInt(static_cast<int>(whole), 4, true);
	return 0;
}

} } } } // namespace ZT::Peripherals::Bus::MBus
