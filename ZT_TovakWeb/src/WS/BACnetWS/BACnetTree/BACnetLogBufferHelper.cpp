//
// BACnetLogBufferHelper.cpp
//

#include "WS/BACnetWS/BACnetTree/BACnetLogBufferHelper.h"

#include "WS/BACnetWS/BACnetTree/BACnetGetHandlerHelper.h"
#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstBACnetHelper.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/ParseHelper.h"
#include "WS/WebLog.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include "bacnet-stack/names.h"

#include <Poco/LocalDateTime.h>
#include <Poco/NumberParser.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::Client::DataPropertyKey;
using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::WS::MarkupFactory;

namespace
{
	const char* const SOURCE = "src/WS/BACnetWS/BACnetLogBufferHelper";
	// Message numbers handed to Message2 for the log. They are separate from the ERROR_ codes
	// below, which are written into the answer node.
	const unsigned int DEF_LOG_BUFFER_READ = 3016;
	const unsigned int DEF_LOG_DEVICE_OBJECT_PROPERTY_READ = 3017;
	const unsigned int DEF_REQUEST_FAILED = 3041;
	const int SUCCESS = 1;
	// Turns the bit position into a mask, so that it can be tested directly against the flags of a
	// result.
	const unsigned char FLAG_MORE_ITEMS = 1u << RESULT_FLAG_MORE_ITEMS;
	const char THOUSANDS_SEPARATOR = ',';

	// These codes reach the client as decimal text in the error attribute of a node.
	// paintErrorOnProperty takes the matching text from Errors.
	const int ERROR_BAD_PARAMETER_SYNTAX = 3;
	const int ERROR_DATA_NOT_FOUND = 9;
	const int ERROR_COMMUNICATION_FAILED = 24;
	const int ERROR_INTERNAL = 1025;

	// The bounds of a time that includes its own instant are moved by one hundredth of a second,
	// the resolution of a BACnet time.
	const int OFFSET_INCLUSIVE_LOWER_MS = -10;
	// A read by time returns records strictly after or strictly before its reference, so an
	// inclusive bound has to step just past its own instant. For 10:00:00.00, "ge" asks from
	// 09:59:59.99 and "le" asks from 10:00:00.01.
	const int OFFSET_INCLUSIVE_UPPER_MS = 10;

	// The line is that of the caller, passed in as __LINE__, so that the log entry points at the
	// failed request and not at this helper.
	void logRequestFailure(const std::string& text, int line)
	{
		writeLog(ZT::Utility::Message2(DEF_REQUEST_FAILED, text, std::string(SOURCE), std::to_string(line)));
	}

	// Shared by the catch blocks that report to the client. Unlike paintErrorOnProperty it leaves
	// the comment of the node as it is and uses the exception's own text.
	void showException(BACnetObjectProperty& node, const std::exception& exception, int line)
		// An exception must not look like a success: error 0 writes no error attribute at all.
	{
		node.properties.error = std::to_string(ERROR_INTERNAL);
		node.properties.errorText = exception.what();
		logRequestFailure(exception.what(), line);
	}

	// Gives the type name and the instance joined by a comma without a space, the form used for
	// the identifiers in the children of getLogDeviceObjectProperty.
	std::string objectText(const ZT::BACnet::DataType::ObjectIdentifier& object)
	{
		return BACnetGetHandlerHelper::getObjectTypeName(object.getObjectType()) + "," + std::to_string(object.getInstance());
	}

	BACnetObjectProperty childNode(const std::string& name, int baseType, const std::string& value)
	{
		BACnetObjectProperty child;
		child.properties.name = name;
		child.properties.baseType = baseType;
		child.properties.value = value;
		return child;
	}

	std::vector<BACnetLogRecord> takeRecords(const BACnetLogBufferHelper::ReadRangeResult& result)
		// A list of primitive values carries no records; items of another constructed type throw
		// Poco::BadCastException.
	{
		std::vector<BACnetLogRecord> records;
		const ValueContainer& items = result.getItems();
		// The count is tested first, so an empty result gives an empty vector without its items
		// being looked at.
		if (result.getItemCount() > 0 && !items.isPrimitive())
			items.getValues(records);
		return records;
	}

}

