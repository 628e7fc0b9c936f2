//
// TulUSB_Manager.cpp
//

#include "Bus/USB/TulUSB_Manager.h"

#include "Bus/USB/DataDevInitUSB.h"
#include "Bus/USB/DataPortInfoUSB.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>
#include <Poco/String.h>
#include <Poco/Thread.h>

#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;
using ZT::Utility::OctetBuffer;

namespace
{
	// Turns port ids into USB devices and runs reads and control-transfer steps on them.
	// getEndpointInfo() looks in the shared port table first; on a miss it runs this query through
	// getEndpointKey() and finds or creates the TulDriver for the resulting vendor, product and
	// serial number. readRegister() and initExecute() then use that driver while holding
	// TulDriver::mutex(). A failed read leads to resetDrivers(), which affects the devices of all
	// USB buses.
	const char* const SQL_ENDPOINT_KEY =
		"SELECT a.id_vendor, b.id_product, (SELECT value FROM dv_x_property_value WHERE id_dv_x_property=52 AND id_dv_device=c.id_dv_device) as 'serial_nr', "
		"e.property_id FROM dv_vendor a, dv_product b, dv_device c, dv_port d, dv_property e WHERE b.id_dv_vendor=a.id_dv_vendor "
		"AND c.id_dv_product=b.id_dv_product AND d.id_dv_device=c.id_dv_device AND e.id_dv_property=d.id_dv_property AND d.id_dv_port=?";
}

const int TulUSB_Manager::ERROR_INIT_WITHOUT_ENDPOINT;
std::vector<TulUSB_Manager::DataDriverInfo> TulUSB_Manager::_drivers;
Poco::HashMap<unsigned int, TulUSB_Manager::DataEndpointInfo> TulUSB_Manager::_endpoints;
int TulUSB_Manager::_managerCount = 0;

TulUSB_Manager::DataEndpointInfo::DataEndpointInfo():
	endpoint(0),
	pDriver(nullptr)
{
}

TulUSB_Manager::TulUSB_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
{
	Poco::Mutex::ScopedLock lock(TulDriver::mutex());
	++_managerCount;
}

TulUSB_Manager::~TulUSB_Manager()
{
	Poco::Mutex::ScopedLock lock(TulDriver::mutex());
	// The tables are shared: another USB bus may still read through these drivers.
	if (--_managerCount > 0)
		return;
	// The port table holds plain pointers into the driver table, so it goes first. Deleting a
	// driver closes its device; the library itself keeps running.
	_endpoints.clear();
	_drivers.clear();
}

void TulUSB_Manager::initBus()
{
	// The result can be dropped because prepareForReadOrWrite() tries the start again and reports
	// its error.
	TulDriver::initUSB();
}

DataPortInfo* TulUSB_Manager::getNewPortInfo()
{
	return new DataPortInfoUSB;
}

DataDevInit* TulUSB_Manager::initGetQuery(Poco::Data::Statement& statement)
{
	DataDevInitUSB* pStep = new DataDevInitUSB;
	pStep->setQuery(statement, _idDvBus, false);
	return pStep;
}

int TulUSB_Manager::initExecute(const DataDevInit* pStep)
{
	// The cast gives null for a step of another type, which then goes to the base like a step
	// without USB fields.
	const DataDevInitUSB* pUsbStep = dynamic_cast<const DataDevInitUSB*>(pStep);
	if (!pUsbStep || pUsbStep->bm_request_type < 0)
		return TulBusManager::initExecute(pStep);

	// Held through both sleeps as well, so no other USB transfer of the process can come between
	// the transfer and its waiting times. Long sleeps therefore hold up every USB bus.
	Poco::Mutex::ScopedLock lock(TulDriver::mutex());
	const DataEndpointInfo endpoint = getEndpointInfo(pStep->id_dv_port_2_write_2);
	if (!endpoint.pDriver)
	{
		throw Poco::BadCastException(ZT::Utility::Message2(0xFFFFFFFFu, static_cast<int>(pStep->id_dv_port_2_write_2)).exMsg(),
			ERROR_INIT_WITHOUT_ENDPOINT);
	}
	if (pStep->sleep_before > 0)
		Poco::Thread::sleep(pStep->sleep_before);
	const int result = endpoint.pDriver->controlTransfer(static_cast<std::uint8_t>(pUsbStep->bm_request_type),
		static_cast<std::uint8_t>(pUsbStep->b_request), static_cast<std::uint16_t>(pUsbStep->w_value),
		static_cast<std::uint16_t>(pUsbStep->w_index), pStep->octets, pStep->timout);
	if (pStep->sleep_after > 0)
		Poco::Thread::sleep(pStep->sleep_after);
	// controlTransfer() returns the length on success: 8 bytes sent become 0 here, while negative
	// codes, the short transfer included, pass unchanged.
	return result >= 0 ? 0 : result;
}

