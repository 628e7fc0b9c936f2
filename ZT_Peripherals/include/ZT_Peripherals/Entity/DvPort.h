//
// DvPort.h
//
// A row of dv_port.
//

#ifndef ZT_Peripherals_Entity_DvPort_INCLUDED
#define ZT_Peripherals_Entity_DvPort_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <map>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvPort: public Dv
	/// A row of dv_port: one port of a device, instantiating a property of the device's product. A port that
	/// is its own parent is a top-level port; the others are bit fields of their parent's register. Ports
	/// are read joined with their device and bus, so that only ports of existing devices on existing buses
	/// are found and conditions may name columns of dv_device b and dv_bus c.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_PORT;
	static const int _COL_ID_DV_DEVICE;
	static const int _COL_ID_DV_PROPERTY;
	static const int _COL_ID_DV_PORT_PARENT;
	static const int _COL_ID_DV_PORT_SET;
	static const int _COL_NAME;
	static const int _COL_ENABLED;

	explicit DvPort(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvPort() override;

	int getIdDvPort() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PORT)).convert<int>(); }
	int getIdDvDevice() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_DEVICE)).convert<int>(); }
	int getIdDvProperty() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PROPERTY)).convert<int>(); }
	int getIdDvPortParent() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PORT_PARENT)).convert<int>(); }
	int getIdDvPortSet() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PORT_SET)).convert<int>(); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	std::string sqlFrom() const override;
		/// dv_port a,dv_device b,dv_bus c
	std::string sqlJoin() const override;
		/// a.id_dv_device=b.id_dv_device AND b.id_dv_bus=c.id_dv_bus

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the port and completes its parent and set references. A reference that holds the
		/// temporary key of a row already inserted (found in keys) takes that row's assigned key. Any
		/// other reference of 0 or a temporary key is written as -1 first and then, once the port holds
		/// its assigned key, as the port's own key: the port becomes its own parent or set. Returns the
		/// engine's result of the first write. Poco::InvalidAccessException ("Can not convert empty
		/// value.") for an empty reference, before anything is written.

	static int updateAll(std::map<int, DvPort>* ports,
		ZT::Utility::Data::EntityServer& server,
		std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the ports of one device in ascending map-key order, each with its updateAll, and then
		/// gives a reference that held the temporary key of a port of the same map written after it the
		/// key assigned to that port. The sum of the ports' updateAll results; 0 without a map.

private:
	static int resolveReference(int reference, const std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// The key that the temporary key reference stands for after an insert listed in keys, or the
		/// reference itself when it is no temporary key or was not inserted.

	static const int REFERENCE_COLUMNS[2];
		/// The columns that name other ports of the same device: parent and set.
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvPort)

#endif // ZT_Peripherals_Entity_DvPort_INCLUDED
