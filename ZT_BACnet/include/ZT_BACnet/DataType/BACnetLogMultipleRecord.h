//
// BACnetLogMultipleRecord.h
//
// One entry of a Trend Log Multiple: a time stamp and the data of all its references, a log status or a
// clock change.
//

#ifndef ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED
#define ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"

#include <Poco/Timestamp.h>

#include <vector>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetLogMultipleRecord: public BACnetComplex
	/// BACnetLogMultipleRecord (ASHRAE 135): timestamp [0] BACnetDateTime, then logData [1], the choice of
	/// log-status [0], log-data [1] (one datum per logged property, in the order of the references) or
	/// time-change [2]. The entries are kept as log records of which only the kind and the datum count:
	/// one of kind log status or time change, or one per reference of the data kinds (boolean to failure).
	/// The value container does not build it from a chain of values.
{
public:
	BACnetLogMultipleRecord();
		/// A record of now (to 10 ms) without entries.

	BACnetLogMultipleRecord(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Throws Poco::NotImplementedException: no chain of values makes one.

	~BACnetLogMultipleRecord() override;

	const Poco::Timestamp& getTimestamp() const;

	const Poco::Timestamp& setTimestamp(const Poco::Timestamp& timestamp);
		/// Stores the time stamp truncated to whole hundredths of a second and returns it.

	const std::vector<BACnetLogRecord>& getEntries() const;

	void setEntries(const std::vector<BACnetLogRecord>& entries);
		/// The entries: one log status or time change, or the data of the references in their order.

	int encode(unsigned char* buffer) const override;
		/// Writes the record; a data entry of a kind that has no log-data choice (any-value, none) is
		/// written as a null value. -1 for a record without entries.

	int decode(const unsigned char* buffer, unsigned int length) override;
		/// Reads a record. A negative result for malformed or truncated input, a time stamp that names no
		/// calendar time or an any-value datum; the record is then left as it was.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_LOG_MULTIPLE_RECORD.

private:
	int decodeParts(const unsigned char* buffer, unsigned int length);

	Poco::Timestamp _timestamp;
	std::vector<BACnetLogRecord> _entries;
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetLogMultipleRecord_INCLUDED
