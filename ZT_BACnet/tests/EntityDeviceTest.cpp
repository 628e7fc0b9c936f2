// The gateway and device rows of the BACnet configuration on a real database revised from db/dbRevisions.sql:
// new-row defaults, the bus behind a gateway, links and key propagation, and a whole gateway tree saved with
// updateAll and read back.

#include "TestSupport.h"

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnet/Entity/BnGw.h"
#include "ZT_BACnet/Entity/Names.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Poco::Dynamic::Var;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Entity::BnDevice;
using ZT::BACnet::Entity::BnDeviceObject;
using ZT::BACnet::Entity::BnDeviceObjectProperty;
using ZT::BACnet::Entity::BnDeviceObjectPropertyValue;
using ZT::BACnet::Entity::BnGw;
using ZT::BACnet::Entity::Names;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::Entity;
using ZT::Utility::Data::EntityServer;

namespace {

// A row's status word keeps the column flags from _BIT_NR_COL_START upwards, so column 2 is tested
// at _BIT_NR_COL_START + 2. The bits below that offset are not looked at here.
bool isModified(const Entity& row, int column)
{
	return Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + static_cast<unsigned int>(column));
}

/// A column as the database gives it back: booleans as 1 and 0, NULL as "NULL", everything else as text.
std::string columnText(const Var& value)
{
	// Emptiness is settled first because Poco's convert throws on an empty Var.
	if (value.isEmpty())
		return "NULL";
	// Poco converts a bool to "true" or "false", which would never match the 1 or 0 read from the
	// database, so booleans get their own step.
	if (value.type() == typeid(bool))
		return value.extract<bool>() ? "1" : "0";
	return value.convert<std::string>();
}

// Compares a row built in memory with one read back. The columns are compared as text because the
// same value can have two types: Var(true) set by a test and the number 1 from the database both
// become "1".
void expectSameColumns(const Entity& expected, const Entity& actual)
{
	SCOPED_TRACE(expected.getTableName() + " " + std::to_string(expected.getPK()));
	// The loop below indexes both vectors with one counter, so a different size has to stop the
	// comparison here. The ASSERT leaves only this helper; the calling test goes on.
	ASSERT_EQ(expected.vars.size(), actual.vars.size());
	for (std::size_t i = 0; i < expected.vars.size(); ++i)
		EXPECT_EQ(columnText(expected.vars[i]), columnText(actual.vars[i])) << expected.getColName(static_cast<unsigned int>(i));
	EXPECT_EQ(expected.getPK(), actual.getPK());
	// Only the row that was read must have a clear status word, with neither new nor modified
	// flags. The expected row's status is not compared.
	EXPECT_EQ(0u, actual.status);
}

// Finds the key of the catalogue row for a pair of object type and property, so that no test has
// to fix that number itself. std::stoi throws if the answer is not a number.
int catalogueKey(const ZT::Test::TestDatabase& db, int objectType, int property)
{
	return std::stoi(db.queryFromOutside("SELECT id_bn_properties_in_object FROM bn_properties_in_object"
		" WHERE id_bn_object_type=" + std::to_string(objectType) + " AND id_bn_property_type=" + std::to_string(property)));
}

// Googletest builds a new fixture object for each test, so the rows inserted in SetUp are written
// again for each one.
class EntityDeviceTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Gateway 4 belongs to device 1, which has no gateway itself, while devices 2 and 3 stand
		// behind gateway 4 and only 3 is disabled. The bus rows differ in type, 102 and 101, which
		// the bus test relies on. Device 2 gets two analog inputs, instances 5 and 6, whose keys
		// are left to the database.
		db.exec("INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, enabled) VALUES (1, 0, 102, 1), (2, 0, 101, 1);"
				"INSERT INTO bn_device (id_bn_device, id_bn_gw, enabled) VALUES (1, NULL, 1), (2, 4, 1), (3, 4, 0);"
				"INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES (4, 1, 'plc', 7, 1, 1);"
				"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES (2, 0, 5), (2, 0, 6)");
	}

	/// Reads the gateway row with the key into gateway; returns the rows read.
	static int readGateway(BnGw& gateway, int key)
	{
		EntityServer server(ZT::Utility::Data::pDB);
		// The question mark is filled from extraWhereValues, so each placeholder added here needs
		// its value appended in the same order.
		server.extraWhere = Names::ID_BN_GW + "=?";
		server.extraWhereValues.emplace_back(key);
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << server.getSelectString(gateway), Poco::Data::Keywords::into(gateway);
		return server.sqlSelectAndExecute(select);
	}

	// As a member it is constructed before SetUp runs and destroyed after the locals of the test
	// body, so rows and servers in a test never outlive it.
	ZT::Test::TestDatabase db;
};

