// Routed devices created from a template device on a real database file: the copied device, objects and
// properties, the ports taken over by name, the Trend Logs moved to the controller's device, and creations that
// find nothing to copy or fail half-way leaving no row of their own and every other row as it was.

#include "KemDeviceManager.h"

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include "TestSupport.h"

#include <Poco/AutoPtr.h>

#include <gtest/gtest.h>

using namespace ZT::BACnet::Server;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Peripherals::NotificationCreateDevice;

namespace {

// Runs KemDeviceManager::dbCreateDevice on a small configuration and compares the resulting rows.
// SetUp fills the tables with a controller, a template and a served device; request() builds a
// creation order that fits them, and create() runs it while keeping the console output. The tests
// then look up single values, or compare a snapshot of three tables taken before and after. A
// positive result is the new device's key, 0 means nothing was created. The bus numbers here have
// to match the rows inserted in SetUp.
const int CONTROLLER_DEVICE = 1;
const int TEMPLATE_BUS = 10;
const int FOUND_BUS = 11;

// Used both for the reference stored in the template's log and for the one expected after the
// copy, so the tests don't spell out the text format themselves.
std::string referenceText(unsigned int deviceInstance, BACNET_OBJECT_TYPE type, unsigned int instance)
{
	const BACnetDeviceObjectPropertyReference reference(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance)),
		PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, deviceInstance)));
	std::string text;
	return reference.getString(text);
}

