// The peripheral catalogue rows (vendors, products, product properties) and the hardware rows as request
// bodies and as markup: the products and properties nested in a vendor body, the key pairs a POST answers
// with, the rows inserted from them, and the values that the catalogue shows in its own way. Real rows of a
// database revised from db/dbRevisions.sql throughout.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"

#include "Entities/DvProduct.h"
#include "Entities/DvProperty.h"
#include "Entities/DvVendor.h"
#include "Entities/DvXProperty.h"
#include "Entities/DvXPropertyInBusType.h"
#include "Entities/DvXPropertyValue.h"
#include "Entities/HwCpu.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_Utility/Data/DataAutoIncrement.h"
#include "ZT_Utility/Data/EntityServer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ZT::TovakWeb::Entity;
using ZT::BACnet::WS::MarkupFactory;
using Keys = RowWrapper::Keys;
namespace Pe = ZT::Peripherals::Entity;

namespace {

using ZT::Test::pairs;
using ZT::Test::write;

/// The stored row with the key, read through the web service's table reads, as its wrapper.
template <class Wrapper, class Row>
Wrapper stored(const std::vector<Row>& rows, int key)
{
	for (const Row& row : rows)
	{
		if (row.getPK() == key)
		{
			// The rows come back as plain entity rows, while the markup and parse functions belong
			// to the wrapper derived from them. Assigning to the base part copies the columns into
			// a new wrapper, so the result stays valid after the vector is gone.
			Wrapper wrapper;
			static_cast<Row&>(wrapper) = row;
			return wrapper;
		}
	}
	// A missing row ends the test with the key in the message. Returning an empty wrapper instead
	// would let the later text comparisons fail without naming the cause.
	throw std::runtime_error("no row " + std::to_string(key));
}

std::string text(const ZT::Utility::Data::Entity& row, int column)
{
	return RowWrapper::textOf(row, column);
}

/// A vendor with two products, the second with two product properties, as a POST body of each format. The
/// product name carries an escaped ampersand that must arrive as "&amp;" text, un-escaped exactly once.
struct VendorBody
{
	const char* format;
	// Chooses the parser: true sends the body to DvVendor::parseJSON, false to DvVendor::parseXML.
	bool json;
	std::string body;
};

// Both bodies describe the same tree with the same temporary keys -1 to -5, so one set of
// expectations serves both formats; a change to one body has to be made in the other too. They
// differ in escaping: the XML text "&amp;amp;" loses one level in the parser and becomes "&amp;",
// while JSON knows no entities and carries "&amp;" as it is. Either way the product is named
// "Meter &amp; Co".
const std::vector<VendorBody>& vendorBodies()
{
	static const std::vector<VendorBody> bodies{
		{"XML", false,
			R"(<Object name="-1">)"
			R"(<Unsigned name="object-identifier" value="-1"/><String name="object-name" value="Acme"/>)"
			R"(<Unsigned name="vendor-id" value="77"/>)"
			R"(<Composition name="products">)"
			"\n  "
			R"(<Object name="-2"><Unsigned name="object-identifier" value="-2"/>)"
			R"(<String name="object-name" value="Meter &amp;amp; Co"/><Unsigned name="bustype-identifier" value="201"/></Object>)"
			"\n  "
			R"(<Object name="-3"><Unsigned name="object-identifier" value="-3"/><String name="object-name" value="Valve"/>)"
			R"(<Composition name="properties">)"
			R"(<Object name="-4"><Unsigned name="object-identifier" value="-4"/><String name="object-name" value="flow"/>)"
			R"(<Real name="scale-scale" value="0.25"/><Unsigned name="msb-first" value="1"/>)"
			R"(<Unsigned name="swap-bytes-in-word" value="0"/></Object>)"
			R"(<Object name="-5"><Unsigned name="object-identifier" value="-5"/><String name="object-name" value="temp"/>)"
			R"(<Unsigned name="msb-first" value="0"/><Unsigned name="swap-bytes-in-word" value="1"/></Object>)"
			R"(</Composition></Object>)"
			"\n"
			R"(</Composition></Object>)"},
		{"JSON", true,
			R"({"object-identifier":"-1","object-name":"Acme","vendor-id":"77","products":{)"
			R"("1":{"object-identifier":"-2","object-name":"Meter &amp; Co","bustype-identifier":"201"},)"
			R"("2":{"object-identifier":"-3","object-name":"Valve","properties":{)"
			R"("1":{"object-identifier":"-4","object-name":"flow","scale-scale":"0.25","msb-first":"1","swap-bytes-in-word":"0"},)"
			R"("2":{"object-identifier":"-5","object-name":"temp","msb-first":"0","swap-bytes-in-word":"1"}}}}})"},
	};
	return bodies;
}

} // namespace

