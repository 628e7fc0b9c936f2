//
// BACnetObject.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetObject.h"

#include "WS/BACnetWS/BACnetTree/TreeNodeMarkup.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Writes one object node as an element enclosing its properties, and clears the node for reuse.
// The element opened first stays open while each property writes itself, so the properties nest
// inside it.
BACnetObject::BACnetObject()
{
}

BACnetObject::~BACnetObject()
{
}

void BACnetObject::reset()
{
	properties.name.clear();
	properties.displayName.clear();
	properties.errorText.clear();
	properties.error = "0";
	properties.truncated = false;
	properties.properties.clear();
}

void BACnetObject::markup(ZT::BACnet::WS::MarkupFactory& writer, bool, bool namespaceFlag)
{
	openTreeNode(writer, ZT::BACnet::WS::MarkupFactory::BASE_OBJECT, properties.name, namespaceFlag, properties.error,
		properties.errorText, properties.displayName, properties.truncated);
	for (BACnetObjectProperty& property: properties.properties)
		property.markup(writer, false, false);
	// Balances openTreeNode; without it, whatever is written next would land inside this object.
	writer.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
