//
// DvDevice.cpp
//

#include "ZT_Peripherals/Entity/DvDevice.h"

#include "Entity/Names.h"

#include "ZT_Peripherals/BusType.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/NumberFormatter.h>

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps a device row and owns two child collections, ports and interrupts, each loaded on first
// request. A key set on the device is handed down to both, and saving writes the device before its
// children. Reading joins the bus table, which is why columns carry aliases. A static query also
// looks for an enabled template device for a given product.
const std::vector<const std::string*> DvDevice::_colNames{
	&Names::ID_DV_DEVICE,
	&Names::ID_DV_PRODUCT,
	&Names::ID_DV_BUS,
	&Names::NAME,
	&Names::TEMPLATE,
	&Names::ID_DV_CONTROLLER,
	&Names::ENABLED};
// Positions follow _colNames; the key must stay at 0 for Dv::setPK.
const int DvDevice::_COL_ID_DV_DEVICE = 0;
const int DvDevice::_COL_ID_DV_PRODUCT = 1;
const int DvDevice::_COL_ID_DV_BUS = 2;
const int DvDevice::_COL_NAME = 3;
const int DvDevice::_COL_TEMPLATE = 4;
const int DvDevice::_COL_ID_DV_CONTROLLER = 5;
const int DvDevice::_COL_ENABLED = 6;

DvDevice::DvDevice(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// This column is readable but excluded from updates; the select joins dv_bus, which has a
	// controller id column of its own.
	setUpdateable(static_cast<unsigned int>(_COL_ID_DV_CONTROLLER), false);
}

DvDevice::~DvDevice() = default;

const std::string& DvDevice::getTableName() const
{
	return Names::DV_DEVICE;
}

const std::vector<const std::string*>& DvDevice::getColNames() const
{
	return _colNames;
}

// The children are assigned separately because copyBaseStuff is called for the base part; a new
// child collection has to be added here too.
DvDevice& DvDevice::operator=(const DvDevice& other)
{
	if (this != &other)
	{
		copyBaseStuff(other);
		_ports = other._ports;
		_interrupts = other._interrupts;
	}
	return *this;
}

// Both child collections must learn the new key, otherwise ports and interrupts of a freshly
// inserted device would keep the link value they had before.
void DvDevice::setPK(int key, bool markModified)
{
	Dv::setPK(key, markModified);
	_ports.setLinkKey(DvPort::_COL_ID_DV_DEVICE, key);
	_interrupts.setLinkKey(DvInterrupt::_COL_ID_DV_DEVICE, key);
}

// The aliases a and b are part of the contract with sqlJoin; changing one requires changing the
// other.
std::string DvDevice::sqlFrom() const
{
	return Names::DV_DEVICE + " a," + Names::DV_BUS + " b";
}

std::string DvDevice::sqlJoin() const
{
	// This is an inner join, so a device whose bus row does not exist is not read.
	return "a." + Names::ID_DV_BUS + "=b." + Names::ID_DV_BUS;
}

