//
// DataDevInitUSB.cpp
//

#include "Bus/USB/DataDevInitUSB.h"

#include <Poco/Data/Statement.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::range;

namespace
{
	// Loads device-initialisation steps together with their optional USB set-up fields. setQuery()
	// picks one of two queries with the same eleven result columns and binds the step's own
	// members as targets. Each execution of the statement therefore overwrites the step, and
	// newCopy() is how a row outlives the next one.
	const char* const SQL_BUS_STEPS =
		"SELECT b.id_dv_port_2_write_2,b.before_rw,(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype',"
		"b.value,b.timout,b.sleep_before,b.sleep_after,ifnull(c.bm_request_type,-1),ifnull(c.b_request,-1),ifnull(c.w_index,-1),ifnull(c.w_value,-1) "
		"FROM  dv_device c,dv_port a,dv_dev_init b LEFT OUTER JOIN  dv_dev_init_usb c ON c.id_dv_port=b.id_dv_port "
		"WHERE b.id_dv_port_2_write_2=a.id_dv_port AND c.id_dv_device=a.id_dv_device AND c.id_dv_bus=? AND b.before_rw=0 "
		"AND b.enabled<>0 AND a.enabled<>0 ORDER BY b.before_rw, b.init_order";

	// Takes the steps with before_rw<>0, the bus query those with before_rw=0, so no step is
	// delivered by both. The ifnull(...,-1) turns a missing USB row into -1, which a plain int can
	// hold.
	const char* const SQL_PORT_STEPS =
		"SELECT b.id_dv_port_2_write_2,b.before_rw,(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype',"
		"b.value,b.timout,b.sleep_before,b.sleep_after,ifnull(c.bm_request_type,-1),ifnull(c.b_request,-1),ifnull(c.w_index,-1),ifnull(c.w_value,-1) "
		"FROM  dv_port a,dv_dev_init b LEFT OUTER JOIN  dv_dev_init_usb c ON c.id_dv_port=b.id_dv_port "
		"WHERE b.id_dv_port_2_write_2=a.id_dv_port AND b.id_dv_port=? AND b.before_rw<>0 "
		"AND b.enabled<>0 AND a.enabled<>0 ORDER BY b.before_rw, b.init_order";
}

// -1 lies outside the 8 and 16 bit field ranges, so it cannot be mistaken for a real value such as
// 0.
DataDevInitUSB::DataDevInitUSB():
	bm_request_type(-1),
	b_request(-1),
	w_value(-1),
	w_index(-1)
{
}

DataDevInitUSB::DataDevInitUSB(const DataDevInitUSB& other):
	DataDevInit(other),
	bm_request_type(other.bm_request_type),
	b_request(other.b_request),
	w_value(other.w_value),
	w_index(other.w_index)
{
}

DataDevInitUSB::~DataDevInitUSB()
{
}

DataDevInit* DataDevInitUSB::newCopy() const
{
	return new DataDevInitUSB(*this);
}

void DataDevInitUSB::setQuery(Poco::Data::Statement& statement, const unsigned int& id, bool forPort)
{
	// The into() order must follow the column order of both queries; w_index comes before w_value
	// there, unlike in the class. The statement keeps references to these members, so the step
	// must outlive it. range(0, 1) fetches at most one row per execution.
	statement << (forPort ? SQL_PORT_STEPS : SQL_BUS_STEPS),
		into(id_dv_port_2_write_2), into(before_rw), into(id_datatype), into(value), into(timout),
		into(sleep_before), into(sleep_after), into(bm_request_type), into(b_request), into(w_index), into(w_value),
		bind(id), range(0, 1);
}

} } } } // namespace ZT::Peripherals::Bus::USB
