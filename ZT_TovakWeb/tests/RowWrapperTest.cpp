// The entity wrapper engine over every row class's table: a filled row through markup (XML and JSON), the
// markup back through the class's parsers, and each property through propertyMapper; then the special
// cases of single classes.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"
#include "support/WriteSweep.h"

#include "Entities/ApApp.h"
#include "Entities/ApAppInstance.h"
#include "Entities/ApAppPropertyInstance.h"
#include "Entities/ApWatchdog.h"
#include "Entities/ApWatchdogShutdownMethod.h"
#include "Entities/BnDeviceMaxActiveRequests.h"
#include "Entities/BnDevice.h"
#include "Entities/BnDeviceObject.h"
#include "Entities/BnDeviceObjectProperty.h"
#include "Entities/BnGw.h"
#include "Entities/BnGwTable.h"
#include "Entities/DvBus.h"
#include "Entities/DvController.h"
#include "Entities/DvDevInit.h"
#include "Entities/DvDevice.h"
#include "Entities/DvInterrupt.h"
#include "Entities/DvMBusDiscover.h"
#include "Entities/DvPort.h"
#include "Entities/DvPortLink.h"
#include "Entities/DvProduct.h"
#include "Entities/DvSensorName.h"
#include "Entities/DvProperty.h"
#include "Entities/DvVendor.h"
#include "Entities/DvXProperty.h"
#include "Entities/DvXPropertyInBusTopology.h"
#include "Entities/DvXPropertyInBusType.h"
#include "Entities/DvXPropertyValue.h"
#include "Entities/HwBb.h"
#include "Entities/HwBbPlugin.h"
#include "Entities/HwCpu.h"
#include "Entities/HwUi.h"
#include "Entities/LgLogDef.h"
#include "ZT_TovakWeb/Entities/LgLog.h"
#include "Entities/LgLogParam.h"
#include "Entities/TkModule.h"
#include "ZT_TovakWeb/Entities/TkService.h"
#include "Entities/TkStartupModule.h"
#include "Entities/LgLogSystem.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "Entities/RpReport.h"
#include "Entities/RpReportColumn.h"
#include "Entities/RpReportLookup.h"
#include "Entities/RpReportRow.h"
#include "Entities/TkAuthExt.h"
#include "Entities/TkAuthGeneral.h"
#include "Entities/TkAuthGroupUuid.h"
#include "Entities/TkAuthInt.h"
#include "Entities/TkHttp.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/CredentialHash.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

using namespace ZT::TovakWeb::Entity;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::CredentialHash;
using ZT::Utility::Data::Entity;

