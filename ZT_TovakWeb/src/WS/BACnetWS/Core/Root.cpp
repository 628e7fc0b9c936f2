//
// Root.cpp
//

#include "WS/BACnetWS/Core/Root.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

// Writes the entry document as one open composition: first the system information with its
// content, then a fixed table of top-level children by name and base type only. The safeMode
// property must be set before markup runs, since it decides which rows of the table are written.
Root::Root() = default;

Root::~Root() = default;

void Root::markup(MarkupFactory& factory) const
{
	using C = ConstMarkupHelper;
	struct Child
	{
		const char* name;
		MarkupFactory::BaseType base;
		// True leaves the child out while safeMode is set. Three of the thirteen rows carry it, so
		// safe mode lists ten.
		bool notInSafeMode;
	};
	// The alternative names that the dispatch also accepts (".definitions", ".subscriptions") and the
	// shortcuts ".blt" and ".bltd" are not listed; nor, in safe mode, the areas it does not serve.
	static const Child children[] = {
		{C::PROPERTY_DOT_DATA, MarkupFactory::BASE_COMPOSITION, true},
		{C::PROPERTY_DOT_AUTH, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_DOT_DEFS, MarkupFactory::BASE_COLLECTION, false},
		{C::PROPERTY_DOT_SUBS, MarkupFactory::BASE_COLLECTION, true},
		{C::PROPERTY_DOT_BACNET, MarkupFactory::BASE_COLLECTION, true},
		{C::PROPERTY_PERIPHERALS, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_NETWORKING, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_NTP, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_BACNET_CONFIGS, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_TOVAK_SYSTEM, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_OWFS, MarkupFactory::BASE_COLLECTION, false},
		{C::PROPERTY_APPS, MarkupFactory::BASE_COMPOSITION, false},
		{C::PROPERTY_REPORTS, MarkupFactory::BASE_COMPOSITION, false},
	};
	const std::string none;
	// Stays open while the information node and the children are written, so that they nest in it;
	// closeOpenMarkup at the end belongs to this call.
	factory.markup(MarkupFactory::BASE_COMPOSITION, "", "", false, false, BACNET_DT_NULL, true);
	properties.sysinfo.markup(factory, false, false, "");
	for (const Child& child : children)
		if (!(child.notInSafeMode && properties.safeMode))
			factory.markup(child.base, child.name, "", true, false, BACNET_DT_NULL, false, none, 0, none, none, none, true);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
