//
// Names.cpp
//

#include "ZT_Peripherals/Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Gives a table name and seven column names their texts, which go into SQL as they stand and so
// must match the schema; NAME, for one, serves several row classes.
const std::string Names::DV_BUS("dv_bus");

const std::string Names::ID_DV_BUS("id_dv_bus");
const std::string Names::BUS_ID("bus_id");
const std::string Names::ID_DV_BUS_TYPE("id_dv_bus_type");
const std::string Names::ID_DV_CONTROLLER("id_dv_controller");
const std::string Names::NAME("name");
const std::string Names::ENABLED("enabled");
const std::string Names::ID_DV_BUS_TOPOLOGY("id_dv_bus_topology");

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