namespace {

using P = PropertyDescriptor;

/// One row class as the test drives it, without knowing the class.
struct Table
{
	const char* name;
	// Only a reference: the descriptor must outlive the Table and the copies of it that the
	// sweep's lambdas keep.
	const RowDescriptor& descriptor;
	// Gives a new row that the caller owns. For a keyed table with a prepare step, that step has
	// already run on it.
	std::function<std::unique_ptr<Entity>()> make;
	// The flag says whether the row is the top element. An empty path writes the whole row, a
	// property's name only that property.
	std::function<void(const Entity&, MarkupFactory&, bool, const std::string&)> markup;
	std::function<bool(const std::string&, Entity&)> parseJSON; ///< Empty for a class without parsers.
	std::function<bool(const std::string&, Entity&)> parseXML;
	// Sets one property from its text and returns whether it was taken. Empty for the classes that
	// are only written, so the tests check it before use.
	std::function<bool(Entity&, const std::string&, const std::string&)> mapper;
	std::function<void(Entity&)> prepare = {};
		///< Sets what the class needs beside its own columns (a catalogue row); also on fresh rows.
	std::function<bool(bool json, const std::string&, Entity&, RowWrapper::Keys&)> parseWithKeys = {};
		///< The parsers with the key pairs they collect; empty for a class that collects none.
};

// For a class whose constructor takes a flag: false here, where the tests below pass true for a
// new row. The parsers and the mapper stay empty, which is how the tests recognise a class that is
// only written.
template <class Row>
Table writtenOnly(const char* name)
{
	return Table{name, Row::descriptor(), [] { return std::unique_ptr<Entity>(new Row(false)); },
		[](const Entity& row, MarkupFactory& factory, bool top, const std::string& path)
		{
			// The downcast is unchecked. It holds because a Table is only given rows of its own
			// class, such as those from its make.
			static_cast<const Row&>(row).markup(factory, false, top, path);
		}, {}, {}, {}};
}

// Adds the parsers and the mapper to the written-only form. These parsers collect no key pairs, so
// parseWithKeys stays empty and swept() wraps the plain ones instead.
template <class Row>
Table table(const char* name)
{
	Table t = writtenOnly<Row>(name);
	t.parseJSON = [](const std::string& body, Entity& row) { return Row::parseJSON(body, static_cast<Row&>(row)); };
	t.parseXML = [](const std::string& body, Entity& row) { return Row::parseXML(body, static_cast<Row&>(row)); };
	t.mapper = [](Entity& row, const std::string& property, const std::string& text)
	{
		return Row::propertyMapper(static_cast<Row&>(row), property, text);
	};
	return t;
}

/// A class of the BACnet-configuration family: built without arguments, its parsers collect key pairs
/// and take the row class it wraps.
template <class Wrapper, class Row>
Table keyedTable(const char* name, std::function<void(Entity&)> prepare = {})
{
	Table t{name, Wrapper::descriptor(), [prepare]
		{
			// The object is always the wrapper. Markup casts it back to the wrapper, while the
			// parsers and the mapper take it as the row class beneath; where both template
			// arguments are the same class, the two casts are one.
			std::unique_ptr<Entity> row(new Wrapper());
			// Runs on every row made, not only on filled ones: a row about to be parsed needs its
			// type before a value can be read for it.
			if (prepare)
				prepare(*row);
			return row;
		},
		[](const Entity& row, MarkupFactory& factory, bool top, const std::string& path)
		{
			static_cast<const Wrapper&>(row).markup(factory, false, top, path);
		}, {}, {}, {}};
	t.parseJSON = [](const std::string& body, Entity& row)
	{
		// The pairs are dropped here, for tests that only look at the values. Those that need the
		// pairs go through parseWithKeys.
		RowWrapper::Keys keys;
		return Wrapper::parseJSON(body, static_cast<Row&>(row), keys);
	};
	t.parseXML = [](const std::string& body, Entity& row)
	{
		RowWrapper::Keys keys;
		return Wrapper::parseXML(body, static_cast<Row&>(row), keys);
	};
	t.mapper = [](Entity& row, const std::string& property, const std::string& text)
	{
		return Wrapper::propertyMapper(static_cast<Row&>(row), property, text);
	};
	t.prepare = prepare;
	t.parseWithKeys = [](bool json, const std::string& body, Entity& row, RowWrapper::Keys& keys)
	{
		return json ? Wrapper::parseJSON(body, static_cast<Row&>(row), keys) : Wrapper::parseXML(body, static_cast<Row&>(row), keys);
	};
	return t;
}

/// A wrapper that is only written (the hardware rows): built without arguments.
template <class Wrapper>
Table writtenWrapper(const char* name)
{
	// Differs from writtenOnly in the constructor alone: these wrappers take no argument.
	return Table{name, Wrapper::descriptor(), [] { return std::unique_ptr<Entity>(new Wrapper()); },
		[](const Entity& row, MarkupFactory& factory, bool top, const std::string& path)
		{
			static_cast<const Wrapper&>(row).markup(factory, false, top, path);
		}, {}, {}, {}};
}

/// An object property typed by a text property of the catalogue (an analog value's Description).
void describedProperty(Entity& row)
{
	static_cast<ZT::BACnet::Entity::BnDeviceObjectProperty&>(row).setIdBnPropertiesInObject(136);
}

/// A parameter value whose parameter the catalogue does not hold: the value is a plain text.
void parameterOutsideTheCatalogue(Entity& row)
{
	row.setVar(ZT::Apps::Entity::ApAppPropertyInstance::_COL_ID_AP_APP_PROPERTY, 9, false);
}

/// An extended-property value as the database reads it, typed by its property's data type and structure
/// (a character string, as the filled property 8 of the seed rows is).
void typedAsText(Entity& row)
{
	row.setVar(ZT::Peripherals::Entity::DvXPropertyValue::_COL_ID_BN_DATATYPE, 2, false);
	row.setVar(ZT::Peripherals::Entity::DvXPropertyValue::_COL_STRUCTURE, 0, false);
}

// Row classes whose markup walks the table; the group uuid writes one element of its own and is
// covered by its own test below.
std::vector<Table> tables()
{
	// A class entered here is taken up by every test that loops over tables(), each of which
	// leaves out what the class lacks. The third argument of keyedTable is needed where the type
	// of a value depends on another column.
	return {
		table<TkAuthGeneral>("TkAuthGeneral"),
		table<TkAuthInt>("TkAuthInt"),
		table<TkAuthExt>("TkAuthExt"),
		table<TkHttp>("TkHttp"),
		table<LgLogSystem>("LgLogSystem"),
		writtenOnly<LgLogDef>("LgLogDef"),
		writtenOnly<LgLogParam>("LgLogParam"),
		writtenOnly<LgLog>("LgLog"),
		writtenOnly<TkModule>("TkModule"),
		keyedTable<TkStartupModule, TkStartupModule>("TkStartupModule"),
		keyedTable<TkService, TkService>("TkService"),
		keyedTable<BnGwTable, ZT::Peripherals::Entity::BnGwTable>("BnGwTable"),
		keyedTable<ApApp, ZT::Apps::Entity::ApApp>("ApApp"),
		keyedTable<BnGw, ZT::BACnet::Entity::BnGw>("BnGw"),
		keyedTable<BnDevice, ZT::BACnet::Entity::BnDevice>("BnDevice"),
		keyedTable<BnDeviceObject, ZT::BACnet::Entity::BnDeviceObject>("BnDeviceObject"),
		keyedTable<BnDeviceObjectProperty, ZT::BACnet::Entity::BnDeviceObjectProperty>("BnDeviceObjectProperty",
			describedProperty),
		keyedTable<ApAppInstance, ZT::Apps::Entity::ApAppInstance>("ApAppInstance"),
		keyedTable<ApAppPropertyInstance, ZT::Apps::Entity::ApAppPropertyInstance>("ApAppPropertyInstance",
			parameterOutsideTheCatalogue),
		keyedTable<ApWatchdog, ZT::Apps::Entity::ApWatchdog>("ApWatchdog"),
		keyedTable<ApWatchdogShutdownMethod, ZT::Apps::Entity::ApWatchdogShutdownMethod>("ApWatchdogShutdownMethod"),
		keyedTable<DvVendor, ZT::Peripherals::Entity::DvVendor>("DvVendor"),
		keyedTable<DvProduct, ZT::Peripherals::Entity::DvProduct>("DvProduct"),
		keyedTable<DvProperty, ZT::Peripherals::Entity::DvProperty>("DvProperty"),
		writtenWrapper<DvXProperty>("DvXProperty"),
		writtenWrapper<DvXPropertyInBusType>("DvXPropertyInBusType"),
		writtenWrapper<DvXPropertyInBusTopology>("DvXPropertyInBusTopology"),
		keyedTable<DvXPropertyValue, ZT::Peripherals::Entity::DvXPropertyValue>("DvXPropertyValue", typedAsText),
		writtenWrapper<HwBb>("HwBb"),
		keyedTable<DvController, ZT::Peripherals::Entity::DvController>("DvController"),
		keyedTable<DvBus, ZT::Peripherals::Entity::DvBus>("DvBus"),
		keyedTable<DvDevice, ZT::Peripherals::Entity::DvDevice>("DvDevice"),
		keyedTable<DvPort, ZT::Peripherals::Entity::DvPort>("DvPort"),
		keyedTable<DvInterrupt, ZT::Peripherals::Entity::DvInterrupt>("DvInterrupt"),
		keyedTable<DvMBusDiscover, ZT::Peripherals::Entity::DvMBusDiscover>("DvMBusDiscover"),
		keyedTable<DvSensorName, ZT::Peripherals::Entity::DvSensorName>("DvSensorName"),
		keyedTable<DvPortLink, ZT::Peripherals::Entity::DvPortLink>("DvPortLink"),
		keyedTable<DvDevInit, ZT::Peripherals::Entity::DvDevInit>("DvDevInit"),
		writtenWrapper<HwBbPlugin>("HwBbPlugin"),
		writtenWrapper<HwCpu>("HwCpu"),
		writtenWrapper<HwUi>("HwUi"),
		keyedTable<RpReport, RpReport>("RpReport"),
		keyedTable<RpReportRow, RpReportRow>("RpReportRow"),
		keyedTable<RpReportColumn, RpReportColumn>("RpReportColumn"),
		keyedTable<RpReportLookup, RpReportLookup>("RpReportLookup"),
	};
}

/// Fills every column with a value of its kind: texts carry characters that each format must escape.
void fill(const RowDescriptor& descriptor, Entity& row)
{
	// Walks the descriptor, not the columns, so a column that no shown property stands for stays
	// empty.
	for (const PropertyDescriptor& property : descriptor.properties)
	{
		// A reader's alias of a column leaves the column to the property that shows it.
		if (property.column < 0 || property.shown == P::SHOWN_NOT)
			continue;
		const int c = property.column;
		// The hook is recognised by its address. Such a column needs a valid time, which the
		// general text below is not.
		if (property.hook == &RowWrapper::UTC_TIME)
		{
			row.setVar(c, std::string("2026-12-28T10:00:00Z"), false);
			continue;
		}
		// A number within the range that the descriptor holds the property to.
		const auto within = [&](double value) { return std::min(std::max(value, property.minimum), property.maximum); };
		// The numbers depend on the column, so that two mixed-up columns show: column 3 gets 4003
		// as unsigned, 10 as int and 3.25 as real. A narrow range wins over that: with a maximum
		// of 2 the 10 becomes 2.
		switch (property.shown)
		{
		case P::SHOWN_BOOL_WORD:
		case P::SHOWN_BOOL_DIGIT:
			row.setVar(c, true, false);
			break;
		case P::SHOWN_UNSIGNED:
			row.setVar(c, static_cast<Poco::UInt32>(within(4000 + c)), false);
			break;
		case P::SHOWN_INT:
			row.setVar(c, static_cast<int>(within(7 + c)), false);
			break;
		case P::SHOWN_REAL:
			// A quarter is exact in binary, so the way through text and back loses nothing to
			// rounding.
			row.setVar(c, within(0.25 + c), false);
			break;
		case P::SHOWN_UNSIGNED_64:
			// 2 to the power 48, less 1, less the column: too large for 32 bits, so a conversion
			// that cuts the value shows.
			row.setVar(c, static_cast<Poco::UInt64>(0xFFFFFFFFFFFFull - c), false);
			break;
		default:
			// Column 3 starts with "v3" and a blank. The test of the secrets searches for just
			// that, so the form of this text must not change alone.
			row.setVar(c, std::string("v") + std::to_string(c) + " <&\"\\>", false);
		}
	}
}

// Writes the row as the top element, in the asked format, and returns the text. The path is that
// of the Table's markup.
std::string write(const Table& t, const Entity& row, bool json, const std::string& path, bool metadata = false)
{
	return ZT::Test::markupText(json, metadata, [&](MarkupFactory& factory) { t.markup(row, factory, true, path); });
}

/// The table a row class stores its columns in (the first of a joined read).
std::string tableOf(const Entity& row)
{
	const std::string from = row.sqlFrom();
	// Cuts at the first blank or comma: "dv_bus, dv_bus_type" gives "dv_bus". Without either, the
	// search gives npos and the whole text is kept.
	return from.substr(0, from.find_first_of(" ,"));
}

// Says whether a property of a filled row can be compared after a parse in the format given by the
// bit in uses. Hidden values and secrets cannot, as their markup does not carry the stored value;
// a property without a column has nothing to compare.
bool roundTrips(const PropertyDescriptor& property, int uses)
{
	// A property that only a new row takes is left to the class's own test: the filled row has a key.
	// A body's key only names the row in the reply, never the row itself.
	return (property.uses & uses) != 0 && (property.uses & P::USE_NEW_ROW_ONLY) == 0 && property.column >= 0
		&& property.read != P::READ_KEY
		&& property.shown != P::SHOWN_HIDDEN
		&& property.shown != P::SHOWN_NOT && property.read != P::READ_SECRET;
}

} // namespace