// The identifiers and counters stay 0 until getLogBuffer fills them. The methods that read with
// these fields therefore depend on getLogBuffer having run first.
BACnetLogBufferHelper::BACnetLogBufferHelper():
	_deviceID(0),
	_objectTypeId(0),
	_objectInstance(0),
	_bufferSize(0),
	_totalRecordCount(0),
	_maxResults(DEFAULT_MAX_RESULTS),
	_debug(false)
{
	setWaitersPerDevice(BACNET_WAITERS_PER_DEVICE, staticBacnetDeviceIdentiferSelf);
}

BACnetLogBufferHelper::~BACnetLogBufferHelper() = default;

// The queue is shared through a static member of BaseHandlerHelper. This class only hands out the
// pointer and does not delete it.
Poco::NotificationQueue* BACnetLogBufferHelper::getQueueBACnetClient() const
{
	return BaseHandlerHelper::pQueueBACnetClient;
}

Poco::NotificationQueue* BACnetLogBufferHelper::getQueueResponse() const
{
	return BaseHandlerHelper::pQueueResponse;
}

// An empty user ID is passed on as a null pointer, not as an empty string. The return value must
// be compared with SUCCESS; details of a failure are in error.
int BACnetLogBufferHelper::readRange(const DataPropertyKey& key, const Range& range, ReadRangeResult& result,
	DataError& error, const std::string& userId)
{
	return syncRR(key, range, result, &error, userId.empty() ? nullptr : &userId);
}

int BACnetLogBufferHelper::readProperty(const DataPropertyKey& key, ValueContainer& value, DataError& error,
	const std::string& userId)
{
	return syncRP(key, value, &error, userId.empty() ? nullptr : &userId);
}

// Works in stages: describe the node, read the two counters, turn the bounds into a Range, then
// fetch the records page by page. The children are set only at the very end, so an exception on
// the way leaves the node with an error and without a partial list.
void BACnetLogBufferHelper::getLogBuffer(const std::string& scope, int deviceId, unsigned objectType,
	unsigned objectInstance, const Options& options, BACnetObjectProperty& node, const std::string& userId)
{
	BACnetObjectProperty::Properties& properties = node.properties;
	std::vector<BACnetObjectProperty> records;
	try
	{
		// readUnsigned, getSequenceNr and printDebug build their requests or output from these
		// fields, so they must be set before the first read.
		_scope = scope;
		_deviceID = deviceId;
		_objectTypeId = objectType;
		_objectInstance = objectInstance;
		_debug = options.debug;
		// A limit of zero or less counts as not given. The test of options.maxResults further down
		// adds a comment to the answer in the same case, so that the client learns which limit
		// applied.
		_maxResults = options.maxResults > 0 ? options.maxResults : DEFAULT_MAX_RESULTS;
		if (_debug)
		{
			std::cout << "_scope: " << _scope << "\n_deviceID: " << _deviceID << "\n_objectTypeId: " << _objectTypeId
				<< "\n_objectInstance: " << _objectInstance << std::endl;
		}
		writeLog(ZT::Utility::Message2(DEF_LOG_BUFFER_READ));

		// This is the state of a buffer that has not been read, the same as checkLogBuffer adds.
		// It is the whole answer when the request has no bounds.
		properties.baseType = MarkupFactory::BASE_LIST;
		properties.name = ConstBACnetHelper::LOG_BUFFER;
		properties.comment = ConstMarkupHelper::COMMENT_LOG_BUFFER;
		properties.truncated = true;

		// A sequence bound of 0 means "not given". If a request carries both sequence and time
		// bounds, the sequence bounds decide and the time bounds are not looked at.
		const bool bySequence = options.sequenceGe || options.sequenceGt || options.sequenceLe || options.sequenceLt;
		const bool byTime = !options.publishedGe.empty() || !options.publishedGt.empty() || !options.publishedLe.empty()
			|| !options.publishedLt.empty();
		if (!bySequence && !byTime)
			return;

		// Both counters are needed before any bound can be checked against what the buffer still
		// holds. If the size cannot be read, the record count is not requested.
		if (!getBufferSize(userId) || !getTotalRecordCount(userId))
		{
			paintErrorOnProperty(node, ERROR_DATA_NOT_FOUND);
			return;
		}
		if (_debug)
			std::cout << "_bufferSize: " << _bufferSize << "\n_totalRecordCount: " << _totalRecordCount << std::endl;

		// From here on records are really requested, so the marks of an unread buffer are taken
		// back. Later steps set them again if the answer gets cut.
		properties.comment.clear();
		properties.truncated = false;
		const DataPropertyKey key(static_cast<unsigned>(deviceId), static_cast<BACNET_OBJECT_TYPE>(objectType),
			objectInstance, PROP_LOG_BUFFER, static_cast<int>(BACNET_ARRAY_ALL));
		// Only the count of this range matters: it carries the limit into the two set...Parameters
		// methods. Whenever they return true they have replaced the kind and the reference, so
		// this position 0 is never sent.
		Range range(RR_BY_POSITION, 0, _maxResults);
		if (options.maxResults <= 0)
			properties.comment = ConstMarkupHelper::COMMENT_LOG_BUFFER_MAX_RESULTS + std::to_string(_maxResults);

		bool read = false;
		if (bySequence)
		{
			// The strict bounds are shifted to their neighbours, so "gt 100" becomes 101 and "lt
			// 50" becomes 49.
			const unsigned firstAfter = options.sequenceGt ? options.sequenceGt + 1 : 0;
			const unsigned lastBefore = options.sequenceLt > 1 ? options.sequenceLt - 1 : options.sequenceLt;
			read = setSequenceParameters(range, options.sequenceGe, firstAfter, options.sequenceLe, lastBefore, node);
		}
		else
		{
			read = setDateTimeParameters(range, options.publishedGe, options.publishedGt, options.publishedLe,
				options.publishedLt, node, userId);
		}
		// Either the node already carries an error, or the bounds select nothing that the buffer
		// holds. In the second case the answer is an empty list without an error.
		if (!read)
			return;
		if (_debug)
			printDebug(key, range);

		readPages(key, range, node, records, userId);
		// readPages delivers ascending sequence numbers whichever way it read, so the order is
		// turned only here and paging is not affected.
		if (options.reverse)
			std::reverse(records.begin(), records.end());
		properties.children = std::move(records);
	}
	catch (const std::exception& exception)
	{
		showException(node, exception, __LINE__);
	}
}

