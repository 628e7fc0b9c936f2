//
// DataSensor.h
//
// One parsed sensor message of the sensor gateway.
//

#ifndef ZT_Peripherals_Bus_Conectric_DataSensor_INCLUDED
#define ZT_Peripherals_Bus_Conectric_DataSensor_INCLUDED

#include "ZT_Peripherals/Bus/Conectric/DataValuePair.h"

#include <Poco/Timestamp.h>
#include <Poco/Types.h>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class DataSensor
	/// The record of one JSON sensor message, copied by value.
{
public:
	enum Protocol
	{
		PROTOCOL_OTHER = 0,
		PROTOCOL_WMBUS = 1,
		PROTOCOL_LORAWAN = 2
	};

	enum Type
	{
		TYPE_BOOT = 0,
		TYPE_KEEP_ALIVE = 1,
		TYPE_DATA = 8
	};

	int getType() const;
		/// TYPE_BOOT for "boot", TYPE_KEEP_ALIVE for "keepAlive", TYPE_DATA for every other type.

	bool isStatusEvent() const;
		/// True when the type has at least 7 characters and ends in "Status".

	void toConsole() const;
		/// Writes the record to standard output as an indented block.

	bool parse(const std::string& text, std::string& error);
		/// Fills the record from one JSON sensor message. On failure, answers false with the reason
		/// in error; the fields read before the failure keep their values.

	Poco::Int32 protocol = PROTOCOL_OTHER;
	std::string type;
	Poco::Timestamp timestamp;
		/// The gateway's time of the telegram; the time the record was made when the message has none.
	Poco::UInt64 sensorId = 0;
	Poco::Int32 sequenceNumber = 0;
	std::string nativeId;
	std::vector<DataValuePair> payload;
		/// In the byte order of the payload keys.
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