// The status texts show one m for the gateway and three for the device, as many as there are
// default columns checked below each of them.
TEST_F(EntityDeviceTest, NewRowsCarryOnlyTheirDefaults)
{
	const BnGw gateway(true);
	EXPECT_EQ("N-M:-----m-", gateway.getStatus());
	EXPECT_EQ("0", columnText(gateway.vars[BnGw::_COL_ENABLED]));

	const BnDevice device(true);
	EXPECT_EQ("N-M:---mmm-", device.getStatus());
	EXPECT_EQ("0", columnText(device.vars[BnDevice::_COL_ENABLED]));
	EXPECT_EQ("0", columnText(device.vars[BnDevice::_COL_ID_DV_CONTROLLER]));
	EXPECT_EQ("30", columnText(device.vars[BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC]));

	EXPECT_EQ("---:-------", BnDevice(false).getStatus()) << "a row to be read has no defaults";
}

// The answer depends on the type of the bus row that the gateway's column points to: bus 1 has
// type 102 and gives true, bus 2 has type 101 and gives false although it is read.
TEST_F(EntityDeviceTest, ApduGatewayIsTheOneOnAPowerLineMasterBus)
{
	struct Case
	{
		// A text without characters leaves the bus column unset; any other text goes through
		// std::stoi and must be a number.
		const char* busColumn;
		bool busRead;
		bool apduGateway;
	};
	// Only buses 1 and 2 exist in the fixture, so -1 and 99 must both end without a bus row and
	// without an exception.
	const Case cases[] = {{"", false, false}, {"-1", false, false}, {"1", true, true}, {"2", true, false}, {"99", false, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.busColumn);
		BnGw gateway(true);
		if (*c.busColumn)
			gateway.setVar(BnGw::_COL_ID_DV_BUS, Var(std::stoi(c.busColumn)), true);
		// Asked before getDvBus, so the answer must not depend on the caller having fetched the
		// bus first.
		EXPECT_EQ(c.apduGateway, gateway.isApduGateway());
		EXPECT_EQ(c.busRead, gateway.getDvBus() != nullptr);

		// A copy loads a bus of its own: neither row deletes the other's.
		BnGw copy(gateway);
		EXPECT_EQ(c.apduGateway, copy.isApduGateway());
		if (c.busRead)
		{
			// Compared only where a bus was read, because otherwise both pointers are null and
			// therefore equal.
			EXPECT_NE(gateway.getDvBus(), copy.getDvBus());
		}
	}
}

