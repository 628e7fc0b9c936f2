// The object and property rows of the BACnet configuration and the property map of the catalogue rows, on a real
// database revised from db/dbRevisions.sql: object identifiers, the joined property read, values through the
// value container, the single-value statements of the BACnet server and copies of loaded trees.

#include "TestSupport.h"

#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyValue.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_BACnet/Entity/BnDeviceObjectPropertyValue.h"
#include "ZT_BACnet/Entity/BnPropertiesInObject.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Poco::Dynamic::Var;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetPropertyReference;
using ZT::BACnet::DataType::BACnetPropertyValue;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Entity::BnDeviceObject;
using ZT::BACnet::Entity::BnDeviceObjectProperty;
using ZT::BACnet::Entity::BnDeviceObjectPropertyValue;
using ZT::BACnet::Entity::BnPropertiesInObject;
using ZT::Utility::Data::Entity;
using ZT::Utility::Data::EntityServer;

namespace {

// Checks the object, property, value and catalogue rows of the BACnet configuration against a
// database that SetUp fills anew for each test. Most tests load analog input 3 or build rows in
// memory, change them through the entity methods, and compare either the columns, rendered by
// text() with NULL for an empty one, or the stored rows read back by SQL. The catalogue ties it
// together: a property row stores a catalogue key, and its property identifier and data type
// follow from that key. Later tests cover who holds which row after a copy, a move or a change of
// key.
std::string text(const Var& value)
{
	return value.isEmpty() ? "NULL" : value.convert<std::string>();
}

// Packs the type above the 22 instance bits: analog value (2) with instance 7 becomes 2 * 4194304
// + 7 = 8388615.
ObjectIdentifier identifier(BACNET_OBJECT_TYPE type, unsigned int instance)
{
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, instance));
}

/// Object 1 (analog input 3) with present-value, description and cov-increment, each with its catalogue row;
/// property 4 with a value row; object 2 (analog input 4) without properties; property 5 of object 2 points
/// to a catalogue row that does not exist.
class EntityObjectTest: public ::testing::Test
{
protected:
	// The three catalogue keys are looked up first because their numbers become part of the INSERT
	// text. Key 999999 stands for a catalogue row that does not exist, and several tests count on
	// that. Property 4 is the only one with a port, a NULL value and a row in the value table.
	void SetUp() override
	{
		presentValue = catalogueKey(OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE);
		description = catalogueKey(OBJECT_ANALOG_INPUT, PROP_DESCRIPTION);
		covIncrement = catalogueKey(OBJECT_ANALOG_INPUT, PROP_COV_INCREMENT);
		const std::string pv = std::to_string(presentValue);
		db.exec("INSERT INTO bn_device (id_bn_device, enabled) VALUES (1, 1);"
				"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
				" VALUES (1, 1, 0, 3), (2, 1, 0, 4);"
				"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object,"
				" id_bn_properties_in_object, id_dv_port, value) VALUES"
				" (3, 1, " + std::to_string(description) + ", -1, 'hall')," +
				" (4, 1, " + pv + ", 17, NULL)," +
				" (6, 1, " + std::to_string(covIncrement) + ", -1, '0.5')," +
				" (5, 2, 999999, -1, 'orphan');"
				"INSERT INTO bn_device_object_property_value (id_bn_device_object_property, sort, value) VALUES (4, 1, 'v')");
	}

	// Goes through SQL rather than the entities, so expected keys do not depend on the code being
	// tested. std::stoi throws if the query gives no number, so a pair absent from the catalogue
	// ends the test here.
	int catalogueKey(int objectType, int property) const
	{
		return std::stoi(db.queryFromOutside("SELECT id_bn_properties_in_object FROM bn_properties_in_object"
			" WHERE id_bn_object_type=" + std::to_string(objectType) + " AND id_bn_property_type=" + std::to_string(property)));
	}

