//
// OWFSGetHandlerHelper.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/OWFSGetHandlerHelper.h"

#include "BufferedDocument.h"
#include "ZT_TovakWeb/WS/ParseHelper.h"
#include "ZT_TovakWeb/WS/SystemFiles.h"
#include "ZT_TovakWeb/WS/TulLinuxCommandsNetwork.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Runs the OWFS reader program and turns the lines of its output into children of an OWFS node,
// which can then be written as the reply. The markupOWFS overloads start from an empty node, fill
// it through getOWFS and list, then hand it to answer, where the node writes itself into the
// buffered document. No state is kept between calls.
const char* const OWFSGetHandlerHelper::READER = "/opt/owfs/bin/owget";

namespace
{
	void list(OWFS& node, const std::vector<std::string>& arguments)
	{
		std::vector<std::string> command{SystemFiles::path(OWFSGetHandlerHelper::READER)};
		// The path stays one element of its own behind the program; the top level adds none, so
		// the reader then runs without arguments.
		command.insert(command.end(), arguments.begin(), arguments.end());
		std::string output;
		TulLinuxCommandsNetwork().runProgram(command, output);
		// Entries of an earlier listing would otherwise stay in front of the new ones when a
		// caller passes a used node.
		node.properties.children.clear();
		for (const std::string& line : ParseHelper().splitString(output, "\n", true))
		{
			OWFS child;
			child.properties.name = line;
			node.properties.children.push_back(child);
		}
	}

	bool answer(const Options& options, Poco::Net::HTTPServerResponse& response, const OWFS& node)
	{
		sendBufferedDocument(options, response, [&](ZT::BACnet::WS::MarkupFactory& writer)
			{ node.markup(writer, false, true, std::string()); });
		return true;
	}
}

OWFSGetHandlerHelper::OWFSGetHandlerHelper()
{
}

OWFSGetHandlerHelper::~OWFSGetHandlerHelper()
{
}

bool OWFSGetHandlerHelper::getOWFS(OWFS& node)
{
	list(node, {});
	return true;
}

bool OWFSGetHandlerHelper::getOWFS(OWFS& node, const std::string& path)
{
	list(node, {path});
	return true;
}

void OWFSGetHandlerHelper::getInnerOWFS(OWFS& node)
{
	list(node, {node.properties.name});
}

bool OWFSGetHandlerHelper::markupOWFS(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	OWFS node;
	getOWFS(node);
	return answer(options, response, node);
}

bool OWFSGetHandlerHelper::markupOWFS(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& path)
{
	OWFS node;
	getOWFS(node, path);
	return answer(options, response, node);
}

} } } // namespace ZT::TovakWeb::BACnetWS
