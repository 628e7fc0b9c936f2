//
// KemScanner.h
//
// The background scanner of a bus that finds its devices.
//

#ifndef ZT_Peripherals_Bus_KemScanner_INCLUDED
#define ZT_Peripherals_Bus_KemScanner_INCLUDED

#include "ZT_Peripherals/Entity/DvMBusDiscover.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>
#include <Poco/RefCountedObject.h>
#include <Poco/RunnableAdapter.h>
#include <Poco/Thread.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

class KemScanner: public Poco::RefCountedObject
	/// Finds the devices of a bus and reads their identity on a thread of its own, so that the bus
	/// manager goes on polling meanwhile, and records them as rows of dv_mbus_discover.
	///
	/// A pass is a scan (scanForDevices) or a details pass (getDeviceDetails); one runs at a time.
	/// The bus-specific work is done by the hooks of a subclass. The bus-access semaphore, shared
	/// with the bus manager, keeps the scanner's bus traffic apart from the manager's own: the
	/// details pass holds it for one device at a time.
	///
	/// Every pass that is not cancelled ends with one notification to the bus manager's queue when
	/// a command is stored: the command with code 7001 (done) or, after a details pass that
	/// configures, 1 (configure now).
	///
	/// The commands that start a pass run on the bus manager's thread, which the watchdog checks:
	/// they never wait for a running pass longer than JOIN_LIMIT_MS and refuse when it still runs.
{
public:
	enum
	{
		CMD_CONFIGURE = 1,        /// Command code: configure the chosen rows.
		CMD_PASS_DONE = 7001,     /// Command code: a scanner pass has ended.
		JOIN_LIMIT_MS = 3000      /// The longest a command on the bus thread waits for a running pass.
	};

	KemScanner(int idDvBus, Poco::NotificationQueue* busQueue);
		/// Idle; no semaphore, no command; the queue is the bus manager's own (not owned).

	virtual ~KemScanner();
		/// Cancels a running pass and waits for it to end. A subclass whose hooks may still run
		/// must be stopped before it is destroyed (cancelCmd(true)), as its bus manager does.

	void setBusAccessSemaphore(Poco::Event* pSemaphore);
		/// The bus manager's bus-access semaphore (not owned); a pass runs only when it is set.

	bool cmdScan(bool withDetails, bool withConfigure, NotificationPeripheralCommand* pNfPC);
		/// Starts a scan (followed by a details pass when withDetails, which marks rows with a
		/// template for configuration when withConfigure too); false when it was not started.

	bool cmdGetDetails(NotificationPeripheralCommand* pNfPC);
		/// Starts a details pass for the rows waiting for it, after a running pass has ended (but
		/// waiting at most JOIN_LIMIT_MS); false when it was not started.

	bool idleWithin(long limitMs);
		/// Waits at most limitMs for a running pass to end; true when none runs. Not from the
		/// scanner thread.

	void cancelCmd(bool join);
		/// Sets the cancel flag; with join, waits for a running pass to end.

	bool getCancelCmd();
	void resetCancelCmd();

	const std::string& getRefusal() const;
		/// Why the last start of a pass was refused (the console text); empty after a start.

protected:
	virtual bool detailsNeeded() const = 0;
		/// True when a scan finds only addresses and identity must be read device by device.

	virtual bool descBusManagerReady() = 0;
		/// True when the bus manager can serve the scanner now.

	virtual bool descPrepareForScanForDevices(NotificationPeripheralCommand* pNfPC);
		/// Prepares a scan; false refuses it. True here.

	virtual void descScanForDevices(std::vector<Entity::DvMBusDiscover>& found, Poco::Event* busAccess) = 0;
		/// Scans the bus and appends one row per device found (at least its address; scanners that
		/// need no details also the manufacturer, product name and version). A scanner that shares
		/// the line with its bus manager waits for busAccess around each use of the bus and sets it
		/// after. Should end early when getCancelCmd() is true.

	virtual int descGetDetailsFromDevice(Entity::DvMBusDiscover& row) = 0;
		/// Reads the identity of the row's device into its manufacturer, product name and version;
		/// 0 on success, any other value is an error code. Called with the bus-access semaphore held.

	bool okToRun(bool join);
	void run(void (KemScanner::*pass)(), NotificationPeripheralCommand* pNfPC);

	void scanForDevices();
	void getDeviceDetails();
		/// The two passes, run on the scanner thread.

	int dbAddEntity(Entity::DvMBusDiscover& row);
		/// Inserts the row for this bus unless a row of the bus has its address; the number of rows
		/// found (0 after an insert), or a negative result.

	int dbAddAddress(const std::string& address);
	void appendSentinelRow();
		/// Marks the end of a pass: the bus's one sentinel row (action -1) is replaced by a new one.

	bool setDefaultTemplate(Entity::DvMBusDiscover& row);
		/// Sets the row's template device from its manufacturer, product name and version.

	int _idDvBus;
	bool _withDetails;
	bool _withConfigure;

	struct ScannerThread
	{
		std::unique_ptr<Poco::RunnableAdapter<KemScanner>> _pRunnable;
		Poco::Thread _thread;
		Poco::Event* _pBusAccessSemaphore = nullptr;
		bool _joinPending = false;
			/// The thread was started and not joined yet (Poco refuses a second join).
	};
	ScannerThread _scannerThread;

	Poco::NotificationQueue* _pBusQueue;

private:
	void runPass();
		/// The scanner thread's entry: runs the pass of the last start.

	void endPass(int command);
		/// Ends a pass that was not cancelled: the sentinel row first, then the notification, so that
		/// whoever hears of the end finds the scanner idle and the table complete.

	bool joinPass(long limitMs);
		/// Waits for the thread of the last pass, without limit for a negative limitMs; true when
		/// it has ended. Not from the scanner thread itself.

	void postStoredCommand(int command);
	void refuse(const std::string& reason);

	void (KemScanner::*_pass)();
	std::atomic<bool> _passRunning;
		/// A pass was started and has not ended (its thread may still be returning).
	bool _passEnded;
		/// The details pass ended with its notification (it was not cancelled).

	bool _cancelCmd;
	Poco::FastMutex _cancelMutex;
	Poco::AutoPtr<NotificationPeripheralCommand> _pNfPC;
	std::string _refusal;

	KemScanner(const KemScanner&) = delete;
	KemScanner& operator=(const KemScanner&) = delete;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_KemScanner_INCLUDED
