//
// DataPortInfoPelican.cpp
//

#include "Bus/Pelican/DataPortInfoPelican.h"

#include "Bus/Pelican/PelicanApi.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/Data/Statement.h>

#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Pelican {

namespace
{
	// Fills a Pelican port's record with one query on top of the base's load, and keeps the text
	// last taken from a reply. getFromDB supplies the property name, value type and poll rate that
	// takeValue and groupKey work with, so it has to run before them. The extended properties are
	// subselects, so a missing one gives NULL in its column and does not drop the row.
	const std::string SQL_PELICAN_PORT =
		"SELECT a.name,d.name,d.description,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=52 AND id_dv_device=c.id_dv_device) as 'serial_nr',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=110 AND id_dv_port=b.id_dv_port) as 'poll_rate',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=b.id_dv_port) as 'id_datatype' "
		"FROM dv_product a, dv_port b, dv_device c, dv_property d WHERE b.id_dv_device = c.id_dv_device "
		"AND b.id_dv_property = d.id_dv_property AND d.id_dv_product = a.id_dv_product AND b.id_dv_port=?";
}

DataPortInfoPelican::DataPortInfoPelican():
	valueType(0),
	pollRate(0)
{
}

DataPortInfoPelican::~DataPortInfoPelican() = default;

int DataPortInfoPelican::getFromDB(unsigned int portId)
{
	using namespace Poco::Data::Keywords;

	const int result = DataPortInfo::getFromDB(portId);
	if (result < 1)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " ERROR! Pelican Wireless port information invalid, idPort= " << portId
			<< ", product name=\"" << productName << "\", serial no.=\"" << serialNo << "\", ret=" << result << std::endl;
		return result;
	}

	poco_check_ptr(ZT::Utility::Data::pDB);
	// Negative poll rates mean "not polled": such a port asks the API on every read.
	Poco::Int64 rate = 0;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	// A query without a row is no error here: on a fresh record the names stay empty and the check
	// below rejects the port.
	select << SQL_PELICAN_PORT, into(productName), into(propertyName), into(propertyDescription), into(serialNo), into(rate),
		into(valueType), bind(portId), range(0, 1);
	select.execute();
	// The range is checked before the cast, which would otherwise wrap: 4294967297 would become a
	// rate of 1 ms. So 30000 stays 30000, while -1 and 4294967297 become 0.
	pollRate = (rate > 0 && rate <= 0xFFFFFFFF) ? static_cast<unsigned int>(rate) : 0u;

	if (productName.empty() || serialNo.empty())
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " ERROR! Pelican Wireless port information invalid, idPort= " << portId
			<< ", product name=\"" << productName << "\", serial no.=\"" << serialNo << "\"" << std::endl;
		return 0;
	}
	// Clock differences are in microseconds: a rate of 30000 ms moves the time back by 30,000,000.
	// The cast comes before the multiplication because 32 bits would overflow from 4,294,968 ms
	// on.
	if (pollRate != 0)
		lastRefresh -= static_cast<Poco::Clock::ClockDiff>(pollRate) * 1000;
	return result;
}

void DataPortInfoPelican::takeValue(const std::string& text)
{
	cachedValue = pelicanPortText(propertyName, text, valueType);
	lastRefresh.update();
}

Poco::Int64 DataPortInfoPelican::groupKey() const
{
	// Ports of equal rate share a key, 5000 ms giving 5,000,000; all ports that are not polled
	// share key 0.
	return static_cast<Poco::Int64>(pollRate) * 1000;
}

} } } } // namespace ZT::Peripherals::Bus::Pelican
