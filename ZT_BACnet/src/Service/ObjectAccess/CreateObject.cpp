//
// CreateObject.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/CreateObject.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/records.h>

#include <memory>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

namespace {

/// Names this call site in the session's transaction bookkeeping.
const int CREATE_OBJECT_TAG = 59;

/// The port of a property that no peripheral port feeds.
const int NO_PORT = -1;

} // namespace

CreateObject::CreateObject(DataType::ObjectIdentifier object, bool updateExisting):
	_updateExisting(updateExisting),
	_objectIdentifier(object)
{
}

const DataType::ObjectIdentifier& CreateObject::getObjectIdentifier() const
{
	return _objectIdentifier;
}

const CreateObject::InitialValues& CreateObject::getInitialValues() const
{
	return _initialValues;
}

void CreateObject::addInitialValue(const DataType::BACnetPropertyValue& value)
{
	_initialValues.push_back(value);
}

void CreateObject::addInitialValue(BACNET_PROPERTY_ID property, const ValueContainer& value)
{
	_initialValues.emplace_back(DataType::BACnetPropertyReference(property, BACNET_ARRAY_ALL, 0), value, -1);
}

void CreateObject::addInitialValue(BACNET_PROPERTY_ID property, const DataType::Error& error)
{
	ValueContainer value;
	value.setValue(error, nullptr);
	addInitialValue(property, value);
}

void CreateObject::addInitialValue(BACNET_PROPERTY_ID property)
{
	addInitialValue(property, ValueContainer());
}

CreateObject::InitialValues::const_iterator CreateObject::findInitialValue(BACNET_PROPERTY_ID property) const
{
	for (auto value = _initialValues.begin(); value != _initialValues.end(); ++value)
	{
		if (value->getPropertyIdentifier() == property)
			return value;
	}
	return _initialValues.end();
}

int CreateObject::dbUpdate(int deviceKey, bool enabled, int portId, const Poco::Nullable<int>& pollRateSec) const
{
	using Entity::BnDeviceObject;
	using ZT::Utility::Data::pDB;

	ZT::Utility::Data::EntityServer server(pDB);
	std::unique_ptr<BnDeviceObject> object(new BnDeviceObject(false));
	if (object->retrieve(deviceKey, _objectIdentifier, server) > 0)
	{
		if (!_updateExisting)
			return -1;
	}
	else
	{
		object.reset(new BnDeviceObject(true));
		object->setVar(BnDeviceObject::_COL_ID_BN_DEVICE, deviceKey, true);
		object->setVar(BnDeviceObject::_COL_COV_ENABLED, false, true);
		object->setObjectIdentifier(_objectIdentifier);
	}
	object->setVar(BnDeviceObject::_COL_ENABLED, enabled, true);

	for (const DataType::BACnetPropertyValue& initial: _initialValues)
	{
		Entity::BnDeviceObjectProperty* property = object->findBnDeviceObjectProperty(initial.getPropertyIdentifier());
		if (property)
		{
			property->setValue(initial.getValue());
			continue;
		}
		DataType::BACnetPropertyValue value(initial);
		if (initial.getPropertyIdentifier() == PROP_PRESENT_VALUE)
			object->addBnDeviceObjectProperty(value, portId, pollRateSec);
		else
			object->addBnDeviceObjectProperty(value, NO_PORT, Poco::Nullable<int>());
	}

	pDB->begin(nullptr, CREATE_OBJECT_TAG);
	int result = 0;
	try
	{
		result = object->updateAll(server);
	}
	catch (...)
	{
		// A half-written object must not be committed with the next writer's commit.
		pDB->rollback(CREATE_OBJECT_TAG);
		throw;
	}
	pDB->commit(0, CREATE_OBJECT_TAG, false);
	return result;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
