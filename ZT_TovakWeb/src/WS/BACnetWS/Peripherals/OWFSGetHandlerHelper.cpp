//
// OWFSGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Peripherals/OWFSGetHandlerHelper.h"

#include "WS/BACnetWS/Core/BufferedDocument.h"
#include "WS/ParseHelper.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <unistd.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

const char* const OWFSGetHandlerHelper::READER = "/opt/owfs/bin/owget";
const char* const OWFSGetHandlerHelper::READER_ON_PATH = "owget";
const Poco::Timespan OWFSGetHandlerHelper::SERVER_ANSWER_LIMIT(5, 0);

namespace
{
	/// The owserver address of the active controller's first enabled 1-Wire bus (its extended property 4, which
	/// the bus itself connects to); empty when there is none or it is no host:port text.
	std::string busServer()
	{
		const int controller = ZT::Peripherals::TulPeripheralManager::getActiveControllerId();
		if (controller < 0 || !ZT::Utility::Data::pDB)
			return std::string();
		std::string address;
		try
		{
			using Poco::Data::Keywords::into;
			using Poco::Data::Keywords::range;
			using Poco::Data::Keywords::use;
			int bound = controller;
			int oneWire = ZT::Peripherals::BUS_ONE_WIRE;
			Poco::Data::Statement select(*ZT::Utility::Data::pDB);
			select << "SELECT trim(v.value) FROM dv_x_property_value v JOIN dv_bus b ON b.id_dv_bus = v.id_dv_bus"
				" WHERE v.id_dv_x_property = 4 AND b.id_dv_bus_type = ? AND b.id_dv_controller = ? AND b.enabled <> 0"
				" AND v.value IS NOT NULL ORDER BY b.id_dv_bus", into(address), use(oneWire), use(bound), range(0, 1);
			select.execute();
		}
		catch (const Poco::Exception&)
		{
			return std::string();
		}
		// Handed to the reader as the value of its -s option: never something it could take for an option.
		const bool plain = !address.empty() && address[0] != '-'
			&& address.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:-_[]")
				== std::string::npos;
		return plain ? address : std::string();
	}

	/// The board's reader where it is installed, else the OWFS tools' owget found on PATH (Debian's ow-shell).
	std::string reader()
	{
		const std::string board = SystemFiles::path(OWFSGetHandlerHelper::READER);
		return ::access(board.c_str(), X_OK) == 0 ? board : std::string(OWFSGetHandlerHelper::READER_ON_PATH);
	}

	/// The reader's listing into the node's children; false when the reader did not end with success (the
	/// owserver holds no such entry, or none answers).
	bool list(OWFS& node, const std::vector<std::string>& arguments)
	{
		std::vector<std::string> command{reader()};
		const std::string server = busServer();
		if (!server.empty())
		{
			command.push_back("-s");
			command.push_back(server);
		}
		command.insert(command.end(), arguments.begin(), arguments.end());
		std::string output;
		const int status = TulLinuxCommandsNetwork().runProgram(command, output);
		node.properties.children.clear();
		for (const std::string& line : ParseHelper().splitString(output, "\n", true))
		{
			OWFS child;
			child.properties.name = line;
			node.properties.children.push_back(child);
		}
		return TulLinuxCommandsNetwork::succeeded(status);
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

bool OWFSGetHandlerHelper::busServerAnswers()
{
	const std::string server = busServer();
	if (server.empty())
		return false;
	std::string output;
	const int status = TulLinuxCommandsNetwork().runProgram({reader(), "-s", server, "/"}, output, SERVER_ANSWER_LIMIT);
	return TulLinuxCommandsNetwork::succeeded(status) && output.find_first_not_of(" \t\r\n") != std::string::npos;
}

bool OWFSGetHandlerHelper::getOWFS(OWFS& node)
{
	list(node, {});
	return true;
}

bool OWFSGetHandlerHelper::getOWFS(OWFS& node, const std::string& path)
{
	return list(node, {path});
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
	// An entry that the owserver does not hold names no node.
	return getOWFS(node, path) && answer(options, response, node);
}

} } } // namespace ZT::TovakWeb::BACnetWS
