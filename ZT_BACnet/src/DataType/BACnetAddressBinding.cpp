//
// BACnetAddressBinding.cpp
//

#include "ZT_BACnet/DataType/BACnetAddressBinding.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"

#include <bacnet-stack/codec.h>

namespace ZT {
namespace BACnet {
namespace DataType {

// Pairs a device identifier with the address of that device and converts the pair from a list of
// values, to and from encoded octets, and to text. The identifier comes first in each of these
// forms, and everything about the address is left to BACnetAddress.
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
	// following is both the value to read and the place for the next one, so it ends up behind the
	// address. Without a second value the address stays empty.
	if (following)
		_address = BACnetAddress(*following, &following);
	ComplexSupport::report(next, following);
}

BACnetAddressBinding::~BACnetAddressBinding()
{
}

int BACnetAddressBinding::encode(unsigned char* buffer) const
{
	const int identifier = encode_application_object_id(buffer, _deviceIdentifier.getObjectType(),
		_deviceIdentifier.getInstance());
	const int address = _address.encode(ComplexSupport::at(buffer, identifier));
	// A negative result is passed on alone, because adding the identifier's length could make it
	// look like a valid length.
	return address < 0 ? address : identifier + address;
}

int BACnetAddressBinding::decode(const unsigned char* buffer, unsigned int length)
{
	uint16_t type = 0;
	uint32_t instance = 0;
	const int identifier = decode_application_object_id(buffer, length, &type, &instance);
	if (identifier < 0)
		return -1;
	// Decoded into a local object, so that a failure in either part leaves both members unchanged.
	BACnetAddress address;
	const int read = address.decode(buffer + identifier, length - static_cast<unsigned int>(identifier));
	if (read < 0)
		return read;
	_deviceIdentifier = ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(
		static_cast<BACNET_OBJECT_TYPE>(type), instance));
	_address = address;
	return identifier + read;
}

std::string& BACnetAddressBinding::getString(std::string& text, bool readable) const
{
	// The address needs its own string because its getString replaces the content, which would
	// erase the identifier.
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
