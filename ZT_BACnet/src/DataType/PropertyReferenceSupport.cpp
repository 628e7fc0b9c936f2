//
// PropertyReferenceSupport.cpp
//

#include "PropertyReferenceSupport.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/names.h>
#include <bacnet-stack/records.h>

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// Context tags of the property identifier, the array index and the device identifier.
const int PROPERTY_TAG = 1;
// These numbers must match the context tags of the references, because they both recognise the
// index in a chain and look up the field names for the markup.
const int ARRAY_INDEX_TAG = 2;
const int DEVICE_TAG = 3;

} // namespace

const DataApplicationValue* readPropertyAndIndex(const DataApplicationValue* value, BACNET_PROPERTY_ID& property,
	uint32_t& arrayIndex, bool& taken)
{
	// A null value also counts as not taken, and then property and arrayIndex keep what the caller
	// put in them.
	taken = value && value->tag == BACNET_APPLICATION_TAG_ENUMERATED;
	if (!taken)
		return value;
	property = static_cast<BACNET_PROPERTY_ID>(value->value.enumerated);
	value = ComplexSupport::nextOf(*value);
	// arrayIndex is written only when the tagged Unsigned is there, so the caller has to preset
	// it, for instance to BACNET_ARRAY_ALL, to recognise a missing index.
	if (ComplexSupport::isContextValue(value, ARRAY_INDEX_TAG, BACNET_APPLICATION_TAG_UNSIGNED_INT))
	{
		arrayIndex = value->value.unsigned_int;
		value = ComplexSupport::nextOf(*value);
	}
	return value;
}

void markupPropertyReference(WS::MarkupFactory& factory, const std::string& name, bool array,
	BACnetDataType dataType, const ObjectIdentifier& object, BACNET_PROPERTY_ID property, uint32_t arrayIndex,
	const ObjectIdentifier* device)
{
	using WS::MarkupFactory;

	std::string fieldName;
	// Opens the Sequence that the fields below go into; closeOpenMarkup() ends it, so that call
	// has to stay last.
	factory.markup(MarkupFactory::BASE_SEQUENCE, name, false, array, BACNET_DT_NULL);
	object.markup(factory, bactext_property_name(PROP_OBJECT_IDENTIFIER), false);
	factory.markup(MarkupFactory::BASE_ENUMERATED,
		MarkupFactory::dbGetBnTypeContextName(dataType, PROPERTY_TAG, fieldName),
		Poco::NumberFormatter::format(static_cast<unsigned>(property)), true, false, BACNET_DT_PROPERTY_IDENTIFIER);
	// BACNET_ARRAY_ALL means the whole property and is left out, while index 0, which in BACnet
	// addresses the array's size, is still written.
	if (arrayIndex != BACNET_ARRAY_ALL)
		factory.markup(MarkupFactory::BASE_UNSIGNED,
			MarkupFactory::dbGetBnTypeContextName(dataType, ARRAY_INDEX_TAG, fieldName),
			Poco::NumberFormatter::format(arrayIndex), true, false, BACNET_DT_NULL);
	if (device)
		device->markup(factory, MarkupFactory::dbGetBnTypeContextName(dataType, DEVICE_TAG, fieldName), false);
	factory.closeOpenMarkup();
}

} } } // namespace ZT::BACnet::DataType
