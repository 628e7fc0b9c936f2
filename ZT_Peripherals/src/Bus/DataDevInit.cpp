//
// DataDevInit.cpp
//

#include "Bus/DataDevInit.h"

#include "ZT_Peripherals/DataPortValue.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	// The joins go from the step to its target port, that port's device and the device's bus, so a
	// step belongs to the bus of the port it acts on. Columns are received by position: their
	// order must match the into() list in setQuery().
	const std::string SQL_BUS_STEPS =
		"SELECT b.id_dv_port_2_write_2,b.before_rw,b.rw,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype',"
		"b.value,b.timout,b.sleep_before,b.sleep_after "
		"FROM  dv_device c,dv_port a,dv_dev_init b "
		"WHERE b.id_dv_port_2_write_2=a.id_dv_port AND c.id_dv_device=a.id_dv_device AND c.id_dv_bus=? "
		"AND b.before_rw=0 AND b.enabled>0 AND a.enabled>0 ORDER BY b.before_rw, b.init_order";

	// Here the placeholder selects the owning port (b.id_dv_port), while the data type and the
	// enabled check come from the target port, which may be another one.
	const std::string SQL_PORT_STEPS =
		"SELECT b.id_dv_port_2_write_2,b.before_rw,b.rw,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype',"
		"b.value,b.timout,b.sleep_before,b.sleep_after "
		"FROM  dv_port a,dv_dev_init b "
		"WHERE b.id_dv_port_2_write_2=a.id_dv_port AND b.id_dv_port=? "
		"AND b.before_rw<>0 AND b.enabled>0 AND a.enabled>0 ORDER BY b.before_rw, b.init_order";
}

DataDevInit::DataDevInit():
	id_dv_port_2_write_2(0),
	before_rw(0),
	rw(0),
	id_datatype(0),
	timout(0),
	sleep_before(0),
	sleep_after(0)
{
}

DataDevInit::DataDevInit(const DataDevInit& other):
	id_dv_port_2_write_2(other.id_dv_port_2_write_2),
	before_rw(other.before_rw),
	rw(other.rw),
	id_datatype(other.id_datatype),
	timout(other.timout),
	sleep_before(other.sleep_before),
	sleep_after(other.sleep_after),
	value(other.value),
	octets(other.octets)
{
}

DataDevInit::~DataDevInit()
{
}

DataDevInit* DataDevInit::newCopy() const
{
	// The caller owns the copy. The statement stays bound to the original, so later rows do not
	// change it.
	return new DataDevInit(*this);
}

void DataDevInit::setQuery(Poco::Data::Statement& statement, const unsigned int& id, bool forPort)
{
	// Both queries have one placeholder, so a single bind() serves either. The into() bindings
	// refer to this object's members, so it must stay alive while the statement is executed.
	statement << (forPort ? SQL_PORT_STEPS : SQL_BUS_STEPS), bind(id), into(id_dv_port_2_write_2), into(before_rw), into(rw),
		into(id_datatype), into(value), into(timout), into(sleep_before), into(sleep_after), range(0, 1);
}

void DataDevInit::afterRetrieve()
{
	// The query fills only value and id_datatype; until this runs, octets still holds the previous
	// row's encoding.
	setOctetBufferValue();
}

void DataDevInit::setOctetBufferValue()
{
	const DataPortValue::ValueType type = static_cast<DataPortValue::ValueType>(id_datatype);
	DataPortValue parsed(type);
	parsed.setString(value, type, 0.0f, 1.0f);
	parsed.getOctetBuffer(octets, -1, 0.0f, 1.0f, true);
}

} } } // namespace ZT::Peripherals::Bus
