//
// TulGPIO_InputInterruptManager.h
//
// The process-wide worker that waits for edges on GPIO input pins.
//

#ifndef ZT_Peripherals_Bus_GPIO_TulGPIO_InputInterruptManager_INCLUDED
#define ZT_Peripherals_Bus_GPIO_TulGPIO_InputInterruptManager_INCLUDED

#include "Bus/GPIO/InterruptInfo.h"

#include "ZT_Utility/NotificationQueueWorker.h"

#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

class TulGPIO_InputInterruptManager: public ZT::Utility::NotificationQueueWorker
	/// Waits with poll() for edges on the value files of the configured input pins (sysfs reports an
	/// edge as urgent data, POLLPRI) and, for each pin whose edge occurred, puts an urgent READ of
	/// the pin's ports, flagged to be published as a COV event, into the queue of the bus manager
	/// that owns them. The pins may belong to any bus: a pin only triggers the read.
	///
	/// The list of interrupts is filled by addInterruptInfo() before the worker's thread runs and is
	/// then used by that thread alone. The worker looks at its own queue at least once per second;
	/// when it ends, it closes the value files and unexports the pins.
{
public:
	static const int MAX_BUF = 64;
		/// The most bytes read from a value file to acknowledge an edge.

	static const long WAIT_MS = 1000;
		/// The longest wait for edges between two looks at the queue.

	explicit TulGPIO_InputInterruptManager(Poco::NotificationQueue* queue);
		/// Serves queue (owned by the caller); no subscribers.

	~TulGPIO_InputInterruptManager() override;

	int addInterruptInfo(InterruptInfo& info);
		/// Configures the pin of info (configureInterrupt) and appends a copy to the list; the copy
		/// shares the value descriptor kept in info. Returns 0. Not to be called once run() started.

	void configureInterrupt(InterruptInfo& info);
		/// Unexports and exports the pin, makes it an input, sets its edge, keeps its value file
		/// open (read-only, non-blocking) and marks the state found there as not yet consumed. The
		/// results of these steps are not checked: a pin whose value file did not open never fires.

	void deconfigureInterrupts();
		/// Closes the value file of every interrupt and unexports its pin.

	int waitForInterrupt(long milliseconds);
		/// Waits at most that long for edges and requests the reads of the pins that had one, in
		/// list order; several edges of one pin give one request. Returns the poll() result: the
		/// number of pins with events, 0 when the time was up, -1 when poll() failed. A wait that a
		/// signal interrupts goes on for the rest of the time; a wait that fails closes the value
		/// files, which the following waits open again (consuming the state they find first), and
		/// sleeps out the rest of the time, so that a lasting failure cannot spin.

	void enqueReadRequest(const InterruptInfo& info) const;
		/// Puts an urgent READ of the interrupt's ports, with the COV-event flag and the time stamp
		/// of now, at the head of the owning bus manager's queue.

	void run() override;
		/// Reports the worker as started, then waits for edges until a STOP_RUNNING arrives, and
		/// deconfigures the interrupts on its way out.

private:
	enum ValueFile
		/// The state of an interrupt's value file.
	{
		VALUE_CLOSED,   /// Never opened, or closed for good: the pin reports no edges.
		VALUE_OPEN,     /// Open and waited on.
		VALUE_REOPEN    /// Closed after a failed wait; opened again at the next wait.
	};

	void closeValueFiles();

	std::vector<InterruptInfo> _interrupts;
	std::vector<ValueFile> _valueFiles;
		/// One entry per interrupt.
};

} } } } // namespace ZT::Peripherals::Bus::GPIO

#endif // ZT_Peripherals_Bus_GPIO_TulGPIO_InputInterruptManager_INCLUDED