/// The controller's device with one Trend Log, a template meter device behind the gateway of bus 10, and a
/// routed device 5007 behind the gateway of bus 11, where the new meter was found.
class RoutedDeviceCreation: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The template's max_commit_timeout_sec is 7 while the other devices have 30, so a 7 in
		// the new row shows that it was copied from the template. Both gateways belong to device
		// 1: gateway 1 leads to bus 10, gateway 2 to bus 11.
		db.exec("INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Unit', 1, 1);"
			"INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type, id_dv_controller, enabled) VALUES (10, 201, 1, 1), (11, 201, 1, 1);"
			"INSERT INTO dv_device (id_dv_device, id_dv_bus, name, template, enabled) VALUES (1, 10, 'Meter', 1, 1), (2, 11, 'Meter 7', 0, 1);"
			"INSERT INTO dv_port (id_dv_port, id_dv_device, name, enabled) VALUES "
			"(1, 1, 'pulses', 1), (2, 1, 'level', 1), (3, 1, 'spare', 1), (4, 1, NULL, 1), (21, 2, 'pulses', 1), (22, 2, 'level', 1);"
			"INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, max_commit_timeout_sec, enabled, template) VALUES "
			"(1, NULL, 1, 30, 1, 0), (2, 1, 1, 7, 1, 1), (3, 2, 1, 30, 1, 0);"
			"INSERT INTO bn_gw (id_bn_gw, id_bn_device, dnet, id_dv_bus, enabled) VALUES (1, 1, 1001, 10, 1), (2, 1, 1002, 11, 1);");
		object(1, CONTROLLER_DEVICE, OBJECT_DEVICE, 4711, "Controller");
		object(2, CONTROLLER_DEVICE, OBJECT_TRENDLOG, 5, "Outside air log");

		object(10, 2, OBJECT_DEVICE, 5001, "Meter template");
		object(11, 2, OBJECT_PULSE_CONVERTER, 1, "Energy");
		// Port 1 is 'pulses', a name the request also carries, so the copy is expected to point to
		// port 21.
		property(11, OBJECT_PULSE_CONVERTER, PROP_PRESENT_VALUE, "NULL", 1);
		property(11, OBJECT_PULSE_CONVERTER, PROP_SCALE_FACTOR, "'0.5'");
		object(12, 2, OBJECT_ANALOG_INPUT, 1, "Level");
		property(12, OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "NULL", 2);
		// Port 3 is 'spare', which the request does not offer, and port 4 below has no name at
		// all: two ways for a port to find no replacement.
		property(12, OBJECT_ANALOG_INPUT, PROP_RELIABILITY, "'0'", 3);
		property(12, OBJECT_ANALOG_INPUT, PROP_DESCRIPTION, "'unnamed port'", 4);
		object(13, 2, OBJECT_ANALOG_VALUE, 2, "Disabled", false);
		object(14, 2, OBJECT_TRENDLOG, 1, "Energy log");
		// The three logs cover a reference to an object of the template itself, a text that is no
		// reference, and a NULL.
		property(14, OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, "'" + referenceText(5001, OBJECT_PULSE_CONVERTER, 1) + "'");
		object(15, 2, OBJECT_TRENDLOG, 2, "Broken log");
		property(15, OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, "'not a reference'");
		object(16, 2, OBJECT_TRENDLOG, 3, "Empty log");
		property(16, OBJECT_TRENDLOG, PROP_LOG_DEVICE_OBJECT_PROPERTY, "NULL");

		// The highest Device instance behind the two gateways. The next one is 5008, whereas
		// counting on from the template's 5001 would give 5002.
		object(20, 3, OBJECT_DEVICE, 5007, "Meter 6");
	}

	void object(int id, int device, BACNET_OBJECT_TYPE type, int instance, const std::string& name, bool enabled = true)
	{
		db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES ("
			+ std::to_string(id) + ", " + std::to_string(device) + ", " + std::to_string(type) + ", " + std::to_string(instance)
			+ ", " + (enabled ? "1" : "0") + ")");
		property(id, type, PROP_OBJECT_NAME, "'" + name + "'");
	}

	// The value is pasted into the statement as SQL, so callers quote texts themselves: "'0.5'"
	// stores a text, "NULL" a null. Port -1 stands for no port. The row comes from a SELECT on
	// bn_properties_in_object, so a type without that property inserts nothing and reports no
	// error.
	void property(int object, BACNET_OBJECT_TYPE type, BACNET_PROPERTY_ID property, const std::string& value, int port = -1)
	{
		db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value) "
			"SELECT " + std::to_string(object) + ", id_bn_properties_in_object, " + std::to_string(port) + ", " + value
			+ " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(type)
			+ " AND id_bn_property_type=" + std::to_string(property));
	}

	static Poco::AutoPtr<NotificationCreateDevice> request(const std::string& templateName = "Meter template")
	{
		Poco::AutoPtr<NotificationCreateDevice> pRequest(new NotificationCreateDevice);
		pRequest->templateName = templateName;
		pRequest->deviceName = "Meter 7";
		pRequest->idTemplateBus = TEMPLATE_BUS;
		pRequest->idBus = FOUND_BUS;
		// Listed in another order than the template's ports, so matching has to go by name. The
		// second 'pulses' names port 99, which has no row; it would show up in the copy if a later
		// entry replaced an earlier one.
		pRequest->ports = {NotificationCreateDevice::Port("level", 22), NotificationCreateDevice::Port("pulses", 21),
			NotificationCreateDevice::Port("pulses", 99)};
		return pRequest;
	}

	// Keeps the output in console, where failed assertions can print it and the failure tests can
	// search it. The capture is closed before returning, since gtest allows one stdout capture at
	// a time.
	int create(NotificationCreateDevice& notification)
	{
		testing::internal::CaptureStdout();
		const int created = KemDeviceManager::dbCreateDevice(CONTROLLER_DEVICE, &notification);
		console = testing::internal::GetCapturedStdout();
		return created;
	}

	std::string query(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	/// Every row of the three tables, so that a test can tell that nothing changed.
	std::string everything() const
	{
		// In SQL, joining a NULL with || makes the whole text NULL, and group_concat skips NULLs.
		// Without the ifnull calls, a row with no gateway or no value would drop out of the
		// snapshot and its changes would go unnoticed. Keys are included, so a row deleted and
		// inserted again under another key also counts as a change.
		return query("SELECT group_concat(x, ';') FROM ("
			"SELECT id_bn_device || ',' || ifnull(id_bn_gw,'-') || ',' || enabled || ',' || template AS x FROM bn_device "
			"UNION ALL SELECT id_bn_device_object || ',' || id_bn_device || ',' || instance_nr FROM bn_device_object "
			"UNION ALL SELECT id_bn_device_object_property || ',' || id_bn_device_object || ',' || ifnull(id_dv_port,'-') || ',' "
			"|| ifnull(value,'NULL') FROM bn_device_object_property)");
	}

	/// The value of an object's property, "NULL" for a NULL column, "" without a row.
	std::string value(const std::string& objectCondition, BACNET_PROPERTY_ID property, const std::string& column = "value") const
	{
		return query("SELECT ifnull(p." + column + ",'NULL') FROM bn_device_object o, bn_device_object_property p, bn_properties_in_object c "
			"WHERE " + objectCondition + " AND p.id_bn_device_object=o.id_bn_device_object "
			"AND c.id_bn_properties_in_object=p.id_bn_properties_in_object AND c.id_bn_property_type=" + std::to_string(property));
	}

	ZT::Test::TestDatabase db;
	std::string console;
};

} // namespace

