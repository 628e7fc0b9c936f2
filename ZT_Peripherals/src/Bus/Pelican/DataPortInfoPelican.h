//
// DataPortInfoPelican.h
//
// The configuration of a port of a Pelican bus.
//

#ifndef ZT_Peripherals_Bus_Pelican_DataPortInfoPelican_INCLUDED
#define ZT_Peripherals_Bus_Pelican_DataPortInfoPelican_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include <Poco/Clock.h>

#include <string>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

class DataPortInfoPelican: public DataPortInfo
	/// A port of a Pelican bus is one attribute of one thermostat: its product's name is the API's object
	/// kind, its property's name the attribute, and its device's serial number selects the thermostat.
	/// The port keeps the last text the API gave for it.
{
public:
	DataPortInfoPelican();
	~DataPortInfoPelican() override;

	int getFromDB(unsigned int portId) override;
		/// Loads the base's record and then the names, the serial number, the poll rate and the value
		/// type. The base's result; 0 (not taken) for a port without product name or serial number.

	void takeValue(const std::string& text);
		/// Keeps the attribute's text from a reply (pelicanPortText) and notes the time.

	Poco::Int64 groupKey() const;
		/// The key of the port's poll group: the poll rate in microseconds.

	std::string cachedValue;
		/// Last text received or written for the port.

	Poco::Clock lastRefresh;
		/// When cachedValue was last taken from a reply; at load one poll interval in the past.

	unsigned int valueType;
		/// The port's value type (id_datatype).

	std::string productName;
		/// The API object kind.

	std::string propertyName;
		/// The API attribute.

	std::string propertyDescription;

	std::string serialNo;
		/// The thermostat's serial number (device extended property 52).

	unsigned int pollRate;
		/// Poll period in milliseconds (port extended property 110); 0 when unset or not polled.
};

} } } } // namespace ZT::Peripherals::Bus::Pelican

#endif // ZT_Peripherals_Bus_Pelican_DataPortInfoPelican_INCLUDED
