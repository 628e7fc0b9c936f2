//
// DvBus.cpp
//

#include "ZT_Peripherals/Entity/DvBus.h"

#include "Entity/Names.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes a bus row to the entity layer through its table name, column list and column
// positions. Apart from that row mapping, a separate query finds the socket address that belongs
// to a port, without needing a loaded bus.
const std::vector<const std::string*> DvBus::_colNames{
	&Names::ID_DV_BUS,
	&Names::BUS_ID,
	&Names::ID_DV_BUS_TYPE,
	&Names::ID_DV_CONTROLLER,
	&Names::NAME,
	&Names::ENABLED,
	&Names::ID_DV_BUS_TOPOLOGY};
// Positions follow _colNames; DvController uses _COL_ID_DV_CONTROLLER to link buses to their
// owner.
const int DvBus::_COL_ID_DV_BUS = 0;
const int DvBus::_COL_BUS_ID = 1;
const int DvBus::_COL_ID_DV_BUS_TYPE = 2;
const int DvBus::_COL_ID_DV_CONTROLLER = 3;
const int DvBus::_COL_NAME = 4;
const int DvBus::_COL_ENABLED = 5;
const int DvBus::_COL_ID_DV_BUS_TOPOLOGY = 6;

DvBus::DvBus(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvBus::~DvBus() = default;

const std::string& DvBus::getTableName() const
{
	return Names::DV_BUS;
}

const std::vector<const std::string*>& DvBus::getColNames() const
{
	return _colNames;
}

// Walks from the port to its property, then to the product and that product's bus type. The
// address therefore comes from the product's type, not from the bus the device sits on.
std::string DvBus::dbGetSockeAddress(int idDvPort)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<std::string> address;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT c.socket_address FROM dv_port p, dv_property a, dv_product b, dv_bus_type c"
			  " WHERE p.id_dv_property=a.id_dv_property AND b.id_dv_product=a.id_dv_product"
			  " AND c.id_dv_bus_type=b.id_dv_bus_type AND p.id_dv_port=?",
		Poco::Data::Keywords::use(idDvPort), Poco::Data::Keywords::into(address);
	select.execute();
	// A missing row and a NULL address both come back as an empty string.
	return address.isNull() ? std::string() : address.value();
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
