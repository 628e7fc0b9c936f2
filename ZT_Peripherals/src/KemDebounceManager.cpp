//
// KemDebounceManager.cpp
//

#include "KemDebounceManager.h"

#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/AutoPtr.h>
#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <iostream>
#include <map>

namespace ZT {
namespace Peripherals {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;
using ZT::Utility::Notification;

namespace
{
	// Loads the binary inputs of one controller at construction, then follows their raw levels in
	// run(). Each pass first advances the running debounces by the time waited, then takes in the
	// new sample, and finally sleeps for the shortest rest. Per port, unstableBits holds the last
	// raw byte and stableBits the accepted one; comparing a sample with both tells which bits have
	// an edge and which need a debounce. Pulses are judged on raw edges, independently of the
	// debounce. The select list must match the into() order in dbGetAndInitialize(), and the sort
	// by port and bit keeps each port's inputs in bit order.
	const char* const SQL_BINARY_INPUTS =
		"SELECT a.id_dv_port,a.bit_nr,a.active_pulse_state,a.max_debounce_micros,a.min_pulse_length_micros FROM dv_bi a,"
		"dv_port b,dv_device c,dv_bus d WHERE a.id_dv_port=b.id_dv_port AND b.id_dv_device=c.id_dv_device AND c.id_dv_bus=d.id_dv_bus "
		"AND d.enabled<>0 AND c.enabled=1 AND c.template=0 AND b.enabled<>0 AND d.id_dv_controller=? ORDER BY 1,2";

	// The placeholders are the parent port, the same port again to exclude one that is its own
	// parent, and the bit offset. With several matching children, LIMIT 1 without an order leaves
	// open which one is taken.
	const char* const SQL_SINGLE_BIT_CHILD =
		"SELECT id_dv_port FROM dv_port l WHERE id_dv_port_parent=? AND id_dv_port<>? AND (SELECT value FROM dv_x_property_value "
		"WHERE id_dv_port=l.id_dv_port AND id_dv_x_property=103)=? AND (SELECT value FROM dv_x_property_value WHERE "
		"id_dv_port=l.id_dv_port AND id_dv_x_property=104)=1 LIMIT 1";

	// Waits are whole milliseconds and a wait below 1 means no limit, so a rest of 700
	// microseconds must not be cut to 0. Rests from 500 to 999 are raised to 1000, and smaller
	// ones count as expired.
	const long long ROUND_UP_MICROS = 500;
	const long long ONE_MILLISECOND_MICROS = 1000;

	KemDebounceManager::DataBinaryInput::Value bitValue(unsigned int byte, int bit)
	{
		// The shift binds tighter than the mask: byte 0x04 with bit 2 gives 1, hence on.
		return (byte >> bit & 1) != 0 ? KemDebounceManager::DataBinaryInput::VALUE_ON : KemDebounceManager::DataBinaryInput::VALUE_OFF;
	}

	// The low byte of a sample; false for a value that is no sample (an error or null value from a
	// read that failed), which must not be taken for contact states.
	bool rawByte(const DataPortValue& value, unsigned char& raw)
	{
		if (value.isNull || value.getValueType() == DataPortValue::VT_ERROR)
			return false;
		try
		{
			raw = static_cast<unsigned char>(value.getUInt32(true) & 0xFF);
			return true;
		}
		catch (const Poco::BadCastException&)
		{
			// A value that cannot be converted is skipped like an error value; other exceptions
			// pass through.
			return false;
		}
	}

