//
// BACnetRecipient.cpp
//

#include "ZT_BACnet/DataType/BACnetRecipient.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// Context tags of the two choices.
const uint8_t DEVICE_TAG = 0;
const uint8_t ADDRESS_TAG = 1;

} // namespace

// With no choice made, encode writes nothing and returns 0.
BACnetRecipient::BACnetRecipient():
	_choice(CHOICE_NONE),
	_device(0)
{
}

BACnetRecipient::BACnetRecipient(const ObjectIdentifier& device):
	_choice(CHOICE_DEVICE),
	_device(device)
{
}

BACnetRecipient::BACnetRecipient(const BACnetAddress& address):
	_choice(CHOICE_ADDRESS),
	_device(0),
	_address(address)
{
}

BACnetRecipient::BACnetRecipient(const DataApplicationValue&, const DataApplicationValue**):
	_choice(CHOICE_NONE),
	_device(0)
{
	throw Poco::NotImplementedException("BACnetRecipient::BACnetRecipient()");
}

BACnetRecipient::~BACnetRecipient()
{
}

int BACnetRecipient::getChoice() const
{
	return _choice;
}

const ObjectIdentifier& BACnetRecipient::getDevice() const
{
	return _device;
}

const BACnetAddress& BACnetRecipient::getAddress() const
{
	return _address;
}

int BACnetRecipient::encode(unsigned char* buffer) const
{
	switch (_choice)
	{
	case CHOICE_DEVICE:
		// The device is a primitive element, so its context tag and content go out together as 5
		// octets.
		return encode_context_object_id(buffer, DEVICE_TAG, _device.getObjectType(), _device.getInstance());
	case CHOICE_ADDRESS:
	{
		// The address is constructed and needs a pair of tags around it. Each tag takes one octet,
		// so the result is the length of the address plus 2.
		int length = encode_opening_tag(buffer, ADDRESS_TAG);
		const int address = _address.encode(ComplexSupport::at(buffer, length));
		// A negative result must be returned before it is added, or it would shift the position of
		// the closing tag.
		if (address < 0)
			return address;
		length += address;
		return length + encode_closing_tag(ComplexSupport::at(buffer, length), ADDRESS_TAG);
	}
	default:
		return 0;
	}
}

// The leading tag alone decides the choice, and the chosen member then decodes itself, with its
// result returned as it is. If neither tag matches, the result is 0 and the previous choice
// remains.
int BACnetRecipient::decode(const unsigned char* buffer, unsigned int length)
{
	if (decode_is_context_tag(buffer, length, DEVICE_TAG))
	{
		_choice = CHOICE_DEVICE;
		return _device.decodeContext(buffer, length, DEVICE_TAG);
	}
	// The address is constructed: it starts with opening tag 1, not with a primitive context tag.
	if (decode_is_opening_tag_number(buffer, length, ADDRESS_TAG))
	{
		// The choice is set before the address is decoded, so it changes even when that decoding
		// fails.
		_choice = CHOICE_ADDRESS;
		return _address.decodeContext(buffer, length, ADDRESS_TAG);
	}
	return 0;
}

void BACnetRecipient::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	// Opens the enclosing choice element. The selected member is written inside it, so
	// closeOpenMarkup has to come last.
	factory.markup(WS::MarkupFactory::BASE_CHOICE, name, false, array, BACNET_DT_NULL);
	if (_choice == CHOICE_DEVICE)
		_device.markup(factory, "device", false);
	else
		_address.markup(factory, "address", false);
	factory.closeOpenMarkup();
}

BACnetDataType BACnetRecipient::getBACnetDataType() const
{
	return BACNET_DT_RECIPIENT;
}

} } } // namespace ZT::BACnet::DataType
