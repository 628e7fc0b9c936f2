//
// DataDevInit.cpp
//

#include "ZT_Peripherals/Bus/DataDevInit.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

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
	return new DataDevInit(*this);
}

void DataDevInit::setQuery(Poco::Data::Statement&, const unsigned int&, bool)
{
}

void DataDevInit::afterRetrieve()
{
	setOctetBufferValue();
}

void DataDevInit::setOctetBufferValue()
{
}

} } } // namespace ZT::Peripherals::Bus