// The sign of the count gives the direction: positive reads towards newer records, negative
// towards older ones. The range is taken by value because it is moved on after each page until the
// count is used up, the device has no more items or a read fails.
void BACnetLogBufferHelper::readPages(const DataPropertyKey& key, Range range, BACnetObjectProperty& node,
	std::vector<BACnetObjectProperty>& records, const std::string& userId)
{
	const bool forward = range.getCount() >= 0;
	// What is still to be read, as a count of records.
	std::int64_t remaining = forward ? range.getCount() : -static_cast<std::int64_t>(range.getCount());
	std::vector<BACnetObjectProperty> collected;
	while (remaining > 0)
	{
		ReadRangeResult result;
		DataError error;
		// A failure in a later page does not discard the earlier ones: the loop ends, and the
		// records collected so far are returned together with the error.
		if (readRange(key, range, result, error, userId) != SUCCESS)
		{
			std::string text;
			logRequestFailure(error.getString(text), __LINE__);
			paintErrorOnProperty(node, ERROR_COMMUNICATION_FAILED);
			break;
		}
		const std::vector<BACnetLogRecord> taken = takeRecords(result);
		// The device reports only the number of the first record; the others are counted up from
		// it. With first 101 and three records the children are named 101, 102 and 103.
		const std::uint32_t first = static_cast<std::uint32_t>(result.getFirstSequence());
		std::vector<BACnetObjectProperty> page;
		page.reserve(taken.size());
		for (std::size_t i = 0; i < taken.size(); ++i)
		{
			BACnetObjectProperty child;
			child.properties.name = std::to_string(first + static_cast<std::uint32_t>(i));
			child.properties.baseType = MarkupFactory::BASE_SEQUENCE;
			child.properties.logRecords.push_back(taken[i]);
			page.push_back(std::move(child));
		}
		// A device that sends more than was asked for does not make the answer longer: the records
		// nearest the reference are kept.
		if (static_cast<std::int64_t>(page.size()) > remaining)
		{
			// A page is in ascending order, so the end nearest the reference depends on the
			// direction. With 3 remaining and 5 received, a forward read keeps the first 3 and a
			// backward read the last 3.
			if (forward)
				page.erase(page.begin() + remaining, page.end());
			else
				page.erase(page.begin(), page.end() - remaining);
		}
		// A backward read receives the older records later; they go in front so that the
		// records stay in sequence order.
		collected.insert(forward ? collected.end() : collected.begin(), std::make_move_iterator(page.begin()),
			std::make_move_iterator(page.end()));

		// Paging advances by the count the device reports, not by the size of the page, which may
		// have been shortened above.
		const unsigned itemCount = result.getItemCount();
		// Without this flag the device has delivered all it has for the request, even if fewer
		// records came than were asked for.
		if (!(result.getFlags() & FLAG_MORE_ITEMS))
			break;
		// More items announced but none delivered: asking again would bring the same answer.
		if (itemCount == 0)
		{
			node.properties.truncated = true;
			break;
		}
		// The signed 64-bit type lets this drop below zero when a device sends too much, and the
		// next test then ends the loop.
		remaining -= itemCount;
		if (remaining <= 0)
			break;
		const int count = static_cast<int>(forward ? remaining : -remaining);
		if (forward)
		{
			// After a read by time the paging goes on by sequence number, because repeating the
			// time would deliver the same records again. With first 101 and 20 items the next page
			// starts at 121.
			const std::uint32_t next = range.getKind() == RR_BY_TIME ? first + itemCount : range.getReference() + itemCount;
			range = Range(range.getKind() == RR_BY_TIME ? RR_BY_SEQUENCE : range.getKind(), next, count);
		}
		else
		{
			// The rest lies before the records received: by sequence number from the one before the
			// oldest received, or by position from the position before them.
			const std::uint32_t oldest = range.getKind() == RR_BY_POSITION ? range.getReference() - itemCount + 1 : first;
			// Nothing lies before number 1. Stopping here also keeps the reference below from
			// becoming 0 or wrapping around.
			if (oldest <= 1)
				break;
			// Example: a read by sequence from 100 with count -50 returns 81 to 100 and announces
			// more. Then 30 remain, the oldest is 81, and the next request is reference 80 with
			// count -30.
			range = Range(range.getKind() == RR_BY_TIME ? RR_BY_SEQUENCE : range.getKind(), oldest - 1, count);
		}
	}
	records = std::move(collected);
}

