// The BACnet-configuration rows (gateways, devices, objects, object properties) as request bodies and as
// markup: child rows nested in a body, the key pairs a POST answers with, the values derived from other
// rows, and the property value typed by its catalogue row. Real rows of a database revised from
// db/dbRevisions.sql throughout.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"

#include "Entities/BnDevice.h"
#include "Entities/BnDeviceObject.h"
#include "Entities/BnDeviceObjectProperty.h"
#include "Entities/BnGw.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace ZT::TovakWeb::Entity;
using ZT::BACnet::WS::MarkupFactory;
using Keys = RowWrapper::Keys;
namespace Bn = ZT::BACnet::Entity;

namespace {

using ZT::Test::pairs;
using ZT::Test::write;

// NULL comes back as -999, a number that no row in these tests holds, so a column left empty fails
// the comparison instead of throwing.
int intOf(const ZT::Utility::Data::Entity& row, int column)
{
	const Poco::Nullable<int> value = row.getNullableVar<int>(column);
	return value.isNull() ? -999 : value.value();
}

} // namespace

// Adds to the database fixture a count of the log entries with definition 3042, the entry a
// refused body leaves.
class BACnetConfigRows: public ZT::Test::DatabaseTest
{
protected:
	// Counts over everything logged so far in the test, so a test with several bodies compares the
	// total and not one body's share.
	int logged3042()
	{
		int found = 0;
		for (const auto& entry : log.entries())
			found += entry.definition == 3042 ? 1 : 0;
		return found;
	}
};

TEST_F(BACnetConfigRows, AJsonDeviceBodyAttachesItsObjectsAndTheirPropertiesWithEveryKeyPairInOrder)
{
	// Device 99 exists so that the object naming it refers to a real row; its key must still give
	// way to that of the enclosing device.
	exec("INSERT INTO bn_device (id_bn_device) VALUES (99); INSERT INTO dv_controller (id_dv_controller, name) VALUES (1, 'c')");
	Bn::BnDevice device(true);
	// Taken before parsing, to show that the body's -1 doesn't replace the key the new row already
	// has.
	const int deviceKey = device.getPK();
	Keys keys;
	// Object "2" is written before object "1", and keys and numbers come partly as text. The
	// reader must go by the member numbers, not by the written order, and accept both forms.
	const std::string body = R"({"object-identifier":-1,"controller-identifier":"1","enabled":"1","objects":{
		"2":{"object-identifier":-3,"object-type-identifier":2,"object-instance-nr":"7","device-identifier":99},
		"1":{"object-identifier":-2,"object-type-identifier":8,"object-instance-nr":"1001","enabled":"1",
			"properties":{"1":{"object-identifier":-4,"property-in-object-type-identifier":320,"value":"Boiler"}}}}})";
	ASSERT_TRUE(BnDevice::parseJSON(body, device, keys));

	std::map<int, Bn::BnDeviceObject>* objects = device.getBnDeviceObjects();
	ASSERT_NE(objects, nullptr);
	ASSERT_EQ(objects->size(), 2u);
	// Pairs in the order the key properties are met: the device, object "1" and its property, object "2".
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[0].clientKey, -1);
	EXPECT_EQ(keys[0].serverKey, deviceKey);
	EXPECT_EQ(keys[1].clientKey, -2);
	EXPECT_EQ(keys[2].clientKey, -4);
	EXPECT_EQ(keys[3].clientKey, -3);
	for (auto& entry : *objects)
	{
		// The object's own "device-identifier" never survives: it belongs to the device it is nested in.
		EXPECT_EQ(intOf(entry.second, Bn::BnDeviceObject::_COL_ID_BN_DEVICE), deviceKey);
	}
	EXPECT_EQ(BnDevice::deviceInstance(device), "1001");
	// An object identifier holds the type in the upper 10 bits and the instance in the lower 22.
	// Type 8 with instance 1001 is 8 * 4194304 + 1001 = 33555433.
	Bn::BnDeviceObject* deviceObject = device.findBnDeviceObject(ZT::BACnet::DataType::ObjectIdentifier((8u << 22) | 1001u));
	ASSERT_NE(deviceObject, nullptr);
	std::map<int, Bn::BnDeviceObjectProperty>* properties = deviceObject->getBnDeviceObjectProperties();
	ASSERT_NE(properties, nullptr);
	ASSERT_EQ(properties->size(), 1u);
	EXPECT_EQ(properties->begin()->second.getNullableVar<std::string>(Bn::BnDeviceObjectProperty::_COL_VALUE).value(),
		"Boiler");
	// The body names only catalogue row 320. The property identifier 77 is derived from that row,
	// so this also proves the catalogue was consulted.
	EXPECT_EQ(properties->begin()->second.getPropertyIdentifier(), 77);
}