// Adds nothing of its own to DatabaseTest; it gives the tests below a common name and the
// inherited exec, value, db and log.
class CatalogueRows: public ZT::Test::DatabaseTest
{
};

TEST_F(CatalogueRows, AVendorBodyCarriesItsProductsAndTheirPropertiesIntoTheDatabase)
{
	for (const VendorBody& b : vendorBodies())
	{
		SCOPED_TRACE(b.format);
		// Both rounds insert a vendor with id_vendor 77, and the queries below find it by that
		// number. The row of the previous format has to go first, or the lookup could return the
		// wrong vendor.
		exec("DELETE FROM dv_vendor WHERE id_vendor = 77");
		// Constructed with true, the row already has a temporary negative key before anything is
		// parsed; the parser leaves that key in place and reports it as the server key.
		Pe::DvVendor vendor(true);
		Keys keys;
		ASSERT_TRUE(b.json ? DvVendor::parseJSON(b.body, vendor, keys) : DvVendor::parseXML(b.body, vendor, keys));
		EXPECT_EQ(text(vendor, Pe::DvVendor::_COL_NAME), "Acme") << "the products' names are not the vendor's";
		ASSERT_EQ(vendor.getDvProducts()->size(), 2u);

		// Parent before its children, each with the temporary key the row kept.
		ASSERT_EQ(keys.size(), 5u);
		std::vector<int> clientKeys;
		for (const auto& key : keys)
		{
			clientKeys.push_back(key.clientKey);
			EXPECT_LT(key.serverKey, 0) << "a key below 1 keeps the row's temporary key";
		}
		// The order is depth first: vendor -1, its first product -2, its second product -3, then
		// that product's properties -4 and -5. Comparing the whole list checks the values and the
		// order at once.
		EXPECT_EQ(clientKeys, (std::vector<int>{-1, -2, -3, -4, -5}));
		EXPECT_EQ(keys[0].serverKey, vendor.getPK());

		// The entity server works on the session of the test database, so the value queries below
		// see what updateAll has written.
		ZT::Utility::Data::EntityServer server(&db().session());
		std::vector<ZT::Utility::Data::DataAutoIncrement> inserted;
		// Up to here the tree exists in memory only, and its children refer to temporary negative
		// parent keys. The queries by real id that follow succeed only if the key the database
		// gives a parent is passed on to its children.
		vendor.updateAll(server, &inserted);
		const std::string id = value("SELECT id_dv_vendor FROM dv_vendor WHERE id_vendor = 77");
		// The id is appended to the SQL below; an empty one would leave those conditions without
		// an operand, so the test stops here.
		ASSERT_FALSE(id.empty());
		EXPECT_EQ(value("SELECT count(*) FROM dv_product WHERE id_dv_vendor = " + id), "2");
		// Only the first product has bus type 201, which makes the condition pick exactly that
		// row.
		EXPECT_EQ(value("SELECT name FROM dv_product WHERE id_dv_vendor = " + id + " AND id_dv_bus_type = 201"),
			"Meter &amp; Co");
		const std::string valve = value("SELECT id_dv_product FROM dv_product WHERE name = 'Valve' AND id_dv_vendor = " + id);
		// The inner ORDER BY fixes the sequence, so the expected text does not depend on the order
		// of insertion. An item reads name/msb_first/swap_bytes_in_word: "flow/1/0" is the
		// property with msb-first 1 and swap 0. A flag stored as NULL would make its whole item
		// NULL, and group_concat would leave it out.
		EXPECT_EQ(value("SELECT group_concat(name || '/' || msb_first || '/' || swap_bytes_in_word, ',') FROM"
			" (SELECT * FROM dv_property WHERE id_dv_product = " + valve + " ORDER BY name)"), "flow/1/0,temp/0/1");
		EXPECT_EQ(value("SELECT scale_scale FROM dv_property WHERE name = 'flow' AND id_dv_product = " + valve), "0.25");
	}
}

