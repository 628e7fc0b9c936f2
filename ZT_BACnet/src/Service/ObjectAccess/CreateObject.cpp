//
// CreateObject.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/CreateObject.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/records.h>

#include <map>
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

using Entity::BnDeviceObject;
using Entity::BnDeviceObjectProperty;

struct Rows
	/// An object's rows as they were before a write: the object row (none for a new object) and its
	/// properties by identifier.
{
	std::unique_ptr<BnDeviceObject> object;
	std::map<int, BnDeviceObjectProperty> properties;
};

bool undo(ZT::Utility::Data::EntityServer& server, BnDeviceObject& written, Rows& before)
	/// Deletes the rows of written that a failed write inserted, properties before their object, and writes
	/// back the rows that were there. False when that fails too.
{
	try
	{
		if (std::map<int, BnDeviceObjectProperty>* properties = written.getBnDeviceObjectProperties())
		{
			for (auto& entry: *properties)
			{
				if (before.properties.count(entry.first) == 0 && entry.second.getPK() > 0)
				{
					entry.second.setDeleted(true);
					server.update(entry.second);
				}
			}
		}
		if (!before.object)
		{
			if (written.getPK() > 0)
			{
				written.setDeleted(true);
				server.update(written);
			}
			return true;
		}
		before.object->setModified(BnDeviceObject::_COL_ENABLED, true);
		server.update(*before.object);
		for (auto& entry: before.properties)
		{
			entry.second.setModified(BnDeviceObjectProperty::_COL_VALUE, true);
			server.update(entry.second);
		}
		return true;
	}
	catch (...)
	{
		return false;
	}
}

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
	using ZT::Utility::Data::pDB;

	ZT::Utility::Data::EntityServer server(pDB);
	std::unique_ptr<BnDeviceObject> object(new BnDeviceObject(false));
	Rows before;
	if (object->retrieve(deviceKey, _objectIdentifier, server) > 0)
	{
		if (!_updateExisting)
			return -1;
		// The rows as they are, to put back should the write fail.
		before.object.reset(new BnDeviceObject(false));
		before.object->copyBaseStuff(*object);
		if (std::map<int, BnDeviceObjectProperty>* properties = object->getBnDeviceObjectProperties())
		{
			for (const auto& entry: *properties)
				before.properties[entry.first] = entry.second;
		}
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
		DataType::BACnetPropertyValue value(initial);
		// An error the device answered is no value of the property: its row is kept without a value, as
		// for a property whose value is not known.
		if (initial.getValue().getType() == BACNET_DT_ERROR)
			value = DataType::BACnetPropertyValue(initial, ValueContainer(), initial.getPriority());
		BnDeviceObjectProperty* property = object->findBnDeviceObjectProperty(initial.getPropertyIdentifier());
		if (property)
		{
			property->setValue(value.getValue());
			continue;
		}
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
		// The transaction is shared with every other writer: only this object's rows are undone, and this
		// caller's part of the transaction is closed as after a write. Should that fail as well, the half
		// written object must not reach the database with the next writer's commit.
		if (undo(server, *object, before))
			pDB->commit(0, CREATE_OBJECT_TAG, false);
		else
			pDB->rollback(CREATE_OBJECT_TAG);
		throw;
	}
	pDB->commit(0, CREATE_OBJECT_TAG, false);
	return result;
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
