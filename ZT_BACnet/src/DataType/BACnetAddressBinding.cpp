//
// BACnetAddressBinding.cpp
//

#include "ZT_BACnet/DataType/BACnetAddressBinding.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"

#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

BACnetAddressBinding::BACnetAddressBinding():
	_deviceIdentifier(0)
{
}

BACnetAddressBinding::BACnetAddressBinding(const ObjectIdentifier& device, const BACnetAddress& address):
	_deviceIdentifier(device),
	_address(address)
{
}

BACnetAddressBinding::BACnetAddressBinding(const DataApplicationValue& first, const DataApplicationValue** next)
{
	const DataApplicationValue* following = nullptr;
	_deviceIdentifier = ObjectIdentifier(first, &following);
	if (following)
		_address = BACnetAddress(*following, &following);
	ComplexSupport::report(next, following);
}

BACnetAddressBinding::~BACnetAddressBinding()
{
}

int BACnetAddressBinding::encode(unsigned char*) const
{
	throw Poco::NotImplementedException();
}

int BACnetAddressBinding::decode(const unsigned char*, unsigned int)
{
	throw Poco::NotImplementedException();
}

std::string& BACnetAddressBinding::getString(std::string& text, bool readable) const
{
	std::string address;
	_deviceIdentifier.getString(text);
	text += ", ";
	text += _address.getString(address, readable);
	return text;
}

BACnetDataType BACnetAddressBinding::getBACnetDataType() const
{
	return BACNET_DT_ADDRESS_BINDING;
}

} } } // namespace ZT::BACnet::DataType
