//
// ReadAccessSpecification.cpp
//

#include "ZT_BACnet/DataType/ReadAccessSpecification.h"

namespace ZT {
namespace BACnet {
namespace DataType {

// Keeps an object identifier with the list of properties to read from it, and converts the pair to
// and from the linked records of the BACnet stack. get() builds the stack's property list on the
// heap and freeRAS() releases it, so each filled record needs that call once the stack is done
// with it. Encoding and decoding are not offered here: both return -1, markup() writes nothing,
// and the constructor from a value chain ignores its arguments.
ReadAccessSpecification::ReadAccessSpecification()
{
}

ReadAccessSpecification::ReadAccessSpecification(const ObjectIdentifier& object): _objectIdentifier(object)
{
}

ReadAccessSpecification::ReadAccessSpecification(const DataApplicationValue&, const DataApplicationValue**)
{
}

ReadAccessSpecification::~ReadAccessSpecification()
{
}

const ObjectIdentifier& ReadAccessSpecification::getObjectIdentifier() const
{
	return _objectIdentifier;
}

std::vector<BACnetPropertyReference>& ReadAccessSpecification::getPropertyReferences()
{
	return _propertyReferences;
}

const std::vector<BACnetPropertyReference>& ReadAccessSpecification::getPropertyReferences() const
{
	return _propertyReferences;
}

void ReadAccessSpecification::addPropertyReference(const BACnetPropertyReference& reference)
{
	_propertyReferences.push_back(reference);
}

// Fills the caller's record and hands it the new list nodes. listOfProperties is assigned only
// when there is at least one reference, so the record should come in with it null; a list already
// there is not freed.
BACnet_Read_Access_Data& ReadAccessSpecification::get(BACnet_Read_Access_Data& record) const
{
	record.object_type = _objectIdentifier.getObjectType();
	record.object_instance = _objectIdentifier.getInstance();
	BACnet_Property_Reference* last = nullptr;
	for (const BACnetPropertyReference& reference: _propertyReferences)
	{
		// The braces zero the node, so the last one ends the list with a null next.
		BACnet_Property_Reference* node = new BACnet_Property_Reference{};
		node->propertyIdentifier = reference.getPropertyIdentifier();
		node->propertyArrayIndex = reference.getArrayIndex();
		if (last)
			last->next = node;
		else
			record.listOfProperties = node;
		last = node;
	}
	record.next = nullptr;
	return record;
}

// Deletes the property lists of the whole chain of records. The first record belongs to the caller
// and is only emptied, while the records after it are deleted and must therefore come from new.
void ReadAccessSpecification::freeRAS(BACnet_Read_Access_Data& record)
{
	BACnet_Read_Access_Data* current = &record;
	while (current)
	{
		BACnet_Property_Reference* node = current->listOfProperties;
		while (node)
		{
			// The successor is read first, since the node is gone after the delete.
			BACnet_Property_Reference* following = node->next;
			delete node;
			node = following;
		}
		current->listOfProperties = nullptr;
		BACnet_Read_Access_Data* following = current->next;
		current->next = nullptr;
		if (current != &record)
			delete current;
		current = following;
	}
}

ReadAccessSpecification& ReadAccessSpecification::operator = (const BACnet_Read_Access_Data& record)
{
	_objectIdentifier = ObjectIdentifier::createObjectIdentifier(record.object_type, record.object_instance);
	for (const BACnet_Property_Reference* node = record.listOfProperties; node; node = node->next)
		_propertyReferences.emplace_back(node->propertyIdentifier, node->propertyArrayIndex, 0);
	return *this;
}

int ReadAccessSpecification::encode(unsigned char*) const
{
	return -1;
}

int ReadAccessSpecification::decode(const unsigned char*, unsigned int)
{
	return -1;
}

void ReadAccessSpecification::markup(WS::MarkupFactory&, const std::string&, bool) const
{
}

BACnetDataType ReadAccessSpecification::getBACnetDataType() const
{
	return BACNET_DT_READ_ACCESS_SPECIFICATION;
}

} } } // namespace ZT::BACnet::DataType