// Reads one property of the log object selected by the fields. A failed request and an exception
// both give false, and value then keeps its old content; the caller decides which error to show.
bool BACnetLogBufferHelper::readUnsigned(BACNET_PROPERTY_ID property, unsigned& value, const std::string& userId)
{
	try
	{
		ValueContainer read;
		DataError error;
		const DataPropertyKey key(static_cast<unsigned>(_deviceID), static_cast<BACNET_OBJECT_TYPE>(_objectTypeId),
			_objectInstance, property, static_cast<int>(BACNET_ARRAY_ALL));
		if (readProperty(key, read, error, userId) != SUCCESS)
			return false;
		value = read.getUInt();
		return true;
	}
	catch (const std::exception&)
	{
		return false;
	}
}

bool BACnetLogBufferHelper::getBufferSize(const std::string& userId)
{
	return readUnsigned(PROP_BUFFER_SIZE, _bufferSize, userId);
}

bool BACnetLogBufferHelper::getTotalRecordCount(const std::string& userId)
{
	return readUnsigned(PROP_TOTAL_RECORD_COUNT, _totalRecordCount, userId);
}

// The buffer holds the newest _bufferSize records. With a total of 1000 and a size of 100 these
// are 901 to 1000, so 900 and 1001 are out of range. 0 passes because it stands for a bound that
// is not given.
bool BACnetLogBufferHelper::isSequenceNumberOutOfRange(unsigned n) const
{
	if (n == 0)
		return false;
	// While the buffer has not overflowed, every number from 1 on is still held. This case must
	// come first, as the unsigned subtraction below would wrap around.
	if (_totalRecordCount <= _bufferSize)
		return n > _totalRecordCount;
	return n > _totalRecordCount || n <= _totalRecordCount - _bufferSize;
}

