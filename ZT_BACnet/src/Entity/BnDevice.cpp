//
// BnDevice.cpp
//

#include "ZT_BACnet/Entity/BnDevice.h"

#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_BACnet/Entity/Names.h"

#include "BnRowHelpers.h"
#include "ZT_Utility/Data/EntityRead.h"

using Poco::Dynamic::Var;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace ZT {
namespace BACnet {
namespace Entity {

// Represents one device row together with its gateway and its objects. Both relations are read on
// first use and then kept, the objects in a map keyed by their packed object identifier. The
// gateway may be owned or only borrowed, and a flag decides whether this row deletes it; the
// object map is always owned. Values live in the inherited column array, which the index constants
// below address.
const std::vector<const std::string*> BnDevice::_colNames{
	&Names::ID_BN_DEVICE,
	&Names::ID_BN_GW,
	&Names::CREATED,
	&Names::ID_DV_CONTROLLER,
	&Names::MAX_COMMIT_TIMEOUT_SEC,
	&Names::ENABLED,
	&Names::TEMPLATE};
// Each index is the position of its name in _colNames, so the list and the constants have to
// change together.
const int BnDevice::_COL_ID_BN_DEVICE = 0;
const int BnDevice::_COL_ID_BN_GATEWAY = 1;
const int BnDevice::_COL_ID_CREATED = 2;
const int BnDevice::_COL_ID_DV_CONTROLLER = 3;
const int BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC = 4;
const int BnDevice::_COL_ENABLED = 5;
const int BnDevice::_COL_TEMPLATE = 6;

namespace {

const int DEFAULT_MAX_COMMIT_TIMEOUT_SEC = 30;

} // namespace

BnDevice::BnDevice(bool isNew):
	Bn(isNew),
	_pBnGw(nullptr),
	_ownsBnGw(true),
	_pObjects(nullptr)
{
	init(isNew);
}

// Delegating first sets the column count and null pointers, which the assignment relies on when it
// deletes the old gateway.
BnDevice::BnDevice(const BnDevice& other):
	BnDevice(false)
{
	*this = other;
}

BnDevice& BnDevice::operator=(const BnDevice& other)
{
	// Without this check a self-assignment would delete its own gateway.
	if (this == &other)
		return *this;
	copyBaseStuff(other);
	if (_ownsBnGw)
		delete _pBnGw;
	// A borrowed gateway is shared with the copy, but an owned one is not, as two rows would then
	// delete it. The copy starts with null instead and reads its own on demand.
	_ownsBnGw = other._ownsBnGw;
	_pBnGw = other._ownsBnGw ? nullptr : other._pBnGw;
	copyChildren(other._pObjects, _pObjects);
	return *this;
}

BnDevice::~BnDevice()
{
	delete _pObjects;
	if (_ownsBnGw)
		delete _pBnGw;
}

void BnDevice::init(bool isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	// Only new rows get defaults; a row about to be read starts without them.
	if (isNew)
	{
		setVar(_COL_ENABLED, Var(false), true);
		setVar(_COL_ID_DV_CONTROLLER, Var(0), true);
		setVar(_COL_MAX_COMMIT_TIMEOUT_SEC, Var(DEFAULT_MAX_COMMIT_TIMEOUT_SEC), true);
	}
}

const std::string& BnDevice::getTableName() const
{
	return Names::BN_DEVICE;
}

const std::vector<const std::string*>& BnDevice::getColNames() const
{
	return _colNames;
}

int BnDevice::getIdBnDevice() const
{
	return vars[_COL_ID_BN_DEVICE].convert<int>();
}

int BnDevice::getIdDvController() const
{
	return vars[_COL_ID_DV_CONTROLLER].convert<int>();
}

void BnDevice::setTemplate(bool isTemplate)
{
	setVar(_COL_TEMPLATE, isTemplate, true);
}

void BnDevice::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_DEVICE, Var(key), markModified);
	// Objects already in memory store the device key in their own column, so they have to follow
	// the change.
	setChildColumn(_pObjects, BnDeviceObject::_COL_ID_BN_DEVICE, key);
}

int BnDevice::updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
{
	return server.update(*this, keys) + updateChildren(_pObjects, server, keys);
}

int BnDevice::retrieve(int key, EntityServer& server)
{
	// The filter replaces whatever the server held and stays set after the read.
	server.extraWhere = Names::ID_BN_DEVICE + "=?";
	server.extraWhereValues.clear();
	server.extraWhereValues.emplace_back(key);
	return ZT::Utility::Data::readRow(*this, server);
}

void BnDevice::setBnGw(BnGw* pGateway)
{
	setLink(_pBnGw, _ownsBnGw, pGateway, _COL_ID_BN_GATEWAY);
}

BnGw* BnDevice::retrieveBnGw()
{
	return retrieveLink(_pBnGw, &_ownsBnGw, _COL_ID_BN_GATEWAY);
}

BnGw* BnDevice::getBnGw()
{
	return _pBnGw ? _pBnGw : retrieveBnGw();
}

int BnDevice::retrieveBnDeviceObjects(const std::string* condition, const std::vector<Var>* values)
{
	return retrieveChildren(_pObjects, condition, values);
}

std::map<int, BnDeviceObject>* BnDevice::getBnDeviceObjects()
{
	// A map that exists is not read again, even if it holds only objects put there by addObject().
	if (!_pObjects)
		retrieveBnDeviceObjects();
	return _pObjects;
}

BnDeviceObject* BnDevice::findBnDeviceObject(const ObjectIdentifier& identifier)
{
	return findChild(getBnDeviceObjects(), static_cast<int>(static_cast<uint32_t>(identifier)));
}

bool BnDevice::addObject(BnDeviceObject& object)
{
	if (!_pObjects)
		_pObjects = new std::map<int, BnDeviceObject>;
	object.setNew(true);
	object.setBnDevice(this);
	// The map holds a copy, so the key column and link are set beforehand, and later changes to
	// the argument do not reach it. The result is true for a new identifier and false when an
	// entry was replaced.
	return _pObjects->insert_or_assign(object(), object).second;
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