	// Reads the column straight from the table, so it shows what was written and not what an
	// entity still holds in memory. IFNULL makes a NULL column distinguishable from an empty text.
	std::string valueOf(int propertyKey) const
	{
		return db.queryFromOutside("SELECT IFNULL(value,'NULL') FROM bn_device_object_property WHERE"
			" id_bn_device_object_property=" + std::to_string(propertyKey));
	}

	/// Object 1 with its properties loaded.
	void loadObject(BnDeviceObject& object)
	{
		EntityServer server(&db.session());
		// The assertions need a function returning void. A failure here leaves this helper only;
		// the calling test carries on with its next statement.
		ASSERT_EQ(1, object.retrieve(1, identifier(OBJECT_ANALOG_INPUT, 3), server));
		ASSERT_NE(nullptr, object.getBnDeviceObjectProperties());
	}

	// GoogleTest constructs a new fixture for each test, so changes one test makes to the rows are
	// not seen by the next.
	ZT::Test::TestDatabase db;
	// Catalogue keys of the three analog input properties, valid once SetUp has run. They are keys
	// of bn_properties_in_object, not BACnet property numbers such as PROP_DESCRIPTION.
	int presentValue = 0;
	int description = 0;
	int covIncrement = 0;
};

TEST_F(EntityObjectTest, ObjectIdentifierIsStoredAsTypeAndInstance)
{
	BnDeviceObject object(true);
	object.setObjectIdentifier(identifier(OBJECT_ANALOG_VALUE, 7));
	EXPECT_EQ("2", text(object.vars[BnDeviceObject::_COL_ID_BN_OBJECT_TYPE]));
	EXPECT_EQ("7", text(object.vars[BnDeviceObject::_COL_INSTANCE_NR]));
	EXPECT_EQ(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 7), static_cast<uint32_t>(object.getObjectIdentifier()));
	// Calling the object yields the same packed identifier as a signed int, which is why the
	// expected value is cast.
	EXPECT_EQ(static_cast<int>(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 7)), object());

	// Type 1023 packs into the sign bit: the order is still that of the unsigned identifiers.
	BnDeviceObject high(true);
	// 1023 * 4194304 + 1 is 4290772993 unsigned but -4194303 as a signed int. The other identifier
	// is 4194303, so a signed comparison would put the two in the wrong order.
	high.setObjectIdentifier(identifier(static_cast<BACNET_OBJECT_TYPE>(1023), 1));
	BnDeviceObject low(true);
	low.setObjectIdentifier(identifier(OBJECT_ANALOG_INPUT, 4194303));
	EXPECT_TRUE(low < high);
	EXPECT_FALSE(high < low);

	BnDeviceObject empty(true);
	// Without type and instance there is no identifier to pack; the getter throws rather than
	// return 0, which would be a valid analog input 0.
	EXPECT_THROW(empty.getObjectIdentifier(), Poco::InvalidAccessException);
}

TEST_F(EntityObjectTest, RetrieveFindsTheObjectOfTheDevice)
{
	EntityServer server(&db.session());
	BnDeviceObject object(true);
	const std::string before = object.getStatus();
	// A miss is reported by the count 0 and must leave the row's status text as it was.
	EXPECT_EQ(0, object.retrieve(1, identifier(OBJECT_ANALOG_INPUT, 99), server));
	EXPECT_EQ(before, object.getStatus());
	// Instance 3 does exist, but under device 1: the search is limited to the device given.
	EXPECT_EQ(0, object.retrieve(2, identifier(OBJECT_ANALOG_INPUT, 3), server)) << "another device";

	EXPECT_EQ(1, object.retrieve(1, identifier(OBJECT_ANALOG_INPUT, 4), server));
	EXPECT_EQ(2, object.getPK());
	EXPECT_EQ(0u, object.status);
	// The join with the catalogue drops property 5, and with nothing left the collection is a null
	// pointer, not an empty one. Callers have to test the pointer before using it.
	EXPECT_EQ(nullptr, object.getBnDeviceObjectProperties()) << "its only property has no catalogue row";
	ASSERT_NE(nullptr, object.getBnDevice());
	EXPECT_EQ(1, object.getBnDevice()->getPK());
}