TEST_F(BACnetConfigRows, AnIndentedXmlGatewayBodyReadsEachNestedRowOnceAndOnlyAsItsOwn)
{
	Bn::BnGw gateway(true);
	Keys keys;
	// The same property name, object-identifier, occurs at three depths, and dnet follows the
	// nested collection. A reader that searched all descendants would mix up the rows, and one
	// that didn't return to the outer level would lose dnet.
	const std::string body = R"(<Object name="gw">
		<Unsigned name="object-identifier" value="-1"/>
		<String name="name" value="plc"/>
		<Collection name="devices">
			<Object>
				<Unsigned name="object-identifier" value="-2"/>
				<Unsigned name="enabled" value="1"/>
				<Unsigned name="max-commit-timeout-sec" value="5"/>
				<Collection name="objects">
					<Object>
						<Unsigned name="object-identifier" value="-4"/>
						<Unsigned name="object-type-identifier" value="8"/>
						<Unsigned name="object-instance-nr" value="12"/>
					</Object>
				</Collection>
			</Object>
			<Object>
				<Unsigned name="object-identifier" value="-3"/>
				<Unsigned name="enabled" value="0"/>
			</Object>
		</Collection>
		<Unsigned name="dnet" value="5"/>
	</Object>)";
	ASSERT_TRUE(BnGw::parseXML(body, gateway, keys));
	EXPECT_EQ(gateway.getNullableVar<std::string>(Bn::BnGw::_COL_NAME).value(), "plc");
	EXPECT_EQ(intOf(gateway, Bn::BnGw::_COL_DNET), 5);
	std::map<int, Bn::BnDevice>* devices = gateway.getDevices();
	ASSERT_NE(devices, nullptr);
	ASSERT_EQ(devices->size(), 2u);
	// The pairs follow the document: the gateway, the first device, that device's object, then the
	// second device.
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[0].clientKey, -1);
	EXPECT_EQ(keys[1].clientKey, -2);
	EXPECT_EQ(keys[2].clientKey, -4);
	EXPECT_EQ(keys[3].clientKey, -3);
	for (auto& entry : *devices)
		EXPECT_EQ(intOf(entry.second, Bn::BnDevice::_COL_ID_BN_GATEWAY), gateway.getPK());
	// The reply's pair leads from the client's -2 to the new key, under which the map holds the
	// device. A missing key makes at() throw.
	Bn::BnDevice& first = devices->at(keys[1].serverKey);
	EXPECT_EQ(intOf(first, Bn::BnDevice::_COL_MAX_COMMIT_TIMEOUT_SEC), 5);
	// The device's instance isn't a value of its own in the body; it comes from the nested object
	// of type 8.
	EXPECT_EQ(BnDevice::deviceInstance(first), "12");
}

TEST_F(BACnetConfigRows, TheIteratorFormStopsAfterItsOwnRowAndLeavesTheIteratorThere)
{
	Poco::XML::DOMParser parser;
	Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(
		R"(<List><Object><Unsigned name="object-identifier" value="5"/><Collection name="properties"><Object>)"
		R"(<Unsigned name="object-identifier" value="6"/><Unsigned name="property-in-object-type-identifier" value="136"/>)"
		R"(</Object></Collection></Object><Object><Unsigned name="object-identifier" value="9"/></Object></List>)");
	// The iterator refers to the document and is declared after it, so it is gone before the
	// document is released.
	Poco::XML::NodeIterator it(document.get(), Poco::XML::NodeFilter::SHOW_ALL);
	// The first step returns the document itself and the second the List element, so the third
	// stands on the first row, where parseXML expects the iterator.
	it.nextNode();
	it.nextNode();
	ASSERT_EQ(it.nextNode()->nodeName(), "Object");
	Keys keys;
	Bn::BnDeviceObject first(false);
	ASSERT_TRUE(BnDeviceObject::parseXML(it, first, keys));
	EXPECT_LT(first.getPK(), 0) << "a body's key only names the row in the reply";
	// The iterator already stands on the next row, so the second call follows without a step in
	// between. One more nextNode() would skip that row's element.
	EXPECT_EQ(it.currentNodeNP(), document->documentElement()->lastChild()) << "on the sibling row";
	Bn::BnDeviceObject second(false);
	ASSERT_TRUE(BnDeviceObject::parseXML(it, second, keys));
	ASSERT_NE(first.getBnDeviceObjectProperties(), nullptr);
	ASSERT_EQ(first.getBnDeviceObjectProperties()->size(), 1u);
	// Key 6 appears once, between the two objects. The nested property was read with its own row
	// and not again by the following call.
	EXPECT_EQ(pairs(keys), (std::vector<std::pair<int, int>>{{5, first.getPK()},
		{6, first.getBnDeviceObjectProperties()->begin()->second.getPK()}, {9, second.getPK()}}));
}

