//
// readrange.h
//
// ReadRange (clause 15.8): the request by position, by sequence number or by time, and its acknowledgement.
//

#ifndef BACnetStack_readrange_INCLUDED
#define BACnetStack_readrange_INCLUDED

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/strings.h>
#include <cstdint>

/// Kinds of ReadRange request (RequestType of the record).
#define RR_BY_POSITION 1
#define RR_BY_SEQUENCE 2
#define RR_BY_TIME 4
#define RR_READ_ALL 8

/// Bits of BACnetResultFlags (ResultFlags of the record).
#define RESULT_FLAG_FIRST_ITEM 0
#define RESULT_FLAG_LAST_ITEM 1
#define RESULT_FLAG_MORE_ITEMS 2

struct BACnet_Read_Range_Data
	/// The parameters of a ReadRange request and of its acknowledgement. The items travel encoded: a server
	/// writes them into application_data, a decoded acknowledgement points application_data at them.
{
	BACNET_OBJECT_TYPE object_type;     /// The object's type.
	uint32_t object_instance;           /// The object's instance number.
	BACNET_PROPERTY_ID object_property; /// The property (a list, such as a log buffer).
	uint32_t array_index;               /// The array element, or BACNET_ARRAY_ALL for the whole property.
	uint8_t* application_data;          /// The encoded items, or null.
	int application_data_len;           /// Octets of application_data.
	BACnet_Bit_String ResultFlags;      /// RESULT_FLAG_FIRST_ITEM, RESULT_FLAG_LAST_ITEM, RESULT_FLAG_MORE_ITEMS.
	int RequestType;                    /// RR_BY_POSITION, RR_BY_SEQUENCE, RR_BY_TIME or RR_READ_ALL.
	int Overhead;                       /// Octets of MAX_APDU that items may not use: the acknowledgement's own
	                                    /// octets and, in a server's handler, what the requester's smaller max
	                                    /// APDU leaves out. Items fit in MAX_APDU - Overhead octets.
	uint32_t ItemCount;                 /// Items in the acknowledgement.
	uint32_t FirstSequence;             /// Sequence number of the first item, when items have them.
	union
	{
		uint32_t RefIndex;              /// First position to read (by position).
		uint32_t RefSeqNum;             /// First sequence number to read (by sequence number).
		BACnet_DateTime RefTime;        /// Time to read from (by time).
	} Range;                            /// Where the range starts.
	int32_t Count;                      /// Items to read (an INTEGER16); negative reads backwards from the reference.
	BACNET_ERROR_CLASS error_class;     /// The error of a failed read.
	BACNET_ERROR_CODE error_code;       /// The error of a failed read.
};

/// Writes a ReadRange request APDU (confirmed, unsegmented, accepting MAX_APDU octets) of the RequestType:
/// by position (RefIndex, Count), by sequence number (RefSeqNum, Count), by time (RefTime, Count), or the
/// whole list (no range). BACNET_STATUS_ERROR for any other RequestType.
int rr_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Range_Data* data);

/// Reads the parameters of a ReadRange request: object, property, array index, RequestType with its range
/// and Count (RR_READ_ALL when no range is given), and Overhead, the most octets an acknowledgement of it
/// spends on anything but its items. The other members stay as they are. The octets consumed;
/// BACNET_STATUS_OUT_OF_RANGE, and the record unchanged, for a Count outside INTEGER16 (-32768 to 32767), so
/// that a range function may negate and add it freely; BACNET_STATUS_INVALID_ARRAY_INDEX, with the record filled
/// and the array index left at BACNET_ARRAY_ALL, for an array index sent as 4294967295; BACNET_STATUS_ERROR for
/// malformed parameters.
int rr_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Range_Data* data);

/// Writes a ReadRange acknowledgement APDU: object, property, array index, ResultFlags, ItemCount, the
/// items in application_data and, when ItemCount is not 0 and the request was by sequence number or by
/// time (RequestType), FirstSequence.
int rr_ack_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Range_Data* data);

/// Reads the parameters of a ReadRange acknowledgement: object, property, array index, ResultFlags,
/// ItemCount, FirstSequence (0 when absent) and the items' octets, to which application_data then
/// points (inside apdu). The other members stay as they are.
int rr_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Range_Data* data);

#endif // BACnetStack_readrange_INCLUDED
