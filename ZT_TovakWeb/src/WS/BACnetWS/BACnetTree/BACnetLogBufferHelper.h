//
// BACnetLogBufferHelper.h
//
// Reads the log buffer of a trend log page by page for a GET of its log-buffer property.
//

#ifndef ZT_TovakWeb_BACnetLogBufferHelper_INCLUDED
#define ZT_TovakWeb_BACnetLogBufferHelper_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Core/Options.h"

#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetLogBufferHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// One read of a trend log's log-buffer, of the controller's own device or of a remote one.
	///
	/// Without a sequence-* or published-* option nothing is read: the answer is an empty,
	/// truncated list that tells the client how to ask. With them the bounds become ReadRange
	/// requests by sequence number or by time, read page after page until the device reports no
	/// more items. An answer carries at most max-results records (100 when the option is not
	/// given); a range with more records between its bounds is answered truncated.
{
public:
	static const int DEFAULT_MAX_RESULTS = 100;
		/// The records of an answer when the request gives no max-results.

	BACnetLogBufferHelper();
	~BACnetLogBufferHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
	Poco::NotificationQueue* getQueueResponse() const override;

	void getLogBuffer(const std::string& scope, int deviceId, unsigned objectType, unsigned objectInstance,
		const Options& options, BACnetObjectProperty& node, const std::string& userId);
		/// Fills node with the records that the options ask for, each a child named by its sequence
		/// number. Failures are shown on the node: error 3 for a published-* text that is no
		/// date-time, 9 when buffer-size or total-record-count cannot be read, 24 when a ReadRange
		/// fails (the records of earlier pages stay), 1025 with the exception's text when anything
		/// throws (no records).

	bool getBufferSize(const std::string& userId);
	bool getTotalRecordCount(const std::string& userId);
		/// Read buffer-size and total-record-count of the trend log into the members.

	bool setSequenceParameters(Range& range, unsigned first, unsigned firstAfter, unsigned last, unsigned lastBefore,
		BACnetObjectProperty& node);
		/// Makes range a read by sequence number between the bounds (0: not given); false when
		/// nothing is to be read. A range bounded on both sides with more records than the
		/// answer's limit reads the first ones up to the limit and marks the node truncated.

	bool setDateTimeParameters(Range& range, const std::string& ge, const std::string& gt, const std::string& le,
		const std::string& lt, BACnetObjectProperty& node, const std::string& userId);
		/// Makes range a read by time (one bound) or by the sequence numbers of the records at the
		/// bounds (both sides); false when nothing is to be read.

	ZT::BACnet::DataType::BACnetDateTime tryParseStringToBACnetDateTime(const std::string& text, bool& ok,
		BACnetObjectProperty& node, int offsetMs);
		/// Reads "year-month-day[T ]hour:minute:second" (a zone suffix is ignored: the time is the
		/// controller's local time) and adds offsetMs; error 3 on the node and ok false otherwise.

	unsigned getSequenceNr(const ZT::BACnet::DataType::BACnetDateTime& time, bool forward, BACnetObjectProperty& node,
		const std::string& userId);
		/// The sequence number of the first record after (forward) or the last record before time;
		/// 0 when there is none or the read failed.

	void useByTime(Range& range, const ZT::BACnet::DataType::BACnetDateTime& time, bool forward);
		/// Makes range a read by time from time, backwards unless forward.

	bool isSequenceNumberOutOfRange(unsigned n) const;
		/// Whether n (0: not given) lies outside the records the buffer still holds.

	static void paintErrorOnProperty(BACnetObjectProperty& node, int code);
		/// Shows the BACnet/WS error number and its text on the node, without comment.

	void getLogDeviceObjectProperty(int deviceId, unsigned objectType, unsigned objectInstance,
		BACnetObjectProperty& node, const std::string& userId);
		/// Fills node with the structured log-device-object-property of the trend log: the object,
		/// the property, the array index (when not "all") and the device; error 24 when it cannot be
		/// read.

	static void checkLogBuffer(std::vector<BACnetObjectProperty>& properties);
		/// Adds the empty, truncated "log-buffer" node to a trend log's property list that has none.

	void checkLogDeviceObjectProperty(int deviceId, unsigned objectType, unsigned objectInstance,
		BACnetObjectProperty& node, const std::string& userId);
		/// Replaces a log-device-object-property node that a property list could not represent
		/// (error 37) by the structured one.

	static bool markupLogProperty(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Answers a GET of a log-buffer or log-device-object-property: resolves the path's device
		/// (".self", ".this" or a number), object type, instance and property, reads the node and
		/// writes it. False, with nothing written, when the path names no such property.

	static bool isLogProperty(const std::string& property);
		/// Whether the property name is log-buffer or log-device-object-property.

protected:
	virtual int readRange(const ZT::BACnet::Client::DataPropertyKey& key, const Range& range, ReadRangeResult& result,
		ZT::BACnet::DataError& error, const std::string& userId);
		/// One ReadRange through the BACnet client (ServiceHelper::syncRR): 1 on success.

	virtual int readProperty(const ZT::BACnet::Client::DataPropertyKey& key, ZT::BACnet::ValueContainer& value,
		ZT::BACnet::DataError& error, const std::string& userId);
		/// One ReadProperty through the BACnet client (ServiceHelper::syncRP): 1 on success.

	void readPages(const ZT::BACnet::Client::DataPropertyKey& key, Range range, BACnetObjectProperty& node,
		std::vector<BACnetObjectProperty>& records, const std::string& userId);
		/// Reads the range page after page into records, in sequence order, at most |count| of
		/// them. Reading ends when the device reports no more items, when the count is reached,
		/// when a page brings no item (no progress), or with error 24 when a request fails.

private:
	bool readUnsigned(BACNET_PROPERTY_ID property, unsigned& value, const std::string& userId);
	bool readFromTime(Range& range, const ZT::BACnet::DataType::BACnetDateTime& time, bool forward,
		BACnetObjectProperty& node, const std::string& userId);
	void printDebug(const ZT::BACnet::Client::DataPropertyKey& key, const Range& range) const;

	std::string _scope;
	int _deviceID;
	unsigned _objectTypeId;
	unsigned _objectInstance;
	unsigned _bufferSize;
	unsigned _totalRecordCount;
	int _maxResults;
		/// The most records of this answer: max-results, or DEFAULT_MAX_RESULTS.
	bool _debug;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetLogBufferHelper_INCLUDED