// All three properties of object 1 have a catalogue row, so all pass the join. They are found by
// BACnet property number although the table stores only the catalogue key.
TEST_F(EntityObjectTest, PropertiesAreReadJoinedWithTheCatalogue)
{
	BnDeviceObject object;
	loadObject(object);
	ASSERT_EQ(3u, object.getBnDeviceObjectProperties()->size());
	BnDeviceObjectProperty* pDescription = object.findBnDeviceObjectProperty(PROP_DESCRIPTION);
	ASSERT_NE(nullptr, pDescription);
	EXPECT_EQ(3, pDescription->getPK());
	EXPECT_EQ("hall", text(pDescription->vars[BnDeviceObjectProperty::_COL_VALUE]));
	EXPECT_EQ(nullptr, object.findBnDeviceObjectProperty(PROP_UNITS));

	BnDeviceObjectProperty* pPresent = object.findBnDeviceObjectProperty(PROP_PRESENT_VALUE);
	ASSERT_NE(nullptr, pPresent);
	EXPECT_EQ("17", text(pPresent->vars[BnDeviceObjectProperty::_COL_ID_DV_PORT]));
	ASSERT_NE(nullptr, pPresent->getBnDeviceObjectPropertyValue());
	EXPECT_EQ("v", text(pPresent->getBnDeviceObjectPropertyValue()->vars[BnDeviceObjectPropertyValue::_COL_VALUE]));
	// Property 3 has no row in the value table, which shows as null.
	EXPECT_EQ(nullptr, pDescription->getBnDeviceObjectPropertyValue());

	// Not linked back: the property loads an object row of its own.
	BnDeviceObject* pOwner = pPresent->getBnDeviceObject();
	ASSERT_NE(nullptr, pOwner);
	EXPECT_NE(&object, pOwner);
	EXPECT_EQ(1, pOwner->getPK());

	// The caller may narrow the joined read with a condition of its own; b is the catalogue's
	// alias in that statement, and the vector supplies the value for the question mark.
	// Present-value is not optional, so two of the three properties match.
	const std::string writable = "b.optional=?";
	const std::vector<Var> code{Var(static_cast<int>(BnPropertiesInObject::OPTIONAL_READ_AND_WRITE))};
	EXPECT_EQ(2, object.retrieveBnDeviceObjectProperties(&writable, &code));
	EXPECT_NE(nullptr, object.findBnDeviceObjectProperty(PROP_COV_INCREMENT));
	EXPECT_NE(nullptr, object.findBnDeviceObjectProperty(PROP_DESCRIPTION));
}

// The property type column is derived from the catalogue, so it changes together with the
// catalogue key or not at all. Each failed lookup is followed by a check that the earlier state
// survived.
TEST_F(EntityObjectTest, CatalogueLookupsSetTheIdentifierOnlyForKnownRows)
{
	BnDeviceObject object;
	EntityServer server(&db.session());
	ASSERT_EQ(1, object.retrieve(1, identifier(OBJECT_ANALOG_INPUT, 3), server));

	BnDeviceObjectProperty property(true);
	// No catalogue row has this key, so the property type stays NULL instead of taking a made-up
	// value.
	property.setIdBnPropertiesInObject(999999);
	EXPECT_EQ("NULL", text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE]));
	property.setIdBnPropertiesInObject(description);
	EXPECT_EQ(std::to_string(PROP_DESCRIPTION), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE]));
	EXPECT_EQ(std::to_string(description), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));

	// Finding a catalogue row by property number also takes the object type, which comes from the
	// linked object. The link therefore has to be set before setPropertyIdentifier; the orphan at
	// the end has none and gets a NullPointerException.
	property.setBnDeviceObject(&object);
	property.setPropertyIdentifier(PROP_PRIORITY_ARRAY); // not a property of an analog input
	EXPECT_EQ(std::to_string(PROP_DESCRIPTION), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE]));
	property.setPropertyIdentifier(PROP_PRESENT_VALUE);
	EXPECT_EQ(std::to_string(PROP_PRESENT_VALUE), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE]));
	EXPECT_EQ(std::to_string(presentValue), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));

	BnPropertiesInObject catalogue;
	ASSERT_EQ(1, catalogue.retrieve(OBJECT_ANALOG_INPUT, PROP_DESCRIPTION));
	// The getter returns the very address passed in, so the row is linked and not copied. The key
	// column moves from present-value back to description with it.
	property.setBnPropertiesInObject(&catalogue);
	EXPECT_EQ(&catalogue, property.getBnPropertiesInObject());
	EXPECT_EQ(std::to_string(description), text(property.vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));

	BnDeviceObjectProperty orphan(true);
	EXPECT_THROW(orphan.setPropertyIdentifier(PROP_PRESENT_VALUE), Poco::NullPointerException);
}

