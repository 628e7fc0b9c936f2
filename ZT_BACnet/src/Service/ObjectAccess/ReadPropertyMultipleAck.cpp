//
// ReadPropertyMultipleAck.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"

#include "DecodeSupport.h"

#include <bacnet-stack/readpropmulti.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Holds the results of a ReadPropertyMultiple acknowledgement, one entry for each object record
// received. Decoding lets the stack build a chain of records, copies each into the result list in
// the order received, and then frees the chain whether or not the copying throws.
ReadPropertyMultipleAck::ReadPropertyMultipleAck()
{
}

ReadPropertyMultipleAck::RARList::const_iterator ReadPropertyMultipleAck::beginRAR() const
{
	return _results.begin();
}

ReadPropertyMultipleAck::RARList::const_iterator ReadPropertyMultipleAck::endRAR() const
{
	return _results.end();
}

std::size_t ReadPropertyMultipleAck::sizeRAR() const
{
	return _results.size();
}

void ReadPropertyMultipleAck::clearRAR()
{
	_results.clear();
}

int ReadPropertyMultipleAck::encode(unsigned char, unsigned char*) const
{
	return -1;
}

int ReadPropertyMultipleAck::encode(unsigned char, ZT::Utility::OctetBuffer&, unsigned int) const
{
	return -1;
}

int ReadPropertyMultipleAck::decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId,
	DataError* error)
{
	return decodeAck(apdu, length, SERVICE_CONFIRMED_READ_PROP_MULTIPLE, invokeId,
		[&](const unsigned char* parameters, unsigned int size) { return decodeServiceRequest(parameters, size, error); });
}

int ReadPropertyMultipleAck::decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError*)
{
	BACnet_Read_Access_Data first{};
	const int result = rpm_ack_decode_service_request(parameters, length, &first);
	// Cleared before the result is looked at, so parameters that do not decode leave an empty
	// list, not the earlier answer. A header that decode refuses does not get this far and keeps
	// the old list.
	_results.clear();
	try
	{
		if (result > 0)
		{
			// A second pass over the same parameters, which gives one list of value octets per
			// record.
			const std::vector<std::vector<DataType::ReadAccessResult::ValueOctets>> octets =
				DataType::ReadAccessResult::valueOctets(parameters, length);
			std::size_t records = 0;
			for (const BACnet_Read_Access_Data* record = &first; record; record = record->next)
				++records;
			std::size_t index = 0;
			for (const BACnet_Read_Access_Data* record = &first; record; record = record->next, ++index)
			{
				_results.emplace_back();
				// Records and octet lists are matched by position, which is only sound when both
				// passes found the same number. With 3 records but 2 lists, each record is
				// assigned with a null pointer instead of a neighbour's octets.
				_results.back().assign(*record, octets.size() == records ? &octets[index] : nullptr);
			}
		}
	}
	catch (...)
	{
		// The chain is not owned by any object, so it has to be freed here before the exception
		// goes on.
		rpm_ack_free_all(&first);
		throw;
	}
	rpm_ack_free_all(&first);
	return result;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
