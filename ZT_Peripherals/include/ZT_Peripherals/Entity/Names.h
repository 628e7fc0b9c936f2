//
// Names.h
//
// Table and column names of the peripheral configuration tables.
//

#ifndef ZT_Peripherals_Entity_Names_INCLUDED
#define ZT_Peripherals_Entity_Names_INCLUDED

#include <string>

namespace ZT {
namespace Peripherals {
namespace Entity {

class Names
	/// The table and column names of the dv_ and hw_ tables that the row classes use, one constant per
	/// name, each named after its text in upper case.
{
public:
	static const std::string DV_BUS;             /// "dv_bus"

	static const std::string ID_DV_BUS;          /// "id_dv_bus"
	static const std::string BUS_ID;             /// "bus_id"
	static const std::string ID_DV_BUS_TYPE;     /// "id_dv_bus_type"
	static const std::string ID_DV_CONTROLLER;   /// "id_dv_controller"
	static const std::string NAME;               /// "name"
	static const std::string ENABLED;            /// "enabled"
	static const std::string ID_DV_BUS_TOPOLOGY; /// "id_dv_bus_topology"
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

#endif // ZT_Peripherals_Entity_Names_INCLUDED