// Expects inclusive bounds, with 0 for one that is missing, and the limit as a positive count in
// range. On false the range is unchanged and must not be used for a read; no error is set here.
bool BACnetLogBufferHelper::setSequenceParameters(Range& range, unsigned first, unsigned firstAfter, unsigned last,
	unsigned lastBefore, BACnetObjectProperty& node)
{
	if (!first && !firstAfter && !last && !lastBefore)
		return false;
	if (isSequenceNumberOutOfRange(first) || isSequenceNumberOutOfRange(firstAfter) || isSequenceNumberOutOfRange(last)
		|| isSequenceNumberOutOfRange(lastBefore))
		return false;
	const unsigned lower = first ? first : firstAfter;
	if (!lower)
	{
		// Only an upper bound: the records up to and including it, read backwards.
		range = Range(RR_BY_SEQUENCE, last ? last : lastBefore, -range.getCount());
		return true;
	}
	// Crossed bounds select nothing. Equal bounds are allowed and select a single record.
	if ((last && last < lower) || (lastBefore && lastBefore < lower))
		return false;
	const unsigned upper = last ? last : lastBefore;
	if (!upper)
	{
		range = Range(RR_BY_SEQUENCE, lower, range.getCount());
		return true;
	}
	// Both sides bounded: every record between the bounds, but never more than one answer holds.
	const std::uint64_t span = static_cast<std::uint64_t>(upper) - lower + 1;
	// The note about the default limit, set by getLogBuffer, does not apply when the bounds
	// themselves end the read. It is written again below only if the limit really cuts the span.
	node.properties.comment.clear();
	// For 101 to 150 the span is 50. With a limit of 30 the count becomes 30, so 101 to 130 are
	// read and the answer is marked as truncated. Taking the minimum before the cast keeps the
	// value within int.
	int count = static_cast<int>(std::min<std::uint64_t>(span, static_cast<std::uint64_t>(_maxResults)));
	if (span > static_cast<std::uint64_t>(_maxResults))
	{
		node.properties.truncated = true;
		node.properties.comment = ConstMarkupHelper::COMMENT_LOG_BUFFER_MAX_RESULTS + std::to_string(_maxResults);
	}
	range = Range(RR_BY_SEQUENCE, lower, count);
	return true;
}

BACnetDateTime BACnetLogBufferHelper::tryParseStringToBACnetDateTime(const std::string& text, bool& ok,
	BACnetObjectProperty& node, int offsetMs)
{
	ok = true;
	try
	{
		// "2024-03-05T10:20:30" splits into six segments, year to second. Fewer than six is a
		// syntax error; further ones are ignored.
		const std::vector<std::string> segments = ParseHelper().splitString(text, "-T:Z+", true);
		if (segments.size() >= 6)
		{
			int fields[6];
			for (int i = 0; i < 6; ++i)
				fields[i] = Poco::NumberParser::parse(segments[static_cast<std::size_t>(i)], THOUSANDS_SEPARATOR);
			Poco::LocalDateTime local(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
			// Timespan counts in microseconds, hence the factor: -10 ms becomes -10000. Adding it
			// to the complete date and time carries over minutes, days and years correctly.
			if (offsetMs)
				local += Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(offsetMs) * 1000);
			BACnetDateTime dateTime;
			dateTime.setLocalDateTime(local);
			return dateTime;
		}
	}
	catch (const std::exception&)
	{
	}
	// Reached by text with too few segments and, through the empty catch block, by segments that
	// do not parse as numbers. The returned value is only a filler; callers must test ok first.
	ok = false;
	paintErrorOnProperty(node, ERROR_BAD_PARAMETER_SYNTAX);
	return BACnetDateTime();
}

