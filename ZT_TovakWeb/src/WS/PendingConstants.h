//
// PendingConstants.h
//
// The members of the web library's constant text classes that the option parser, the error replies and
// the parse helper use, until the constant classes themselves are part of the library.
//

#ifndef ZT_TovakWeb_PendingConstants_INCLUDED
#define ZT_TovakWeb_PendingConstants_INCLUDED

namespace ZT {
namespace TovakWeb {

class ConstBACnetBaseTypes
{
public:
	static constexpr const char* ALT_JSON = "json";
	static constexpr const char* ALT_PLAIN = "plain";
	static constexpr const char* ALT_XML = "xml";
	static constexpr const char* PARSE_JSON_VALUE = "$value";
	static constexpr const char* PARSE_XML_DOCUMENT = "#document";
	static constexpr const char* PARSE_XML_VALUE = "value";
};

class ConstMarkupHelper
{
public:
	static constexpr const char* CONTENT_TYPE_TEXT_PLAIN = "text/plain";
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_PendingConstants_INCLUDED