class RowWrapperTest: public ZT::Test::DatabaseTest
{
protected:
	/// A row of the table with every column filled, whose references name rows that are there.
	std::unique_ptr<Entity> filledRow(const Table& t)
	{
		// The rows are inserted first, so that the keys put into the new row exist by the time
		// anything checks them.
		const std::vector<std::pair<int, int>> references = referencedRows(t);
		return filledRow(t, references);
	}

	// Static, and without database access of its own, so the sweep can make row after row from one
	// list of references.
	static std::unique_ptr<Entity> filledRow(const Table& t, const std::vector<std::pair<int, int>>& references)
	{
		// The order matters. The fill gives a reference an arbitrary number such as 10, which may
		// name no row; prepare then sets the columns that decide a value's type; the references
		// come last and replace the arbitrary numbers with keys that exist.
		std::unique_ptr<Entity> original = t.make();
		fill(t.descriptor, *original);
		if (t.prepare)
			t.prepare(*original);
		for (const auto& reference : references)
			original->setVar(reference.first, reference.second, false);
		return original;
	}

	/// The column and key of a row that each reference of the table names.
	std::vector<std::pair<int, int>> referencedRows(const Table& t)
	{
		// A reference names a row that is there: the catalogue's own, or one of these.
		exec("INSERT OR IGNORE INTO dv_vendor (id_dv_vendor, name) VALUES (1, 'v');"
			"INSERT OR IGNORE INTO dv_product (id_dv_product, id_dv_vendor) VALUES (1, 1);"
			"INSERT OR IGNORE INTO dv_property (id_dv_property, id_dv_product) VALUES (1, 1);"
			"INSERT OR IGNORE INTO dv_controller (id_dv_controller, name) VALUES (1, 'c');"
			"INSERT OR IGNORE INTO dv_bus (id_dv_bus, id_dv_bus_type) VALUES (1, 1);"
			"INSERT OR IGNORE INTO dv_device (id_dv_device) VALUES (1);"
			"INSERT OR IGNORE INTO dv_port (id_dv_port, id_dv_device) VALUES (1, 1);"
			"INSERT OR IGNORE INTO bn_device (id_bn_device) VALUES (1);"
			"INSERT OR IGNORE INTO bn_gw (id_bn_gw) VALUES (1);"
			"INSERT OR IGNORE INTO rp_report (id_rp_report) VALUES (1);"
			"INSERT OR IGNORE INTO rp_report_row (id_rp_report_row, id_rp_report) VALUES (1, 1);"
			"INSERT OR IGNORE INTO rp_report_column (id_rp_report_column, id_rp_report) VALUES (1, 1);"
			"INSERT OR IGNORE INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr) VALUES (1, 1, 2, 1);"
			"INSERT OR IGNORE INTO hw_ui (id_hw_ui) VALUES (1);"
			"INSERT OR IGNORE INTO hw_cpu (id_hw_cpu) VALUES (1);"
			"INSERT OR IGNORE INTO hw_bb (id_hw_bb) VALUES (1);"
			"INSERT OR IGNORE INTO hw_bb_plugin (id_hw_bb_plugin) VALUES (1);"
			"INSERT OR IGNORE INTO ap_app_instance (id_ap_app_instance, id_ap_app) VALUES (1, 1);"
			"INSERT OR IGNORE INTO ap_app_property (id_ap_app_property, id_ap_app, id, id_bn_datatype, structure) VALUES (1, 1, 1, 7, 0);"
			"INSERT OR IGNORE INTO ap_watchdog (id_ap_watchdog, id_dv_controller) VALUES (1, 1);");
		// The inserts above put parents before their children, and OR IGNORE lets them run again
		// for each table of a loop without changing rows that are there.
		std::vector<std::pair<int, int>> references;
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			// Relies on a table's key being named id_ plus the table's name: dv_vendor gives
			// SELECT min(id_dv_vendor) FROM dv_vendor. Over an empty table min is NULL, which is
			// no number for stoi, so each table that a descriptor refers to needs a row from the
			// seed or from the inserts above.
			if (property.references && property.column >= 0)
				references.emplace_back(property.column, std::stoi(value(std::string("SELECT min(id_") + property.references
					+ ") FROM " + property.references)));
		}
		return references;
	}

	/// The table as the write sweep drives it.
	ZT::Test::SweptTable swept(const Table& t)
	{
		// Collected once, here, and not for each row the sweep makes. The lambdas below copy the
		// list and the Table, so they do not depend on the caller's objects.
		const std::vector<std::pair<int, int>> references = referencedRows(t);
		ZT::Test::SweptTable sweep{t.name, t.descriptor, [t, references] { return filledRow(t, references); },
			[t](const Entity& row, MarkupFactory& factory, const std::string& path) { t.markup(row, factory, true, path); },
			t.parseWithKeys, t.mapper};
		// A body's reference below 1 names no row and leaves the stored one as it is (a port: none), so that
		// a row read is written back as it was read: these are left out.
		if (std::string(t.name) == "BnDeviceObject")
			sweep.leftOut = {"device-identifier"};
		else if (std::string(t.name) == "BnDeviceObjectProperty")
			sweep.leftOut = {"device-object-identifier", "port-identifier"};
		// A class that collects no key pairs gets a parser of the sweep's form that ignores them.
		// A class that is only written has neither and keeps an empty parser.
		if (!sweep.parse && t.parseJSON)
			sweep.parse = [t](bool json, const std::string& body, Entity& row, RowWrapper::Keys&)
			{
				return json ? t.parseJSON(body, row) : t.parseXML(body, row);
			};
		// Returned by value, with all that its lambdas need held inside them.
		return sweep;
	}
};

// Three passes over each table: the markup names every shown property; each format's body, parsed
// into a new row, gives the same values; and the mapper takes every property one at a time.
TEST_F(RowWrapperTest, EveryTableRoundTripsThroughMarkupParsersAndMapper)
{
	for (const Table& t : tables())
	{
		SCOPED_TRACE(t.name);
		const std::unique_ptr<Entity> original = filledRow(t);
		for (const bool json : {false, true})
		{
			SCOPED_TRACE(json ? "JSON" : "XML");
			const std::string whole = write(t, *original, json, "");
			for (const PropertyDescriptor& property : t.descriptor.properties)
			{
				// Looks for the name only. The values are compared after the parse.
				if (property.shown != P::SHOWN_NOT)
				{
					EXPECT_NE(whole.find(property.name), std::string::npos) << property.name << "\n" << whole;
				}
			}
			// A class that is only written is done once its markup has been checked.
			if (!t.parseJSON)
				continue;
			// JSON bodies are flat objects of property names: each property's value is taken from
			// its markup on its own ({"$value":...}) and put under its name.
			const std::string body = !json ? whole : ZT::Test::flatJSONBody(t.descriptor.properties,
				[](const PropertyDescriptor& property) { return roundTrips(property, P::USE_JSON); },
				[&](const char* name) { return write(t, *original, true, name); });
			// A new row, so a value found in it can only come from the body or from the Table's
			// prepare step.
			const std::unique_ptr<Entity> parsed = t.make();
			ASSERT_TRUE(json ? t.parseJSON(body, *parsed) : t.parseXML(body, *parsed)) << body;
			for (const PropertyDescriptor& property : t.descriptor.properties)
			{
				// Each format has its own bit, as a property may be read from one and not from the
				// other.
				if (roundTrips(property, json ? P::USE_JSON : P::USE_XML))
				{
					// Checked before the comparison, so that a property the parser passed over is
					// reported by its name and body instead of failing while it is shown.
					ASSERT_FALSE(parsed->getNullableVar<std::string>(property.column).isNull()) << property.name << "\n" << body;
					// Compares the shown forms, since the body was made from these; how a column
					// holds the value may differ between a filled and a parsed row.
					EXPECT_EQ(RowWrapper::shownValue(property, *parsed), RowWrapper::shownValue(property, *original))
						<< property.name << "\n" << body;
				}
			}
		}
		if (!t.mapper)
			continue;
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			SCOPED_TRACE(property.name);
			// A reader's alias is mapped by the entry that shows the column.
			if (property.shown == P::SHOWN_NOT && std::any_of(t.descriptor.properties.begin(), t.descriptor.properties.end(),
					[&](const PropertyDescriptor& other) { return &other != &property && std::string(other.name) == property.name; }))
				continue;
			// A new row for each property, so that no value left by the one before can make a
			// check pass.
			const std::unique_ptr<Entity> mapped = t.make();
			const bool mappable = (property.uses & P::USE_MAPPER) != 0;
			// A hidden property has no shown text to send back, so it gets a fixed one.
			const std::string text = property.shown == P::SHOWN_HIDDEN ? "hidden-value" : RowWrapper::shownValue(property, *original);
			// The answer must match the descriptor both ways: a property without the mapper bit
			// has to be refused as well.
			EXPECT_EQ(t.mapper(*mapped, property.name, text), mappable);
			if (!mappable)
				continue;
			// A NULL column, or a property without a column, counts as the empty text here.
			const std::string stored = property.column >= 0 && !mapped->getNullableVar<std::string>(property.column).isNull()
				? mapped->getNullableVar<std::string>(property.column).value() : std::string();
			// Asked before the hidden case, because a secret is stored as a hash: it has to match
			// the text sent and can never equal it.
			if (property.read == P::READ_SECRET)
			{
				EXPECT_TRUE(CredentialHash::matches(stored, text)) << stored;
			}
			else if (property.shown == P::SHOWN_HIDDEN)
			{
				EXPECT_EQ(stored, text);
			}
			else
			{
				EXPECT_EQ(RowWrapper::shownValue(property, *mapped), text);
			}
		}
		EXPECT_FALSE(t.mapper(*t.make(), "no-such-property", "x"));
	}
}

