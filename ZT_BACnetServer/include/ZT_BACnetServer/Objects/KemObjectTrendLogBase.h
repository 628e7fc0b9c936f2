//
// KemObjectTrendLogBase.h
//
// What Trend Log and Trend Log Multiple objects share: sampling, the record ring and ReadRange.
//

#ifndef ZT_BACnetServer_KemObjectTrendLogBase_INCLUDED
#define ZT_BACnetServer_KemObjectTrendLogBase_INCLUDED

#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_BACnetServer/Objects/KemObject.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemLogger.h"

#include <Poco/Timestamp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectTrendLogBase: public KemObject, public ZT::BACnet::Client::ServiceHelper
	/// A trend log: samples properties of this controller's objects or of remote devices through the
	/// BACnet client (polled, triggered or, for a Trend Log, by COV subscription) and keeps the
	/// samples as log records in a ring of buffer-size slots in its storage, which peers read with
	/// ReadRange. Runs on the BACnet server thread only.
	///
	/// A sample that fails (an error answer, a failed request, or no answer within the poll
	/// time-out) becomes a failure record; the counts advance only for records the storage wrote.
	/// A Trend Log Multiple stores one BACnetLogMultipleRecord per poll, with the data of all its
	/// references in their order, and answers ReadRange with them; its references persist in
	/// bn_tl_instance_reference and, as the concatenated hexadecimal of their encodings, in
	/// log-device-object-property.
{
public:
	struct Properties
		/// The cached property values.
	{
		Properties();

		std::uint32_t bufferSize;
		bool trigger;
		std::uint32_t loggingType;
			/// 0 polled, 1 COV, 2 triggered.
		bool enable;
		std::uint32_t logInterval;
			/// Seconds.
		std::uint32_t intervalOffset;
			/// Seconds.
		bool alignIntervals;
		std::uint32_t totalRecordCount;
		std::uint32_t recordCount;
		bool stopWhenFull;
		std::uint32_t pulseConverterResetMode;
			/// Property 512: 0 off, 1 adjust-value := 0.0 before each read, 2 as 1 and the scale
			/// factor multiplied in.
		std::int32_t startTime;
		std::int32_t stopTime;
			/// Seconds since 1970; -1 when unspecified or missing.
		std::uint32_t windowFlags;
			/// Bit 0: start time unspecified; bit 1: stop time unspecified.
		std::uint32_t covResubscriptionInterval;
			/// Seconds; 0 when the object has no such property.
		float clientCovIncrement;
	};

	struct LrsRequestInfo
		/// One request of a poll.
	{
		std::uint32_t id;
		std::uint32_t deviceObjectInstance;
		std::int32_t writeAdjustValueIdx;
			/// The index of the adjust-value write sent just before this read; -1 for none.
		std::int32_t writeAdjustValueResult;
			/// 0 unanswered, 1 acknowledged, 2 failed.
	};

	enum LoggingType
	{
		LOGGING_POLLED = 0,
		LOGGING_COV = 1,
		LOGGING_TRIGGERED = 2
	};

	static const std::uint32_t POLL_TIMEOUT_MIN_S = 150;
		/// The least time a poll may stay unanswered before its samples are recorded as failures.

	KemObjectTrendLogBase(int idBnDeviceObject, int instance, bool single);
		/// Creates the object and its storage (single: one reference only).

	// KemObject operations.
	void tickSeconds(unsigned int elapsedSeconds, const Poco::Timestamp& now) override;
	int readRangeHandler(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::string* text = nullptr) override;
	void handlerResponseRPM(int invokeId, const std::vector<ZT::BACnet::Client::DataResponseRPM>& values) override;
	void handlerResponseSimpleAck(int invokeId, int service) override;
	void handlerResponseFail(int invokeId, const ZT::BACnet::DataError& error) override;
	void handlerResponseCOV(int invokeId, const ZT::BACnet::Client::DataResponseCOV& response) override;
	int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, std::string* text = nullptr) override;
	bool servedWithoutStoredRow(int propertyId) const override;
		/// Log_Buffer: the log holds its records itself, with or without a stored row of the property.
	bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value) override;
	void systemClockChanged(int change) override;
	bool setReliability(std::uint32_t reliability, bool force) override;
	void afterAllRetrieved() override;

	// Trend-log operations.
	Poco::NotificationQueue* getQueueBACnetClient() const override;
	Poco::NotificationQueue* getQueueResponse() const override;
	ZT::BACnet::DataType::BACnetDeviceObjectReference getDeviceObjectReferenceBACnetServer() const override;
	virtual bool isCovLoggingSupported() const = 0;
	virtual void initProperties();
	virtual int encodeByPosition(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records);
	virtual int encodeBySequence(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records);
	virtual int encodeByTime(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records);

	bool isEnabled();
		/// Whether the log records now: enable and the start and stop times.

	const Properties& getProperties() const;
	std::uint32_t getWriteIndex() const;
	const std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>& getPollingList() const;
	TrendLog::KemLogger& getLogger();

	bool appendLogRec(const ZT::BACnet::DataType::BACnetLogRecord& record);
		/// Stores the record in the next slot and advances the counts; false when it was not stored.

	bool appendEntries(const std::vector<ZT::BACnet::DataType::BACnetLogRecord>& entries);
		/// Stores the entries as the next slot's record (a Trend Log Multiple's one per reference) and
		/// advances the counts; false when it was not stored (also when no entry holds a datum).

