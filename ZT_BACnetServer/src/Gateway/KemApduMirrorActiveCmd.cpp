//
// KemApduMirrorActiveCmd.cpp
//

#include "Gateway/KemApduMirrorActiveCmd.h"

#include "ZT_BACnet/Service/ObjectAccess/DeleteObject.h"
#include "ZT_Utility/Data/TulDbAtomicWrite.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>
#include <Poco/Tuple.h>

#include <iostream>


using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Peripherals::DataApduGwCmd;
using ZT::Utility::Data::pDB;
using namespace Poco::Data::Keywords;


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


namespace
{
	// Holds one board's gateway-table command and turns it into database changes. setCmd takes the
	// command over and looks up the board's gateways and the device's row; the caller then fills
	// in objects, and dbMirror picks the write or the delete by action. idBnDevice ties the steps
	// together: -1 means the device is not configured yet, dbAddOrUpdateAll may set it, and the
	// object reads and deletes select by it. answers stands apart from the database and matches an
	// APDU against the recorded request.
	const int TAG_MIRROR = 97;
	const int MIRROR_POLL_RATE_SEC = 60;
}


KemApduMirrorActiveCmd::KemApduMirrorActiveCmd():
	macAddress(-1),
	action(0),
	state(STATE_IDLE),
	deviceId(0),
	currentObject(0),
	idBnDevice(-1),
	requestId(0),
	invokeId(-1),
	service(-1),
	_idOwnerDevice(-1)
{
}


// Leaves pendingCmds alone, so the queued commands survive. invokeId and service keep their old
// values, which does not matter while requestId is 0, because answers refuses everything then.
void KemApduMirrorActiveCmd::setCmd(const DataApduGwCmd& cmd)
{
	macAddress = cmd.macAddress;
	action = cmd.action;
	passthroughPort = cmd.passthroughPort;
	state = STATE_IDLE;
	requestId = 0;
	objects.clear();
	propertiesToRead.clear();
	currentObject = 0;
	// Has to follow the assignment of passthroughPort, whose idDvPort selects the bus.
	dbGetGwAndDevice(cmd.requestKey);
}


bool KemApduMirrorActiveCmd::dbGetGwAndDevice(int instance)
{
	using Row = Poco::Tuple<int, int>;
	std::vector<Row> rows;
	int idDvPort = passthroughPort.idDvPort;
	Poco::Data::Statement gateways(*pDB);
	// Goes from the port to its device, from there to the bus, and takes the enabled gateways on
	// that bus.
	gateways << "SELECT a.id_bn_device,a.id_bn_gw FROM bn_gw a, dv_port b, dv_device c WHERE a.enabled<>0 AND b.id_dv_device=c.id_dv_device "
			"AND a.id_dv_bus=c.id_dv_bus AND b.id_dv_port=?",
		into(rows), use(idDvPort), now;
	gatewayIds.clear();
	_idOwnerDevice = -1;
	for (const Row& row: rows)
	{
		gatewayIds.push_back(row.get<1>());
		_idOwnerDevice = row.get<0>();
	}

	// Reset before the lookup, so that a device that is not found counts as new in
	// dbAddOrUpdateAll.
	idBnDevice = -1;
	if (instance > 0)
	{
		deviceId = ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, static_cast<unsigned int>(instance));
		std::vector<int> devices;
		int owner = _idOwnerDevice;
		Poco::Data::Statement device(*pDB);
		// Type 8 is the BACnet Device object. The search is limited to the owner's gateways, so
		// the same instance number under another owner is not taken for this device.
		device << "SELECT c.id_bn_device FROM bn_gw a, bn_device b, bn_device_object c WHERE c.id_bn_device = b.id_bn_device "
				"AND b.id_bn_gw=a.id_bn_gw AND a.id_bn_device=? AND c.id_bn_object_type=8 AND c.instance_nr=?",
			into(devices), use(owner), use(instance), now;
		if (!devices.empty())
			idBnDevice = devices.front();
	}
	// The result says nothing about what was found; that shows in gatewayIds being empty or
	// idBnDevice being -1.
	return true;
}