TEST_F(RowWrapperTest, EveryWritablePropertyRefusesAHostileValueOrShowsItBackAsWritten)
{
	for (const Table& t : tables())
	{
		// The sweep's description is built anew for each of the two runs. The inserts this repeats
		// leave existing rows alone.
		ZT::Test::sweepWrites(swept(t));
		ZT::Test::sweepDocumentTypes(swept(t));
	}
}

// Compares the descriptors with the database's own schema in both directions: a reference missing
// from a descriptor fails, and so does one that the schema does not have. Both sides use the empty
// text for none.
TEST_F(RowWrapperTest, EveryWrittenColumnThatNamesARowOfTheSchemaChecksThatTheRowIsThere)
{
	const std::vector<ZT::TovakWeb::BACnetWS::Database::SchemaReference> schema
		= ZT::TovakWeb::BACnetWS::Database::getSchemaReferences();
	// With an empty list, every property without a reference would pass unnoticed; this makes sure
	// the schema was really read.
	ASSERT_GT(schema.size(), 20u);
	for (const Table& t : tables())
	{
		const std::unique_ptr<Entity> row = t.make();
		const std::string table = tableOf(*row);
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			// The key names the row itself; an alias of the readers leaves the check to the property it stands for.
			if (property.column < 0 || property.uses == 0 || property.read == P::READ_KEY || property.shown == P::SHOWN_NOT)
				continue;
			// The column's name comes from the row class, so it is compared as the class's SQL
			// spells it, not under the property's name.
			const std::string column = row->getColName(static_cast<unsigned int>(property.column));
			const auto reference = std::find_if(schema.begin(), schema.end(),
				[&](const auto& r) { return r.table == table && r.column == column; });
			EXPECT_EQ(property.references ? std::string(property.references) : std::string(),
				reference == schema.end() ? std::string() : reference->target) << t.name << " " << property.name << " (" << table << "." << column << ")";
		}
	}
}

// Asks the schema of each mapped column whether it may be NULL, and expects the mapper to agree.
TEST_F(RowWrapperTest, TheEmptyTextClearsAColumnThatMayBeEmptyAndIsRefusedWithItsReasonByOneThatMayNot)
{
	// What a column read empty (NULL) is written back as: a write taken is undone by the value read before it.
	for (const Table& t : tables())
	{
		if (!t.mapper)
			continue;
		const std::unique_ptr<Entity> probe = t.make();
		const std::string table = tableOf(*probe);
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			// A text stores the empty text itself; a key, a secret and code of the class have rules of their own.
			if (property.column < 0 || (property.uses & P::USE_MAPPER) == 0 || property.read == P::READ_KEY
					|| property.read == P::READ_TEXT || property.read == P::READ_SECRET || property.read == P::READ_NOT
					|| property.hook)
				continue;
			const std::string column = probe->getColName(static_cast<unsigned int>(property.column));
			// SQLite answers "1" for a column declared NOT NULL and "0" for one that may be NULL.
			const std::string notNull = value("SELECT \"notnull\" FROM pragma_table_info('" + table + "') WHERE name = '"
				+ column + "'");
			// No answer means that the column is not one of this table, such as one that a joined
			// read adds, so there is no rule to compare with.
			if (notNull.empty())
				continue;
			SCOPED_TRACE(std::string(t.name) + " " + property.name + " (" + table + "." + column + ")");
			// Filled first, so that a NULL found afterwards was put there by the mapper.
			const std::unique_ptr<Entity> row = t.make();
			fill(t.descriptor, *row);
			// A column that the schema lets be NULL takes the empty text where its readers take NULL as none (the
			// descriptor says so); any other refuses it, naming the member.
			const bool taken = t.mapper(*row, property.name, "");
			// Two things must come together: the schema allows NULL, and the descriptor says that
			// readers know it, by emptyIsNull or by the reading kind that includes NULL. A column
			// that only the schema would let be NULL still refuses.
			EXPECT_EQ(taken, notNull == "0" && (property.emptyIsNull || property.read == P::READ_INT_GROUPED_OR_NULL));
			if (taken)
			{
				EXPECT_TRUE(row->getNullableVar<std::string>(property.column).isNull());
				// Over a column that is NULL already (the row of a property write starts empty) the NULL is
				// still written: marked modified, the update stores it over the stored value.
				const std::unique_ptr<Entity> fresh = t.make();
				ASSERT_TRUE(t.mapper(*fresh, property.name, ""));
				// The status text has four characters before those of the columns, so column 3 is
				// at position 7; m stands for modified. A status too short for the column makes
				// at() throw.
				EXPECT_EQ(fresh->getStatus().at(4 + static_cast<std::size_t>(property.column)), 'm') << fresh->getStatus();
			}
			else
				EXPECT_EQ(RowWrapper::lastRefusal().compare(0, std::string(property.name).size() + 1,
					std::string(property.name) + ":"), 0) << RowWrapper::lastRefusal();
		}
	}
}

// Each case writes one reference by its path into a row that is not new. Of the rows inserted
// here, controller 1, gateway 3, product 1 and bus 2 are the ones the accepted numbers name.
TEST_F(RowWrapperTest, AReferenceTakesARowThatIsThereOrTheNoneItsReadersKnowWhateverNumberItIs)
{
	exec("INSERT OR IGNORE INTO dv_controller (id_dv_controller, name) VALUES (1, 'c');"
		"INSERT OR IGNORE INTO bn_gw (id_bn_gw) VALUES (3);"
		"INSERT OR IGNORE INTO dv_vendor (id_dv_vendor, name) VALUES (1, 'v');"
		"INSERT OR IGNORE INTO dv_product (id_dv_product, id_dv_vendor) VALUES (1, 1);"
		"INSERT OR IGNORE INTO dv_bus (id_dv_bus, id_dv_bus_type) VALUES (2, 1);");
	struct Case
	{
		const char* table;
		const char* property;
		const char* value;
		bool taken;
	};
	// The empty text is NULL where the column takes it: the start reads that as none.
	const Case cases[] = {
		{"BnDevice", "gateway-identifier", "3", true},
		{"BnDevice", "gateway-identifier", "", true},
		{"BnDevice", "gateway-identifier", "-1", false},
		{"BnDevice", "gateway-identifier", "0", false},
		{"BnDevice", "gateway-identifier", "99999", false},
		{"BnDevice", "controller-identifier", "1", true},
		{"BnDevice", "controller-identifier", "0", false},
		{"BnDevice", "controller-identifier", "-1", false},
		{"ApAppInstance", "controller-identifier", "1", true},
		{"ApAppInstance", "controller-identifier", "99999", false},
		{"ApAppInstance", "controller-identifier", "0", false},
		{"DvController", "parent-identifier", "1", true},
		{"DvController", "parent-identifier", "-1", false},
		{"DvController", "parent-identifier", "0", false},
		{"DvDevice", "bus-identifier", "2", true},
		{"DvDevice", "bus-identifier", "-1", false},
		{"DvDevice", "product-identifier", "1", true},
		{"DvDevice", "product-identifier", "-1", false},
		{"DvBus", "controller-identifier", "1", true},
		{"DvBus", "controller-identifier", "-1", false},
		{"BnGw", "bus-identifier", "0", false},
		{"BnGw", "bus-identifier", "2", true},
		{"BnDeviceObjectProperty", "port-identifier", "-1", true},
		{"BnDeviceObjectProperty", "port-identifier", "0", false},
		{"BnDeviceObjectProperty", "port-identifier", "99999", false},
	};
	const std::vector<Table> all = tables();
	for (const Case& c : cases)
	{
		// The Table is found by its name, so the name in a case must be spelled as in tables().
		const auto t = std::find_if(all.begin(), all.end(), [&](const Table& table) { return std::string(table.name) == c.table; });
		ASSERT_NE(t, all.end()) << c.table;
		// A new row for each case, so that a reference taken earlier cannot influence the next.
		const std::unique_ptr<Entity> row = t->make();
		// 0 and -1 are refused as much as 99999, a number that no row has. The port of an object
		// property is the exception: its readers know -1 as none, so -1 is taken while 0 is not.
		EXPECT_EQ(t->mapper(*row, c.property, c.value), c.taken) << c.table << " " << c.property << " " << c.value;
		if (!c.taken)
			EXPECT_EQ(RowWrapper::lastRefusal().compare(0, std::string(c.property).size(), c.property), 0)
				<< c.property << ": " << RowWrapper::lastRefusal();
	}
	// A new row's reference below 1 is filled in by its insert: a controller without parent becomes its own, a
	// nested port names the new device of the same body by its client key.
	ZT::Peripherals::Entity::DvController controller(true);
	// True makes it a new row, for which the 0 refused in the table above is taken. A positive
	// number must still name a row that is there.
	EXPECT_TRUE(DvController::propertyMapper(controller, "parent-identifier", "0"));
	EXPECT_FALSE(DvController::propertyMapper(controller, "parent-identifier", "99999"));
	ZT::Peripherals::Entity::DvPort port(true);
	EXPECT_TRUE(DvPort::propertyMapper(port, "device-identifier", "-1"));
}

