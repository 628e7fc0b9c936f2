//
// DataUrlPort.cpp
//

#include "Bus/DataUrlPort.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/NumberParser.h>
#include <Poco/String.h>

namespace ZT {
namespace Peripherals {
namespace Bus {

// Reads the url and service of a port's device and classifies their text. The query folds the two
// property rows into one with MAX(CASE ...), so both values arrive in a single fetch. getFromDB
// clears the old values before the query and trims the new ones before testing them, so text of
// white space alone counts as empty. urlIsIP4 and serviceIsPortNr look only at the stored strings
// and are meaningful after a load.
DataUrlPort::DataUrlPort()
{
}

DataUrlPort::DataUrlPort(unsigned int idDvPort)
{
	getFromDB(idDvPort, true);
}

bool DataUrlPort::getFromDB(unsigned int idDvPort, bool serviceRequired)
{
	using Poco::Data::Keywords::into;
	using Poco::Data::Keywords::use;

	poco_check_ptr(ZT::Utility::Data::pDB);
	url.clear();
	service.clear();
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT  MAX(CASE WHEN v.id_dv_x_property=53 THEN v.value END) AS 'url',"
		" MAX(CASE WHEN v.id_dv_x_property=54 THEN v.value END) AS 'service'"
		" FROM dv_device a, dv_port b, dv_x_property_value v WHERE b.id_dv_device=a.id_dv_device"
		" AND v.id_dv_device=a.id_dv_device AND v.id_dv_x_property IN (53,54) AND b.id_dv_port=?",
		into(url), into(service), use(idDvPort);
	select.execute();
	Poco::trimInPlace(url);
	Poco::trimInPlace(service);

	if (url.empty())
		return false;
	if (!service.empty())
		return true;
	return !serviceRequired;
}

bool DataUrlPort::urlIsIP4() const
{
	int parts = 0;
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type dot = url.find('.', start);
		const std::string part = url.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
		unsigned int number = 0;
		// Counting before parsing stops at a fifth part; "10.0.0" leaves the loop with 3 parts and
		// fails the final test.
		if (++parts > 4 || !Poco::NumberParser::tryParseUnsigned(part, number))
			return false;
		if (dot == std::string::npos)
			break;
		start = dot + 1;
	}
	return parts == 4;
}

bool DataUrlPort::serviceIsPortNr() const
{
	unsigned int number = 0;
	return Poco::NumberParser::tryParseUnsigned(service, number);
}

} } } // namespace ZT::Peripherals::Bus
