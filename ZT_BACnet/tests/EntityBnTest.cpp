// The link and child pattern of the Bn base on a real database revised from db/dbRevisions.sql: a device row
// with its object rows, each written the way the row classes of the bn_ tables use the base's helpers.

#include "TestSupport.h"

#include "ZT_BACnet/Entity/Bn.h"
#include "ZT_BACnet/Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using Poco::Dynamic::Var;
using ZT::BACnet::Entity::Bn;
using ZT::BACnet::Entity::Names;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace BnTest {

// Object needs no more than a pointer to Device, while Device uses Object's members inline, so
// Object comes first and its functions that touch Device are defined after both classes.
class Device;

/// A bn_device_object row linked to its device; its map key is its instance.
class Object: public Bn
{
public:
	static const std::vector<const std::string*> _colNames;
	// Column indexes are positions in _colNames, so reordering that list means changing them too.
	static const int _COL_ID_BN_DEVICE = 1;
	static const int _COL_INSTANCE_NR = 3;

	explicit Object(bool isNew = false):
		Bn(isNew)
	{
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	}
	// Leaves device null through its initialiser: a copy takes the row but not the link, so two
	// objects cannot delete the same Device.
	Object(const Object& other):
		Bn(false)
	{
		copyBaseStuff(other);
	}
	~Object() override;

	const std::string& getTableName() const override { return Names::BN_DEVICE_OBJECT; }
	const std::vector<const std::string*>& getColNames() const override { return _colNames; }
	void setPK(int key, bool markModified) override
	{
		_pk = key;
		setVar(0, Var(key), markModified);
	}
	// The conversion throws when the instance number is empty, so it must be set before the object
	// goes into a device's map.
	int operator()() const override { return vars[_COL_INSTANCE_NR].convert<int>(); }

	void setDevice(Device* pDevice);
	Device* retrieveDevice();
	int updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys) { return server.update(*this, keys); }

	Device* device = nullptr;
	// Decides whether the destructor deletes device. It can start as true because deleting a null
	// pointer does nothing.
	bool ownsDevice = true;
};

/// A bn_device row with its objects.
class Device: public Bn
{
public:
	static const std::vector<const std::string*> _colNames;

	explicit Device(bool isNew = false):
		Bn(isNew)
	{
		setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	}
	// objects is an owning raw pointer; a member-wise copy would delete the same map twice.
	Device(const Device&) = delete;
	Device& operator=(const Device&) = delete;
	~Device() override { delete objects; }

	/// A stored row, known by its key.
	static void keyed(Device& device, int key) { device.setPK(key, false); }

	const std::string& getTableName() const override { return Names::BN_DEVICE; }
	const std::vector<const std::string*>& getColNames() const override { return _colNames; }
	void setPK(int key, bool markModified) override
	{
		_pk = key;
		setVar(0, Var(key), markModified);
		if (objects)
		{
			// The children's foreign key is marked modified whatever markModified says, because
			// their rows must follow the new key. The map order is unaffected, as it depends on
			// the instance number.
			for (auto& entry : *objects)
				entry.second.setVar(Object::_COL_ID_BN_DEVICE, Var(key), true);
		}
	}

	// Returns the number of rows read, which can exceed the size of the map when instances repeat.
	int retrieveObjects(const std::string* condition = nullptr, const std::vector<Var>* values = nullptr)
	{
		return retrieveChildren(objects, condition, values);
	}
	// Changes the caller's object too: it becomes new and linked to this device. The map gets its
	// own entry holding the row without the device pointer. Adding an instance that is already
	// present overwrites that entry.
	void addObject(Object& object)
	{
		if (!objects)
			objects = new std::map<int, Object>;
		object.setNew(true);
		object.setDevice(this);
		(*objects)[object()].copyBaseStuff(object);
	}
	int updateAll(EntityServer& server, std::vector<DataAutoIncrement>* keys)
	{
		return server.update(*this, keys) + updateChildren(objects, server, keys);
	}

	// Null until objects are read or added; owned by the device.
	std::map<int, Object>* objects = nullptr;
};

// Defined here because delete needs the complete Device type to run its destructor.
Object::~Object()
{
	if (ownsDevice)
		delete device;
}

void Object::setDevice(Device* pDevice)
{
	setLink(device, ownsDevice, pDevice, _COL_ID_BN_DEVICE);
}

Device* Object::retrieveDevice()
{
	return retrieveLink(device, &ownsDevice, _COL_ID_BN_DEVICE);
}

// The order gives the indexes into vars: 0 is the row's own key, 1 the device, 2 the object type
// and 3 the instance.
const std::vector<const std::string*> Object::_colNames{&Names::ID_BN_DEVICE_OBJECT, &Names::ID_BN_DEVICE,
	&Names::ID_BN_OBJECT_TYPE, &Names::INSTANCE_NR, &Names::COV_ENABLED, &Names::ENABLED};
const std::vector<const std::string*> Device::_colNames{&Names::ID_BN_DEVICE, &Names::ID_BN_GW, &Names::CREATED,
	&Names::ID_DV_CONTROLLER, &Names::MAX_COMMIT_TIMEOUT_SEC, &Names::ENABLED, &Names::TEMPLATE};

} // namespace BnTest

ZT_ENTITY_TYPE_HANDLER(BnTest::Object)
ZT_ENTITY_TYPE_HANDLER(BnTest::Device)

using namespace BnTest;

namespace {

class EntityBnTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Device 1 gets three objects, two of them with instance 5 but different types; device 2
		// gets none.
		db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1), (2, 1);"
				"INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr) VALUES"
				" (1, 0, 5), (1, 2, 5), (1, 0, 7)");
	}

	ZT::Test::TestDatabase db;
};