// BACnet instance numbers have 22 bits, so 4194303 (2 to the power 22, less 1) is the last one
// taken and 4194304 the first refused.
TEST_F(RowWrapperTest, AnAppInstanceNumberIsABACnetInstance)
{
	for (const auto& c : std::vector<std::pair<const char*, bool>>{{"0", true}, {"4194303", true}, {"4194304", false},
			{"-5", false}})
	{
		ZT::Apps::Entity::ApAppInstance row(false);
		EXPECT_EQ(ApAppInstance::propertyMapper(row, "instance-nr", c.first), c.second) << c.first;
	}
}

// Gives each shown property's name as the path and expects just that element, then gives a name
// that no class has.
TEST_F(RowWrapperTest, OnePathWritesOnePropertyAndAnUnknownPathNothing)
{
	for (const Table& t : tables())
	{
		SCOPED_TRACE(t.name);
		const std::unique_ptr<Entity> row = t.make();
		fill(t.descriptor, *row);
		// Runs after the fill, so that the type it sets is not overwritten by a filled number.
		if (t.prepare)
			t.prepare(*row);
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			// Data that is never shown stands only in the whole row.
			if (property.nested || property.shown == P::SHOWN_NOT || property.hook == &RowWrapper::TRUNCATED)
				continue;
			// XML, because its elements can be counted by their opening angle brackets; those
			// within values are escaped and do not count. An element closed in itself has one
			// bracket, an empty list has two, and the one of its closing tag is taken off.
			const std::string one = write(t, *row, false, property.name);
			EXPECT_NE(one.find("name=\"" + std::string(property.name) + "\""), std::string::npos) << one;
			// One element: an empty list is written with its closing tag.
			EXPECT_EQ(std::count(one.begin(), one.end(), '<') - static_cast<long>(one.find("</") != std::string::npos), 1) << one;
		}
		// An unknown path gives an empty text, not an error and not the whole row.
		EXPECT_EQ(write(t, *row, false, "no-such-property"), "");
	}
}

TEST_F(RowWrapperTest, EveryIntegerIsShownAsStoredWhateverItsRange)
{
	// SQLite keeps any 64-bit integer in any integer column: rows written before a check, by the daemon before a
	// controller existed or by hand. Each is shown as it is, in every table, instead of failing the document.
	const Poco::Int64 stored[] = {4294967295LL, -1, 2147483648LL, -2147483649LL, 9007199254740993LL};
	for (const Table& t : tables())
	{
		for (const PropertyDescriptor& property : t.descriptor.properties)
		{
			// Only plain integers: a hook or nested data has a form of its own that need not
			// contain the stored number.
			if (property.column < 0 || property.hook || property.nested
				|| (property.shown != P::SHOWN_INT && property.shown != P::SHOWN_UNSIGNED))
				continue;
			// The values are the largest unsigned 32-bit number, -1, the first numbers beyond a
			// signed 32-bit integer on either side, and 2 to the power 53 plus 1. A double cannot
			// hold the last one, so a way through floating point would show it ending in 992.
			for (const Poco::Int64 value : stored)
			{
				SCOPED_TRACE(std::string(t.name) + "." + property.name + " = " + std::to_string(value));
				const std::unique_ptr<Entity> row = t.make();
				fill(t.descriptor, *row);
				if (t.prepare)
					t.prepare(*row);
				// Set last, so that neither the fill nor prepare replaces the value under test.
				row->setVar(property.column, value, false);
				for (const bool json : {false, true})
				{
					std::string text;
					// A conversion out of range would throw here; caught for each value, it names
					// the property and the loop goes on.
					ASSERT_NO_THROW(text = write(t, *row, json, property.name));
					EXPECT_NE(text.find(std::to_string(value)), std::string::npos) << text;
				}
			}
		}
	}
}

TEST_F(RowWrapperTest, ANullColumnThrowsFromMarkup)
{
	TkHttp row(false);
	// All other columns are filled, so the one NULL set below is what markup throws on.
	fill(TkHttp::descriptor(), row);
	// An empty Var is the NULL of the column.
	row.setVar(TkHttp::_COL_HTTP_PORT, Poco::Dynamic::Var(), false);
	std::ostringstream out;
	ZT::BACnet::WS::MarkupFactoryXML factory(out, false, false);
	EXPECT_THROW(row.markup(factory, false, true, ""), Poco::InvalidAccessException);
}

// Each text is written by its path into a filled row. Numbers are taken in their plain form only:
// no sign before a zero, no leading zero, no grouping comma.
TEST_F(RowWrapperTest, TheHttpSettingsTakeSwitchesAndPortsWithinTheirRangesOnly)
{
	struct Case
	{
		const char* property;
		const char* text;
		bool accepted;
		const char* shown;
	};
	// A switch takes exactly 0 or 1, not the words. A port runs from 1 to 65535, the certificate
	// case from 0 to 2. The empty file name is taken, as a text may be empty.
	const Case cases[] = {
		{"use-http", "1", true, "1"},
		{"use-http", "true", false, ""},
		{"use-http", "0", true, "0"},
		{"use-http", "false", false, ""},
		{"use-http", "-0", false, ""},
		{"use-https", "01", false, ""},
		{"use-http", "yes", false, ""},
		{"use-http", "5", false, ""},
		{"use-https", "2", false, ""},
		{"http-port", "8080", true, "8080"},
		{"http-port", "8,080", false, ""},
		{"http-port", "08080", false, ""},
		{"http-port", "65535", true, "65535"},
		{"http-port", "-1", false, ""},
		{"http-port", "0", false, ""},
		{"https-port", "65536", false, ""},
		{"https-port", "99999", false, ""},
		{"http-port", "abc", false, ""},
		{"ssl-certificate-file", "", true, ""},
		{"certificate-case", "0", true, "0"},
		{"certificate-case", "2", true, "2"},
		{"certificate-case", "3", false, ""},
		{"certificate-case", "99", false, ""},
		{"certificate-case", "-0", false, ""},
		{"http-setup", "x", false, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.property) + "=" + c.text);
		TkHttp row(false);
		fill(TkHttp::descriptor(), row);
		// The row was filled before, so the answer depends on the text alone and not on a missing
		// value.
		EXPECT_EQ(TkHttp::propertyMapper(row, c.property, c.text), c.accepted);
		if (c.accepted)
		{
			// A value taken must also come back in the markup of that property, so an accepted
			// text that was not stored is noticed.
			EXPECT_NE(write(table<TkHttp>("TkHttp"), row, false, c.property).find(std::string("value=\"") + c.shown + "\""),
				std::string::npos);
		}
	}
	TkHttp row(false);
	EXPECT_FALSE(TkHttp::parseJSON("{\"http-port\":\"abc\"}", row));
	// The JSON null is accepted here and changes nothing. ApApp, whose parser collects keys,
	// refuses the same body.
	EXPECT_TRUE(TkHttp::parseJSON("null", row));
	// The named element is found although it lies a level deeper, and the element without a name
	// is passed over.
	EXPECT_TRUE(TkHttp::parseXML("<a><b><c name=\"http-port\" value=\"8080\"/></b><d value=\"1\"/></a>", row));
	EXPECT_EQ(row.getNullableVar<Poco::UInt32>(TkHttp::_COL_HTTP_PORT).value(), 8080u);
	EXPECT_FALSE(TkHttp::parseXML("<a name=", row));
	bool logged = false;
	// A body that is refused leaves entry 3042 in the log; one is enough here, although more than
	// one body was refused.
	for (const auto& entry : log.entries())
		logged = logged || entry.definition == 3042;
	EXPECT_TRUE(logged);
}

