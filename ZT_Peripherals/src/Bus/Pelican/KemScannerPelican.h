//
// KemScannerPelican.h
//
// The discovery of the thermostats of a Pelican bus.
//

#ifndef ZT_Peripherals_Bus_Pelican_KemScannerPelican_INCLUDED
#define ZT_Peripherals_Bus_Pelican_KemScannerPelican_INCLUDED

#include "Bus/KemScanner.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

class DataPelicanConnection;

class KemScannerPelican: public KemScanner
	/// Asks the site's API for all thermostats (serial number, name, group name, version) and records
	/// each as a discovery row; the details step stores the full attribute set of one thermostat in its
	/// row's payload. A scan already yields the identity, so no details are needed to configure.
{
public:
	static const char* const MANUFACTURER;
		/// "Pelican Wireless Systems".

	static constexpr std::size_t PAYLOAD_LIMIT = 65536;
		/// The most octets of a reply that a row keeps as payload.

	KemScannerPelican(int idDvBus, Poco::NotificationQueue* busQueue, const std::string& apiUrl, const DataPelicanConnection& connection);
		/// apiUrl and connection are the bus manager's, which outlives its scanner.

	~KemScannerPelican() override;

	bool processResult(std::string& reply, std::vector<Entity::DvMBusDiscover>& found);
		/// Replaces found by one row per thermostat with a serial number in the reply; true when the
		/// reply reports success.

	static std::string boundedPayload(const std::string& reply);
		/// The reply cut to PAYLOAD_LIMIT octets, not inside a UTF-8 sequence.

protected:
	bool detailsNeeded() const override;
	bool descBusManagerReady() override;
	bool descPrepareForScanForDevices(NotificationPeripheralCommand* pNfPC) override;
	void descScanForDevices(std::vector<Entity::DvMBusDiscover>& found, Poco::Event* busAccess) override;
	int descGetDetailsFromDevice(Entity::DvMBusDiscover& row) override;
		/// 0 when the row was updated, -1 when the reply described no thermostat.

private:
	const std::string& _apiUrl;
	const DataPelicanConnection& _connection;
};

} } } } // namespace ZT::Peripherals::Bus::Pelican

#endif // ZT_Peripherals_Bus_Pelican_KemScannerPelican_INCLUDED
