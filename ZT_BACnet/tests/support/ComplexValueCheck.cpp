/*
 * Helpers for tests of constructed BACnet values. They turn encodings into hex and back, check
 * that a decoder refuses cut-off input, build linked chains of application values, and render
 * markup into a complete document that can then be checked for well-formedness. A chain owns its
 * values and links them through their next pointers in the order they were added.
 */
#include "ComplexValueCheck.h"

#include "MarkupCheck.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include "ZT_Utility/OctetBuffer.h"

#include <memory>
#include <sstream>
#include <vector>

namespace ZT {
namespace Test {

std::string encodedHex(const ZT::BACnet::DataType::BACnetComplex& value)
{
	unsigned char buffer[ZT::BACnet::DataType::BACnetComplex::MAX_ENCODING];
	const int length = value.encode(buffer);
	// A length of 0 passes and gives empty hex; only a negative result becomes the marker text,
	// which cannot equal real hex.
	if (length < 0)
		return "<encode failed>";
	std::string hex;
	return ZT::Utility::OctetBuffer(buffer, static_cast<unsigned int>(length)).getHexString(hex, false);
}

std::string octetsOf(const std::string& hex)
{
	return ZT::Utility::OctetBuffer(hex).getString();
}

::testing::AssertionResult refusesTruncation(const std::string& hex,
	const std::function<ZT::BACnet::DataType::BACnetComplex*()>& make, const std::set<unsigned int>& complete)
{
	const std::string octets = octetsOf(hex);
	// Stops short of the full length: for 4 octets it tries 0 to 3. With complete = {2}, length 2
	// must return exactly 2, while 0, 1 and 3 must return a negative result, so 0 fails too.
	for (unsigned int length = 0; length < octets.size(); ++length)
	{
		std::vector<unsigned char> prefix(octets.begin(), octets.begin() + length);
		std::unique_ptr<ZT::BACnet::DataType::BACnetComplex> value(make());
		const int result = value->decode(prefix.empty() ? nullptr : prefix.data(), length);
		const bool whole = complete.count(length) > 0;
		if (whole ? result != static_cast<int>(length) : result >= 0)
			return ::testing::AssertionFailure() << "prefix of " << length << " octets of " << hex << " gave " << result;
	}
	return ::testing::AssertionSuccess();
}

ZT::BACnet::DataApplicationValue& ValueChain::add(const std::function<void(ZT::BACnet::DataApplicationValue&)>& set)
{
	_values.emplace_back();
	ZT::BACnet::DataApplicationValue& value = _values.back();
	set(value);
	// Set after the callback, which may have overwritten the whole value; the newest value must
	// end the chain. The links are element addresses, so _values must not move its elements as it
	// grows.
	value.next = nullptr;
	if (_values.size() > 1)
		_values[_values.size() - 2].next = &value;
	return value;
}

ZT::BACnet::DataApplicationValue& ValueChain::addContext(unsigned char contextTag,
	const std::function<void(ZT::BACnet::DataApplicationValue&)>& set)
{
	ZT::BACnet::DataApplicationValue& value = add(set);
	value.context_specific = true;
	value.context_tag = contextTag;
	return value;
}

const ZT::BACnet::DataApplicationValue& ValueChain::first() const
{
	// Needs at least one earlier add.
	return _values.front();
}

const ZT::BACnet::DataApplicationValue* ValueChain::at(std::size_t index) const
{
	return index < _values.size() ? &_values[index] : nullptr;
}

std::string markupDocument(MarkupFormat format, const std::function<void(ZT::BACnet::WS::MarkupFactory&)>& write)
{
	using ZT::BACnet::WS::MarkupFactory;

	std::ostringstream out;
	std::unique_ptr<MarkupFactory> writer;
	if (format == MarkupFormat::XML)
		writer.reset(new ZT::BACnet::WS::MarkupFactoryXML(out, false, false));
	else
		writer.reset(new ZT::BACnet::WS::MarkupFactoryJSON(out, false, false));
	writer->header();
	writer->markup(MarkupFactory::BASE_COLLECTION, "doc", false, false, BACNET_DT_NULL, true);
	write(*writer);
	writer->closeAllOpenMarkups();
	writer->flush();
	return out.str();
}

::testing::AssertionResult isWellFormed(MarkupFormat format, const std::string& document)
{
	return format == MarkupFormat::XML ? isWellFormedXml(document) : isWellFormedJson(document);
}

} // namespace Test
} // namespace ZT