TEST_F(BACnetConfigRows, AJsonCollectionIsReadWholeOrTheBodyIsRefused)
{
	struct Case
	{
		const char* objects;
		bool parsed;
		std::size_t attached;
	};
	// Members must be numbered from 1 without a gap: "1" and "3" are refused, and so is a start at
	// "0". One bad member refuses the whole body, be it no object, a bad number or a row without a
	// type. An empty collection and null both mean no children, while a JSON array is no
	// collection.
	const Case cases[] = {
		{R"({"1":{"object-type-identifier":2,"object-instance-nr":1},"2":{"object-type-identifier":2,"object-instance-nr":2}})", true, 2},
		{R"({"1":{"object-type-identifier":2,"object-instance-nr":1},"3":{"object-type-identifier":2,"object-instance-nr":3}})", false, 0},
		{R"({"0":{"object-type-identifier":2,"object-instance-nr":1}})", false, 0},
		{R"({"1":5})", false, 0},
		{R"({"1":{"object-type-identifier":2,"object-instance-nr":"1x"}})", false, 0},
		{R"({"1":{"object-instance-nr":4}})", false, 0},
		{R"({})", true, 0},
		{R"(null)", true, 0},
		{R"([1])", false, 0},
	};
	int refused = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.objects);
		Bn::BnDevice device(true);
		Keys keys;
		// The final brace closes the outer body around the collection under test.
		EXPECT_EQ(BnDevice::parseJSON(std::string(R"({"enabled":"1","objects":)") + c.objects + "}", device, keys), c.parsed);
		refused += c.parsed ? 0 : 1;
		if (c.parsed)
		{
			std::map<int, Bn::BnDeviceObject>* objects = device.getBnDeviceObjects();
			// A device without children may hand out no map at all, which counts as zero here.
			EXPECT_EQ(objects ? objects->size() : 0u, c.attached);
		}
	}
	// One entry for each refused body, also where a nested row refused first.
	EXPECT_EQ(logged3042(), refused);
}

TEST_F(BACnetConfigRows, ASwitchThatIsNoNumberPrintsItsOwnLineAndStopsTheBody)
{
	struct Case
	{
		std::function<bool()> parse;
		const char* line;
	};
	// The first body also holds an object without a type, which would be refused with a log entry
	// of its own. The count of zero after the loop shows that reading stopped at the switch.
	const Case cases[] = {
		{[] { Bn::BnDevice row(true); Keys k; return BnDevice::parseJSON(R"({"template":"x","objects":{"1":{}}})", row, k); },
			"bn_device.template not in database or not implemented!"},
		{[] { Bn::BnDevice row(false); return BnDevice::propertyMapper(row, "template", "yes"); },
			"bn_device.template not in database or not implemented!"},
		{[] { Bn::BnGw row(true); Keys k; return BnGw::parseXML(R"(<Object><Unsigned name="load-autoconfigured" value="on"/></Object>)", row, k); },
			"bn_gw.load_autoconfigured not in database or not implemented!"},
	};
	for (const Case& c : cases)
	{
		// The capture has to start before the parse and is ended by fetching its text, so the next
		// case can begin a new one.
		testing::internal::CaptureStdout();
		EXPECT_FALSE(c.parse());
		EXPECT_NE(testing::internal::GetCapturedStdout().find(c.line), std::string::npos) << c.line;
	}
	EXPECT_EQ(logged3042(), 0);

	Bn::BnDevice device(false);
	// The empty text would be stored as off and read back as 0: it is refused with its reason.
	EXPECT_FALSE(BnDevice::propertyMapper(device, "template", ""));
	EXPECT_EQ(RowWrapper::lastRefusal(), "template: no flag (0 or 1)");
	// One row takes the three texts in turn. The "0" in the middle shows that a value really
	// replaces the one before it.
	for (const auto& set : {std::make_pair("1", true), std::make_pair("0", false), std::make_pair("true", true)})
	{
		ASSERT_TRUE(BnDevice::propertyMapper(device, "template", set.first));
		EXPECT_EQ(device.getNullableVar<bool>(Bn::BnDevice::_COL_TEMPLATE).value(), set.second) << set.first;
	}
	// A switch takes 0, 1, true or false: another number would be taken as a state that nobody wrote.
	EXPECT_FALSE(BnDevice::propertyMapper(device, "template", "2"));
}

