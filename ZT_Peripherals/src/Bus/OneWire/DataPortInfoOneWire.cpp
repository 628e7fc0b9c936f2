//
// DataPortInfoOneWire.cpp
//

#include "Bus/OneWire/DataPortInfoOneWire.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace OneWire {

namespace
{
	// Loads a 1-Wire port's record and derives the path of its file from two more texts, the
	// property's name and the device's serial number. getFromDB runs the base's load first and
	// goes on to the path only when that gave more than 0. The serial number is a subselect, so a
	// device without one still yields a row, with NULL in that column.
	const char* const SQL_NAME_AND_SERIAL =
		"SELECT a.name,(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=52 AND id_dv_device=c.id_dv_device) as 'serial_nr' "
		"FROM dv_property a,dv_port b,dv_device c WHERE b.id_dv_property = a.id_dv_property AND c.id_dv_device = b.id_dv_device "
		"AND b.id_dv_port=?";
}

DataPortInfoOneWire::DataPortInfoOneWire()
{
}

DataPortInfoOneWire::~DataPortInfoOneWire()
{
}

int DataPortInfoOneWire::getFromDB(unsigned int portId)
{
	const int loaded = DataPortInfo::getFromDB(portId);
	if (loaded <= 0)
		return loaded;
	return getOneWireExtrasFromDB(portId);
}

int DataPortInfoOneWire::getOneWireExtrasFromDB(unsigned int portId)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<std::string> name;
	Poco::Nullable<std::string> serial;
	unsigned int boundPortId = portId;
	Poco::Data::Statement query(*ZT::Utility::Data::pDB);
	// The range from 0 to 1 accepts a query without a row: both texts then stay null and the path
	// becomes empty.
	query << SQL_NAME_AND_SERIAL, into(name), into(serial), use(boundPortId), range(0, 1);
	query.execute();

	// Assigned in every case, so that a reload without a serial number clears an earlier path.
	oneWirePath = buildPath(name.isNull() ? std::string() : name.value(), serial.isNull() ? std::string() : serial.value());
	return oneWirePath.empty() ? 0 : 1;
}

std::string DataPortInfoOneWire::buildPath(const std::string& name, const std::string& serial)
{
	if (serial.empty())
		return std::string();
	const std::string::size_type star = name.find('*');
	if (star != std::string::npos)
		return name.substr(0, star) + serial + name.substr(star + 1);
	if (!name.empty() && name[0] == '/')
		return serial + name;
	return serial + "/" + name;
}

} } } } // namespace ZT::Peripherals::Bus::OneWire
