// The rows of the LoRaWAN network server's database as the web service handles them: the demo's rows (NULL columns
// among them) read from a real SQLite file, written as CSML, read back by the classes' parsers and property mappers,
// and written through the database layer; the radio tables' nodes; the keys of the row paths.

#include "support/DatabaseFixture.h"
#include "support/MarkupText.h"
#include "support/WriteSweep.h"

#include "WS/BACnetWS/System/TovakSystemSupport.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "Entities/TkServiceLoRaWANDevice.h"
#include "Entities/TkServiceLoRaWANGateway.h"
#include "Entities/TkServiceLoRaWANProfile.h"
#include "Entities/TkServiceLoRaWANSettable.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/System/TovakSystemServiceLoRaWANRadio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace ZT::TovakWeb::Entity;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::BACnetWS::Database;
using ZT::Utility::Data::Entity;

namespace {

using P = PropertyDescriptor;
using Keys = RowWrapper::Keys;

/// The network server's database with the demo's rows.
class LoRaWANRowsTest: public ZT::Test::DatabaseTest
{
protected:
	// The base fixture and the lorawan member are already constructed when this body runs, so the
	// script has a database to go into. Filling it here rather than in SetUp leaves the base
	// fixture's SetUp as it is.
	LoRaWANRowsTest()
	{
		std::ifstream demo(ZT::Test::sourceDir() + "/db/tovak-lorawan-server-demo.sql");
		std::stringstream text;
		// The script goes over as one text, line ends included. If the file cannot be opened
		// nothing is copied, the tables stay without the demo's rows, and the row counts asserted
		// in the tests catch it.
		text << demo.rdbuf();
		lorawan.exec(text.str());
	}

	// Reads the file by plain SQL, past the row classes, so that an expectation on what was
	// written does not depend on the code that wrote it.
	std::string stored(const std::string& sql) const
	{
		return ZT::Test::valueOf(lorawan.session(), sql);
	}

