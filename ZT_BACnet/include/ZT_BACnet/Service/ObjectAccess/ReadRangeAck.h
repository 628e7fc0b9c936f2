//
// ReadRangeAck.h
//
// The acknowledgement of a ReadRange request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadRangeAck_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadRangeAck_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/readrange.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadRangeAck
	/// A ReadRange acknowledgement: the property read, the result flags, the item count, the first
	/// sequence number and the items, typed by the property catalogue (log records of a trend log).
{
public:
	class Result
		/// What a ReadRange answers.
	{
	public:
		Result();
			/// No flags, no items, first sequence number 0, an answer by position, an empty container.

		Result(unsigned char flags, unsigned int itemCount, int firstSequence, int requestKind = RR_BY_POSITION);
			/// The flags (bit 0 first item, 1 last item, 2 more items), the item count, the first
			/// sequence number and the kind of the request answered (the kinds of ReadRange::Range: 1 by
			/// position, 2 by sequence number, 4 by time), with an empty container for the items.

		unsigned char getFlags() const;
		unsigned int getItemCount() const;
		int getFirstSequence() const;

		int getRequestKind() const;
			/// The kind of the request answered. A decoded acknowledgement tells only whether it carries a
			/// first sequence number: with one it reads as by sequence number (2), without as by position.

		const ValueContainer& getItems() const;
		ValueContainer& getItems();
			/// The items.

		int get(BACnet_Read_Range_Data& data) const;
			/// Writes the flags as a bit string of 3 bits, the item count, the request kind (the first
			/// sequence number is sent for answers by sequence number or by time that have items) and the
			/// items, encoded into the octets data's application_data points at (room for 1476). Returns
			/// the items' encoded length; -1 when the item count says 0 while items are held, or items
			/// while none are held.

	private:
		friend class ReadRangeAck;

		unsigned char _flags;
		unsigned int _itemCount;
		int _firstSequence;
		int _requestKind;
		ValueContainer _items;
	};

	ReadRangeAck();
		/// Creates an acknowledgement of the default reference and result, to be filled by decode().

	ReadRangeAck(const DataType::BACnetObjectPropertyReference& reference, const Result& result);
		/// Creates the acknowledgement of the property with the result.

	const DataType::BACnetObjectPropertyReference& getPropertyReference() const;
		/// The property read.

	const Result& getResult() const;
		/// The result.

	int encode(unsigned char invokeId, unsigned char* apdu) const;
		/// Writes the whole APDU at apdu (room for 1476 octets); the stack encoder's result, or -1 when the
		/// items do not encode.

	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Writes the APDU at offset, keeping the octets before it.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char* invokeId, DataError* error);
		/// Reads a whole acknowledgement APDU: -1 for another PDU type or service, 0 for one without
		/// parameters, otherwise decodeServiceRequest() of the parameters.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length, DataError* error);
		/// Reads the property, flags, count and first sequence number, and decodes the items with the
		/// catalogue's descriptor of the property. A negative result of the stack is returned as it is; an
		/// item count of 0 with items, or items missing behind a count, is -1 with the error SERVICES /
		/// INCONSISTENT_PARAMETERS; otherwise the item decoder's result, with its error in error (when not
		/// null).

private:
	DataType::BACnetObjectPropertyReference _reference;
	Result _result;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadRangeAck_INCLUDED
