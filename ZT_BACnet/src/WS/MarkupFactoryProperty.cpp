//
// MarkupFactoryProperty.cpp
//
// The writer's element for a property of an object type, typed by the property catalogue. It lives apart from
// the writer's core so that the writer itself does not depend on the value container.
//

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/names.h>

namespace ZT {
namespace BACnet {
namespace WS {

void MarkupFactory::markup(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID propertyId, const std::string& value,
	bool close, bool array, bool root, const std::string& comment, int error, const std::string& errorText,
	const std::string& displayName, const std::string& type, bool truncated, const std::string& maximum,
	const std::string& minimum, const std::string& contextTag, const std::string& propertyIdentifier,
	const std::string& writable, const std::string& description, bool omitEmptyValue)
{
	// A property without a catalogue row keeps the descriptor's defaults and so comes out as a Null element.
	ValueContainer::DataPropertyInObject descriptor;
	ValueContainer::getValueTypeAndStructure(objectType, propertyId, descriptor);
	const bool primitive = descriptor.tag != BACNET_APPLICATION_TAG_NULL || descriptor.type == 0;
	if (descriptor.structure != 0 || !primitive)
		return;
	markup(static_cast<BaseType>(descriptor.tag), std::string(bactext_property_name(propertyId)), value, close, array,
		descriptor.type, root, comment, error, errorText, displayName, type, truncated, maximum, minimum, contextTag,
		propertyIdentifier, writable, description, omitEmptyValue);
}

} } } // namespace ZT::BACnet::WS