	ZT::Test::LoRaWANDatabase lorawan;
};

/// One of the four row classes, driven without knowing it: its stored rows, its parsers and its mapper.
struct Table
{
	const char* name;
	// A reference, not a copy: the descriptor has to outlive the Table and the copies made of it.
	const RowDescriptor& descriptor;
	std::function<std::vector<std::shared_ptr<Entity>>()> stored;
	std::function<std::unique_ptr<Entity>()> make;
	// The text is the path below the row: empty for the whole row, a property's name for that
	// property alone.
	std::function<void(const Entity&, MarkupFactory&, const std::string&)> markup;
	// The flag picks the body's format, true for JSON and false for XML. The result is the
	// parser's own verdict on the body, and the values land in the row passed in.
	std::function<bool(bool json, const std::string&, Entity&)> parse;
	std::function<bool(Entity&, const std::string&, const std::string&)> mapper;
	std::function<std::unique_ptr<Entity>(const Entity&)> copy;
};

// Builds the Table of one row class. The class is known only inside these lambdas; the tests see
// Entity, so one loop can drive all four classes.
template <class Row>
Table table(const char* name, void (*read)(std::vector<Row>&, const std::string&))
{
	return Table{name, Row::descriptor(),
		[read]
		{
			std::vector<Row> rows;
			read(rows, "");
			// The rows are copied into shared pointers of their concrete class before the local
			// vector goes, so the result stands on its own and no copy is cut down to an Entity.
			std::vector<std::shared_ptr<Entity>> result;
			for (const Row& row : rows)
				result.push_back(std::make_shared<Row>(row));
			return result;
		},
		[] { return std::unique_ptr<Entity>(new Row(false)); },
		[](const Entity& row, MarkupFactory& factory, const std::string& path)
		{
			// The cast is not checked at run time, here and in the lambdas below. An Entity passed
			// to a Table must come from the stored, make or copy of that same row class; a device
			// given to the gateway's Table would be undefined behaviour.
			static_cast<const Row&>(row).markup(factory, false, true, path);
		},
		[](bool json, const std::string& body, Entity& row)
		{
			// The key pairs the parser collects end with this call, so a caller of parse cannot
			// see them. A test that needs them has to call the row class directly.
			Keys keys;
			return json ? Row::parseJSON(body, static_cast<Row&>(row), keys) : Row::parseXML(body, static_cast<Row&>(row), keys);
		},
		[](Entity& row, const std::string& property, const std::string& text)
		{
			return Row::propertyMapper(static_cast<Row&>(row), property, text);
		},
		[](const Entity& row) { return std::unique_ptr<Entity>(new Row(static_cast<const Row&>(row))); }};
}

// The order matters to one caller: the test of the row's object takes element 0 as the gateway's
// Table.
std::vector<Table> tables()
{
	return {table<TkServiceLoRaWANGateway>("gateway", &Database::getAllServiceLoRaWANGateways),
		table<TkServiceLoRaWANDevice>("device", &Database::getAllServiceLoRaWANDevices),
		table<TkServiceLoRaWANProfile>("profile", &Database::getAllServiceLoRaWANProfiles),
		table<TkServiceLoRaWANSettable>("settable", &Database::getAllServiceLoRaWANSettables)};
}

// Markup of one row through its Table, in the chosen format. The tests that hold a concrete row
// class call ZT::Test::write instead.
std::string write(const Table& t, const Entity& row, bool json, const std::string& path, bool metadata = false)
{
	return ZT::Test::markupText(json, metadata, [&](MarkupFactory& factory) { t.markup(row, factory, path); });
}

/// A column that a request writes and markup shows, so that it goes round.
bool roundTrips(const PropertyDescriptor& property)
{
	// Each condition removes a property that could not come back equal: one without a column has
	// no stored value, one outside the bodies is not taken from them, the key is read apart from
	// the values, and a hidden one does not show its value.
	return property.column >= 0 && (property.uses & P::USE_BODIES) != 0 && property.read != P::READ_KEY
		&& property.shown != P::SHOWN_HIDDEN;
}

std::string shown(const PropertyDescriptor& property, const Entity& row)
{
	// NULL gets a text of its own, so that a NULL coming back as an empty text or as 0 counts as a
	// difference. The property must have a column: a negative number cast to size_t is huge, and
	// at() would throw.
	return row.vars.at(static_cast<std::size_t>(property.column)).isEmpty() ? "(NULL)" : RowWrapper::shownValue(property, row);
}

} // namespace

TEST_F(LoRaWANRowsTest, EveryTableRoundTripsThroughMarkupParsersAndMapper)
{
	for (const Table& t : tables())
	{
		SCOPED_TRACE(t.name);
		const std::vector<std::shared_ptr<Entity>> rows = t.stored();
		// One row would not do: the values have to go round as well as the NULLs, and the mostly
		// empty row brings the NULLs.
		ASSERT_GE(rows.size(), 2u) << "the demo's rows, one of them mostly NULL";
		for (const std::shared_ptr<Entity>& original : rows)
		{
			SCOPED_TRACE(original->getPK());
			for (const bool json : {false, true})
			{
				SCOPED_TRACE(json ? "JSON" : "XML");
				const std::string whole = write(t, *original, json, "");
				// The whole row names its properties even where the column is NULL or the value is
				// hidden, so this loop leaves none out.
				for (const PropertyDescriptor& property : t.descriptor.properties)
					EXPECT_NE(whole.find(property.name), std::string::npos) << property.name << "\n" << whole;
				// A JSON body is a flat object: each value is taken from its property's own markup.
				const std::string body = !json ? whole : ZT::Test::flatJSONBody(t.descriptor.properties,
					[](const PropertyDescriptor& property) { return roundTrips(property); },
					[&](const char* name) { return write(t, *original, true, name); });
				// The body is parsed into a fresh row, so an equal value below can only have come
				// from the body.
				const std::unique_ptr<Entity> parsed = t.make();
				ASSERT_TRUE(t.parse(json, body, *parsed)) << body;
				for (const PropertyDescriptor& property : t.descriptor.properties)
				{
					if (roundTrips(property))
					{
						EXPECT_EQ(shown(property, *parsed), shown(property, *original)) << property.name << "\n" << body;
					}
				}
			}
			// The second way back in: the text of a single property, as the mapper takes it. It
			// does not depend on the format, so it stands outside the JSON and XML loop.
			for (const PropertyDescriptor& property : t.descriptor.properties)
			{
				// This check has to come before the column is used as an index below. Hidden
				// values are left out because their shown text is not the stored one.
				if (property.column < 0 || property.shown == P::SHOWN_HIDDEN)
					continue;
				SCOPED_TRACE(property.name);
				// A new row for each property, so that a value mapped earlier cannot stand in for
				// one that was not taken.
				const std::unique_ptr<Entity> mapped = t.make();
				const bool mappable = (property.uses & P::USE_MAPPER) != 0;
				const bool isNull = original->vars.at(static_cast<std::size_t>(property.column)).isEmpty();
				const bool mappedOk = t.mapper(*mapped, property.name, isNull ? "" : RowWrapper::shownValue(property, *original));
				// A NULL goes back as the empty text, which only a column that takes NULL accepts.
				if (!mappable || (isNull && (property.read == P::READ_UNSIGNED_GROUPED && !property.emptyIsNull && !property.hook)))
				{
					// Both ways into this branch expect a refusal: a property that is not mappable
					// makes the first half false, and a mappable one gets here only with a NULL,
					// which makes the second half false.
					EXPECT_EQ(mappedOk, mappable && !isNull);
					continue;
				}
				EXPECT_TRUE(mappedOk);
				EXPECT_EQ(shown(property, *mapped), shown(property, *original));
			}
			// The key has a name in the markup too, but a single property write must not change
			// which row it is.
			EXPECT_FALSE(t.mapper(*t.make(), "object-identifier", "5"));
			EXPECT_FALSE(t.mapper(*t.make(), "Name", "x")) << "names are compared with their letter case";
		}
	}
}