TEST_F(EntityDeviceTest, DevicesReadThroughTheGatewayPointBackToIt)
{
	BnGw gateway;
	ASSERT_EQ(1, readGateway(gateway, 4));
	// Without a filter the disabled device 3 counts too, which gives 2. Device 1 is not among
	// them: it owns the gateway but does not stand behind it.
	EXPECT_EQ(2, gateway.retrieveDevices());
	ASSERT_NE(nullptr, gateway.getDevices());
	for (auto& entry : *gateway.getDevices())
		EXPECT_EQ(&gateway, entry.second.getBnGw());
	// findDevice returns the address of the entry in the gateway's own map, not of a copy.
	EXPECT_EQ(&gateway.getDevices()->at(3), gateway.findDevice(3));
	EXPECT_EQ(nullptr, gateway.findDevice(1));

	const std::string enabledOnly = Names::ENABLED + "=?";
	const std::vector<Var> enabled{Var(1)};
	// A second read replaces the map instead of adding to it: only device 2 is enabled, so the
	// size falls from 2 to 1. Pointers to devices taken from the earlier map must not be used
	// after this.
	EXPECT_EQ(1, gateway.retrieveDevices(&enabledOnly, &enabled));
	EXPECT_EQ(1u, gateway.getDevices()->size());

	BnDevice* pOwner = gateway.getBnDevice();
	ASSERT_NE(nullptr, pOwner);
	EXPECT_EQ(1, pOwner->getPK());
	EXPECT_EQ(nullptr, pOwner->getBnGw()) << "a device served directly has no gateway";

	// The device loads its gateway itself when it was not read through it.
	BnDevice behind;
	EntityServer server(&db.session());
	ASSERT_EQ(1, behind.retrieve(2, server));
	BnGw* pLoaded = behind.getBnGw();
	ASSERT_NE(nullptr, pLoaded);
	EXPECT_EQ(4, pLoaded->getPK());
	// The loaded gateway is kept by the device, so a second call returns the same row instead of
	// reading another.
	EXPECT_EQ(pLoaded, behind.getBnGw());
}

TEST_F(EntityDeviceTest, RetrieveByKeyReadsTheRowOrLeavesItAlone)
{
	EntityServer server(&db.session());
	BnDevice device(true);
	const std::string statusBefore = device.getStatus();
	// No device has key 42. The result is 0 and the row keeps its flags and defaults, so a caller
	// can go on using it as a new row.
	EXPECT_EQ(0, device.retrieve(42, server));
	EXPECT_EQ(statusBefore, device.getStatus());
	EXPECT_EQ("30", columnText(device.vars[BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC]));

	// The same object is now filled from row 3, and the new and modified flags set by its
	// constructor are gone.
	EXPECT_EQ(1, device.retrieve(3, server));
	EXPECT_EQ(0u, device.status);
	EXPECT_EQ(3, device.getPK());
	EXPECT_EQ("4", columnText(device.vars[BnDevice::_COL_ID_BN_GATEWAY]));
	// The condition set by retrieve stays in the server afterwards, so whoever uses that server
	// next must set a condition of their own.
	EXPECT_EQ("id_bn_device=?", server.extraWhere);
}

TEST_F(EntityDeviceTest, ObjectsAreFoundByObjectIdentifier)
{
	EntityServer server(&db.session());
	BnDevice device;
	ASSERT_EQ(1, device.retrieve(2, server));
	// The identifier packs the type above a 22-bit instance number. Analog input has type 0, so
	// analog input 5 packs to 5.
	BnDeviceObject* pObject = device.findBnDeviceObject(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 5)));
	ASSERT_NE(nullptr, pObject);
	EXPECT_EQ("5", columnText(pObject->vars[BnDeviceObject::_COL_INSTANCE_NR]));
	// Analog value has type 2 and packs to 2 * 4194304 + 5 = 8388613. An equal instance number
	// alone is therefore no match.
	EXPECT_EQ(nullptr, device.findBnDeviceObject(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 5))));

	BnDevice empty;
	ASSERT_EQ(1, empty.retrieve(1, server));
	EXPECT_EQ(nullptr, empty.findBnDeviceObject(ObjectIdentifier(0)));
	// A device without objects gives a null pointer, not an empty map, so callers have to test the
	// pointer before they iterate.
	EXPECT_EQ(nullptr, empty.getBnDeviceObjects());
}

TEST_F(EntityDeviceTest, KeyOfTheGatewayReachesItsAddedDevices)
{
	BnGw gateway(true);
	BnDevice first(true);
	BnDevice second(true);
	gateway.addDevice(first);
	gateway.addDevice(second);
	EXPECT_EQ(&gateway, first.getBnGw()) << "the caller's device is linked, borrowed";

	// With false the gateway's own key column stays unmarked. The foreign key handed down to the
	// devices is marked as modified, so that a later update writes it.
	gateway.setPK(7, false);
	EXPECT_FALSE(isModified(gateway, BnGw::_COL_ID_BN_GW));
	// Both new devices already had different keys of their own when they were added, otherwise the
	// second would have replaced the first.
	ASSERT_EQ(2u, gateway.getDevices()->size());
	for (auto& entry : *gateway.getDevices())
	{
		EXPECT_EQ("7", columnText(entry.second.vars[BnDevice::_COL_ID_BN_GATEWAY]));
		EXPECT_TRUE(isModified(entry.second, BnDevice::_COL_ID_BN_GATEWAY));
		EXPECT_EQ(entry.first, entry.second.getPK()) << "the devices keep their own keys";
	}
}