// Finds the sequence number of the record next to a time by reading just one record: the first
// after it when forward, the last before it otherwise.
unsigned BACnetLogBufferHelper::getSequenceNr(const BACnetDateTime& time, bool forward, BACnetObjectProperty& node,
	const std::string& userId)
{
	try
	{
		const DataPropertyKey key(static_cast<unsigned>(_deviceID), static_cast<BACNET_OBJECT_TYPE>(_objectTypeId),
			_objectInstance, PROP_LOG_BUFFER, static_cast<int>(BACNET_ARRAY_ALL));
		ReadRangeResult result;
		DataError error;
		if (readRange(key, Range(time, forward ? 1 : -1), result, error, userId) != SUCCESS)
		{
			paintErrorOnProperty(node, ERROR_COMMUNICATION_FAILED);
			return 0;
		}
		// 0 means that no record lies on that side of the time. The failure paths return 0 too,
		// but they have put an error on the node.
		return result.getItemCount() ? static_cast<unsigned>(result.getFirstSequence()) : 0;
	}
	catch (const std::exception& exception)
	{
		showException(node, exception, __LINE__);
		return 0;
	}
}

// Keeps the size of the count and lets forward alone decide its sign, so the result does not
// depend on the sign the range had before.
void BACnetLogBufferHelper::useByTime(Range& range, const BACnetDateTime& time, bool forward)
{
	const int count = range.getCount() < 0 ? -range.getCount() : range.getCount();
	range = Range(time, forward ? count : -count);
}

bool BACnetLogBufferHelper::readFromTime(Range& range, const BACnetDateTime& time, bool forward,
	BACnetObjectProperty& node, const std::string& userId)
{
	// The record on the far side of the bound must exist and still be held by the buffer.
	const unsigned sequence = getSequenceNr(time, forward, node, userId);
	// Covers both a missing record and a failed read. In both cases the caller gets no range, and
	// only the failed read leaves an error.
	if (!sequence)
		return false;
	if (forward ? sequence > _totalRecordCount
		: _totalRecordCount > _bufferSize && sequence < _totalRecordCount - _bufferSize)
		return false;
	useByTime(range, time, forward);
	return true;
}

// A single-sided request is read by time directly. With bounds on both sides each time is first
// translated into a sequence number, since a read by time has one reference only and could not
// stop at the other end.
bool BACnetLogBufferHelper::setDateTimeParameters(Range& range, const std::string& ge, const std::string& gt,
	const std::string& le, const std::string& lt, BACnetObjectProperty& node, const std::string& userId)
{
	// One time bound with the shift and the direction that belong to it. The text is a reference
	// to the caller's string, so a Bound must not outlive this call.
	struct Bound
	{
		const std::string& text;
		int offsetMs;
		bool forward;
		unsigned sequence;
	} bounds[] = {
		{ge, OFFSET_INCLUSIVE_LOWER_MS, true, 0}, {gt, 0, true, 0},
		{le, OFFSET_INCLUSIVE_UPPER_MS, false, 0}, {lt, 0, false, 0},
	};
	const bool lower = !ge.empty() || !gt.empty();
	const bool upper = !le.empty() || !lt.empty();
	for (Bound& bound: bounds)
	{
		if (bound.text.empty())
			continue;
		bool ok = true;
		const BACnetDateTime time = tryParseStringToBACnetDateTime(bound.text, ok, node, bound.offsetMs);
		if (!ok)
			return false;
		// A bound without a partner on the other side is read by time from the bound itself.
		if (!(bound.forward ? upper : lower))
			return readFromTime(range, time, bound.forward, node, userId);
		// No step of one is needed for the strict bounds here: the read by time already skips a
		// record stamped with exactly that instant.
		bound.sequence = getSequenceNr(time, bound.forward, node, userId);
		if (!bound.sequence)
			return false;
	}
	// The array order ge, gt, le, lt matches the parameters of setSequenceParameters. If no record
	// lies between the two times, the lower bound finds, say, 113 and the upper one 112; these are
	// crossed bounds, and the result is empty.
	return setSequenceParameters(range, bounds[0].sequence, bounds[1].sequence, bounds[2].sequence, bounds[3].sequence,
		node);
}

