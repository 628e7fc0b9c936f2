//
// DvController.cpp
//

#include "ZT_Peripherals/Entity/DvController.h"

#include "Entity/Names.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps a controller row and owns the buses below it, which are loaded on first request and then
// kept. Setting the controller's key passes it on to the buses, and saving writes the controller
// before them so that they can refer to a key that exists. A static lookup finds the active
// top-level controller.
const std::vector<const std::string*> DvController::_colNames{
	&Names::ID_DV_CONTROLLER,
	&Names::NAME,
	&Names::ID_PARENT,
	&Names::ACTIVE,
	&Names::ID_HW_UI,
	&Names::ID_HW_CPU,
	&Names::ID_HW_BB,
	&Names::ID_HW_BB_PLUGIN1,
	&Names::ID_HW_BB_PLUGIN2,
	&Names::ID_HW_BB_PLUGIN3,
	&Names::ID_HW_BB_PLUGIN4,
	&Names::CLOUD_SYSTEM};
// Positions index vars and must match the order of _colNames, with the key at 0.
const int DvController::_COL_ID_DV_CONTROLLER = 0;
const int DvController::_COL_NAME = 1;
const int DvController::_COL_ID_PARENT = 2;
const int DvController::_COL_ACTIVE = 3;
const int DvController::_COL_ID_HW_UI = 4;
const int DvController::_COL_ID_HW_CPU = 5;
const int DvController::_COL_ID_HW_BB = 6;
const int DvController::_COL_ID_HW_BB_PLUGIN1 = 7;
const int DvController::_COL_ID_HW_BB_PLUGIN2 = 8;
const int DvController::_COL_ID_HW_BB_PLUGIN3 = 9;
const int DvController::_COL_ID_HW_BB_PLUGIN4 = 10;
const int DvController::_COL_CLOUD_SYSTEM = 11;

namespace {

// Shared by the constructor and the fallback in getActiveController, so both give the same preset.
const int CLOUD_SYSTEM_DEFAULT = 65535;

} // namespace

DvController::DvController(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// Marked as modified so that the preset counts as a set value even if the caller never touches
	// this column.
	setVar(_COL_CLOUD_SYSTEM, CLOUD_SYSTEM_DEFAULT, true);
}

DvController::~DvController() = default;

const std::string& DvController::getTableName() const
{
	return Names::DV_CONTROLLER;
}

const std::vector<const std::string*>& DvController::getColNames() const
{
	return _colNames;
}

void DvController::setPK(int key, bool markModified)
{
	// The base stores the key in _pk and column 0; the buses then need the same key in their link
	// column.
	Dv::setPK(key, markModified);
	_buses.setLinkKey(DvBus::_COL_ID_DV_CONTROLLER, key);
}

DvController DvController::getActiveController()
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	DvController controller(false);
	// A controller counts as top-level when its parent id is its own id, for example id 3 with
	// parent 3.
	const std::string where = Names::ACTIVE + "<> 0" + " AND " + Names::ID_DV_CONTROLLER + "=" + Names::ID_PARENT;
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, nullptr, &where);
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << server.getSelectString(controller), Poco::Data::Keywords::into(controller);
	// With no match the caller still gets an object, recognisable by -1 in its id column.
	if (server.sqlSelectAndExecute(select) < 1)
	{
		controller.setVar(_COL_ID_DV_CONTROLLER, -1, true);
		controller.setVar(_COL_CLOUD_SYSTEM, CLOUD_SYSTEM_DEFAULT, true);
	}
	else
		controller.status = 0;
	return controller;
}

int DvController::retrieveDvBuses(const std::string* where, const std::vector<Poco::Dynamic::Var>* values)
{
	return _buses.load(*this, where, values);
}

std::map<int, DvBus>* DvController::getDvBuses()
{
	// Only a null map triggers the query, so later calls return the same map without reading
	// again.
	if (!_buses.get())
		retrieveDvBuses();
	return _buses.get();
}

void DvController::addDvBus(DvBus& bus)
{
	// As a vendor's products: the bus belongs to the controller it was read with.
	bus.setVar(DvBus::_COL_ID_DV_CONTROLLER, Poco::Dynamic::Var(getPK()), true);
	_buses.add(bus);
}

int DvController::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// The controller goes first: a new one has its key only after this insert.
	const int result = server.update(*this, keys);
	return result + _buses.update(server, keys);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