TEST_F(LoRaWANRowsTest, EveryWritablePropertyRefusesAHostileValueOrShowsItBackAsWritten)
{
	for (const Table& t : tables())
	{
		// The demo's first row, whose columns hold values.
		const std::shared_ptr<Entity> first = t.stored().front();
		// The sweep gets its rows through copies of the first one, so a value written in one step
		// does not carry over to the next. The lambdas hold that row by shared pointer, because
		// the vector it came from is gone after the line above; t is held by reference and
		// outlives the sweep.
		ZT::Test::SweptTable sweep{t.name, t.descriptor,
			[&t, first] { return t.copy(*first); },
			[&t](const Entity& row, MarkupFactory& factory, const std::string& path) { t.markup(row, factory, path); },
			[&t](bool json, const std::string& body, Entity& row, Keys&) { return t.parse(json, body, row); },
			t.mapper};
		// The bodies' parsers here report no key pairs.
		sweep.collectsKeys = false;
		// The requested radio values and the ADR method are checked by the rules the network server reads
		// them with, which its own tests cover; a body may leave them to the ADR method it names.
		sweep.leftOut = {"adr-method", "dr-req", "nb-trans-req", "tx-power-idx-req"};
		// Both sweeps read the settings made above, so collectsKeys and leftOut have to be set
		// before the first of them runs.
		ZT::Test::sweepWrites(sweep);
		ZT::Test::sweepDocumentTypes(sweep);
	}
}

TEST_F(LoRaWANRowsTest, ARowIsAnObjectNamedByItsKeyWithTheTypeOnlyWhenMetadataIsAsked)
{
	std::vector<TkServiceLoRaWANGateway> gateways;
	Database::getAllServiceLoRaWANGateways(gateways, "");
	// Both rows are indexed below, so a different count has to end the test here.
	ASSERT_EQ(gateways.size(), 2u);
	const Table t = tables()[0];
	const std::string plain = write(t, gateways[0], false, "");
	// The object's name is the row's key, 1, and not the gateway's name column.
	EXPECT_NE(plain.find("<Object name=\"1\""), std::string::npos) << plain;
	EXPECT_EQ(plain.find("4242-TOVAK-SYSTEM-SERVICE-LORAWAN-GATEWAY"), std::string::npos) << plain;
	EXPECT_NE(plain.find("name=\"loc-x\" value=\"47.376888\""), std::string::npos) << plain;
	EXPECT_NE(plain.find("name=\"altitude\" value=\"408\""), std::string::npos) << plain;
	const std::string described = write(t, gateways[0], false, "", true);
	EXPECT_NE(described.find("type=\"4242-TOVAK-SYSTEM-SERVICE-LORAWAN-GATEWAY\""), std::string::npos) << described;
	// The gateway that the network server added without name or place.
	const std::string empty = write(t, gateways[1], false, "loc-x");
	// A NULL coordinate is written as a Null element, so a client can tell it from a place at 0.
	EXPECT_NE(empty.find("<Null name=\"loc-x\""), std::string::npos) << empty;
	// A path that names no property must not fall back to other properties of the row.
	EXPECT_EQ(write(t, gateways[1], false, "no-such-property").find("loc-x"), std::string::npos);
}

