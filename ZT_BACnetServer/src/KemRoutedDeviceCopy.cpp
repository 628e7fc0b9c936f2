//
// KemRoutedDeviceCopy.cpp
//

#include "KemRoutedDeviceCopy.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>

#include <vector>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace Server {

namespace
{
	// Builds a routed device out of a template by SQL alone. run() inserts the device row and its
	// object rows, works out the free Device and Trend Log instance numbers, then passes the new
	// objects one by one to copyObject(), which copies the property rows and lets bindPorts() and
	// moveTrendLog() adapt them. The numbers are kept in members because moveTrendLog() needs
	// them, so they must be known before the loop starts. A caller runs run() first and commit()
	// after it.
	const char* const SELECT_NAME_PROPERTY =
		"(SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_object_type=? AND id_bn_property_type=77)";
}

// The request is held by reference, so the caller must keep it alive until run() has returned.
// Both instance members hold placeholders here; run() replaces them.
KemRoutedDeviceCopy::KemRoutedDeviceCopy(ZT::Utility::Data::TulDbSession& session, int idBnDeviceController,
	const ZT::Peripherals::NotificationCreateDevice& request):
	_session(session),
	_write(session),
	_idBnDeviceController(idBnDeviceController),
	_request(request),
	_newDeviceInstance(0),
	_nextTrendLogInstance(1)
{
}

void KemRoutedDeviceCopy::commit()
{
	_write.commit();
}

int KemRoutedDeviceCopy::run(int idTemplateGw, int idTemplateDevice, int idTargetGw)
{
	// The key comes from the insert itself: a template that adds no row (a disabled one) must not
	// lend its objects to whichever device was inserted last.
	Poco::Data::Statement insertDevice(_session);
	// This statement carries no "now": executeInsert() below runs it and returns the new key. The
	// enabled<>0 condition is what makes a disabled template insert nothing.
	insertDevice << "INSERT INTO bn_device (id_bn_gw,id_dv_controller,max_commit_timeout_sec, enabled) "
			"SELECT ?,id_dv_controller,max_commit_timeout_sec,enabled FROM bn_device WHERE id_bn_device=? AND enabled<>0",
		bind(idTargetGw), bind(idTemplateDevice);
	const Poco::Int64 key = _session.executeInsert(insertDevice);
	if (key <= 0)
		throw Poco::DataException("the template device " + std::to_string(idTemplateDevice) + " added no device: it is disabled");
	const int idNewDevice = static_cast<int>(key);

	Poco::Data::Statement insertObjects(_session);
	// The new objects keep the template's type and instance number for now, because copyObject()
	// finds the template's matching property rows by exactly these two values.
	insertObjects << "INSERT INTO bn_device_object (id_bn_device, id_bn_object_type,instance_nr,cov_enabled,enabled) "
			"SELECT ?,id_bn_object_type,instance_nr,cov_enabled,enabled FROM bn_device_object WHERE id_bn_device=? AND enabled>0 "
			"ORDER BY id_bn_device_object",
		bind(idNewDevice), bind(idTemplateDevice), now;

	Poco::Nullable<int> deviceInstance;
	Poco::Data::Statement selectInstance(_session);
	// The new Device instance is one above the highest behind either gateway: with 1200 and 1204
	// in use it becomes 1205. The row just copied still bears the template's number and does not
	// raise the maximum. Without a Device object max() yields NULL, which is why the target is
	// Nullable, and the instance becomes 0.
	selectInstance << "SELECT max(b.instance_nr)+1 FROM bn_device a, bn_device_object b WHERE b.id_bn_device = a.id_bn_device "
			"AND (a.id_bn_gw=? OR a.id_bn_gw=?) AND b.id_bn_object_type=8",
		into(deviceInstance), bind(idTemplateGw), bind(idTargetGw), now;
	_newDeviceInstance = deviceInstance.isNull() ? 0u : static_cast<unsigned int>(deviceInstance.value());

	Poco::Nullable<int> lastTrendLog;
	Poco::Data::Statement selectTrendLog(_session);
	// Trend Logs are numbered on the controller's device, not on the new one. If its highest is 7,
	// the first one moved gets 8 and the next 9; with none there, numbering starts at 1.
	selectTrendLog << "SELECT max(instance_nr) FROM bn_device_object b WHERE b.id_bn_device=? AND b.id_bn_object_type=20",
		into(lastTrendLog), bind(_idBnDeviceController), now;
	_nextTrendLogInstance = lastTrendLog.isNull() ? 1 : lastTrendLog.value() + 1;

	// Read whole before the loop, which moves rows of the same table.
	std::vector<int> objects;
	// The three vectors are filled by the same rows, so index i means the same object in each.
	std::vector<int> types;
	std::vector<int> instances;
	Poco::Data::Statement selectObjects(_session);
	selectObjects << "SELECT id_bn_device_object,id_bn_object_type,instance_nr FROM bn_device_object WHERE id_bn_device=? ORDER BY 1",
		into(objects), into(types), into(instances), bind(idNewDevice), now;
	for (std::size_t i = 0; i < objects.size(); ++i)
		copyObject(idTemplateDevice, objects[i], types[i], instances[i]);

	Poco::Data::Statement updateInstance(_session);
	// The Device object gets its own number only after the loop. Earlier, copyObject() would look
	// for the new number in the template, find no such object and copy no properties for it.
	updateInstance << "UPDATE bn_device_object SET instance_nr=? WHERE id_bn_device=? AND id_bn_object_type=8",
		bind(static_cast<int>(_newDeviceInstance)), bind(idNewDevice), now;
	return idNewDevice;
}