int TulUSB_Manager::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int /*option*/)
{
	Poco::Mutex::ScopedLock lock(TulDriver::mutex());
	const DataEndpointInfo endpoint = getEndpointInfo(pInfo->id_dv_port);
	// No transfer was tried, so there is nothing to reset.
	if (!endpoint.pDriver)
		return -1;
	const int result = endpoint.pDriver->readEndpointValue(pInfo, buffer);
	if (result == 0)
		return 0;
	// The mutex is still held here, so the whole reset runs under it. The caller gets the code of
	// the failed read, whatever the reset does.
	resetDrivers();
	return result;
}

int TulUSB_Manager::writeRegister(const DataPortInfo* /*pInfo*/, const OctetBuffer& /*buffer*/, int /*option*/)
{
	throw Poco::NotImplementedException("TulUSB_Manager::writeRegister");
}

void TulUSB_Manager::resetDrivers()
{
	std::cout << "resetDrivers()" << std::endl;
	{
		// Under the lock no other thread has a transfer running or a device open while the
		// library ends and starts again.
		Poco::Mutex::ScopedLock lock(TulDriver::mutex());
		// The drivers of all buses must be released, as they share the context that ends next. The
		// objects themselves stay, so the pointers in the port table remain valid. If the restart
		// fails, the drivers stand at state 1 with the library at 0, which prepareForReadOrWrite()
		// corrects.
		for (DataDriverInfo& driver: _drivers)
			driver.pDriver->releaseAll();
		TulDriver::exitUSB();
		initBus();
	}
	// Has to follow the restart, because initialisation steps may send control transfers.
	initPorts();
}

TulUSB_Manager::DataEndpointInfo TulUSB_Manager::getEndpointInfo(unsigned int portId)
{
	Poco::Mutex::ScopedLock lock(TulDriver::mutex());
	const auto found = _endpoints.find(portId);
	if (found != _endpoints.end())
		return found->second;

	DataDriverInfo key;
	key.vendorId = 0;
	key.productId = 0;
	std::uint8_t endpoint = 0;
	// A port without a device is not entered in the table, so the database is asked again on its
	// next use.
	if (getEndpointKey(portId, key, endpoint) == 0)
		return DataEndpointInfo();

	TulDriver* pDriver = nullptr;
	for (const DataDriverInfo& driver: _drivers)
	{
		// All three parts must agree: two ports of one device share a driver, while two devices of
		// the same product with different serial numbers get one each.
		if (driver.vendorId == key.vendorId && driver.productId == key.productId && driver.serialNumber == key.serialNumber)
		{
			pDriver = driver.pDriver.get();
			break;
		}
	}
	if (!pDriver)
	{
		key.pDriver.reset(new TulDriver(key.vendorId, key.productId, key.serialNumber));
		// Taken before the move, which leaves key.pDriver empty. The driver lives on the heap, so
		// its address holds when the vector grows.
		pDriver = key.pDriver.get();
		_drivers.push_back(std::move(key));
	}
	// Entries move inside the table as it grows: callers get a copy.
	DataEndpointInfo entry;
	entry.endpoint = endpoint;
	entry.pDriver = pDriver;
	_endpoints[portId] = entry;
	return entry;
}

int TulUSB_Manager::getEndpointKey(unsigned int portId, DataDriverInfo& driverInfo, std::uint8_t& endpoint)
{
	// Throws Poco::NullPointerException when there is no database session.
	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<int> vendorId;
	Poco::Nullable<int> productId;
	Poco::Nullable<std::string> serialNumber;
	Poco::Nullable<int> propertyId;
	unsigned int boundPort = portId;
	Poco::Data::Statement statement(*ZT::Utility::Data::pDB);
	// now runs the query at once, while the local variables bound here by reference still exist.
	statement << SQL_ENDPOINT_KEY, into(vendorId), into(productId), into(serialNumber), into(propertyId), use(boundPort), now;
	if (statement.subTotalRowCount() == 0)
		return 0;
	driverInfo.vendorId = static_cast<std::uint16_t>(vendorId.isNull() ? 0 : vendorId.value());
	driverInfo.productId = static_cast<std::uint16_t>(productId.isNull() ? 0 : productId.value());
	// Without property 52 the serial number is empty, and TulDriver then accepts any device with
	// the two ids.
	driverInfo.serialNumber = serialNumber.isNull() ? std::string() : Poco::trim(serialNumber.value());
	// Keeps the low byte: 0x181 becomes 0x81.
	endpoint = static_cast<std::uint8_t>((propertyId.isNull() ? 0 : propertyId.value()) & 0xFF);
	return 1;
}

} } } } // namespace ZT::Peripherals::Bus::USB
