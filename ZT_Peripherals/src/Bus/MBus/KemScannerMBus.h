//
// KemScannerMBus.h
//
// The background scanner of a wired M-Bus bus: the secondary-address search.
//

#ifndef ZT_Peripherals_Bus_MBus_KemScannerMBus_INCLUDED
#define ZT_Peripherals_Bus_MBus_KemScannerMBus_INCLUDED

#include "Bus/KemScanner.h"

#include <string>

struct mbus_frame;
struct mbus_handle;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace MBus {

class KemScannerMBus: public KemScanner
	/// Finds the meters of an M-Bus bus by a search over their secondary addresses with wildcard
	/// masks: one mask character per level, from the first to the last, each tried with the digits
	/// 0 to 9. A mask that one meter answers records that meter; a mask that several answer (a
	/// collision) is searched one character deeper. Then each meter found is asked for one telegram,
	/// whose slave information (manufacturer, version, product name, medium, status) and XML text
	/// fill its row of dv_mbus_discover.
	///
	/// The line belongs to the bus manager (TulMBus); the scanner reaches its handle through the
	/// address of the manager's member and uses it only while it holds the bus-access semaphore,
	/// which it gives back between probes.
{
public:
	static constexpr int ADDRESS_LENGTH = 16;
		/// The characters of a secondary address: identification number (8), manufacturer (4),
		/// version (2), medium (2).

	KemScannerMBus(int idDvBus, Poco::NotificationQueue* busQueue, mbus_handle** handleRef);
		/// Idle, with the mask of all wildcards at position 0; the queue is the bus manager's own.

	~KemScannerMBus() override;
		/// Ends a running pass.

	bool processTelegram(mbus_frame* pFrame, Entity::DvMBusDiscover& row);
		/// Fills the row from the telegram's slave information and its XML text; false when the
		/// telegram has no XML text. A meter whose telegram names no product gets the product name
		/// of productNameOf(), when there is one.

	static std::string productNameOf(const std::string& manufacturer, const std::string& version, const std::string& medium);
		/// The product name that dv_mbus_product_name gives a meter of that slave information (the most
		/// specific row: a matching version before any, then a matching medium before any); empty
		/// when no row matches.

	static int primaryAddressOf(const std::string& address);
		/// The value of an address text that is one decimal number (white space before it, a sign
		/// and "," between thousands allowed) and fits into a signed 32-bit number, else -1.

protected:
	bool detailsNeeded() const override;
		/// True: a scan finds only addresses.

	bool descBusManagerReady() override;
		/// True while the bus manager has a line.

	bool descPrepareForScanForDevices(NotificationPeripheralCommand* pNfPC) override;
		/// Starts the next search at the mask of all wildcards.

	void descScanForDevices(std::vector<Entity::DvMBusDiscover>& found, Poco::Event* busAccess) override;
		/// One level of the search (see the class comment); the first call searches the bus.

	int descGetDetailsFromDevice(Entity::DvMBusDiscover& row) override;
		/// Reads one telegram of the row's meter (by primary address when the row's address is
		/// one, else by secondary address): 0 when the row was filled, -1 when the telegram had
		/// no XML text, else the failure of the read.

	std::string scanMask;
		/// The mask of the level to run: "F" is a wildcard for one character.
	int scanPosition;
		/// The mask character that the level to run varies.
	mbus_handle** handleRef;
		/// The bus manager's handle member.

private:
	int probe(const std::string& mask, std::string& match, bool& reported, Poco::Event* busAccess);
		/// One probe of the mask while holding busAccess; reported tells that the handle's
		/// found-event callback has had the meter.
};

} } } } // namespace ZT::Peripherals::Bus::MBus

#endif // ZT_Peripherals_Bus_MBus_KemScannerMBus_INCLUDED
