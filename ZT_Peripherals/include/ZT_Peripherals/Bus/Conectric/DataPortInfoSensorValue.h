//
// DataPortInfoSensorValue.h
//
// A port of a wireless sensor: the payload value it takes and its last value.
//

#ifndef ZT_Peripherals_Bus_Conectric_DataPortInfoSensorValue_INCLUDED
#define ZT_Peripherals_Bus_Conectric_DataPortInfoSensorValue_INCLUDED

#include "ZT_Peripherals/Bus/Conectric/DataValuePair.h"
#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class DataPortInfoSensorValue: public DataPortInfo
	/// A port bound to a sensor by its device's address and to a payload value by the name of its
	/// property.
{
public:
	DataPortInfoSensorValue();
	~DataPortInfoSensorValue() override;

	int getFromDB(unsigned int portId) override;
		/// The base record and the property name; 0 when the name is empty, so that the bus does
		/// not take the port.

	DataValuePair sensorValue;
		/// name: the payload key of the port; value: the last value received, unscaled.

	std::vector<unsigned int> descendantPortIds;
		/// The enabled bit-field ports directly under this port.
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
