//
// ReadPropertyMultiple.h
//
// The ReadPropertyMultiple request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadPropertyMultiple_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadPropertyMultiple_INCLUDED

#include "ZT_BACnet/DataType/ReadAccessSpecification.h"
#include "ZT_Utility/OctetBuffer.h"

#include <vector>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadPropertyMultiple
	/// A ReadPropertyMultiple request: a list of objects with the properties to read from each. Requests
	/// of this service are built and sent here, not decoded.
{
public:
	using RASList = std::vector<DataType::ReadAccessSpecification>;

	ReadPropertyMultiple();
		/// Creates a request without read accesses.

	void addRAS(const DataType::ReadAccessSpecification& access);
		/// Appends a read access.

	RASList::const_iterator beginRAS() const;
	RASList::const_iterator endRAS() const;
	std::size_t sizeRAS() const;
		/// The read accesses, in request order.

	void clearRAS();
		/// Removes every read access.

	int encode(unsigned char invokeId, unsigned char* apdu, unsigned int maxLength) const;
		/// Writes the whole APDU at apdu, at most maxLength octets: 0 (nothing written) without
		/// read accesses, otherwise the stack encoder's result.

	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Writes the APDU (at most 1476 octets) at offset, keeping the octets before it.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId);
		/// Checks the header of a request APDU as ReadProperty::decode() does; the parameters are not read.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length);
		/// Not available: returns -1.

private:
	RASList _readAccesses;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadPropertyMultiple_INCLUDED