void KemRoutedDeviceCopy::copyObject(int idTemplateDevice, int idNewObject, int objectType, int instance)
{
	Poco::Data::Statement copyProperties(_session);
	// The template object is identified by type and instance, as the new row holds no key of its
	// origin. The two keys of the template's rows, property and port, are taken over unchanged and
	// adapted afterwards.
	copyProperties << "INSERT INTO bn_device_object_property (id_bn_device_object,id_bn_properties_in_object,id_dv_port,value)"
			"SELECT ?,b.id_bn_properties_in_object,b.id_dv_port,b.value FROM bn_device_object a, bn_device_object_property b "
			"WHERE b.id_bn_device_object=a.id_bn_device_object AND a.id_bn_device=? AND a.id_bn_object_type=? AND a.instance_nr=?",
		bind(idNewObject), bind(idTemplateDevice), bind(objectType), bind(instance), now;

	if (objectType == OBJECT_DEVICE)
		setObjectName(idNewObject, OBJECT_DEVICE, _request.deviceName);
	bindPorts(idNewObject);
	// This comes after the property copy because moveTrendLog() edits the copied reference and
	// reads the copied name.
	if (objectType == OBJECT_TRENDLOG)
		moveTrendLog(idNewObject);
}

void KemRoutedDeviceCopy::bindPorts(int idNewObject)
{
	std::vector<int> rows;
	std::vector<int> ports;
	std::vector<Poco::Nullable<std::string>> names;
	Poco::Data::Statement select(_session);
	// The join leaves out property rows without a port. The name read is that of the template's
	// port, which the copied row still refers to.
	select << "SELECT a.id_bn_device_object_property, a.id_dv_port,b.name FROM bn_device_object_property a, dv_port b "
			"WHERE a.id_bn_device_object=? AND b.id_dv_port=a.id_dv_port",
		into(rows), into(ports), into(names), bind(idNewObject), now;
	for (std::size_t i = 0; i < rows.size(); ++i)
	{
		if (names[i].isNull())
			continue;
		for (const ZT::Peripherals::NotificationCreateDevice::Port& port: _request.ports)
		{
			// Names must match exactly. The first port of the request with that name is taken; if
			// none matches, the row keeps the template's port.
			if (port.name != names[i].value())
				continue;
			Poco::Data::Statement update(_session);
			update << "UPDATE bn_device_object_property SET id_dv_port=? WHERE id_bn_device_object_property=?",
				bind(port.idPort), bind(rows[i]), now;
			break;
		}
	}
}

