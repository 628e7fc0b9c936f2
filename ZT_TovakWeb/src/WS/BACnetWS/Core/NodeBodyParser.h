//
// NodeBodyParser.h
//
// The one shape of the readers that turn a PUT body of the system area into a node: a table of the node's
// members, read from a JSON or an XML body.
//

#ifndef ZT_TovakWeb_NodeBodyParser_INCLUDED
#define ZT_TovakWeb_NodeBodyParser_INCLUDED

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class NodeBodyParser
	/// Reads the members of a node from a request body by a table of its members (NodeBodyField). JSON: a
	/// null document gives the node as constructed; otherwise each member of the table is read in table order,
	/// an optional one only when the body has it, a required one always (missing, the body is refused); a
	/// document that is neither null nor an object is refused. XML: every element with a "name" attribute
	/// that names a member sets it from its "value" attribute, in document order (a later one wins); other
	/// elements are passed over, so every member is optional. Integers are decimal with "," as thousands
	/// separator. A refused body is logged once with definition 3042 (source path and line of the caller).
{
public:
	struct Field
	{
		const char* name;
		bool required; ///< A JSON body must carry the member.
	};

	using Texts = std::vector<std::pair<std::size_t, std::string>>;
		///< The members the body gives: index into the table, text, in the order they are to be stored.

	static void jsonTexts(const std::string& body, const Field* fields, std::size_t count, Texts& texts);
	static void xmlTexts(const std::string& body, const Field* fields, std::size_t count, Texts& texts);
		/// The member texts of the body; throw for a body that does not parse or lacks a required member.

	static int integer(const std::string& text);
		/// The integer of a member's text, written as it is read back (RowWrapper::integerOf: no '+', no
		/// leading zero, no thousands separator); throws Poco::SyntaxException or Poco::RangeException for
		/// anything else.

	static void logRefused(const char* file, int line);
		/// Logs definition 3042 with the source path and line.
};

template <class Node>
struct NodeBodyField
	/// One member of a node: its name in the body, whether a JSON body must carry it, and how its text is
	/// stored (throwing for a text the member cannot take).
{
	NodeBodyParser::Field field;
	void (*store)(Node& node, const std::string& text);
};

template <class Node, std::size_t N>
void parseNodeBody(bool json, const std::string& body, const NodeBodyField<Node> (&fields)[N],
	std::tuple<bool, Node>& result, const char* file, int line)
	/// Fills a node constructed here from the body and, when every member read stored, sets element 0 of
	/// result true and element 1 to the node; else element 0 false (logged), element 1 untouched.
{
	try
	{
		NodeBodyParser::Field table[N];
		for (std::size_t i = 0; i < N; ++i)
			table[i] = fields[i].field;
		NodeBodyParser::Texts texts;
		if (json)
			NodeBodyParser::jsonTexts(body, table, N, texts);
		else
			NodeBodyParser::xmlTexts(body, table, N, texts);
		Node node;
		for (const auto& text : texts)
			fields[text.first].store(node, text.second);
		std::get<1>(result) = node;
		std::get<0>(result) = true;
	}
	catch (...)
	{
		NodeBodyParser::logRefused(file, line);
		std::get<0>(result) = false;
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_NodeBodyParser_INCLUDED
