//
// DataDevPort.cpp
//

#include "Bus/DataDevPort.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/String.h>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
}

DataDevPort::DataDevPort(unsigned int idDvBus)
{
	getFromDB(idDvBus);
}

void DataDevPort::getFromDB(unsigned int idDvBus)
{
	using Poco::Data::Keywords::into;
	using Poco::Data::Keywords::use;

	// Throws when no database session is set, before the pointer is dereferenced below.
	poco_check_ptr(ZT::Utility::Data::pDB);
	int parityRead = -1;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	// Each property is a row of its own; MAX(CASE ...) turns them into the columns of one row, as
	// NULLs are ignored. Without GROUP BY, one row comes back even for a bus that has none of
	// these properties.
	select << "SELECT MAX(CASE WHEN v.id_dv_x_property=4 THEN v.value END) AS 'port',"
		" MAX(CASE WHEN v.id_dv_x_property=5 THEN v.value END) AS 'baud_rate',"
		" MAX(CASE WHEN v.id_dv_x_property=6 THEN v.value END) AS 'parity',"
		" MAX(CASE WHEN v.id_dv_x_property=7 THEN v.value END) AS 'data_bits',"
		" MAX(CASE WHEN v.id_dv_x_property=8 THEN v.value END) AS 'stop_bits'"
		" FROM dv_x_property_value v WHERE v.id_dv_x_property IN (4,5,6,7,8) AND v.id_dv_bus=?",
		into(port), into(baudRate), into(parityRead), into(dataBits), into(stopBits), use(idDvBus);
	select.execute();

	if (parityRead < 0)
		throw Poco::NotFoundException(ZT::Utility::Message2(NO_DEFINITION, idDvBus).exMsg(), ERROR_NO_PARITY);
	// Parity 0 to 4 passes. The member is set only after both checks, whereas the other settings
	// are already overwritten when this throws.
	if (parityRead > 4)
		throw Poco::InvalidArgumentException(ZT::Utility::Message2(NO_DEFINITION, parityRead, idDvBus).exMsg(), ERROR_BAD_PARITY);
	Poco::trimInPlace(port);
	parity = parityRead;
}

std::string DataDevPort::getMode() const
{
	// With dataBits 8, parity 2 and stopBits 1 this gives "8E1".
	return std::to_string(dataBits) + getParityChar() + std::to_string(stopBits);
}

char DataDevPort::getParityChar() const
{
	switch (parity)
	{
	case 1: return 'O';
	case 2: return 'E';
	default: return 'N';
	}
}

} } } // namespace ZT::Peripherals::Bus