int KemApduMirrorActiveCmd::dbGetListOfCurrentObjects(std::vector<ObjectIdentifier>& list) const
{
	using Row = Poco::Tuple<int, int>;
	std::vector<Row> rows;
	// use() binds a reference, so a local variable carries the value into the statement.
	int device = idBnDevice;
	Poco::Data::Statement select(*pDB);
	select << "SELECT id_bn_object_type,instance_nr FROM bn_device_object WHERE enabled<>0 AND id_bn_device=? ORDER BY 1,2",
		into(rows), use(device), now;
	list.clear();
	for (const Row& row: rows)
		list.push_back(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(row.get<0>()), static_cast<unsigned int>(row.get<1>())));
	return static_cast<int>(list.size());
}


int KemApduMirrorActiveCmd::dbGetPropertyValue(const ObjectIdentifier& object, BACNET_PROPERTY_ID property, std::string& value) const
{
	std::vector<Poco::Nullable<std::string>> values;
	int device = idBnDevice;
	int type = object.getObjectType();
	int instance = static_cast<int>(object.getInstance());
	int propertyId = property;
	Poco::Data::Statement select(*pDB);
	select << "SELECT c.value FROM bn_device_object b, bn_device_object_property c, bn_properties_in_object d "
			"WHERE b.id_bn_device=? AND b.id_bn_object_type=? AND b.instance_nr=? AND c.id_bn_device_object=b.id_bn_device_object "
			"AND d.id_bn_properties_in_object=c.id_bn_properties_in_object AND d.id_bn_property_type=?",
		into(values), use(device), use(type), use(instance), use(propertyId), now;
	// A row holding NULL gives an empty value but a count of 1, while a missing row gives an empty
	// value and 0; only the count tells them apart.
	value.clear();
	if (!values.empty() && !values.front().isNull())
		value = values.front().value();
	return static_cast<int>(values.size());
}


bool KemApduMirrorActiveCmd::answers(int answerId, const ZT::Utility::OctetBuffer& apdu) const
{
	if (requestId == 0 || answerId != requestId)
		return false;
	// An unconfirmed request has no invoke id to compare, so the notification id alone decides.
	if (invokeId < 0)
		return true;
	if (apdu.size() < 2 || apdu[1] != static_cast<unsigned char>(invokeId))
		return false;
	// The high four bits are the PDU type, the low four its flags. A first octet of 0x38 selects
	// the complex acknowledgement, and its 0x08 bit then marks it as segmented, so it is refused.
	switch (apdu[0] & 0xF0)
	{
	case PDU_TYPE_COMPLEX_ACK:
		// A segmented acknowledgement carries its service choice further on; the mirror asks for none.
		return (apdu[0] & 0x08) == 0 && apdu.size() >= 3 && apdu[2] == static_cast<unsigned char>(service);
	case PDU_TYPE_ERROR:
		return apdu.size() >= 3 && apdu[2] == static_cast<unsigned char>(service);
	case PDU_TYPE_REJECT:
	// The third octet of these two is a reason, not a service choice, so the matching invoke id
	// has to be enough.
	case PDU_TYPE_ABORT:
		return true;
	default:
		return false;
	}
}


int KemApduMirrorActiveCmd::dbMirror()
{
	pDB->begin(nullptr, TAG_MIRROR);
	int result = -1;
	// dbAddOrUpdateAll stores the new row's id before the objects are written. If a later step
	// fails, that id would point to a row that was not kept, so the old one is put back.
	const int idBnDeviceBefore = idBnDevice;
	try
	{
		// A command that fails half-way must leave nothing behind: a device written in part would be
		// found by no retry (its Device object is missing) and the retry would add another.
		ZT::Utility::Data::TulDbAtomicWrite write(*pDB);
		switch (action)
		{
		case DataApduGwCmd::GW_TABLE_ACTION_1:
			result = dbAddOrUpdateAll();
			break;
		case DataApduGwCmd::GW_TABLE_ACTION_2:
			result = dbAddNewObjects();
			break;
		case DataApduGwCmd::GW_TABLE_ACTION_3:
			result = dbRemoveDeletedObjects();
			break;
		case DataApduGwCmd::GW_TABLE_ACTION_4:
			result = dbRemoveDevice();
			break;
		// An unknown action leaves the result at -1 and is reported as failed.
		default:
			break;
		}
		// Zero rows is still a success, for example when the device to be removed was not
		// configured.
		if (result >= 0)
			write.commit();
	}
	catch (const Poco::Exception& ex)
	{
		std::cout << "KemApduMirror: \"" << ex.displayText() << "\"" << std::endl;
		result = -1;
	}
	if (result < 0)
		idBnDevice = idBnDeviceBefore;
	// Reached after a failure too, since it closes what begin opened under the same tag.
	pDB->commit(0, TAG_MIRROR, false);
	return result;
}