TEST_F(EntityBnTest, LinkIsReadOnlyWhileTheForeignKeyAllowsIt)
{
	// The empty string stands for a column that is never set; -3 is set as text and names no row
	// either.
	for (const char* key : {"", "-3"})
	{
		SCOPED_TRACE(key);
		Object object(true);
		if (*key)
			object.setVar(Object::_COL_ID_BN_DEVICE, Var(std::string(key)), false);
		EXPECT_EQ(nullptr, object.retrieveDevice());
	}

	Object object(true);
	object.setVar(Object::_COL_ID_BN_DEVICE, Var(2), false);
	Device* pLoaded = object.retrieveDevice();
	ASSERT_NE(nullptr, pLoaded);
	EXPECT_EQ(2, pLoaded->getPK());
	EXPECT_EQ(0u, pLoaded->status);
	EXPECT_EQ(pLoaded, object.retrieveDevice()) << "a loaded link is reused";

	// The link loaded for key 2 must not be returned once the foreign key says 99.
	object.setVar(Object::_COL_ID_BN_DEVICE, Var(99), false);
	EXPECT_EQ(nullptr, object.retrieveDevice()) << "no such row";
}

TEST_F(EntityBnTest, BorrowedLinksAreNeitherReadNorDeleted)
{
	Device first;
	Device second;
	Device::keyed(first, 1);
	Device::keyed(second, 2);
	{
		// The inner scope destroys the object while both devices still exist, so a wrong deletion
		// would show up afterwards.
		Object object(true);
		EXPECT_EQ(nullptr, object.retrieveDevice());
		object.setDevice(&first);
		object.setDevice(&second);
		EXPECT_EQ(&second, object.retrieveDevice());
		EXPECT_EQ("2", object.vars[Object::_COL_ID_BN_DEVICE].convert<std::string>());
		EXPECT_TRUE(ZT::Utility::Data::Entity::getStatusBit(object.status,
			ZT::Utility::Data::Entity::_BIT_NR_COL_START + Object::_COL_ID_BN_DEVICE));

		// Clearing the link keeps foreign key 2 in the row, which is why the next retrieval can
		// load a separate Device.
		object.setDevice(nullptr);
		Device* pLoaded = object.retrieveDevice();
		ASSERT_NE(nullptr, pLoaded);
		EXPECT_NE(&second, pLoaded) << "after clearing the link the row reads its own";
		object.setDevice(pLoaded);
		EXPECT_EQ(pLoaded, object.retrieveDevice()) << "setting the owned link again keeps it";
	}
	// The borrowed rows outlived the object: the sanitizer sees any deletion of them.
	EXPECT_EQ(2, second.getPK());
}

TEST_F(EntityBnTest, LinkToARowWithoutKeyLeavesTheRowAsItWas)
{
	Device stored;
	Device::keyed(stored, 1);
	Object object(true);
	object.setDevice(&stored);
	Device keyless(true);
	// An empty Var cannot be converted to a key. The exception has to come before the link or the
	// foreign key changes, so both still refer to stored.
	keyless.vars[0].clear();
	EXPECT_THROW(object.setDevice(&keyless), Poco::InvalidAccessException);
	EXPECT_EQ(&stored, object.retrieveDevice());
	EXPECT_EQ(1, object.vars[Object::_COL_ID_BN_DEVICE].convert<int>());
}

TEST_F(EntityBnTest, ChildrenAreReadIntoTheMapKeepingTheFirstOfEqualKeys)
{
	Device device;
	Device::keyed(device, 1);
	// Three rows are read but two entries remain: types 0 and 2 both have instance 5, and the type
	// 0 row is kept.
	EXPECT_EQ(3, device.retrieveObjects());
	ASSERT_NE(nullptr, device.objects);
	ASSERT_EQ(2u, device.objects->size()) << "two objects of instance 5 share a map key";
	EXPECT_EQ("0", device.objects->at(5).vars[2].convert<std::string>()) << "the first row read stays";

	const std::string condition = Names::ID_BN_OBJECT_TYPE + "=?";
	const std::vector<Var> values{Var(2)};
	// The second read replaces the map instead of adding to it, leaving just the type 2 object.
	EXPECT_EQ(1, device.retrieveObjects(&condition, &values));
	ASSERT_EQ(1u, device.objects->size());

	Device empty;
	Device::keyed(empty, 2);
	EXPECT_EQ(0, empty.retrieveObjects());
	// Reading no rows leaves a null pointer, not an empty map.
	EXPECT_EQ(nullptr, empty.objects);
}

TEST_F(EntityBnTest, TreeIsWrittenParentFirstWithTheAssignedKey)
{
	Device device(true);
	// Column 5 of a device is ENABLED.
	device.setVar(5, Var(1), true);
	for (int instance : {11, 12})
	{
		Object object(true);
		object.setVar(2, Var(0), true);
		object.setVar(Object::_COL_INSTANCE_NR, Var(instance), true);
		// The local object ends with each pass; the device keeps its own copy in the map.
		device.addObject(object);
	}
	std::vector<DataAutoIncrement> keys;
	EntityServer server(&db.session());
	db.session().begin(nullptr, 0);
	EXPECT_EQ(6, device.updateAll(server, &keys));
	db.session().commit(0, 0, true);
	// One key for each inserted row: the device and its two objects.
	EXPECT_EQ(3u, keys.size());
	EXPECT_EQ("2", db.queryFromOutside("SELECT count(*) FROM bn_device_object WHERE id_bn_device="
		+ std::to_string(device.getPK())));
	EXPECT_EQ(0, device.updateAll(server, nullptr)) << "an unchanged tree writes nothing";
}

} // namespace
