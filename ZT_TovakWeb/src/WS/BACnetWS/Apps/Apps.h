//
// Apps.h
//
// The root node of the apps area.
//

#ifndef ZT_TovakWeb_Apps_INCLUDED
#define ZT_TovakWeb_Apps_INCLUDED

#include "Entities/ApApp.h"
#include "Entities/ApAppInstance.h"
#include "WS/BACnetWS/Apps/AppsAppProperty.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct Apps
	/// GET /apps in one document: the app catalogue, its parameters and the configured instances, then
	/// the property instances, watchdogs and shut-down methods as empty collections marked truncated,
	/// which their own sub-resources list.
{
	struct Properties
	{
		std::vector<ZT::TovakWeb::Entity::ApApp> apps;
		std::vector<AppsAppProperty> appProperties;
		std::vector<ZT::TovakWeb::Entity::ApAppInstance> instances;
	};

	Properties properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory);
		/// Writes the whole node as the document's root.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_Apps_INCLUDED