// The column holds plain text; the catalogue row tells the container which type to read it as. So
// "hall" comes back as a character string and "21.5" as a REAL.
TEST_F(EntityObjectTest, ValuesTravelThroughTheValueContainer)
{
	BnDeviceObject object;
	loadObject(object);
	BnDeviceObjectProperty& present = *object.findBnDeviceObjectProperty(PROP_PRESENT_VALUE);

	ValueContainer value;
	present.getValue(value);
	std::string stored;
	EXPECT_EQ("NULL", value.getText(stored)) << "a NULL column is a NULL value";

	value.setReal(21.5f);
	// Changes the column in memory only; the table keeps its NULL until updateAll writes the one
	// changed row.
	present.setValue(value);
	EXPECT_EQ("21.5", text(present.vars[BnDeviceObjectProperty::_COL_VALUE]));
	EntityServer server(&db.session());
	EXPECT_EQ(1, present.updateAll(server));
	EXPECT_EQ("21.5", valueOf(4));

	ValueContainer reread;
	object.findBnDeviceObjectProperty(PROP_DESCRIPTION)->getValue(reread);
	EXPECT_EQ("hall", reread.getCharString(stored));
	// The same container held a character string a moment ago; reading the next property must
	// replace both its type and its value.
	present.getValue(reread);
	EXPECT_EQ(BACNET_APPLICATION_TAG_REAL, reread.getTag());
	EXPECT_FLOAT_EQ(21.5f, reread.getReal(false));

	// With no catalogue row there is no data type to read the text as, so getValue throws.
	BnDeviceObjectProperty uncatalogued(true);
	EXPECT_THROW(uncatalogued.getValue(reread), Poco::NullPointerException);
}

TEST_F(EntityObjectTest, InitialValuesNeedACatalogueRowForTheObjectType)
{
	BnDeviceObject object;
	EntityServer server(&db.session());
	ASSERT_EQ(1, object.retrieve(1, identifier(OBJECT_ANALOG_INPUT, 4), server));

	ValueContainer units;
	units.setEnum(62);
	BACnetPropertyValue initial(BACnetPropertyReference(PROP_UNITS, BACNET_ARRAY_ALL, 0), units, -1);
	// The object supplies its type for the catalogue lookup and its key for the new property's
	// parent column. The 12 ends up as the port and the 30 as the poll rate, while the enumerated
	// value 62 is stored as the text "62".
	object.addBnDeviceObjectProperty(initial, 12, Poco::Nullable<int>(30));
	BnDeviceObjectProperty* pUnits = object.findBnDeviceObjectProperty(PROP_UNITS);
	ASSERT_NE(nullptr, pUnits);
	EXPECT_EQ(std::to_string(catalogueKey(OBJECT_ANALOG_INPUT, PROP_UNITS)),
		text(pUnits->vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));
	EXPECT_EQ("12", text(pUnits->vars[BnDeviceObjectProperty::_COL_ID_DV_PORT]));
	EXPECT_EQ("30", text(pUnits->vars[BnDeviceObjectProperty::_COL_POLL_RATE_SEC]));
	EXPECT_EQ("62", text(pUnits->vars[BnDeviceObjectProperty::_COL_VALUE]));
	EXPECT_EQ("2", text(pUnits->vars[BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT]));

	// Priority-array is not in the catalogue for analog inputs. Here that is an exception, whereas
	// setPropertyIdentifier leaves the row unchanged without a word.
	BACnetPropertyValue foreign(BACnetPropertyReference(PROP_PRIORITY_ARRAY, BACNET_ARRAY_ALL, 0), units, -1);
	EXPECT_THROW(object.addBnDeviceObjectProperty(foreign, -1, Poco::Nullable<int>()), Poco::InvalidAccessException);

	EXPECT_EQ(2, object.updateAll(server));
	// The new row's own key is not known to the test, so it is found by its object and catalogue
	// key.
	EXPECT_EQ("62", db.queryFromOutside("SELECT value FROM bn_device_object_property WHERE id_bn_device_object=2"
		" AND id_bn_properties_in_object=" + std::to_string(catalogueKey(OBJECT_ANALOG_INPUT, PROP_UNITS))));
}

