//
// BnGw.cpp
//

#include "ZT_BACnet/Entity/BnGw.h"

#include "ZT_BACnet/Entity/Names.h"

#include "BnRowHelpers.h"

#include "ZT_Peripherals/BusType.h"

using Poco::Dynamic::Var;
using ZT::Peripherals::Entity::DvBus;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace ZT {
namespace BACnet {
namespace Entity {

// Holds one gateway row with its links: a device row, a bus row and a map of devices that point
// back to the gateway. They are read from the database when first asked for and then kept. The bus
// and the map belong to this object, the device row only while its flag says so. Devices that are
// read or added are linked to this gateway, and a new gateway key is passed on to them.
const std::vector<const std::string*> BnGw::_colNames{
	&Names::ID_BN_GW,
	&Names::ID_BN_DEVICE,
	&Names::NAME,
	&Names::DNET,
	&Names::ID_DV_BUS,
	&Names::ENABLED,
	&Names::LOAD_AUTOCONFIGURED};
const int BnGw::_COL_ID_BN_GW = 0;
const int BnGw::_COL_ID_BN_DEVICE = 1;
const int BnGw::_COL_NAME = 2;
const int BnGw::_COL_DNET = 3;
const int BnGw::_COL_ID_DV_BUS = 4;
const int BnGw::_COL_ENABLED = 5;
const int BnGw::_COL_LOAD_AUTOCONFIGURED = 6;

BnGw::BnGw(bool isNew):
	Bn(isNew),
	_pDvBus(nullptr),
	_pBnDevice(nullptr),
	_ownsBnDevice(true),
	_pDevices(nullptr)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	if (isNew)
		setVar(_COL_ENABLED, Var(false), true);
}

BnGw::BnGw(const BnGw& other):
	BnGw(false)
{
	*this = other;
}

BnGw& BnGw::operator=(const BnGw& other)
{
	if (this == &other)
		return *this;
	copyBaseStuff(other);
	if (_ownsBnDevice)
		delete _pBnDevice;
	// An owned device row stays with the source and is read anew here on demand; only a borrowed
	// pointer is shared, as two owners would delete it twice.
	_ownsBnDevice = other._ownsBnDevice;
	_pBnDevice = other._ownsBnDevice ? nullptr : other._pBnDevice;
	// The bus may belong to another row now; it is read again when asked for.
	delete _pDvBus;
	_pDvBus = nullptr;
	copyChildren(other._pDevices, _pDevices);
	if (_pDevices)
	{
		for (auto& entry : *_pDevices)
		{
			// A copied device may still point to the source gateway, which can be destroyed before
			// this one; devices pointing elsewhere are left as they are.
			if (entry.second._pBnGw == &other)
				entry.second.setBnGw(this);
		}
	}
	return *this;
}

BnGw::~BnGw()
{
	delete _pDevices;
	if (_ownsBnDevice)
		delete _pBnDevice;
	delete _pDvBus;
}

const std::string& BnGw::getTableName() const
{
	return Names::BN_GW;
}

const std::vector<const std::string*>& BnGw::getColNames() const
{
	return _colNames;
}

void BnGw::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_GW, Var(key), markModified);
	setChildColumn(_pDevices, BnDevice::_COL_ID_BN_GATEWAY, key);
}

int BnGw::updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
{
	return server.update(*this, keys) + updateChildren(_pDevices, server, keys);
}

void BnGw::setBnDevice(BnDevice* pDevice)
{
	setLink(_pBnDevice, _ownsBnDevice, pDevice, _COL_ID_BN_DEVICE);
}

BnDevice* BnGw::retrieveBnDevice()
{
	return retrieveLink(_pBnDevice, &_ownsBnDevice, _COL_ID_BN_DEVICE);
}

BnDevice* BnGw::getBnDevice()
{
	return _pBnDevice ? _pBnDevice : retrieveBnDevice();
}

DvBus* BnGw::retrieveDvBus()
{
	return retrieveLink(_pDvBus, nullptr, _COL_ID_DV_BUS);
}

DvBus* BnGw::getDvBus()
{
	return _pDvBus ? _pDvBus : retrieveDvBus();
}

bool BnGw::isApduGateway()
{
	DvBus* pBus = getDvBus();
	if (!pBus)
		return false;
	// The pass-through ports of a power-line master carry APDUs.
	return pBus->vars.at(static_cast<std::size_t>(DvBus::_COL_ID_DV_BUS_TYPE)).convert<int>()
		== ZT::Peripherals::BUS_POWERLINE_MASTER;
}

int BnGw::retrieveDevices(const std::string* condition, const std::vector<Var>* values)
{
	const int count = retrieveChildren(_pDevices, condition, values);
	if (_pDevices)
	{
		for (auto& entry : *_pDevices)
			entry.second.setBnGw(this);
	}
	return count;
}

std::map<int, BnDevice>* BnGw::getDevices()
{
	// Only a missing map causes a read, so a map loaded earlier with a condition, or begun by
	// addDevice, is returned as it stands.
	if (!_pDevices)
		retrieveDevices();
	return _pDevices;
}

BnDevice* BnGw::findDevice(int key)
{
	return findChild(getDevices(), key);
}

void BnGw::addDevice(BnDevice& device)
{
	if (!_pDevices)
		_pDevices = new std::map<int, BnDevice>;
	// The caller's own object is changed too, before it is copied into the map. A device already
	// stored under the same key is overwritten.
	device.setNew(true);
	device.setBnGw(this);
	(*_pDevices)[device.getPK()] = device;
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
