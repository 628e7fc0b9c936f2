//
// KemDebounceManager.h
//
// The worker that debounces binary inputs and measures pulses.
//

#ifndef ZT_Peripherals_KemDebounceManager_INCLUDED
#define ZT_Peripherals_KemDebounceManager_INCLUDED

#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Clock.h>
#include <Poco/NotificationQueue.h>

#include <unordered_map>
#include <vector>

namespace ZT {
namespace Peripherals {

class NotificationPortValue;

class KemDebounceManager: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Debounce Manager": turns the raw samples of ports that carry binary inputs
	/// (up to eight contacts in the low byte of a port value, one dv_bi row each) into debounced
	/// contact states and pulses for its subscribers:
	/// - DEBOUNCED_VALUE: one per contact that took a new stable state, an octet-register value
	///   with only that bit's mask bit set;
	/// - PULSE: one per sample in which contacts ended an active period of at least their minimum
	///   pulse length, a plain 8-bit value per port, preceded by null values of the single-bit
	///   child ports of the pulsing bits.
	/// Samples are the COV_EVENT and RESULT port values of the buses; the sample time is the
	/// notification's time stamp.
	///
	/// There is no timer thread: the worker sleeps in its queue for the shortest remaining
	/// debounce time and advances every running debounce by the time actually waited.
{
public:
	struct DataBinaryInputs;

	struct DataBinaryInput
		/// One dv_bi row: a contact on one bit of a port.
	{
		enum Value
		{
			VALUE_OFF = 0,
			VALUE_ON = 1,
			VALUE_UNKNOWN = 2   /// Before the first sample.
		};

		DataBinaryInput();
			/// As after reset().

		void reset();
			/// Bit -1, active level off, state unknown, no times, no debounce, no child.

		long long setDebounceWaitTime(const KemDebounceManager& worker, unsigned int idPort, const long long& ageMicros, Value target);
			/// Starts the debounce towards target with the full debounce time, minus the age of the
			/// sample; returns what debounceCheck returns.

		long long debounceCheck(const KemDebounceManager& worker, unsigned int idPort, const long long& elapsedMicros, Value target);
			/// Advances a running debounce: -1 when none runs, else the microseconds left (a rest of
			/// half a millisecond or more counts as one), or 0 when it expired; then the stable state
			/// becomes target, published when it changed.

		void notifyDitigalIO_StateChange(const KemDebounceManager& worker, unsigned int idPort) const;
			/// Publishes the stable state as DEBOUNCED_VALUE.

		int bitNr;
			/// The bit of the port value, 0 the least significant.

		Value activePulseState;
			/// The raw level of an active period.

		Value stableValue;
			/// The debounced state.

		long long maxDebounceMicros;
			/// How long a new raw level must hold; 0 accepts it at once.

		long long minPulseLengthMicros;
			/// The shortest active period that counts as a pulse; 0 or less: no pulses.

		Poco::Clock pulseStartClock;
			/// When the current active period began.

		long long debounceRemainingMicros;
			/// Time left before the raw level is accepted; 0 or less when no debounce runs.

		int idPortSingleBitChild;
			/// The single-bit child port that covers this bit, -1 if none.
	};

	struct DataBinaryInputs
		/// The binary inputs of one port.
	{
		DataBinaryInputs();
			/// As after reset().

		void reset();
			/// No inputs, both bytes 0xFF.

		unsigned char getStableBitValueChanges(unsigned char raw) const;
		unsigned char getUnstableBitValueChanges(unsigned char raw) const;
			/// The bits in which raw equals the stable, respectively the last raw byte (1 = same).

		bool getUnstableBitValue(int bit, bool inverted) const;
			/// A bit of the last raw byte, or its complement.

		void setStableBit(int bit, DataBinaryInput::Value value);
			/// Sets a bit of the stable byte.

		bool evaluatePulse(int bit, DataBinaryInput::Value raw, const Poco::Clock& sampleTime);
			/// Follows the active periods of the input on the bit; true when an active period of at
			/// least the minimum pulse length ended.

		int getIdPortSingleBitChild(int bitNr) const;
			/// The single-bit child port of the input on the bit, -1 if none.

		long long setDebounceWaitTime(const KemDebounceManager& worker, unsigned int idPort, int bit, const Poco::Clock& sampleTime,
			DataBinaryInput::Value target);
			/// Starts the debounce of the input on the bit; -1 when there is none.

		long long debounceCheckAllBits(const KemDebounceManager& worker, unsigned int idPort, const long long& elapsedMicros);
			/// Advances every running debounce of the port; returns the smallest time left, or -1.

		unsigned char stableBits;
			/// The debounced state of all eight bits; bits without input follow the raw value.

		unsigned char unstableBits;
			/// The raw low byte of the last sample.

		std::vector<DataBinaryInput> inputs;
			/// In bit order.

	private:
		DataBinaryInput* find(int bitNr);
	};

	KemDebounceManager(unsigned int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker on queue (owned by the caller) with a copy of the subscribers and
		/// reads the controller's binary inputs.

	~KemDebounceManager() override;

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING.

private:
	KemDebounceManager(const KemDebounceManager&) = delete;
	KemDebounceManager& operator=(const KemDebounceManager&) = delete;

	void dbGetAndInitialize(unsigned int controllerId);
		/// Reads the binary inputs; a row with a bit outside 0 to 7 is reported on the console and
		/// left out.

	long long processSample(const NotificationPortValue& sample);
		/// Debounces and pulses the values of one sample; returns the shortest debounce it started,
		/// or -1.

	void debounceCheckAll();
		/// Advances every running debounce by the time waited and recomputes the wait time.

	std::unordered_map<unsigned int, DataBinaryInputs> _binaryInputs;
		/// By port id.

	int _waitTime;
		/// How long run() waits for the next notification, in milliseconds; below 1 without limit.

	Poco::Clock _lastWakeClock;
		/// When the current timed wait began.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemDebounceManager_INCLUDED
