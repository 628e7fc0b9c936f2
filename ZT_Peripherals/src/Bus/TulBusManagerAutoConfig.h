//
// TulBusManagerAutoConfig.h
//
// The base of the bus managers that find and create their devices themselves.
//

#ifndef ZT_Peripherals_Bus_TulBusManagerAutoConfig_INCLUDED
#define ZT_Peripherals_Bus_TulBusManagerAutoConfig_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"

#include <Poco/Event.h>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

class KemScanner;

class TulBusManagerAutoConfig: public TulBusManager
	/// A bus manager that answers bus commands: scan the bus (2), scan and read details (3), scan,
	/// read details and configure (7), and configure the devices chosen in dv_mbus_discover (1).
	/// Scans run on a background scanner that the subclass creates and hands to setScanner; this
	/// class owns it and shares with it the bus-access semaphore.
	///
	/// Every command is answered on its reply queue (code 7000 with the modifications of the last
	/// configure pass) and by its event: a command that starts a pass when the pass ends, any other
	/// at once. A refused command is answered at once too, with 0 modifications and the reason in
	/// the result text, so that no requester waits for an answer that never comes. A configure
	/// command that comes while a scanner pass runs waits for the pass to end and is then carried
	/// out like any other.
{
public:
	enum
	{
		CMD_CONFIGURE = 1,
		CMD_SCAN = 2,
		CMD_SCAN_DETAILS = 3,
		CMD_SCAN_DETAILS_CONFIGURE = 7,
		CMD_REPLY = 7000,
		CMD_PASS_DONE = 7001
	};

	TulBusManagerAutoConfig(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// The base's constructor; the semaphore is signalled; no scanner.

	~TulBusManagerAutoConfig() override;
		/// Cancels the scanner's pass, waits up to 5000 ms for the bus-access semaphore, waits for
		/// the pass to end and releases the scanner.

	bool autoConfigure() const override;
		/// True: this bus creates its devices itself.

	int busCommand(NotificationPeripheralCommand* pNfPC) override;
		/// Carries out one bus command (see the class comment); -1 without a command or scanner.

	virtual unsigned int getIdDvXProperty() const;
		/// The device extended property by which an auto-configured device is recognised: 51.

	void setScanner(KemScanner* pScanner);
		/// Takes over the caller's reference to the scanner and hands it the semaphore.

	using TulBusManager::autoConfigure;

protected:
	int busCommandAction(NotificationPeripheralCommand* pNfPC);
		/// Command 1: the configure pass and a details pass; returns _modifications.

	void enqueBusCommandResult(NotificationPeripheralCommand* pNfPC, const std::string& failure = std::string());
		/// The answer: a copy with code 7000 and _modifications on the reply queue (when there is
		/// one); a failure answer carries 0 modifications and the failure text.

	void configureNone();
	int configureDevices();
	int configureReconfigureDevices();
	int configureSetNames();
		/// The steps of the configure pass, one per action of dv_mbus_discover (0, 10, 20, 40).

	void answer(NotificationPeripheralCommand* pNfPC);
		/// Signals the command's event and sends the answer with _modifications.

	void refuse(NotificationPeripheralCommand* pNfPC, const std::string& reason);
		/// Signals the command's event and sends the failure answer (replies are not answered).

	int carryOut(NotificationPeripheralCommand* pNfPC);
		/// busCommand() for a command with a scanner.

	void resumeDeferred();
		/// Once the scanner is idle, puts the deferred configure commands back into the bus's queue.

	Poco::Event _busAccessSemaphore;
	KemScanner* _pScanner;
	int _modifications;
	std::vector<Poco::AutoPtr<NotificationPeripheralCommand>> _deferred;
		/// Configure commands that came while a scanner pass ran; carried out after it (bus thread).
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulBusManagerAutoConfig_INCLUDED
