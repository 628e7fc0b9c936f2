//
// ReadRangeAck.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"

#include "../ApduBuffer.h"
#include "DecodeSupport.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/strings.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

namespace {

/// The BACnetResultFlags bits: first item, last item, more items.
const uint8_t RESULT_FLAG_BITS = 3;

// Tells by the container's type, not by encoding it, so Result::get can compare the answer with
// the count before writing any octets.
bool holdsNoItems(const ValueContainer& items)
{
	return items.getType() == BACNET_DT_NULL;
}

} // namespace

ReadRangeAck::Result::Result(): _flags(0), _itemCount(0), _firstSequence(0), _requestKind(RR_BY_POSITION)
{
}

// The items are not passed here. They are filled in through the non-const getItems(), and must
// agree with itemCount by the time the result is encoded.
ReadRangeAck::Result::Result(unsigned char flags, unsigned int itemCount, int firstSequence, int requestKind):
	_flags(flags),
	_itemCount(itemCount),
	_firstSequence(firstSequence),
	_requestKind(requestKind)
{
}

unsigned char ReadRangeAck::Result::getFlags() const
{
	return _flags;
}

unsigned int ReadRangeAck::Result::getItemCount() const
{
	return _itemCount;
}

int ReadRangeAck::Result::getFirstSequence() const
{
	return _firstSequence;
}

int ReadRangeAck::Result::getRequestKind() const
{
	return _requestKind;
}

const ValueContainer& ReadRangeAck::Result::getItems() const
{
	return _items;
}

// Changing the items through this reference does not touch _itemCount; the caller keeps the two in
// step.
ValueContainer& ReadRangeAck::Result::getItems()
{
	return _items;
}

// Fills the result part of the record and returns the octet length of the items, 0 for none and a
// negative number on failure. data.application_data must already point to a buffer that can take
// the encoded items.
int ReadRangeAck::Result::get(BACnet_Read_Range_Data& data) const
{
	bitstring_init(&data.ResultFlags);
	// Bits that are 0 are set as well, because setting a bit is what extends the bit string: it
	// has to come out three bits long. Flags of 5 (binary 101) give first item and more items,
	// without last item.
	for (uint8_t bit = 0; bit < RESULT_FLAG_BITS; ++bit)
		bitstring_set_bit(&data.ResultFlags, bit, (_flags >> bit) & 1);
	data.ItemCount = _itemCount;
	data.FirstSequence = static_cast<uint32_t>(_firstSequence);
	data.RequestType = _requestKind;
	// The count is what a client goes by: an answer whose count and items disagree is not sent.
	if ((_itemCount == 0) != holdsNoItems(_items))
		return -1;
	if (_itemCount == 0)
	{
		data.application_data_len = 0;
		return 0;
	}
	const int length = _items.encode(data.application_data);
	data.application_data_len = length;
	return length;
}

ReadRangeAck::ReadRangeAck()
{
}

ReadRangeAck::ReadRangeAck(const DataType::BACnetObjectPropertyReference& reference, const Result& result):
	_reference(reference),
	_result(result)
{
}

const DataType::BACnetObjectPropertyReference& ReadRangeAck::getPropertyReference() const
{
	return _reference;
}

const ReadRangeAck::Result& ReadRangeAck::getResult() const
{
	return _result;
}

int ReadRangeAck::encode(unsigned char invokeId, unsigned char* apdu) const
{
	// Result::get writes the items here and the record only points to them, so the array must
	// outlive the call to rr_ack_encode_apdu.
	unsigned char items[MAX_APDU];
	BACnet_Read_Range_Data data{};
	_reference.get(data);
	data.application_data = items;
	if (_result.get(data) < 0)
		return -1;
	return rr_ack_encode_apdu(apdu, invokeId, &data);
}

int ReadRangeAck::encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const
{
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return encode(invokeId, apdu); }, false);
}

int ReadRangeAck::decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId, DataError* error)
{
	return decodeAck(apdu, length, SERVICE_CONFIRMED_READ_RANGE, invokeId,
		[&](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size, error); });
}

int ReadRangeAck::decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError* error)
{
	BACnet_Read_Range_Data data{};
	const int result = rr_ack_decode_service_request(parameters, length, &data);
	// A refusal by the stack leaves error as it was; only the later checks fill it.
	if (result < 0)
		return result;
	// Done before any member is changed, so a refused answer keeps the earlier one. A count of 2
	// with no octets fails, and so does a count of 0 with 5 octets.
	if ((data.ItemCount == 0) != (data.application_data_len == 0))
	{
		// A count that denies the items sent (or items missing behind a count) leaves no answer to trust.
		if (error)
		{
			error->errorClass = ERROR_CLASS_SERVICES;
			error->errorCode = ERROR_CODE_INCONSISTENT_PARAMETERS;
		}
		return -1;
	}
	_reference = data;
	// The first octet holds the flags with first item as its lowest bit, the same order in which
	// Result::get writes them.
	_result._flags = bitstring_octet(&data.ResultFlags, 0);
	_result._itemCount = data.ItemCount;
	_result._firstSequence = static_cast<int>(data.FirstSequence);
	// Only a first sequence number, the last parameter, follows the closing tag of the items.
	const int itemsEnd = static_cast<int>(data.application_data - parameters) + data.application_data_len + 1;
	// The kind is inferred from the length consumed. With items at offset 20 and 10 octets long,
	// itemsEnd is 20 + 10 + 1 = 31: a result of 31 means that nothing followed, while 34 means
	// that a sequence number did. RR_BY_TIME is never set here, so an answer with a sequence
	// number always shows as RR_BY_SEQUENCE.
	_result._requestKind = result > itemsEnd ? RR_BY_SEQUENCE : RR_BY_POSITION;
	if (data.ItemCount == 0)
	{
		// Without this the items of an earlier answer would stay beside a count of 0.
		_result._items.init();
		return 0;
	}
	// Reference, flags and count are already stored, so they are the new ones even if the items
	// fail to decode. The return value is the value decoder's.
	return decodeTypedValue(_result._items, data.application_data, data.application_data_len, data.object_type,
		data.object_property, data.array_index, error);
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