TEST_F(BACnetConfigRows, ADeviceRowIsShownWithItsInstanceAndItsEmptyColumnsWithoutFailing)
{
	// Device 41 has a gateway and three objects, two of them of type 8, with instances 5 and 3.
	// Device 42 has neither gateway nor objects, so what is derived from those has nothing to go
	// on.
	exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus) VALUES (4, 'GW-A', 1);"
		"INSERT INTO bn_device (id_bn_device, id_bn_gw, created, id_dv_controller) VALUES (41, 4, '2026-12-20 13:00:00', 1),"
		" (42, NULL, '2026-12-20 13:00:00', 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
		" VALUES (51, 41, 0, 1), (52, 41, 8, 5), (53, 41, 8, 3)");
	std::vector<BnDevice> rows;
	{
		// The inner block ends the server before any row is written; the copies in the vector
		// outlive it.
		ZT::Utility::Data::EntityServer server(&db().session());
		for (const int key : {41, 42})
		{
			BnDevice row;
			ASSERT_EQ(row.retrieve(key, server), 1);
			rows.push_back(row);
		}
	}
	// A row that an older revision left without the switch.
	rows[1].setVar(Bn::BnDevice::_COL_TEMPLATE, Poco::Dynamic::Var(), false);
	const std::string full = write(rows[0], false, "", true);
	// Of the two objects of type 8, instance 3 has the smaller identifier. Instance 1 is smaller
	// still but belongs to an object of type 0, so it must not be taken.
	EXPECT_NE(full.find(R"(displayName="3")"), std::string::npos) << "the smaller identifier of the two device objects\n" << full;
	EXPECT_NE(full.find("4242-BACNET-DEVICE"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /bacnet-configs/gateways/4")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="GW-A")"), std::string::npos) << full;
	// The stored text with a space between day and time is shown with a T between them and a
	// closing Z.
	EXPECT_NE(full.find(R"(name="created" value="2026-12-20T13:00:00Z")"), std::string::npos) << full;
	EXPECT_NE(full.find("Link: /peripherals/controllers/1"), std::string::npos) << full;
	// Without metadata neither links nor display names may appear, though the same row has both.
	const std::string plain = write(rows[0], false, "");
	EXPECT_EQ(plain.find("Link:"), std::string::npos) << plain;
	EXPECT_EQ(plain.find("displayName"), std::string::npos) << plain;

	// Declared outside the assertion, so that the text is still there for the checks that follow.
	std::string empty;
	ASSERT_NO_THROW(empty = write(rows[1], true, "", true));
	EXPECT_EQ(empty.find("\"template\""), std::string::npos) << "a NULL switch is left out\n" << empty;
	// A NULL gateway stays visible as a Null element but gets no link, even with metadata, as
	// there is no row to point to.
	const std::string gateway = write(rows[1], false, "gateway-identifier", true);
	EXPECT_NE(gateway.find(R"(<Null)"), std::string::npos) << gateway;
	EXPECT_EQ(gateway.find("Link"), std::string::npos) << gateway;
	// Device 42 has no object to take an instance from, so the value is empty.
	EXPECT_NE(write(rows[1], false, "device-identifier").find(R"(value="")"), std::string::npos);
	EXPECT_EQ(write(rows[1], false, "objects"), "");
}

