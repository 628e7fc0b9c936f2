//
// TkServiceLoRaWANRules.cpp
//

#include "TkServiceLoRaWANRules.h"

#include <Poco/Types.h>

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
			row.setVar(column, RowWrapper::unsignedGrouped(text), true);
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

	void storeKey(const PropertyDescriptor& property, Row& row, const std::string& text,
		const Poco::RemotingNG::JSONRPC::JSValue*)
	{
		if (!text.empty())
			row.setVar(property.column, text, true);
	}
}

const FamilyPolicy FAMILY{false, true, false, false};
const PropertyHook ADR_METHOD{nullptr, storeAdrMethod};
const PropertyHook ADR_REQUESTED{nullptr, storeRequested};
const PropertyHook WRITE_ONLY_KEY{nullptr, storeKey};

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

} } } } // namespace ZT::TovakWeb::Entity::LoRaWANRules