// First the written side, from a filled row, then the read side, from a JSON body.
TEST_F(RowWrapperTest, SecretsAreNeverShownAndOnlyTheirHashesStored)
{
	TkAuthInt row(false);
	fill(TkAuthInt::descriptor(), row);
	const std::string xml = write(table<TkAuthInt>("TkAuthInt"), row, false, "");
	// The text that fill() gives column 3 begins like this. It must not appear, while the element
	// named pass is still listed.
	EXPECT_EQ(xml.find("v3 "), std::string::npos) << xml;
	EXPECT_NE(xml.find("name=\"pass\""), std::string::npos) << xml;
	EXPECT_NE(xml.find("\"config\""), std::string::npos) << xml;
	EXPECT_EQ(write(table<TkAuthInt>("TkAuthInt"), row, false, "token-duration"), "");

	TkAuthInt parsed(false);
	// The body as a whole is accepted although its token-duration is not stored: the column is
	// NULL below. The member enable goes to the column _COL_ACTIVE.
	ASSERT_TRUE(TkAuthInt::parseJSON("{\"user\":\"admin\",\"pass\":\"pw\",\"token-duration\":\"5\",\"enable\":\"1\"}", parsed));
	EXPECT_EQ(parsed.getNullableVar<std::string>(TkAuthInt::_COL_USER).value(), "admin");
	EXPECT_TRUE(CredentialHash::matches(parsed.getNullableVar<std::string>(TkAuthInt::_COL_PASS).value(), "pw"));
	EXPECT_TRUE(parsed.getNullableVar<bool>(TkAuthInt::_COL_ACTIVE).value());
	EXPECT_TRUE(parsed.getNullableVar<std::string>(TkAuthInt::_COL_DURATION).isNull());
}

TEST_F(RowWrapperTest, LogRowsAreNamedByTheirKeysAndLinkTheirParentsWithMetadata)
{
	// Only three columns are set, which is all that the name, the link and the value below are
	// made of.
	LgLogParam param(false);
	param.setVar(LgLogParam::_COL_ID_LG_LOG, 17, false);
	param.setVar(LgLogParam::_COL_PARAM_NR, 2, false);
	param.setVar(LgLogParam::_COL_VALUE, std::string("abc"), false);
	const Table t = writtenOnly<LgLogParam>("LgLogParam");
	const std::string plain = write(t, param, false, "");
	// The name joins both parts of the key: parameter 2 of log entry 17 becomes "17,2".
	EXPECT_NE(plain.find("name=\"17,2\""), std::string::npos) << plain;
	EXPECT_EQ(plain.find("Link: "), std::string::npos) << plain;
	// The same row with metadata: the link to the log entry and the type name appear only now.
	const std::string withMetadata = write(t, param, false, "", true);
	EXPECT_NE(withMetadata.find("Link: /tovak-system/logs/logs/17"), std::string::npos) << withMetadata;
	EXPECT_NE(withMetadata.find("4242-TOVAK-SYSTEM-LOG-PARAM"), std::string::npos) << withMetadata;

	LgLogSystem system(false);
	// The grouping comma makes the whole body fail. In the next body the element without a name is
	// ignored and does not.
	EXPECT_FALSE(LgLogSystem::parseXML("<r><x name=\"max-logs\" value=\"1,000\"/></r>", system));
	EXPECT_TRUE(LgLogSystem::parseXML("<r><x name=\"max-logs\" value=\"1000\"/><y value=\"3\"/></r>", system));
	EXPECT_EQ(system.getNullableVar<int>(LgLogSystem::_COL_MAX_LOGS).value(), 1000);
	// The minimum priority is not taken by its path, while max-logs beside it is.
	EXPECT_FALSE(LgLogSystem::propertyMapper(system, "min-priority", "3"));
	EXPECT_TRUE(LgLogSystem::propertyMapper(system, "max-logs", "500"));
}

TEST_F(RowWrapperTest, AGroupUuidIsOneElementAndTakesItsValueFromAnyElement)
{
	TkAuthGroupUuid row(false);
	row.setVar(TkAuthGroupUuid::_COL_GROUP_UUID, std::string("u-1"), false);
	std::ostringstream out;
	ZT::BACnet::WS::MarkupFactoryXML factory(out, false, false);
	// The path names no property, yet the element is written: this class ignores it and uses the
	// uuid as both name and value.
	row.markup(factory, false, false, "anything");
	// Flushed so that everything written has reached the stream before it is read.
	factory.flush();
	EXPECT_NE(out.str().find("name=\"u-1\" value=\"u-1\""), std::string::npos) << out.str();

	TkAuthGroupUuid parsed(true);
	// With both members in the body, the one named $value wins over the one with the property's
	// name.
	ASSERT_TRUE(TkAuthGroupUuid::parseJSON("{\"$value\":\"b\",\"group-uuid\":\"a\"}", parsed));
	EXPECT_EQ(parsed.getNullableVar<std::string>(TkAuthGroupUuid::_COL_GROUP_UUID).value(), "b");
	// Each value replaces the one before, whatever its element is called: U is stored first, then
	// V, which stays.
	ASSERT_TRUE(TkAuthGroupUuid::parseXML("<l><e name=\"group-uuid\" value=\"U\"/><f name=\"x\" value=\"V\"/></l>", parsed));
	EXPECT_EQ(parsed.getNullableVar<std::string>(TkAuthGroupUuid::_COL_GROUP_UUID).value(), "V");
	// The mapper takes the value under the empty name, as the path of a uuid has no property after
	// it, and refuses any other name tried here.
	EXPECT_TRUE(TkAuthGroupUuid::propertyMapper(parsed, "", "W"));
	EXPECT_FALSE(TkAuthGroupUuid::propertyMapper(parsed, "uuid", "W"));
}

namespace {

using GwTableRow = ZT::Peripherals::Entity::BnGwTable;
using ZT::TovakWeb::BACnetWS::Database;

/// The gateway-table rows as the REST service reads them from the database, as wrappers.
std::vector<BnGwTable> gatewayTableRows()
{
	// The database reads plain rows. They are copied one by one into the row part of default-built
	// wrappers, since only the wrapper has markup. The order of the rows is kept.
	std::vector<GwTableRow> rows;
	Database::getAllBACnetConfigGatewayTables(rows);
	std::vector<BnGwTable> wrapped(rows.size());
	for (std::size_t i = 0; i < rows.size(); ++i)
		static_cast<GwTableRow&>(wrapped[i]) = rows[i];
	return wrapped;
}

} // namespace