// Returns 1 when a template was found, 0 when none matches and -1 when the query fails. An empty
// vendor or version drops that condition instead of matching empty text.
int DvDevice::getDefaultTemplate(int idDvBus,
	const std::string& vendorName,
	const std::string& productName,
	const std::string& version,
	int& templateIdDvBus,
	int& templateIdDvDevice,
	std::string& templateName)
{
	// The outputs are reset first so that no stale result survives, and the -1 in
	// templateIdDvDevice later tells a miss from a hit.
	templateIdDvBus = -1;
	templateIdDvDevice = -1;
	templateName.clear();
	const bool withVendor = !vendorName.empty();
	const bool withVersion = !version.empty();
	const std::string wireless = Poco::NumberFormatter::format(static_cast<int>(BUS_WMBUS));
	const std::string sensorSocket = Poco::NumberFormatter::format(static_cast<int>(BUS_CONECTRIC));
	try
	{
		poco_check_ptr(ZT::Utility::Data::pDB);
		// Here a is the bus and b the device, the reverse of the aliases in sqlFrom.
		std::string text = "SELECT b.id_dv_bus,b.id_dv_device,b.name FROM dv_bus a,dv_device b, ";
		if (withVendor)
			text += "dv_vendor c,";
		// The product's bus type must equal that of the template's bus, except that BUS_WMBUS and
		// BUS_CONECTRIC are accepted for each other in both directions.
		text += "dv_product d WHERE b.id_dv_product=d.id_dv_product AND b.id_dv_bus=a.id_dv_bus"
				" AND (a.id_dv_bus_type=d.id_dv_bus_type OR (a.id_dv_bus_type=" + wireless + " AND d.id_dv_bus_type="
			+ sensorSocket + ") OR (a.id_dv_bus_type=" + sensorSocket + " AND d.id_dv_bus_type=" + wireless + ")) ";
		if (withVendor)
			text += "AND d.id_dv_vendor=c.id_dv_vendor ";
		// The given bus serves only to find its controller. Templates on other buses of that
		// controller qualify too, so templateIdDvBus can differ from idDvBus.
		text += "AND a.id_dv_controller=(SELECT id_dv_controller FROM dv_bus WHERE id_dv_bus=?) ";
		text += "AND b.enabled=1 AND b.template=1 ";
		if (withVendor)
			text += "AND c.name=? ";
		text += "AND d.name=? ";
		if (withVersion)
			text += "AND d.version=? ";
		text += "LIMIT 1";

		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << text;
		// Poco binds by position, so this order must mirror the question marks in the text.
		// Without a vendor but with a version there are three: bus, product name, version.
		select.addBind(Poco::Data::Keywords::use(idDvBus));
		if (withVendor)
			select.addBind(Poco::Data::Keywords::useRef(vendorName));
		select.addBind(Poco::Data::Keywords::useRef(productName));
		if (withVersion)
			select.addBind(Poco::Data::Keywords::useRef(version));
		select.addExtract(Poco::Data::Keywords::into(templateIdDvBus));
		select.addExtract(Poco::Data::Keywords::into(templateIdDvDevice));
		select.addExtract(Poco::Data::Keywords::into(templateName));
		select.execute();
	}
	catch (...)
	{
		// A null session also ends here, because poco_check_ptr throws inside the try block.
		return -1;
	}
	return templateIdDvDevice >= 0 ? 1 : 0;
}

int DvDevice::retrieveDvPorts(const std::string* where, const std::vector<Poco::Dynamic::Var>* values)
{
	// The port select is joined, so its link column is named with the port table's alias.
	const std::string linkColumn = "a." + Names::ID_DV_DEVICE;
	// Both dv_port and dv_device have this column, so the bare name would be ambiguous.
	return _ports.load(*this, where, values, &linkColumn);
}

std::map<int, DvPort>* DvDevice::getDvPorts()
{
	if (!_ports.get())
		retrieveDvPorts();
	return _ports.get();
}

void DvDevice::addDvPort(DvPort& port)
{
	// As a vendor's products: the port belongs to the device it was read with.
	port.setVar(DvPort::_COL_ID_DV_DEVICE, Poco::Dynamic::Var(getPK()), true);
	_ports.add(port);
}

int DvDevice::retrieveDvInterrupts(const std::string* where, const std::vector<Poco::Dynamic::Var>* values)
{
	return _interrupts.load(*this, where, values);
}

std::map<int, DvInterrupt>* DvDevice::getDvInterrupts()
{
	if (!_interrupts.get())
		retrieveDvInterrupts();
	return _interrupts.get();
}

void DvDevice::addDvInterrupt(DvInterrupt& interrupt)
{
	// As a vendor's products: the interrupt belongs to the device it was read with.
	interrupt.setVar(DvInterrupt::_COL_ID_DV_DEVICE, Poco::Dynamic::Var(getPK()), true);
	_interrupts.add(interrupt);
}

int DvDevice::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	int result = server.update(*this, keys);
	// Ports need their own routine because they can refer to each other by temporary keys. A map
	// that was never loaded is null and adds 0.
	result += DvPort::updateAll(_ports.get(), server, keys);
	return result + _interrupts.update(server, keys);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