// An object holds at most one property of each identifier. Both rows carry the description's
// catalogue key, so the second takes the place of the first and the count stays 1.
TEST_F(EntityObjectTest, AddingAPropertyTwiceKeepsTheSecond)
{
	BnDeviceObject object(true);
	for (const char* value : {"first", "second"})
	{
		BnDeviceObjectProperty property(true);
		property.setIdBnPropertiesInObject(description);
		property.setVar(BnDeviceObjectProperty::_COL_VALUE, Var(std::string(value)), true);
		// The row passed in is a local of the loop body, so the object has to keep a copy that
		// outlives it.
		object.addBnDeviceObjectProperty(property);
	}
	ASSERT_EQ(1u, object.getBnDeviceObjectProperties()->size());
	EXPECT_EQ("second", text(object.findBnDeviceObjectProperty(PROP_DESCRIPTION)->vars[BnDeviceObjectProperty::_COL_VALUE]));

	// Without a catalogue key the row has no property identifier to be filed under, so it is
	// refused.
	BnDeviceObjectProperty unknown(true);
	EXPECT_THROW(object.addBnDeviceObjectProperty(unknown), Poco::InvalidAccessException);
}

TEST_F(EntityObjectTest, CopiesOwnTheirPropertiesAndValueRows)
{
	BnDeviceObject source;
	loadObject(source);
	// Asked for before copying, so that the source has its value row in hand and the copy has
	// something to duplicate at the deepest level.
	ASSERT_NE(nullptr, source.findBnDeviceObjectProperty(PROP_PRESENT_VALUE)->getBnDeviceObjectPropertyValue());
	{
		std::unique_ptr<BnDeviceObject> pTarget(new BnDeviceObject(true));
		*pTarget = source;
		EXPECT_EQ(1, pTarget->getPK());
		BnDeviceObjectProperty* pCopy = pTarget->findBnDeviceObjectProperty(PROP_PRESENT_VALUE);
		ASSERT_NE(nullptr, pCopy);
		EXPECT_NE(source.findBnDeviceObjectProperty(PROP_PRESENT_VALUE), pCopy);
		ASSERT_NE(nullptr, pCopy->getBnDeviceObjectPropertyValue());
		// Changes the value two levels below the copied object. Were the row shared, the source
		// would read "changed" instead of "v" at the end.
		pCopy->getBnDeviceObjectPropertyValue()->setVar(BnDeviceObjectPropertyValue::_COL_VALUE, Var(std::string("changed")), true);

		// The copy constructor is checked as well as the assignment. Both copies are destroyed at
		// the end of this block, before the source is looked at again.
		BnDeviceObject constructed(source);
		EXPECT_EQ(3u, constructed.getBnDeviceObjectProperties()->size());
	}
	// The target and its copies are gone; the source's rows are intact (the sanitizer sees any sharing).
	BnDeviceObjectPropertyValue* pValue = source.findBnDeviceObjectProperty(PROP_PRESENT_VALUE)->getBnDeviceObjectPropertyValue();
	ASSERT_NE(nullptr, pValue);
	EXPECT_EQ("v", text(pValue->vars[BnDeviceObjectPropertyValue::_COL_VALUE]));
}