TEST_F(LoRaWANRowsTest, DeviceKeysAreNeverShownAndAnEmptyValueKeepsTheStoredKey)
{
	std::vector<TkServiceLoRaWANDevice> devices;
	Database::getAllServiceLoRaWANDevices(devices, "");
	ASSERT_FALSE(devices.empty());
	const TkServiceLoRaWANDevice& device = devices[0];
	for (const bool json : {false, true})
	{
		// Both ways to a key are tried: the whole row here, and the property addressed by its own
		// name below.
		const std::string text = ZT::Test::write(device, json, "");
		for (const char* secret : {"2B96DC16D895EAC5D16AA9E46EF442DD", "8EB38FDF354ED6460DE846D5517F097C",
				"1F2E3D4C5B6A79881726354453627181"})
			EXPECT_EQ(text.find(secret), std::string::npos) << text;
		EXPECT_EQ(ZT::Test::write(device, json, "appkey").find("2B7E"), std::string::npos);
	}
	// A row read back carries the keys empty: writing it back keeps them.
	TkServiceLoRaWANDevice row(false);
	Keys keys;
	// Two keys come empty through a body and the third through the mapper, so both ways in are
	// held to the same rule. The name is changed along with them to show that the update did write
	// the row.
	ASSERT_TRUE(TkServiceLoRaWANDevice::parseJSON("{\"name\":\"Office one\",\"appkey\":\"\",\"nwkskey\":\"\"}", row, keys));
	ASSERT_TRUE(TkServiceLoRaWANDevice::propertyMapper(row, "appskey", ""));
	ASSERT_TRUE(Database::updateServiceLORAWANDevice(row, 1));
	// The three keys of 32 digits and the new name, joined in the order of the SELECT. A key
	// overwritten by NULL would make the whole concatenation NULL, so that shows here as well.
	EXPECT_EQ(stored("SELECT appkey || appskey || nwkskey || name FROM device WHERE id_device=1"),
		"2B96DC16D895EAC5D16AA9E46EF442DD8EB38FDF354ED6460DE846D5517F097C1F2E3D4C5B6A79881726354453627181Office one");
	// The counterpart: a value that is not empty does replace the stored key.
	TkServiceLoRaWANDevice rekeyed(false);
	ASSERT_TRUE(TkServiceLoRaWANDevice::propertyMapper(rekeyed, "appkey", "00112233445566778899AABBCCDDEEFF"));
	ASSERT_TRUE(Database::updateServiceLORAWANDevice(rekeyed, 1));
	EXPECT_EQ(stored("SELECT appkey FROM device WHERE id_device=1"), "00112233445566778899AABBCCDDEEFF");
}

