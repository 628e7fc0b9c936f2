//
// Apps.cpp
//

#include "WS/BACnetWS/Apps/Apps.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using C = ConstMarkupHelper;

namespace
{
	// Writes one named collection into the document that Apps::markup has opened as root. Each
	// node writes itself whole (empty path) and not as a root, and the closing call comes after
	// the last of them so that they all land inside the collection; an empty vector still yields
	// an empty collection.
	template <class Node>
	void collection(MarkupFactory& factory, const char* name, std::vector<Node>& nodes)
	{
		factory.markup(MarkupFactory::BASE_COLLECTION, name, false, false, BACNET_DT_NULL, false);
		for (Node& node : nodes)
			node.markup(factory, false, false, std::string());
		factory.closeOpenMarkup();
	}
}

void Apps::markup(MarkupFactory& factory)
{
	factory.markup(MarkupFactory::BASE_COMPOSITION, std::string(), false, false, BACNET_DT_NULL, true);
	collection(factory, C::PROPERTY_APPS, properties.apps);
	collection(factory, C::PROPERTY_PROPERTIES, properties.appProperties);
	collection(factory, C::PROPERTY_INSTANCES, properties.instances);
	// Here the flag after the name is true and no closeOpenMarkup follows, where collection()
	// passes false and closes. The one close after the loop therefore still belongs to the root.
	for (const char* name : {C::PROPERTY_PROPERTY_INSTANCES, C::PROPERTY_WATCHDOGS, C::PROPERTY_WATCHDOG_SHUTDOWN_METHODS})
	{
		factory.markup(MarkupFactory::BASE_COLLECTION, name, true, false, BACNET_DT_NULL, false, std::string(), 0,
			std::string(), std::string(), std::string(), true);
	}
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