int KemApduMirrorActiveCmd::dbAddOrUpdateAll()
{
	if (idBnDevice == -1)
	{
		// A new device goes on the first gateway of the board's bus; without one there is no place for it.
		if (gatewayIds.empty())
		{
			std::cout << "KemApduMirror: no enabled gateway on the bus of idDvPort=" << passthroughPort.idDvPort << std::endl;
			return -1;
		}
		int gateway = gatewayIds.front();
		Poco::Data::Statement insert(*pDB);
		insert << "INSERT INTO bn_device (id_bn_gw, enabled) VALUES (?, 1)", use(gateway);
		idBnDevice = static_cast<int>(pDB->executeInsert(insert));
		if (idBnDevice <= 0)
		{
			idBnDevice = -1;
			return -1;
		}
	}
	else
	{
		int device = idBnDevice;
		Poco::Data::Statement update(*pDB);
		update << "UPDATE bn_device SET id_dv_controller=0 WHERE id_bn_device=?", use(device);
		// The update also checks that the row exists: no row touched is taken as a device deleted
		// since the lookup, and the command fails.
		if (update.execute() == 0)
		{
			std::cout << "KemApduMirror: the device row vanished, idBnDevice=" << idBnDevice << std::endl;
			return -1;
		}
	}
	// The device row counts as one, so a device with no objects written still returns 1.
	return 1 + dbAddNewObjects();
}


int KemApduMirrorActiveCmd::dbAddNewObjects()
{
	int rows = 0;
	for (const Service::ObjectAccess::CreateObject& object: objects)
	{
		std::cout << "OBJECT TYPE: " << object.getObjectIdentifier().getObjectType() << std::endl;
		// The device's own identifier replaces the one built from the command.
		if (object.getObjectIdentifier().getObjectType() == OBJECT_DEVICE)
			deviceId = object.getObjectIdentifier();
		rows += object.dbUpdate(idBnDevice, true, -1, Poco::Nullable<int>(MIRROR_POLL_RATE_SEC));
	}
	return rows;
}


// Here objects lists what is to be deleted, and only the identifiers are used.
int KemApduMirrorActiveCmd::dbRemoveDeletedObjects()
{
	int rows = 0;
	for (const Service::ObjectAccess::CreateObject& object: objects)
		rows += Service::ObjectAccess::DeleteObject(object.getObjectIdentifier()).dbUpdate(idBnDevice);
	return rows;
}


// Deletes from the leaves up: values, properties, objects, device. Each subselect finds its rows
// through the parent tables, so removing a parent first would leave its children unreachable.
int KemApduMirrorActiveCmd::dbRemoveDevice()
{
	if (idBnDevice < 0)
		return 0;
	int device = idBnDevice;
	Poco::Data::Statement values(*pDB);
	values << "DELETE FROM bn_device_object_property_value WHERE id_bn_device_object_property IN (SELECT c.id_bn_device_object_property "
			"FROM bn_device_object b, bn_device_object_property c WHERE b.id_bn_device=? AND c.id_bn_device_object=b.id_bn_device_object)",
		use(device), now;
	Poco::Data::Statement properties(*pDB);
	properties << "DELETE FROM bn_device_object_property WHERE id_bn_device_object IN "
			"(SELECT id_bn_device_object FROM bn_device_object WHERE id_bn_device=?)",
		use(device), now;
	Poco::Data::Statement objectRows(*pDB);
	objectRows << "DELETE FROM bn_device_object WHERE id_bn_device=?", use(device), now;
	Poco::Data::Statement deviceRow(*pDB);
	deviceRow << "DELETE FROM bn_device WHERE id_bn_device=?", use(device);
	// Only the device row is counted, so a removal returns 1 however many objects went with it.
	return static_cast<int>(deviceRow.execute());
}


} } } } // namespace ZT::BACnet::Server::Gateway