TEST_F(CatalogueRows, NestedCollectionsRefuseWhatTheyCannotReadAsRows)
{
	struct Case
	{
		const char* what;
		std::string body;
		bool accepted;
		// Compared only for an accepted body; the 0 of the refused cases is a filler.
		std::size_t products;
	};
	// A JSON collection is an object whose member names are positions counted from 1. With "1" and
	// "3" there are two members but no "2", so the body is refused instead of being read as one
	// product.
	const std::vector<Case> cases{
		{"members out of order are read in number order", R"({"object-name":"v","vendor-id":"1","products":{"2":{"object-name":"b"},"1":{"object-name":"a"}}})",
			true, 2},
		{"a missing number is no silent gap", R"({"object-name":"v","vendor-id":"1","products":{"1":{"object-name":"a"},"3":{"object-name":"c"}}})", false, 0},
		{"a product that is no row fails the vendor", R"({"object-name":"v","vendor-id":"1","products":{"1":"Meter"}})", false, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// A new vendor and key list for each case, so that rows taken from an earlier body cannot
		// count towards this one.
		Pe::DvVendor vendor(true);
		Keys keys;
		EXPECT_EQ(DvVendor::parseJSON(c.body, vendor, keys), c.accepted);
		if (c.accepted)
		{
			ASSERT_EQ(vendor.getDvProducts()->size(), c.products);
		}
	}
	Pe::DvVendor vendor(true);
	Keys keys;
	EXPECT_FALSE(DvVendor::parseJSON("null", vendor, keys)) << "a whole body that is null is refused";
	// Markup cut off in the middle of a tag has to come back as false; an exception leaving the
	// parser would fail the test.
	EXPECT_FALSE(DvVendor::parseXML("<Object name=", vendor, keys));
	// Refusals are logged as well. The count covers the whole test, that is the two refused cases
	// of the table and the two bodies just above, and is checked as a lower bound, so the test is
	// not tied to an exact number of entries.
	int logged = 0;
	for (const auto& entry : log.entries())
		logged += entry.definition == 3042 ? 1 : 0;
	EXPECT_GE(logged, 3);
}

TEST_F(CatalogueRows, AKeyOfOneOrMoreOnlyNamesTheRowInTheReplyAndItsChildrenTakeTheRowsOwnKey)
{
	Pe::DvProduct product(true);
	// Noted before parsing, because the checks below compare both the row's key and its child's
	// foreign key with it.
	const int temporary = product.getPK();
	Keys keys;
	// The properties stand before object-identifier in this body. The child must still refer to
	// the row's temporary key and not to 17, wherever the identifier appears.
	ASSERT_TRUE(DvProduct::parseJSON(
		R"({"properties":{"1":{"object-identifier":"0","object-name":"a"}},"object-identifier":"17","object-name":"p"})",
		product, keys));
	EXPECT_EQ(product.getPK(), temporary) << "an insert never takes the key of a stored row";
	ASSERT_EQ(product.getDvProperties()->size(), 1u);
	// The collection is a map from a row's key to the row: second is the property itself, and
	// first, used below, is its server key.
	EXPECT_EQ(product.getDvProperties()->begin()->second.getNullableVar<int>(Pe::DvProperty::_COL_ID_DV_PRODUCT).value(),
		temporary);
	// The pairs are client key, then server key. The product comes first as 17 with its temporary
	// key, although its properties led the body; the child follows as 0 with the key it was given.
	EXPECT_EQ(pairs(keys), (std::vector<std::pair<int, int>>{{17, temporary}, {0, product.getDvProperties()->begin()->first}}));

	// The mapper sets a single property from text. The key and the nested collection cannot be set
	// this way, while an ordinary column such as the bus type can.
	EXPECT_FALSE(DvProduct::propertyMapper(product, "object-identifier", "7"));
	EXPECT_FALSE(DvProduct::propertyMapper(product, "properties", "x"));
	EXPECT_TRUE(DvProduct::propertyMapper(product, "bustype-identifier", "201"));
	EXPECT_EQ(product.getBusType(), static_cast<ZT::Peripherals::BUS_TYPE>(201));
}

TEST_F(CatalogueRows, StoredCatalogueRowsShowTheirLinksOnlyWithMetadata)
{
	// The rows carry what is hard to write out: quotes, ampersands and angle brackets in the
	// texts, a NULL description in product 902, and in property 903 a large scale offset beside a
	// very small scale. The fixed keys 900 to 903 let the checks below name links and rows
	// directly.
	exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (900, 5, 'Ven \"dor\" & Co');"
		"INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name, description, version)"
		" VALUES (901, 900, 3, 201, 'P&Q', 'a <b>', 'v\"2'), (902, 900, 4, 201, 'no text', NULL, '1');"
		"INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, description, rw, buffer_size, bit_offset,"
		" bit_count, id_datatype, scale_offset, scale_scale, timeout_read, timeout_write, max_poll_rate)"
		" VALUES (903, 901, 1, 'p', '', 1, 2, 0, 16, 3, 1234567, 0.00001, 100, 250, 10)");
	using Database = ZT::TovakWeb::BACnetWS::Database;
	std::vector<Pe::DvVendor> vendors;
	Database::getAllPeripherialVendors(vendors);
	const DvVendor vendor = stored<DvVendor>(vendors, 900);
	// The products are not part of the vendor row as read; they are fetched on request. A copy
	// does the fetching because the wrapper is const and is written out again further down.
	Pe::DvVendor reading = vendor;
	reading.retrieveDvProducts();
	std::vector<Pe::DvProduct> products;
	// The products are copied from the map into a vector, since stored searches a vector of rows.
	for (const auto& entry : *reading.getDvProducts())
		products.push_back(entry.second);
	const DvProduct product = stored<DvProduct>(products, 901);

	// The arguments are the row, JSON or XML, and the property wanted, where an empty name means
	// the whole row. The optional fourth asks for metadata and is left out here, so neither links
	// nor a display name may appear.
	const std::string plain = write(product, false, "");
	EXPECT_EQ(plain.find("Link:"), std::string::npos) << plain;
	EXPECT_EQ(plain.find("displayName"), std::string::npos) << plain;
	const std::string full = write(product, false, "", true);
	// The links are built from the foreign keys of the row: id_dv_bus_type 201 and id_dv_vendor
	// 900 become the last part of their paths.
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/bustypes/201")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/vendors/900")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="P&amp;Q")"), std::string::npos) << full;
	EXPECT_NE(full.find("4242-PERIPHERIAL-PRODUCT"), std::string::npos) << full;
	// The writer escapes each value once: the stored texts come back unchanged from a parser.
	EXPECT_NE(full.find(R"(name="description" value="a &lt;b&gt;")"), std::string::npos) << full;
	// JSON escapes the quote with a backslash, so the stored v"2 goes out as v\"2 between its own
	// quotes.
	EXPECT_NE(write(product, true, "version").find(R"("v\"2")"), std::string::npos);
	// A nested collection is no single value: asked for by name, it gives empty output.
	EXPECT_EQ(write(product, false, "properties"), "");

	const std::string partly = write(stored<DvProduct>(products, 902), false, "");
	EXPECT_NE(partly.find(R"(<Null name="description")"), std::string::npos) << "a NULL description is shown as Null\n"
		<< partly;

	std::vector<Pe::DvProperty> properties;
	Database::getAllPeripherialProductProperties(properties, "");
	const DvProperty property = stored<DvProperty>(properties, 903);
	// The number has to keep its seven digits; a format of six significant digits would show
	// 1.23457e+06. The scale 0.00001 in the next check does appear in exponent form, as 1e-05.
	EXPECT_NE(write(property, false, "scale-offset").find(R"(value="1234567")"), std::string::npos);
	EXPECT_NE(write(property, false, "scale-scale").find(R"(value="1e-05")"), std::string::npos);
	EXPECT_NE(write(property, false, "", true).find(R"(comment="Link: /peripherals/datatypes/3")"), std::string::npos);

	// A name with quotes and an ampersand goes out escaped once and comes back from each parser as stored.
	for (const bool json : {false, true})
	{
		SCOPED_TRACE(json ? "JSON" : "XML");
		const std::string one = write(vendor, json, "object-name");
		Pe::DvVendor back(false);
		Keys keys;
		// The XML output can be parsed as it stands. From the JSON output only the value is taken,
		// from behind the first colon up to but without the closing brace, and put under
		// object-name again. For {"k":"v"} the colon is at 4 and the size is 9, so 3 characters
		// from position 5 give "v" with its quotes.
		const bool read = json
			? DvVendor::parseJSON("{\"object-name\":" + one.substr(one.find(':') + 1, one.size() - one.find(':') - 2) + "}",
				back, keys)
			: DvVendor::parseXML(one, back, keys);
		ASSERT_TRUE(read) << one;
		EXPECT_EQ(text(back, Pe::DvVendor::_COL_NAME), "Ven \"dor\" & Co") << one;
	}
}

