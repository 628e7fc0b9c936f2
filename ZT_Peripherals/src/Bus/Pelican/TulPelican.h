//
// TulPelican.h
//
// The bus manager of a site of Pelican wireless thermostats.
//

#ifndef ZT_Peripherals_Bus_Pelican_TulPelican_INCLUDED
#define ZT_Peripherals_Bus_Pelican_TulPelican_INCLUDED

#include "Bus/TulBusManagerAutoConfig.h"
#include "Bus/Pelican/DataPelicanConnection.h"

#include <Poco/HashMap.h>
#include <Poco/Types.h>

#include <set>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

class DataPortInfoPelican;

class TulPelican: public TulBusManagerAutoConfig
	/// Reads and writes the attributes of the thermostats of one site through the site's HTTP API: every
	/// read or write is one GET request whose query names the object kind, the thermostat and the
	/// attributes, answered by an XML document. The ports of one thermostat that share a poll rate form a
	/// group read with one request; each port serves reads from its last text for half its poll interval.
	/// Values travel as text (text-register mode of the base). Thermostats are found by the discovery
	/// scanner KemScannerPelican through the bus commands of the base.
	///
	/// Settings of the bus: "port" (4) the base address of the API, to which every request appends its
	/// parameters, each beginning with "&"; "tls_certificate_file" (601) the self-signed certificate of
	/// the site's gateway, then the only one trusted; "credentials_file" (602) a file of name=value
	/// lines sent with every request, so that the API's credentials stay out of the configuration.
{
public:
	class IdPortsByPollRate
		/// The ports of one thermostat that share a poll rate.
	{
	public:
		explicit IdPortsByPollRate(Poco::Int64 pollRate);

		const std::vector<unsigned int>& getPortIds() const;

		int addIdPortIfNotExist(const DataPortInfoPelican& info);
			/// Adds the port and its attribute (each once); 1 when added, 0 when it was there.

		Poco::Int64 pollRate;
			/// The group key: the ports' poll rate in microseconds.
		std::vector<unsigned int> portIds;
			/// In the order added.
		std::string valueNames;
			/// The attribute names, each once and followed by ";", the whole starting with ";".
	};

	class PortsByPollRate
		/// The groups of one thermostat, in the order created.
	{
	public:
		bool pollRateExist(Poco::Int64 pollRate) const;

		const IdPortsByPollRate& getIdPortsByPollRate(Poco::Int64 pollRate) const;
			/// Poco::NotFoundException "Pelican Peripheral port-ids not found for poll-rate" when there is none.

		int addPollRateIfNotExist(const DataPortInfoPelican& info);
			/// Adds the port to its group, creating the group when there is none (result 0).

		std::vector<IdPortsByPollRate> groups;
	};

	static constexpr unsigned int X_PROPERTY_SERIAL_NR = 52;
	static constexpr unsigned int X_PROPERTY_TLS_CERTIFICATE_FILE = 601;
	static constexpr unsigned int X_PROPERTY_CREDENTIALS_FILE = 602;

	TulPelican(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
	~TulPelican() override;

	void initBus() override;
		/// Reads the bus's settings into the API address and the connection, and creates the scanner.

	DataPortInfo* getNewPortInfo() override;

	bool portAdded(DataPortInfo* pInfo) override;
		/// Puts the port into its group; a new group also takes the other ports of the thermostat with
		/// the same poll rate.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// The port's text: from its cache within half its poll interval, else from a request for its
		/// group (with the serial number asked for too). -2 when the reply does not report success or
		/// holds no text of the port's attribute for its thermostat.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Sets the attribute to the value's text. 6 when the reply does not report success.

	unsigned int getIdDvXProperty() const override;
		/// 52: a thermostat is recognised by its serial number.

	bool processResult(const std::vector<DataPortInfoPelican*>& ports, std::string& reply,
		std::set<const DataPortInfoPelican*>* pTaken = nullptr);
		/// Applies a reply to the listed ports; true when it reports success. An object of the reply
		/// is a port's thermostat when it carries the port's serial number, or carries none and is
		/// the reply's only object of the port's product; an empty attribute is not taken. The
		/// ports that took a value are added to pTaken.

	void dbGetOtherPortIdsForSamePollRate(const DataPortInfoPelican& info);
		/// Loads the other enabled ports of the thermostat with the same poll rate.

	const std::string& apiUrl() const;
		/// The address the requests start with, credentials included.

protected:
	std::string request(const DataPortInfoPelican& info, const std::string& action, const std::string& value) const;
		/// The request text for the port's thermostat; value is sent as it is.

	std::string _apiUrl;
	DataPelicanConnection _connection;
	Poco::HashMap<std::string, PortsByPollRate> _portsBySerialNo;
};

} } } } // namespace ZT::Peripherals::Bus::Pelican

#endif // ZT_Peripherals_Bus_Pelican_TulPelican_INCLUDED
