//
// ReadRange.h
//
// The ReadRange request.
//

#ifndef ZT_BACnet_Service_ObjectAccess_ReadRange_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_ReadRange_INCLUDED

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/readrange.h>

#include <cstdint>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class ReadRange
	/// A ReadRange request: a range of the items of a list property (a trend log's buffer) by position,
	/// by sequence number or by time.
{
public:
	class Range
		/// Where the range starts and how many items it has.
	{
	public:
		Range();
			/// By position: kind 1, reference 0, count 1.

		Range(int kind, uint32_t reference, int count);
			/// By position (kind 1) or by sequence number (kind 2) from reference; a negative count reads
			/// backwards.

		Range(const DataType::BACnetDateTime& time, int count);
			/// By time (kind 4) from time.

		int getKind() const;
			/// 1 by position, 2 by sequence number, 4 by time.

		uint32_t getReference() const;
			/// The position or sequence number (kinds 1 and 2).

		const DataType::BACnetDateTime& getTime() const;
			/// The time (kind 4).

		int getCount() const;
			/// The number of items; negative reads backwards.

		BACnet_Read_Range_Data& get(BACnet_Read_Range_Data& data) const;
			/// Writes kind, reference (position or sequence number for kinds 1 and 2, the time for kind 4,
			/// nothing for other kinds) and count into the stack's record; returns data.

		Range& operator = (const BACnet_Read_Range_Data& data);
			/// Takes kind, reference and count of a decoded record.

	private:
		int _kind;
		uint32_t _reference;
		DataType::BACnetDateTime _time;
		int _count;
	};

	ReadRange();
		/// Creates a request of the default reference and range, to be filled by decode().

	ReadRange(const DataType::BACnetObjectPropertyReference& reference, const Range& range);
	ReadRange(const DataType::BACnetDeviceObjectPropertyReference& reference, const Range& range);
		/// Creates a request of the range of the property; the device part of a reference is dropped.

	const DataType::BACnetObjectPropertyReference& getPropertyReference() const;
		/// The property read.

	const Range& getRange() const;
		/// The range read.

	int encode(unsigned char invokeId, unsigned char* apdu) const;
		/// Writes the whole APDU at apdu (room for 1476 octets); the stack encoder's result.

	int encode(unsigned char invokeId, ZT::Utility::OctetBuffer& buffer, unsigned int offset) const;
		/// Writes the APDU at offset, keeping the octets before it.

	int decode(const unsigned char* apdu, unsigned int length, unsigned char& invokeId);
		/// Reads a whole request APDU: -1 for another PDU type or service, 0 for one without parameters,
		/// otherwise decodeServiceRequest() of the parameters.

	int decodeServiceRequest(const unsigned char* parameters, unsigned int length);
		/// Reads the property and the range; the stack decoder's result.

private:
	DataType::BACnetObjectPropertyReference _reference;
	Range _range;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_ReadRange_INCLUDED