TEST_F(CatalogueRows, PropertyValuesAreReadAsTheCatalogueStoresThemAndTextThatIsNoNumberIsRefused)
{
	struct Case
	{
		const char* property;
		const char* text;
		// The column that the property is expected to fill, used both to look for the stored value
		// and to find its descriptor.
		int column;
		const char* stored; ///< null: refused
	};
	// Numbers are taken whole or not at all: "12abc" is not read as 12, a decimal comma is no
	// decimal point, and NaN and inf are refused although common number parsers know them. The
	// product key 987654 is a proper number and refused all the same, so a reference needs more
	// than digits.
	const std::vector<Case> cases{
		{"timeout-writes", "250", Pe::DvProperty::_COL_TIMEOUT_WRITE, "250"},
		{"bit-count", "12abc", Pe::DvProperty::_COL_BIT_COUNT, nullptr},
		{"bit-count", "abc", Pe::DvProperty::_COL_BIT_COUNT, nullptr},
		{"buffer-size", "-1", Pe::DvProperty::_COL_BUFFER_SIZE, nullptr},
		{"scale-scale", "0.25", Pe::DvProperty::_COL_SCALE_SCALE, "0.25"},
		{"scale-scale", "0,25", Pe::DvProperty::_COL_SCALE_SCALE, nullptr},
		{"scale-scale", "NaN", Pe::DvProperty::_COL_SCALE_SCALE, nullptr},
		{"scale-offset", "inf", Pe::DvProperty::_COL_SCALE_OFFSET, nullptr},
		{"product-identifier", "notanumber", Pe::DvProperty::_COL_ID_DV_PRODUCT, nullptr},
		{"product-identifier", "987654", Pe::DvProperty::_COL_ID_DV_PRODUCT, nullptr},
		{"object-name", "", Pe::DvProperty::_COL_NAME, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.property) + "=" + c.text);
		// The columns of a new row start as NULL, so a column that is still NULL after a refusal
		// shows that nothing was written.
		Pe::DvProperty row(false);
		ASSERT_EQ(DvProperty::propertyMapper(row, c.property, c.text), c.stored != nullptr);
		if (!c.stored)
		{
			EXPECT_TRUE(row.getNullableVar<std::string>(c.column).isNull()) << "a refused value leaves the column";
			continue;
		}
		ASSERT_FALSE(row.getNullableVar<std::string>(c.column).isNull()) << "an empty text is no NULL";
		// shownValue needs the descriptor of the property, which is found here through the column.
		// The comparison is made on the text shown to a client, for example "0.25" for the scale.
		for (const PropertyDescriptor& p : DvProperty::descriptor().properties)
		{
			if (p.column == c.column)
			{
				EXPECT_EQ(RowWrapper::shownValue(p, row), c.stored);
			}
		}
	}
}