void KemRoutedDeviceCopy::moveTrendLog(int idNewObject)
{
	std::vector<int> rows;
	std::vector<Poco::Nullable<std::string>> values;
	Poco::Data::Statement select(_session);
	// Property 132 of a Trend Log holds the reference to the logged property, stored as text.
	select << "SELECT id_bn_device_object_property, value FROM bn_device_object_property WHERE id_bn_device_object=? "
			"AND id_bn_properties_in_object=(SELECT id_bn_properties_in_object FROM bn_properties_in_object "
			"WHERE id_bn_object_type=20 AND id_bn_property_type=132)",
		into(rows), into(values), bind(idNewObject), now;
	for (std::size_t i = 0; i < rows.size(); ++i)
	{
		if (values[i].isNull())
			continue;
		std::string text;
		DataType::BACnetDeviceObjectPropertyReference reference;
		if (reference.setString(values[i].value()))
		{
			// Only the device part of the reference is replaced. Ordinary objects keep their
			// template instance numbers in the new device, so the object and property parts still
			// lead to the right counterpart.
			reference.setDeviceIdentifier(DataType::ObjectIdentifier(
				DataType::ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, _newDeviceInstance)));
			reference.getString(text);
		}
		Poco::Data::Statement update(_session);
		update << "UPDATE bn_device_object_property SET value=? WHERE id_bn_device_object_property=?",
			bind(text), bind(rows[i]), now;
	}

	Poco::Data::Statement move(_session);
	// Owner and instance change in one statement, so the row never sits on the controller's device
	// with its template number. The property rows follow by themselves, since they refer to the
	// object's key, which stays.
	move << "UPDATE bn_device_object SET id_bn_device=?,instance_nr=? WHERE id_bn_device_object=?",
		bind(_idBnDeviceController), bind(_nextTrendLogInstance), bind(idNewObject), now;
	++_nextTrendLogInstance;

	// getObjectName() still returns the name copied from the template: "Temp" on a device named
	// "Boiler" becomes "tl-Boiler - Temp".
	setObjectName(idNewObject, OBJECT_TRENDLOG, "tl-" + _request.deviceName + " - " + getObjectName(idNewObject, OBJECT_TRENDLOG));
}

void KemRoutedDeviceCopy::setObjectName(int idObject, int objectType, const std::string& name)
{
	Poco::Data::Statement update(_session);
	// The subselect at the end brings the last placeholder, so objectType must be bound last. The
	// update changes an existing row only; an object without a name row gets none.
	update << std::string("UPDATE bn_device_object_property SET value=? WHERE id_bn_device_object=? AND id_bn_properties_in_object=")
			+ SELECT_NAME_PROPERTY,
		bind(ZT::BACnet::ValueContainer::storedCharacterString(name)), bind(idObject), bind(objectType), now;
}

std::string KemRoutedDeviceCopy::getObjectName(int idObject, int objectType)
{
	std::vector<Poco::Nullable<std::string>> names;
	Poco::Data::Statement select(_session);
	select << std::string("SELECT value FROM bn_device_object_property WHERE id_bn_device_object=? AND id_bn_properties_in_object=")
			+ SELECT_NAME_PROPERTY,
		into(names), bind(idObject), bind(objectType), now;
	// A missing row and a NULL value both give an empty name.
	return names.empty() || names.front().isNull() ? std::string()
		: ZT::BACnet::ValueContainer::storedElement(names.front().value());
}

} } } // namespace ZT::BACnet::Server