TEST_F(EntityDeviceTest, AddingTwiceUnderOneKeyKeepsTheSecond)
{
	BnGw gateway(true);
	BnDevice device(true);
	gateway.addDevice(device);
	// The change is made after the first add and leaves the key alone, so the next add meets an
	// entry under the same key and has to replace it with the newer state.
	device.setVar(BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC, Var(99), true);
	gateway.addDevice(device);
	ASSERT_EQ(1u, gateway.getDevices()->size());
	EXPECT_EQ("99", columnText(gateway.findDevice(device.getPK())->vars[BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC]));

	BnDevice owner(true);
	for (bool cov : {false, true})
	{
		BnDeviceObject object(true);
		// Each pass creates a new row, but both carry binary input 9. The device files its objects
		// by identifier, so the pass with cov true replaces the earlier one.
		object.setObjectIdentifier(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_BINARY_INPUT, 9)));
		object.setVar(BnDeviceObject::_COL_COV_ENABLED, Var(cov), true);
		owner.addObject(object);
	}
	ASSERT_EQ(1u, owner.getBnDeviceObjects()->size());
	EXPECT_EQ("1", columnText(owner.getBnDeviceObjects()->begin()->second.vars[BnDeviceObject::_COL_COV_ENABLED]));

	BnDeviceObject keyless(true);
	// Without type and instance there is no identifier to file the object under, so adding it
	// throws.
	EXPECT_THROW(owner.addObject(keyless), Poco::InvalidAccessException);
}

