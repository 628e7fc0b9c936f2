//
// DvXPropertyInBusTopology.h
//
// A row of dv_x_property_in_bus_topology.
//

#ifndef ZT_Peripherals_Entity_DvXPropertyInBusTopology_INCLUDED
#define ZT_Peripherals_Entity_DvXPropertyInBusTopology_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvXPropertyInBusTopology: public Dv
	/// A row of dv_x_property_in_bus_topology: how an extended property is offered on one bus topology. The
	/// pair of the first two columns names a row; since the entity engine addresses a row by column 0
	/// alone, these rows are read through this class and never written through it.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_X_PROPERTY;
	static const int _COL_ID_DV_BUS_TOPOLOGY;
	static const int _COL_DISABLE;
	static const int _COL_TOOLTIP;
	static const int _COL_DEFAULT_VALUE;

	explicit DvXPropertyInBusTopology(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvXPropertyInBusTopology() override;

	int getIdDvXProperty() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_X_PROPERTY)).convert<int>(); }
	int getIdDvBusTopology() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS_TOPOLOGY)).convert<int>(); }
		/// The two keys; a NULL column throws "Can not convert empty value.".

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvXPropertyInBusTopology)

#endif // ZT_Peripherals_Entity_DvXPropertyInBusTopology_INCLUDED