TEST_F(CatalogueRows, AHardwareRowIsShownAsStoredWithoutLinks)
{
	// The row refers to a parent and to a vendor, yet no link may be made from either key, even
	// when metadata is asked for.
	exec("INSERT INTO hw_cpu (id_hw_cpu, id_parent, id_dv_vendor, name, description, cpu_type, memory_mb)"
		" VALUES (31, 2, 900, 'main', '', 'arm \"v7\"', 512)");
	std::vector<ZT::Peripherals::Entity::HW::HwCpu> cpus;
	ZT::TovakWeb::BACnetWS::Database::getAllHwCPUs(cpus);
	const HwCpu cpu = stored<HwCpu>(cpus, 31);
	EXPECT_EQ(cpu.getIdHwCpu(), 31);
	const std::string full = write(cpu, false, "", true);
	EXPECT_EQ(full.find("Link:"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="main")"), std::string::npos) << full;
	EXPECT_NE(full.find("4242-PERIPHERIAL-HW-CPU"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(name="description" value="")"), std::string::npos) << full;
	EXPECT_NE(write(cpu, true, "memory-mb").find("512"), std::string::npos);
}

TEST_F(CatalogueRows, AnExtendedPropertyValueShowsItsMissingOwnersAsNullAndLinksTheOthers)
{
	// Property 8 of the seed rows is a character string (data type 2, structure 0).
	exec("INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, id_dv_device, id_dv_port, value)"
		" VALUES (70, 8, NULL, 7, NULL, 'a & <b>')");
	std::vector<Pe::DvXPropertyValue> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripheralXPropertyValues(rows, "");
	const DvXPropertyValue row = stored<DvXPropertyValue>(rows, 70);

	const std::string full = write(row, false, "", true);
	EXPECT_NE(full.find(R"(<Null name="bus-identifier" value="")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(<Null name="port-identifier" value="")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/devices/7")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /peripherals/x-properties/8")"), std::string::npos) << full;
	EXPECT_NE(full.find("4242-PERIPHERIAL-X-PROPERTY-VALUE"), std::string::npos) << full;
	// The row is written as a Composition, not as an Object.
	EXPECT_NE(full.find("<Composition"), std::string::npos) << full;
	const std::string plain = write(row, false, "");
	EXPECT_EQ(plain.find("Link:"), std::string::npos) << plain;
	EXPECT_NE(write(row, false, "value").find(R"(value="a &amp; &lt;b&gt;")"), std::string::npos);
	// The structure has no output of its own as a single property.
	EXPECT_EQ(write(row, false, "structure"), "");
}

TEST_F(CatalogueRows, AnExtendedPropertyValueIsUnescapedOnceAndTypedByItsProperty)
{
	struct Case
	{
		const char* what;
		bool json;
		std::string body;
		bool accepted;
		const char* value; ///< The stored value text, when accepted.
	};
	// The bus the values belong to.
	exec("INSERT INTO dv_bus (id_dv_bus, id_dv_bus_type) VALUES (1024, 1)");
	// The property decides the type by which a value is read, so it must be known first. JSON
	// members are fetched by name in a fixed order, and a value written first is accepted; XML
	// elements are taken as they come, and the same order is refused. An owner given as "0" or as
	// empty text counts as none. For the escaping, "p&amp;amp;w" loses one level in the XML parser
	// and is stored as "p&amp;w".
	const std::vector<Case> cases{
		{"an entity escaped twice keeps one level", false,
			R"(<Composition name="-1"><Unsigned name="property-identifier" value="8"/><Unsigned name="bus-identifier" value="1024"/>)"
			R"(<String name="value" value="p&amp;amp;w"/></Composition>)", true, "p&amp;w"},
		{"a JSON text that looks like JSON is kept as text", true,
			R"({"property-identifier":"8","bus-identifier":"1024","value":"{\"a\":1}"})", true, "{\"a\":1}"},
		{"JSON members are read in their fixed order", true, R"({"value":"x","bus-identifier":"1024","property-identifier":"8"})",
			true, "x"},
		{"a value of no bus, device or port", true,
			R"({"property-identifier":"8","bus-identifier":"0","device-identifier":"","value":"x"})", false, nullptr},
		{"a value before the property that types it", false,
			R"(<Composition><String name="value" value="x"/><Unsigned name="property-identifier" value="8"/></Composition>)",
			false, nullptr},
		{"a value without a property", true, R"({"value":"x"})", false, nullptr},
		{"an owner that is no number", true, R"({"property-identifier":"8","bus-identifier":"abc"})", false, nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		Pe::DvXPropertyValue row(true);
		Keys keys;
		ASSERT_EQ(c.json ? DvXPropertyValue::parseJSON(c.body, row, keys) : DvXPropertyValue::parseXML(c.body, row, keys),
			c.accepted);
		if (c.accepted)
		{
			EXPECT_EQ(text(row, Pe::DvXPropertyValue::_COL_VALUE), c.value);
		}
	}

	// A bus, device or port is named by a row that is there.
	Pe::DvXPropertyValue row(true);
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "bus-identifier", "1025"));
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "port-identifier", "77"));
	// Grouping commas are not taken in a key, even where 1024 itself names a stored bus.
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "bus-identifier", "1,024"));
	// The bus is set first so that the empty text after it has something to clear: the column goes
	// from 1024 to NULL.
	EXPECT_TRUE(DvXPropertyValue::propertyMapper(row, "bus-identifier", "1024"));
	EXPECT_EQ(row.getNullableVar<int>(Pe::DvXPropertyValue::_COL_ID_DV_BUS).value(), 1024);
	EXPECT_TRUE(DvXPropertyValue::propertyMapper(row, "bus-identifier", ""));
	EXPECT_TRUE(row.getNullableVar<int>(Pe::DvXPropertyValue::_COL_ID_DV_BUS).isNull());
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "bus-identifier", "abc"));
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "object-identifier", "5"));
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(row, "value", "x")) << "a row that names no property cannot type a value";

	// A stored row of a constructed type refuses a text that is no JSON and keeps its value.
	exec("INSERT INTO dv_x_property (id_dv_x_property, id_table, id_bn_datatype, structure, name)"
		" VALUES (950, 1, 1026, 0, 'when');"
		"INSERT INTO dv_x_property_value (id_dv_x_property_value, id_dv_x_property, id_dv_bus, value) VALUES (71, 950, 1, '')");
	std::vector<Pe::DvXPropertyValue> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllPeripheralXPropertyValues(rows, "");
	// The stored row is needed because it already names property 950, which gives the value its
	// type.
	Pe::DvXPropertyValue dated = stored<DvXPropertyValue>(rows, 71);
	EXPECT_FALSE(DvXPropertyValue::propertyMapper(dated, "value", "not json"));
	EXPECT_EQ(text(dated, Pe::DvXPropertyValue::_COL_VALUE), "");
}