// Builds the tree from the leaves up, saves it in one call, then loads it through a fresh gateway
// and compares it level by level.
TEST_F(EntityDeviceTest, GatewayTreeIsSavedWithAssignedKeysAndReadBackIdentical)
{
	const int presentValue = catalogueKey(db, OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE);
	const int description = catalogueKey(db, OBJECT_ANALOG_INPUT, PROP_DESCRIPTION);

	BnGw gateway(true);
	gateway.setVar(BnGw::_COL_ID_BN_DEVICE, Var(1), true);
	gateway.setVar(BnGw::_COL_NAME, Var(std::string("line 2")), true);
	gateway.setVar(BnGw::_COL_DNET, Var(12), true);
	gateway.setVar(BnGw::_COL_ID_DV_BUS, Var(1), true);
	gateway.setVar(BnGw::_COL_LOAD_AUTOCONFIGURED, Var(true), true);
	for (int d = 0; d < 2; ++d)
	{
		BnDevice device(true);
		// The minute is the loop counter, so the two devices get different creation times, 4:00
		// and 4:01.
		device.setVar(BnDevice::_COL_ID_CREATED, Var(Poco::DateTime(2026, 12, 16, 4, d, 0)), true);
		device.setVar(BnDevice::_COL_ENABLED, Var(true), true);
		device.setVar(BnDevice::_COL_TEMPLATE, Var(0), true);
		for (int instance = 1; instance <= 2; ++instance)
		{
			BnDeviceObject object(true);
			// The first device gets instances 1 and 2, the second 101 and 102, so an object filed
			// under the wrong device would not be found below.
			object.setObjectIdentifier(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 100 * d + instance)));
			object.setVar(BnDeviceObject::_COL_ENABLED, Var(true), true);
			object.setVar(BnDeviceObject::_COL_COV_ENABLED, Var(instance == 1), true);

			BnDeviceObjectProperty value(true);
			value.setIdBnPropertiesInObject(presentValue);
			value.setVar(BnDeviceObjectProperty::_COL_ID_DV_PORT, Var(-1), true);
			value.setVar(BnDeviceObjectProperty::_COL_VALUE, Var(std::string("21.5")), true);
			value.setVar(BnDeviceObjectProperty::_COL_POLL_RATE_SEC, Var(10), true);
			BnDeviceObjectPropertyValue extra(true);
			extra.setVar(BnDeviceObjectPropertyValue::_COL_SORT, Var(1), true);
			extra.setVar(BnDeviceObjectPropertyValue::_COL_VALUE, Var(std::string("extra")), true);
			// Children are added before their parent is passed on, because each add stores a copy
			// and these locals end with the loop pass. A value row added after the property went
			// into the object would be missing from the saved tree.
			value.addBnDeviceObjectPropertyValue(extra);
			object.addBnDeviceObjectProperty(value);

			BnDeviceObjectProperty text(true);
			text.setIdBnPropertiesInObject(description);
			text.setVar(BnDeviceObjectProperty::_COL_ID_DV_PORT, Var(-1), true);
			text.setVar(BnDeviceObjectProperty::_COL_VALUE, Var(std::string("room ") + std::to_string(instance)), true);
			object.addBnDeviceObjectProperty(text);

			device.addObject(object);
		}
		gateway.addDevice(device);
	}

	// 1 gateway, 2 devices, 4 objects, 8 properties, 4 value rows: 19 inserts of result 2.
	std::vector<DataAutoIncrement> keys;
	EntityServer server(&db.session());
	// One transaction spans the inserts of the whole tree, and it is committed before the counts
	// below are queried.
	db.session().begin(nullptr, 0);
	EXPECT_EQ(38, gateway.updateAll(server, &keys));
	db.session().commit(0, 0, true);
	EXPECT_EQ(19u, keys.size());
	EXPECT_EQ(0, gateway.updateAll(server, nullptr)) << "a saved tree has nothing left to write";
	// The join through the assigned keys finds 2 devices with 2 objects each. An object still
	// holding a provisional device key would be missing from the count.
	EXPECT_EQ("4", db.queryFromOutside("SELECT count(*) FROM bn_device_object o, bn_device d"
		" WHERE o.id_bn_device=d.id_bn_device AND d.id_bn_gw=" + std::to_string(gateway.getPK())));
	EXPECT_EQ("4", db.queryFromOutside("SELECT count(*) FROM bn_device_object_property_value v,"
		" bn_device_object_property p WHERE v.id_bn_device_object_property=p.id_bn_device_object_property"
		" AND v.value='extra'"));

	BnGw loaded;
	// After saving, getPK gives the key the database assigned. Only the gateway row is requested
	// here; the lower levels are reached through the accessors.
	ASSERT_EQ(1, readGateway(loaded, gateway.getPK()));
	expectSameColumns(gateway, loaded);
	ASSERT_NE(nullptr, loaded.getDevices());
	ASSERT_EQ(2u, loaded.getDevices()->size());
	for (auto& savedDevice : *gateway.getDevices())
	{
		BnDevice* pDevice = loaded.findDevice(savedDevice.second.getPK());
		ASSERT_NE(nullptr, pDevice);
		expectSameColumns(savedDevice.second, *pDevice);
		ASSERT_NE(nullptr, pDevice->getBnDeviceObjects());
		ASSERT_EQ(2u, pDevice->getBnDeviceObjects()->size());
		for (auto& savedObject : *savedDevice.second.getBnDeviceObjects())
		{
			// The map keeps the identifier as a signed int, so it is cast back to the unsigned
			// packed form for the search.
			BnDeviceObject* pObject = pDevice->findBnDeviceObject(ObjectIdentifier(static_cast<uint32_t>(savedObject.first)));
			ASSERT_NE(nullptr, pObject);
			expectSameColumns(savedObject.second, *pObject);
			ASSERT_NE(nullptr, pObject->getBnDeviceObjectProperties());
			ASSERT_EQ(2u, pObject->getBnDeviceObjectProperties()->size());
			for (auto& savedProperty : *savedObject.second.getBnDeviceObjectProperties())
			{
				// Properties are filed by their BACnet property identifier, not by the key of
				// their row.
				BnDeviceObjectProperty* pProperty = pObject->findBnDeviceObjectProperty(static_cast<BACNET_PROPERTY_ID>(savedProperty.first));
				ASSERT_NE(nullptr, pProperty);
				expectSameColumns(savedProperty.second, *pProperty);
				BnDeviceObjectPropertyValue* pSavedValue = savedProperty.second.getBnDeviceObjectPropertyValue();
				BnDeviceObjectPropertyValue* pValue = pProperty->getBnDeviceObjectPropertyValue();
				// Only the present-value properties have a value row, so for the descriptions both
				// pointers must be null. This check comes first because the next step follows both
				// pointers.
				ASSERT_EQ(pSavedValue == nullptr, pValue == nullptr);
				if (pValue)
					expectSameColumns(*pSavedValue, *pValue);
			}
		}
	}
}

} // namespace