TEST_F(LoRaWANRowsTest, RequestedValuesFollowTheAdrMethodOfTheSameBody)
{
	struct Case
	{
		bool json;
		const char* body;
		const char* drReq; ///< "(unset)" when the body leaves the column alone.
	};
	// Method 3 lets dr-req through, while 1, an empty method or none leaves the column alone. 259
	// is 256 + 3 and is expected to act like 3. In XML the order counts: a dr-req ahead of its
	// adr-method is dropped, and an empty adr-method after a 3 leaves the 3 in force.
	const Case cases[] = {
		{true, "{\"adr-method\":\"3\",\"dr-req\":\"5\"}", "5"},
		{true, "{\"adr-method\":\"1\",\"dr-req\":\"5\"}", "(unset)"},
		{true, "{\"dr-req\":\"5\"}", "(unset)"},
		{true, "{\"adr-method\":\"259\",\"dr-req\":\"5\"}", "5"},
		{true, "{\"adr-method\":\"3\",\"dr-req\":\"\"}", "(NULL)"},
		{true, "{\"adr-method\":\"\",\"dr-req\":\"5\"}", "(unset)"},
		{false, "<Object><Unsigned name=\"dr-req\" value=\"5\"/><Unsigned name=\"adr-method\" value=\"3\"/></Object>", "(unset)"},
		{false, "<Object><Unsigned name=\"adr-method\" value=\"3\"/><Unsigned name=\"dr-req\" value=\"5\"/></Object>", "5"},
		{false, "<Object><Unsigned name=\"adr-method\" value=\"3\"/><Unsigned name=\"adr-method\" value=\"\"/>"
			"<Unsigned name=\"dr-req\" value=\"6\"/></Object>", "6"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.body);
		TkServiceLoRaWANProfile profile(false);
		// Profile and device both have the requested values, and the same body must have the same
		// effect on either.
		TkServiceLoRaWANDevice device(false);
		Keys keys;
		ASSERT_TRUE(c.json ? TkServiceLoRaWANProfile::parseJSON(c.body, profile, keys)
			: TkServiceLoRaWANProfile::parseXML(c.body, profile, keys));
		ASSERT_TRUE(c.json ? TkServiceLoRaWANDevice::parseJSON(c.body, device, keys)
			: TkServiceLoRaWANDevice::parseXML(c.body, device, keys));
		const auto drReq = [](const Entity& row, int column)
		{
			// The modified bit is asked first, because an untouched column of a fresh row is empty
			// too. Without it, a column the body left alone would look the same as one it set to
			// NULL.
			if (!Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + static_cast<unsigned int>(column)))
				return std::string("(unset)");
			const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(column));
			return value.isEmpty() ? std::string("(NULL)") : value.convert<std::string>();
		};
		EXPECT_EQ(drReq(profile, TkServiceLoRaWANProfile::_COL_DR_REQ), c.drReq);
		EXPECT_EQ(drReq(device, TkServiceLoRaWANDevice::_COL_DR_REQ), c.drReq);
	}
	// A single property is stored whatever the method.
	TkServiceLoRaWANDevice device(false);
	ASSERT_TRUE(TkServiceLoRaWANDevice::propertyMapper(device, "tx-power-idx-req", "2"));
	EXPECT_EQ(device.vars.at(TkServiceLoRaWANDevice::_COL_TX_POWER_IDX_REQ).convert<int>(), 2);
}

