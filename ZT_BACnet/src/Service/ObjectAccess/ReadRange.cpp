//
// ReadRange.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"

#include "../ApduBuffer.h"
#include "DecodeSupport.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Pairs a property reference with a range and converts both to and from a ReadRange request. The
// kind of the range decides whether its index, sequence number or time counts, and the same choice
// is made when writing the stack's record and when reading it. Encoding fills one record from the
// reference and the range; decoding sets both from one record, once the stack has accepted it.
ReadRange::Range::Range(): _kind(RR_BY_POSITION), _reference(0), _count(1)
{
}

// For kinds that use a number: reference is an index or a sequence number depending on kind. A
// range by time needs the other constructor, since this one takes no time.
ReadRange::Range::Range(int kind, uint32_t reference, int count): _kind(kind), _reference(reference), _count(count)
{
}

ReadRange::Range::Range(const DataType::BACnetDateTime& time, int count):
	_kind(RR_BY_TIME),
	_reference(0),
	_time(time),
	_count(count)
{
}

int ReadRange::Range::getKind() const
{
	return _kind;
}

// Counts only for a range by position or by sequence number; check getKind() first.
uint32_t ReadRange::Range::getReference() const
{
	return _reference;
}

const DataType::BACnetDateTime& ReadRange::Range::getTime() const
{
	return _time;
}

// Signed and passed on unchanged: a negative count asks for items back from the reference.
int ReadRange::Range::getCount() const
{
	return _count;
}

BACnet_Read_Range_Data& ReadRange::Range::get(BACnet_Read_Range_Data& data) const
{
	data.RequestType = _kind;
	// Only the member that belongs to the kind is written. With another kind Range stays as the
	// caller prepared it, which is all zero when called from encode.
	if (_kind == RR_BY_POSITION)
		data.Range.RefIndex = _reference;
	else if (_kind == RR_BY_SEQUENCE)
		data.Range.RefSeqNum = _reference;
	else if (_kind == RR_BY_TIME)
		data.Range.RefTime = _time;
	data.Count = _count;
	return data;
}

ReadRange::Range& ReadRange::Range::operator = (const BACnet_Read_Range_Data& data)
{
	_kind = data.RequestType;
	// The fields that do not belong to the new kind keep their old values. A range by position 7
	// that is assigned a range by time still has 7 in _reference, but the kind no longer points to
	// it.
	if (_kind == RR_BY_POSITION)
		_reference = data.Range.RefIndex;
	else if (_kind == RR_BY_SEQUENCE)
		_reference = data.Range.RefSeqNum;
	else if (_kind == RR_BY_TIME)
		static_cast<BACnet_DateTime&>(_time) = data.Range.RefTime;
	_count = data.Count;
	return *this;
}

ReadRange::ReadRange()
{
}

ReadRange::ReadRange(const DataType::BACnetObjectPropertyReference& reference, const Range& range):
	_reference(reference),
	_range(range)
{
}

ReadRange::ReadRange(const DataType::BACnetDeviceObjectPropertyReference& reference, const Range& range):
	_reference(reference),
	_range(range)
{
}

const DataType::BACnetObjectPropertyReference& ReadRange::getPropertyReference() const
{
	return _reference;
}

const ReadRange::Range& ReadRange::getRange() const
{
	return _range;
}

int ReadRange::encode(unsigned char invokeId, unsigned char* apdu) const
{
	BACnet_Read_Range_Data data{};
	_reference.get(data);
	_range.get(data);
	return rr_encode_apdu(apdu, invokeId, &data);
}

int ReadRange::encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const
{
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return encode(invokeId, apdu); }, false);
}

int ReadRange::decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId)
{
	// A request of just the 4 header octets returns 0 without reaching the parameter decoder, so 0
	// does not mean that a new range was stored.
	return decodeRequest(apdu, length, SERVICE_CONFIRMED_READ_RANGE, invokeId,
		[this](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size); });
}

int ReadRange::decodeServiceRequest(const unsigned char* parameters, unsigned int length)
{
	BACnet_Read_Range_Data data{};
	const int result = rr_decode_service_request(parameters, length, &data);
	// Both are replaced together or not at all, so reference and range come from the same request.
	if (result >= 0)
	{
		_reference = data;
		_range = data;
	}
	return result;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