TEST_F(EntityDeviceTest, TypedAccessorsReadStoredColumnsAndRefuseEmptyOnes)
{
	const int catalogue = catalogueKey(db, 0, 85);
	// The object's key was assigned by the database, so the insert selects it by device 2 and
	// instance 5. The property itself gets the fixed key 9.
	db.exec("INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
			" id_bn_properties_in_object) SELECT 9, id_bn_device_object, " + std::to_string(catalogue)
			+ " FROM bn_device_object WHERE id_bn_device=2 AND instance_nr=5");
	EntityServer server(&db.session());
	BnDevice device;
	ASSERT_EQ(1, device.retrieve(2, server));
	EXPECT_EQ(2, device.getIdBnDevice());
	// The fixture does not name this column when it inserts the device, so the 0 is what the table
	// supplies.
	EXPECT_EQ(0, device.getIdDvController());
	BnDeviceObject* pObject = device.findBnDeviceObject(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 5)));
	ASSERT_NE(nullptr, pObject);
	BnDeviceObject& object = *pObject;
	EXPECT_EQ(object.getPK(), object.getIdBnDeviceObject());
	EXPECT_EQ(2, object.getIdBnDevice());
	EXPECT_EQ(0, object.getIdBnObjectType());
	EXPECT_EQ(5, object.getInstanceNr());
	EXPECT_TRUE(object.getEnabled());
	object.setEnabled(true);
	EXPECT_FALSE(isModified(object, BnDeviceObject::_COL_ENABLED)) << "the same flag changes nothing";
	object.setEnabled(false);
	EXPECT_TRUE(isModified(object, BnDeviceObject::_COL_ENABLED));
	EXPECT_FALSE(object.getEnabled());

	const std::map<int, BnDeviceObjectProperty>* properties = object.getBnDeviceObjectProperties();
	ASSERT_NE(nullptr, properties);
	ASSERT_EQ(1u, properties->size());
	const BnDeviceObjectProperty& property = properties->begin()->second;
	EXPECT_EQ(9, property.getIdBnDeviceObjectProperty());
	// The inserted row holds only the catalogue key; the identifier 85 comes from the catalogue
	// row it points to.
	EXPECT_EQ(85, property.getPropertyIdentifier());
	EXPECT_EQ(object.getPK(), property.getIdBnDeviceObject());
	EXPECT_EQ(catalogue, property.getIdBnPropertiesInObject());

	BnDevice fresh(false);
	// A row built with false has no defaults, so the column is empty and the getter throws instead
	// of returning 0. A row built with true would hold 0 here.
	EXPECT_THROW(fresh.getIdDvController(), Poco::InvalidAccessException);
	fresh.setTemplate(true);
	EXPECT_TRUE(isModified(fresh, BnDevice::_COL_TEMPLATE));
	EXPECT_TRUE(fresh.vars[BnDevice::_COL_TEMPLATE].convert<bool>());
	EXPECT_THROW(BnDeviceObject(false).getInstanceNr(), Poco::InvalidAccessException);
	EXPECT_THROW(BnDeviceObjectProperty(false).getIdBnPropertiesInObject(), Poco::InvalidAccessException);
}
