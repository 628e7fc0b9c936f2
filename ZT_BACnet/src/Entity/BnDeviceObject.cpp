//
// BnDeviceObject.cpp
//

#include "ZT_BACnet/Entity/BnDeviceObject.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/Names.h"
#include "ZT_BACnet/DataType/BACnetPropertyValue.h"

#include "BnRowHelpers.h"
#include "ZT_Utility/Data/EntityRead.h"

#include <utility>

using Poco::Dynamic::Var;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace ZT {
namespace BACnet {
namespace Entity {

// Holds one database row of a BACnet object that belongs to a device, with its column values
// addressed by position. The object type and instance columns together form the packed object
// identifier, which serves as sort order, map key and lookup condition. Two relations hang off the
// row: the device, which may be owned or borrowed, and a map of property rows that is read on
// first use. The property rows refer back to this object, so copying and moving must give them
// their new parent.
const std::vector<const std::string*> BnDeviceObject::_colNames{
	&Names::ID_BN_DEVICE_OBJECT,
	&Names::ID_BN_DEVICE,
	&Names::ID_BN_OBJECT_TYPE,
	&Names::INSTANCE_NR,
	&Names::COV_ENABLED,
	&Names::ENABLED};
// These positions index the row's values and must follow the order of _colNames: a column inserted
// there shifts every constant after it.
const int BnDeviceObject::_COL_ID_BN_DEVICE_OBJECT = 0;
const int BnDeviceObject::_COL_ID_BN_DEVICE = 1;
const int BnDeviceObject::_COL_ID_BN_OBJECT_TYPE = 2;
const int BnDeviceObject::_COL_INSTANCE_NR = 3;
const int BnDeviceObject::_COL_COV_ENABLED = 4;
const int BnDeviceObject::_COL_ENABLED = 5;

namespace {

// The low 22 bits of a packed identifier are the instance (0 to 4194303) and the bits above them
// the type.
const uint32_t INSTANCE_MASK = 0x3FFFFF;
const unsigned int TYPE_SHIFT = 22;

} // namespace

// Ownership starts true although there is no device yet: deleting null does nothing.
BnDeviceObject::BnDeviceObject(bool isNew):
	Bn(isNew),
	_pBnDevice(nullptr),
	_ownsBnDevice(true),
	_pProperties(nullptr)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

// The map pointer has to start as null because copyProperties() first deletes whatever it holds.
BnDeviceObject::BnDeviceObject(const BnDeviceObject& other):
	Bn(other),
	_pBnDevice(other._ownsBnDevice ? nullptr : other._pBnDevice),
	_ownsBnDevice(other._ownsBnDevice),
	_pProperties(nullptr)
{
	// A device row that other owns is not copied: this row reads its own when it needs one.
	copyProperties(other);
}

BnDeviceObject& BnDeviceObject::operator=(const BnDeviceObject& other)
{
	// Without this check, copyProperties() would delete the object's own property rows before
	// copying them.
	if (this == &other)
		return *this;
	copyBaseStuff(other);
	copyProperties(other);
	return *this;
}

BnDeviceObject::BnDeviceObject(BnDeviceObject&& other) noexcept:
	Bn(std::move(other)),
	_pBnDevice(other._pBnDevice),
	_ownsBnDevice(other._ownsBnDevice),
	_pProperties(nullptr)
{
	// The source gives up the device here; otherwise both destructors would delete an owned one.
	other._pBnDevice = nullptr;
	other._ownsBnDevice = true;
	takeProperties(other);
}

BnDeviceObject& BnDeviceObject::operator=(BnDeviceObject&& other) noexcept
{
	if (this == &other)
		return *this;
	Bn::operator=(std::move(other));
	takeProperties(other);
	return *this;
}

// Replaces the property rows with copies of the other object's. A null map means "not read yet"
// and is carried over as null, unlike an empty map.
void BnDeviceObject::copyProperties(const BnDeviceObject& other)
{
	delete _pProperties;
	_pProperties = nullptr;
	if (other._pProperties)
	{
		_pProperties = new std::map<int, BnDeviceObjectProperty>;
		for (const auto& entry : *other._pProperties)
		{
			BnDeviceObjectProperty copy(entry.second);
			copy.setBnDeviceObject(this);
			(*_pProperties)[copy()] = copy;
		}
	}
}

// Hands over the whole map without copying a row, then tells each row that its parent's address
// has changed from other to this.
void BnDeviceObject::takeProperties(BnDeviceObject& other) noexcept
{
	delete _pProperties;
	_pProperties = other._pProperties;
	other._pProperties = nullptr;
	if (_pProperties)
	{
		for (auto& entry : *_pProperties)
			entry.second.objectMoved(&other, this);
	}
}

BnDeviceObject::~BnDeviceObject()
{
	delete _pProperties;
	if (_ownsBnDevice)
		delete _pBnDevice;
}

const std::string& BnDeviceObject::getTableName() const
{
	return Names::BN_DEVICE_OBJECT;
}

const std::vector<const std::string*>& BnDeviceObject::getColNames() const
{
	return _colNames;
}

// Compares unsigned packed identifiers, so the type decides before the instance, as in
// sqlOrderBy(): type 0 with instance 4194303 sorts before type 2 with instance 1. An entity of
// another class makes the cast throw std::bad_cast.
bool BnDeviceObject::operator<(const ZT::Utility::Data::Entity& other) const
{
	return static_cast<uint32_t>(getObjectIdentifier())
		< static_cast<uint32_t>(dynamic_cast<const BnDeviceObject&>(other).getObjectIdentifier());
}

// Types from 512 up set the top bit and give a negative key, so keys need not sort as operator<
// does.
int BnDeviceObject::operator()() const
{
	return static_cast<int>(static_cast<uint32_t>(getObjectIdentifier()));
}

int BnDeviceObject::getIdBnDeviceObject() const
{
	return vars[_COL_ID_BN_DEVICE_OBJECT].convert<int>();
}

int BnDeviceObject::getIdBnDevice() const
{
	return vars[_COL_ID_BN_DEVICE].convert<int>();
}

int BnDeviceObject::getIdBnObjectType() const
{
	return vars[_COL_ID_BN_OBJECT_TYPE].convert<int>();
}

int BnDeviceObject::getInstanceNr() const
{
	return vars[_COL_INSTANCE_NR].convert<int>();
}

bool BnDeviceObject::getEnabled() const
{
	return vars[_COL_ENABLED].convert<bool>();
}

void BnDeviceObject::setEnabled(bool enabled)
{
	setVar(_COL_ENABLED, enabled, true);
}

// Property rows already in memory receive the key too, so that they keep referring to this row.
void BnDeviceObject::setPK(int key, bool markModified)
{
	_pk = key;
	setVar(_COL_ID_BN_DEVICE_OBJECT, Var(key), markModified);
	setChildColumn(_pProperties, BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT, key);
}

std::string BnDeviceObject::sqlOrderBy() const
{
	return Names::ID_BN_OBJECT_TYPE + "," + Names::INSTANCE_NR;
}

int BnDeviceObject::updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
{
	return server.update(*this, keys) + updateChildren(_pProperties, server, keys);
}

void BnDeviceObject::setBnDevice(BnDevice* pDevice)
{
	setLink(_pBnDevice, _ownsBnDevice, pDevice, _COL_ID_BN_DEVICE);
}

BnDevice* BnDeviceObject::retrieveBnDevice()
{
	return retrieveLink(_pBnDevice, &_ownsBnDevice, _COL_ID_BN_DEVICE);
}

BnDevice* BnDeviceObject::getBnDevice()
{
	return _pBnDevice ? _pBnDevice : retrieveBnDevice();
}

void BnDeviceObject::setObjectIdentifier(const ObjectIdentifier& identifier)
{
	// For example, type 8 with instance 1234 is packed as 33555666; the shift gives back 8 and the
	// mask 1234.
	const uint32_t packed = identifier;
	setVar(_COL_ID_BN_OBJECT_TYPE, Var(static_cast<int>(packed >> TYPE_SHIFT)), true);
	setVar(_COL_INSTANCE_NR, Var(static_cast<int>(packed & INSTANCE_MASK)), true);
}

// Computed from the two columns on each call, so changing either also changes operator() and
// operator<. An object stored in a container under its key must keep its identifier.
ObjectIdentifier BnDeviceObject::getObjectIdentifier() const
{
	const int type = vars[_COL_ID_BN_OBJECT_TYPE].convert<int>();
	const int instance = vars[_COL_INSTANCE_NR].convert<int>();
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(type),
		static_cast<unsigned int>(instance)));
}

int BnDeviceObject::retrieveBnDeviceObjectProperties(const std::string* condition, const std::vector<Var>* values)
{
	return retrieveChildren(_pProperties, condition, values);
}

std::map<int, BnDeviceObjectProperty>* BnDeviceObject::getBnDeviceObjectProperties()
{
	// Only a null map triggers a read; an existing one is returned as it stands, including rows
	// added in memory.
	if (!_pProperties)
		retrieveBnDeviceObjectProperties();
	return _pProperties;
}

BnDeviceObjectProperty* BnDeviceObject::findBnDeviceObjectProperty(BACNET_PROPERTY_ID property)
{
	return findChild(getBnDeviceObjectProperties(), static_cast<int>(property));
}

// Marks the caller's row as new, links it to this object and stores a copy. Returns true when the
// key was free and false when a row was replaced. A missing map is created without reading the
// stored rows, so load them first if they are needed as well.
bool BnDeviceObject::addBnDeviceObjectProperty(BnDeviceObjectProperty& property)
{
	if (!_pProperties)
		_pProperties = new std::map<int, BnDeviceObjectProperty>;
	property.setNew(true);
	property.setBnDeviceObject(this);
	return _pProperties->insert_or_assign(property(), property).second;
}

void BnDeviceObject::addBnDeviceObjectProperty(ZT::BACnet::DataType::BACnetPropertyValue& value, int portId,
	const Poco::Nullable<int>& pollRateSec)
{
	BnDeviceObjectProperty property(true);
	property.setVar(BnDeviceObjectProperty::_COL_ID_DV_PORT, Var(portId), true);
	property.setNullableVar(BnDeviceObjectProperty::_COL_POLL_RATE_SEC, pollRateSec);
	property.setBnDeviceObject(this);
	// The identifier must be set before the row is added, because the map key is taken from the
	// row at that moment.
	property.setPropertyIdentifier(value.getPropertyIdentifier());
	property.setValue(value.getValue());
	addBnDeviceObjectProperty(property);
}

int BnDeviceObject::retrieve(int deviceKey, const ObjectIdentifier& identifier, EntityServer& server)
{
	const uint32_t packed = identifier;
	server.extraWhere = Names::ID_BN_DEVICE + "=? AND " + Names::ID_BN_OBJECT_TYPE + "=? AND " + Names::INSTANCE_NR + "=?";
	// Values left from an earlier query would be bound to the wrong placeholders; the three below
	// must keep the order of the question marks.
	server.extraWhereValues.clear();
	server.extraWhereValues.emplace_back(deviceKey);
	server.extraWhereValues.emplace_back(static_cast<int>(packed >> TYPE_SHIFT));
	server.extraWhereValues.emplace_back(static_cast<int>(packed & INSTANCE_MASK));
	return ZT::Utility::Data::readRow(*this, server);
}

} // namespace Entity
} // namespace BACnet
} // namespace ZT