protected:
	~KemObjectTrendLogBase() override;

	void init();
	void initLastPolledTimestamp();
	void evaluateStartTime();
	void evaluateStopTime();
	void fetchDeviceObjectPropertyValues(const Poco::Timestamp& now);
	LrsRequestInfo* findLrsRequestInfo(std::uint32_t id, int comingFrom);
	void logDataRecords(std::vector<ZT::BACnet::DataType::BACnetLogRecord>& records);
	void appendStatusRec(std::uint8_t status, bool flag);
	void enableLogger(bool enabled);
	void afterClearTrendLog();
	void subscribeCOV(bool cancel);
	void apduGatewaySetRefTime(bool startNow);
	bool oneBaseBACnetArrayToZeroBaseArray(std::uint32_t position, std::uint32_t recordCount,
		ZT::BACnet::DataType::BACnetLogRecord& record);
		/// Reads the record at the 1-based position; false when its slot cannot be read.

	bool writePropertyEnable(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyLogInterval(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyLoggingType(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyLogDeviceObjectProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyLogBuffer(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyRecordCount(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyStartTime(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyStopTime(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyStopWhenFull(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyAlignIntervals(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyIntervalOffset(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyTrigger(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyClientCOVIncrement(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);
	bool writePropertyCOVResubscriptionInterval(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);

private:
	enum EmitResult
	{
		EMITTED,
		BUFFER_FULL,
		UNREADABLE
	};

	EmitResult emitRecord(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::uint32_t position, int& written);
		/// Appends the record at the position to the answer.

	int emitRange(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::uint32_t first, std::uint32_t last);
		/// Emits the positions first to last, sets FIRST_ITEM, LAST_ITEM and MORE_ITEMS; the octets
		/// written (buffer mode) or the records appended.

	void applyReferences();
		/// Rebuilds the polling list from the storage's references; an open poll is dropped and a
		/// COV subscription moves to the new first reference.

	void closePoll();
		/// Forgets the requests of the current poll and clears the trigger.

	void timeOutPoll();
		/// Records the samples of an unanswered poll as failures and closes it.

	void followDeviceInstance();
		/// Moves the references to this device, the open poll and the COV subscription to the device's
		/// instance number when it has changed.

	ZT::BACnet::DataType::ObjectIdentifier ownDeviceIdentifier() const;
		/// The identifier of this log's device under its current instance number.

	void setPollingList(const std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>& references);
		/// Takes the references as the polling list; those without a device name this device.

	bool covRequestAnswered(std::uint32_t id);
		/// Whether the answer is that of the pending subscription or cancellation, which it then ends.

	std::string storedReferencesText() const;
		/// The storage's reference texts in the stored form of log-device-object-property.

	static std::vector<std::string> splitReferences(const std::string& stored);
		/// The reference texts of a Trend Log Multiple's stored log-device-object-property; the stored
		/// text alone when it does not read as references (the start-up then refuses it).

	bool slotOfPosition(std::uint32_t position, std::uint32_t recordCount, std::uint32_t& slot) const;
		/// The ring slot of the 1-based position; false without one.

	std::uint32_t oldestSlot() const;
		/// The slot of the oldest record. Record n (its sequence number) lies in slot (n - 1) mod buffer size,
		/// so the ring's place follows from the total record count alone, also after a purge, which keeps
		/// the total counting.
	std::uint32_t firstSequenceNumber() const;

	static ZT::BACnet::DataType::BACnetLogRecord gapRecord(const Poco::Timestamp& time);
		/// A log-interrupted record of the time: it stands where records were lost.

	void repairRecords(std::uint32_t kept);
		/// After the start found fewer sound records than the log counts (the storage kept them, in time
		/// order, in its first kept slots): puts them in the log's oldest places and marks every place
		/// beyond them with a log-interrupted record, so that the counts and the sequence numbers of the
		/// records left stay as they were.

	std::unique_ptr<TrendLog::KemLogger> _pLogger;
	Properties _props;
	std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference> _pollingList;
	Poco::Timestamp _lastPollTime;
	bool _lastEnabled;
	std::uint32_t _writeIdx;
	std::vector<ZT::BACnet::DataType::BACnetLogRecord> _pendingRecords;
	std::vector<LrsRequestInfo> _lrsRequests;
	std::uint32_t _outstandingRequests;
	std::uint64_t _pollAgeSeconds;
		/// Seconds (counted by the ticks) the open poll has waited for its answers.
	std::vector<bool> _followsDevice;
		/// Per polling-list entry: it named no device and so follows this device's instance number.
	std::uint32_t _covSubscriberProcessId;
	std::uint32_t _covCountdown;
	std::uint32_t _covRequestId;
	std::uint32_t _covCancelRequestId;
		/// The pending cancellation, kept apart so that a new subscription need not wait for it.
	bool _commitAtOnce;
	int _objectType;
		/// The object type, known from the start-up on (-1 before), for the destructor.
	int _deviceInstance;
		/// The parent device's instance, known from the start-up on, for the destructor (the parent
		/// may be gone by then).
	bool _mirrored;
		/// Whether the parent device lies behind the APDU gateway, known from the start-up on.

};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectTrendLogBase_INCLUDED