TEST_F(BACnetConfigRows, AnObjectRowIsNamedByItsStoredNameOnlyWithMetadata)
{
	// Object 51 is the one shown. Object 52, of type 8, gives the device its instance 77, and
	// property 61 holds the stored name of object 51, with characters that XML has to escape.
	exec("INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (41, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, enabled, cov_enabled)"
		" VALUES (51, 41, 2, 1234, 1, 0), (52, 41, 8, 77, 1, 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
		" value) VALUES (61, 51, 93, 'Boiler <1>')");
	ZT::Utility::Data::EntityServer server(&db().session());
	// The row is found by its device and object identifier instead of its own key: type 2 with
	// instance 1234 is 2 * 4194304 + 1234 = 8389842.
	BnDeviceObject object;
	ASSERT_EQ(object.retrieve(41, ZT::BACnet::DataType::ObjectIdentifier((2u << 22) | 1234u), server), 1);
	const std::string plain = write(object, false, "");
	// The name is put together from type and instance, although a stored one exists.
	EXPECT_NE(plain.find(R"(name="object-name" value="analog-value,1234")"), std::string::npos) << plain;
	EXPECT_NE(plain.find(R"(name="cov-enabled" value="0")"), std::string::npos) << plain;
	EXPECT_EQ(plain.find("Link:"), std::string::npos) << plain;
	const std::string full = write(object, false, "", true);
	EXPECT_NE(full.find(R"(name="object-name" value="Boiler &lt;1&gt;")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(comment="Link: /bacnet-configs/devices/41")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="77")"), std::string::npos) << "the device's instance\n" << full;
	EXPECT_NE(full.find(R"(comment="Link: /bacnet-configs/object-types/2")"), std::string::npos) << full;
	EXPECT_NE(full.find(R"(displayName="analog-value")"), std::string::npos) << full;
	EXPECT_EQ(write(object, false, "properties"), "");
}

TEST_F(BACnetConfigRows, AnObjectPropertyValueGoesThroughTheCodecOfItsCatalogueRow)
{
	exec("INSERT INTO bn_device (id_bn_device, id_dv_controller) VALUES (41, 1);"
		"INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr)"
		" VALUES (51, 41, 2, 1);"
		"INSERT INTO bn_device_object_property (id_bn_device_object_property, id_bn_device_object, id_bn_properties_in_object,"
		" value) VALUES (61, 51, 95, '21.5'), (62, 51, 102, NULL)");
	ZT::Utility::Data::EntityServer server(&db().session());
	// Reads the column straight from the database, past the row classes, with a NULL turned into
	// the text "NULL" for comparison.
	const auto stored = [&](int key) { return value("SELECT ifnull(value, 'NULL') FROM bn_device_object_property"
		" WHERE id_bn_device_object_property = " + std::to_string(key)); };
	// Follows the path of a change request: read the row, let the given parser alter it, and write
	// it back only if that succeeded. Each call starts from what the previous one left in the
	// database.
	const auto put = [&](int key, const std::function<bool(Bn::BnDeviceObjectProperty&)>& parse)
	{
		Bn::BnDeviceObjectProperty row(false);
		EXPECT_EQ(BnDeviceObjectProperty::retrieve(row, key, server), 1);
		const bool parsed = parse(row);
		if (parsed)
		{
			EXPECT_TRUE(ZT::TovakWeb::BACnetWS::Database::updateBACnetConfigsObjectProperty(row, key));
		}
		return parsed;
	};
	Keys keys;
	// An XML body without a value element changes the other columns and keeps the stored value.
	ASSERT_TRUE(put(61, [&](Bn::BnDeviceObjectProperty& row)
		{ return BnDeviceObjectProperty::parseXML(R"(<Object><Unsigned name="poll-rate" value="1200"/></Object>)", row, keys); }));
	EXPECT_EQ(stored(61), "21.5");
	EXPECT_EQ(value("SELECT poll_rate_sec FROM bn_device_object_property WHERE id_bn_device_object_property = 61"), "1200");
	ASSERT_TRUE(put(61, [&](Bn::BnDeviceObjectProperty& row)
		{ return BnDeviceObjectProperty::propertyMapper(row, "value", "22.25"); }));
	EXPECT_EQ(stored(61), "22.25");
	// An empty text clears the value: 22.25 becomes NULL, not an empty string.
	ASSERT_TRUE(put(61, [&](Bn::BnDeviceObjectProperty& row)
		{ return BnDeviceObjectProperty::parseJSON(R"({"value":""})", row, keys); }));
	EXPECT_EQ(stored(61), "NULL");

	// A constructed value: a JSON member as it is, an XML or plain text as a JSON document.
	ASSERT_TRUE(put(62, [&](Bn::BnDeviceObjectProperty& row)
		{ return BnDeviceObjectProperty::parseJSON(R"({"value":{"1":"5","2":"7"}})", row, keys); }));
	const std::string encoded = stored(62);
	EXPECT_EQ(encoded, "5|7");
	// Plain text for a constructed property has to be a JSON document. The refusal keeps put from
	// writing, so the stored list stays.
	EXPECT_FALSE(put(62, [&](Bn::BnDeviceObjectProperty& row)
		{ return BnDeviceObjectProperty::propertyMapper(row, "value", "not json"); }));
	EXPECT_EQ(stored(62), encoded);

	// This is the class that can write markup; the rows handed to put are of the base entity type.
	BnDeviceObjectProperty wrapper;
	ASSERT_EQ(BnDeviceObjectProperty::retrieve(wrapper, 62, server), 1);
	// Not a column that a body can set: the flag follows from the catalogue row, whose value is
	// constructed.
	EXPECT_NE(write(wrapper, false, "is-complex").find(R"(value="1")"), std::string::npos);
	const std::string full = write(wrapper, false, "", true);
	EXPECT_NE(full.find(R"(displayName="priority-array")"), std::string::npos) << full;
	EXPECT_NE(full.find("Link: /bacnet-configs/properties-in-object-type/102"), std::string::npos) << full;
	// The insert gave no port, yet the element is still written.
	EXPECT_NE(full.find(R"(name="port-identifier")"), std::string::npos) << full;
}