TEST_F(RoutedDeviceCreation, CopiesTheTemplateBehindTheGatewayOfTheBusThatFoundTheDevice)
{
	Poco::AutoPtr<NotificationCreateDevice> pRequest = request();
	const int created = create(*pRequest);
	// Keys 1 to 3 are taken by SetUp, so a new device must have a higher one. The queries below
	// depend on it, hence the ASSERT.
	ASSERT_GT(created, 3) << console;
	const std::string id = std::to_string(created);
	// Gateway 2 is the one of bus 11, not the template's gateway 1; controller 1 and timeout 7
	// come from the template, and the copy is enabled but no template itself.
	EXPECT_EQ(query("SELECT id_bn_gw || ',' || id_dv_controller || ',' || max_commit_timeout_sec || ',' || enabled || ',' || template "
		"FROM bn_device WHERE id_bn_device=" + id), "2,1,7,1,0");

	// The enabled objects; the Device object with the next instance behind both gateways and the new name.
	EXPECT_EQ(query("SELECT group_concat(id_bn_object_type || ':' || instance_nr, ' ') FROM "
		"(SELECT * FROM bn_device_object WHERE id_bn_device=" + id + " ORDER BY id_bn_device_object)"), "8:5008 24:1 0:1");
	// Completed below with the object type's number: 8 is the Device object, 24 the Pulse
	// Converter, 0 the Analog Input.
	const std::string newObject = "o.id_bn_device=" + id + " AND o.id_bn_object_type=";
	EXPECT_EQ(value(newObject + "8", PROP_OBJECT_NAME), "Meter 7");
	EXPECT_EQ(value(newObject + "24", PROP_SCALE_FACTOR), "0.5");

	// Ports of the template's names become the new device's (the first of a name); others stay as they were.
	EXPECT_EQ(value(newObject + "24", PROP_PRESENT_VALUE, "id_dv_port"), "21");
	EXPECT_EQ(value(newObject + "0", PROP_PRESENT_VALUE, "id_dv_port"), "22");
	EXPECT_EQ(value(newObject + "0", PROP_RELIABILITY, "id_dv_port"), "3");
	EXPECT_EQ(value(newObject + "0", PROP_DESCRIPTION, "id_dv_port"), "4");

	// The template is untouched.
	EXPECT_EQ(query("SELECT count(*) FROM bn_device_object WHERE id_bn_device=2"), "7");
	// The port change must reach the copied rows alone: the template's converter still points to
	// its own port 1.
	EXPECT_EQ(value("o.id_bn_device_object=11", PROP_PRESENT_VALUE, "id_dv_port"), "1");
	EXPECT_EQ(value("o.id_bn_device_object=10", PROP_OBJECT_NAME), "Meter template");
}

TEST_F(RoutedDeviceCreation, TrendLogsMoveToTheControllerAndLogTheNewDevice)
{
	Poco::AutoPtr<NotificationCreateDevice> pRequest = request();
	const int created = create(*pRequest);
	ASSERT_GT(created, 0) << console;

	// The logs are moved rather than duplicated, so no object of type 20 may stay on the new
	// device.
	EXPECT_EQ(query("SELECT count(*) FROM bn_device_object WHERE id_bn_device=" + std::to_string(created) + " AND id_bn_object_type=20"), "0");
	// The controller already has log 5, so the three new ones get 6, 7 and 8, in the order of the
	// template's objects. The first must now refer to device 5008 instead of 5001; the unreadable
	// reference reads back as "", and the NULL stays NULL.
	const struct
	{
		int instance;
		const char* name;
		std::string reference;
	} logs[] = {
		{6, "tl-Meter 7 - Energy log", referenceText(5008, OBJECT_PULSE_CONVERTER, 1)},
		{7, "tl-Meter 7 - Broken log", ""},
		{8, "tl-Meter 7 - Empty log", "NULL"},
	};
	for (const auto& log : logs)
	{
		SCOPED_TRACE(log.instance);
		const std::string condition = "o.id_bn_device=1 AND o.id_bn_object_type=20 AND o.instance_nr=" + std::to_string(log.instance);
		EXPECT_EQ(value(condition, PROP_OBJECT_NAME), log.name);
		EXPECT_EQ(value(condition, PROP_LOG_DEVICE_OBJECT_PROPERTY), log.reference);
	}
	EXPECT_EQ(value("o.id_bn_device_object=2", PROP_OBJECT_NAME), "Outside air log");
}