TEST_F(RowWrapperTest, AGatewayTableRowThatTheBusDriverLeftPartlyEmptyIsShownWithNullElements)
{
	// Only the two keys of the table row are given, so the elements checked below have nothing
	// stored by this insert.
	exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus) VALUES (3, 'plc', 1);"
		"INSERT INTO bn_gw_table (id_bn_gw_table, id_bn_gw) VALUES (8, 3)");
	const std::vector<BnGwTable> rows = gatewayTableRows();
	ASSERT_EQ(rows.size(), 1u);
	const Table t = keyedTable<BnGwTable, GwTableRow>("BnGwTable");
	for (const bool json : {false, true})
	{
		std::string whole;
		// ANullColumnThrowsFromMarkup expects the opposite of another class: a NULL here must not
		// stop the document, neither in XML nor in JSON.
		ASSERT_NO_THROW(whole = write(t, rows[0], json, "", true));
		EXPECT_NE(whole.find("Link: /bacnet-configs/gateways/3"), std::string::npos) << whole;
		EXPECT_NE(whole.find("4242-BACNET-GATEWAY-TABLE"), std::string::npos) << whole;
	}
	const std::string xml = write(t, rows[0], false, "");
	// Each of these five is written as a Null element that still has an empty value. The action is
	// not inserted either, but shows 0.
	for (const char* empty : {"device-instance-nr", "mac-address", "alternative-id", "protocol", "retries"})
	{
		const std::string one = write(t, rows[0], false, empty);
		EXPECT_NE(one.find("<Null"), std::string::npos) << one;
		EXPECT_NE(one.find("value=\"\""), std::string::npos) << one;
	}
	EXPECT_NE(write(t, rows[0], false, "action").find("value=\"0\""), std::string::npos) << xml;
}

// The number inserted is 2 to the power 48, less 1, the largest address of six bytes. It has to
// appear in full both as the value and, with metadata, in the display name.
TEST_F(RowWrapperTest, AGatewayTableMacAddressKeepsItsUnsignedSixtyFourBitForm)
{
	exec("INSERT INTO bn_gw (id_bn_gw, name, id_dv_bus) VALUES (3, 'plc', 1);"
		"INSERT INTO bn_gw_table (id_bn_gw_table, id_bn_gw, instance_nr, mac_address, alternative_id, protocol, retries,"
		" action) VALUES (8, 3, 4194000, 281474976710655, 0, 2, 3, 0)");
	const Table t = keyedTable<BnGwTable, GwTableRow>("BnGwTable");
	std::vector<BnGwTable> rows = gatewayTableRows();
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_NE(write(t, rows[0], false, "mac-address").find("value=\"281474976710655\""), std::string::npos);
	EXPECT_NE(write(t, rows[0], false, "", true).find("281474976710655"), std::string::npos) << "display name";

	struct Case
	{
		const char* text;
		bool accepted;
		const char* stored; ///< as SQLite keeps it
		const char* shown;
	};
	// 2 to the power 64, less 1, is the largest number taken; SQLite's signed integer keeps the
	// same bits as -1, and reading turns them back. One more is refused, and so is the text -1,
	// although the column then holds just that.
	const Case cases[] = {
		{"1000000", true, "1000000", "1000000"},
		{"1,000,000", false, "", ""},
		{"18446744073709551616", false, "", ""},
		{"18446744073709551615", true, "-1", "18446744073709551615"},
		{"-1", false, "", ""},
		{"0x10", false, "", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		BnGwTable row;
		EXPECT_EQ(BnGwTable::propertyMapper(row, "mac-address", c.text), c.accepted);
		if (!c.accepted)
			continue;
		// The row has only its address set, so the update must leave the other columns as they
		// are; the last line of the test checks that.
		ASSERT_TRUE(Database::updateBACnetConfigsGatewayTable(row, 8));
		EXPECT_EQ(value("SELECT mac_address FROM bn_gw_table WHERE id_bn_gw_table = 8"), c.stored);
		// Read again from the database, so that the shown value went through the signed column.
		rows = gatewayTableRows();
		EXPECT_NE(write(t, rows[0], false, "mac-address").find(std::string("value=\"") + c.shown + "\""), std::string::npos)
			<< write(t, rows[0], false, "mac-address");
	}
	EXPECT_EQ(value("SELECT instance_nr || '|' || protocol FROM bn_gw_table"), "4194000|2") << "the other columns stay";
}

// Drives a new row through both parsers and checks the answer, the collected key pair and whether
// the instance was stored.
TEST_F(RowWrapperTest, AGatewayTableBodyTakesTheInstanceOnlyForANewRowAndReportsItsKey)
{
	struct Case
	{
		const char* label;
		bool json;
		const char* body;
		bool accepted;
		int clientKey;      ///< of the one pair; 0 for none
		bool keyIsTemporary;
		const char* instance; ///< "" when not stored
	};
	// A pair is collected as soon as the key has been read, even if a later member makes the body
	// fail, as with 7abc. Without a usable key there is no pair and the body is refused. In the
	// last XML body the instance comes before the key and is refused, but the pair is still
	// reported.
	const Case cases[] = {
		{"new row", true, R"({"object-identifier":-1,"device-instance-nr":1234,"protocol":"7"})", true, -1, true, "1234"},
		{"a number with letters", true, R"({"object-identifier":-1,"protocol":"7abc"})", false, -1, true, ""},
		{"key of a stored row", true, R"({"object-identifier":5,"device-instance-nr":1234})", true, 5, true, "1234"},
		{"no key: nothing to store", true, R"({"device-instance-nr":1234})", false, 0, false, ""},
		{"key without digits", true, R"({"object-identifier":"x","device-instance-nr":"99"})", false, 0, false, ""},
		{"null body", true, "null", false, 0, false, ""},
		{"bad number", true, R"({"object-identifier":-1,"retries":"abc"})", false, -1, true, ""},
		{"xml new row", false, R"(<o><p name="object-identifier" value="-3"/><p name="device-instance-nr" value="77"/></o>)",
			true, -3, true, "77"},
		{"xml instance first", false,
			R"(<o><p name="device-instance-nr" value="77"/><p name="object-identifier" value="-3"/></o>)", false, -3, true, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		GwTableRow row(true);
		// The key that a new row gets on creation, noted before the parse so it can be compared
		// with the one reported.
		const int temporary = row.getPK();
		RowWrapper::Keys keys;
		EXPECT_EQ(c.json ? BnGwTable::parseJSON(c.body, row, keys) : BnGwTable::parseXML(c.body, row, keys), c.accepted);
		if (c.clientKey == 0 && !c.keyIsTemporary)
		{
			EXPECT_TRUE(keys.empty());
		}
		else
		{
			ASSERT_EQ(keys.size(), 1u);
			EXPECT_EQ(keys[0].clientKey, c.clientKey);
			// A client key of 5 or -1 alike is paired with the row's temporary key. The client's
			// number is never taken over, which the next check confirms on the row itself.
			EXPECT_EQ(keys[0].serverKey, c.keyIsTemporary ? temporary : c.clientKey);
			EXPECT_EQ(row.getPK(), keys[0].serverKey);
		}
		const Poco::Nullable<std::string> instance = row.getNullableVar<std::string>(GwTableRow::_COL_INSTANCE_NR);
		EXPECT_EQ(instance.isNull() ? std::string() : instance.value(), c.instance);
	}
	// A row that is not new needs no key in its body: protocol alone is accepted.
	GwTableRow row(false);
	RowWrapper::Keys keys;
	// A number with letters, or none, is refused rather than taken as its leading digits or 0.
	EXPECT_FALSE(BnGwTable::parseJSON(R"({"protocol":"7abc"})", row, keys));
	ASSERT_TRUE(BnGwTable::parseJSON(R"({"protocol":"7"})", row, keys));
	EXPECT_EQ(row.getNullableVar<int>(GwTableRow::_COL_PROTOCOL).value(), 7);
	EXPECT_FALSE(BnGwTable::propertyMapper(row, "protocol", "abc"));
	// Still 7: a refused text leaves the value stored before it.
	EXPECT_EQ(row.getNullableVar<int>(GwTableRow::_COL_PROTOCOL).value(), 7);
	EXPECT_FALSE(BnGwTable::propertyMapper(row, "retries", "abc"));
	// The instance is taken only from the body of a new row, and the key not by a path at all.
	EXPECT_FALSE(BnGwTable::propertyMapper(row, "device-instance-nr", "5"));
	EXPECT_FALSE(BnGwTable::propertyMapper(row, "object-identifier", "5"));
}

TEST_F(RowWrapperTest, AnAppRowTakesGroupedNumbersAndKeysAndShowsAMissingDescriptionAsNull)
{
	// The description is left out and therefore NULL.
	exec("INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (905, 42, 7, 2, 'Scheduler')");
	std::vector<ZT::Apps::Entity::ApApp> rows;
	ZT::TovakWeb::BACnetWS::Database::getAllApps(rows);
	// The table holds other apps than the one inserted, so all but 905 are removed before the size
	// is checked.
	rows.erase(std::remove_if(rows.begin(), rows.end(), [](const ZT::Apps::Entity::ApApp& row) { return row.getPK() != 905; }),
		rows.end());
	ASSERT_EQ(rows.size(), 1u);
	ApApp app;
	// Copies the database row into the row part of the wrapper, which adds the markup.
	static_cast<ZT::Apps::Entity::ApApp&>(app) = rows[0];
	const Table t = keyedTable<ApApp, ZT::Apps::Entity::ApApp>("ApApp");
	std::string xml;
	ASSERT_NO_THROW(xml = write(t, app, false, "", true));
	EXPECT_NE(xml.find("displayName=\"Scheduler\""), std::string::npos) << xml;
	EXPECT_NE(xml.find("4242-APPS-APP"), std::string::npos) << xml;
	EXPECT_NE(write(t, app, false, "description").find("<Null"), std::string::npos);

	struct Case
	{
		const char* property;
		const char* text;
		bool accepted;
		const char* stored;
	};
	// The last member is what the column holds afterwards. After a refusal it is the old value, 42
	// for the vendor or 905 for the key. The empty name is stored as an empty text and not as
	// NULL.
	const Case cases[] = {
		{"vendor-identifier", "1234", true, "1234"},
		{"vendor-identifier", "1,234", false, "42"},
		{"vendor-identifier", "12a", false, "42"},
		{"name", "", true, ""},
		{"object-identifier", "9", false, "905"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.property) + "=" + c.text);
		ApApp row;
		static_cast<ZT::Apps::Entity::ApApp&>(row) = rows[0];
		EXPECT_EQ(ApApp::propertyMapper(row, c.property, c.text), c.accepted);
		// Picks the column by the case's property; whatever is neither the name nor the key is
		// read as the vendor.
		const Poco::Nullable<std::string> shown = row.getNullableVar<std::string>(
			std::string(c.property) == "name" ? ApApp::_COL_NAME : std::string(c.property) == "object-identifier"
				? ApApp::_COL_ID_AP_APP : ApApp::_COL_ID_VENDOR);
		ASSERT_FALSE(shown.isNull());
		EXPECT_EQ(shown.value(), c.stored);
	}

	ZT::Apps::Entity::ApApp fresh(false);
	RowWrapper::Keys keys;
	EXPECT_FALSE(ApApp::parseJSON("null", fresh, keys));
	EXPECT_FALSE(ApApp::parseJSON(R"({"object-identifier":-2,"name":"n","unknown":"x"})", fresh, keys))
		<< "a member the row does not have would be lost without a word";
	// The refused body may already have left its pair in the list, which the parser only adds to.
	keys.clear();
	ASSERT_TRUE(ApApp::parseJSON(R"({"object-identifier":-2,"name":"n"})", fresh, keys));
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].clientKey, -2);
	EXPECT_EQ(keys[0].serverKey, fresh.getPK());
	// The key stays a negative temporary one although the body named -2; the pair links the two.
	EXPECT_LT(fresh.getPK(), 0);
	EXPECT_FALSE(ApApp::parseXML(R"(<o><a name="object-identifier" value="7"/><b name="type" value="x1"/></o>)", fresh, keys));
	// The second pair comes from a body that was refused for its type x1: the key stood before it
	// and had been recorded. The list still holds the first pair because it was not cleared.
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[1].clientKey, 7);
	EXPECT_LT(fresh.getPK(), 0) << "a body's key never becomes the row's";
	bool logged = false;
	for (const auto& entry : log.entries())
		logged = logged || entry.definition == 3042;
	EXPECT_TRUE(logged);
}