TEST_F(LoRaWANRowsTest, ADevicePropertyTakesItsTextByItsColumnsRule)
{
	struct Case
	{
		const char* property;
		const char* text;
		bool taken;
		const char* stored; ///< The column's text, "(NULL)" for NULL.
	};
	// The table below keeps a bare pointer into this string, so it has to live at least as long as
	// the table.
	static const std::string longEUI(100000, 'A');
	// The limits come in pairs: 4294967295 is the largest number of 32 bits and is taken,
	// 4294967296 is refused. An EUI has 16 hexadecimal digits: the case ending in a line break has
	// 15 digits and is 16 characters long, so checking the length would not be enough. A key has
	// 32 digits: one case has 31, another has 32 characters with a G at the end.
	const Case cases[] = {
		{"dev-address", "", true, "(NULL)"},
		{"dev-address", "4294967295", true, "4294967295"},
		{"dev-address", "-1", false, ""},
		{"dev-address", "4294967296", false, ""},
		{"fcnt-down", "-1", false, ""},
		{"fcnt-down", "4294967295", true, "4294967295"},
		{"fcnt-down", "", false, ""},
		{"profile-identifier", "", false, ""},
		{"profile-identifier", "abc", false, ""},
		{"profile-identifier", "1,024", false, ""},
		{"name", "", true, ""},
		{"dev-eui", "", true, "(NULL)"},
		// EUIs, keys and classes as the network server reads them.
		{"dev-eui", "70B3D57ed00000AB", true, "70B3D57ed00000AB"},
		{"dev-eui", "zz", false, ""},
		{"dev-eui", "70B3D57ED00000A\n", false, ""},
		{"dev-eui", "70B3D57ED00000ABC", false, ""},
		{"dev-eui", longEUI.c_str(), false, ""},
		{"appkey", "not-hex", false, ""},
		{"appkey", "00112233445566778899AABBCCDDEEF", false, ""},
		{"appskey", "00112233445566778899AABBCCDDEEFG", false, ""},
		{"class", "C", true, "C"},
		{"class", "", true, "(NULL)"},
		{"class", "D", false, ""},
		{"class", "any text", false, ""},
		{"margin-db", "1,000", false, ""},
		{"rx2-freq", "869.525", true, "869.525"},
		{"rx2-freq", "869,525", false, ""},
		{"rx2-freq", "abc", false, ""},
		{"rx2-freq", "12abc", false, ""},
		{"rx2-freq", "868.1.2", false, ""},
		{"rx2-freq", "NaN", false, ""},
		{"rx2-freq", "-inf", false, ""},
		{"fcnt-up", "5", false, ""},
		{"gws", "x", false, ""},
		{"dev-nonce", "1", false, ""},
		// The requested values travel in four bits of LinkADRReq; the ADR method is read as a signed 32-bit number.
		{"dr-req", "15", true, "15"},
		{"dr-req", "16", false, ""},
		{"dr-req", "2147483648", false, ""},
		{"dr-req", "", true, "(NULL)"},
		{"tx-power-idx-req", "2147483648", false, ""},
		{"nb-trans-req", "2147483648", false, ""},
		{"nb-trans-req", "", true, "(NULL)"},
		{"adr-method", "2147483647", true, "2147483647"},
		{"adr-method", "2147483648", false, ""},
		{"adr-method", "", true, "(NULL)"},
		{"margin-db", "", true, "(NULL)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.property) + "=" + c.text);
		TkServiceLoRaWANDevice row(false);
		EXPECT_EQ(TkServiceLoRaWANDevice::propertyMapper(row, c.property, c.text), c.taken);
		if (!c.taken)
			continue;
		// The case names the property, the value lies under a column number; the descriptor leads
		// from one to the other.
		for (const PropertyDescriptor& property : TkServiceLoRaWANDevice::descriptor().properties)
		{
			// The name is made a string so that texts are compared and not the addresses of two
			// literals.
			if (property.name != std::string(c.property))
				continue;
			const Poco::Dynamic::Var& value = row.vars.at(static_cast<std::size_t>(property.column));
			EXPECT_EQ(value.isEmpty() ? std::string("(NULL)") : RowWrapper::shownValue(property, row), c.stored);
			// A NULL over a fresh row's NULL is still written.
			EXPECT_TRUE(Entity::getStatusBit(row.status, Entity::_BIT_NR_COL_START + static_cast<unsigned int>(property.column)));
		}
	}
}

TEST_F(LoRaWANRowsTest, TheNonceResetIsARequestThatAPutCarriesAndMarkupShowsAsZero)
{
	TkServiceLoRaWANDevice row(false);
	// The mapper refuses an empty text here, whereas a body with an empty value is accepted
	// further down and changes nothing.
	EXPECT_FALSE(TkServiceLoRaWANDevice::propertyMapper(row, "reset-nonce-fields", ""));
	EXPECT_TRUE(TkServiceLoRaWANDevice::propertyMapper(row, "reset-nonce-fields", "0"));
	// The request is a field of the row and not one of its columns, so it is read directly and not
	// through vars.
	EXPECT_EQ(row.resetNonceFields, 0);
	EXPECT_TRUE(TkServiceLoRaWANDevice::propertyMapper(row, "reset-nonce-fields", "-2"));
	EXPECT_EQ(row.resetNonceFields, -2);
	Keys keys;
	TkServiceLoRaWANDevice parsed(false);
	ASSERT_TRUE(TkServiceLoRaWANDevice::parseJSON("{\"reset-nonce-fields\":\"1\"}", parsed, keys));
	EXPECT_EQ(parsed.resetNonceFields, 1);
	// Parsed into the row that already holds 1 from the JSON body, since in a fresh row a value
	// left alone could not be told from one that was reset.
	ASSERT_TRUE(TkServiceLoRaWANDevice::parseXML("<Object><Unsigned name=\"reset-nonce-fields\"/></Object>", parsed, keys));
	EXPECT_EQ(parsed.resetNonceFields, 1) << "an empty value leaves the request as it was";
	// The row still holds 1 at this point, so the 0 shows that markup does not give the pending
	// request away.
	EXPECT_NE(ZT::Test::write(parsed, true, "reset-nonce-fields").find("\"0\""), std::string::npos);

	EXPECT_TRUE(Database::resetServiceLORAWANDeviceNonce(1));
	// The reset clears the device's nonce to NULL and sets the application's to 0. The ifnull is
	// needed because a NULL would turn the whole concatenation into NULL.
	EXPECT_EQ(stored("SELECT ifnull(dev_nonce, 'NULL') || ',' || app_nonce FROM device WHERE id_device=1"), "NULL,0");
	EXPECT_FALSE(Database::resetServiceLORAWANDeviceNonce(99)) << "no device 99: nothing was reset";
}

TEST_F(LoRaWANRowsTest, AWriteTouchesNeitherTheServersColumnsNorAMissingRow)
{
	const std::string serverColumns = "SELECT fcnt_up || gws || dev_nonce || app_nonce || ul_rssi FROM device WHERE id_device=1";
	// Taken before the update, so the comparison holds whatever values the demo's script gives
	// these columns.
	const std::string before = stored(serverColumns);
	// Every writable property at once: 27 columns, within the row's 30 modified bits.
	TkServiceLoRaWANDevice row(false);
	Keys keys;
	// The last five properties, from fcnt-up to ul-rssi, belong to the columns selected above. The
	// body is still accepted with them in it; what counts is that the update does not store them.
	ASSERT_TRUE(TkServiceLoRaWANDevice::parseJSON("{\"profile-identifier\":\"2\",\"dev-address\":\"7\",\"dev-eui\":\"70B3D57ED0000009\","
		"\"name\":\"n\",\"fcnt-down\":\"1\",\"class\":\"B\",\"type\":\"t\",\"decoder\":\"d\",\"appkey\":\"00112233445566778899AABBCCDDEEFF\","
		"\"appskey\":\"00112233445566778899AABBCCDDEEFF\",\"nwkskey\":\"00112233445566778899AABBCCDDEEFF\",\"margin-db\":\"1\",\"adr-method\":\"3\",\"adr-method-force\":\"1\",\"dr-max\":\"5\",\"dr-min\":\"0\","
		"\"dr-req\":\"2\",\"tx-power-idx-max\":\"5\",\"tx-power-idx-min\":\"0\",\"tx-power-idx-req\":\"1\",\"nb-trans-req\":\"1\","
		"\"enable-channels\":\"0-2\",\"rx1-offset\":\"1\",\"rx2-data-rate\":\"0\",\"rx2-freq\":\"869.525\",\"rx-window\":\"1\","
		"\"fcnt-up\":\"999\",\"gws\":\"forged\",\"dev-nonce\":\"[1]\",\"app-nonce\":\"9\",\"ul-rssi\":\"-1\"}", row, keys));
	ASSERT_TRUE(Database::updateServiceLORAWANDevice(row, 1));
	EXPECT_EQ(row.vars.size(), TkServiceLoRaWANDevice::UPDATE_INSERT_COLUMN_COUNT);
	EXPECT_EQ(stored(serverColumns), before);
	// The other half of the check, that the update did write: dr_req 2, class B and rx2_freq
	// 869.525, joined. The dr-req is taken because adr-method 3 stands before it in the body.
	EXPECT_EQ(stored("SELECT dr_req || class || rx2_freq FROM device WHERE id_device=1"), "2B869.525");

	TkServiceLoRaWANGateway gateway(false);
	ASSERT_TRUE(TkServiceLoRaWANGateway::propertyMapper(gateway, "name", "Roof"));
	EXPECT_FALSE(Database::updateServiceLORAWANGateway(gateway, 99)) << "no gateway 99";
	// A missing row is neither inserted nor replaced by another one: no gateway has taken the
	// name.
	EXPECT_EQ(stored("SELECT count(*) FROM gateway WHERE name='Roof'"), "0");
}

TEST_F(LoRaWANRowsTest, TheRadioTablesAreNodesNamedByTheirKeyTexts)
{
	using namespace ZT::TovakWeb::BACnetWS;
	std::vector<TovakSystemServiceLoRaWANDatarate> rates;
	std::vector<TovakSystemServiceLoRaWANDatarateOffset> offsets;
	std::vector<TovakSystemServiceLoRaWANRegion> regions;
	ASSERT_TRUE(Database::getAllTovakSystemServiceLoRaWANDatarates(rates));
	ASSERT_TRUE(Database::getAllTovakSystemServiceLoRaWANDatarateOffsets(offsets));
	ASSERT_TRUE(Database::getAllTovakSystemServiceLoRaWANRegions(regions));
	// The rows are addressed by position below, up to index 7, so the count is asserted first.
	ASSERT_EQ(rates.size(), 8u);
	// A data rate that was not read from the database has these defaults, with the lowest SNR
	// unknown rather than 0.
	EXPECT_EQ(TovakSystemServiceLoRaWANDatarate().properties.upDown, 3);
	EXPECT_TRUE(TovakSystemServiceLoRaWANDatarate().properties.minSnr.isNull());
	const std::string fsk = ZT::Test::write(rates[7], false, "min-snr");
	// A missing lowest SNR is a Null element with an empty value, so it cannot be taken for a
	// limit of 0.
	EXPECT_NE(fsk.find("<Null name=\"min-snr\" value=\"\""), std::string::npos) << fsk;
	const std::string sf7 = ZT::Test::write(rates[5], false, "min-snr");
	// The element stays Unsigned even for a negative fraction such as -7.5; clients get the value
	// as it is stored.
	EXPECT_NE(sf7.find("<Unsigned name=\"min-snr\" value=\"-7.5\""), std::string::npos) << sf7;
	const std::string whole = ZT::Test::write(rates[0], true, "", true);
	EXPECT_NE(whole.find("4242-TOVAK-SYSTEM-SERVICE-LORAWAN-DATARATE"), std::string::npos) << whole;
	EXPECT_NE(whole.find("\"min-snr\""), std::string::npos) << whole;
	// The key of an offset row is made of two numbers joined by a comma, and the same text serves
	// as its object-identifier.
	EXPECT_EQ(offsets[1].key(), "1,1");
	EXPECT_NE(ZT::Test::write(offsets[1], false, "object-identifier").find("value=\"1,1\""), std::string::npos);
	ASSERT_EQ(regions.size(), 1u);
	const std::string region = ZT::Test::write(regions[0], false, "", true);
	EXPECT_NE(region.find("displayName=\"EU868\""), std::string::npos) << region;
}

TEST(LoRaWANRowKeys, AKeyNamesARowOnlyInItsDecimalForms)
{
	struct Case
	{
		const char* text;
		bool read;
		int key;
	};
	// A comma is taken only between full groups of three digits: "1,000" is 1000, while "1,0" and
	// "1,0000" are refused. A blank may stand before the number but not after it, and 99999999999
	// does not fit an int.
	const Case cases[] = {
		{"5", true, 5}, {"05", true, 5}, {" 5", true, 5}, {"1,000", true, 1000}, {"12,345,678", true, 12345678},
		{"1,0", false, 0}, {"1,0000", false, 0}, {",5", false, 0}, {"5,", false, 0}, {"5x", false, 0}, {"", false, 0},
		{"-5", false, 0}, {"99999999999", false, 0}, {"5 ", false, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		int key = 0;
		EXPECT_EQ(ZT::TovakWeb::BACnetWS::TovakSystemSupport::parseRowKey(c.text, key), c.read);
		// The key is compared only after a successful read; what a refused text leaves in it is
		// not laid down here.
		if (c.read)
		{
			EXPECT_EQ(key, c.key);
		}
	}
}
