//
// HostHeader.cpp
//

#include "WS/HostHeader.h"

#include "WS/ParseHelper.h"

#include <Poco/Environment.h>
#include <Poco/Net/DNS.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace ZT {
namespace TovakWeb {

const char* const HostHeader::NAMES_VARIABLE = "TOVAK_WEB_NAMES";

namespace
{
	const std::size_t MAX_NAME = 253;
	const std::size_t MAX_LABEL = 63;

	bool isDigits(const std::string& text)
	{
		return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
	}

	bool isPort(const std::string& text)
	{
		if (text.empty())
			return true;
		unsigned int port = 0;
		return isDigits(text) && text.size() <= 5 && Poco::NumberParser::tryParseUnsigned(text, port) && port <= 65535;
	}

	bool isHostName(const std::string& name)
	{
		// One dot may end a fully qualified name.
		const std::string body = !name.empty() && name.back() == '.' ? name.substr(0, name.size() - 1) : name;
		if (body.empty() || body.size() > MAX_NAME)
			return false;
		std::string last;
		std::size_t start = 0;
		while (true)
		{
			const std::size_t dot = body.find('.', start);
			const std::string label = body.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
			if (label.empty() || label.size() > MAX_LABEL)
				return false;
			for (const char c : label)
			{
				if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
					return false;
			}
			last = label;
			if (dot == std::string::npos)
				break;
			start = dot + 1;
		}
		// A name of numbers alone that is no dotted-decimal address ("4294967309", "1.2.3") is a number that
		// resolvers read as an address in their own ways.
		return !isDigits(last);
	}

	bool isIPv4(const std::string& text)
	{
		in_addr address;
		return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
	}

	bool isIPv6(const std::string& text)
	{
		in6_addr address;
		return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
	}

	/// The address an IPv4 client reached through a listener of both families, as IPv4.
	Poco::Net::IPAddress unmapped(const Poco::Net::IPAddress& address)
	{
		if (address.family() != Poco::Net::IPAddress::IPv6 || !address.isIPv4Mapped())
			return address;
		const unsigned char* octets = static_cast<const unsigned char*>(address.addr());
		return Poco::Net::IPAddress(octets + 12, 4);
	}

	bool isListed(const HostHeader::Parts& parts, const std::string& ownPort)
	{
		const std::string names = Poco::Environment::get(HostHeader::NAMES_VARIABLE, "");
		for (const std::string& entry : ParseHelper().splitString(names, ",", true))
		{
			HostHeader::Parts listed;
			if (!HostHeader::parse(Poco::trim(entry), listed) || listed.host != parts.host)
				continue;
			if (parts.port.empty() || parts.port == (listed.port.empty() ? ownPort : listed.port))
				return true;
		}
		return false;
	}
}

bool HostHeader::parse(const std::string& value, Parts& parts)
{
	std::string host;
	std::string port;
	if (!value.empty() && value[0] == '[')
	{
		const std::size_t end = value.find(']');
		if (end == std::string::npos)
			return false;
		host = value.substr(1, end - 1);
		const std::string rest = value.substr(end + 1);
		if (!rest.empty() && rest[0] != ':')
			return false;
		port = rest.empty() ? rest : rest.substr(1);
		if (!isIPv6(host))
			return false;
		parts.literal = true;
	}
	else
	{
		const std::size_t colon = value.find(':');
		host = value.substr(0, colon);
		port = colon == std::string::npos ? std::string() : value.substr(colon + 1);
		parts.literal = isIPv4(host);
		if (!parts.literal && !isHostName(host))
			return false;
	}
	if (!isPort(port))
		return false;
	parts.host = Poco::toLower(host);
	parts.port = port;
	return true;
}

bool HostHeader::isValid(const Poco::Net::HTTPServerRequest& request)
{
	Parts parts;
	return !request.has(Poco::Net::HTTPRequest::HOST) || parse(request.get(Poco::Net::HTTPRequest::HOST), parts);
}

bool HostHeader::isServed(const Poco::Net::HTTPServerRequest& request)
{
	Parts parts;
	if (!request.has(Poco::Net::HTTPRequest::HOST) || !parse(request.get(Poco::Net::HTTPRequest::HOST), parts))
		return false;
	const Poco::Net::SocketAddress own = request.serverAddress();
	const std::string ownPort = std::to_string(own.port());
	if (isListed(parts, ownPort))
		return true;
	if (!parts.port.empty() && parts.port != ownPort)
		return false;
	if (parts.literal)
	{
		Poco::Net::IPAddress named;
		if (!Poco::Net::IPAddress::tryParse(parts.host, named))
			return false;
		named = unmapped(named);
		return named.isLoopback() || named == unmapped(own.host());
	}
	if (parts.host == "localhost")
		return true;
	try
	{
		const std::string machine = Poco::toLower(Poco::Net::DNS::hostName());
		const std::string name = parts.host.back() == '.' ? parts.host.substr(0, parts.host.size() - 1) : parts.host;
		return !machine.empty() && (name == machine || name == machine + ".local");
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
}

} } // namespace ZT::TovakWeb