TEST_F(EntityObjectTest, MovesHandOverThePropertiesThemselvesAndTheyNameTheirNewObject)
{
	// Rows read for a list are moved into place: a move must take the property rows as they are, and a
	// property that names its object must name it where it went, or it names freed memory (the sanitizer
	// sees it). A property read on its own keeps the object row it read.
	std::vector<BnDeviceObject> objects;
	objects.emplace_back();
	loadObject(objects.back());
	BnDeviceObjectProperty added(true);
	added.setIdBnPropertiesInObject(catalogueKey(OBJECT_ANALOG_INPUT, PROP_UNITS));
	objects.back().addBnDeviceObjectProperty(added);
	// An edit that has not been saved, so that the move can be seen to carry changed columns and
	// status and not just what the database holds.
	objects.back().setEnabled(false);
	BnDeviceObjectProperty* pAdded = objects.back().findBnDeviceObjectProperty(PROP_UNITS);
	BnDeviceObjectProperty* pRead = objects.back().findBnDeviceObjectProperty(PROP_DESCRIPTION);
	ASSERT_NE(nullptr, pAdded);
	ASSERT_NE(nullptr, pRead);
	ASSERT_EQ(&objects.back(), pAdded->getBnDeviceObject());
	// The two properties differ on purpose: the added one points at the object holding it, the
	// read one at a separate object row. A move must redirect the first pointer and leave the
	// second alone.
	BnDeviceObject* pReadOwn = pRead->getBnDeviceObject();
	ASSERT_NE(nullptr, pReadOwn);
	const std::string status = objects.back().getStatus();
	// Growing the vector moves the row to new memory, more than once.
	for (int i = 0; i < 40; ++i)
		objects.emplace_back();
	// Bound only after the vector has grown, since growth invalidates earlier references to its
	// elements.
	BnDeviceObject& moved = objects.front();
	// std::vector moves its elements on growth only if their move constructor cannot throw;
	// otherwise it copies a copyable type. Equal addresses thus also show that the move
	// constructor is noexcept, and dropping that would fail here.
	EXPECT_EQ(pAdded, moved.findBnDeviceObjectProperty(PROP_UNITS)) << "the same property row, not a copy";
	EXPECT_EQ(pRead, moved.findBnDeviceObjectProperty(PROP_DESCRIPTION));
	EXPECT_EQ(&moved, pAdded->getBnDeviceObject());
	EXPECT_EQ(pReadOwn, pRead->getBnDeviceObject());
	EXPECT_EQ(1, moved.getPK());
	EXPECT_EQ(status, moved.getStatus());
	EXPECT_FALSE(moved.getEnabled());
	EXPECT_EQ(4u, moved.getBnDeviceObjectProperties()->size()) << "the three read and the one added";

	// Assigned by a move, the target gives up its own properties and takes the source's.
	BnDeviceObject target;
	BnDeviceObjectProperty spare(true);
	spare.setIdBnPropertiesInObject(presentValue);
	target.addBnDeviceObjectProperty(spare);
	target = std::move(moved);
	EXPECT_EQ(pAdded, target.findBnDeviceObjectProperty(PROP_UNITS));
	EXPECT_EQ(&target, pAdded->getBnDeviceObject());
	EXPECT_EQ(1, target.getPK());
	EXPECT_EQ(4u, target.getBnDeviceObjectProperties()->size());

	// Move construction straight from an assigned target: the link has to be redirected on every
	// hop, not just on the first.
	BnDeviceObject last(std::move(target));
	EXPECT_EQ(&last, pAdded->getBnDeviceObject());
	EXPECT_EQ(pReadOwn, pRead->getBnDeviceObject());
}

