//
// KemObjectTrendLogReadRange.cpp
//
// ReadRange of a trend log's buffer by position, by sequence number and by time.
//

#include "ZT_BACnetServer/Objects/KemObjectTrendLogBase.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/net/callbacks.h>

#include <algorithm>

namespace ZT {
namespace BACnet {
namespace Server {

using ZT::BACnet::DataType::BACnetLogRecord;

namespace
{
	// Upper limit in octets for the encoded records of one answer, before the requester's Overhead
	// is taken off.
	const int MAX_ANSWER = 1476;
	// The largest signed 32-bit value. Counts are worked out in 64 bits and must be cut to this
	// before they go back into the request.
	const std::int64_t COUNT_MAX = 2147483647;

	void setFlag(BACnet_Read_Range_Data& rr, std::uint8_t flag)
	{
		bitstring_set_bit(&rr.ResultFlags, flag, true);
	}

	std::int32_t clampCount(std::int64_t count)
	{
		return static_cast<std::int32_t>(std::min(count, COUNT_MAX));
	}
}

// _writeIdx is the slot written next, so the oldest record lies as many slots behind it as there
// are records. With 10 slots, 4 records and a write index of 2 that is (2 + 10 - 4) % 10 = 8.
// Adding the size first keeps the unsigned difference from going below zero.
std::uint32_t KemObjectTrendLogBase::oldestSlot() const
{
	const std::uint64_t size = _props.bufferSize;
	if (size == 0)
		return 0;
	const std::uint64_t count = std::min<std::uint64_t>(_props.recordCount, size);
	return static_cast<std::uint32_t>((_writeIdx + size - count) % size);
}

// The newest record has the total count as its number. With a total of 250 and 100 records kept,
// the oldest is number 151. After the total has wrapped the result wraps too: a total of 5 with 10
// records gives 4294967292.
std::uint32_t KemObjectTrendLogBase::firstSequenceNumber() const
{
	return _props.totalRecordCount + 1u - _props.recordCount;
}

// Position 1 is the oldest record. With the oldest in slot 8 of 10, position 3 is slot 0. The sum
// is formed in 64 bits, so it cannot overflow before the modulo. False means that the position
// holds no record.
bool KemObjectTrendLogBase::slotOfPosition(std::uint32_t position, std::uint32_t recordCount, std::uint32_t& slot) const
{
	const std::uint64_t size = _props.bufferSize;
	if (size == 0 || position == 0)
		return false;
	if (position > recordCount)
		return false;
	slot = static_cast<std::uint32_t>((oldestSlot() + position - 1ull) % size);
	return true;
}

bool KemObjectTrendLogBase::oneBaseBACnetArrayToZeroBaseArray(std::uint32_t position, std::uint32_t recordCount,
	BACnetLogRecord& record)
{
	std::uint32_t slot = 0;
	return slotOfPosition(position, recordCount, slot) && _pLogger->getLogRecord(slot, record);
}

// Returns the number of octets written to apdu or, without apdu, the number of records added to
// the vector. An empty log gives 0 items with all flags cleared.
int KemObjectTrendLogBase::readRangeHandler(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
	std::vector<BACnetLogRecord>* records, std::string*)
{
	// The flags are cleared here because the later steps only ever set them, and some of those
	// steps return without touching them.
	bitstring_init(&rr.ResultFlags);
	bitstring_set_bit(&rr.ResultFlags, RESULT_FLAG_FIRST_ITEM, false);
	bitstring_set_bit(&rr.ResultFlags, RESULT_FLAG_LAST_ITEM, false);
	bitstring_set_bit(&rr.ResultFlags, RESULT_FLAG_MORE_ITEMS, false);
	rr.ItemCount = 0;
	if (_props.recordCount == 0 || _props.bufferSize == 0)
		return 0;
	switch (rr.RequestType)
	{
	case RR_BY_POSITION:
	case RR_READ_ALL:
		return encodeByPosition(rr, apdu, records);
	case RR_BY_SEQUENCE:
		return encodeBySequence(rr, apdu, records);
	default:
		return encodeByTime(rr, apdu, records);
	}
}

// Adds one record to the answer. ItemCount and written change only once the record has been taken
// completely, so a failed call leaves the answer as it was.
KemObjectTrendLogBase::EmitResult KemObjectTrendLogBase::emitRecord(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
	std::vector<BACnetLogRecord>* records, std::uint32_t position, int& written)
{
	// A slot that cannot be read ends the answer: no record is made up in its place.
	std::uint32_t slot = 0;
	std::vector<BACnetLogRecord> entries;
	if (!slotOfPosition(position, _props.recordCount, slot) || !_pLogger->getLogRecords(slot, entries))
		return UNREADABLE;
	// A Trend Log Multiple's log status or clock change is its slot's first entry alone.
	const std::uint8_t kind = entries.front().getKind();
	if (kind == BACnetLogRecord::KIND_LOG_STATUS || kind == BACnetLogRecord::KIND_TIME_CHANGE)
		entries.resize(1);
	if (apdu)
	{
		// The budget is what the requester takes (Overhead counts the acknowledgement's own octets and what
		// a smaller max APDU of the requester leaves out); a record that does not fit whole ends the answer.
		std::uint8_t encoded[ZT::BACnet::DataType::BACnetComplex::MAX_ENCODING];
		int length;
		if (_pLogger->isSingle())
			length = entries.front().encode(encoded);
		else
		{
			ZT::BACnet::DataType::BACnetLogMultipleRecord multiple;
			multiple.setTimestamp(entries.front().getTimestamp());
			multiple.setEntries(entries);
			length = multiple.encode(encoded);
		}
		// With an Overhead of 20, 1456 octets are left for records. A negative Overhead counts as
		// zero and cannot raise the limit. A record that cannot be encoded is handled like one
		// that does not fit.
		if (length <= 0 || written + length > MAX_ANSWER - std::max(rr.Overhead, 0))
			return BUFFER_FULL;
		std::copy(encoded, encoded + length, apdu + written);
		written += length;
	}
	else
	{
		// The controller's own readers take a Trend Log Multiple's records as one log record per
		// reference, each with the record's time.
		records->insert(records->end(), entries.begin(), entries.end());
	}
	++rr.ItemCount;
	return EMITTED;
}

// Sends the records from first to last, both included, and stops early when one is unreadable or
// no longer fits. The three request forms all end here, so the result flags are set in one place.
int KemObjectTrendLogBase::emitRange(BACnet_Read_Range_Data& rr, std::uint8_t* apdu, std::vector<BACnetLogRecord>* records,
	std::uint32_t first, std::uint32_t last)
{
	int written = 0;
	std::uint32_t lastEmitted = 0;
	// The counter has 64 bits so that the loop also ends when last is the largest 32-bit value.
	for (std::uint64_t position = first; position <= last; ++position)
	{
		const EmitResult result = emitRecord(rr, apdu, records, static_cast<std::uint32_t>(position), written);
		if (result == BUFFER_FULL && rr.ItemCount == 0)
		{
			// Not even one record fits what the requester takes: an empty answer with MORE_ITEMS would
			// have it ask again for ever.
			rr.error_class = ERROR_CLASS_COMMUNICATION;
			rr.error_code = ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED;
			return BACNET_STATUS_ABORT;
		}
		// Only a full answer promises more items; an unreadable record ends the answer without
		// that flag.
		if (result == BUFFER_FULL)
			setFlag(rr, RESULT_FLAG_MORE_ITEMS);
		if (result != EMITTED)
			break;
		lastEmitted = static_cast<std::uint32_t>(position);
	}
	if (rr.ItemCount > 0)
	{
		// The last-item flag goes by the record really sent, not by the end asked for, so an
		// answer that was cut short does not claim to hold the newest record.
		if (first == 1)
			setFlag(rr, RESULT_FLAG_FIRST_ITEM);
		if (lastEmitted == _props.recordCount)
			setFlag(rr, RESULT_FLAG_LAST_ITEM);
	}
	return apdu ? written : static_cast<int>(rr.ItemCount);
}

int KemObjectTrendLogBase::encodeByPosition(BACnet_Read_Range_Data& rr, std::uint8_t* apdu, std::vector<BACnetLogRecord>* records)
{
	if (!apdu && !records)
		return 0;
	const std::int64_t recordCount = _props.recordCount;
	if (rr.RequestType == RR_READ_ALL)
	{
		// Reading everything becomes an ordinary range from position 1 over all records, and the
		// request is rewritten to match.
		rr.Range.RefIndex = 1;
		rr.Count = clampCount(recordCount);
	}
	std::int64_t index = rr.Range.RefIndex;
	std::int64_t count = rr.Count;
	if (count < 0)
	{
		// A negative count ends at the index: index 10 with count -4 selects 7 to 10. If that
		// would begin before position 1, the part that exists is taken: index 3 with count -5
		// becomes index 1 with count 3.
		const std::int64_t first = index + count + 1;
		if (first < 1)
		{
			count = index;
			index = 1;
		}
		else
		{
			index = first;
			count = -count;
		}
		// The request now holds the same range in ascending form, with a positive count.
		rr.Range.RefIndex = static_cast<std::uint32_t>(index);
		rr.Count = clampCount(count);
	}
	if (index < 1 || index > recordCount || count == 0)
		return 0;
	const std::int64_t last = std::min(index + count - 1, recordCount);
	return emitRange(rr, apdu, records, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(last));
}

// Turns the request into a first and last sequence number, cuts that range to the numbers in the
// log and converts the rest to positions. Either range may run across the 32-bit wrap, so each
// combination has its own case.
int KemObjectTrendLogBase::encodeBySequence(BACnet_Read_Range_Data& rr, std::uint8_t* apdu, std::vector<BACnetLogRecord>* records)
{
	if (!apdu && !records)
		return 0;
	if (rr.Count == 0)
		return 0;
	// Sequence numbers live in unsigned 32-bit arithmetic and wrap with the total record count.
	const std::uint32_t total = _props.totalRecordCount;
	const std::uint32_t firstSeq = firstSequenceNumber();
	const std::uint32_t reference = rr.Range.RefSeqNum;
	std::uint32_t begin;
	std::uint32_t end;
	if (rr.Count > 0)
	{
		begin = reference;
		end = reference + static_cast<std::uint32_t>(rr.Count) - 1u;
	}
	else
	{
		// The reference is the last number here: reference 100 with count -5 gives 96 to 100. The
		// count is negated in 64 bits because the smallest 32-bit value has no positive
		// counterpart.
		begin = reference - static_cast<std::uint32_t>(-static_cast<std::int64_t>(rr.Count)) + 1u;
		end = reference;
	}
	// A range whose end is smaller than its begin runs over the top of the 32-bit numbers and goes
	// on from 0.
	const bool requestWraps = end < begin;
	const bool logWraps = firstSeq > total;
	if (!requestWraps && !logWraps)
	{
		if (end < firstSeq || begin > total)
			return 0;
		begin = std::max(begin, firstSeq);
		end = std::min(end, total);
	}
	else
	{
		// Two wrapping ranges always share the numbers around the wrap.
		if (!(requestWraps && logWraps) && begin > total && end < firstSeq)
			return 0;
		// The request consists of an upper part from begin and a lower part up to end, while the
		// log is one piece. If the lower part ends before the log starts, only the upper part can
		// meet it; otherwise the selection starts with the oldest record.
		if (requestWraps && !logWraps)
		{
			if (end < firstSeq)
			{
				end = total;
				begin = std::max(begin, firstSeq);
			}
			else
			{
				begin = firstSeq;
				end = std::min(end, total);
			}
		}
		else if (logWraps && !requestWraps)
		{
			// The log lies in two parts here, from firstSeq upwards and from 0 to total. A begin
			// above total belongs to the upper part and is raised to its start if needed; any
			// other begin lies in the lower part, so the end is cut to total.
			if (begin > total)
			{
				if (begin < firstSeq)
					begin = firstSeq;
			}
			else
				end = std::min(end, total);
		}
		else
		{
			begin = std::max(begin, firstSeq);
			end = std::min(end, total);
		}
	}
	// Positions of the selected sequence numbers; a selection that does not lie in the log gives none.
	const std::uint32_t firstPosition = begin - firstSeq + 1u;
	// The difference is cut to 32 bits before it is widened, so that a selection across the wrap
	// keeps its true length.
	const std::uint64_t span = static_cast<std::uint32_t>(end - begin) + 1ull;
	if (firstPosition < 1 || firstPosition > _props.recordCount)
		return 0;
	const std::uint64_t lastPosition = std::min<std::uint64_t>(firstPosition + span - 1, _props.recordCount);
	rr.FirstSequence = begin;
	return emitRange(rr, apdu, records, firstPosition, static_cast<std::uint32_t>(lastPosition));
}

// A negative count takes records up to the newest one before the reference time, a positive count
// takes records from the oldest one after it. A record with exactly the reference time is not the
// anchor in either case. A record that cannot be read during the search gives an empty answer.
int KemObjectTrendLogBase::encodeByTime(BACnet_Read_Range_Data& rr, std::uint8_t* apdu, std::vector<BACnetLogRecord>* records)
{
	if (!apdu && !records)
		return 0;
	if (rr.Count == 0 || !ZT::BACnet::DataType::BACnetDateTime::namesCalendarTime(rr.Range.RefTime))
		return 0;
	const Poco::Timestamp reference = ZT::BACnet::DataType::BACnetDateTime::getTimestamp(rr.Range.RefTime);
	const std::int64_t recordCount = _props.recordCount;
	const std::uint64_t size = _props.bufferSize;
	const std::uint32_t oldest = oldestSlot();
	// Steps count from the oldest record, beginning with 0, and are mapped round the ring to
	// slots.
	auto readStep = [&](std::int64_t step, BACnetLogRecord& record) {
		return _pLogger->getLogRecord(static_cast<std::uint32_t>((oldest + static_cast<std::uint64_t>(step)) % size), record);
	};
	std::int64_t startPosition;
	std::int64_t count;
	std::uint32_t sequence;
	if (rr.Count < 0)
	{
		// Searches from the newest record backwards and lowers the sequence number with each step,
		// so that both describe the same record when the loop stops.
		std::int64_t i = recordCount - 1;
		sequence = _props.totalRecordCount;
		for (; i >= 0; --i, --sequence)
		{
			BACnetLogRecord record;
			if (!readStep(i, record))
				return 0;
			if (record.getTimestamp() < reference)
				break;
		}
		if (i < 0)
			return 0;
		// If the anchor is step 49, a count of -10 gives positions 41 to 50 and a sequence number
		// 9 lower than the anchor's. A count of -60 reaches past the oldest record and is cut to
		// the 50 that exist.
		const std::int64_t n = -static_cast<std::int64_t>(rr.Count);
		if (n - 1 > i)
		{
			sequence -= static_cast<std::uint32_t>(i);
			count = i + 1;
			startPosition = 1;
		}
		else
		{
			sequence -= static_cast<std::uint32_t>(n - 1);
			startPosition = i - (n - 1) + 1;
			count = n;
		}
	}
	else
	{
		std::int64_t i = 0;
		for (; i < recordCount; ++i)
		{
			BACnetLogRecord record;
			if (!readStep(i, record))
				return 0;
			if (record.getTimestamp() > reference)
				break;
		}
		if (i >= recordCount)
			return 0;
		// The step counts from 0 and the position from 1, while the sequence number is counted on
		// from that of the oldest record.
		startPosition = i + 1;
		sequence = firstSequenceNumber() + static_cast<std::uint32_t>(i);
		count = rr.Count;
	}
	const std::int64_t last = std::min(startPosition + count - 1, recordCount);
	rr.FirstSequence = sequence;
	return emitRange(rr, apdu, records, static_cast<std::uint32_t>(startPosition), static_cast<std::uint32_t>(last));
}

} } } // namespace ZT::BACnet::Server