TEST_F(CatalogueRows, ExtendedPropertyDefinitionsAreShownAndNeverTaken)
{
	exec("INSERT INTO dv_x_property (id_dv_x_property, id_parent_property, id_table, sort, id_bn_datatype, id_bn_app_tag,"
		" structure, name, tooltip, default_value, id_bn_eng_unit, internal_use_only)"
		" VALUES (905, 4, 1, 3, 2, 7, 0, 'baud', 'tip', '', 255, 1);"
		"INSERT INTO dv_x_property_in_bus_type (id_dv_x_property, id_dv_bus_type, disable, tooltip, default_value)"
		" VALUES (905, 2, NULL, NULL, NULL)");
	using Database = ZT::TovakWeb::BACnetWS::Database;
	std::vector<Pe::DvXPropertyInBusType> overrides;
	Database::getAllPeripheralXPropertiesInBusType(overrides, "");
	// An override has two columns as its key, the property and the bus type, so stored with its
	// single key does not fit. The pointer leads into the vector, which must stay unchanged until
	// the row is copied below.
	const Pe::DvXPropertyInBusType* found = nullptr;
	for (const auto& row : overrides)
		if (row.getIdDvXProperty() == 905 && row.getIdDvBusType() == 2)
			found = &row;
	ASSERT_NE(found, nullptr);
	DvXPropertyInBusType over;
	static_cast<Pe::DvXPropertyInBusType&>(over) = *found;
	const std::string full = write(over, false, "", true);
	// Both halves of the key, joined by a comma, serve as the name and as the display name.
	EXPECT_NE(full.find(R"(<Composition name="905,2")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="905,2")"), std::string::npos) << full;
	for (const char* name : {"disable", "tooltip", "default-value"})
	{
		EXPECT_NE(full.find(std::string(R"(<Null name=")") + name + R"(" value="")"), std::string::npos) << name << "\n" << full;
	}
	// With a key of two parts there is no object-identifier to show, and asking for it gives empty
	// output.
	EXPECT_EQ(write(over, false, "object-identifier"), "");

	std::vector<Pe::DvXProperty> definitions;
	Database::getAllPeripheralXProperties(definitions, "");
	DvXProperty definition = stored<DvXProperty>(definitions, 905);
	const std::string shown = write(definition, false, "", true);
	EXPECT_NE(shown.find(R"(name="datatype-name")"), std::string::npos) << shown;
	// An empty default is a text and is shown as String; the NULL default of definition 601 below
	// is shown as Null. The two must stay distinguishable.
	EXPECT_NE(shown.find(R"(<String name="default-value" value="")"), std::string::npos) << shown;
	EXPECT_NE(shown.find(R"(<Null name="eng-unit-name" value="")"), std::string::npos) << "no such unit\n" << shown;
	// A seed definition without a default value or a unit is shown too.
	EXPECT_NE(write(stored<DvXProperty>(definitions, 601), false, "").find(R"(<Null name="default-value")"), std::string::npos);
	EXPECT_EQ(shown.find("Link:"), std::string::npos) << shown;
	// Definitions have the same ways in as the other rows, but here they refuse whatever they are
	// given. The last check confirms that the attempts left the name at "baud".
	EXPECT_FALSE(DvXProperty::parseJSON(R"({"name":"x"})", definition));
	EXPECT_FALSE(DvXProperty::parseXML(R"(<a name="name" value="x"/>)", definition));
	EXPECT_FALSE(DvXProperty::propertyMapper(definition, "name", "x"));
	EXPECT_EQ(text(definition, Pe::DvXProperty::_COL_NAME), "baud");
}