// A child built in memory cannot know its parent's key before the parent has one. setPK on the
// parent writes the key into the children's foreign key column, shown here with 70 for the object
// and 80 for the property.
TEST_F(EntityObjectTest, KeysFollowInsertedParents)
{
	BnDeviceObject object(true);
	object.setVar(BnDeviceObject::_COL_ID_BN_DEVICE, Var(1), true);
	object.setObjectIdentifier(identifier(OBJECT_ANALOG_INPUT, 50));
	BnDeviceObjectProperty property(true);
	property.setIdBnPropertiesInObject(description);
	property.addBnDeviceObjectPropertyValue(BnDeviceObjectPropertyValue(true));
	object.addBnDeviceObjectProperty(property);

	object.setPK(70, false);
	BnDeviceObjectProperty& stored = *object.findBnDeviceObjectProperty(PROP_DESCRIPTION);
	EXPECT_EQ("70", text(stored.vars[BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT]));
	stored.setPK(80, false);
	EXPECT_EQ("80", text(stored.getBnDeviceObjectPropertyValue()->vars[BnDeviceObjectPropertyValue::_COL_ID_BN_DEVICE_OBJECT_PROPERTY]));
	// Only the foreign key follows the parent. The value row has no key from the database yet, and
	// any negative number counts as that, so the comparison reduces it to -1.
	EXPECT_EQ(-1, stored.getBnDeviceObjectPropertyValue()->getPK() < 0 ? -1 : 0) << "the value row keeps its own key";
}

TEST_F(EntityObjectTest, SingleValuesAreWrittenAndReadByKey)
{
	std::string value;
	// True means the row exists, even when its value is NULL, which comes back as the text "NULL".
	// A missing key gives false and empties the string, so "hall" from the call before does not
	// linger.
	EXPECT_TRUE(BnDeviceObjectProperty::dbGetPropertyValue(4, value));
	EXPECT_EQ("NULL", value);
	EXPECT_TRUE(BnDeviceObjectProperty::dbGetPropertyValue(3, value));
	EXPECT_EQ("hall", value);
	EXPECT_FALSE(BnDeviceObjectProperty::dbGetPropertyValue(404, value));
	EXPECT_EQ("", value);

	EXPECT_TRUE(BnDeviceObjectProperty::dbUpdatePropertyValue(3, "lobby"));
	EXPECT_EQ("lobby", valueOf(3));
	// No row has key 404, yet the result is true: it tells that the statement ran, not that a row
	// was changed.
	EXPECT_TRUE(BnDeviceObjectProperty::dbUpdatePropertyValue(404, "nobody"));

	// The server's statement: prepared on its first use, then only executed with the new values.
	{
		Poco::Data::Statement statement(db.session());
		EXPECT_TRUE(BnDeviceObjectProperty::dbUpdatePropertyValue(4, "1.5", &statement));
		const std::string prepared = statement.toString();
		// Another key and value with unchanged SQL text: both are bound as parameters, so the
		// statement can be executed again without being prepared again.
		EXPECT_TRUE(BnDeviceObjectProperty::dbUpdatePropertyValue(6, "2.5", &statement));
		EXPECT_EQ(prepared, statement.toString()) << "prepared once";
		EXPECT_EQ("1.5", valueOf(4));
		EXPECT_EQ("2.5", valueOf(6));
	}
	// A statement made after the first one was deleted (the server's objects were rebuilt) still writes.
	Poco::Data::Statement renewed(db.session());
	// The function has to go by the state of the statement it is given. If it merely remembered
	// having prepared one, this new statement would be run without any SQL.
	EXPECT_TRUE(BnDeviceObjectProperty::dbUpdatePropertyValue(4, "3.5", &renewed));
	EXPECT_EQ("3.5", valueOf(4));
}