TEST_F(RoutedDeviceCreation, NothingIsWrittenWithoutTemplateOrGateway)
{
	const std::string before = everything();
	// Each case breaks one condition: no device has that name, the template sits on bus 10 and not
	// 11, bus 12 has no gateway, and 'Meter 6' is on bus 11 but has template 0.
	const struct
	{
		const char* what;
		std::string templateName;
		unsigned int templateBus;
		unsigned int bus;
	} cases[] = {
		{"unknown template name", "Heat meter", TEMPLATE_BUS, FOUND_BUS},
		{"template on another bus", "Meter template", FOUND_BUS, FOUND_BUS},
		{"no gateway on the bus", "Meter template", TEMPLATE_BUS, 12},
		{"a served device is no template", "Meter 6", FOUND_BUS, FOUND_BUS},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		Poco::AutoPtr<NotificationCreateDevice> pRequest = request(c.templateName);
		pRequest->idTemplateBus = c.templateBus;
		pRequest->idBus = c.bus;
		EXPECT_EQ(create(*pRequest), 0);
		// Compared with the one snapshot taken before the loop, so a row left behind by an earlier
		// case would fail the later ones too.
		EXPECT_EQ(everything(), before);
	}
	// Called directly because create() takes a reference and cannot pass a null notification.
	EXPECT_EQ(KemDeviceManager::dbCreateDevice(CONTROLLER_DEVICE, nullptr), 0);
}

TEST_F(RoutedDeviceCreation, ADisabledTemplateLendsItsObjectsToNoOtherDevice)
{
	db.exec("UPDATE bn_device SET enabled=0 WHERE id_bn_device=2");
	// The device inserted last, whose key the table's counter holds.
	db.exec("INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, enabled) VALUES (9, 2, 1, 1)");
	const std::string before = everything();

	Poco::AutoPtr<NotificationCreateDevice> pRequest = request();
	EXPECT_EQ(create(*pRequest), 0);
	EXPECT_EQ(everything(), before);
	// With the template disabled, no device row is copied. Code that then took the last key as the
	// new device's would hand the template's objects to device 9.
	EXPECT_EQ(query("SELECT count(*) FROM bn_device_object WHERE id_bn_device=9"), "0");
	EXPECT_NE(console.find("UPS!! SOMETHING FAILED IN KemDeviceManager::dbCreateDevice(), everythgin rollbacked. "), std::string::npos)
		<< console;
}

TEST_F(RoutedDeviceCreation, AFailureHalfWayUndoesTheCreationButNotOtherPendingWrites)
{
	ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;
	std::string before = everything();
	// A property row appears in the snapshot as key, object, port, value, so this finds the name
	// of object 1 without knowing the row's key. The snapshot is then edited into the expected end
	// state, in which the pending rename is the one difference.
	const std::string::size_type name = before.find(",1,-1,Controller");
	ASSERT_NE(name, std::string::npos) << before;
	before.replace(name, std::string(",1,-1,Controller").size(), ",1,-1,Renamed");
	// Another user's write waits for the grouped commit in the open transaction.
	session.begin(nullptr, 5);
	db.exec("UPDATE bn_device_object_property SET value='Renamed' WHERE id_bn_device_object=1 AND id_bn_properties_in_object="
		"(SELECT id_bn_properties_in_object FROM bn_properties_in_object WHERE id_bn_object_type=8 AND id_bn_property_type=77)");
	// The last step of the creation is refused.
	db.exec("CREATE TEMP TRIGGER refuse_instance BEFORE UPDATE OF instance_nr ON bn_device_object "
		"WHEN NEW.id_bn_object_type=8 BEGIN SELECT RAISE(ABORT, 'instance refused'); END");

	// The trigger fires on an update of a Device object's instance_nr, not on inserts, so copied
	// rows already exist when the creation fails. RAISE(ABORT) undoes just the refused statement
	// and leaves the transaction open; removing the earlier inserts is up to dbCreateDevice.
	Poco::AutoPtr<NotificationCreateDevice> pRequest = request();
	EXPECT_EQ(create(*pRequest), 0);
	EXPECT_NE(console.find("UPS!! SOMETHING FAILED IN KemDeviceManager::dbCreateDevice(), everythgin rollbacked. "), std::string::npos)
		<< console;
	db.exec("DROP TRIGGER refuse_instance");
	session.commit(0, 5, true);
	session.commit(0, 5, false);

	// Fails both ways: a leftover row of the creation adds to the text, and a rollback of the
	// whole transaction would bring back 'Controller' in place of 'Renamed'.
	EXPECT_EQ(everything(), before);
}
