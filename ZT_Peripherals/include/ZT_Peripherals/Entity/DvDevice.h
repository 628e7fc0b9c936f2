//
// DvDevice.h
//
// A row of dv_device.
//

#ifndef ZT_Peripherals_Entity_DvDevice_INCLUDED
#define ZT_Peripherals_Entity_DvDevice_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"
#include "ZT_Peripherals/Entity/DvInterrupt.h"
#include "ZT_Peripherals/Entity/DvPort.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityChildMap.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <Poco/Dynamic/Var.h>

#include <map>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvDevice: public Dv
	/// A row of dv_device: a device on a bus, with its ports and GPIO interrupts as children. Column
	/// id_dv_controller is the controller of the device's bus, read through the join with dv_bus and never
	/// written. A template (column template 1) is never run; a bus scan copies it for the devices it finds.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_DEVICE;
	static const int _COL_ID_DV_PRODUCT;
	static const int _COL_ID_DV_BUS;
	static const int _COL_NAME;
	static const int _COL_TEMPLATE;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_ENABLED;

	explicit DvDevice(bool isNew = false);
		/// An empty row whose id_dv_controller is not updateable; a new row carries a temporary key and
		/// is marked new.

	DvDevice(const DvDevice& other) = default;
		/// A copy with copies of the other's ports and interrupts.

	DvDevice& operator=(const DvDevice& other);
		/// Copies the other's columns, status, updateable columns and key, and replaces the port and
		/// interrupt maps by copies of the other's (absent where the other's are).

	~DvDevice() override;

	int getIdDvDevice() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_DEVICE)).convert<int>(); }
	int getIdDvProduct() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_PRODUCT)).convert<int>(); }
	int getIdDvBus() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_BUS)).convert<int>(); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".
	void setEnabled(bool enabled) { setVar(_COL_ENABLED, enabled ? 1 : 0, true); }
		/// Stores the flag as 1 or 0, the column marked modified when it changed.

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and writes it into the id_dv_device column of every port and interrupt in the
		/// maps, marked modified.

	std::string sqlFrom() const override;
		/// dv_device a,dv_bus b
	std::string sqlJoin() const override;
		/// a.id_dv_bus=b.id_dv_bus

	static int getDefaultTemplate(int idDvBus,
		const std::string& vendorName,
		const std::string& productName,
		const std::string& version,
		int& templateIdDvBus,
		int& templateIdDvDevice,
		std::string& templateName);
		/// Looks up an enabled device template for a device that a scan of the bus found: a template
		/// on any bus of the same controller, whose bus kind is its product's (wireless M-Bus and sensor
		/// socket count as one), whose product name matches and, when given, whose vendor name and
		/// version match. The out-arguments receive its bus, key and name (-1, -1 and empty when none).
		/// Returns 1 when found, 0 when not, -1 when the look-up failed.

	int retrieveDvPorts(const std::string* where = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Loads the device's ports from the main database into the port map, replacing what it held,
		/// with an optional extra condition (on the port select's aliases a, b and c) and its values.
		/// Returns the rows read; without any the map is absent.

	std::map<int, DvPort>* getDvPorts();
		/// The port map, loaded on first use; null when the device has no ports.

	void addDvPort(DvPort& port);
		/// Marks the port new (while its key is temporary) and puts a copy of it into the map under its
		/// key, replacing a port stored there.

	int retrieveDvInterrupts(const std::string* where = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Loads the device's interrupts as retrieveDvPorts loads its ports.

	std::map<int, DvInterrupt>* getDvInterrupts();
		/// The interrupt map, loaded on first use; null when the device has no interrupts.

	void addDvInterrupt(DvInterrupt& interrupt);
		/// As addDvPort, for an interrupt.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the device, then its ports (DvPort::updateAll of the port map), then its interrupts in
		/// ascending map-key order; the sum of the results. The keys of inserted rows are appended to
		/// keys when given.

private:
	ZT::Utility::Data::EntityChildMap<DvPort> _ports;
	ZT::Utility::Data::EntityChildMap<DvInterrupt> _interrupts;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvDevice)

#endif // ZT_Peripherals_Entity_DvDevice_INCLUDED