// Replaces the comment with the error, so that a hint about limits does not stand next to a
// failure. The truncated mark and the children are left alone.
void BACnetLogBufferHelper::paintErrorOnProperty(BACnetObjectProperty& node, int code)
{
	node.properties.comment.clear();
	node.properties.error = std::to_string(code);
	node.properties.errorText = Errors::getTextForErrorNumber(code);
}

// Prints the first request only, as getLogBuffer calls it once before paging starts. Index and
// sequence number show the same reference; the request type tells which meaning applies.
void BACnetLogBufferHelper::printDebug(const DataPropertyKey& key, const Range& range) const
{
	std::string date;
	std::string time;
	const BACnetDateTime& reference = range.getTime();
	ZT::BACnet::DataType::Date::getString(reference.date, date);
	ZT::BACnet::DataType::Time::getString(reference.time, time);
	std::cout << "key.getDeviceIdentifier: "
		<< static_cast<std::uint32_t>(ZT::BACnet::DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE,
			static_cast<unsigned>(_deviceID)))
		<< "\nkey.getDeviceObjectInstance: " << _deviceID
		<< "\nkey.getObjectIdentifier: " << static_cast<std::uint32_t>(key)
		<< "\nkey.getObjectType: " << key.getObjectType()
		<< "\nkey.getObjectInstance: " << key.getInstance()
		<< "\nkey.getPropertyIdentifier: " << PROP_LOG_BUFFER
		<< "\nkey.getArrayIndex: " << BACNET_ARRAY_ALL
		<< "\nparams.requestType: " << range.getKind()
		<< " (RT_BY_POSITION=1, RT_BY_SEQUENCE=2, RT_BY_TIME=4, RT_READ_ALL=8, RT_ARRAY_OF_LISTS=16)"
		<< "\nparams.range.refIndex: " << range.getReference()
		<< "\nparams.range.refSeqNum: " << range.getReference()
		<< "\nparams.range.refTime: " << date << " " << time
		<< "\nparams.count: " << range.getCount() << std::endl;
}

// Works from its arguments alone and needs no earlier getLogBuffer call. Name and base type are
// set before the read, so that an error answer is still a named node.
void BACnetLogBufferHelper::getLogDeviceObjectProperty(int deviceId, unsigned objectType, unsigned objectInstance,
	BACnetObjectProperty& node, const std::string& userId)
{
	writeLog(ZT::Utility::Message2(DEF_LOG_DEVICE_OBJECT_PROPERTY_READ));
	node.properties.baseType = MarkupFactory::BASE_SEQUENCE;
	node.properties.name = bactext_property_name(PROP_LOG_DEVICE_OBJECT_PROPERTY);
	try
	{
		ValueContainer value;
		DataError error;
		const DataPropertyKey key(static_cast<unsigned>(deviceId), static_cast<BACNET_OBJECT_TYPE>(objectType),
			objectInstance, PROP_LOG_DEVICE_OBJECT_PROPERTY, static_cast<int>(BACNET_ARRAY_ALL));
		if (readProperty(key, value, error, userId) != SUCCESS)
		{
			std::string text;
			logRequestFailure(error.getString(text), __LINE__);
			node.properties.error = std::to_string(ERROR_COMMUNICATION_FAILED);
			node.properties.errorText = Errors::getTextForErrorNumber(ERROR_COMMUNICATION_FAILED);
			return;
		}
		ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference;
		value.getValue(reference);
		// The children are built aside and moved in at the end, so an exception during decoding
		// does not leave half a reference in the node.
		std::vector<BACnetObjectProperty> children;
		children.push_back(childNode(bactext_property_name(PROP_OBJECT_IDENTIFIER), MarkupFactory::BASE_OBJECT_IDENTIFIER,
			objectText(reference.getObjectIdentifier())));
		children.push_back(childNode(ConstBACnetBaseTypes::PROP_PROPERTY_IDENTIFIER, MarkupFactory::BASE_ENUMERATED,
			bactext_property_name(reference.getPropertyIdentifier())));
		// BACNET_ARRAY_ALL means that the reference is to the whole property, so there is no index
		// to show.
		if (reference.getArrayIndex() != BACNET_ARRAY_ALL)
			children.push_back(childNode(ConstBACnetBaseTypes::PROP_PROPERTY_ARRAY_INDEX, MarkupFactory::BASE_UNSIGNED,
				std::to_string(reference.getArrayIndex())));
		children.push_back(childNode(ConstBACnetBaseTypes::PROP_DEVICE_IDENTIFIER, MarkupFactory::BASE_OBJECT_IDENTIFIER,
			objectText(reference.getDeviceIdentifier())));
		node.properties.children = std::move(children);
	}
	catch (const std::exception& exception)
	{
		showException(node, exception, __LINE__);
	}
}

