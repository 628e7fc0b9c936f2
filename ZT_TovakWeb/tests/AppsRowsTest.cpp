// The rows of the apps area on a real database revised from db/dbRevisions.sql: property-instance values typed
// by their parameter (and hidden when the parameter is secret), the particular kinds of the instance, watchdog and
// shut-down method properties, and the daemon's software watchdog read from and written to its unit files below a
// temporary system root, with a recording systemctl first on PATH.

#include "support/DatabaseFixture.h"

#include "Entities/ApAppInstance.h"
#include "Entities/ApAppPropertyInstance.h"
#include "Entities/ApWatchdog.h"
#include "Entities/ApWatchdogShutdownMethod.h"
#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/System/TovakSystemGetHandlerHelper.h"
#include "WS/BACnetWS/System/TovakSystemPostHandlerHelper.h"
#include "WS/SoftwareWatchdogUnit.h"
#include "WS/SystemFiles.h"

#include "ZT_BACnet/WS/MarkupFactoryJSON.h"
#include "ZT_BACnet/WS/MarkupFactoryXML.h"

#include <Poco/Environment.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <sstream>

using namespace ZT::TovakWeb::Entity;
using ZT::BACnet::WS::MarkupFactory;
using ZT::TovakWeb::SoftwareWatchdogUnit;
using ZT::TovakWeb::BACnetWS::TovakSystemGetHandlerHelper;
using ZT::TovakWeb::BACnetWS::TovakSystemPostHandlerHelper;
namespace Ap = ZT::Apps::Entity;

namespace {

// Renders a row as JSON or as XML text. An empty path writes the whole row; a property's name,
// such as "value", writes that property alone. The stream is declared before the factory that
// writes to it, so the factory is destroyed first.
template <class Row>
std::string csml(const Row& row, bool json, const std::string& path = std::string())
{
	std::ostringstream out;
	std::unique_ptr<MarkupFactory> factory;
	if (json)
		factory.reset(new ZT::BACnet::WS::MarkupFactoryJSON(out, false, false));
	else
		factory.reset(new ZT::BACnet::WS::MarkupFactoryXML(out, false, false));
	row.markup(*factory, false, true, path);
	// The flush has to come before the stream is read, so that nothing the factory still holds
	// back is missing from the text.
	factory->flush();
	return out.str();
}

// Reads a column of whatever type as text, so one comparison serves numbers, flags and strings; a
// flag reads "true" or "false". NULL becomes "<NULL>", which keeps it apart from a stored empty
// text.
std::string text(const ZT::Utility::Data::Entity& row, int column)
{
	const Poco::Nullable<std::string> value = row.getNullableVar<std::string>(column);
	return value.isNull() ? std::string("<NULL>") : value.value();
}

} // namespace

/// App 900 with instance 950 and one parameter per kind of value; every parameter's key is also the key of its
/// value row, which holds the text the case stores.
class AppsRowsTest: public ZT::Test::DatabaseTest
{
protected:
	// These keys appear as plain numbers in the SQL of SetUp, so the two places have to change
	// together.
	static const int REAL = 1001;
	static const int UNSIGNED_LIST = 1002;
	static const int SECRET_TEXT = 1003;
	static const int LOGGING_TYPE = 1004; ///< An enumeration of three members (BACnetLoggingType).

	void SetUp() override
	{
		// Parents go in before the rows that refer to them: the app, its instance, the parameters,
		// then the values. Parameter 1002 differs by structure 1, which makes it a list, 1003 by
		// its secret flag, and 1004 by a data type given together with an application tag. Every
		// parameter is its own parent.
		exec("INSERT INTO ap_app (id_ap_app, name) VALUES (900, 'rows');"
			"INSERT INTO ap_app_instance (id_ap_app_instance, id_ap_app, name) VALUES (950, 900, 'one');"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype, structure,"
			" secret) VALUES (1001, 900, 1001, 1, 4, 0, 0), (1002, 900, 1002, 2, 2, 1, 0), (1003, 900, 1003, 3, 7, 0, 1);"
			"INSERT INTO ap_app_property (id_ap_app_property, id_ap_app, id_parent_property, id, id_bn_datatype,"
			" id_bn_app_tag, structure, secret) VALUES (1004, 900, 1004, 4, 1212, 9, 0, 0);"
			"INSERT INTO ap_app_property_instance (id_ap_app_property_instance, id_ap_app_instance, id_ap_app_property,"
			" value) VALUES (1001, 950, 1001, ''), (1002, 950, 1002, ''), (1003, 950, 1003, ''), (1004, 950, 1004, '')");
	}

