#pragma once

// Reads of the REST tree over one keep-alive HTTP connection, and the children that an XML node document lists:
// what the tests that walk the tree from its root share.

#include <Poco/Net/HTTPClientSession.h>

#include <string>
#include <utility>
#include <vector>

namespace Poco {
namespace XML {
class Element;
}
} // namespace Poco

namespace ZT {
namespace Test {

struct NodeAnswer
{
    int status = 0;
    std::string body;
    std::string failure; ///< why no answer came or its body was not read to its end
};

/// A client of the daemon's HTTP listener with one keep-alive connection, opened again once when the server
/// closed it between two requests.
class NodeReader
{
public:
    NodeReader(int port, long timeoutMs);

    NodeAnswer get(const std::string& path);

    NodeAnswer send(const std::string& method, const std::string& path, const std::string& body);

private:
    Poco::Net::HTTPClientSession _session;
};

/// The path of a child: its name is a path segment, escaped as one.
std::string childPath(const std::string& path, const std::string& name);

/// The members that an XML node document's root element lists: its elements of a container's base type (the
/// nodes) and its other named elements (the properties), each with its value.
void listedMembers(const Poco::XML::Element& root, std::vector<std::string>& nodes,
    std::vector<std::pair<std::string, std::string>>& values);

} // namespace Test
} // namespace ZT
