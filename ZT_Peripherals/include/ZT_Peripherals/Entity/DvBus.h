//
// DvBus.h
//
// A row of dv_bus.
//

#ifndef ZT_Peripherals_Entity_DvBus_INCLUDED
#define ZT_Peripherals_Entity_DvBus_INCLUDED

#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvBus: public Dv
	/// A row of dv_bus: one field bus of a controller. Its kind (column id_dv_bus_type) is a
	/// ZT::Peripherals::BUS_TYPE; only enabled buses are started, each on a thread named after the bus
	/// kind and its bus_id.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_BUS;
	static const int _COL_BUS_ID;
	static const int _COL_ID_DV_BUS_TYPE;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_NAME;
	static const int _COL_ENABLED;
	static const int _COL_ID_DV_BUS_TOPOLOGY;

	explicit DvBus(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvBus() override;

	int getIdDvBus() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS)).convert<int>(); }
	BUS_TYPE getBusType() const { return static_cast<BUS_TYPE>(vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS_TYPE)).convert<int>()); }
	int getIdDvController() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_CONTROLLER)).convert<int>(); }
	int getIdDvBusTopology() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS_TOPOLOGY)).convert<int>(); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static std::string dbGetSockeAddress(int idDvPort);
		/// The socket_address of the bus kind of the port's product (the Unix socket of that kind's
		/// gateway process), read from the main database; empty when there is none.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvBus)

#endif // ZT_Peripherals_Entity_DvBus_INCLUDED
