//
// KemTimeSync.h
//
// The time master role of the controller's Device object.
//

#ifndef ZT_BACnetServer_Objects_Device_KemTimeSync_INCLUDED
#define ZT_BACnetServer_Objects_Device_KemTimeSync_INCLUDED

#include "ZT_BACnet/DataType/BACnetRecipient.h"

#include <Poco/Clock.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {
namespace Object {
namespace Device {

class KemTimeSync
	/// Sends time synchronisation requests every Time_Synchronization_Interval minutes: first the
	/// controller's own clock is set from NTP (ntpdate-debian, on a thread of its own); when that
	/// succeeded, every Time_Synchronization_Recipient receives a TimeSynchronization with the local
	/// time and every UTC_Time_Synchronization_Recipient a UTCTimeSynchronization with the UTC time.
	///
	/// With Align_Intervals the periods start at the hour (intervals of whole hours) or at local
	/// midnight (intervals of whole days), shifted by Interval_Offset minutes.
	///
	/// Created, fed and destroyed by the Device object on the BACnet server thread; only the NTP run
	/// uses another thread, and it touches neither the recipients nor the protocol stack.
{
public:
	using Recipients = std::vector<ZT::BACnet::DataType::BACnetRecipient>;

	class TimeSource
		/// Where the synchronisation reads the time: the wall clock (UTC) and a monotonic clock.
		/// The default reads the system's clocks; tests put a source of their own in its place.
	{
	public:
		virtual ~TimeSource();

		virtual Poco::Timestamp now() const;
			/// The wall-clock time.

		virtual Poco::Clock::ClockVal monotonic() const;
			/// The monotonic clock in microseconds.

		static const TimeSource& system();
			/// The system's clocks.
	};

	class SyncSelfNTP: public Poco::Runnable
		/// One run of the system's NTP client, which sets the controller's clock: ntpdate-debian,
		/// looked up on the PATH and started with an argument vector (no shell). The run succeeds
		/// when the first line of its output ends in "offset <seconds> <unit>".
	{
	public:
		enum Result
			/// How the run ended.
		{
			RESULT_NOT_FINISHED = 0,
			RESULT_OFFSET_READ = 1, ///< Passing state of a successful run.
			RESULT_SUCCESS = 2,
			RESULT_FAILURE = 3
		};

		static const std::string NTP_COMMAND;
			/// "ntpdate-debian".

		explicit SyncSelfNTP(bool writeHardwareClock);
			/// With writeHardwareClock a successful run also writes the system time to the
			/// hardware clock (hwclock -w).

		~SyncSelfNTP() override;

		void start();
			/// Starts run() on the runnable's own thread.

		bool isRunning() const;
			/// True while the thread runs.

		void join();
			/// Waits for the thread to end; returns at once when it never started or was joined.

		void fail();
			/// Marks a run whose thread could not be started as failed.

		void run() override;
			/// Runs the command and reads its first output line (see parseOutputLine); the
			/// result is RESULT_FAILURE when the command cannot be started or prints nothing.

		int result() const;
			/// The Result; read it only after join().

		std::int64_t offset() const;
			/// The clock offset the command reported, in microseconds.

		static bool parseOutputLine(const std::string& line, std::int64_t& offsetMicroseconds);
			/// Splits the line at blanks (empty tokens skipped, tokens trimmed); true when the
			/// third token from the end is "offset" and the second from the end reads as a real
			/// number of seconds, which goes to offsetMicroseconds.

	private:
		bool _writeHardwareClock;
		int _result;
		std::int64_t _offset;
		Poco::Thread _thread;
		bool _started;
		bool _joined;
	};

	KemTimeSync(const Recipients& localRecipients, const Recipients& utcRecipients, unsigned interval,
	            bool alignIntervals, unsigned intervalOffset, const TimeSource& timeSource = TimeSource::system());
		/// Starts the synchronisation: interval (minutes, 0 for none), Align_Intervals and
		/// Interval_Offset (minutes). Sets the reference point and sends a Who-Is for every device
		/// recipient whose address the stack does not know yet. The time source must outlive the
		/// object.

	~KemTimeSync();
		/// Waits for a running NTP command to end.

	KemTimeSync(const KemTimeSync&) = delete;
	KemTimeSync& operator = (const KemTimeSync&) = delete;

	void tickSeconds(unsigned seconds);
		/// Called every second; the argument is not used (the clock is read). Starts the NTP run
		/// when a period is due and, once it ended, sends the requests (success) or waits for the
		/// next period (failure).

	void systemClockChanged(int delta);
		/// Called when the system clock jumped: realigns the reference point unless an NTP run is
		/// in progress. The delta is not used.

	bool setTimeSyncInterval(unsigned minutes);
		/// Sets Time_Synchronization_Interval and realigns the reference point. Returns true.

	bool setIntervalOffset(unsigned minutes);
		/// Sets Interval_Offset and realigns the reference point. Returns true.

	bool setAlignIntervals(bool align);
		/// Sets Align_Intervals and realigns the reference point. Returns true.

	bool setTsRecipients(const Recipients& recipients);
		/// Replaces the local-time recipients and binds them. Returns true.

	bool setTsUtcRecipients(const Recipients& recipients);
		/// Replaces the UTC recipients and binds them. Returns true.

	static bool bindRecipient(ZT::BACnet::DataType::BACnetRecipient& recipient);
		/// Makes a device recipient whose address the stack's address cache knows an address
		/// recipient and returns true; for an unknown device sends a Who-Is for exactly that
		/// instance and returns false. An address recipient returns true unchanged; a recipient
		/// that is neither returns false.

	static unsigned bindRecipients(const Recipients& recipients);
		/// Binds a copy of each recipient (the list keeps its device entries); the number that
		/// could not be bound.

	void timeSyncRecipients();
		/// Sends the requests: local recipients first, then UTC recipients, in list order.

	void timeSyncRecipient(const ZT::BACnet::DataType::BACnetRecipient& recipient, bool utc);
		/// Sends one request with the time now; a device recipient is sent to the address it is bound
		/// to at that moment (the list keeps the device) and is skipped while its address is unknown.

	void initLastTimeSync();
		/// Sets the reference point from which the next synchronisation falls due one interval
		/// later, aligned as Align_Intervals and Interval_Offset ask.

	Poco::Timestamp nextTimeSync() const;
		/// The wall-clock time at which the next synchronisation falls due.

	const Recipients& tsRecipients() const;
		/// The local-time recipients.

	const Recipients& tsUtcRecipients() const;
		/// The UTC recipients.

	unsigned timeSyncInterval() const;
		/// Time_Synchronization_Interval in minutes.

private:
	std::int64_t microsecondsSinceLastTimeSync() const;

	std::unique_ptr<SyncSelfNTP> _pSyncSelfNTP;
	Recipients _tsRecipients;
	Recipients _tsUtcRecipients;
	unsigned _interval;
	std::int64_t _intervalLength;
	bool _alignIntervals;
	unsigned _intervalOffset;
	Poco::Clock::ClockVal _lastTimeSync;
	const TimeSource& _timeSource;
};

} } } } } // namespace ZT::BACnet::Server::Object::Device

#endif // ZT_BACnetServer_Objects_Device_KemTimeSync_INCLUDED
