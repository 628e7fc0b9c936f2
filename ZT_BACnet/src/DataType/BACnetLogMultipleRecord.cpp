//
// BACnetLogMultipleRecord.cpp
//

#include "ZT_BACnet/DataType/BACnetLogMultipleRecord.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

// Holds one time stamp with a list of log entries and converts them to and from BACnet's tagged
// octets. On encoding, the kind of the first entry selects the form: a single log status, a single
// time change or a list of data. Decoding reads the same forms into a copy through decodeParts(),
// which replaces the record on success. The content of an entry is left to the encodeDatum() and
// decodeDatum() of BACnetLogRecord, which need the entry's kind set first.
const unsigned char TIMESTAMP_TAG = 0;
const unsigned char LOG_DATA_TAG = 1;

// The choices of logData.
const unsigned char CHOICE_LOG_STATUS = 0;
// The same number as LOG_DATA_TAG but one level deeper, so a list begins with two opening tags 1
// in a row.
const unsigned char CHOICE_LOG_DATA = 1;
const unsigned char CHOICE_TIME_CHANGE = 2;

// The choices of one log-data element are numbered one below the kinds of a log record (boolean [0] is
// kind 1, ..., failure [7] is kind 8, any-value [8] is kind 10, which has no datum).
const unsigned char LAST_DATA_CHOICE = BACnetLogRecord::KIND_FAILURE - 1;

// True for the kinds that may stand in a list; log status and time change are choices of their
// own.
bool isDataKind(unsigned char kind)
{
	return kind >= BACnetLogRecord::KIND_BOOLEAN && kind <= BACnetLogRecord::KIND_FAILURE;
}

} // namespace

BACnetLogMultipleRecord::BACnetLogMultipleRecord()
{
	// A default Poco::Timestamp is the current time; setTimestamp() cuts it to hundredths.
	setTimestamp(Poco::Timestamp());
}

BACnetLogMultipleRecord::BACnetLogMultipleRecord(const DataApplicationValue&, const DataApplicationValue**)
{
	throw Poco::NotImplementedException();
}

BACnetLogMultipleRecord::~BACnetLogMultipleRecord()
{
}

const Poco::Timestamp& BACnetLogMultipleRecord::getTimestamp() const
{
	return _timestamp;
}

const Poco::Timestamp& BACnetLogMultipleRecord::setTimestamp(const Poco::Timestamp& timestamp)
{
	// Integer division cuts to hundredths of a second, the resolution of a BACnet time: 1234567
	// microseconds become 1230000.
	_timestamp = Poco::Timestamp(timestamp.epochMicroseconds() / 10000 * 10000);
	return _timestamp;
}

const std::vector<BACnetLogRecord>& BACnetLogMultipleRecord::getEntries() const
{
	return _entries;
}

void BACnetLogMultipleRecord::setEntries(const std::vector<BACnetLogRecord>& entries)
{
	_entries = entries;
}

int BACnetLogMultipleRecord::encode(unsigned char* buffer) const
{
	using ComplexSupport::at;

	// The choice is taken from the first entry, so an empty record has no encoding.
	if (_entries.empty())
		return -1;
	BACnetDateTime dateTime;
	dateTime.setTimestamp(_timestamp);
	int length = bacapp_encode_context_datetime(buffer, TIMESTAMP_TAG, &dateTime);
	length += encode_opening_tag(at(buffer, length), LOG_DATA_TAG);
	const BACnetLogRecord& first = _entries.front();
	// A log status or a time change stands alone: entries behind the first are not written.
	if (first.getKind() == BACnetLogRecord::KIND_LOG_STATUS)
		length += first.encodeDatum(at(buffer, length), CHOICE_LOG_STATUS);
	else if (first.getKind() == BACnetLogRecord::KIND_TIME_CHANGE)
		length += first.encodeDatum(at(buffer, length), CHOICE_TIME_CHANGE);
	else
	{
		length += encode_opening_tag(at(buffer, length), CHOICE_LOG_DATA);
		for (const BACnetLogRecord& entry: _entries)
		{
			// The tag is one below the kind, so a real of kind 2 gets tag 1. Another kind is
			// written as a null, which keeps the later entries at their positions.
			if (isDataKind(entry.getKind()))
				length += entry.encodeDatum(at(buffer, length), static_cast<unsigned char>(entry.getKind() - 1));
			else
				length += encode_context_null(at(buffer, length), BACnetLogRecord::KIND_NULL - 1);
		}
		length += encode_closing_tag(at(buffer, length), CHOICE_LOG_DATA);
	}
	length += encode_closing_tag(at(buffer, length), LOG_DATA_TAG);
	return length;
}

