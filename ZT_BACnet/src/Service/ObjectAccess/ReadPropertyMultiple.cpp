//
// ReadPropertyMultiple.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultiple.h"

#include "../ApduBuffer.h"
#include "DecodeSupport.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/readpropmulti.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Collects read access specifications in the order they are added and encodes them as one
// ReadPropertyMultiple request. For the time of the call the list becomes a linked chain of the
// stack's records, which is released before encode returns.
ReadPropertyMultiple::ReadPropertyMultiple()
{
}

void ReadPropertyMultiple::addRAS(const DataType::ReadAccessSpecification& access)
{
	_readAccesses.push_back(access);
}

ReadPropertyMultiple::RASList::const_iterator ReadPropertyMultiple::beginRAS() const
{
	return _readAccesses.begin();
}

ReadPropertyMultiple::RASList::const_iterator ReadPropertyMultiple::endRAS() const
{
	return _readAccesses.end();
}

std::size_t ReadPropertyMultiple::sizeRAS() const
{
	return _readAccesses.size();
}

void ReadPropertyMultiple::clearRAS()
{
	_readAccesses.clear();
}

int ReadPropertyMultiple::encode(unsigned char invokeId, unsigned char* apdu, unsigned int maxLength) const
{
	// The check also keeps front() and begin() + 1 below valid. An empty list gives 0 and leaves
	// apdu untouched.
	if (_readAccesses.empty())
		return 0;
	// The stack takes the request as a chain of its read-access records: the first one here, the others
	// allocated and released with their property nodes by freeRAS().
	BACnet_Read_Access_Data first{};
	// last is the tail of the chain, where the next record is hung.
	BACnet_Read_Access_Data* last = &first;
	_readAccesses.front().get(first);
	// Starts at the second specification, as the first already sits in the local record. Three
	// specifications give first plus two allocated records, in list order.
	for (auto access = _readAccesses.begin() + 1; access != _readAccesses.end(); ++access)
	{
		last->next = new BACnet_Read_Access_Data{};
		last = last->next;
		access->get(*last);
	}
	// The result is kept in a variable because the chain must stay whole until the stack has read
	// it, and be released before the return.
	const int result = rpm_encode_apdu(apdu, maxLength, invokeId, &first);
	DataType::ReadAccessSpecification::freeRAS(first);
	return result;
}

int ReadPropertyMultiple::encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const
{
	// The raw overload takes its limit from the caller; here it is MAX_APDU.
	return encodeApdu(buffer, offset, [&](unsigned char* apdu) { return encode(invokeId, apdu, MAX_APDU); }, false);
}

int ReadPropertyMultiple::decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId)
{
	return decodeRequest(apdu, length, SERVICE_CONFIRMED_READ_PROP_MULTIPLE, invokeId,
		[this](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size); });
}

int ReadPropertyMultiple::decodeServiceRequest(const unsigned char*, unsigned int)
{
	return -1;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
