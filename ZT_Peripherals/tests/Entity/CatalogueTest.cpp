// The catalogue and the extended properties on a real database: a vendor written with its products and their
// properties, the joined selects of the extended-property definitions and values, and the seed of the
// extended properties that the daemon's statements read by id.

#include "TestSupport.h"

#include "ZT_Peripherals/Entity/DvProduct.h"
#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_Peripherals/Entity/DvVendor.h"
#include "ZT_Peripherals/Entity/DvXProperty.h"
#include "ZT_Peripherals/Entity/DvXPropertyValue.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Poco::Dynamic::Var;
using Poco::Data::Keywords::into;
using ZT::Peripherals::Entity::DvProduct;
using ZT::Peripherals::Entity::DvProperty;
using ZT::Peripherals::Entity::DvVendor;
using ZT::Peripherals::Entity::DvXProperty;
using ZT::Peripherals::Entity::DvXPropertyValue;
using ZT::Utility::Data::DataAutoIncrement;
using ZT::Utility::Data::EntityServer;

namespace {

// The test framework makes a new fixture object for each test, so the tests do not share db or
// server. Written rows are checked by plain SQL through outside and not only through the entities,
// so a mistake in the entity layer cannot hide itself.
class CatalogueTest: public ::testing::Test
{
protected:
	std::string outside(const std::string& sql) const
	{
		return db.queryFromOutside(sql);
	}

	static DvProperty newProperty(const std::string& name)
	{
		DvProperty property(true);
		property.setVar(DvProperty::_COL_NAME, name, true);
		return property;
	}