// This record is not in tables(): it holds its members in a plain struct, so it is driven here
// directly.
TEST_F(RowWrapperTest, ARequestLimitRecordRoundTripsAndRefusesABodyThatWouldBlankAMember)
{
	BnDeviceMaxActiveRequests limit;
	// The comment has characters that XML must escape, so the parse further down also proves that
	// they come back unchanged.
	limit.props = {1001, 2, "router <&>"};
	const auto written = [&](bool json, const std::string& path, bool metadata)
	{
		return ZT::Test::markupText(json, metadata, [&](MarkupFactory& factory) { limit.markup(factory, false, true, path); });
	};
	const std::string xml = written(false, "", false);
	EXPECT_NE(xml.find("name=\"1001\""), std::string::npos) << xml;
	EXPECT_EQ(xml.find("4242-BACNET-DEVICE-MAX-ACTIVE-REQUESTS"), std::string::npos) << xml;
	const std::string withMetadata = written(false, "", true);
	// The display name is the number of requests, while the element's name is the device instance.
	EXPECT_NE(withMetadata.find("displayName=\"2\""), std::string::npos) << withMetadata;
	EXPECT_NE(withMetadata.find("4242-BACNET-DEVICE-MAX-ACTIVE-REQUESTS"), std::string::npos) << withMetadata;
	// The underscore form is the struct's spelling, not a property's name, so this path writes
	// nothing.
	EXPECT_EQ(written(false, "device_instance", false), "");

	BnDeviceMaxActiveRequests back;
	ASSERT_TRUE(BnDeviceMaxActiveRequests::parseXML(xml, back)) << xml;
	EXPECT_EQ(back.props.device_instance, 1001);
	EXPECT_EQ(back.props.max_active_requests, 2);
	EXPECT_EQ(back.props.comment, "router <&>");

	// Only translates a name from the hyphen form to the underscore form. A name it does not know
	// gives the empty text, and the underscore form itself is such a name.
	EXPECT_EQ(BnDeviceMaxActiveRequests::propertyMapper("max-active-requests"), "max_active_requests");
	EXPECT_EQ(BnDeviceMaxActiveRequests::propertyMapper("max_active_requests"), "");
	EXPECT_EQ(BnDeviceMaxActiveRequests::propertyMapper(""), "");
	EXPECT_TRUE(BnDeviceMaxActiveRequests::accepts("max-active-requests", "12"));
	EXPECT_FALSE(BnDeviceMaxActiveRequests::accepts("max-active-requests", "abc"));
	EXPECT_FALSE(BnDeviceMaxActiveRequests::accepts("no-such-member", "1"));

	struct Case
	{
		const char* label;
		bool json;
		const char* body;
		bool accepted;
		int limit; ///< after the parse; 9 is the value before it
	};
	// All three members must be there and valid: a body without a comment is refused instead of
	// clearing it. 4194304 is one past the largest instance number. An array is refused even if
	// its only element would be a valid body.
	const Case cases[] = {
		{"whole", true, R"({"device-instance":7,"max-active-requests":"4","comment":"c"})", true, 4},
		{"a word is no count", true, R"({"device-instance":7,"max-active-requests":"two","comment":"c"})", false, 9},
		{"nor are digits with a tail", true, R"({"device-instance":7,"max-active-requests":" 3x","comment":"c"})", false, 9},
		{"a negative count", true, R"({"device-instance":7,"max-active-requests":"-1","comment":"c"})", false, 9},
		{"an instance beyond the range", true, R"({"device-instance":4194304,"max-active-requests":4,"comment":"c"})",
			false, 9},
		{"no comment", true, R"({"device-instance":7,"max-active-requests":4})", false, 9},
		{"array", true, R"([{"device-instance":7,"max-active-requests":4,"comment":"c"}])", false, 9},
		{"xml comment only", false, R"(<o><p name="comment" value="c"/></o>)", false, 9},
		{"xml malformed", false, "<o", false, 9},
	};
	std::size_t refused = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		BnDeviceMaxActiveRequests record;
		// Set to values that none of the bodies has, so a change made by a refused body would
		// show.
		record.props = {5, 9, "kept"};
		EXPECT_EQ(c.json ? BnDeviceMaxActiveRequests::parseJSON(c.body, record)
			: BnDeviceMaxActiveRequests::parseXML(c.body, record), c.accepted);
		// A body is taken whole or not at all: max-active-requests is valid in the body with the
		// instance out of range, and still 9 stays.
		EXPECT_EQ(record.props.max_active_requests, c.limit);
		EXPECT_EQ(record.props.comment, c.accepted ? "c" : "kept");
		refused += c.accepted ? 0 : 1;
	}
	// Eight of the nine bodies are refused. The count must match exactly, so the successful parse
	// and the calls of accepts before the loop must not log this entry either.
	std::size_t logged = 0;
	for (const auto& entry : log.entries())
		logged += entry.definition == 3042 ? 1 : 0;
	EXPECT_EQ(logged, refused) << "one entry for each refused body";
}