	// Puts a value into the database by plain SQL, past the type check of the row classes, then
	// reads the row back the way the service does. This lets a case start from text that its
	// parameter would refuse. A null pointer stores SQL NULL. The value is placed between single
	// quotes, so it must not contain one.
	ApAppPropertyInstance stored(int key, const char* value)
	{
		exec("UPDATE ap_app_property_instance SET value=" + std::string(value ? "'" + std::string(value) + "'" : "NULL")
			+ " WHERE id_ap_app_property_instance=" + std::to_string(key));
		ApAppPropertyInstance row;
		// A failed read is reported but does not end the helper, which then returns the row as it
		// stands.
		EXPECT_TRUE(ZT::TovakWeb::BACnetWS::Database::getAppPropertyInstance(key, row));
		return row;
	}
};

TEST_F(AppsRowsTest, APropertyInstanceShowsItsValueByTheTypeOfItsParameter)
{
	struct Case
	{
		const char* what;
		int key;
		// A null pointer here means SQL NULL, whereas the text "NULL" in the empty-list case is
		// stored as four letters.
		const char* stored;
		bool json;
		const char* shown;
	};
	// Each expected piece is looked up as a substring, so the cases don't depend on the other
	// properties of the row. The list shows the stored form: elements joined by a bar, where
	// "1|2|3" becomes members numbered from 1.
	const Case cases[] = {
		{"a Real parameter shows the stored text as a String", REAL, "21.5", true, R"("value":"21.5")"},
		{"an unsigned list shows an Array of its elements", UNSIGNED_LIST, "1|2|3", true, R"("value":{"1":"1","2":"2","3":"3"})"},
		{"an empty list shows an empty Array", UNSIGNED_LIST, "NULL", true, R"("value":{})"},
		{"a NULL value is a Null element", REAL, nullptr, false, R"(<Null name="value")"},
		{"a secret is hidden behind error 41", SECRET_TEXT, "ftp-pass", false, R"(name="value" value="" error="41")"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string whole = csml(stored(c.key, c.stored), c.json);
		EXPECT_NE(whole.find(c.shown), std::string::npos) << whole;
		// The clear text of the secret must appear nowhere in the row, not just be missing from
		// the value element. The check needs a stored text, so the NULL case skips it.
		if (c.stored)
		{
			EXPECT_EQ(whole.find("ftp-pass"), std::string::npos) << whole;
		}
	}
	// Asking for the value by its own path must hide the secret too. The missing object-identifier
	// proves that the path really narrowed the output to one property.
	const std::string only = csml(stored(SECRET_TEXT, "ftp-pass"), true, "value");
	EXPECT_EQ(only.find("ftp-pass"), std::string::npos) << only;
	EXPECT_EQ(only.find("object-identifier"), std::string::npos) << only;
}

TEST_F(AppsRowsTest, AValueIsEncodedByTheParameterThatTheBodyNamesAndASecretStaysWritable)
{
	struct Case
	{
		const char* what;
		const char* format;
		const char* body;
		bool parsed;
		const char* stored;
	};
	const Case cases[] = {
		{"JSON: the list parameter types the value whatever the member order", "json",
			R"({"value":{"1":"4","2":"5"},"property-identifier":1002,"object-identifier":1001})", true, "4|5"},
		{"XML: a JSON value in the attribute, typed by the parameter named after it", "xml",
			R"(<o><p name="value" value="{&quot;1&quot;:&quot;7&quot;}"/><p name="property-identifier" value="1002"/></o>)",
			true, "7"},
		{"plain: a Real takes a number", "plain", "21.5", true, "21.5"},
		{"plain: text that is no number is no Real", "plain", "21.5 {", false, nullptr},
		{"plain: nor is abc", "plain", "abc", false, nullptr},
		{"plain: nor NaN", "plain", "NaN", false, nullptr},
		{"plain: nor inf", "plain", "inf", false, nullptr},
		{"plain: nor a number beyond single precision", "plain", "1e39", false, nullptr},
		{"plain: the largest Real in the text it is shown in is one", "plain", "3.4028235e+38", true, "3.4028235e+38"},
		{"plain: the least too", "plain", "-3.4028235e+38", true, "-3.4028235e+38"},
		{"JSON: an object is no Real and leaves the stored one", "json", R"({"property-identifier":1001,"value":{"1":"x"}})",
			false, nullptr},
		{"JSON: null is no Real either", "json", R"({"property-identifier":1001,"value":null})", false, nullptr},
		{"JSON: a list of Unsigned refuses a negative element", "json",
			R"({"property-identifier":1002,"value":{"1":"-1","2":"3"}})", false, nullptr},
		{"JSON: and text in a list of Unsigned", "json", R"({"property-identifier":1002,"value":"-1|abc"})", false, nullptr},
		{"a secret parameter takes a new value", "secretplain", "n3w-pass", true, "n3w-pass"},
		{"plain: a list value that is no JSON is refused", "listplain", "4,5", false, nullptr},
		// An enumerated value is an unsigned number, a member of its enumeration.
		{"plain: a member of the enumeration", "enumplain", "2", true, "2"},
		{"plain: a negative enumerated value", "enumplain", "-1", false, nullptr},
		{"plain: an enumerated value with a fraction", "enumplain", "1.5", false, nullptr},
		{"plain: no member of the enumeration", "enumplain", "9", false, nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string format = c.format;
		const int key = format == "secretplain" ? SECRET_TEXT : format == "listplain" ? UNSIGNED_LIST
			: format == "enumplain" ? LOGGING_TYPE : REAL;
		ApAppPropertyInstance row = stored(key, "old");
		RowWrapper::Keys keys;
		const bool parsed = format == "json" ? ApAppPropertyInstance::parseJSON(c.body, row, keys)
			: format == "xml" ? ApAppPropertyInstance::parseXML(c.body, row, keys)
			: ApAppPropertyInstance::propertyMapper(row, "value", c.body);
		EXPECT_EQ(parsed, c.parsed);
		EXPECT_EQ(text(row, Ap::ApAppPropertyInstance::_COL_VALUE), c.stored ? c.stored : "old");
	}
	// A new row that names no parameter has no type for its value: the body is refused and logged.
	Ap::ApAppPropertyInstance fresh(true);
	RowWrapper::Keys keys;
	EXPECT_FALSE(ApAppPropertyInstance::parseJSON(R"({"object-identifier":-3,"value":"1"})", fresh, keys));
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].clientKey, -3);
	EXPECT_EQ(keys[0].serverKey, fresh.getPK());
}