int BACnetLogMultipleRecord::decode(const unsigned char* buffer, unsigned int length)
{
	// Read into a copy, so that input that does not decode leaves no half-read record behind.
	BACnetLogMultipleRecord decoded(*this);
	const int result = decoded.decodeParts(buffer, length);
	if (result >= 0)
		*this = decoded;
	return result;
}

int BACnetLogMultipleRecord::decodeParts(const unsigned char* buffer, unsigned int length)
{
	Poco::Timestamp time;
	int position = ComplexSupport::decodeContextTimestamp(buffer, length, TIMESTAMP_TAG, time);
	if (position < 0)
		return position;
	setTimestamp(time);
	// The copy made by decode() still holds the old entries.
	_entries.clear();

	if (!decode_is_opening_tag_number(buffer + position, length - position, LOG_DATA_TAG))
		return -1;
	++position;
	uint8_t tag = 0;
	uint32_t lengthValue = 0;
	// Reads the datum of the kind behind the tag just read and appends it as an entry.
	auto takeEntry = [&](unsigned char kind) {
		BACnetLogRecord entry;
		// decodeDatum() chooses how to read by the kind, so it has to be set before.
		entry.setKind(kind);
		const int consumed = entry.decodeDatum(buffer + position, length - position, lengthValue);
		if (consumed >= 0)
		{
			position += consumed;
			_entries.push_back(entry);
		}
		return consumed;
	};
	// The position stays on this tag for now, because the tests for opening and closing tags below
	// look at the tag's own octet.
	int part = decode_tag_number_and_value(buffer + position, length - position, &tag, &lengthValue);
	if (part < 0)
		return part;
	if (tag == CHOICE_LOG_STATUS || tag == CHOICE_TIME_CHANGE)
	{
		// Both choices are primitive, so an opening or closing tag with their number is refused.
		if (decode_is_opening_tag(buffer + position, length - position)
			|| decode_is_closing_tag(buffer + position, length - position))
			return -1;
		position += part;
		part = takeEntry(tag == CHOICE_LOG_STATUS ? BACnetLogRecord::KIND_LOG_STATUS : BACnetLogRecord::KIND_TIME_CHANGE);
		if (part < 0)
			return part;
	}
	else if (tag == CHOICE_LOG_DATA && decode_is_opening_tag(buffer + position, length - position))
	{
		position += part;
		// A list that closes at once is accepted and leaves no entries.
		while (!decode_is_closing_tag_number(buffer + position, length - position, CHOICE_LOG_DATA))
		{
			// The input ended before the list was closed.
			if (static_cast<unsigned int>(position) >= length)
				return -1;
			part = decode_tag_number_and_value(buffer + position, length - position, &tag, &lengthValue);
			if (part < 0)
				return part;
			if (tag > LAST_DATA_CHOICE)
				return -1;
			// Only a failure is a constructed choice.
			const bool constructed = decode_is_opening_tag(buffer + position, length - position);
			// Tag 7 has to be an opening tag, and tags 0 to 6 must not be.
			if (constructed != (tag == LAST_DATA_CHOICE) || decode_is_closing_tag(buffer + position, length - position))
				return -1;
			position += part;
			part = takeEntry(static_cast<unsigned char>(tag + 1));
			if (part < 0)
				return part;
		}
		++position;
	}
	else
		return -1;
	if (!decode_is_closing_tag_number(buffer + position, length - position, LOG_DATA_TAG))
		return -1;
	// The result includes the closing tag just checked.
	return position + 1;
}

BACnetDataType BACnetLogMultipleRecord::getBACnetDataType() const
{
	return BACNET_DT_LOG_MULTIPLE_RECORD;
}

} } } // namespace ZT::BACnet::DataType
