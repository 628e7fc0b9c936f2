//
// DataPortInfoSensorValue.cpp
//

#include "ZT_Peripherals/Bus/Conectric/DataPortInfoSensorValue.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

// Loads a port's base record and then the name of the property it is bound to, which is the key
// that payload names are matched against. A port whose property has no name reports 0 instead of
// the base result.
DataPortInfoSensorValue::DataPortInfoSensorValue()
{
}

DataPortInfoSensorValue::~DataPortInfoSensorValue()
{
}

int DataPortInfoSensorValue::getFromDB(unsigned int portId)
{
	const int loaded = DataPortInfo::getFromDB(portId);
	if (loaded < 1)
		return loaded;
	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<std::string> name;
	unsigned int boundPortId = portId;
	Poco::Data::Statement query(*ZT::Utility::Data::pDB);
	query << "SELECT a.name FROM dv_property a, dv_port b WHERE b.id_dv_property = a.id_dv_property AND b.id_dv_port=?",
		into(name), use(boundPortId), range(0, 1);
	query.execute();
	sensorValue.name = name.isNull() ? std::string() : name.value();
	// On a Poco Var, empty() clears the content rather than testing it, so a port that is loaded
	// again starts without a last value.
	sensorValue.value.empty();
	return sensorValue.name.empty() ? 0 : loaded;
}

} } } } // namespace ZT::Peripherals::Bus::Conectric
