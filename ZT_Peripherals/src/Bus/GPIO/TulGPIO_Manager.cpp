//
// TulGPIO_Manager.cpp
//

#include "Bus/GPIO/TulGPIO_Manager.h"

#include "Bus/GPIO/DataPortInfoGPIO.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;
using ZT::Utility::Hardware::TulGPIO;
using ZT::Utility::OctetBuffer;

namespace
{
	// Reads and writes single processor pins as port values. Each access builds a TulGPIO from
	// property_id, which DataPortInfoGPIO has already translated, and tries the pin directly. Only
	// when that fails is the direction fetched from the database, the pin exported and set up, and
	// the access tried once more, so a pin in working order costs no query.
	const char* const SQL_DIRECTION =
		"SELECT b.rw FROM dv_port a, dv_property b WHERE a.id_dv_property=b.id_dv_property AND a.id_dv_port=?";

	const unsigned char BYTE_HIGH = 0xFF;
	const unsigned char BYTE_LOW = 0x00;

	void errorLine(const char* text, int result)
	{
		std::cerr << ZT::Utility::LogHelper::timeStamp(false) << text << result << std::endl;
	}
}

TulGPIO_Manager::TulGPIO_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers, unsigned char /*busNr*/):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
{
}

TulGPIO_Manager::~TulGPIO_Manager()
{
}

// Nothing to prepare here: pins are exported on demand by the first access that fails.
void TulGPIO_Manager::initBus()
{
}

DataPortInfo* TulGPIO_Manager::getNewPortInfo()
{
	return new DataPortInfoGPIO;
}

TulGPIO::Direction TulGPIO_Manager::dbGetDirection(const DataPortInfo* pInfo) const
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<int> rw;
	unsigned int idPort = pInfo->id_dv_port;
	Poco::Data::Statement statement(*ZT::Utility::Data::pDB);
	statement << SQL_DIRECTION, into(rw), use(idPort), now;
	if (rw.isNull())
		return TulGPIO::DIRECTION_UNKNOWN;
	switch (rw.value())
	{
	case 1:
		return TulGPIO::INPUT;
	case 2:
	case 3:
		return TulGPIO::OUTPUT;
	default:
		return TulGPIO::DIRECTION_UNKNOWN;
	}
}

int TulGPIO_Manager::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int /*option*/)
{
	TulGPIO gpio(static_cast<unsigned int>(pInfo->property_id));
	TulGPIO::BinaryValue level = TulGPIO::VALUE_NONE;
	int result = gpio.getValue(level);
	if (result != 0)
	{
		const TulGPIO::Direction direction = dbGetDirection(pInfo);
		if (direction == TulGPIO::DIRECTION_UNKNOWN)
		{
			// Without a known direction the pin is not exported, as it could not be set up.
			result = -1;
		}
		else
		{
			// The direction is set only after a successful export, but the read is retried either
			// way, and its result decides.
			if (gpio.exportPin() == 0)
				gpio.setDirection(direction);
			result = gpio.getValue(level);
		}
	}
	if (result == 0)
	{
		buffer.setUInt(static_cast<unsigned int>(level == TulGPIO::HIGH ? BYTE_HIGH : BYTE_LOW), 1, true);
		return 0;
	}
	// On failure the buffer carries the error code as 4 octets instead of the single level octet,
	// so callers must check the result before using it.
	buffer.setInt(result, 4, true);
	errorLine(" GPIO ReadRegister error: ", result);
	return result;
}

int TulGPIO_Manager::writeRegister(const DataPortInfo* pInfo, const OctetBuffer& buffer, int /*option*/)
{
	// An empty buffer counts as 0 and drives the pin low; 0x01 drives it high just as 0xFF does.
	const std::uint64_t number = buffer.size() > 0 ? buffer.getUIntXX(0, true, static_cast<int>(buffer.size())) : 0;
	const TulGPIO::BinaryValue level = static_cast<std::uint32_t>(number) == 0 ? TulGPIO::LOW : TulGPIO::HIGH;

	TulGPIO gpio(static_cast<unsigned int>(pInfo->property_id));
	int result = gpio.setValue(level);
	if (result != 0)
	{
		// Only a port configured as output is set up and retried, so a write never turns a
		// configured input into an output.
		if (dbGetDirection(pInfo) == TulGPIO::OUTPUT)
		{
			if (gpio.exportPin() == 0)
				gpio.setDirection(TulGPIO::OUTPUT);
			result = gpio.setValue(level);
		}
		else
		{
			result = -1;
		}
	}
	if (result != 0)
		errorLine(" GPIO writeRegister error: ", result);
	return result;
}

} } } } // namespace ZT::Peripherals::Bus::GPIO