TEST_F(EntityObjectTest, ConfiguredPropertyIdsComeInSortOrder)
{
	std::vector<int> ids;
	// cov-increment (22) sorts after description (28); present-value is required, not optional.
	EXPECT_EQ(2, BnDeviceObjectProperty::retrievePropertyIDs(1, BnPropertiesInObject::OPTIONAL_NO_ACCESS,
		BnPropertiesInObject::PROPRIETARY_NO_ACCESS, ids));
	// The list ends with -1, which the returned count of 2 leaves out. A reader may stop at the -1
	// or use the count, but must not take the vector's size as the number of properties.
	EXPECT_EQ((std::vector<int>{PROP_DESCRIPTION, PROP_COV_INCREMENT, -1}), ids);
	// Object 2 has only the property whose catalogue row is missing, so nothing qualifies. The ids
	// of the previous call are cleared and the closing -1 is still written.
	EXPECT_EQ(0, BnDeviceObjectProperty::retrievePropertyIDs(2, BnPropertiesInObject::OPTIONAL_NO_ACCESS,
		BnPropertiesInObject::PROPRIETARY_NO_ACCESS, ids));
	EXPECT_EQ(std::vector<int>{-1}, ids);
}

TEST_F(EntityObjectTest, PrintItShowsKeysAndValue)
{
	BnDeviceObject object;
	loadObject(object);
	::testing::internal::CaptureStdout();
	// Property number 85 is present-value. The whole line is compared, so the order of the fields
	// and the closing newline count too, and the NULL column is printed as NULL.
	object.findBnDeviceObjectProperty(PROP_PRESENT_VALUE)->printIt();
	EXPECT_EQ("id_bn_device_object_property:4,id_bn_property_type:85,id_bn_device_object:1,id_bn_properties_in_object:"
		+ std::to_string(presentValue) + ",value:NULL\n", ::testing::internal::GetCapturedStdout());
}

// Looks at the relation from the other side: a catalogue row found by object type and property
// number brings along the configured properties that use it, here property 3 alone.
TEST_F(EntityObjectTest, CatalogueRowHoldsThePropertiesThatPointToIt)
{
	BnPropertiesInObject catalogue;
	ASSERT_EQ(1, catalogue.retrieve(OBJECT_ANALOG_INPUT, PROP_DESCRIPTION));
	EXPECT_EQ(0u, catalogue.status);
	ASSERT_NE(nullptr, catalogue.getBnDeviceObjectProperties());
	BnDeviceObjectProperty* pProperty = catalogue.findBnDeviceObjectProperty(PROP_DESCRIPTION);
	ASSERT_NE(nullptr, pProperty);
	EXPECT_EQ(3, pProperty->getPK());

	// A key without a catalogue row changes nothing; an existing one re-points the properties.
	catalogue.setPK(999999, false);
	EXPECT_EQ(std::to_string(description), text(pProperty->vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));
	// Moving to the cov-increment row rewrites the key and the derived property type in each
	// property held, so afterwards the property is found as PROP_COV_INCREMENT, as the copy below
	// relies on.
	catalogue.setPK(covIncrement, false);
	EXPECT_EQ(std::to_string(covIncrement), text(pProperty->vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTIES_IN_OBJECT]));
	EXPECT_EQ(std::to_string(PROP_COV_INCREMENT), text(pProperty->vars[BnDeviceObjectProperty::_COL_ID_BN_PROPERTY_TYPE]));

	BnPropertiesInObject copy(catalogue);
	EXPECT_NE(pProperty, copy.findBnDeviceObjectProperty(PROP_COV_INCREMENT));

	// Reading another pair drops the properties of the row held before.
	EXPECT_EQ(0, catalogue.retrieve(OBJECT_ANALOG_INPUT, PROP_PRIORITY_ARRAY));
	// SetUp configures no units property, so the row is found with nothing attached. A property
	// left over from the earlier description row would show up as a non-null collection.
	ASSERT_EQ(1, catalogue.retrieve(OBJECT_ANALOG_INPUT, PROP_UNITS));
	EXPECT_EQ(nullptr, catalogue.getBnDeviceObjectProperties());
}

} // namespace