TEST_F(BACnetConfigRows, AValueBeforeItsCatalogueRowInABodyIsStillEncodedForThatRow)
{
	// In both formats the value is written before the catalogue row that types it, so encoding it
	// at the moment it is met would fail.
	for (const bool json : {false, true})
	{
		SCOPED_TRACE(json ? "JSON" : "XML");
		Bn::BnDeviceObjectProperty row(true);
		Keys keys;
		// In a body, a port of "-1" and an empty one both mean no port, and a device object of "0"
		// means no object. The XML form leaves the object out, with the same result.
		const bool parsed = json
			? BnDeviceObjectProperty::parseJSON(R"({"value":"Hall","property-in-object-type-identifier":"136",)"
				R"("port-identifier":"-1","device-object-identifier":"0"})", row, keys)
			: BnDeviceObjectProperty::parseXML(R"(<Object><String name="value" value="Hall"/>)"
				R"(<Unsigned name="property-in-object-type-identifier" value="136"/><Integer name="port-identifier" value=""/></Object>)",
				row, keys);
		ASSERT_TRUE(parsed);
		EXPECT_EQ(row.getNullableVar<std::string>(Bn::BnDeviceObjectProperty::_COL_VALUE).value(), "Hall");
		// Identifier 28 comes from catalogue row 136; the body doesn't contain it.
		EXPECT_EQ(row.getPropertyIdentifier(), 28);
		EXPECT_TRUE(row.getNullableVar<int>(Bn::BnDeviceObjectProperty::_COL_ID_DV_PORT).isNull());
		EXPECT_TRUE(row.getNullableVar<int>(Bn::BnDeviceObjectProperty::_COL_ID_BN_DEVICE_OBJECT).isNull());
	}
	Bn::BnDeviceObjectProperty bare(true);
	Keys keys;
	EXPECT_FALSE(BnDeviceObjectProperty::parseJSON(R"({"value":"Hall"})", bare, keys)) << "no catalogue row to type it";
	Bn::BnDeviceObjectProperty plain(false);
	// The empty text is what a property without a port (NULL) is read as: it is written back as NULL.
	EXPECT_TRUE(BnDeviceObjectProperty::propertyMapper(plain, "port-identifier", ""));
	EXPECT_TRUE(plain.getNullableVar<int>(Bn::BnDeviceObjectProperty::_COL_ID_DV_PORT).isNull());
	// Here a single property differs from a body: "-1" is stored as it stands and not turned into
	// NULL.
	EXPECT_TRUE(BnDeviceObjectProperty::propertyMapper(plain, "port-identifier", "-1"));
	EXPECT_EQ(intOf(plain, Bn::BnDeviceObjectProperty::_COL_ID_DV_PORT), -1);
	// A "0" for the object passes inside a new row's body but is refused as a change of this one
	// property. The derived is-complex can't be written either.
	EXPECT_FALSE(BnDeviceObjectProperty::propertyMapper(plain, "device-object-identifier", "0"));
	EXPECT_FALSE(BnDeviceObjectProperty::propertyMapper(plain, "is-complex", "1"));
}
