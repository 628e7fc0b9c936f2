//
// BACnetProduction.cpp
//

#include "ZT_BACnet/DataType/BACnetProduction.h"

#include "Productions.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <Poco/Exception.h>

#include <cstring>

namespace ZT {
namespace BACnet {
namespace DataType {

// Holds one constructed BACnet value as raw octets and interprets it through a description looked
// up by data type, so a single class serves many types. The constructor throws for a type without
// a description, which is why decode and markup can dereference it unchecked; isProduction lets a
// caller ask first. decode uses the description to find how many octets belong to the value and
// keeps just those, encode copies them back out, and markup walks them again.
BACnetProduction::BACnetProduction(BACnetDataType type):
	_type(type),
	_production(Productions::find(type))
{
	if (!_production)
		throw Poco::InvalidArgumentException("BACnetProduction", std::to_string(type));
}

BACnetProduction::~BACnetProduction()
{
}

bool BACnetProduction::isProduction(BACnetDataType type)
{
	return Productions::find(type) != nullptr;
}

const std::vector<unsigned char>& BACnetProduction::getOctets() const
{
	return _octets;
}

int BACnetProduction::encode(unsigned char* buffer) const
{
	if (_octets.size() > MAX_ENCODING)
		return -1;
	// A null buffer skips the copy but still yields the size, so a caller can measure first.
	if (buffer && !_octets.empty())
		std::memcpy(buffer, _octets.data(), _octets.size());
	return static_cast<int>(_octets.size());
}

int BACnetProduction::decode(const unsigned char* buffer, unsigned int length)
{
	const int taken = Productions::decode(*_production, buffer, length);
	if (taken < 0)
		return -1;
	// Reached only on success, so a failed decode leaves the previous octets in place.
	_octets.assign(buffer, buffer + taken);
	return taken;
}

void BACnetProduction::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	// Without octets there is nothing to walk, so the value appears as a null element.
	if (_octets.empty())
	{
		factory.markup(WS::MarkupFactory::BASE_NULL, name, std::string(), true, array, BACNET_DT_NULL);
		return;
	}
	Productions::markup(*_production, _octets.data(), static_cast<unsigned int>(_octets.size()),
		factory, name, array);
}

BACnetDataType BACnetProduction::getBACnetDataType() const
{
	return _type;
}

} } } // namespace ZT::BACnet::DataType