TEST_F(AppsRowsTest, InstanceAndWatchdogPropertiesKeepTheirOwnKinds)
{
	struct Case
	{
		const char* what;
		// Mapper and column reader are kept as functions, so one table can drive three row
		// classes. The lambdas hold references to the rows below and must not outlive them.
		std::function<bool(const std::string&, const std::string&)> map;
		std::function<std::string()> column;
		const char* property;
		const char* text;
		bool accepted;
		const char* stored;
	};
	Ap::ApAppInstance instance(false);
	Ap::ApWatchdog watchdog(false);
	Ap::ApWatchdogShutdownMethod method(false);
	const auto onInstance = [&](const std::string& p, const std::string& t) { return ApAppInstance::propertyMapper(instance, p, t); };
	const auto onWatchdog = [&](const std::string& p, const std::string& t) { return ApWatchdog::propertyMapper(watchdog, p, t); };
	const auto onMethod = [&](const std::string& p, const std::string& t)
		{ return ApWatchdogShutdownMethod::propertyMapper(method, p, t); };
	const auto scheduler = [&] { return text(instance, Ap::ApAppInstance::_COL_ID_BN_SCHEDULER); };
	const auto startNow = [&] { return text(instance, Ap::ApAppInstance::_COL_START_NOW); };
	const auto frequency = [&] { return text(watchdog, Ap::ApWatchdog::_COL_FRECUENCY_SEC); };
	const auto failTime = [&] { return text(method, Ap::ApWatchdogShutdownMethod::_COL_TIMOUT_SHUTDOWN_FAIL_MS); };
	// The cases share three rows and build on each other, so their order matters. A refused case
	// expects what an earlier one left: "5" for start-now keeps the "true" set just before, "-1"
	// keeps the frequency 60, and the usual spelling of the time-out keeps 2000.
	const std::vector<Case> cases{
		{"a scheduler that is no stored object", onInstance, scheduler, "scheduler-identifier", "1024", false, "<NULL>"},
		{"a separator is no digit", onInstance, scheduler, "scheduler-identifier", "1,024", false, "<NULL>"},
		{"an empty scheduler is NULL", onInstance, scheduler, "scheduler-identifier", "", true, "<NULL>"},
		{"a scheduler without digits", onInstance, scheduler, "scheduler-identifier", "x", false, "<NULL>"},
		{"a start flag takes 1", onInstance, startNow, "start-now", "1", true, "true"},
		{"and false", onInstance, startNow, "start-now", "false", true, "false"},
		{"and true", onInstance, startNow, "start-now", "true", true, "true"},
		{"but no other number", onInstance, startNow, "start-now", "5", false, "true"},
		{"the instance key is not mapped", onInstance, startNow, "object-identifier", "5", false, "true"},
		{"a frequency", onWatchdog, frequency, "frequency-sec", "60", true, "60"},
		{"is unsigned", onWatchdog, frequency, "frequency-sec", "-1", false, "60"},
		{"the time-out under its own spelling", onMethod, failTime, "timout-shutdown-fail-ms", "2000", true, "2000"},
		{"the usual spelling is no property", onMethod, failTime, "timeout-shutdown-fail-ms", "5", false, "2000"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Mapping comes first because it changes the row that the next line reads.
		EXPECT_EQ(c.map(c.property, c.text), c.accepted);
		EXPECT_EQ(c.column(), c.stored);
	}
	// A program and scheduler that are not set are shown as Null, with and without metadata.
	ApAppInstance shown;
	for (int column : {Ap::ApAppInstance::_COL_ID_AP_APP, Ap::ApAppInstance::_COL_ID_DV_CONTROLLER,
			Ap::ApAppInstance::_COL_INSTANCE_NR})
		shown.setVar(column, 3, false);
	shown.setVar(Ap::ApAppInstance::_COL_NAME, std::string("n"), false);
	shown.setVar(Ap::ApAppInstance::_COL_START_AT_STARTUP, false, false);
	shown.setVar(Ap::ApAppInstance::_COL_START_NOW, true, false);
	// An empty Var sets the column to NULL, which the markup has to show as a Null element instead
	// of leaving the property out.
	shown.setVar(Ap::ApAppInstance::_COL_ID_BN_PROGRAM, Poco::Dynamic::Var(), false);
	shown.setVar(Ap::ApAppInstance::_COL_ID_BN_SCHEDULER, Poco::Dynamic::Var(), false);
	const std::string xml = csml(shown, false);
	EXPECT_NE(xml.find(R"(<Null name="program-identifier")"), std::string::npos) << xml;
	// The markup writes a flag as 1, while the same column read as text gives "true".
	EXPECT_NE(xml.find(R"(name="start-now" value="1")"), std::string::npos) << xml;
}

/// The daemon's unit and its drop-in below a temporary system root; systemctl is a script that records its
/// arguments.
class SoftwareWatchdogTest: public ZT::Test::DatabaseTest
{
protected:
	// Saves both variables before changing them, then points the system root at the temporary
	// directory. Its bin directory goes in front of the old PATH, so the recording script is found
	// before a real systemctl while the shell's other programs stay reachable. No etc directory is
	// made here, which lets a test tell from its absence that nothing was written.
	void SetUp() override
	{
		_oldRoot = Poco::Environment::get(ZT::TovakWeb::SystemFiles::ROOT_VARIABLE, "");
		_oldPath = Poco::Environment::get("PATH", "");
		Poco::Environment::set(ZT::TovakWeb::SystemFiles::ROOT_VARIABLE, _root.path());
		Poco::File(_root.path() + "/bin").createDirectories();
		// Each call appends one line with its arguments, so the log shows both the number and the
		// order of the calls.
		const std::string script = _root.write("bin/systemctl", "#!/bin/sh\necho \"$@\" >> " + _root.file("systemctl.log") + "\n");
		// Without the execute permission the search along PATH would pass over the script.
		Poco::File(script).setExecutable(true);
		Poco::Environment::set("PATH", _root.path() + "/bin:" + _oldPath);
		Poco::File(_root.path() + "/lib/systemd/system").createDirectories();
	}

	// The environment belongs to the whole process, so later tests would otherwise work below a
	// directory of this one.
	void TearDown() override
	{
		Poco::Environment::set(ZT::TovakWeb::SystemFiles::ROOT_VARIABLE, _oldRoot);
		Poco::Environment::set("PATH", _oldPath);
	}

	// Sets the content of the daemon's own unit, not of the drop-in. A test may call it again to
	// replace the previous text.
	void unit(const std::string& text)
	{
		_root.write("lib/systemd/system/tovak.service", text);
	}

	// A file that doesn't exist reads as an empty text, which the tests use to show that systemctl
	// was never called.
	std::string read(const std::string& name) const
	{
		std::ifstream in(_root.file(name));
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}

	ZT::Test::TempDir _root;

private:
	std::string _oldRoot;
	std::string _oldPath;
};

TEST_F(SoftwareWatchdogTest, TimeSpansAreReadInMillisecondsAndOnlyTimeSpansAreWritten)
{
	struct Span
	{
		const char* text;
		bool accepted;
		int milliseconds;
	};
	// A number without a unit counts as seconds, so "30" gives 30000. Parts of a millisecond are
	// cut off: 1500us gives 1. Refused are fractions, spaces, capital units, days, the empty text
	// and a number of seconds whose milliseconds don't fit an int.
	const Span spans[] = {
		{"30000ms", true, 30000}, {"30", true, 30000}, {"30s", true, 30000}, {"2min", true, 120000}, {"1h", true, 3600000},
		{"1500us", true, 1}, {"0", true, 0}, {"1.5s", false, 0}, {"10 min", false, 0}, {"30S", false, 0}, {"", false, 0},
		{"5d", false, 0}, {"99999999999", false, 0},
	};
	for (const Span& s : spans)
	{
		SCOPED_TRACE(s.text);
		int milliseconds = 0;
		EXPECT_EQ(SoftwareWatchdogUnit::toMilliseconds(s.text, milliseconds), s.accepted);
		if (s.accepted)
		{
			EXPECT_EQ(milliseconds, s.milliseconds);
		}
	}
	// The line break would end the setting and start a second one in the unit file, so the text
	// has to be refused as a whole.
	EXPECT_THROW(SoftwareWatchdogUnit::write("30s\nExecStartPre=/bin/false"), Poco::InvalidArgumentException);
	EXPECT_THROW(SoftwareWatchdogUnit::writeHeartbeat(-1), Poco::InvalidArgumentException);
	EXPECT_THROW(SoftwareWatchdogUnit::writeHeartbeat(SoftwareWatchdogUnit::MAX_HEARTBEAT_MS + 1),
		Poco::InvalidArgumentException);
	// The refusals must come before any side effect: no directory made, no file written, no reload
	// asked for.
	EXPECT_FALSE(Poco::File(_root.file("etc")).exists());
	EXPECT_EQ(read("systemctl.log"), "");
}

TEST_F(SoftwareWatchdogTest, TheDropInDecidesOverTheUnitAndEveryChangeReloadsSystemd)
{
	// The commented-out 5s stands before the real setting, so a reader that only searched for the
	// name would return the wrong time.
	unit("[Service]\n#WatchdogSec=5s\nWatchdogSec=20s\nExecStart=/usr/bin/Tovak\n");
	EXPECT_EQ(SoftwareWatchdogUnit::read(), "20s");

	SoftwareWatchdogUnit::writeHeartbeat(30000);
	EXPECT_EQ(SoftwareWatchdogUnit::read(), "30000ms");
	EXPECT_NE(read("etc/systemd/system/tovak.service.d/watchdog.conf").find("[Service]\nWatchdogSec=30000ms\n"),
		std::string::npos);
	// The installed unit keeps its 20s; the change lives in the drop-in alone.
	EXPECT_EQ(read("lib/systemd/system/tovak.service"), "[Service]\n#WatchdogSec=5s\nWatchdogSec=20s\nExecStart=/usr/bin/Tovak\n");
	SoftwareWatchdogUnit::writeHeartbeat(0);
	EXPECT_EQ(SoftwareWatchdogUnit::read(), "0");
	// Two writes give two reloads, and the reads in between add none.
	EXPECT_EQ(read("systemctl.log"), "daemon-reload\ndaemon-reload\n");
}

TEST_F(SoftwareWatchdogTest, AShutDownMethodOfTypeOneShowsAndSetsTheHeartbeatOfTheUnit)
{
	unit("[Service]\nWatchdogSec=45s\n");
	struct Case
	{
		const char* what;
		int type;
		// A null pointer keeps the unit as it is, so the first two cases both see the 45s written
		// above. The later ones replace the whole file.
		const char* setting;
		int heartbeat;
	};
	const Case cases[] = {
		{"type 1 shows the unit's time in milliseconds", 1, nullptr, 45000},
		{"other types keep their own heartbeat", 3, nullptr, 777},
		{"a setting that is no time span leaves the row", 1, "WatchdogSec=soon\n", 777},
		{"no setting reads as switched off", 1, "Description=x\n", 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		if (c.setting)
			unit(c.setting);
		ApWatchdogShutdownMethod row;
		row.setVar(ApWatchdogShutdownMethod::_COL_TYPE, c.type, false);
		// 777 marks a heartbeat that was not overwritten: the unit's times in this test give 45000
		// or 0, never 777.
		row.setVar(ApWatchdogShutdownMethod::_COL_HEARTBEAT_MS, 777, false);
		TovakSystemGetHandlerHelper::getLinuxSoftwareWatchdog(row);
		EXPECT_EQ(text(row, ApWatchdogShutdownMethod::_COL_HEARTBEAT_MS), std::to_string(c.heartbeat));
	}
	// A row whose type is NULL makes both the read and the write throw, while the storable check
	// just answers false. It can therefore be asked first.
	ApWatchdogShutdownMethod untyped;
	EXPECT_THROW(TovakSystemGetHandlerHelper::getLinuxSoftwareWatchdog(untyped), Poco::InvalidAccessException);
	EXPECT_THROW(TovakSystemPostHandlerHelper::setLinuxSoftwareWatchdog(untyped), Poco::InvalidAccessException);
	EXPECT_FALSE(TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(untyped));

	// The row is completed step by step: type 1 alone isn't enough, a negative heartbeat is
	// refused, and 15000 is accepted.
	ApWatchdogShutdownMethod step;
	step.setVar(ApWatchdogShutdownMethod::_COL_TYPE, 1, false);
	EXPECT_FALSE(TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(step)) << "a step without heartbeat";
	step.setVar(ApWatchdogShutdownMethod::_COL_HEARTBEAT_MS, -5, false);
	EXPECT_FALSE(TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(step));
	step.setVar(ApWatchdogShutdownMethod::_COL_HEARTBEAT_MS, 15000, false);
	EXPECT_TRUE(TovakSystemPostHandlerHelper::isSoftwareWatchdogStorable(step));
	EXPECT_TRUE(TovakSystemPostHandlerHelper::setLinuxSoftwareWatchdog(step));
	// The unit now holds only "Description=x" from the last case, so this time can come only from
	// the drop-in.
	EXPECT_EQ(SoftwareWatchdogUnit::read(), "15000ms");
}

TEST_F(AppsRowsTest, AnInstanceAndAWatchdogReadTheirChildRowsFromEitherFormat)
{
	// JSON: the values are typed by their own parameter and attached under the instance's key.
	Ap::ApAppInstance instance(true);
	RowWrapper::Keys keys;
	// The keys in the body are the client's own names for the rows. The instance gets a key of its
	// own rather than 7, and its values must refer to that one.
	ASSERT_TRUE(ApAppInstance::parseJSON(R"({"object-identifier":7,"app-identifier":900,"property-instances":{)"
		R"("1":{"object-identifier":-5,"property-identifier":1002,"value":{"1":"3","2":"4"}},)"
		R"("2":{"object-identifier":-6,"property-identifier":1001,"value":"9.5"}}})", instance, keys));
	std::map<int, Ap::ApAppPropertyInstance>* values = instance.getApAppPropertyInstances();
	ASSERT_NE(values, nullptr);
	ASSERT_EQ(values->size(), 2u);
	std::vector<std::string> stored;
	for (const auto& value : *values)
	{
		EXPECT_EQ(value.second.getIdApAppInstance(), instance.getPK()) << "the body's key only names the row in the reply";
		// The values are collected and then searched for, because the map is ordered by the new
		// keys and the test makes no assumption about how those are given out.
		stored.push_back(text(value.second, Ap::ApAppPropertyInstance::_COL_VALUE));
	}
	EXPECT_NE(std::find(stored.begin(), stored.end(), "3|4"), stored.end());
	EXPECT_NE(std::find(stored.begin(), stored.end(), "9.5"), stored.end());
	// The parent's pair comes first, then those of the children in the order of their member
	// numbers.
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0].clientKey, 7);
	EXPECT_EQ(keys[1].clientKey, -5);
	EXPECT_EQ(keys[2].clientKey, -6);

	// XML, pretty-printed: each step is one child element, and the steps' attributes never reach the watchdog.
	Ap::ApWatchdog watchdog(true);
	keys.clear();
	// The line breaks and indents are text nodes between the elements, which must not count as
	// steps. The watchdog's name stands after the nested steps, so reading has to return to the
	// outer row once the collection is done.
	ASSERT_TRUE(ApWatchdog::parseXML("<Object name=\"3\">\n <Unsigned name=\"id-ap-watchdog\" value=\"3\"/>\n"
		" <Composition name=\"shutdown-methods\">\n"
		"  <Object name=\"-1\"><Unsigned name=\"type\" value=\"1\"/><Unsigned name=\"order\" value=\"4\"/></Object>\n"
		"  <Object name=\"-2\"><Unsigned name=\"type\" value=\"5\"/></Object>\n"
		" </Composition>\n <String name=\"name\" value=\"dog\"/>\n</Object>", watchdog, keys));
	EXPECT_EQ(text(watchdog, Ap::ApWatchdog::_COL_NAME), "dog");
	std::map<int, Ap::ApWatchdogShutdownMethod>* steps = watchdog.getApWatchdogShutdownMethods();
	ASSERT_NE(steps, nullptr);
	ASSERT_EQ(steps->size(), 2u);
	// Each step refers to the watchdog's new key, not to the 3 that the body gives.
	for (const auto& step : *steps)
		EXPECT_EQ(text(step.second, Ap::ApWatchdogShutdownMethod::_COL_ID_AP_WATCHDOG), std::to_string(watchdog.getPK()));
}
