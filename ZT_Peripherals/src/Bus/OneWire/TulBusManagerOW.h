//
// TulBusManagerOW.h
//
// The bus manager of a 1-Wire bus, reached through an OWFS server.
//

#ifndef ZT_Peripherals_Bus_OneWire_TulBusManagerOW_INCLUDED
#define ZT_Peripherals_Bus_OneWire_TulBusManagerOW_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <atomic>
#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace OneWire {

class TulBusManagerOW: public TulBusManager
	/// Serves a 1-Wire bus through the OWFS server named by the bus's "port" setting (host and TCP
	/// port, extended property 4 of the bus), with the libownet client library. A port is one file
	/// on the server (DataPortInfoOneWire): a read reads the file, a write writes it. Values cross
	/// as text, so the base runs in text-register mode and converts between the text and the
	/// port's value type. Temperatures are read in degrees Celsius.
	///
	/// The connection is opened once, when the bus thread starts; the library reaches the server
	/// anew for each request, so a server that cannot be reached leaves the bus running and is used
	/// again once it answers. A read or write that fails while the server answers fails with
	/// reliability 1 (no sensor) or 6 (no output); while the server does not answer with 12
	/// (communication failure), and the outage and its end are logged once each.
{
public:
	TulBusManagerOW(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the manager with no connection yet.

	~TulBusManagerOW() override;
		/// Closes the connection; the last 1-Wire manager of the process also ends the use of libownet.

	void initBus() override;
		/// Opens the connection to the server and, when the server lists its root directory, sets
		/// the temperature scale to Celsius.

	DataPortInfo* getNewPortInfo() override;
		/// A new DataPortInfoOneWire.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Reads the port's file into buffer as the characters of its text, without the white
		/// space around it: 0, or 1 when the file cannot be read (12 when the server does not
		/// answer). option is not used.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Writes the text form of the value encoded in buffer to the port's file: 0, or 6 when it
		/// cannot be written (12 when the server does not answer). option is not used.

	bool validHandle();
		/// True when the server answers a listing of its root directory with at least one entry.

	void closeOwBus();
		/// Closes the connection (also when none is open).

private:
	int failure(int reliability);
		/// The reliability of a failed request: the given one while the server answers, else 12.

	std::string serverSilent() const;
		/// The cause logged when the server does not answer.

	int owHandle;
	std::string _server;

	static std::atomic<int> _refCnt;
};

} } } } // namespace ZT::Peripherals::Bus::OneWire

#endif // ZT_Peripherals_Bus_OneWire_TulBusManagerOW_INCLUDED