	// Zero and negative values mean that there is no time to wait for. Starting from -1, the
	// candidates 3000, 0 and 1000 give 3000, 3000 and 1000.
	long long smallestPositive(long long current, long long candidate)
	{
		if (candidate <= 0)
			return current;
		return current <= 0 ? candidate : std::min(current, candidate);
	}
}

//
// DataBinaryInput
//

KemDebounceManager::DataBinaryInput::DataBinaryInput()
{
	reset();
}

void KemDebounceManager::DataBinaryInput::reset()
{
	bitNr = -1;
	activePulseState = VALUE_OFF;
	// processSample() recognizes the first sample of a port by this state.
	stableValue = VALUE_UNKNOWN;
	maxDebounceMicros = 0;
	minPulseLengthMicros = 0;
	debounceRemainingMicros = -1;
	idPortSingleBitChild = -1;
}

long long KemDebounceManager::DataBinaryInput::setDebounceWaitTime(const KemDebounceManager& worker, unsigned int idPort,
	const long long& ageMicros, Value target)
{
	// Replaces the rest of a debounce already running. With 5000 microseconds and a sample 1200
	// old, 3800 remain.
	debounceRemainingMicros = maxDebounceMicros;
	return debounceCheck(worker, idPort, ageMicros, target);
}

long long KemDebounceManager::DataBinaryInput::debounceCheck(const KemDebounceManager& worker, unsigned int idPort,
	const long long& elapsedMicros, Value target)
{
	if (debounceRemainingMicros <= 0)
		return -1;
	const long long rest = debounceRemainingMicros - elapsedMicros;
	if (rest >= ONE_MILLISECOND_MICROS)
	{
		debounceRemainingMicros = rest;
		return rest;
	}
	// A rest of 3800 gives a wait of 3 ms; about 800 are then left, which become 1000 and one more
	// wait of 1 ms.
	if (rest >= ROUND_UP_MICROS)
	{
		debounceRemainingMicros = ONE_MILLISECOND_MICROS;
		return ONE_MILLISECOND_MICROS;
	}
	debounceRemainingMicros = 0;
	// A contact that bounced back to its old level ends its debounce here without a notification.
	if (stableValue != target)
	{
		stableValue = target;
		notifyDitigalIO_StateChange(worker, idPort);
	}
	return 0;
}

void KemDebounceManager::DataBinaryInput::notifyDitigalIO_StateChange(const KemDebounceManager& worker, unsigned int idPort) const
{
	NotificationPortValue::Ptr pChange(new NotificationPortValue);
	pChange->action = Notification::DEBOUNCED_VALUE;
	DataPortValueWithId value(idPort);
	// The cast relies on bitNr being 0 to 7, which dbGetAndInitialize() checks; the -1 of reset()
	// would become 255.
	value.setOctetBit(static_cast<unsigned char>(bitNr), stableValue == VALUE_ON, false);
	pChange->ports.push_back(value);
	worker.enqueueNotification(pChange, false);
}

//
// DataBinaryInputs
//

KemDebounceManager::DataBinaryInputs::DataBinaryInputs()
{
	reset();
}

void KemDebounceManager::DataBinaryInputs::reset()
{
	inputs.clear();
	stableBits = 0xFF;
	unstableBits = 0xFF;
}

unsigned char KemDebounceManager::DataBinaryInputs::getStableBitValueChanges(unsigned char raw) const
{
	// A cleared bit marks a difference: raw 0x05 against stable 0x04 gives 0xFE, so bit 0 changed.
	// The cast drops the upper bits that the complement sets in the promoted int.
	return static_cast<unsigned char>(~(raw ^ stableBits));
}

unsigned char KemDebounceManager::DataBinaryInputs::getUnstableBitValueChanges(unsigned char raw) const
{
	return static_cast<unsigned char>(~(raw ^ unstableBits));
}

bool KemDebounceManager::DataBinaryInputs::getUnstableBitValue(int bit, bool inverted) const
{
	const bool on = (unstableBits >> bit & 1) != 0;
	return inverted ? !on : on;
}

void KemDebounceManager::DataBinaryInputs::setStableBit(int bit, DataBinaryInput::Value value)
{
	int stable = stableBits;
	// The upper byte selects the bit and the lower byte carries its level: for bit 2, on is 0x404
	// and off is 0x400. Other bits keep their state.
	DataPortValue::makeOctetRegisterValue(stable, (value == DataBinaryInput::VALUE_ON ? 0x101u : 0x100u) << bit);
	stableBits = static_cast<unsigned char>(stable);
}

KemDebounceManager::DataBinaryInput* KemDebounceManager::DataBinaryInputs::find(int bitNr)
{
	for (DataBinaryInput& input: inputs)
	{
		// If two rows name the same bit, the first one is used.
		if (input.bitNr == bitNr)
			return &input;
	}
	return nullptr;
}

// Expects to be called on raw edges only. An edge to the active level stores the start, and the
// edge away from it compares the duration: with a minimum of 20000, a period of 25000 microseconds
// is a pulse and one of 15000 is not.
bool KemDebounceManager::DataBinaryInputs::evaluatePulse(int bit, DataBinaryInput::Value raw, const Poco::Clock& sampleTime)
{
	DataBinaryInput* pInput = find(bit);
	if (!pInput || pInput->minPulseLengthMicros <= 0)
		return false;
	if (raw == pInput->activePulseState)
	{
		pInput->pulseStartClock = sampleTime;
		return false;
	}
	return sampleTime - pInput->pulseStartClock >= pInput->minPulseLengthMicros;
}

int KemDebounceManager::DataBinaryInputs::getIdPortSingleBitChild(int bitNr) const
{
	for (const DataBinaryInput& input: inputs)
	{
		if (input.bitNr == bitNr)
			return input.idPortSingleBitChild;
	}
	return -1;
}

long long KemDebounceManager::DataBinaryInputs::setDebounceWaitTime(const KemDebounceManager& worker, unsigned int idPort, int bit,
	const Poco::Clock& sampleTime, DataBinaryInput::Value target)
{
	DataBinaryInput* pInput = find(bit);
	if (!pInput)
		return -1;
	// The age includes the time the sample spent in the queue, so a late delivery does not
	// lengthen the debounce.
	return pInput->setDebounceWaitTime(worker, idPort, sampleTime.elapsed(), target);
}

long long KemDebounceManager::DataBinaryInputs::debounceCheckAllBits(const KemDebounceManager& worker, unsigned int idPort,
	const long long& elapsedMicros)
{
	long long smallest = -1;
	for (DataBinaryInput& input: inputs)
	{
		if (input.debounceRemainingMicros <= 0)
			continue;
		// The target is read from the last raw byte, so a debounce ends at the newest level even
		// if that changed after it started.
		const long long rest = input.debounceCheck(worker, idPort, elapsedMicros, bitValue(unstableBits, input.bitNr));
		// Keeps the port's stable byte in step with the input's own state.
		if (rest == 0)
			setStableBit(input.bitNr, input.stableValue);
		smallest = smallestPositive(smallest, rest);
	}
	return smallest;
}

//
// KemDebounceManager
//

KemDebounceManager::KemDebounceManager(unsigned int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_waitTime(-1)
{
	// Only avoids rehashing while loading; more ports are possible.
	_binaryInputs.reserve(64);
	dbGetAndInitialize(controllerId);
}

KemDebounceManager::~KemDebounceManager()
{
}

void KemDebounceManager::dbGetAndInitialize(unsigned int controllerId)
{
	// Throws if the database session has not been set up, before any statement uses it.
	poco_check_ptr(ZT::Utility::Data::pDB);
	const Poco::Clock loadTime;

	unsigned int idPort = 0;
	int bitNr = 0;
	int activePulseState = 0;
	Poco::Int64 maxDebounceMicros = 0;
	Poco::Int64 minPulseLengthMicros = 0;
	unsigned int boundController = controllerId;
	Poco::Data::Statement rows(*ZT::Utility::Data::pDB);
	// The statement keeps references to these variables, and the range limits each execute() to
	// one row, so every pass overwrites them with the next row.
	rows << SQL_BINARY_INPUTS, into(idPort), into(bitNr), into(activePulseState), into(maxDebounceMicros), into(minPulseLengthMicros),
		use(boundController), range(0, 1);

	_binaryInputs.clear();
	while (!rows.done())
	{
		// An empty result leaves the variables unchanged, so it must not be treated as a row.
		if (rows.execute() == 0)
			continue;
		// Only the low byte of a port value carries contacts; a bit outside it would fail the
		// publication of its state.
		if (bitNr < 0 || bitNr > 7)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDebounceManager: binary input on port " << idPort
				<< " bit " << bitNr << " left out: bit out of range" << std::endl;
			continue;
		}
		DataBinaryInput input;
		input.bitNr = bitNr;
		input.activePulseState = activePulseState != 0 ? DataBinaryInput::VALUE_ON : DataBinaryInput::VALUE_OFF;
		input.maxDebounceMicros = maxDebounceMicros < 0 ? 0 : maxDebounceMicros;
		input.minPulseLengthMicros = minPulseLengthMicros;
		// The first sample of a port does not evaluate pulses, so a period already active then is
		// measured from the load time.
		input.pulseStartClock = loadTime;

		// The child that covers this bit: bit offsets count from the most significant bit.
		int childPort = -1;
		// Bit 0 looks for offset 7, bit 7 for offset 0.
		int childOffset = 7 - bitNr;
		Poco::Data::Statement child(*ZT::Utility::Data::pDB);
		child << SQL_SINGLE_BIT_CHILD, into(childPort), use(idPort), use(idPort), use(childOffset), now;
		// Stays -1 if the query found no row.
		input.idPortSingleBitChild = childPort;

		// The first row of a port creates its entry, so every entry has at least one input.
		_binaryInputs[idPort].inputs.push_back(input);
	}
}

void KemDebounceManager::run()
{
	workerStarted();
	// No debounce runs yet, so the first wait has no limit.
	Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
	for (;;)
	{
		// Must come before the sample is processed: the waited time applies to debounces that ran
		// during the wait and would wrongly shorten one started by this sample.
		debounceCheckAll();
		if (pNf)
		{
			const NotificationPortValue* pSample = dynamic_cast<const NotificationPortValue*>(pNf.get());
			if (pSample)
			{
				// Port values with other actions are dropped.
				if (pSample->action == Notification::COV_EVENT || pSample->action == Notification::RESULT)
				{
					const long long started = processSample(*pSample);
					if (started > 0)
					{
						// At least 1, since a running debounce never reports less than 1000
						// microseconds.
						const int startedMs = static_cast<int>(started / 1000);
						_waitTime = _waitTime >= 1 ? std::min(_waitTime, startedMs) : startedMs;
					}
				}
			}
			else if (handleNotification(pNf))
			{
				return;
			}
		}
		// The start time matters for timed waits only; debounceCheckAll() ignores it otherwise.
		if (_waitTime >= 1)
			_lastWakeClock.update();
		pNf = waitDequeueNotification(_waitTime);
	}
}

// Compares each port with its last raw and its stable byte. Debounced states are published from
// within the loop, while the pulses of all ports are gathered into one notification sent at the
// end.
long long KemDebounceManager::processSample(const NotificationPortValue& sample)
{
	const Poco::Clock& sampleTime = sample.timeStamp;
	NotificationPortValue::Ptr pPulse;
	long long shortest = -1;

	for (const DataPortValueWithId& value: sample.ports)
	{
		const auto it = _binaryInputs.find(value.idPort);
		unsigned char raw = 0;
		if (it == _binaryInputs.end() || it->second.inputs.empty() || !rawByte(value, raw))
			continue;
		DataBinaryInputs& port = it->second;

		// The first input speaks for all, because the first sample sets every input of the port
		// together.
		if (port.inputs.front().stableValue == DataBinaryInput::VALUE_UNKNOWN)
		{
			for (DataBinaryInput& input: port.inputs)
			{
				// The first sample is accepted without debounce, and the state of each input is
				// published so that subscribers have a starting point.
				input.stableValue = bitValue(raw, input.bitNr);
				port.setStableBit(input.bitNr, input.stableValue);
				input.notifyDitigalIO_StateChange(*this, value.idPort);
			}
			port.unstableBits = raw;
			continue;
		}

		const unsigned char sameAsStable = port.getStableBitValueChanges(raw);
		const unsigned char sameAsRaw = port.getUnstableBitValueChanges(raw);
		// Both comparisons are needed: a bit that returns to its stable level matches stableBits,
		// yet its edge may end a pulse and must reach unstableBits.
		if (sameAsStable == 0xFF && sameAsRaw == 0xFF)
			continue;

		DataPortValueWithId pulseRegister(value.idPort, DataPortValue(DataPortValue::VT_UNSIGNED));
		pulseRegister.setValue(0u, DataPortValue::VT_UNSIGNED);
		std::vector<DataPortValueWithId> pulseChildren;
		bool pulsed = false;
		for (int bit = 0; bit < 8; ++bit)
		{
			const DataBinaryInput::Value level = bitValue(raw, bit);
			// The edge test comes first, because a repeated active level would otherwise restart
			// the pulse time with every sample.
			if ((sameAsRaw >> bit & 1) == 0 && port.evaluatePulse(bit, level, sampleTime))
			{
				pulsed = true;
				pulseRegister.setOctetBit(static_cast<unsigned char>(bit), true, true);
				const int idChild = port.getIdPortSingleBitChild(bit);
				if (idChild >= 0)
					pulseChildren.push_back(DataPortValueWithId(static_cast<unsigned int>(idChild)));
			}
			if ((sameAsStable >> bit & 1) == 0)
			{
				// The debounce always runs towards the level the bit has now: a sample that repeats
				// a new level keeps heading for it.
				const long long rest = port.setDebounceWaitTime(*this, value.idPort, bit, sampleTime, level);
				// Bits without an input return -1 and follow the raw level directly; 0 means the
				// sample was old enough for the debounce to have expired.
				if (rest <= 0)
					port.setStableBit(bit, level);
				else
					shortest = smallestPositive(shortest, rest);
			}
		}
		if (pulsed)
		{
			// Created with the first pulse, so a sample without pulses sends no PULSE
			// notification.
			if (!pPulse)
			{
				pPulse = new NotificationPortValue;
				pPulse->action = Notification::PULSE;
			}
			pPulse->ports.insert(pPulse->ports.end(), pulseChildren.begin(), pulseChildren.end());
			pPulse->ports.push_back(pulseRegister);
		}
		// Set after the comparisons above, which need the previous byte; later timed checks take
		// their target from it.
		port.unstableBits = raw;
	}

	if (pPulse)
		enqueueNotification(pPulse, false);
	return shortest;
}

void KemDebounceManager::debounceCheckAll()
{
	if (_waitTime < 1)
		return;
	// Measured once, so that all ports advance by the same amount.
	const long long elapsed = _lastWakeClock.elapsed();
	long long smallest = -1;
	for (auto& entry: _binaryInputs)
		smallest = smallestPositive(smallest, entry.second.debounceCheckAllBits(*this, entry.first, elapsed));
	// Cut down to whole milliseconds, 12500 to 12; the remainder is handled at the next wake.
	// Without a running debounce, -1 makes run() wait for a notification without limit.
	_waitTime = smallest > 0 ? static_cast<int>(smallest / 1000) : -1;
}

} } // namespace ZT::Peripherals
