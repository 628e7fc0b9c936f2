/*
 * Fetches pages of the REST tree over a reused connection and picks out the children that each
 * page lists. A walk calls get(), parses the body itself, passes the root element to
 * listedMembers() and builds the next paths with childPath(). Transport errors come back in the
 * answer's failure text instead of as Poco exceptions.
 */
#include "NodeReader.h"

#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <set>

namespace ZT {
namespace Test {

NodeReader::NodeReader(int port, long timeoutMs): _session("127.0.0.1", static_cast<Poco::UInt16>(port))
{
    // Timespan takes seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
    _session.setTimeout(Poco::Timespan(timeoutMs / 1000, (timeoutMs % 1000) * 1000));
    _session.setKeepAlive(true);
}

NodeAnswer NodeReader::get(const std::string& path)
{
    return send(Poco::Net::HTTPRequest::HTTP_GET, path, std::string());
}

NodeAnswer NodeReader::send(const std::string& method, const std::string& path, const std::string& body)
{
    NodeAnswer answer;
    // A kept connection that the server has closed shows up only as an exception on the next
    // request. The second attempt then uses a new connection; a second exception ends the loop.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
            if (!body.empty())
                request.setContentLength(static_cast<std::streamsize>(body.size()));
            _session.sendRequest(request) << body;
            Poco::Net::HTTPResponse response;
            std::istream& in = _session.receiveResponse(response);
            answer.status = response.getStatus();
            answer.body.clear();
            answer.failure.clear();
            Poco::StreamCopier::copyToString(in, answer.body);
            // A body that ends early need not raise an exception, so its size is checked against
            // Content-Length. Such an answer keeps its status and is not requested again.
            if (response.hasContentLength() && static_cast<Poco::Int64>(answer.body.size()) != response.getContentLength64())
                answer.failure = "cut off: " + std::to_string(answer.body.size()) + " of "
                    + std::to_string(response.getContentLength64()) + " bytes";
            // The server announced that it will close, so the next request starts on a new
            // connection instead of losing its first attempt.
            if (!response.getKeepAlive())
                _session.reset();
            return answer;
        }
        catch (const Poco::Exception& e)
        {
            answer.failure = e.displayText();
            _session.reset();
        }
    }
    // The status can be non-zero here if the headers came and reading the body then failed, so
    // check failure as well.
    return answer;
}

std::string childPath(const std::string& path, const std::string& name)
{
    std::string segment;
    // Escaping the slash keeps a name in one segment, and escaping % keeps it literal: "a/b 1"
    // becomes "a%2Fb%201".
    Poco::URI::encode(name, "/?#%+ ", segment);
    return path + "/" + segment;
}

void listedMembers(const Poco::XML::Element& root, std::vector<std::string>& nodes,
    std::vector<std::pair<std::string, std::string>>& values)
{
    // Only direct children of the root are looked at, and their tag decides the list. Results are
    // appended, so vectors that are reused keep their earlier entries.
    static const std::set<std::string> CONTAINERS = {"Composition", "Collection", "List", "Sequence", "Object", "Array",
        "SequenceOf", "Choice", "Any", "Interface"};
    for (Poco::XML::Node* node = root.firstChild(); node; node = node->nextSibling())
    {
        // Skips text such as the whitespace between tags; the cast below is valid only for
        // elements.
        if (node->nodeType() != Poco::XML::Node::ELEMENT_NODE)
            continue;
        const auto& element = static_cast<const Poco::XML::Element&>(*node);
        const std::string name = element.getAttribute("name");
        if (name.empty())
            continue;
        if (CONTAINERS.count(element.tagName()))
            nodes.push_back(name);
        else
            values.emplace_back(name, element.getAttribute("value"));
    }
}

} // namespace Test
} // namespace ZT
