//
// ReadAccessResult.cpp
//

#include "ZT_BACnet/DataType/ReadAccessResult.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/Error.h"

#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

ValueContainer& takeValue(const BACnet_Read_Access_Data& record, const BACnet_Property_Reference& node,
	ValueContainer& container)
	/// Fills container with what the node answers for its property.
{
	if (!node.value)
	{
		// The stack marks a property whose value is an empty list with the "no error" class: that is a
		// read that succeeded, so it stays an empty (NULL) value instead of turning into an error.
		if (node.error_class != DataError::ERROR_CLASS_NONE)
			container.setValue(Error(node.error_class, node.error_code), nullptr);
		return container;
	}
	ValueContainer::DataPropertyInObject descriptor;
	const bool typed = ValueContainer::getValueTypeAndStructure(record.object_type, node.propertyIdentifier,
		descriptor);
	container.setStackValue(node.value, typed ? &descriptor : nullptr);
	return container;
}

} // namespace

ReadAccessResult::ReadAccessResult()
{
}

ReadAccessResult::ReadAccessResult(const ObjectIdentifier& object): _objectIdentifier(object)
{
}

ReadAccessResult::ReadAccessResult(const DataApplicationValue&, const DataApplicationValue**)
{
}

ReadAccessResult::~ReadAccessResult()
{
}

const ObjectIdentifier& ReadAccessResult::getObjectIdentifier() const
{
	return _objectIdentifier;
}

const std::vector<BACnetPropertyValue>& ReadAccessResult::getResults() const
{
	return _results;
}

std::vector<BACnetPropertyValue>& ReadAccessResult::getResults()
{
	return _results;
}

BACnet_Read_Access_Data& ReadAccessResult::get(BACnet_Read_Access_Data& record) const
{
	return record;
}

ReadAccessResult& ReadAccessResult::operator = (const BACnet_Read_Access_Data& record)
{
	_objectIdentifier = ObjectIdentifier::createObjectIdentifier(record.object_type, record.object_instance);
	for (const BACnet_Property_Reference* node = record.listOfProperties; node; node = node->next)
	{
		ValueContainer container;
		takeValue(record, *node, container);
		_results.emplace_back(BACnetPropertyReference(node->propertyIdentifier, node->propertyArrayIndex, 0),
			container, -1);
	}
	return *this;
}

int ReadAccessResult::encode(unsigned char*) const
{
	return -1;
}

int ReadAccessResult::decode(const unsigned char*, unsigned int)
{
	return -1;
}

void ReadAccessResult::markup(WS::MarkupFactory&, const std::string&, bool) const
{
}

BACnetDataType ReadAccessResult::getBACnetDataType() const
{
	return BACNET_DT_READ_ACCESS_RESULT;
}

} } } // namespace ZT::BACnet::DataType
