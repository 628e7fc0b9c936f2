//
// CredentialText.cpp
//

#include "WS/CredentialText.h"

namespace ZT {
namespace TovakWeb {

const std::size_t CredentialText::MAX_OCTETS = 3000;

namespace
{
	/// A C0 control, DEL, or a C1 control in UTF-8 (U+0080 to U+009F, the octets C2 80 to C2 9F): the user and
	/// password of Basic credentials hold none of them (RFC 7617).
	bool holdsControl(const std::string& text)
	{
		for (std::size_t i = 0; i < text.size(); ++i)
		{
			const unsigned char c = static_cast<unsigned char>(text[i]);
			if (c < 0x20 || c == 0x7F)
				return true;
			if (c == 0xC2 && i + 1 < text.size())
			{
				const unsigned char next = static_cast<unsigned char>(text[i + 1]);
				if (next >= 0x80 && next <= 0x9F)
					return true;
			}
		}
		return false;
	}

	const char* commonRefusal(const std::string& text)
	{
		// The form and Basic credentials both take an empty name or password for a missing one.
		if (text.empty())
			return "empty: a log-in without it is refused as incomplete";
		if (text.size() > CredentialText::MAX_OCTETS)
			return "longer than 3000 octets: Basic credentials of that length do not fit a request header";
		if (holdsControl(text))
			return "holds a control character, which Basic credentials cannot carry";
		return nullptr;
	}

	const char* nameRefusal(const std::string& text)
	{
		if (const char* why = commonRefusal(text))
			return why;
		if (text.find(':') != std::string::npos)
			return "holds a colon, which ends the user of Basic credentials";
		return nullptr;
	}
}

const char* CredentialText::userRefusal(const std::string& text)
{
	if (const char* why = nameRefusal(text))
		return why;
	if (text == "Bearer")
		return "\"Bearer\" as the user of Basic credentials carries a bearer token";
	return nullptr;
}

const char* CredentialText::clientIdRefusal(const std::string& text)
{
	return nameRefusal(text);
}

const char* CredentialText::secretRefusal(const std::string& text)
{
	return commonRefusal(text);
}

bool CredentialText::splitBasic(const std::string& decoded, std::string& user, std::string& password)
{
	const std::size_t colon = decoded.find(':');
	if (colon == std::string::npos || colon == 0 || colon + 1 == decoded.size())
		return false;
	user = decoded.substr(0, colon);
	password = decoded.substr(colon + 1);
	return true;
}

} } // namespace ZT::TovakWeb