// Adds an unread log buffer to a property list that lacks one, without asking the device. A list
// that already has the entry is left unchanged, so repeated calls do not add it twice.
void BACnetLogBufferHelper::checkLogBuffer(std::vector<BACnetObjectProperty>& properties)
{
	for (const BACnetObjectProperty& property: properties)
	{
		if (property.properties.name == ConstBACnetHelper::LOG_BUFFER)
			return;
	}
	BACnetObjectProperty node;
	node.properties.name = ConstBACnetHelper::LOG_BUFFER;
	node.properties.baseType = MarkupFactory::BASE_LIST;
	node.properties.comment = ConstMarkupHelper::COMMENT_LOG_BUFFER;
	node.properties.truncated = true;
	properties.push_back(node);
}

void BACnetLogBufferHelper::checkLogDeviceObjectProperty(int deviceId, unsigned objectType, unsigned objectInstance,
	BACnetObjectProperty& node, const std::string& userId)
{
	// Errors are kept as decimal text, hence the comparison with a string. Nodes with another
	// error or with none are not touched.
	if (node.properties.error == "37")
		getLogDeviceObjectProperty(deviceId, objectType, objectInstance, node, userId);
}

// Returns false, with nothing written to the response, when a part of the path does not parse or
// the property is not one of the two log properties. Once the read has been tried it returns true,
// even if the node carries an error, because the reply has been written.
bool BACnetLogBufferHelper::markupLogProperty(const std::string& scope, const std::string& device,
	const std::string& objectType, const std::string& objectInstance, const std::string& property, Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& userId)
{
	unsigned deviceId = 0;
	unsigned instance = 0;
	BACNET_PROPERTY_ID propertyId = PROP_ALL;
	const BACNET_OBJECT_TYPE type = BACnetGetHandlerHelper::getObjectTypeIndex(objectType);
	if (!BACnetGetHandlerHelper::parseDeviceInstance(device, deviceId) || type == BACnetGetHandlerHelper::NO_OBJECT_TYPE
		|| !BACnetGetHandlerHelper::parseInstance(objectInstance, instance)
		|| !BACnetGetHandlerHelper::parseProperty(property, propertyId)
		|| (propertyId != PROP_LOG_BUFFER && propertyId != PROP_LOG_DEVICE_OBJECT_PROPERTY))
		return false;

	BACnetObjectProperty node;
	{
		// The inner block ends the helper's life before the reply is written; only the node is
		// needed from then on.
		BACnetLogBufferHelper helper;
		if (propertyId == PROP_LOG_BUFFER)
			helper.getLogBuffer(scope, static_cast<int>(deviceId), type, instance, options, node, userId);
		else
			helper.getLogDeviceObjectProperty(static_cast<int>(deviceId), type, instance, node, userId);
	}
	// Comments and error texts are attributes that the short JSON form leaves out.
	if (!node.properties.errorText.empty() || !node.properties.comment.empty())
		options.metadata = ConstBACnetHelper::CAT_ALL;
	DocumentReply::write(options, response, true, [&node](MarkupFactory& writer) { node.markup(writer, false, true); });
	return true;
}

// Applies the same test on the property as markupLogProperty, but without looking at device,
// object type or instance. A true result therefore does not promise that markupLogProperty will
// accept the request.
bool BACnetLogBufferHelper::isLogProperty(const std::string& property)
{
	BACNET_PROPERTY_ID propertyId = PROP_ALL;
	return BACnetGetHandlerHelper::parseProperty(property, propertyId)
		&& (propertyId == PROP_LOG_BUFFER || propertyId == PROP_LOG_DEVICE_OBJECT_PROPERTY);
}

} } } // namespace ZT::TovakWeb::BACnetWS
