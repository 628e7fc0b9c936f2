//
// DvController.h
//
// A row of dv_controller.
//

#ifndef ZT_Peripherals_Entity_DvController_INCLUDED
#define ZT_Peripherals_Entity_DvController_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"
#include "ZT_Peripherals/Entity/DvBus.h"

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

class DvController: public Dv
	/// A row of dv_controller: a controller with its hardware and, as children, its buses. The controller that
	/// this system runs as is active and its own parent.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_NAME;
	static const int _COL_ID_PARENT;
	static const int _COL_ACTIVE;
	static const int _COL_ID_HW_UI;
	static const int _COL_ID_HW_CPU;
	static const int _COL_ID_HW_BB;
	static const int _COL_ID_HW_BB_PLUGIN1;
	static const int _COL_ID_HW_BB_PLUGIN2;
	static const int _COL_ID_HW_BB_PLUGIN3;
	static const int _COL_ID_HW_BB_PLUGIN4;
	static const int _COL_CLOUD_SYSTEM;

	explicit DvController(bool isNew = false);
		/// An empty row whose cloud_system holds 65535, marked modified so that an insert writes it; a new
		/// row carries a temporary key and is marked new.

	~DvController() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	void setPK(int key, bool markModified) override;
		/// Stores the key and writes it into the id_dv_controller column of every bus in the map, marked
		/// modified, so that new buses are inserted under this controller.

	static DvController getActiveController();
		/// The controller this system runs as: active and its own parent, read from the main database
		/// with a clean status. Without one, column 0 holds -1 (and cloud_system 65535). A second
		/// such controller makes the read fail with Poco's extraction exception.

	int retrieveDvBuses(const std::string* where = nullptr, const std::vector<Poco::Dynamic::Var>* values = nullptr);
		/// Loads the controller's buses from the main database into the bus map, replacing what it held,
		/// with an optional extra condition and its values. Returns the rows read; without any the map is
		/// absent.

	std::map<int, DvBus>* getDvBuses();
		/// The bus map, loaded on first use; null when the controller has no buses.

	void addDvBus(DvBus& bus);
		/// Marks the bus new (while its key is temporary) and puts a copy of it into the map under its
		/// key, replacing a bus stored there.

	int updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys);
		/// Writes the controller, then its buses in ascending map-key order; the sum of the engine's
		/// results. The keys of inserted rows are appended to keys when given.

private:
	ZT::Utility::Data::EntityChildMap<DvBus> _buses;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvController)

#endif // ZT_Peripherals_Entity_DvController_INCLUDED