	// Declared before server, which takes its session: members are built in this order and
	// destroyed in reverse.
	ZT::Test::TestDatabase db;
	EntityServer server{&db.session()};
};

TEST_F(CatalogueTest, NewVendorIsWrittenWithItsProductAndProperties)
{
	DvVendor vendor(true);
	vendor.setVar(DvVendor::_COL_NAME, std::string("Acme"), true);
	DvProduct product(true);
	product.setVar(DvProduct::_COL_NAME, std::string("Meter"), true);
	product.setVar(DvProduct::_COL_ID_DV_BUS_TYPE, 202, true);
	DvProperty volume = newProperty("volume");
	DvProperty flow = newProperty("flow");
	// The properties must be in the product before addProduct, because the vendor keeps its own
	// copy of the product.
	product.addDvProperty(volume);
	product.addDvProperty(flow);
	vendor.addProduct(product);

	std::vector<DataAutoIncrement> keys;
	// A new row counts 2 in the result and a changed row 1, as the single updates further down
	// show, so vendor, product and two properties give 4 * 2 = 8 and four keys.
	EXPECT_EQ(8, vendor.updateAll(server, &keys));
	ASSERT_EQ(4u, keys.size());
	EXPECT_EQ(product.getPK(), keys[1].temporaryKey) << "the product right after its vendor";
	const std::string vendorKey = std::to_string(vendor.getPK());
	EXPECT_EQ("Meter", outside("SELECT name FROM dv_product WHERE id_dv_vendor=" + vendorKey));
	// Taken from the database, because the local product still has its negative temporary key
	// after the write.
	const std::string productKey = outside("SELECT id_dv_product FROM dv_product WHERE id_dv_vendor=" + vendorKey);
	// The inner select sorts by name, so the order in which the properties were added, volume
	// first, does not show.
	EXPECT_EQ("flow,volume",
		outside("SELECT group_concat(name) FROM (SELECT name FROM dv_property WHERE id_dv_product=" + productKey
			+ " ORDER BY name)"));
	EXPECT_LT(product.getPK(), 0) << "the vendor wrote its own copy of the product";

	// Read back as a tree.
	DvVendor stored;
	// Only the key is set here; the products and their properties are then fetched through it when
	// asked for.
	stored.setPK(vendor.getPK(), false);
	ASSERT_NE(nullptr, stored.getDvProducts());
	DvProduct& storedProduct = stored.getDvProducts()->begin()->second;
	ASSERT_NE(nullptr, storedProduct.getDvProperties());
	EXPECT_EQ(2u, storedProduct.getDvProperties()->size());
	EXPECT_EQ(0, vendor.updateAll(server, nullptr)) << "nothing left to write";
}

TEST_F(CatalogueTest, ProductCopiesItsProperties)
{
	DvProduct product(true);
	DvProperty property = newProperty("volume");
	product.addDvProperty(property);
	DvProduct copy;
	// Assignment to an existing object runs the assignment operator; written as an initialisation
	// it would test the copy constructor instead.
	copy = product;
	EXPECT_EQ(product.getPK(), copy.getPK());
	ASSERT_NE(nullptr, copy.getDvProperties());
	// Changing a property of the copy must leave the original alone, so the properties have to be
	// copied and not shared.
	copy.getDvProperties()->begin()->second.setVar(DvProperty::_COL_NAME, std::string("changed"), true);
	EXPECT_EQ("volume", product.getDvProperties()->begin()->second.vars[DvProperty::_COL_NAME].toString());

	// A product added to a vendor twice under the same key keeps one entry with the last copy's properties.
	DvVendor vendor(true);
	vendor.addProduct(product);
	DvProperty second = newProperty("flow");
	product.addDvProperty(second);
	vendor.addProduct(product);
	ASSERT_EQ(1u, vendor.getDvProducts()->size());
	EXPECT_EQ(2u, vendor.getDvProducts()->begin()->second.getDvProperties()->size());
}

TEST_F(CatalogueTest, ExtendedPropertyDefinitionsNameTheirTypeAndUnit)
{
	DvXProperty definition;
	// The type name and the unit shortcut come from inner selects, so a definition without a unit
	// keeps its row and has NULL there; a plain join would drop it.
	EXPECT_EQ("SELECT a.id_dv_x_property,a.id_parent_property,a.id_table,a.sort,a.id_bn_datatype,a.id_bn_app_tag,"
			  "a.structure,a.name,a.tooltip,a.default_value,a.id_bn_eng_unit,a.internal_use_only,"
			  "(SELECT name FROM bn_datatype WHERE id_bn_datatype=a.id_bn_datatype),"
			  "(SELECT shortcut FROM bn_eng_unit WHERE id_bn_eng_unit=a.id_bn_eng_unit) FROM dv_x_property a",
		server.getSelectString(definition));

	// Gives property 110 a unit, so that the shortcut select has something to find; OR REPLACE
	// also covers a unit 159 that exists already.
	db.exec("INSERT OR REPLACE INTO bn_eng_unit (id_bn_eng_unit, name, shortcut) VALUES (159, 'milliseconds', 'ms');"
			"UPDATE dv_x_property SET id_bn_eng_unit=159 WHERE id_dv_x_property=110");
	const std::string condition = "a.id_dv_x_property=?";
	// Takes the condition by address, so the string is a named variable that lives longer than
	// this server.
	EntityServer byKey(&db.session(), nullptr, &condition);
	// Fills the ? of the condition and must be set before the statement runs.
	byKey.extraWhereValues = {Var(110)};
	Poco::Data::Statement select(db.session());
	select << byKey.getSelectString(definition), into(definition);
	ASSERT_EQ(1, byKey.sqlSelectAndExecute(select));
	EXPECT_EQ("Integer", definition.vars[DvXProperty::_COL_DATATYPE_NAME].toString());
	EXPECT_EQ("ms", definition.vars[DvXProperty::_COL_ENG_UNIT_NAME].toString());

	// A changed definition writes its own columns only.
	definition.setVar(DvXProperty::_COL_TOOLTIP, std::string("Poll period"), true);
	EXPECT_EQ(1, server.update(definition));
	EXPECT_EQ("Poll period", outside("SELECT tooltip FROM dv_x_property WHERE id_dv_x_property=110"));
}

TEST_F(CatalogueTest, ExtendedPropertyValueRow)
{
	DvXPropertyValue value(true);
	// The last two columns come from the definition, so they are read along with the value. They
	// carry no table prefix, which works only while just one of the joined tables has columns of
	// these names.
	EXPECT_EQ("SELECT a.id_dv_x_property_value,a.id_dv_x_property,a.id_dv_bus,a.id_dv_device,a.id_dv_port,a.value,"
			  "id_bn_datatype,structure FROM dv_x_property_value a,dv_x_property b"
			  " WHERE a.id_dv_x_property=b.id_dv_x_property",
		server.getSelectString(value));

	value.setVar(DvXPropertyValue::_COL_ID_DV_X_PROPERTY, 110, true);
	value.setVar(DvXPropertyValue::_COL_ID_DV_PORT, 7, true);
	value.setValue("1000");
	ASSERT_EQ(2, server.update(value));
	const std::string key = std::to_string(value.getPK());
	// Adds up three conditions that are 1 when true, so 3 means that bus and device are NULL and
	// the value is as set.
	EXPECT_EQ("3", outside("SELECT (id_dv_bus IS NULL) + (id_dv_device IS NULL) + (value = '1000')"
						   " FROM dv_x_property_value WHERE id_dv_x_property_value=" + key));

	DvXPropertyValue stored;
	EntityServer engine(&db.session());
	ASSERT_EQ(1, stored.retrieve(value.getPK(), engine));
	EXPECT_EQ(0u, stored.status);
	EXPECT_EQ("1000", stored.vars[DvXPropertyValue::_COL_VALUE].toString());
	EXPECT_EQ(3, stored.vars[DvXPropertyValue::_COL_ID_BN_DATATYPE].convert<int>()) << "of the definition";
	EXPECT_EQ(0, stored.vars[DvXPropertyValue::_COL_STRUCTURE].convert<int>());

	stored.setValue("1000");
	EXPECT_EQ(0, server.update(stored)) << "the same text changes nothing";
	stored.setValue("-1");
	EXPECT_EQ(1, server.update(stored));
	EXPECT_EQ("-1", outside("SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=" + key));

	// The engine's condition is replaced; a missing key leaves the row as it was.
	engine.extraWhere = "a.value='nothing'";
	// The caller must look at the 0, since the object still shows the row read before.
	EXPECT_EQ(0, stored.retrieve(value.getPK() + 1, engine));
	EXPECT_EQ(value.getPK(), stored.getPK());
	EXPECT_EQ("-1", stored.vars[DvXPropertyValue::_COL_VALUE].toString());
}

TEST_F(CatalogueTest, SeedHoldsTheExtendedPropertiesTheStatementsRead)
{
	// id, the name under which the statements return the value, and what it extends (1 bus, 2 device, 3 port).
	const struct
	{
		int id;
		const char* name;
		int table;
	} properties[] = {
		{2, "thread_priority", 1}, {3, "start_order", 1}, {4, "port", 1}, {5, "baud_rate", 1}, {6, "parity", 1},
		{7, "data_bits", 1}, {8, "stop_bits", 1}, {51, "address", 2}, {52, "serial_nr", 2}, {53, "url", 2},
		{54, "service", 2}, {101, "id_remote", 3}, {103, "bit_offset", 3}, {104, "bit_count", 3},
		{105, "id_datatype", 3}, {106, "id_eng_unit", 3}, {107, "scale_offset", 3}, {108, "scale_scale", 3},
		{109, "poll_mode", 3}, {110, "poll_rate_ms", 3}, {111, "poll_priority", 3}, {112, "poll_min_delta", 3},
		{601, "tls_certificate_file", 1}, {602, "credentials_file", 1},
	};
	for (const auto& property : properties)
	{
		SCOPED_TRACE(property.id);
		const std::string id = std::to_string(property.id);
		// The id is expected in id_parent_property too: a seeded definition is its own parent. For
		// id 2 the text is "thread_priority|1|2".
		EXPECT_EQ(std::string(property.name) + "|" + std::to_string(property.table) + "|" + id,
			outside("SELECT name || '|' || id_table || '|' || id_parent_property FROM dv_x_property WHERE id_dv_x_property=" + id));
	}
	// Compares the total as well, so a definition added to the seed without a row in the table
	// above fails here.
	EXPECT_EQ(std::to_string(sizeof(properties) / sizeof(properties[0])), outside("SELECT count(*) FROM dv_x_property"));
	EXPECT_EQ("0", outside("SELECT count(*) FROM dv_x_property a WHERE NOT EXISTS"
						   " (SELECT 1 FROM bn_datatype d WHERE d.id_bn_datatype=a.id_bn_datatype)"))
		<< "every definition names a data type";
}

} // namespace
