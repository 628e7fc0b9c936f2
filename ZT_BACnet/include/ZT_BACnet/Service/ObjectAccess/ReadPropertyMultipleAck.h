//
// ReadPropertyMultipleAck.h
//
// The acknowledgement of a ReadPropertyMultiple request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadPropertyMultipleAck_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadPropertyMultipleAck_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/ReadAccessResult.h"
#include "ZT_Utility/OctetBuffer.h"

#include <vector>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadPropertyMultipleAck
	/// A ReadPropertyMultiple acknowledgement: per object the values read (typed by the property catalogue)
	/// or the errors answered. Acknowledgements are read here, not built.
{
public:
	using RARList = std::vector<DataType::ReadAccessResult>;

	ReadPropertyMultipleAck();
		/// Creates an acknowledgement without results.

	RARList::const_iterator beginRAR() const;
	RARList::const_iterator endRAR() const;
	std::size_t sizeRAR() const;
		/// The results, in the order of the acknowledgement.

	void clearRAR();
		/// Removes every result.

	int encode(unsigned char invokeId, unsigned char* apdu) const;
	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Not available: each returns -1 and writes nothing.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId, DataError* error);
		/// Reads a whole acknowledgement APDU: -1 for another PDU type or service, 0 for one without
		/// parameters, otherwise decodeServiceRequest() of the parameters.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError* error);
		/// Replaces the results by those of the parameters, one per object; the stack decoder's result.
		/// error is not used: a property that could not be read holds its error as its value.

private:
	RARList _results;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadPropertyMultipleAck_INCLUDED
