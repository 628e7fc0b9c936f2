//
// TkServiceLoRaWANRules.cpp
//

#include "Entities/TkServiceLoRaWANRules.h"
#include "WS/ConfigValue.h"

#include <algorithm>
#include <Poco/Types.h>

#include <Poco/Exception.h>

#include <cctype>
#include <regex>
#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {
namespace LoRaWANRules {

using Row = ZT::Utility::Data::Entity;

namespace
{
	const int NOT_IN_BODY = -1;
	const unsigned int ADR_METHOD_WITH_REQUESTS = 3;

	/// The ADR method that the body parsed on this thread has set so far, NOT_IN_BODY outside a body.
	thread_local int rememberedAdrMethod = NOT_IN_BODY;

	void storeUnsignedOrNull(Row& row, int column, const std::string& text)
	{
		if (text.empty())
		{
			row.setVar(column, Poco::Dynamic::Var(), true);
			row.setModified(static_cast<unsigned int>(column), true);
		}
		else
			row.setVar(column, static_cast<Poco::Int64>(RowWrapper::unsignedGrouped(text)), true);
	}

	void storeAdrMethod(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		storeUnsignedOrNull(row, property.column, text);
		if (!text.empty() && rememberedAdrMethod != NOT_IN_BODY)
			rememberedAdrMethod = static_cast<int>(RowWrapper::unsignedGrouped(text) & 0xFFu);
	}

	void storeRequested(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		if (rememberedAdrMethod != NOT_IN_BODY && rememberedAdrMethod != static_cast<int>(ADR_METHOD_WITH_REQUESTS))
			return;
		storeUnsignedOrNull(row, property.column, text);
	}

	/// Exactly so many hexadecimal digits, as the network server reads an EUI (8 bytes) or a key (16 bytes).
	void requireHex(const PropertyDescriptor& property, const std::string& text, std::size_t digits)
	{
		bool hex = text.size() == digits;
		for (std::size_t i = 0; hex && i < text.size(); ++i)
			hex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
		if (!hex)
			throw Poco::InvalidArgumentException(std::string(property.name) + ": not " + std::to_string(digits)
				+ " hexadecimal digits");
	}

	void storeKey(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		if (text.empty())
			return;
		requireHex(property, text, 32);
		row.setVar(property.column, text, true);
	}

	void storeEUI(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		requireHex(property, text, 16);
		row.setVar(property.column, text, true);
	}

	void storeMAC(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		// Devices name their gateways by this MAC: 8 bytes, as the gateways report it.
		requireHex(property, text, 16);
		row.setVar(property.column, text, true);
	}

	void storeClass(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		// A class that is never NULL (a profile's) takes the empty text, not a JSON null, for none.
		if (member && member->isNull())
			throw Poco::InvalidArgumentException(std::string(property.name) + ": no class");
		if (!text.empty() && text != "A" && text != "B" && text != "C")
			throw Poco::InvalidArgumentException(std::string(property.name) + ": not A, B or C");
		row.setVar(property.column, text, true);
	}

	/// Stores the text, or NULL for a JSON null, once the rule took it.
	void storeTextOrNull(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		if (member && member->isNull())
			row.setVar(property.column, Poco::Dynamic::Var(), true);
		else
			row.setVar(property.column, text, true);
	}

	void storeLineText(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		if (ConfigValue::hasControlCharacter(text))
			throw Poco::InvalidArgumentException(std::string(property.name) + ": a control character or line break");
		storeTextOrNull(property, row, text, member);
	}

	void storeDecoder(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		// The network server opens the decoder by this name in its directory: a name that leaves it would
		// run another file.
		if (text == "." || text == ".." || text.find_first_of("/\\") != std::string::npos || ConfigValue::hasControlCharacter(text))
			throw Poco::InvalidArgumentException(std::string(property.name) + ": no file name of the decoders' directory");
		storeTextOrNull(property, row, text, member);
	}

	void storeChannels(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		static const std::regex LIST("(0|[1-9][0-9]?)(-(0|[1-9][0-9]?))?(,(0|[1-9][0-9]?)(-(0|[1-9][0-9]?))?)*");
		const int LAST_CHANNEL = 95;
		bool valid = std::regex_match(text, LIST);
		static const std::regex NUMBER("[0-9]+");
		for (std::sregex_iterator number(text.begin(), text.end(), NUMBER), end; valid && number != end; ++number)
			valid = std::stoi(number->str()) <= LAST_CHANNEL;
		// A range runs upwards: "7-0" names no channel the network server would enable.
		static const std::regex RANGE("([0-9]+)-([0-9]+)");
		for (std::sregex_iterator range(text.begin(), text.end(), RANGE), end; valid && range != end; ++range)
			valid = std::stoi((*range)[1].str()) <= std::stoi((*range)[2].str());
		if (!valid)
			throw Poco::InvalidArgumentException(std::string(property.name) + ": no list of channels from 0 to 95");
		storeTextOrNull(property, row, text, member);
	}

	void storeOctets(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		// The network server puts these octets, written in hexadecimal digits, around a settable's value in the
		// downlink: any other text is no octet it can send.
		static const std::regex OCTETS("([0-9A-Fa-f]{2})*");
		if (!std::regex_match(text, OCTETS))
			throw Poco::InvalidArgumentException(std::string(property.name) + ": no octets in hexadecimal digits");
		storeTextOrNull(property, row, text, member);
	}

	void storeMacVersion(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue* member)
	{
		static const char* const VERSIONS[] = {"", "1.0", "1.0.1", "1.0.2", "1.0.3", "1.0.4", "1.1"};
		if (std::find(std::begin(VERSIONS), std::end(VERSIONS), text) == std::end(VERSIONS))
			throw Poco::InvalidArgumentException(std::string(property.name) + ": no LoRaWAN version");
		storeTextOrNull(property, row, text, member);
	}
}

const FamilyPolicy FAMILY{false, true, false, false};
const PropertyHook ADR_METHOD{nullptr, storeAdrMethod};
const PropertyHook ADR_REQUESTED{nullptr, storeRequested};
const PropertyHook WRITE_ONLY_KEY{nullptr, storeKey};
const PropertyHook EUI{nullptr, storeEUI};
const PropertyHook MAC{nullptr, storeMAC};
const PropertyHook DEVICE_CLASS{nullptr, storeClass};
const PropertyHook LINE_TEXT{nullptr, storeLineText};
const PropertyHook DECODER{nullptr, storeDecoder};
const PropertyHook MAC_VERSION{nullptr, storeMacVersion};
const PropertyHook CHANNELS{nullptr, storeChannels};
const PropertyHook OCTETS{nullptr, storeOctets};

BodyScope::BodyScope()
{
	rememberedAdrMethod = 0;
}

BodyScope::~BodyScope()
{
	rememberedAdrMethod = NOT_IN_BODY;
}

bool BodyScope::inBody()
{
	return rememberedAdrMethod != NOT_IN_BODY;
}

std::vector<PropertyDescriptor> spliced(std::initializer_list<std::vector<PropertyDescriptor>> parts)
{
	std::vector<PropertyDescriptor> all;
	for (const std::vector<PropertyDescriptor>& part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

} } } } // namespace ZT::TovakWeb::Entity::LoRaWANRules
